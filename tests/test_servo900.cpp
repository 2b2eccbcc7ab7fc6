// The Servo Ventilator 900C: settings from its knobs, the breath generator
// in every mode, holds, gas change, the pressure limit, SIMV, and what its
// instruments, digital display and LEDs show. The model runs on the
// fixture panel (tests/fixtures/servo900/9e.pel: the 43 elements with the
// ranges of the real panel) with the real lung, measurement and clocks;
// each pass is a main-loop pass of 10 ms on the virtual clock. Scripted runs
// of the whole program with the real panel close the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "elements.h"
#include "registry.h"
#include "lung.h"
#include "measurement.h"
#include "run_state.h"
#include "input_poll.h"
#include "panel_input.h"
#include "panel.h"
#include "scripted.h"
#include "servo900.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "uitest.h"
#include "util.h"
#include "ventilator_fixture.h"

using namespace servo900;

namespace {
// What the breath generator did in one simulation step.
struct StepRecord {
  float time;  // s of simulated time
  int phase;
  int flag;    // VentStepFlag
  float driveFlow, drivePressure, driveResistance;
};
std::vector<StepRecord> Log;

void RecordingStep() {
  servo900::VentilatorStep();
  Log.push_back({SimTime(), VentPhase, VentStepFlag, DriveFlowSource, DrivePressureSource,
                 DriveResistance});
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

// The fixture panel: the 43 elements with the ranges of the real panel.
const VentilatorFixtureTree Servo900Tree = {
    '9', "tests/fixtures/servo900/9e.pel", 800, 450, ELEMENT_COUNT, {}};

class Servo900Test : public VentilatorTest {
 protected:
  static void SetUpTestSuite() { StartRun(Servo900Tree); }

  // The program's reset, with the step recorded.
  void SetUp() override {
    ResetRun();
    VentilatorStepSlot = RecordingStep;
    Log.clear();
    // Every reset is followed by one inspiratory effort of the patient;
    // these patients make none unless a test asks for it.
    Param(ParSpontInspPressure, 0);
  }

  // Frames without simulation steps until the blink clock (real time,
  // centiseconds mod 50) reads `phase`.
  static void FrameAtBlinkPhase(int phase) {
    while (ProgramCentiseconds() % 50 != phase) PlatformAdvanceVirtualClock(10);
    servo900::UpdateFrame();
  }
  static std::vector<float> Starts(int phase) {
    std::vector<float> t;
    for (const Segment &s : Segments(phase)) t.push_back(s.start);
    return t;
  }
};
}  // namespace

// ------------------------------------------------------------- settings

TEST_F(Servo900Test, StartValuesGiveAFiveSecondVolumeCycle) {
  Pass();
  const Servo900State &S = State;
  EXPECT_EQ(S.Mode, MODE_VOLUME_CONTROL);
  EXPECT_NEAR(S.CyclePeriod, 5.0f, 1e-5);
  EXPECT_NEAR(S.InspTime, 1.25f, 1e-5);
  EXPECT_NEAR(S.PauseTime, 0.5f, 1e-5);
  EXPECT_NEAR(S.ExpTime, 3.25f, 1e-5);
  EXPECT_NEAR(S.IERatio, 1.75f / 3.25f, 1e-5);
  EXPECT_NEAR(S.TidalVolumeSet, 625.0f, 0.01f);  // ml
  EXPECT_NEAR(S.ConstantFlow, 0.5f, 1e-5);       // l/s
  EXPECT_NEAR(S.UpperPressureLimit, 38.0f, 1e-5);
  EXPECT_NEAR(S.TriggerLevel, -2.0f, 1e-5);  // mbar, 2 below a PEEP of 0
  // The first frame after the reset is a mode change: expiration begins.
  EXPECT_EQ(VentPhase, PHASE_EXPIRATION);
  EXPECT_EQ(GetValue(LED_POWER_ON), 1);
  EXPECT_EQ(GetValue(LED_GAS_SUPPLY_ALARM), 0);
  EXPECT_NEAR(GetValue(MV_SCALE), 7.5f, 1e-4);  // the scale shows the knob
}

TEST_F(Servo900Test, TimeKnobsReadTheirTablesAndThePauseIsCut) {
  struct Case {
    float inspKnob, pauseKnob;
    float inspPercent, pausePercent;
  };
  const Case cases[] = {
      {0, 0, 20, 0},   {1, 1, 25, 5},   {2, 2, 33, 10}, {3, 3, 50, 20},
      {4, 3, 67, 13},  // 67 + 20 > 80: the pause is cut to 13
      {5, 4, 80, 0},   // 80 + 30: no pause at all
      {2.4f, 1.6f, 33, 10},  // between positions: the nearest one
      {1.5f, 0.4f, 33, 0},
  };
  Pass();
  for (const Case &c : cases) {
    Put(KNOB_INSP_TIME, c.inspKnob);
    Put(KNOB_PAUSE_TIME, c.pauseKnob);
    servo900::UpdateFrame();
    EXPECT_EQ(State.InspTimePercent, c.inspPercent) << c.inspKnob << " " << c.pauseKnob;
    EXPECT_EQ(State.PauseTimePercent, c.pausePercent) << c.inspKnob << " " << c.pauseKnob;
    EXPECT_NEAR(State.InspTime, 5 * c.inspPercent / 100, 1e-5);
    EXPECT_NEAR(State.ExpTime, 5 * (100 - c.inspPercent - c.pausePercent) / 100, 1e-5);
  }
}

TEST_F(Servo900Test, SettingConversions) {
  struct Case {
    int element;
    float value;
    float infants, lowRange;  // switches 5 and 7
    float expected;
    const char *what;
  };
  const Case cases[] = {
      {KNOB_PEEP, -5, 0, 0, 0, "PEEP below 0 counts as 0"},
      {KNOB_PEEP, -0.5f, 0, 0, 0, "PEEP below 0 counts as 0"},
      {KNOB_PEEP, 7.5f, 0, 0, 7.5f, "PEEP"},
      {KNOB_SIMV_BREATHS_MIN, 4, 0, 0, 4, "SIMV high range"},
      {KNOB_SIMV_BREATHS_MIN, 4, 0, 1, 0.4f, "SIMV low range"},
      {KNOB_SIMV_BREATHS_MIN, 40, 0, 1, 4, "SIMV low range"},
      {KNOB_LOWER_MV_LIMIT, 6, 0, 0, 6, "adults' MV limit"},
      {KNOB_UPPER_MV_LIMIT, 9, 1, 0, 0.9f, "infants' MV limit"},
      {KNOB_MODE, 2.4f, 0, 0, 2, "mode knob rounded"},
      {KNOB_MODE, 2.6f, 0, 0, 3, "mode knob rounded"},
      {KNOB_PARAMETERS, 6.5f, 0, 0, 7, "parameter knob rounded, halves up"},
      {KNOB_INSP_TIME, 9, 0, 0, 80, "a knob past the table reads its end"},
      {KNOB_BREATHS_MIN, 12, 1, 1, 12, "unchanged"},
  };
  for (const Case &c : cases) {
    Put(SWITCH_INFANTS_ADULTS, c.infants);
    Put(SWITCH_SIMV_RANGE, c.lowRange);
    servo900::UpdateFrame();  // the patient type of the frame
    Put(c.element, c.value);
    EXPECT_NEAR(servo900::GetSetting(c.element), c.expected, 1e-5) << c.what;
  }
}

TEST_F(Servo900Test, SimvRangeSwitchSlowsTheSimvCycleTenfold) {
  Put(KNOB_SIMV_BREATHS_MIN, 4);
  Pass();
  EXPECT_NEAR(State.SimvPeriod, 15.0f, 1e-4);
  EXPECT_EQ(GetValue(LED_SIMV_HIGH_RATE), 1);
  Put(SWITCH_SIMV_RANGE, 1);
  Pass();
  Pass();  // the LEDs show the previous frame's switch
  EXPECT_NEAR(State.SimvPeriod, 150.0f, 1e-3);
  EXPECT_EQ(GetValue(LED_SIMV_LOW_RATE), 1);
  EXPECT_EQ(GetValue(LED_SIMV_HIGH_RATE), 0);
}

TEST_F(Servo900Test, RotarySwitchesSettleOnWholePositions) {
  for (int knob : {KNOB_INSP_TIME, KNOB_PAUSE_TIME, KNOB_MODE, KNOB_PARAMETERS}) Put(knob, 2.6f);
  Put(KNOB_PEEP, 2.5f);
  for (int i = 0; i < 20; i++) Pass();
  // Less than a step (0.1) from the whole position, where they stop.
  for (int knob : {KNOB_INSP_TIME, KNOB_PAUSE_TIME, KNOB_MODE, KNOB_PARAMETERS})
    EXPECT_NEAR(GetValue(knob), 3.0f, 0.1001f) << knob;
  EXPECT_EQ(servo900::GetSetting(KNOB_MODE), 3);
  EXPECT_EQ(GetValue(KNOB_PEEP), 2.5f);  // an ordinary knob stays where it is
}

// The minute-volume knob has no stop and turns with horizontal mouse
// movement, only while the lock switch is off; the scale follows it.
TEST_F(Servo900Test, LockedMinuteVolumeKnobDoesNotTurn) {
  struct Case {
    float lock;
    float turned;  // l/min after 500 px to the right
  };
  const Case cases[] = {{0, 1.0f}, {1, 0}};
  for (const Case &c : cases) {
    SetUp();
    Pass();
    SetValue(SWITCH_LOCK_MV, c.lock, 0);
    float before = GetValue(KNOB_INSP_MV);
    uitest::StartFeed();
    uitest::Mouse(450, 400, 1);
    PollInput();  // the press
    for (int i = 0; i < 250; i++) uitest::MoveBy(2, 0);  // slowly: a step a pixel
    uitest::Buttons(0);
    ActivateElement(KNOB_INSP_MV);
    while (!uitest::Feed().empty()) PollInput();
    PlatformPollHook = nullptr;
    servo900::UpdateFrame();
    float now = before + c.turned;
    EXPECT_NEAR(GetValue(KNOB_INSP_MV), now, 0.011f) << "lock " << c.lock;
    EXPECT_NEAR(GetValue(MV_SCALE), now, 0.021f) << "lock " << c.lock;
    EXPECT_NEAR(State.TidalVolumeSet, GetValue(KNOB_INSP_MV) * 1000 / 12, 0.01f);
  }
}

// -------------------------------------------------------------- flow curve

TEST_F(Servo900Test, DeceleratingFlowRisesToFiveThirdsAndFallsBack) {
  Put(KNOB_BREATHS_MIN, 10);  // 6 s cycle
  Put(KNOB_INSP_TIME, 0);     // 20 %: 1.2 s
  SetValue(KNOB_INSP_MV, 6, 0);
  Put(SWITCH_FLOW_CURVE, 1);
  Pass();
  ASSERT_NEAR(State.InspTime, 1.2f, 1e-5);
  ASSERT_NEAR(State.ConstantFlow, 0.5f, 0.001f);
  struct Case {
    float t, flow;  // s, l/s
  };
  const Case cases[] = {{0, 0}, {0.4f, 0.41667f}, {0.8f, 0.83333f}, {1.0f, 0.66667f},
                        {1.19f, 0.50833f}, {1.3f, 0}};
  for (const Case &c : cases) {
    CycleRestart(c.t);
    servo900::UpdateFrame();
    EXPECT_NEAR(State.CurveFlow, c.flow, 0.002f) << "t = " << c.t;
  }
  // Both shapes give the tidal volume within the inspiration time.
  for (float curve : {0.0f, 1.0f}) {
    Put(SWITCH_FLOW_CURVE, curve);
    double volume = 0;
    for (int ms = 0; ms < 1200; ms++) {
      CycleRestart((ms + 0.5f) * 0.001f);
      servo900::UpdateFrame();
      volume += State.CurveFlow * 0.001;
    }
    EXPECT_NEAR(volume, State.TidalVolumeSet * 0.001f, 0.001) << "curve " << curve;
  }
}

TEST_F(Servo900Test, VolumeControlDeliversTheSetVolumeWithEitherFlowShape) {
  for (float curve : {0.0f, 1.0f}) {
    SetUp();
    Put(SWITCH_FLOW_CURVE, curve);
    RunFor(16);
    std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
    ASSERT_GE(breaths.size(), 3u);
    for (const Segment &b : breaths) {
      EXPECT_NEAR(b.end - b.start, 1.25f, 0.02f) << "curve " << curve;
      // The flow changes only once per frame (14 ms of simulated time).
      EXPECT_NEAR(b.volume, 0.625f, 0.02f) << "curve " << curve;
    }
    EXPECT_NEAR(breaths[1].start - breaths[0].start, 5.0f, 0.02f);
  }
}

// ------------------------------------------------------ whole behaviours

// A patient of 50 ml/mbar and 5 mbar/(l/s) in volume control: the pause
// pressure is PEEP + V / C and the peak lies R x flow above it.
TEST_F(Servo900Test, PlateauFollowsTheEquationOfMotion) {
  Param(ParComplianceLeft, 25);  // ml/mbar, two lungs in parallel
  Param(ParComplianceRight, 25);
  Param(ParResistanceLeft, 10);  // mbar/(l/s)
  Param(ParResistanceRight, 10);
  Param(ParTubeResistance, 0.05f);
  Param(ParTubingCompliance, 0.1f);  // ml/mbar: hardly any volume lost to the tubing
  Param(ParTubingResistance, 0.1f);
  SetValue(KNOB_PEEP, 5, 0);
  SetValue(KNOB_PARAMETERS, 1, 0);  // PAUSE PRESS on the digital display
  RunFor(30);
  // Wait for the expiration, when the last pause's values stand.
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 3; }, 6));
  // The flow stops at the first step past InspTime: 1 % more than set.
  float volume = MeasTidalVolumeInsp;  // l
  EXPECT_NEAR(volume, State.TidalVolumeSet * 0.001f, 0.015f);
  EXPECT_NEAR(MeasPlateauPressure, 5 + volume / 0.050f, 0.15f);  // mbar
  EXPECT_NEAR(MeasPeakPressure - MeasPlateauPressure, 0.5f * (5 + 0.05f + 0.1f), 0.2f);
  EXPECT_NEAR(MeasEndExpPressure, 5, 0.1f);
  EXPECT_NEAR(MeasTidalVolumeExp, volume, 0.01f);
  EXPECT_EQ(GetValue(DIGITAL_DISPLAY), (int)(MeasPlateauPressure * 10));
  EXPECT_EQ(GetPrecision(DIGITAL_DISPLAY), 1);
}

