// The spine of a run: the chosen ventilator and language, the input poll
// and its event bits, the operating mode, the ventilator hook table, and
// the outer loop, main loop and per-pass background work.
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
