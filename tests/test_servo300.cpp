// The Servo Ventilator 300: settings from its knobs, the breath generator in
// every mode, PRVC adaptation, volume support and its apnea back-up, SIMV,
// triggering, automode, holds, oxygen and start breaths, and what its
// displays, LEDs, bars, alarms and message display show. The model runs on
// the fixture panel (tests/fixtures/servo300/3e.pel: the 107 elements with
// the ranges of the real panel) with the real lung, measurement and clocks;
// each pass is a main-loop pass of 10 ms on the virtual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "elements.h"
#include "registry.h"
#include "lung.h"
#include "measurement.h"
#include "panel.h"
#include "scripted.h"
#include "servo300.h"
#include "servo300_displays.h"
#include "run_state.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "uitest.h"
#include "util.h"
#include "ventilator_fixture.h"

using namespace servo300;

namespace {
// What the breath generator did in one simulation step.
struct StepRecord {
  float time;  // s of simulated time
  int phase;
  int flag;    // VentStepFlag
  float driveFlow, drivePressure, driveResistance;
  float simvCycleStart;
};
std::vector<StepRecord> Log;

void RecordingStep() {
  servo300::VentilatorStep();
  Log.push_back({SimTime(), VentPhase, VentStepFlag, DriveFlowSource, DrivePressureSource,
                 DriveResistance, State.SimvCycleStart});
}

// A run of consecutive steps in one phase, ended before the log ends.
struct Segment {
  float start, end;  // s
  float volume;      // l delivered by the flow source
};
std::vector<Segment> Segments(int phase) {
  std::vector<Segment> out;
  float dt = Lung.StepLength;
  for (size_t i = 0; i < Log.size(); i++) {
    if (Log[i].phase != phase) continue;
    if (i == 0 || Log[i - 1].phase != phase) out.push_back({Log[i].time - dt, 0, 0});
    out.back().end = Log[i].time;
    out.back().volume += Log[i].driveFlow * dt;
  }
  if (!Log.empty() && Log.back().phase == phase) out.pop_back();
  return out;
}
std::vector<float> Starts(int phase) {
  std::vector<float> t;
  for (const Segment &s : Segments(phase)) t.push_back(s.start);
  return t;
}

// The fixture panel: the 107 elements with the ranges of the real panel.
const VentilatorFixtureTree Servo300Tree = {
    '3', "tests/fixtures/servo300/3e.pel", 688, 640, ELEMENT_COUNT, {}};

class Servo300Test : public VentilatorTest {
 protected:
  static void SetUpTestSuite() { StartRun(Servo300Tree); }

  // The program's reset, with the step recorded.
  void SetUp() override {
    ResetRun();
    VentilatorStepSlot = RecordingStep;
    Log.clear();
    // Every reset is followed by one inspiratory effort of the patient;
    // these patients make none unless a test asks for it.
    Param(ParSpontInspPressure, 0);
  }

  // The press edge of a push key as the mouse makes it: value 1 with
  // precision 1 in the first frame, precision 0 afterwards.
  static void Press(int key) {
    SetValueInt(key, 1, 1);
    servo300::UpdateFrame();
    SetValueInt(key, 1, 0);
    servo300::UpdateFrame();
    SetValueInt(key, 0, 0);
  }

  // Lamp test, blinking and scrolling follow real time, which the
  // simulation outpaces by its speed factor.
  static void RunForReal(float seconds) {
    float end = RealTime() + seconds;
    while (RealTime() < end) Pass();
  }
  // A frame without simulation steps at a blink phase (real time mod
  // 0.5 s, in centiseconds): below 25 the blinking things are on.
  static void FrameAtBlinkPhase(int phase) {
    while ((int)std::lround(std::fmod(RealTime(), 0.5) * 100) % 50 != phase) PlatformAdvanceVirtualClock(10);
    servo300::UpdateFrame();
  }
  // The stiff-and-slow textbook patient: one compartment of 50 ml/mbar and
  // 5 mbar/(l/s), a tube and a tubing that hardly count.
  static void OneCompartmentPatient() {
    Param(ParComplianceLeft, 25);  // ml/mbar, two lungs in parallel
    Param(ParComplianceRight, 25);
    Param(ParResistanceLeft, 10);  // mbar/(l/s)
    Param(ParResistanceRight, 10);
    Param(ParTubeResistance, 0.05f);
    Param(ParTubingCompliance, 0.1f);  // ml/mbar
    Param(ParTubingResistance, 0.1f);
  }
  static bool Lit(int led) { return GetValue(led) != 0; }
  static std::string Shown(int element) { return ElementTable[element].text; }
};
}  // namespace

// ------------------------------------------------------------- settings

TEST_F(Servo300Test, StartsSwitchedOffWithEveryDisplayDark) {
  RunFor(5);
  EXPECT_EQ(State.Mode, MODE_VENT_OFF);
  EXPECT_EQ(VentPhase, PHASE_EXPIRATION);
  for (const StepRecord &r : Log) {
    ASSERT_EQ(r.driveFlow, 0);
    ASSERT_EQ(r.drivePressure, 0);
    ASSERT_EQ(r.driveResistance, 50000);
  }
  EXPECT_TRUE(Segments(PHASE_INSPIRATION).empty());
  for (int led = LED_ADULT; led <= LED_AUTOMODE_SUPPORT; led++)
    EXPECT_EQ(Lit(led), led == LED_MAINS || led == LED_VENT_OFF) << "LED " << led;
  for (int d = DISPLAY_PEAK_PRESSURE; d <= DISPLAY_O2; d++) EXPECT_EQ(GetPrecision(d), BLANK) << d;
  EXPECT_EQ(Shown(DISPLAY_MESSAGE), "        ");
}

TEST_F(Servo300Test, VolumeControlTimesAndFlows) {
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  Pass();
  Pass();  // the pause counts from the frame after the mode is in force
  const Servo300State &S = State;
  EXPECT_NEAR(S.CyclePeriod, 5.0f, 1e-5);
  EXPECT_NEAR(S.InspTime, 1.25f, 1e-5);
  EXPECT_NEAR(S.PauseTime, 0.5f, 1e-5);
  EXPECT_NEAR(S.ExpTime, 3.25f, 1e-5);
  EXPECT_NEAR(S.RiseTime, 0.25f, 1e-5);
  EXPECT_NEAR(S.TidalVolumeSet, 625.0f, 0.01f);       // ml
  EXPECT_NEAR(S.InspFlow, 0.625f / 1.125f, 1e-4);     // l/s
  EXPECT_NEAR(S.IERatio, 1.75f / 3.25f, 1e-5);
  EXPECT_FALSE(S.PauseClipped);
  Put(KNOB_INSP_TIME, 75);
  Pass();
  EXPECT_TRUE(S.PauseClipped);
  EXPECT_NEAR(S.PauseTimePercent, 5, 1e-4);
  // Outside the volume modes the pause does not count.
  Put(KNOB_MODE, MODE_PRESSURE_CONTROL);
  Pass();
  Pass();
  EXPECT_EQ(S.PauseTime, 0);
  EXPECT_FALSE(S.PauseClipped);
}

