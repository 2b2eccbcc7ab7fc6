// Scripted runs: the real program driven by a script of commands, one per
// line, with input and time from the script. Headless runs advance a
// virtual clock by 10 ms at every poll of the program.
#pragma once

// Opens the script; false (with a message on stderr) when it can't be read.
bool ScriptOpen(const char *file);
bool ScriptActive();
// Runs script commands until one starts a run: "start R L" fills the
// chosen ventilator and language; "select" gives 0 as the ventilator code,
// and the selection screen chooses. Returns false at the end of the script.
bool ScriptAwaitStart(char *respirator, char *language);
// Called at every poll of the program (the platform's poll hook).
void ScriptPoll();
// Reports a script error for the current line and ends with exit code 2.
[[noreturn]] void ScriptError(const char *format, ...) __attribute__((format(printf, 1, 2)));
