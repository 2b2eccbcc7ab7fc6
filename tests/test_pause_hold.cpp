// The Servo models' pause hold on its own: when a hold begins, how long it
// runs on which control, where it puts the cycle clock and the phase when
// it ends, and that an ended hold waits until both controls are let go.
// The cycle clock is set directly (CycleRestart); the outlet is read from
// what the hold states with SetLungDrive.
#include <gtest/gtest.h>

#include "breath.h"
#include "lung.h"
#include "pause_hold.h"
#include "simulation_step.h"
#include "timing.h"

using namespace breath;

namespace {
constexpr float PEEP = 7;          // mbar
constexpr float UNTOUCHED = -123;  // a drive no model would state
constexpr int SOME_PHASE = 42;     // VentPhase before the call

struct PauseHoldTest : testing::Test {
  int state = HOLD_IDLE;
  float start = 0;
  PauseHold hold{state, start};

  void SetUp() override {
    VentPhase = SOME_PHASE;
    SetLungDrive(UNTOUCHED, UNTOUCHED, UNTOUCHED);
  }
  void ExpectClosedAtPeep() const {
    EXPECT_EQ(DrivePressureSource, PEEP);
    EXPECT_EQ(DriveFlowSource, 0);
    EXPECT_EQ(DriveResistance, CLOSED);
  }
  void ExpectDriveUntouched() const { EXPECT_EQ(DriveResistance, UNTOUCHED); }
};

const HoldControls NONE{false, false}, INSP{true, false}, EXP{false, true}, BOTH{true, true};
}  // namespace

// --------------------------------------------------------------- beginning

// Where an inspiration ends, an inspiratory hold; where a time-cycled
// breath begins (the cycle clock restarted at 0), an expiratory hold; each
// only on its own control, and not while an ended hold waits for release.
TEST_F(PauseHoldTest, AHoldBeginsOnlyOnItsOwnControlAndNotBeforeTheLastWasLetGo) {
  struct Case {
    bool breath;  // StartBreath, else EndInspiration
    int before;
    HoldControls controls;
    int after;  // HoldState
    const char *what;
  };
  const Case cases[] = {
      {false, HOLD_IDLE, INSP, HOLD_INSP, "end of inspiration, asked"},
      {false, HOLD_IDLE, BOTH, HOLD_INSP, "end of inspiration, both asked"},
      {false, HOLD_IDLE, EXP, HOLD_IDLE, "end of inspiration, only the expiratory control"},
      {false, HOLD_IDLE, NONE, HOLD_IDLE, "end of inspiration, not asked"},
      {false, HOLD_ENDED, INSP, HOLD_ENDED, "end of inspiration, still held after the last hold"},
      {true, HOLD_IDLE, EXP, HOLD_EXP, "breath, asked"},
      {true, HOLD_IDLE, INSP, HOLD_IDLE, "breath, only the inspiratory control"},
      {true, HOLD_IDLE, NONE, HOLD_IDLE, "breath, not asked"},
      {true, HOLD_ENDED, EXP, HOLD_ENDED, "breath, still held after the last hold"},
  };
  for (const Case &c : cases) {
    SetUp();
    state = c.before;
    start = -1;
    CycleRestart(1.25f);
    if (c.breath) hold.StartBreath(c.controls, PEEP, PHASE_MANDATORY);
    else hold.EndInspiration(c.controls, PEEP);
    float clock = c.breath ? 0 : 1.25f;
    EXPECT_EQ(CycleTime(), clock) << c.what;
    EXPECT_EQ(state, c.after) << c.what;
    if (c.after != c.before) {
      EXPECT_EQ(VentPhase, SOME_PHASE) << c.what;  // the phase stays during the hold
      EXPECT_EQ(start, clock) << c.what;
      ExpectClosedAtPeep();
    } else {
      EXPECT_EQ(VentPhase, c.breath ? PHASE_MANDATORY : PHASE_EXPIRATION) << c.what;
      EXPECT_EQ(start, -1) << c.what;
      ExpectDriveUntouched();
    }
  }
}

// ----------------------------------------------------------------- running