TEST_F(Servo300Test, TriggerLevelsByPatientType) {
  struct Case {
    float knob, peep;
    int patient;
    bool flow;
    float level;  // mbar or l/min
  };
  const Case cases[] = {
      {-2, 5, PATIENT_ADULT, false, 3},       {-17, 0, PATIENT_ADULT, false, -17},
      {0, 5, PATIENT_ADULT, true, 0.5f},      {2, 0, PATIENT_ADULT, true, -0.82f},
      {0, 0, PATIENT_PEDIATRIC, true, 1.0f},  {1, 0, PATIENT_PEDIATRIC, true, 0.3f},
      {0, 0, PATIENT_NEONATE, true, 2.0f},    {2, 0, PATIENT_NEONATE, true, 0.7f},
  };
  for (const Case &c : cases) {
    Put(KNOB_TRIG_SENSITIVITY, c.knob);
    Put(KNOB_PEEP, c.peep);
    Put(KNOB_PATIENT_TYPE, (float)c.patient);
    servo300::UpdateFrame();
    EXPECT_EQ(State.FlowTriggering, c.flow) << c.knob;
    EXPECT_NEAR(State.TriggerLevel, c.level, 1e-4) << c.knob << " patient " << c.patient;
  }
}

TEST_F(Servo300Test, PatientTypeConstantsAndSettingConversions) {
  struct Case {
    int patient;
    float apnea, automode;  // s
    float upperKnob, upper, lowerKnob, lower;  // l/min
  };
  const Case cases[] = {
      {PATIENT_NEONATE, 10, 5, 60, 6, 40, 4.0f},
      {PATIENT_NEONATE, 10, 5, 10, 1, 0.3f, 0.06f},
      {PATIENT_PEDIATRIC, 15, 8, 10, 10, 5, 5},
      {PATIENT_ADULT, 20, 12, 15, 15, 5, 5},
  };
  for (const Case &c : cases) {
    Put(KNOB_PATIENT_TYPE, (float)c.patient + 0.3f);  // the nearest whole position
    Put(KNOB_UPPER_MV_ALARM, c.upperKnob);
    Put(KNOB_LOWER_MV_ALARM, c.lowerKnob);
    servo300::UpdateFrame();
    EXPECT_EQ(State.PatientType, c.patient);
    EXPECT_EQ(State.ApneaDelay, c.apnea);
    EXPECT_EQ(State.AutomodeDelay, c.automode);
    EXPECT_NEAR(servo300::GetSetting(KNOB_UPPER_MV_ALARM), c.upper, 1e-4);
    EXPECT_NEAR(servo300::GetSetting(KNOB_LOWER_MV_ALARM), c.lower, 1e-4);
  }
  Put(KNOB_MODE, 2.6f);
  EXPECT_EQ(servo300::GetSetting(KNOB_MODE), 3);
  Put(SWITCH_PAUSE_HOLD, 1.4f);
  EXPECT_EQ(servo300::GetSetting(SWITCH_PAUSE_HOLD), 1);
}

TEST_F(Servo300Test, SpringSwitchesReturnAndRotarySwitchesSettle) {
  Put(SWITCH_O2_BREATH, 2);
  Put(SWITCH_RESET, 0);
  Put(SWITCH_PAUSE_HOLD, 2);
  Put(KNOB_MODE, 2.6f);
  Put(KNOB_PATIENT_TYPE, 0.7f);
  for (int i = 0; i < 20; i++) Pass();
  for (int e : {SWITCH_O2_BREATH, SWITCH_RESET, SWITCH_PAUSE_HOLD}) EXPECT_NEAR(GetValue(e), 1, 0.1001f) << e;
  EXPECT_NEAR(GetValue(KNOB_MODE), 3, 0.1001f);
  EXPECT_NEAR(GetValue(KNOB_PATIENT_TYPE), 1, 0.1001f);
}

// ------------------------------------------------------ whole behaviours

// Volume control on a one-compartment patient of 50 ml/mbar: the pause
// pressure is PEEP + VT / C, the peak lies R x flow above it.
TEST_F(Servo300Test, VolumeControlPlateauAndPeakFollowTheEquationOfMotion) {
  OneCompartmentPatient();
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  SetValue(KNOB_PEEP, 5, 0);
  RunFor(30);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 3; }, 6));
  float volume = MeasTidalVolumeInsp;  // l
  EXPECT_NEAR(volume, 0.625f, 0.015f);
  EXPECT_NEAR(MeasPlateauPressure, 5 + volume / 0.050f, 0.2f);  // mbar
  float resistance = 5 + 0.05f + 0.1f;  // lungs, tube, tubing: mbar/(l/s)
  EXPECT_NEAR(MeasPeakPressure - MeasPlateauPressure, resistance * State.InspFlow, 0.25f);
  EXPECT_NEAR(MeasEndExpPressure, 5, 0.1f);
  // Inspiration, pause and cycle as set.
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION), pauses = Segments(PHASE_PAUSE);
  ASSERT_GE(breaths.size(), 4u);
  ASSERT_GE(pauses.size(), 4u);
  EXPECT_NEAR(breaths[2].end - breaths[2].start, 1.25f, 0.02f);
  EXPECT_NEAR(pauses[2].end - pauses[2].start, 0.5f, 0.02f);
  EXPECT_NEAR(breaths[3].start - breaths[2].start, 5.0f, 0.02f);
  EXPECT_NEAR(breaths[2].volume, 0.625f, 0.015f);
  // The displays show it one frame later, whole mbar.
  EXPECT_EQ(GetValue(DISPLAY_PAUSE_PRESSURE), MeasPlateauPressure);
  EXPECT_EQ(GetPrecision(DISPLAY_PAUSE_PRESSURE), 0);
  EXPECT_EQ(Shown(DISPLAY_TIDAL_VOLUME), " 625");
}