TEST_F(Servo900Test, PressureControlHoldsTheLevelForTheInspirationTime) {
  Param(ParComplianceLeft, 25);
  Param(ParComplianceRight, 25);
  SetValue(KNOB_MODE, MODE_PRESS_CONTROL, 0);
  SetValue(KNOB_PEEP, 5, 0);
  SetValue(KNOB_INSP_PRESS_LEVEL, 15, 0);
  RunFor(16);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(breaths.size(), 3u);
  EXPECT_NEAR(breaths[1].start - breaths[0].start, 5.0f, 0.02f);
  EXPECT_NEAR(breaths[1].end - breaths[1].start, 1.25f, 0.02f);
  EXPECT_TRUE(Segments(PHASE_PAUSE).empty());
  EXPECT_NEAR(MeasPeakPressure, 20, 1.0f);  // the level: 15 above PEEP
}

// Mode 2: the second breath after the mode change is a sigh (SighCount 2),
// then every 100th: twice the inspiration, twice the volume, and a cycle
// longer by the inspiration time.
TEST_F(Servo900Test, SighDoublesTheInspirationEveryHundredthBreath) {
  SetValue(KNOB_MODE, MODE_VOLUME_SIGH, 0);
  Put(KNOB_BREATHS_MIN, 60);  // 1 s cycles, 0.25 s inspiration
  RunFor(109);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(breaths.size(), 104u);
  float tidal = State.TidalVolumeSet * 0.001f;
  for (size_t i = 0; i < 103; i++) {
    bool sigh = i == 1 || i == 101;
    SCOPED_TRACE(i);
    EXPECT_NEAR(breaths[i].end - breaths[i].start, sigh ? 0.5f : 0.25f, 0.02f);
    EXPECT_NEAR(breaths[i].volume, sigh ? 2 * tidal : tidal, 0.01f);
    EXPECT_NEAR(breaths[i + 1].start - breaths[i].start, sigh ? 1.25f : 1.0f, 0.02f);
  }
}

