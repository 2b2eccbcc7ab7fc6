// Clocks and pacing, on the virtual clock: no test here sleeps.
#include <gtest/gtest.h>

#include <cmath>

#include "platform.h"
#include "timing.h"

namespace {
class Timing : public testing::Test {
 protected:
  void SetUp() override {
    Platform.headless = true;
    TimingRestart();  // no case inherits the simulated time of another
  }
  void Advance(int ms) { PlatformAdvanceVirtualClock(ms); }
  // Asks for steps like the simulation does once per frame.
  int DueSteps(float dt) {
    int n = 0;
    while (SimStepDue(dt)) n++;
    return n;
  }
  // Runs frames of 10 ms for the given real time, counting steps.
  int RunFrames(int ms, float dt) {
    int n = 0;
    for (int t = 0; t < ms; t += 10) {
      Advance(10);
      n += DueSteps(dt);
    }
    return n;
  }
};
}  // namespace

TEST_F(Timing, RealTimeHasHundredthResolution) {
  Advance(3);
  float a = ProgramSeconds();
  Advance(5);
  EXPECT_EQ(ProgramSeconds(), a);  // still within the same hundredth
  Advance(2);
  EXPECT_FLOAT_EQ(ProgramSeconds() - a, 0.01f);
}

TEST_F(Timing, PacesStepsToRealTimeAndSpeed) {
  const float dt = 1.0f / 120;
  SetSimSpeed(1.4f);
  float start = SimTime();
  int steps = RunFrames(10000, dt);
  EXPECT_NEAR(steps / 10.0, 168, 1.0);  // 1.4 x 120 steps per real second
  EXPECT_NEAR(SimTime() - start, 14.0f, 0.02f);
}

TEST_F(Timing, StallDropsLostTimeAndCatchesUpOnlyAFifthOfASecond) {
  const float dt = 1.0f / 120;
  SetSimSpeed(1.4f);
  RunFrames(2000, dt);
  float before = SimTime();
  Advance(5000);  // the program was held up for 5 s
  EXPECT_FALSE(SimStepDue(dt));
  EXPECT_EQ(SimTime(), before);  // no jump
  // The next frame catches up 0.2 simulated seconds: 24 steps, plus the
  // frame's own 10 ms of paced time.
  Advance(10);
  int catchUp = DueSteps(dt);
  EXPECT_NEAR(catchUp, 24 + 1.4 * 1.2, 1.5);
  // Then pacing is normal again.
  EXPECT_NEAR(RunFrames(1000, dt), 168, 2);
}

TEST_F(Timing, SpeedChangeKeepsTheStepsAlreadyDue) {
  const float dt = 1.0f / 120;
  SetSimSpeed(1.4f);
  RunFrames(1000, dt);
  Advance(100);  // 0.14 simulated s are now due at speed 1.4
  SetSimSpeed(0.7f);
  EXPECT_NEAR(DueSteps(dt), 0.14f * 120, 1.0);
}

TEST_F(Timing, PauseLeavesTheLagUnchanged) {
  const float dt = 1.0f / 120;
  RunFrames(1000, dt);
  PauseBegin();
  Advance(10000);  // ten seconds of blocking work
  PauseEnd();
  EXPECT_EQ(DueSteps(dt), 0);
  Advance(10);
  // Only the next frame's own steps: 10 ms x 120/s at speed 1 = 1.2 steps.
  int next = DueSteps(dt);
  EXPECT_GE(next, 1) << "the clock resumes after the pause";
  EXPECT_LE(next, 2);
  // And a second later the simulation runs at its speed again.
  EXPECT_NEAR(RunFrames(1000, dt), 120, 2);
}

TEST_F(Timing, ResetKeepsSimTimeAndRestartsTheCycleAndBreathClocks) {
  const float dt = 1.0f / 120;
  RunFrames(3000, dt);
  CycleUpdate();
  float sim = SimTime();
  ASSERT_GT(CycleTime(), 2.5f);
  SimClockReset();
  EXPECT_EQ(SimTime(), sim);
  EXPECT_EQ(CycleTime(), 0.0f);
  EXPECT_EQ(BreathTime(), 0.0f);
  CycleRestart(0.5f);
  EXPECT_FLOAT_EQ(CycleTime(), 0.5f);
}

TEST_F(Timing, OvershootOfTheLastStepIsKeptSoSlowSpeedsStaySlow) {
  const float dt = 1.0f / 120;
  SetSimSpeed(0.1f);  // one step is due every 83 ms of real time
  float start = SimTime();
  EXPECT_NEAR(RunFrames(10000, dt), 120, 1);
  EXPECT_NEAR(SimTime() - start, 1.0f, 0.01f);
}