TEST_F(Servo300Test, PressureControlHoldsTheLevelAfterTheRise) {
  OneCompartmentPatient();
  Put(KNOB_MODE, MODE_PRESSURE_CONTROL);
  SetValue(KNOB_PEEP, 5, 0);
  RunFor(16);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(breaths.size(), 3u);
  EXPECT_NEAR(breaths[1].start - breaths[0].start, 5.0f, 0.02f);
  EXPECT_NEAR(breaths[1].end - breaths[1].start, 1.25f, 0.02f);
  // The drive rises from PEEP over the rise time to PEEP + 15.
  for (const StepRecord &r : Log) {
    if (r.phase != PHASE_INSPIRATION) continue;
    float t = r.time - breaths[1].start;
    if (t < 0 || t > 1.2f) continue;
    float cycle = t - Lung.StepLength;  // the cycle clock of the step
    float expected = cycle < 0.25f ? 5 + cycle * 15 / 0.25f : 20;
    EXPECT_NEAR(r.drivePressure, expected, 0.8f) << t;
  }
  EXPECT_NEAR(MeasPeakPressure, 20, 1.0f);
}

// PRVC reaches the set tidal volume within a few breaths, never changing
// its level by more than 3 mbar from one breath to the next and never going
// above the upper limit - 5 - PEEP.
TEST_F(Servo300Test, PrvcAdaptsBreathByBreathWithinItsBounds) {
  struct Case {
    float upperLimit;
    bool reaches;
  };
  const Case cases[] = {{40, true}, {20, false}};  // 20: at most 10 mbar above PEEP 5
  for (const Case &c : cases) {
    SetUp();
    OneCompartmentPatient();
    Put(KNOB_MODE, MODE_PRVC);
    SetValue(KNOB_PEEP, 5, 0);
    SetValue(KNOB_UPPER_PRESS_LIMIT, c.upperLimit, 0);
    std::vector<float> levels;
    for (int breath = 0; breath < 10; breath++) {
      ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION; }, 6));
      ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_INSPIRATION; }, 6));
      RunFor(0.3f);
      levels.push_back(State.PrvcLevel);
    }
    float ceiling = c.upperLimit - 5 - 5;
    for (size_t i = 0; i < levels.size(); i++) {
      EXPECT_LE(levels[i], ceiling + 1e-4) << i;
      if (i > 0) {
        EXPECT_LE(std::fabs(levels[i] - levels[i - 1]), 3 + 1e-4) << i;
      }
    }
    EXPECT_LE(levels[0], 5 + 1e-4);  // the first breaths start low
    if (c.reaches) {
      EXPECT_NEAR(MeasTidalVolumeInsp, 0.625f, 0.03f) << "limit " << c.upperLimit;
      EXPECT_NEAR(levels.back(), 12.5f, 1.0f);  // 625 ml / 50 ml/mbar
    } else {
      EXPECT_NEAR(levels.back(), ceiling, 1e-4);
      EXPECT_LT(MeasTidalVolumeInsp, 0.55f);
    }
    // Every delivered drive stays below the ceiling above PEEP.
    for (const StepRecord &r : Log) {
      if (r.phase == PHASE_INSPIRATION) {
        ASSERT_LE(r.drivePressure, 5 + ceiling + 1e-3);
      }
    }
  }
}

// Volume support gives no breath without effort; the apnea alarm switches
// to PRVC, which stays with a standing apnea alarm until the reset switch.
TEST_F(Servo300Test, VolumeSupportFallsBackToPrvcAfterApnea) {
  Put(KNOB_MODE, MODE_VOLUME_SUPPORT);
  RunFor(19);
  EXPECT_TRUE(Segments(PHASE_INSPIRATION).empty());
  EXPECT_FALSE(State.BackupActive);
  RunFor(3);  // the adult's apnea delay is 20 s
  EXPECT_TRUE(State.BackupActive);
  EXPECT_EQ(State.Mode, MODE_PRVC);
  Log.clear();
  RunFor(20);
  std::vector<float> starts = Starts(PHASE_INSPIRATION);
  ASSERT_GE(starts.size(), 3u);
  EXPECT_NEAR(starts[2] - starts[1], 5.0f, 0.05f);  // time-cycled at the CMV frequency
  EXPECT_TRUE(State.BackupActive);
  EXPECT_TRUE(Lit(LED_VOLUME_SUPPORT));
  EXPECT_TRUE(AlarmActive(ALARM_APNEA));
  FrameAtBlinkPhase(10);
  EXPECT_TRUE(Lit(LED_PRVC));
  EXPECT_TRUE(Lit(LED_ALARM_FIRST + 2 * ALARM_APNEA));
  FrameAtBlinkPhase(30);
  EXPECT_FALSE(Lit(LED_PRVC));  // blinking beside the steady VS LED
  EXPECT_TRUE(Lit(LED_VOLUME_SUPPORT));
  EXPECT_EQ(std::string(State.LastMessageText), "APNEA ALARM");
  // The reset switch ends the back-up: volume support again.
  Put(SWITCH_RESET, 2);
  Pass();
  Pass();
  EXPECT_FALSE(State.BackupActive);
  EXPECT_EQ(State.Mode, MODE_VOLUME_SUPPORT);
}

TEST_F(Servo300Test, VolumeSupportTriggeredBreathsAreFlowCycled) {
  OneCompartmentPatient();
  Param(ParSpontaneous, 1);
  Param(ParSpontInspPressure, 4);
  Param(ParSpontInspTime, 1.0f);
  Param(ParSpontExpTime, 3.0f);
  Put(KNOB_MODE, MODE_VOLUME_SUPPORT);
  RunFor(40);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(breaths.size(), 8u);
  for (size_t i = 2; i < breaths.size(); i++) {
    EXPECT_LT(breaths[i].end - breaths[i].start, 0.8f * 5);  // the flow ended it, not the time
    EXPECT_NEAR(breaths[i].start - breaths[i - 1].start, 4.0f, 0.1f);  // one per effort
  }
  EXPECT_FALSE(State.BackupActive);
  EXPECT_GT(State.PrvcLevel, 0);
}

// SIMV without effort: one mandatory breath per SIMV cycle, each a cycle
// period after its SIMV cycle began.
TEST_F(Servo300Test, SimvGivesTheMandatoryRateWithoutEffort) {
  for (int mode : {MODE_SIMV_VC, MODE_SIMV_PC}) {
    SetUp();
    Put(KNOB_MODE, (float)mode);
    Put(KNOB_SIMV_FREQ, 5);  // 12 s SIMV cycles; CMV 12 b/min: 5 s window
    float t0 = SimTime();  // the first SIMV cycle begins with the reset
    RunFor(61);
    std::vector<float> starts = Starts(PHASE_MANDATORY);
    ASSERT_EQ(starts.size(), 5u) << mode;
    for (size_t i = 1; i < starts.size(); i++) EXPECT_NEAR(starts[i] - starts[i - 1], 12.0f, 0.05f) << mode;
    EXPECT_NEAR(starts[0] - t0, 5.0f, 0.05f);
    EXPECT_TRUE(Segments(PHASE_SUPPORTED).empty());
    // VentStepFlag: 0 inside the window, 1 after it.
    for (const StepRecord &r : Log) {
      if (r.time < 1) continue;
      float inCycle = r.time - r.simvCycleStart;
      if (std::fabs(inCycle - 5) < 0.05f) continue;
      ASSERT_EQ(r.flag, inCycle < 5 ? 0 : 1) << r.time;
    }
  }
}