TEST_F(Servo900Test, GasChangeFlushesAtTwentyMbarWithTheCycleStill) {
  RunFor(2);
  int phase = VentPhase;
  SetValue(KEY_GAS_CHANGE, 1, 0);
  RunFor(2);
  EXPECT_LT(CycleTime(), 0.02f);
  EXPECT_EQ(VentPhase, phase);
  EXPECT_EQ(DrivePressureSource, 20);
  EXPECT_EQ(DriveResistance, 0.2f);
  EXPECT_NEAR(RespPressure, 20, 0.5f);
  SetValue(KEY_GAS_CHANGE, 0, 0);
  RunFor(1);
  EXPECT_NEAR(CycleTime(), 1, 0.05f);  // the cycle runs on from 0
}

// A pressure at the upper limit cuts the breath short and puts the cycle at
// the start of a full expiration, in any phase.
TEST_F(Servo900Test, UpperPressureLimitCutsTheBreath) {
  Param(ParComplianceLeft, 5);  // a stiff patient: 625 ml would need 60 mbar
  Param(ParComplianceRight, 5);
  SetValue(KNOB_UPPER_PRESS_LIMIT, 20, 0);
  RunFor(16);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(breaths.size(), 3u);
  for (size_t i = 0; i + 1 < breaths.size(); i++) {
    EXPECT_LT(breaths[i].end - breaths[i].start, 1.0f);
    EXPECT_NEAR(breaths[i + 1].start - breaths[i].end, 3.25f, 0.03f);  // a full ExpTime
  }
  EXPECT_TRUE(Segments(PHASE_PAUSE).empty());
  EXPECT_LT(MeasPeakPressure, 23);
}

