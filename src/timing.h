// Every clock of the program: real time since start, simulated time and its
// pacing against real time, the ventilator's cycle clock and the patient's
// breath clock. Seconds as 32-bit floats, except the centisecond counters.
#pragma once

void TimingInit();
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
float CycleTime();
void CycleUpdate();
void CycleRestart(float t0);
void BreathRestart();
float BreathTime();