// A patient who triggers every 3 s: the first trigger of each SIMV cycle
// gets the mandatory breath, every later one a supported breath.
TEST_F(Servo300Test, SimvGivesOneMandatoryBreathPerCycleToATriggeringPatient) {
  Param(ParSpontaneous, 1);
  Param(ParSpontInspPressure, 5);
  Param(ParSpontInspTime, 1.0f);
  Param(ParSpontExpTime, 2.0f);
  Put(KNOB_MODE, MODE_SIMV_VC);
  Put(KNOB_SIMV_FREQ, 5);
  SetValue(KNOB_PS_LEVEL, 8, 0);
  RunFor(62);
  std::vector<float> mandatory = Starts(PHASE_MANDATORY), supported = Starts(PHASE_SUPPORTED);
  ASSERT_GE(mandatory.size(), 4u);
  EXPECT_GE(supported.size(), 8u);
  // Count the mandatory breaths per SIMV cycle.
  std::vector<float> cycles;
  for (const StepRecord &r : Log)
    if (cycles.empty() || r.simvCycleStart != cycles.back()) cycles.push_back(r.simvCycleStart);
  for (size_t c = 1; c + 1 < cycles.size(); c++) {
    int n = (int)std::count_if(mandatory.begin(), mandatory.end(),
                               [&](float t) { return t >= cycles[c] - 0.01f && t < cycles[c + 1] - 0.01f; });
    EXPECT_EQ(n, 1) << "SIMV cycle from " << cycles[c];
  }
  // The mandatory breath is synchronised: it begins with a trigger, inside
  // the window.
  for (float t : mandatory) {
    auto it = std::find_if(Log.begin(), Log.end(), [&](const StepRecord &r) { return r.time >= t; });
    ASSERT_NE(it, Log.end());
    EXPECT_LT(t - it->simvCycleStart, 5.0f) << t;
  }
}

// Volume control with a pressure trigger: an effort starts the breath early
// (assist), and two triggered breaths in a row switch automode to volume
// support, which falls back after the adult's 12 s without a breath.
TEST_F(Servo300Test, AutomodeSupportsTriggeringAndFallsBack) {
  OneCompartmentPatient();
  Param(ParSpontaneous, 1);
  Param(ParSpontInspPressure, 5);
  Param(ParSpontInspTime, 1.0f);
  Param(ParSpontExpTime, 2.0f);
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  Put(SWITCH_AUTOMODE, 1);
  RunFor(15);
  EXPECT_TRUE(State.AutomodeActive);
  EXPECT_EQ(State.ControlMode, MODE_VOLUME_SUPPORT);
  EXPECT_EQ(State.Mode, MODE_VOLUME_CONTROL);
  Pass();
  EXPECT_TRUE(Lit(LED_AUTOMODE_ON));
  EXPECT_TRUE(Lit(LED_AUTOMODE_SUPPORT));
  EXPECT_TRUE(Lit(LED_VOLUME_CONTROL));
  Param(ParSpontaneous, 0);  // the patient stops breathing
  ASSERT_TRUE(RunUntil([] { return !State.AutomodeActive; }, 16));
  EXPECT_NEAR(MeasBreathTime, 12, 0.05f);
  EXPECT_EQ(State.ControlMode, MODE_VOLUME_CONTROL);
  Log.clear();
  RunFor(11);
  EXPECT_GE(Starts(PHASE_INSPIRATION).size(), 2u);  // time-cycled again
}

// Steps in every mode with a breathing patient allocate nothing. (The log
// of the steps is kept by the test's own step hook, outside the count.)
TEST_F(Servo300Test, StepsAllocateNothing) {
  Param(ParSpontaneous, 1);
  Log.reserve(100000);
  for (int mode = 0; mode <= MODE_PRESSURE_SUPPORT; mode++) {
    Put(KNOB_MODE, (float)mode);
    Pass();
    Allocations = 0;
    float end = SimTime() + 20;
    while (SimTime() < end) {
      servo300::UpdateFrame();
      Counting = true;
      RunDueSteps();
      Counting = false;
      PlatformAdvanceVirtualClock(10);
    }
    EXPECT_EQ(Allocations, 0) << "mode " << mode;
  }
}

// A SIMV frequency at or above the CMV frequency (its LED blinks) still
// gives a mandatory breath in every cycle: at the CMV rate.
TEST_F(Servo300Test, SimvFrequencyAboveCmvGivesTheCmvRate) {
  Put(KNOB_MODE, MODE_SIMV_PC);
  Put(KNOB_SIMV_FREQ, 20);  // CMV 12 b/min
  RunFor(31);
  EXPECT_TRUE(State.SimvFreqTooHigh);
  std::vector<float> starts = Starts(PHASE_MANDATORY);
  ASSERT_GE(starts.size(), 4u);
  for (size_t i = 1; i < starts.size(); i++) EXPECT_NEAR(starts[i] - starts[i - 1], 5.0f, 0.05f);
  FrameAtBlinkPhase(30);
  EXPECT_FALSE(Lit(LED_SET_SIMV_FREQ));
  FrameAtBlinkPhase(10);
  EXPECT_TRUE(Lit(LED_SET_SIMV_FREQ));
}

TEST_F(Servo300Test, ModeLedsFollowTheSelectedMode) {
  const int leds[] = {LED_VENT_OFF, LED_STAND_BY, LED_PRESSURE_CONTROL, LED_VOLUME_CONTROL, LED_PRVC,
                      LED_VOLUME_SUPPORT, LED_SIMV_VC, LED_SIMV_PC, LED_PRESSURE_SUPPORT};
  for (int mode = MODE_PRESSURE_CONTROL; mode <= MODE_PRESSURE_SUPPORT; mode++) {
    Put(KNOB_MODE, (float)mode);
    servo300::UpdateFrame();
    servo300::UpdateFrame();  // the LEDs show the previous frame's mode
    for (int m = 0; m < 9; m++) EXPECT_EQ(Lit(leds[m]), m == mode) << "mode " << mode << ", LED " << leds[m];
  }
}