// PEEP 20 above a limit of 16: the trigger level (PEEP - 2) asks for a
// breath in every step, the first breath is cut at 16 mbar, and from then
// on the pressure stays at the limit: the expiratory valve lets no gas into
// the patient to reach PEEP, and every step puts the cycle back to the start
// of expiration, cutting each request within a step or two.
TEST_F(Servo900Test, PressureAboveTheLimitInExpirationStopsTheBreaths) {
  SetValue(KNOB_UPPER_PRESS_LIMIT, 16, 0);
  SetValue(KNOB_PEEP, 20, 0);
  RunFor(2);
  EXPECT_NEAR(RespPressure, 16, 0.5f);
  Log.clear();
  RunFor(15);
  EXPECT_TRUE(Segments(PHASE_PAUSE).empty());
  for (const Segment &s : Segments(PHASE_INSPIRATION)) {
    EXPECT_LT(s.end - s.start, 0.02f);  // two steps at most
    EXPECT_LT(s.volume, 0.01f);         // l
  }
  EXPECT_EQ(VentPhase, PHASE_EXPIRATION);
  EXPECT_LT(CycleTime(), 1.8f);  // kept at the start of expiration
}

// ---------------------------------------------------------------- holds

TEST_F(Servo900Test, InspiratoryHoldFreezesTheCycleAtMostFiveSeconds) {
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_PAUSE; }, 6));
  SetValue(KEY_INSP_PAUSE_HOLD, 1, 0);
  RunFor(12);  // the key stays pressed through the next breath
  std::vector<Segment> pauses = Segments(PHASE_PAUSE);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(pauses.size(), 2u);
  ASSERT_GE(breaths.size(), 2u);
  // The pause (0.5 s) runs on into the hold, which ends after 5 s; the
  // cycle then goes on where the hold began: 3.25 s of expiration.
  EXPECT_NEAR(pauses[0].end - pauses[0].start, 5.5f, 0.1f);
  EXPECT_NEAR(breaths[1].start - pauses[0].end, 3.25f, 0.03f);
  // No second hold before the key is let go.
  EXPECT_NEAR(pauses[1].end - pauses[1].start, 0.5f, 0.02f);
  EXPECT_EQ(State.HoldState, HOLD_ENDED);
  SetValue(KEY_INSP_PAUSE_HOLD, 0, 0);
  Pass();
  Pass();
  EXPECT_EQ(State.HoldState, HOLD_IDLE);
}

TEST_F(Servo900Test, ExpiratoryHoldDelaysTheNextBreathWhileHeld) {
  struct Case {
    float held;   // s the key is held after the hold began
    float delay;  // s the breath comes late
  };
  const Case cases[] = {{3, 3}, {40, 30}};
  for (const Case &c : cases) {
    SetUp();
    ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 4; }, 8));
    SetValue(KEY_EXP_PAUSE_HOLD, 1, 0);
    ASSERT_TRUE(RunUntil([] { return State.HoldState == HOLD_EXP; }, 2));
    float holdStart = SimTime();
    EXPECT_LT(CycleTime(), 0.05f);  // the cycle was restarted for the breath
    RunFor(c.held);
    SetValue(KEY_EXP_PAUSE_HOLD, 0, 0);
    RunFor(2);
    std::vector<float> starts = Starts(PHASE_INSPIRATION);
    auto next = std::find_if(starts.begin(), starts.end(), [&](float t) { return t > holdStart; });
    ASSERT_NE(next, starts.end());
    EXPECT_NEAR(*next - holdStart, c.delay, 0.05f) << "held " << c.held;
  }
}

// --------------------------------------------------------------- trigger

TEST_F(Servo900Test, PatientEffortTriggersABreathAndLightsTheTriggerLed) {
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 3.5f; }, 8));
  EXPECT_EQ(GetValue(LED_TRIGGER), 0);
  float asked = SimTime();
  Param(ParSpontInspPressure, 5);  // mbar
  Param(ParBreath, 1);  // one breath of the patient's own
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_INSPIRATION; }, 1));
  EXPECT_LT(CycleTime(), 0.1f);  // started early: the cycle begins anew
  EXPECT_LT(SimTime() - asked, 0.5f);
  Pass();
  EXPECT_EQ(GetValue(LED_TRIGGER), 1);
  float trigger = State.LastTriggerTime;
  ASSERT_TRUE(RunUntil([] { return GetValue(LED_TRIGGER) == 0; }, 2));
  EXPECT_NEAR(SimTime() - trigger, 1.0f, 0.05f);
}

// ------------------------------------------------------------------ SIMV

TEST_F(Servo900Test, SimvWithoutEffortGivesOneMandatoryBreathPerSimvCycle) {
  for (int mode : {MODE_SIMV_SUPPORT, MODE_SIMV}) {
    SetUp();
    SetValue(KNOB_MODE, mode, 0);  // 4 b/min: a SIMV cycle of 15 s
    float cycleStart = State.SimvCycleStart;
    RunFor(45);
    std::vector<Segment> mandatory = Segments(PHASE_MANDATORY);
    ASSERT_EQ(mandatory.size(), 3u) << "mode " << mode;
    for (size_t i = 0; i < mandatory.size(); i++) {
      // Each one a cycle period (5 s) after the start of its SIMV cycle.
      EXPECT_NEAR(mandatory[i].start - cycleStart, 5 + 15 * i, 0.05f) << "mode " << mode;
      EXPECT_NEAR(mandatory[i].end - mandatory[i].start, 1.25f, 0.02f);
      EXPECT_NEAR(mandatory[i].volume, State.TidalVolumeSet * 0.001f, 0.01f);
    }
    EXPECT_TRUE(Segments(PHASE_SUPPORTED).empty());
    EXPECT_TRUE(Segments(PHASE_PAUSE).empty());  // no pause after a mandatory breath
    // VentStepFlag: 0 in the mandatory window, 1 after it.
    for (const StepRecord &r : Log) {
      float inCycle = std::fmod(r.time - cycleStart, 15.0f);
      if (inCycle > 0.1f && inCycle < 4.9f) {
        EXPECT_EQ(r.flag, 0) << r.time;
      } else if (inCycle > 5.1f && inCycle < 14.9f) {
        EXPECT_EQ(r.flag, 1) << r.time;
      }
    }
  }
}

