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
Timing Clocks;

double ProgramSecondsExact() { return ProgramCentiseconds() * 0.01; }
double RealNow() { return ProgramSecondsExact() - Clocks.realOffset; }

// The internal errors carry the line numbers this module has always
// reported, so that a trainer's bug report stays comparable.
[[noreturn]] void InternalError(int line) {
  FatalError("Internal Error in %s line %i", "src/timing", line);
}
}  // namespace

void TimingRestart() {
  Clocks = Timing{};
  TimingInit();
}

void TimingInit() {
  Clocks.programStart = ClockCentiseconds(0);
  SimClockReset();
}

int ProgramCentiseconds() { return ClockCentiseconds(Clocks.programStart); }
float ProgramSeconds() { return ProgramCentiseconds() * 0.01f; }

void SimClockReset() {
  Clocks.realOffset = ProgramSecondsExact();
  Clocks.simBase = 0;
  SetSimSpeed(1.0f);
  SimStepDue(0);
  CycleRestart(0);
  BreathRestart();
}

float RealTime() { return (float)RealNow(); }

void PauseBegin() { Clocks.pauseStart = RealNow(); }
void PauseEnd() { Clocks.simBase += RealNow() - Clocks.pauseStart; }

void SetSimSpeed(float factor) {
  if (factor == Clocks.simSpeed) return;
  if (factor == 0.0f) InternalError(46);
  double now = RealNow();
  // Keep the paced target (now - SimBase) * SimSpeed unchanged.
  Clocks.simBase = now + (Clocks.simSpeed / factor) * (Clocks.simBase - now);
  Clocks.simSpeed = factor;
}

float SimSpeedFactor() { return Clocks.simSpeed; }
float SimTime() { return (float)Clocks.simTime; }

bool SimStepDue(float dt) {
  double now = RealNow();
  double lag = (now - Clocks.simBase) * Clocks.simSpeed - Clocks.simTime;
  if (!(lag > 0.0)) {
    // Simulated time is ahead of the paced target. Less than one step
    // ahead is the normal overshoot of the last step: it is kept, so that
    // the steps average out to exactly the speed (forgiving it would run a
    // whole step per frame however little was due — 20 % fast at 1.4 x
    // 120 steps/s and 10 ms frames, eight times too fast at speed 0.1).
    // Further ahead (after a reset, which keeps SimTime) or a lag that is
    // not a number: re-base so that the lag is exactly 0.
    if (!(lag > -dt)) Clocks.simBase = now - Clocks.simTime / Clocks.simSpeed;
    return false;
  }
  if (lag <= 1.0) {
    Clocks.stepStart = Clocks.simTime;
    if (dt > 0) Clocks.stepLength = dt;
    Clocks.simTime += dt;
    return true;
  }
  // Held up for more than a simulated second: drop the lost time and catch
  // up only 0.2 s, so a slow machine runs slower than real time instead of
  // locking up in the step loop.
  if (Clocks.simSpeed == 0.0f) InternalError(73);
  Clocks.simBase = now - (Clocks.simTime + 0.2) / Clocks.simSpeed;
  return false;
}

void SimTimeSkip(double seconds) {
  Clocks.simTime += seconds;
  Clocks.stepStart += seconds;
  Clocks.cycleOffset += seconds;
  Clocks.breathMark += seconds;
  if (Clocks.simSpeed > 0) Clocks.simBase -= seconds / Clocks.simSpeed;
}

float CycleTime() { return Clocks.cycleTimeValue; }

void CycleUpdate() {
  Clocks.stepStart = Clocks.simTime;
  Clocks.cycleTimeValue = (float)(Clocks.simTime - Clocks.cycleOffset);
}

// A model restarts its cycle from inside a step, when SimTime already
// stands at the step's end. The step belongs to the new cycle: the clock
// reads t0 for the rest of this step and t0 + dt after it, so a cycle of n
// steps lasts n steps and not n + 1.
void CycleRestart(float t0) {
  Clocks.cycleOffset = Clocks.stepStart - t0;
  Clocks.cycleTimeValue = t0;
}

bool CycleReached(float t) { return Clocks.cycleTimeValue > t - 0.5f * Clocks.stepLength; }

void BreathRestart() { Clocks.breathMark = Clocks.simTime; }
float BreathTime() { return (float)(Clocks.simTime - Clocks.breathMark); }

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