// Displays by mode and range: a tidal volume beyond four digits shows
// dashes; a neonate's volumes get a decimal, and beyond the neonate range
// the measured volumes blink.
TEST_F(Servo300Test, VolumeDisplaysByRange) {
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  Put(KNOB_CMV_FREQ, 5);
  SetValue(KNOB_VOLUME, 60, 0);  // 12000 ml
  servo300::UpdateFrame();
  servo300::UpdateFrame();
  EXPECT_EQ(Shown(DISPLAY_TIDAL_VOLUME), "----");
  EXPECT_EQ(Shown(DISPLAY_MINUTE_VOLUME), "60.0");
  Put(KNOB_PATIENT_TYPE, PATIENT_NEONATE);
  Put(KNOB_CMV_FREQ, 40);
  SetValue(KNOB_VOLUME, 0.3f, 0);  // 7.5 ml
  MeasTidalVolumeInsp = 0.0075f;
  servo300::UpdateFrame();
  servo300::UpdateFrame();
  EXPECT_EQ(Shown(DISPLAY_TIDAL_VOLUME), " 7.5");
  EXPECT_EQ(Shown(DISPLAY_MINUTE_VOLUME), "0.30");
  EXPECT_EQ(Shown(DISPLAY_INSP_TIDAL_VOLUME), " 7.5");
  EXPECT_TRUE(Lit(LED_NEONATE) && Lit(LED_NEONATE_TENTH) && !Lit(LED_ADULT));
  SetValue(KNOB_VOLUME, 2, 0);  // 50 ml: beyond the neonate range
  servo300::UpdateFrame();
  FrameAtBlinkPhase(10);
  EXPECT_TRUE(State.VolumeOverrange);
  EXPECT_EQ(GetPrecision(DISPLAY_INSP_TIDAL_VOLUME), BLANK);
  EXPECT_EQ(GetPrecision(DISPLAY_EXP_MINUTE_VOLUME), BLANK);
  FrameAtBlinkPhase(30);
  EXPECT_EQ(Shown(DISPLAY_INSP_TIDAL_VOLUME), " 7.5");
}

// The minute-volume bars: the set volume, both limits (two segments each)
// and the measured value flickering between the columns, on the scale that
// holds each value.
TEST_F(Servo300Test, MinuteVolumeBarsShowSetValueLimitsAndMeasurement) {
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  MeasMinuteVolumeExp = 8;
  servo300::UpdateFrame();
  FrameAtBlinkPhase(10);
  auto bits = [](int bar) { return (const unsigned char *)ElementTable[bar].text; };
  auto lit = [&](int bar, int s) { return TestBit(bits(bar), s) != 0; };
  // 0-20 l/min: 4 segments per l/min.
  EXPECT_TRUE(lit(BAR_VOLUME_HIGH_LEFT, 30));                                   // set 7.5
  EXPECT_TRUE(lit(BAR_VOLUME_HIGH_LEFT, 60) && lit(BAR_VOLUME_HIGH_LEFT, 61));  // upper 15
  EXPECT_TRUE(lit(BAR_VOLUME_HIGH_LEFT, 20) && lit(BAR_VOLUME_HIGH_LEFT, 19));  // lower 5
  EXPECT_TRUE(lit(BAR_VOLUME_HIGH_LEFT, 32) || lit(BAR_VOLUME_HIGH_RIGHT, 32));  // measured 8
  EXPECT_TRUE(lit(BAR_VOLUME_HIGH_RIGHT, 30));  // the marks stand in both columns
  // 0-2 l/min: nothing of these values fits but the marks above 2 are cut.
  for (int s = 0; s < 81; s++) EXPECT_FALSE(lit(BAR_VOLUME_LOW_LEFT, s)) << s;
}

TEST_F(Servo300Test, ExpiratoryHoldBeforeATimeCycledBreath) {
  Put(KNOB_MODE, MODE_PRESSURE_CONTROL);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 4; }, 8));
  Put(SWITCH_PAUSE_HOLD, 0);
  float start = SimTime();
  while (SimTime() < start + 3) {
    servo300::UpdateFrame();
    RunDueSteps();
    PlatformAdvanceVirtualClock(10);
  }
  EXPECT_EQ(State.HoldState, HOLD_EXP);
  EXPECT_EQ(DriveResistance, 50000);  // closed at PEEP
  Put(SWITCH_PAUSE_HOLD, 1);  // released: the breath follows at once
  Pass();
  Pass();
  EXPECT_EQ(VentPhase, PHASE_INSPIRATION);
  EXPECT_EQ(State.HoldState, HOLD_IDLE);
}

TEST_F(Servo300Test, StartBreathWithoutVentilationDeliversNothing) {
  for (int mode : {MODE_VENT_OFF, MODE_STAND_BY}) {
    SetUp();
    Put(KNOB_MODE, (float)mode);
    RunFor(1);
    Put(SWITCH_O2_BREATH, 0);
    RunFor(2);
    EXPECT_EQ(VentPhase, PHASE_INSPIRATION) << mode;
    for (const StepRecord &r : Log) ASSERT_EQ(r.driveFlow + r.drivePressure, 0) << mode;
  }
}

// ---------------------------------------------------------------- switches

TEST_F(Servo300Test, InspiratoryHoldLastsAtMostFiveSeconds) {
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_PAUSE; }, 8));
  // The trainee holds the switch at "Insp." (AfterEvents would let it spring back).
  Put(SWITCH_PAUSE_HOLD, 2);
  float start = SimTime();
  while (SimTime() < start + 8) {
    servo300::UpdateFrame();
    RunDueSteps();
    PlatformAdvanceVirtualClock(10);
  }
  // The hold: drive closed at PEEP for 5 s, then expiration.
  EXPECT_EQ(State.HoldState, HOLD_ENDED);
  int held = 0;
  for (const StepRecord &r : Log)
    if (r.time > start && r.phase == PHASE_PAUSE) held++;
  EXPECT_NEAR(held * Lung.StepLength, 5.5f, 0.1f);  // the rest of the pause, then 5 s
  // No new hold before the switch returns to the middle.
  Put(SWITCH_PAUSE_HOLD, 1);
  Pass();
  EXPECT_EQ(State.HoldState, HOLD_IDLE);
}