// A SIMV rate at or above the CMV rate: the mandatory window ends with the
// SIMV cycle, so a patient who does not breathe still gets the mandatory
// breaths, one per SIMV cycle (20/min: every 3 s).
TEST_F(Servo900Test, SimvRateAboveTheCmvRateStillGivesTheMandatoryBreaths) {
  for (int mode : {MODE_SIMV_SUPPORT, MODE_SIMV}) {
    SetUp();
    SetValue(KNOB_MODE, mode, 0);
    Put(KNOB_SIMV_BREATHS_MIN, 20);  // CMV 12/min
    RunFor(31);
    std::vector<float> starts = Starts(PHASE_MANDATORY);
    ASSERT_GE(starts.size(), 9u) << "mode " << mode;
    for (size_t i = 1; i < starts.size(); i++)
      EXPECT_NEAR(starts[i] - starts[i - 1], 3.0f, 0.02f) << "mode " << mode << ", breath " << i;
  }
}

// After the mandatory breath a patient's breath is pressure-supported in
// mode 4 and refused in mode 5; inside the next window it becomes the
// mandatory breath, and the machine then gives none.
TEST_F(Servo900Test, SimvAnswersThePatientByMode) {
  struct Case {
    int mode;
    size_t supported;
  };
  const Case cases[] = {{MODE_SIMV_SUPPORT, 1}, {MODE_SIMV, 0}};
  for (const Case &c : cases) {
    SetUp();
    SetValue(KNOB_MODE, c.mode, 0);
    SetValue(KNOB_INSP_PRESS_LEVEL, 10, 0);
    // The most sensitive trigger: through the open valve of mode 5 a
    // breath lowers the pressure only a little.
    SetValue(KNOB_TRIG_SENSITIVITY, -0.5f, 0);
    float cycleStart = State.SimvCycleStart;
    RunFor(9);  // the mandatory breath came at 5 s
    ASSERT_EQ(Segments(PHASE_MANDATORY).size(), 1u);
    Param(ParSpontInspPressure, 10);  // mbar
    Param(ParBreath, 1);
    RunFor(0.7f);  // the patient's effort is at its deepest
    EXPECT_LT(SimTime() - State.LastTriggerTime, 0.7f) << "mode " << c.mode;
    if (c.mode == MODE_SIMV) {
      EXPECT_EQ(DriveResistance, 2);  // open to the patient's breath
    }
    RunFor(5.8f);  // into the next SIMV cycle's window
    EXPECT_EQ(Segments(PHASE_SUPPORTED).size(), c.supported) << "mode " << c.mode;
    EXPECT_EQ(Segments(PHASE_MANDATORY).size(), 1u) << "mode " << c.mode;
    Param(ParBreath, 1);
    RunFor(6);
    std::vector<float> mandatory = Starts(PHASE_MANDATORY);
    ASSERT_EQ(mandatory.size(), 2u) << "mode " << c.mode;
    EXPECT_LT(mandatory[1] - cycleStart, 17.0f) << "mode " << c.mode;  // triggered, not at 20 s
  }
}

// One mandatory breath per SIMV cycle: a request becomes the mandatory
// breath only while it is owed, inside the window or after it; once given,
// a request in the same cycle is supported (mode 4) or left to the patient
// (mode 5), inside the window as well.
TEST_F(Servo900Test, SimvRequestIsMandatoryOnlyWhileTheBreathIsOwed) {
  struct Case {
    int mode;
    int simvMandatory;  // 0 owed, -1 given in the window, 1 given and window over
    bool outsideWindow;
    int phase;
    const char *what;
  };
  const Case cases[] = {
      {MODE_SIMV_SUPPORT, 0, false, PHASE_MANDATORY, "owed, in the window"},
      {MODE_SIMV_SUPPORT, 0, true, PHASE_MANDATORY, "owed, after the window"},
      {MODE_SIMV_SUPPORT, -1, false, PHASE_SUPPORTED, "given, the window still running"},
      {MODE_SIMV_SUPPORT, 1, true, PHASE_SUPPORTED, "given, after the window"},
      {MODE_SIMV, 0, false, PHASE_MANDATORY, "owed, in the window"},
      {MODE_SIMV, -1, false, PHASE_EXPIRATION, "given, the window still running"},
      {MODE_SIMV, 1, true, PHASE_EXPIRATION, "given, after the window"},
  };
  for (const Case &c : cases) {
    SetUp();
    Put(KNOB_MODE, (float)c.mode);
    servo900::UpdateFrame();
    VentPhase = PHASE_INSPIRATION;  // a request
    RespFlow = 0.1f;
    RespPressure = 4;  // above the trigger level
    CycleRestart(0);
    State.SimvCycleStart = SimTime() - (c.outsideWindow ? 6 : 1);
    State.SimvMandatory = c.simvMandatory;
    servo900::VentilatorStep();
    EXPECT_EQ(VentPhase, c.phase) << "mode " << c.mode << ": " << c.what;
  }
}

