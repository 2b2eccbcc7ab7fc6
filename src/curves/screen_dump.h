// The screen dump: the whole screen as the trainee sees it, saved with its
// palette as a numbered PCX picture ("foto%04i.pcx") in the working
// directory, without disturbing the simulation's pacing.
#pragma once

#include <cstddef>

// Saves the screen under the first number whose file does not exist yet.
// The name used goes to name; false when the picture could not be written.
bool SaveScreenDump(char *name, size_t size);

// The command "Screen Dump": saves, and says on the info line which file
// was written or that writing failed.
void ScreenDumpCommand();
