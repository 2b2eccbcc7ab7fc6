// The spine of the program: the outer loop (selection, set-up of a run,
// main loop, back to selection), one main-loop pass, the per-pass
// background work and the reset of a running simulation. It fills, once,
// the slots through which the lower layers reach it (the recorder's poll
// step, the script's view of the selection screen and its end of a run).
#pragma once

// The main loop ends when it equals 1 (SwitchVentilator).
extern int LeaveRequest;

void Initialize();
void Reset(int mode);
void SwitchVentilator(int n);
void DoFrame();
// One pass of the main loop; false when the run is to end.
bool MainLoopPass();
// The program from start-up to its end; returns the exit code.
// resourceDir: a res/ tree to read instead of the appended datafile.
int RunProgram(const char *resourceDir);