TEST_F(PauseHoldTest, AHoldRunsWhileItsControlAsksUpToItsLimitThenPutsTheClockBack) {
  struct Case {
    int running;
    HoldControls controls;
    float held;  // s since the hold began
    bool runs;
    int phaseAfter;
    const char *what;
  };
  const Case cases[] = {
      {HOLD_INSP, INSP, 0, true, 0, "inspiratory, just begun"},
      {HOLD_INSP, INSP, INSP_HOLD_LIMIT, true, 0, "inspiratory, at its limit"},
      {HOLD_INSP, INSP, INSP_HOLD_LIMIT + 0.01f, false, PHASE_EXPIRATION, "inspiratory, past its limit"},
      {HOLD_INSP, NONE, 1, false, PHASE_EXPIRATION, "inspiratory, let go"},
      {HOLD_INSP, EXP, 1, false, PHASE_EXPIRATION, "inspiratory, the other control"},
      {HOLD_EXP, EXP, EXP_HOLD_LIMIT, true, 0, "expiratory, at its limit"},
      {HOLD_EXP, EXP, EXP_HOLD_LIMIT + 0.01f, false, PHASE_INSPIRATION, "expiratory, past its limit"},
      {HOLD_EXP, NONE, 1, false, PHASE_INSPIRATION, "expiratory, let go"},
      {HOLD_EXP, INSP, 1, false, PHASE_INSPIRATION, "expiratory, the other control"},
  };
  for (const Case &c : cases) {
    SetUp();
    state = c.running;
    start = 2.5f;
    CycleRestart(start + c.held);
    EXPECT_EQ(hold.Step(c.controls, PEEP), c.runs) << c.what;
    if (c.runs) {
      EXPECT_EQ(state, c.running) << c.what;
      EXPECT_EQ(VentPhase, SOME_PHASE) << c.what;
      EXPECT_EQ(CycleTime(), start + c.held) << c.what;
      ExpectClosedAtPeep();
    } else {
      EXPECT_EQ(state, HOLD_ENDED) << c.what;
      EXPECT_EQ(VentPhase, c.phaseAfter) << c.what;
      EXPECT_EQ(CycleTime(), 2.5f) << c.what;  // the hold does not count in the breath
      ExpectDriveUntouched();
    }
  }
}

TEST_F(PauseHoldTest, WithoutARunningHoldAStepDoesNothingButReleaseAnEndedOne) {
  struct Case {
    int before;
    HoldControls controls;
    int after;
  };
  const Case cases[] = {
      {HOLD_IDLE, BOTH, HOLD_IDLE},   {HOLD_IDLE, NONE, HOLD_IDLE},  {HOLD_ENDED, INSP, HOLD_ENDED},
      {HOLD_ENDED, EXP, HOLD_ENDED},  {HOLD_ENDED, BOTH, HOLD_ENDED}, {HOLD_ENDED, NONE, HOLD_IDLE},
  };
  for (const Case &c : cases) {
    SetUp();
    state = c.before;
    CycleRestart(3);
    EXPECT_FALSE(hold.Step(c.controls, PEEP));
    EXPECT_EQ(state, c.after) << c.before << " " << c.controls.insp << c.controls.exp;
    EXPECT_EQ(VentPhase, SOME_PHASE);
    EXPECT_EQ(CycleTime(), 3);
    ExpectDriveUntouched();
  }
}

// A whole inspiratory hold the way a model runs it: held past its limit,
// ended, not begun again while the control still asks, begun again once it
// was let go.
TEST_F(PauseHoldTest, AnEndedHoldBeginsAgainOnlyAfterTheControlsWereLetGo) {
  CycleRestart(1);
  hold.EndInspiration(INSP, PEEP);
  ASSERT_EQ(state, HOLD_INSP);
  CycleRestart(1 + INSP_HOLD_LIMIT + 1);
  EXPECT_FALSE(hold.Step(INSP, PEEP));
  EXPECT_EQ(CycleTime(), 1);
  hold.EndInspiration(INSP, PEEP);  // the next breath's end, the control still held
  EXPECT_EQ(state, HOLD_ENDED);
  EXPECT_EQ(VentPhase, PHASE_EXPIRATION);
  EXPECT_FALSE(hold.Step(NONE, PEEP));
  EXPECT_EQ(state, HOLD_IDLE);
  hold.EndInspiration(INSP, PEEP);
  EXPECT_EQ(state, HOLD_INSP);
}
