// The command handler: everything the trainee does besides operating the
// ventilator's own panel. Commands are numbered by the language line that
// carries their label (29-65), so that a button named after a label runs
// its command; typed keys reach them through the key tables, and the curve
// and ventilator popup menus feed their result back as a key.
#pragma once

// Runs command c (a language line number); a number without a command of
// its own opens the teaching-text page named by its line.
void RunCommand(int c);
// A key as readkey gives it: scan code * 256 + character; also the result
// of a popup menu (POPUP_NO_KEY is the quit entry).
void HandleKey(int k);
// Runs the command whose label (language lines 29-65) is name, else opens
// the teaching-text page of that name.
void RunNamedCommand(const char *name);
// Reset: page-number entry off.
void ResetCommands();

// Page-number entry (F9, digits, F9), for scripted runs.
bool NumberEntryOn();
int EnteredNumber();
