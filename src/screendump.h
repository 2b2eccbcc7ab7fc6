// The screen dump: the whole screen as the trainee sees it, saved with its
// palette as a numbered PCX picture ("foto%04i.pcx") in the working
// directory, without disturbing the simulation's pacing.
#pragma once

// Number of the next dump; Initialize sets it to 1, so that the dumps of
// every run are numbered from foto0001.pcx.
extern int ScreenDumpNumber;

// The command "Screen Dump". A failed save says nothing; its number is used
// up all the same.
void SaveScreenDump();
