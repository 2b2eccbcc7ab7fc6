// Simulation timing. Simulated time advances only in whole steps; SimStepDue
// decides, each time it is asked, whether the next step is due, so pacing
// follows the clock readings and never counts loop passes.
#include "timing.h"
#include "inspect.h"

#include <cmath>

#include "util.h"

namespace {
struct Timing {
  int programStart = 0;    // centiseconds of the clock at TimingInit
  float realOffset = 0;    // ProgramSeconds() at the last SimClockReset, s
  float simSpeed = 0;      // simulated seconds per real second; 0 until first reset
  // The simulated clock and the marks taken on it are kept in double: a
  // float stops advancing by a 4 ms step after 18 simulated hours, and the
  // breath clocks would lose their resolution long before. What the rest
  // of the program reads are floats.
  double simTime = 0;      // simulated seconds; never goes back
  double simBase = 0;      // real time at which the paced target would be 0, s
  float pauseStart = 0;    // RealTime() at the last PauseBegin, s
  double cycleOffset = 0;  // SimTime at which the cycle clock read 0, s
  float cycleTimeValue = 0;
  double breathMark = 0;   // SimTime at the start of the patient's breath, s
};
Timing T;

// The internal errors carry the line numbers this module has always
// reported, so that a trainer's bug report stays comparable.
[[noreturn]] void InternalError(int line) {
  FatalError("Internal Error in %s line %i", "src/timing", line);
}
}  // namespace

void TimingInit() {
  T.programStart = ClockCentiseconds(0);
  SimClockReset();
}

int ProgramCentiseconds() { return ClockCentiseconds(T.programStart); }
float ProgramSeconds() { return ProgramCentiseconds() * 0.01f; }

void SimClockReset() {
  T.realOffset = ProgramSeconds();
  T.simBase = 0;
  SetSimSpeed(1.0f);
  SimStepDue(0);
  CycleRestart(0);
  BreathRestart();
}

float RealTime() { return ProgramSeconds() - T.realOffset; }

void PauseBegin() { T.pauseStart = RealTime(); }
void PauseEnd() { T.simBase += RealTime() - T.pauseStart; }

void SetSimSpeed(float factor) {
  if (factor == T.simSpeed) return;
  if (factor == 0.0f) InternalError(46);
  double now = RealTime();
  // Keep the paced target (now - SimBase) * SimSpeed unchanged.
  T.simBase = now + (T.simSpeed / factor) * (T.simBase - now);
  T.simSpeed = factor;
}

float SimSpeedFactor() { return T.simSpeed; }
float SimTime() { return (float)T.simTime; }

bool SimStepDue(float dt) {
  double now = RealTime();
  double lag = (now - T.simBase) * T.simSpeed - T.simTime;
  if (!(lag > 0.0)) {
    // Simulated time is ahead of the paced target. Less than one step
    // ahead is the normal overshoot of the last step: it is kept, so that
    // the steps average out to exactly the speed (forgiving it would run a
    // whole step per frame however little was due — 20 % fast at 1.4 x
    // 120 steps/s and 10 ms frames, eight times too fast at speed 0.1).
    // Further ahead (after a reset, which keeps SimTime) or a lag that is
    // not a number: re-base so that the lag is exactly 0.
    if (!(lag > -dt)) T.simBase = now - T.simTime / T.simSpeed;
    return false;
  }
  if (lag <= 1.0) {
    T.simTime += dt;
    return true;
  }
  // Held up for more than a simulated second: drop the lost time and catch
  // up only 0.2 s, so a slow machine runs slower than real time instead of
  // locking up in the step loop.
  if (T.simSpeed == 0.0f) InternalError(73);
  T.simBase = now - (T.simTime + 0.2f) / T.simSpeed;
  return false;
}

float CycleTime() { return T.cycleTimeValue; }
void CycleUpdate() { T.cycleTimeValue = (float)(T.simTime - T.cycleOffset); }

void CycleRestart(float t0) {
  T.cycleOffset = T.simTime - t0;
  CycleUpdate();
}

void BreathRestart() { T.breathMark = T.simTime; }
float BreathTime() { return (float)(T.simTime - T.breathMark); }

// ------------------------------------------------------------ print names
namespace {
const InspectValue TimingValues[] = {
    {"SimTime", [] { return (double)SimTime(); }, nullptr},
    {"RealTime", [] { return (double)RealTime(); }, nullptr},
    {"CycleTime", [] { return (double)CycleTime(); }, nullptr},
    {"BreathTime", [] { return (double)BreathTime(); }, nullptr},
    {"SimSpeed", [] { return (double)SimSpeedFactor(); }, nullptr},
};
INSPECT_TABLE(TimingValues);
}  // namespace