// The outlet each mode and phase states, from the settings PEEP 5 mbar,
// pressure level 10 above PEEP, constant flow.
TEST_F(Servo900Test, DrivesByModeAndPhase) {
  struct Case {
    int mode, phase;
    float respFlow;       // l/s in the previous step
    bool outsideWindow;   // of the SIMV cycle
    float pressure, flowOfConstant, resistance;
    const char *what;
  };
  const Case cases[] = {
      {0, 6, 0.3f, false, 15, 0, 0.2f, "pressure support"},
      {0, 2, -0.1f, false, 5, 0, 2, "expiration"},
      {0, 2, 0.1f, false, 5, 0, 50000, "expiration: no gas back into the patient"},
      {1, 6, 0.3f, false, 15, 0, 0.2f, "pressure control"},
      {2, 6, 0.3f, false, 0, 1, 50000, "volume control + sigh"},
      {3, 6, 0.3f, false, 0, 1, 50000, "volume control"},
      {3, 4, 0, false, 5, 0, 50000, "pause"},
      {4, 8, 0.3f, false, 15, 0, 0.2f, "SIMV supported breath"},
      {4, 9, 0.3f, false, 0, 1, 50000, "SIMV mandatory breath"},
      {4, 2, 0.1f, true, 5, 0, 50000, "SIMV + PS expiration"},
      {5, 9, 0.3f, false, 0, 1, 50000, "SIMV mandatory breath"},
      {5, 2, 0.1f, false, 5, 0, 50000, "SIMV expiration in the window"},
      {5, 2, 0.1f, true, 5, 0, 2, "SIMV expiration after the window: valve open"},
      {6, 6, 0.3f, false, 5, 0, 0.2f, "CPAP"},
      {7, 2, 0.1f, false, 0, 0, 2, "manual"},
  };
  for (const Case &c : cases) {
    SetUp();
    Put(KNOB_PEEP, 5);
    Put(KNOB_INSP_PRESS_LEVEL, 10);
    Put(KNOB_MODE, (float)c.mode);
    servo900::UpdateFrame();
    VentPhase = c.phase;
    RespFlow = c.respFlow;
    RespPressure = 4;  // above the trigger level (3), below every limit
    CycleRestart(0.1f);
    State.SimvCycleStart = SimTime() - (c.outsideWindow ? 6 : 1);
    State.SimvMandatory = 1;
    SetLungDrive(-1, -1, -1);
    servo900::VentilatorStep();
    EXPECT_EQ(VentPhase, c.phase) << c.what;
    EXPECT_NEAR(DrivePressureSource, c.pressure, 1e-4) << c.what;
    EXPECT_NEAR(DriveFlowSource, c.flowOfConstant * State.ConstantFlow, 1e-4) << c.what;
    EXPECT_NEAR(DriveResistance, c.resistance, 1e-3) << c.what;
  }
}

// A supported breath (modes 0 and 6, and phase 8 of mode 4) ends when the
// flow falls below a quarter of its peak, after 0.8 of the cycle period
// (4 s) or at 3 mbar above the pressure level (15 mbar here).
TEST_F(Servo900Test, SupportedBreathsEndOnFlowTimeOrPressure) {
  struct Case {
    int mode, phase;
    float respFlow, peakBefore;  // l/s
    float cycleTime;             // s
    float respPressure;          // mbar
    bool ends;
    const char *what;
  };
  const Case cases[] = {
      {0, 6, 0.2f, 1.0f, 0.1f, 4, true, "flow at 20 % of its peak"},
      {0, 6, 0.3f, 1.0f, 0.1f, 4, false, "flow at 30 % of its peak"},
      {0, 6, 0.3f, 0, 4.1f, 4, true, "past 0.8 of the cycle"},
      {0, 6, 0.3f, 0, 3.9f, 4, false, "before 0.8 of the cycle"},
      {0, 6, 0.3f, 0, 0.1f, 18, true, "pressure 3 mbar above the level"},
      {0, 6, 0.3f, 0, 0.1f, 17.9f, false, "pressure just below"},
      {6, 6, 0.3f, 0, 0.1f, 18, true, "CPAP: the same pressure bound"},
      // Phase 8 keeps no peak flow, so only reversed flow ends it early.
      {4, 8, -0.01f, 1.0f, 0.1f, 4, true, "SIMV support, flow reversed"},
      {4, 8, 0.01f, 1.0f, 0.1f, 4, false, "SIMV support, flow on"},
  };
  for (const Case &c : cases) {
    SetUp();
    Put(KNOB_PEEP, 5);
    Put(KNOB_INSP_PRESS_LEVEL, 10);
    Put(KNOB_MODE, (float)c.mode);
    servo900::UpdateFrame();
    VentPhase = c.phase;
    RespFlow = c.respFlow;
    RespPressure = c.respPressure;
    State.PeakInspFlow = c.peakBefore;
    CycleRestart(c.cycleTime);
    servo900::VentilatorStep();
    EXPECT_EQ(VentPhase, c.ends ? PHASE_EXPIRATION : c.phase) << c.what;
  }
}

// Pressure support gives no breath of its own; a patient's effort is
// supported at the level, and the breath ends when its flow has fallen.
TEST_F(Servo900Test, PressureSupportBreathesOnlyWithThePatient) {
  // A stiff tubing: charging a compliant one through the open valve makes a
  // flow peak in the first step that the lung flow never reaches again.
  Param(ParTubingCompliance, 0.1f);  // ml/mbar
  Param(ParTubingResistance, 0.2f);  // mbar/(l/s)
  SetValue(KNOB_MODE, MODE_PRESS_SUPPORT, 0);
  SetValue(KNOB_INSP_PRESS_LEVEL, 10, 0);
  RunFor(20);
  EXPECT_TRUE(Segments(PHASE_INSPIRATION).empty());
  FrameAtBlinkPhase(30);
  EXPECT_EQ(GetValue(LED_APNEA_ALARM), 1);  // no breath for 15 s
  Param(ParSpontInspPressure, 5);           // mbar
  Param(ParBreath, 1);
  RunFor(6);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_EQ(breaths.size(), 1u);
  EXPECT_GT(breaths[0].end - breaths[0].start, 0.3f);
  EXPECT_LT(breaths[0].end - breaths[0].start, 4.0f);  // ended by the flow, not the time
  EXPECT_NEAR(MeasPeakPressure, 10, 1.0f);
  EXPECT_GT(MeasTidalVolumeInsp, 0.3f);  // 40 ml/mbar x 10 mbar and the patient's pull
  FrameAtBlinkPhase(30);
  EXPECT_EQ(GetValue(LED_APNEA_ALARM), 0);
}

