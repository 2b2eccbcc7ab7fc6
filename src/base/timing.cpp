// Simulation timing. Simulated time advances only in whole steps; SimStepDue
// decides, each time it is asked, whether the next step is due, so pacing
// follows the clock readings and never counts loop passes.
#include "timing.h"
#include "print_registry.h"

#include <cmath>

#include "util.h"

namespace {
// Every decision of the clocks is taken in double: a float of simulated
// seconds stops resolving a 2 ms step after 9 simulated hours, a float of
// real seconds a 10 ms frame after a day and a half, and the breath clocks
// would lose their resolution long before. What the rest of the program
// reads are floats of short intervals (cycle, breath) or of the present
// time.
struct Timing {
  int programStart = 0;    // centiseconds of the clock at TimingInit
  double realOffset = 0;   // real seconds at the last SimClockReset
  float simSpeed = 0;      // simulated seconds per real second; 0 until first reset
  double simTime = 0;      // simulated seconds; never goes back
  double simBase = 0;      // real time at which the paced target would be 0, s
  double pauseStart = 0;   // real time at the last PauseBegin, s
  // Simulated time at the start of the step now running, or simTime
  // between steps: a cycle restarted inside a step begins with that step.
  double stepStart = 0;
  float stepLength = 0;    // s, of the last step taken
  double cycleOffset = 0;  // simulated time at which the cycle clock read 0, s
  float cycleTimeValue = 0;
  double breathMark = 0;   // simulated time at the start of the patient's breath, s
};
Timing T;

double ProgramSecondsExact() { return ProgramCentiseconds() * 0.01; }
double RealNow() { return ProgramSecondsExact() - T.realOffset; }

// The internal errors carry the line numbers this module has always
// reported, so that a trainer's bug report stays comparable.
[[noreturn]] void InternalError(int line) {
  FatalError("Internal Error in %s line %i", "src/timing", line);
}
}  // namespace

void TimingRestart() {
  T = Timing{};
  TimingInit();
}

void TimingInit() {
  T.programStart = ClockCentiseconds(0);
  SimClockReset();
}

int ProgramCentiseconds() { return ClockCentiseconds(T.programStart); }
float ProgramSeconds() { return ProgramCentiseconds() * 0.01f; }

void SimClockReset() {
  T.realOffset = ProgramSecondsExact();
  T.simBase = 0;
  SetSimSpeed(1.0f);
  SimStepDue(0);
  CycleRestart(0);
  BreathRestart();
}

float RealTime() { return (float)RealNow(); }

void PauseBegin() { T.pauseStart = RealNow(); }
void PauseEnd() { T.simBase += RealNow() - T.pauseStart; }

void SetSimSpeed(float factor) {
  if (factor == T.simSpeed) return;
  if (factor == 0.0f) InternalError(46);
  double now = RealNow();
  // Keep the paced target (now - SimBase) * SimSpeed unchanged.
  T.simBase = now + (T.simSpeed / factor) * (T.simBase - now);
  T.simSpeed = factor;
}

float SimSpeedFactor() { return T.simSpeed; }
float SimTime() { return (float)T.simTime; }

bool SimStepDue(float dt) {
  double now = RealNow();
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
    T.stepStart = T.simTime;
    if (dt > 0) T.stepLength = dt;
    T.simTime += dt;
    return true;
  }
  // Held up for more than a simulated second: drop the lost time and catch
  // up only 0.2 s, so a slow machine runs slower than real time instead of
  // locking up in the step loop.
  if (T.simSpeed == 0.0f) InternalError(73);
  T.simBase = now - (T.simTime + 0.2) / T.simSpeed;
  return false;
}

void SimTimeSkip(double seconds) {
  T.simTime += seconds;
  T.stepStart += seconds;
  T.cycleOffset += seconds;
  T.breathMark += seconds;
  if (T.simSpeed > 0) T.simBase -= seconds / T.simSpeed;
}

float CycleTime() { return T.cycleTimeValue; }

void CycleUpdate() {
  T.stepStart = T.simTime;
  T.cycleTimeValue = (float)(T.simTime - T.cycleOffset);
}

// A model restarts its cycle from inside a step, when SimTime already
// stands at the step's end. The step belongs to the new cycle: the clock
// reads t0 for the rest of this step and t0 + dt after it, so a cycle of n
// steps lasts n steps and not n + 1.
void CycleRestart(float t0) {
  T.cycleOffset = T.stepStart - t0;
  T.cycleTimeValue = t0;
}

bool CycleReached(float t) { return T.cycleTimeValue > t - 0.5f * T.stepLength; }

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