TEST_F(Servo300Test, OxygenBreathsAndStartBreath) {
  Put(KNOB_MODE, MODE_PRESSURE_CONTROL);
  Pass();
  EXPECT_NEAR(InspiredO2Fraction, 0.30f, 1e-5);
  Put(SWITCH_O2_BREATH, 2);
  Pass();
  EXPECT_EQ(InspiredO2Fraction, 1.0f);
  Pass();
  EXPECT_TRUE(Lit(LED_O2_BREATH));
  // Turned there again while they run: they end at once.
  Put(SWITCH_O2_BREATH, 1);
  Pass();
  Put(SWITCH_O2_BREATH, 2);
  Pass();
  EXPECT_NEAR(InspiredO2Fraction, 0.30f, 1e-5);
  // Otherwise they end after 20 breaths (12 b/min: 100 s) or 60 s.
  Put(SWITCH_O2_BREATH, 1);
  Pass();
  Put(SWITCH_O2_BREATH, 2);
  Pass();
  Put(SWITCH_O2_BREATH, 1);
  RunFor(59);
  EXPECT_EQ(InspiredO2Fraction, 1.0f);
  RunFor(1.5f);
  EXPECT_NEAR(InspiredO2Fraction, 0.30f, 1e-5);
  // The start breath: a breath at once, once per turn of the switch.
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 2; }, 6));
  Put(SWITCH_O2_BREATH, 0);
  Pass();
  EXPECT_EQ(VentPhase, PHASE_INSPIRATION);
  RunFor(2);
  EXPECT_EQ(VentPhase, PHASE_EXPIRATION);  // one breath per turn of the switch
}

// ---------------------------------------------------------------- displays

TEST_F(Servo300Test, IeTextsInTheReviewWindow) {
  struct Case {
    float insp, pause;  // % of the cycle
    const char *text;
  };
  const Case cases[] = {
      {40, 10, " 1:1"},   // 50/50: exactly 1
      {25, 8, ":2.0"},    // 33/67: 0.5 (pause counts in volume control)
      {57, 10, "2.0:"},   // 67/33
      {38.5f, 10, " 1:1"},  // 48.5/51.5 = 0.94: truncate(10 / 0.94) = 10
  };
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  Pass();
  // Stand-by label, then the mode's label within 3 s: the window opens.
  Press(KEY_STAND_BY);
  Press(KEY_VOLUME_CONTROL);
  EXPECT_FALSE(State.Settled);
  for (const Case &c : cases) {
    Put(KNOB_INSP_TIME, c.insp);
    Put(KNOB_PAUSE_TIME, c.pause);
    servo300::UpdateFrame();
    servo300::UpdateFrame();
    EXPECT_EQ(Shown(DISPLAY_INSP_PERIOD), c.text) << c.insp;
  }
  // The cycle time and the flow in l/min; the captions come at 7.5 s.
  EXPECT_EQ(Shown(DISPLAY_SET_FREQ), " 5.0");
  EXPECT_EQ(Shown(DISPLAY_INSP_FLOW), "20.8");  // l/min: 625 ml in 1.925 - 0.125 s
  RunFor(7.6f);
  EXPECT_EQ(Shown(DISPLAY_SET_FREQ), "t(s)");
  EXPECT_EQ(Shown(DISPLAY_INSP_PERIOD), "I:E ");
  EXPECT_EQ(Shown(DISPLAY_INSP_FLOW), "/min");
  // The Stand-by label closes it.
  Press(KEY_STAND_BY);
  EXPECT_TRUE(State.Settled);
  EXPECT_NEAR(GetValue(DISPLAY_SET_FREQ), 12, 1e-4);
}

TEST_F(Servo300Test, StandByShowsLampTestLanguageAndStandBy) {
  struct Case {
    char language;
    const char *name, *standBy;
  };
  const Case cases[] = {{'e', "ENGLISH", "Stand by"}, {'g', "DEUTSCH", " BEREIT "}};
  for (const Case &c : cases) {
    LanguageCode = c.language;
    LoadLanguage();
    SetUp();
    Put(KNOB_MODE, MODE_STAND_BY);
    RunForReal(1);
    EXPECT_TRUE(State.LampTest);
    EXPECT_EQ(Shown(DISPLAY_MESSAGE), "**TEST**");
    for (int led = LED_ADULT; led <= LED_AUTOMODE_SUPPORT; led++) EXPECT_TRUE(Lit(led)) << led;
    RunForReal(1.5f);
    EXPECT_FALSE(State.LampTest);
    EXPECT_EQ(Shown(DISPLAY_MESSAGE), std::string(c.name) + " ");
    EXPECT_FALSE(Lit(LED_SET_PEEP));
    RunForReal(1);
    EXPECT_EQ(Shown(DISPLAY_MESSAGE), c.standBy);
    EXPECT_TRUE(Lit(LED_STAND_BY));
    for (int d = DISPLAY_PEAK_PRESSURE; d <= DISPLAY_O2; d++) EXPECT_EQ(GetPrecision(d), BLANK) << d;
  }
  LanguageCode = 'e';
  LoadLanguage();
}

TEST_F(Servo300Test, PressureBarShowsLimitLevelsPeepAndTrigger) {
  Put(KNOB_MODE, MODE_SIMV_PC);
  SetValue(KNOB_PEEP, 5, 0);
  SetValue(KNOB_PS_LEVEL, 10, 0);
  RunFor(1);
  const unsigned char *bits = (const unsigned char *)ElementTable[BAR_PRESSURE_EXP].text;
  auto lit = [&](float mbar) { return TestBit(bits, (int)mbar + 20) != 0; };
  EXPECT_TRUE(lit(40) && lit(41));  // upper limit, two segments
  EXPECT_TRUE(lit(20));             // pressure control level 15 + PEEP
  EXPECT_TRUE(lit(15));             // pressure support level 10 + PEEP
  EXPECT_TRUE(lit(5));              // PEEP
  EXPECT_TRUE(lit(3));              // the pressure trigger 2 below PEEP
  EXPECT_FALSE(lit(30));
  Put(KNOB_MODE, MODE_VENT_OFF);
  RunFor(0.1f);
  for (int s = 0; s < 121; s++) EXPECT_FALSE(TestBit(bits, s)) << s;
}

// ------------------------------------------------------------------ alarms