TEST_F(Servo900Test, ModeChangeStartsAnExpirationAndLightsTheModeLeds) {
  const bool lit[MODE_COUNT][3] = {
      // Press. Support, CPAP, Manual
      {true, false, false},   // 0
      {false, false, false},  // 1
      {false, false, false},  // 2
      {false, false, false},  // 3
      {false, false, false},  // 4
      {false, false, false},  // 5
      {false, true, false},   // 6
      {false, false, true},   // 7
  };
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_INSPIRATION && CycleTime() > 0.5f; }, 6));
  for (int mode = 0; mode < MODE_COUNT; mode++) {
    Put(KNOB_MODE, (float)mode);
    servo900::UpdateFrame();  // a change: every mode differs from the one before
    EXPECT_EQ(VentPhase, PHASE_EXPIRATION) << mode;
    EXPECT_NEAR(CycleTime(), 1.751f, 1e-4) << mode;
    EXPECT_EQ(MeasBreathTime, 0) << mode;
    servo900::UpdateFrame();  // the LEDs show the previous frame's mode
    EXPECT_EQ(GetValue(LED_PRESS_SUPPORT), lit[mode][0]) << mode;
    EXPECT_EQ(GetValue(LED_CPAP), lit[mode][1]) << mode;
    EXPECT_EQ(GetValue(LED_MANUAL), lit[mode][2]) << mode;
  }
}

// -------------------------------------------------------------- displays

TEST_F(Servo900Test, DigitalDisplayShowsTheChosenQuantityTruncated) {
  struct Case {
    int position;
    float infants;
    float *quantity;
    float value;
    int shown, decimals;
  };
  const Case cases[] = {
      {0, 0, &MeasMeanPressure, 12.37f, 123, 1},
      {1, 0, &MeasPlateauPressure, 17.5f, 175, 1},
      {2, 0, &MeasPeakPressure, 20.04f, 200, 1},
      {3, 0, &MeasMinuteVolumeExp, 7.5f, 75, 1},
      {3, 1, &MeasMinuteVolumeExp, 0.75f, 75, 2},
      {4, 0, &MeasTidalVolumeExp, 0.6248f, 624, 0},
      {5, 1, &MeasTidalVolumeInsp, 0.05f, 50, 0},
      {6, 0, &State.MeasuredO2Percent, 33, 330, 1},  // fixed by the reset
      {7, 0, &MeasFrequency, 12, 120, 1},
  };
  servo900::UpdateFrame();
  for (const Case &c : cases) {
    *c.quantity = c.value;
    Put(KNOB_PARAMETERS, (float)c.position);
    Put(SWITCH_INFANTS_ADULTS, c.infants);
    servo900::UpdateFrame();
    servo900::UpdateFrame();
    EXPECT_EQ(GetValue(DIGITAL_DISPLAY), c.shown) << "position " << c.position;
    EXPECT_EQ(GetPrecision(DIGITAL_DISPLAY), c.decimals) << "position " << c.position;
    EXPECT_EQ(GetValue(LED_INFANTS), c.infants);
  }
}

TEST_F(Servo900Test, PointersShowMinuteVolumeAndAirwayPressure) {
  struct Case {
    float infants, minuteVolume, pointer;
  };
  const Case cases[] = {{0, 7.5f, 7.5f}, {1, 0.75f, 7.5f}};  // infants: 10 x on the 0-40 scale
  for (const Case &c : cases) {
    SetUp();
    Put(SWITCH_INFANTS_ADULTS, c.infants);
    MeasMinuteVolumeExp = c.minuteVolume;
    UpstreamPressure = 25;
    for (int i = 0; i < 40; i++) servo900::UpdateFrame();  // the needles are damped
    EXPECT_NEAR(GetValue(POINTER_EXP_MV), c.pointer, c.pointer * 0.006f);
    EXPECT_NEAR(GetValue(POINTER_AIRWAY_PRESSURE), 25, 25 * 0.006f);
  }
}

TEST_F(Servo900Test, AlarmLedsBlinkWhileTheirConditionLasts) {
  struct Case {
    float lowerMv, upperMv, infants;  // knobs
    float lowerO2, upperO2;
    float minuteVolume, breathTime, peak;  // measured: l/min, s, mbar
    std::vector<int> blinking;
    const char *what;
  };
  const Case cases[] = {
      {6, 9, 0, 30, 50, 7, 3, 20, {}, "start values: quiet"},
      {6, 9, 0, 34, 50, 7, 3, 20, {LED_O2_ALARM}, "33 % below the lower O2 limit"},
      {6, 9, 0, 20, 50, 7, 3, 20, {LED_SET_O2_ALARM}, "lower O2 limit at its end"},
      {6, 9, 0, 30, 100, 7, 3, 20, {LED_SET_O2_ALARM}, "upper O2 limit at its end"},
      {6, 40, 0, 30, 50, 7, 3, 20, {LED_SET_MV_ALARM}, "upper MV limit at its end"},
      {0, 9, 0, 30, 50, 7, 3, 20, {LED_SET_MV_ALARM}, "lower MV limit at its end"},
      {0, 9, 0, 30, 50, 12, 3, 20, {LED_EXP_MV_ALARM}, "MV alarm hides the limit LED"},
      {6, 9, 0, 30, 50, 3, 3, 20, {LED_EXP_MV_ALARM}, "MV below the lower limit"},
      {6, 9, 0, 30, 50, 3, 16, 20, {LED_APNEA_ALARM}, "apnea hides the MV alarm"},
      {6, 9, 0, 30, 50, 7, 3, 38, {LED_UPPER_PRESS_LIMIT}, "peak at the upper limit"},
      {6, 40, 1, 30, 50, 0.7f, 3, 20, {LED_SET_MV_ALARM}, "infants: 4 l/min is the end"},
      {6, 9, 1, 30, 50, 7, 3, 20, {LED_EXP_MV_ALARM}, "infants: 7 l/min above 0.9"},
  };
  const int leds[] = {LED_EXP_MV_ALARM, LED_APNEA_ALARM, LED_UPPER_PRESS_LIMIT,
                      LED_O2_ALARM, LED_SET_MV_ALARM, LED_SET_O2_ALARM};
  for (const Case &c : cases) {
    SetUp();
    servo900::UpdateFrame();  // the mode change of the first frame
    Put(KNOB_LOWER_MV_LIMIT, c.lowerMv);
    Put(KNOB_UPPER_MV_LIMIT, c.upperMv);
    Put(SWITCH_INFANTS_ADULTS, c.infants);
    Put(KNOB_LOWER_O2_LIMIT, c.lowerO2);
    Put(KNOB_UPPER_O2_LIMIT, c.upperO2);
    MeasMinuteVolumeExp = c.minuteVolume;
    MeasBreathTime = c.breathTime;
    MeasPeakPressure = c.peak;
    FrameAtBlinkPhase(30);  // on
    for (int led : leds) {
      bool expected = std::find(c.blinking.begin(), c.blinking.end(), led) != c.blinking.end();
      EXPECT_EQ(GetValue(led), expected) << c.what << ", LED " << led;
    }
    FrameAtBlinkPhase(10);  // off
    for (int led : leds) EXPECT_EQ(GetValue(led), 0) << c.what << ", LED " << led;
  }
}