TEST_F(Timing, FarAheadAfterAResetRebasesWithoutWaiting) {
  const float dt = 1.0f / 120;
  RunFrames(5000, dt);
  SimClockReset();  // real time restarts at 0, SimTime stays at 5 s
  Advance(10);
  EXPECT_EQ(DueSteps(dt), 2);  // no 5 s wait for the target to catch up
}

TEST(TimingDeathTest, ZeroSpeedIsAnInternalError) {
  Platform.headless = true;
  TimingInit();
  EXPECT_EXIT(SetSimSpeed(0.0f), testing::ExitedWithCode(1), "Internal Error in src/timing line 46");
}

TEST_F(Timing, ClocksKeepTheirResolutionAfterADayOfSimulatedTime) {
  const float dt = 1.0f / 500;  // the finest sampling frequency
  SetSimSpeed(20.0f);           // the fastest speed: a day in 72 real minutes
  int frames = 0;
  while (SimTime() < 90000.0f && frames < 1000000) {
    Advance(10);
    DueSteps(dt);
    frames++;
  }
  ASSERT_GE(SimTime(), 90000.0f) << "the simulated clock stopped advancing";
  CycleRestart(0);
  // Fifty steps, the clock moving on between frames as it does.
  int steps = 0;
  for (int frame = 0; frame < 1000 && steps < 50;) {
    if (SimStepDue(dt)) steps++;
    else Advance(10), frame++;
  }
  ASSERT_EQ(steps, 50) << "steps stopped coming after a day of simulated time";
  CycleUpdate();
  EXPECT_GT(CycleTime(), 0.0f);
  EXPECT_NEAR(CycleTime() / dt, std::round(CycleTime() / dt), 0.01);  // whole steps
}

// A simulator left running for days must not slow down. Thirty simulated
// days on (the clock moved on without steps) and a day and a half of real
// time, every sampling frequency and speed the patient parameters offer,
// with and without pediatric mode (half the speed, twice the step), runs
// at its speed to within a step, and no frame whose due time reached a
// step goes without one.
TEST_F(Timing, SpeedHoldsAfterThirtySimulatedDaysAtEveryFrequencyAndSpeed) {
  const double DAYS_30 = 30 * 86400.0;  // s
  Advance(36 * 3600 * 1000);            // ms of real time
  SetSimSpeed(1.4f);
  DueSteps(1.0f / 120);
  SimTimeSkip(DAYS_30);
  int failures = 0;
  for (int pediatric = 0; pediatric <= 1; pediatric++) {
    for (int f = 1; f <= 500; f++) {
      float dt = (1.0f + pediatric) / f;
      for (int tenths = 1; tenths <= 200; tenths++) {
        float speed = tenths * 0.1f * (pediatric ? 0.5f : 1.0f);
        SetSimSpeed(speed);
        DueSteps(dt);
        float start = SimTime();
        double simulated = 0;
        int frames = 20, idle = 0;
        for (int frame = 0; frame < frames; frame++) {
          Advance(10);
          int n = DueSteps(dt);
          simulated += n * (double)dt;
          if (n == 0 && 0.01 * speed >= dt) idle++;
        }
        double expected = frames * 0.01 * speed;
        if (fabs(simulated - expected) > dt * 1.01 || idle > 0) {
          if (++failures <= 5)
            ADD_FAILURE() << f << "/s, speed " << speed << ": " << simulated << " s simulated for "
                          << expected << " s, " << idle << " idle frames";
        }
        ASSERT_GE(SimTime(), start);
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GE(SimTime(), DAYS_30);
}

// A ventilator restarts its cycle from inside a step when CycleReached
// says its period has run. The restart step belongs to the new cycle, so a
// cycle lasts its period to within half a step at every sampling frequency
// (with and without pediatric mode) and every rate, not two steps more.
TEST_F(Timing, CyclesLastTheirPeriodToWithinHalfAStep) {
  SetSimSpeed(20);
  for (int pediatric = 0; pediatric <= 1; pediatric++) {
    for (int f = 1; f <= 500; f++) {
      float dt = (1.0f + pediatric) / f;
      for (float rate : {12.0f, 60.0f, 120.0f}) {
        float period = 60 / rate;
        if (period < dt) continue;  // no such cycle at this frequency
        int steps = 0, cycles = 0;
        CycleRestart(0);
        while (cycles < 3) {
          while (!SimStepDue(dt)) Advance(10);
          steps++;
          if (CycleReached(period)) {
            if (cycles > 0) {
              ASSERT_NEAR((steps - 1) * dt, period, dt / 2 + 1e-5)
                  << f << "/s" << (pediatric ? " pediatric" : "") << ", " << rate << "/min";
            }
            steps = 1;  // this step is the first of the next cycle
            cycles++;
            CycleRestart(0);
          }
          CycleUpdate();
        }
      }
    }
  }
}
