// Every clock of the program: real time since start, simulated time and its
// pacing against real time, the ventilator's cycle clock and the patient's
// breath clock. Seconds as 32-bit floats, except the centisecond counters;
// inside, every clock is kept and compared in double.
#pragma once

void TimingInit();
// Every clock back to where it stood when the program started, simulated
// time included (which otherwise never goes back): for test fixtures, so
// that no case inherits the clocks of the one before.
void TimingRestart();
int ProgramCentiseconds();
float ProgramSeconds();
void SimClockReset();
float RealTime();
void PauseBegin();
void PauseEnd();
void SetSimSpeed(float factor);
float SimSpeedFactor();
float SimTime();
bool SimStepDue(float dt);
// Moves simulated time on without steps, as if the program had run that
// long (tests of long runs); every clock reads what it read before.
void SimTimeSkip(double seconds);
// Seconds since the ventilator's cycle began, at the start of the present
// step (between steps: now).
float CycleTime();
void CycleUpdate();
// The cycle clock reads t0 now. Called from a ventilator's step, the step
// is the first of the new cycle and the clock reads t0 + dt after it.
void CycleRestart(float t0);
// Whether the present cycle has run t seconds: a phase of t seconds is
// over at the first step that begins at or after t. Half a step of
// tolerance makes a phase of n steps last n steps however dt rounds, so a
// set period of 60 / rate gives exactly that rate.
bool CycleReached(float t);
void BreathRestart();
float BreathTime();