// ---------------------------------------------------------- scripted runs
// The whole program with the real panel of ventilator '9'.

TEST(Servo900Script, StartValuesAndKnobReadings) {
  ScriptResult r = RunScript("servo900-start",
                             "start 9 e\n"
                             "wait 0.1\n"
                             "print Servo900.Mode Servo900.CyclePeriod Servo900.InspTime\n"
                             "print Servo900.PauseTime Servo900.TidalVolumeSet Servo900.ConstantFlow\n"
                             "print VentPhase LED_Power_on Digital_Display\n"
                             "set Knob_PEEP -5\n"
                             "set Knob_Insp._Time 5\n"
                             "set Knob_Pause_Time 4\n"
                             "set Switch_SIMV_Range 1\n"
                             "wait 0.1\n"
                             "print Servo900.Peep Servo900.InspTimePercent Servo900.PauseTimePercent\n"
                             "print Servo900.SimvFrequency\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto value = [&](const char *name) { return std::stof(r.values.at(name)); };
  EXPECT_EQ(value("Servo900.Mode"), MODE_VOLUME_CONTROL);
  EXPECT_NEAR(value("Servo900.CyclePeriod"), 5, 1e-4);
  EXPECT_NEAR(value("Servo900.InspTime"), 1.25f, 1e-4);
  EXPECT_NEAR(value("Servo900.PauseTime"), 0.5f, 1e-4);
  EXPECT_NEAR(value("Servo900.TidalVolumeSet"), 625, 0.01f);  // ml
  EXPECT_NEAR(value("Servo900.ConstantFlow"), 0.5f, 1e-5);    // l/s
  EXPECT_EQ(value("VentPhase"), PHASE_EXPIRATION);
  EXPECT_EQ(value("LED_Power_on"), 1);
  EXPECT_EQ(value("Digital_Display"), 330);  // O2 CONC. 33.0 %
  EXPECT_EQ(value("Servo900.Peep"), 0);
  EXPECT_EQ(value("Servo900.InspTimePercent"), 80);
  EXPECT_EQ(value("Servo900.PauseTimePercent"), 0);
  EXPECT_NEAR(value("Servo900.SimvFrequency"), 0.4f, 1e-5);
}

// P_plat = PEEP + V / C for 50 ml/mbar; the same script gives the same run.
TEST(Servo900Script, PlateauOfTheEquationOfMotion) {
  const char *script =
      "start 9 e\n"
      "param ParComplianceLeft 25\n"
      "param ParComplianceRight 25\n"
      "param ParResistanceLeft 10\n"
      "param ParResistanceRight 10\n"
      "param ParTubeResistance 0.05\n"
      "param ParTubingCompliance 0.1\n"
      "param ParTubingResistance 0.1\n"
      "set Knob_PEEP 5\n"
      "set Knob_Parameters 1\n"
      "wait 30\n"
      "print MeasPlateauPressure MeasTidalVolumeInsp MeasEndExpPressure Digital_Display\n"
      "print ParComplianceLeft ParComplianceRight\n";
  ScriptResult r = RunScript("servo900-plateau", script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto value = [&](const char *name) { return std::stof(r.values.at(name)); };
  float compliance = (value("ParComplianceLeft") + value("ParComplianceRight")) * 0.001f;  // l/mbar
  float volume = value("MeasTidalVolumeInsp");
  EXPECT_NEAR(volume, 0.625f, 0.015f);
  EXPECT_NEAR(value("MeasPlateauPressure"), 5 + volume / compliance, 0.2f);
  EXPECT_NEAR(value("MeasEndExpPressure"), 5, 0.1f);
  EXPECT_NEAR(value("Digital_Display"), value("MeasPlateauPressure") * 10, 1.01f);
  EXPECT_EQ(RunScript("servo900-plateau-again", script).out, r.out);
}

TEST(Servo900Script, GasChangeKeyAndMinuteVolumeLock) {
  ScriptResult r = RunScript("servo900-keys",
                             "start 9 e\n"
                             "wait 2\n"
                             "print Servo900.MinuteVolumeSet\n"
                             "hold Key_Gas_Change 2\n"
                             "print CycleTime RespPressure\n"
                             "click Switch_lock_MV\n"
                             "drag Knob_insp._MV 100\n"
                             "print Knob_insp._MV\n"
                             "click Switch_lock_MV\n"
                             "drag Knob_insp._MV 100\n"
                             "print MV_Scale Knob_insp._MV\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto value = [&](const char *name) { return std::stof(r.values.at(name)); };
  EXPECT_LT(value("CycleTime"), 0.05f);  // held at 0 while the key was down
  EXPECT_NEAR(value("RespPressure"), 20, 1);
  float before = value("Servo900.MinuteVolumeSet");  // l/min
  size_t locked = r.out.find("Knob_insp._MV"), turned = r.out.rfind("Knob_insp._MV");
  ASSERT_NE(locked, turned);
  EXPECT_NEAR(std::stof(r.out.substr(locked + 14)), before, 1e-4);  // locked: not turned
  EXPECT_NEAR(value("Knob_insp._MV"), before + 0.2f, 0.005f);  // 100 px x 0.002 l/min
  EXPECT_NEAR(value("MV_Scale"), before + 0.2f, 0.011f);
}