// Breaths that hit the upper pressure limit: the alarm LED blinks for 5 s,
// then stays lit; once a breath ends normally the alarm goes into the info
// memory, whose key shows it again; the reset switch empties it.
TEST_F(Servo300Test, PressureAlarmLatchesIntoItsInfoMemory) {
  const int alarmLed = LED_ALARM_FIRST + 2 * ALARM_AIRWAY_PRESSURE, infoLed = alarmLed + 1;
  Param(ParComplianceLeft, 5);  // a stiff patient: 625 ml would need 60 mbar
  Param(ParComplianceRight, 5);
  Put(KNOB_MODE, MODE_VOLUME_CONTROL);
  SetValue(KNOB_UPPER_PRESS_LIMIT, 25, 0);
  Put(KNOB_LOWER_MV_ALARM, 0.3f);  // the short breaths raise no other alarm
  Put(KNOB_O2, 21);
  ASSERT_TRUE(RunUntil([] { return State.PressureAlarm; }, 8));
  RunFor(0.5f);
  FrameAtBlinkPhase(10);
  EXPECT_TRUE(Lit(alarmLed));
  FrameAtBlinkPhase(30);
  EXPECT_FALSE(Lit(alarmLed));  // blinking
  RunForReal(6);
  FrameAtBlinkPhase(30);
  EXPECT_TRUE(Lit(alarmLed));  // steady after 5 s
  EXPECT_FALSE(Lit(infoLed));
  EXPECT_EQ(std::string(State.LastMessageText), "Airway pressure too high");
  // A limit the breaths do not reach: the alarm ends with the next breath.
  SetValue(KNOB_UPPER_PRESS_LIMIT, 120, 0);
  RunFor(11);
  EXPECT_FALSE(Lit(alarmLed));
  EXPECT_TRUE(Lit(infoLed));
  EXPECT_TRUE(State.Alarms[ALARM_AIRWAY_PRESSURE].infoLatched);
  RunFor(10);  // the alarm text scrolled through; the O2 reading again
  EXPECT_EQ(std::string(State.LastMessageText), "O2  21 %");
  Press(KEY_ALARM_FIRST + ALARM_AIRWAY_PRESSURE);
  EXPECT_EQ(std::string(State.LastMessageText), "Airway pressure too high");
  Put(SWITCH_RESET, 2);
  Pass();
  Pass();
  EXPECT_FALSE(Lit(infoLed));
}

TEST_F(Servo300Test, AlarmKeysExplainWhenTheirMemoryIsEmpty) {
  struct Case {
    int category;
    const char *text;
  };
  const Case cases[] = {
      {ALARM_AIRWAY_PRESSURE, "No message"},
      {ALARM_O2, "O2 21.0%"},
      {ALARM_CO2, "CO2 transducer not connected"},
      {ALARM_APNEA, "APNEA ALARM delay 20s"},
      {ALARM_GAS_SUPPLY, "Air: 5.3 bar  O2: 5.1 bar"},
      {ALARM_BATTERY, "Internal: 27.2V"},
  };
  Put(KNOB_MODE, MODE_PRESSURE_CONTROL);
  Put(KNOB_O2, 21);
  Put(KNOB_LOWER_MV_ALARM, 0.3f);  // no standing alarm speaks over the keys
  RunFor(30);  // until the minute volume is measured
  for (const Case &c : cases) {
    Press(KEY_ALARM_FIRST + c.category);
    EXPECT_EQ(std::string(State.LastMessageText), c.text);
  }
  // A long text scrolls one character per 0.165 s through the eight columns.
  Press(KEY_ALARM_FIRST + ALARM_GAS_SUPPLY);
  EXPECT_EQ(Shown(DISPLAY_MESSAGE), "        ");
  float start = RealTime();
  while (RealTime() - start < 8 * 0.165f + 0.01f) {
    PlatformAdvanceVirtualClock(10);
    servo300::UpdateFrame();
  }
  EXPECT_EQ(Shown(DISPLAY_MESSAGE), "Air: 5.3");
}

TEST_F(Servo300Test, AlarmConditions) {
  struct Case {
    int patient;
    float o2Set, o2Lung;    // %
    float minuteVolume;     // l/min measured
    float volumeKnob;       // l/min set (CMV 12 b/min)
    std::vector<int> codes;
    const char *what;
  };
  const Case cases[] = {
      {PATIENT_ADULT, 30, 30, 7, 7.5f, {}, "quiet"},
      {PATIENT_ADULT, 40, 21, 7, 7.5f, {MSG_O2_LOW}, "O2 low"},
      {PATIENT_ADULT, 21, 17, 7, 7.5f, {MSG_O2_LOW}, "O2 below 18 %"},
      {PATIENT_ADULT, 40, 46.5f, 7, 7.5f, {MSG_O2_HIGH}, "O2 high"},
      {PATIENT_ADULT, 30, 30, 3, 7.5f, {MSG_MV_LOW}, "minute volume low"},
      {PATIENT_ADULT, 30, 30, 16, 7.5f, {MSG_MV_HIGH}, "minute volume high"},
      {PATIENT_NEONATE, 30, 30, 0.7f, 0.6f, {MSG_OVERRANGE_PEDIATRIC}, "50 ml for a neonate"},
      {PATIENT_PEDIATRIC, 30, 30, 7, 6, {MSG_OVERRANGE_ADULT}, "500 ml for a child"},
      {PATIENT_NEONATE, 30, 30, 0.7f, 6, {MSG_OVERRANGE_ADULT}, "500 ml for a neonate"},
  };
  for (const Case &c : cases) {
    SetUp();
    Put(KNOB_MODE, MODE_VOLUME_CONTROL);
    Put(KNOB_PATIENT_TYPE, (float)c.patient);
    Put(KNOB_O2, c.o2Set);
    SetValue(KNOB_VOLUME, c.volumeKnob, 0);
    Put(KNOB_UPPER_MV_ALARM, c.patient == PATIENT_NEONATE ? 10 : 15);
    Put(KNOB_LOWER_MV_ALARM, c.patient == PATIENT_NEONATE ? 2 : 5);
    servo300::UpdateFrame();
    LungO2Fraction = c.o2Lung * 0.01f;
    MeasMinuteVolumeExp = c.minuteVolume;
    MeasBreathTime = 1;
    MeasPeakFlow = 0;
    servo300::UpdateFrame();
    servo300::UpdateFrame();
    for (int code : {MSG_O2_LOW, MSG_O2_HIGH, MSG_MV_LOW, MSG_MV_HIGH, MSG_OVERRANGE_PEDIATRIC,
                     MSG_OVERRANGE_ADULT}) {
      bool expected = std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
      bool raised = false;
      for (const AlarmSlot &a : State.Alarms) raised = raised || (a.activeBefore && a.code == code);
      EXPECT_EQ(raised, expected) << c.what << ", code " << code;
    }
  }
}

// Formats come from the language file: a conversion that does not fit its
// argument is shown as it stands, never read from a missing argument.
TEST_F(Servo300Test, MessageFormatsFromTheLanguageFileAreFilledSafely) {
  char saved[LANGUAGE_SLOT_SIZE];
  memcpy(saved, LanguageLines[161 + 3], sizeof saved);
  struct Case {
    const char *format, *text;
  };
  const Case cases[] = {
      {"O2%4i %c", "O2  40 %"},
      {"O2 %s %n %i", "O2 %s %n 40"},  // %s and %n have no argument of their kind
      {"%i%i%i%c", "40%i%i%"},
      {"100%% %i", "100% 40"},
      {"%999999999i", "%999999999i"},
  };
  State.MeasuredO2Percent = 39.6f;
  for (const Case &c : cases) {
    snprintf(LanguageLines[161 + 3], LANGUAGE_SLOT_SIZE, "%s", c.format);
    char text[MARQUEE_SIZE];
    MessageText(MSG_O2, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.format;
  }
  memcpy(LanguageLines[161 + 3], saved, sizeof saved);
}

// ---------------------------------------------------------- scripted runs
// The whole program with the real panel of ventilator '3'.

TEST(Servo300Script, PrintReachesTheModelAndItsElements) {
  ScriptResult r = RunScript("servo300-print",
                             "start 3 e\n"
                             "set Knob_Ventilation_mode 3\n"
                             "set Knob_PEEP 5\n"
                             "wait 30\n"
                             "print Servo300.Mode Servo300.TidalVolumeSet Servo300.InspFlow Servo300.Peep\n"
                             "print Servo300.Alarm3.infoLatched LED_Volume_Control LED_Mains\n"
                             "print Display_Tidal_volume Display_Alarms_and_Messages\n"
                             "set Knob_Ventilation_mode 1\n"
                             "wait 1\n"
                             "print Servo300.LampTest Display_Alarms_and_Messages\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto value = [&](const char *name) { return std::stof(r.values.at(name)); };
  EXPECT_EQ(value("Servo300.Mode"), MODE_VOLUME_CONTROL);
  EXPECT_NEAR(value("Servo300.TidalVolumeSet"), 625, 0.01f);
  EXPECT_NEAR(value("Servo300.InspFlow"), 0.5556f, 1e-4);
  EXPECT_EQ(value("Servo300.Peep"), 5);
  EXPECT_EQ(value("LED_Volume_Control"), 1);
  EXPECT_EQ(value("LED_Mains"), 1);
  EXPECT_EQ(value("Display_Tidal_volume"), 625);
  EXPECT_EQ(value("Servo300.LampTest"), 1);
  EXPECT_EQ(value("Servo300.Alarm3.infoLatched"), 1);  // the low minute volume of the start
  EXPECT_NE(r.out.find("Display_Alarms_and_Messages **TEST**"), std::string::npos) << r.out;
}

namespace {
// The screen of a ventilating mode against its reference picture. The
// comparison works on colours, not palette indices, and on 8 px tiles of
// the panel: a tile counts as changed when more than 4 of its 64 pixels
// differ clearly in colour. A new shade, a mark added beside a knob or a
// retouched caption changes a few tiles; other numbers on the displays or
// other LEDs change more than the allowed (PEEP 8 instead of 5: 27 tiles).
// PULMO_UPDATE_IMAGES=1 writes the references anew.
constexpr int PANEL_X = 23, PANEL_Y = 19, PANEL_W = 511, PANEL_H = 640;  // px
constexpr int TILE = 8;
constexpr int MAX_CHANGED_TILES = 10;  // of 4160

int ChangedTiles(BITMAP *a, const PALETTE pa, BITMAP *b, const PALETTE pb, std::string &where) {
  int changed = 0;
  for (int ty = PANEL_Y; ty < PANEL_Y + PANEL_H; ty += TILE)
    for (int tx = PANEL_X; tx < PANEL_X + PANEL_W; tx += TILE) {
      int differing = 0, pixels = 0;
      for (int y = ty; y < std::min(ty + TILE, PANEL_Y + PANEL_H); y++)
        for (int x = tx; x < std::min(tx + TILE, PANEL_X + PANEL_W); x++) {
          const RGB &ca = pa[getpixel(a, x, y)], &cb = pb[getpixel(b, x, y)];
          int d = std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b);
          differing += d > 12;  // of 3 x 63 palette steps
          pixels++;
        }
      if (differing * 16 > pixels) {
        changed++;
        if (changed <= 40) where += " (" + std::to_string(tx) + "," + std::to_string(ty) + ")";
      }
    }
  return changed;
}

// The tiles in which the screen after the script differs from the
// reference picture `reference` (a file of tests/fixtures/servo300).
int ChangedAgainst(const char *name, const std::string &script, const std::string &reference, bool update,
                   std::string &where) {
  std::string dump = std::string(name) + ".pcx";
  ScriptResult r = RunScript(name, script + "dump-screen " + dump + "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string path = PULMO_SOURCE_DIR "/tests/fixtures/servo300/" + reference;
  if (update && getenv("PULMO_UPDATE_IMAGES"))
    std::filesystem::copy_file(dump, path, std::filesystem::copy_options::overwrite_existing);
  PALETTE pa, pb;
  BITMAP *shot = load_pcx(dump.c_str(), pa);
  BITMAP *expected = load_pcx(path.c_str(), pb);
  int changed = -1;
  if (shot && expected && shot->w == expected->w && shot->h == expected->h)
    changed = ChangedTiles(shot, pa, expected, pb, where);
  if (shot) destroy_bitmap(shot);
  if (expected) destroy_bitmap(expected);
  return changed;
}

const char *const VolumeControlEnglish =
    "start 3 e\n"
    "set Knob_Ventilation_mode 3\n"
    "set Knob_PEEP 5\n"
    "wait 60\n";
const char *const VolumeControlGerman =
    "start 3 g\n"
    "set Knopf_Beatmungsform 3\n"
    "set Knopf_PEEP 5\n"
    "wait 60\n";
}  // namespace

// Volume control with PEEP 5 after a minute, in both languages.
TEST(Servo300Script, VolumeControlLooksAsItsReference) {
  uitest::StartHeadless();
  const struct {
    const char *name, *script, *reference;
  } cases[] = {
      {"servo300-vc-e", VolumeControlEnglish, "servo300-vc-e.pcx"},
      {"servo300-vc-g", VolumeControlGerman, "servo300-vc-g.pcx"},
  };
  for (const auto &c : cases) {
    std::string where;
    int changed = ChangedAgainst(c.name, c.script, c.reference, true, where);
    ASSERT_GE(changed, 0) << c.reference << " missing or of another size";
    EXPECT_LE(changed, MAX_CHANGED_TILES)
        << c.name << ": changed 8 px tiles at" << where
        << "; if the panel's art changed on purpose, run this test with PULMO_UPDATE_IMAGES=1";
  }
  // The comparison sees other values: PEEP 8 instead of 5 (four displays,
  // the PEEP knob and the marks on the bars).
  std::string where, script = VolumeControlEnglish;
  script.replace(script.find("PEEP 5"), 6, "PEEP 8");
  EXPECT_GT(ChangedAgainst("servo300-vc-peep", script, "servo300-vc-e.pcx", false, where), MAX_CHANGED_TILES);
}
