// The breath measurement on constructed breaths whose volumes, pressures,
// flows and rate are known.
#include <gtest/gtest.h>

#include "measurement.h"

namespace {
constexpr float DT = 0.01f;  // s

// A volume breath of 4 s: 1 s of decelerating inspiratory flow (0.8 to 0.2
// l/s, 0.5 l) with the pressure rising from PEEP to the peak, 0.5 s of pause
// at the plateau, 1 s of expiration at -0.5 l/s (0.5 l), then 1.5 s of rest
// at PEEP. Pressures mbar.
struct Breath {
  float peak = 30, plateau = 20, peep = 5;

  // Sums the inspiratory minute volume of every step when asked to.
  mutable double inspSum = 0;
  mutable int inspSteps = 0;

  void Run() const {
    for (int i = 0; i < 100; i++) {
      float x = (i + 0.5f) / 100;
      Step(peep + (peak - peep) * (i + 1) / 100, 0.8f - 0.6f * x);
    }
    for (int i = 0; i < 50; i++) Step(plateau, 0);
    for (int i = 0; i < 100; i++) Step(peep + (plateau - peep) * (1 - i / 100.0f), -0.5f);
    for (int i = 0; i < 150; i++) Step(peep, 0);
  }
  void Step(float p, float f) const {
    MeasureStep(p, f);
    inspSum += MeasMinuteVolumeInsp;
    inspSteps++;
  }
};

class Measure : public testing::Test {
 protected:
  void SetUp() override { MeasurementReset(DT); }
  // Steps until the next inspiration starts, so that the values of the
  // breath before are all published.
  void StartNextBreath() { MeasureStep(5, 0.8f); }
};
}  // namespace

TEST_F(Measure, VolumesPressuresComplianceAndResistanceOfAVolumeBreath) {
  Breath b;
  b.Run();
  b.Run();
  StartNextBreath();
  EXPECT_NEAR(MeasTidalVolumeInsp, 0.5, 1e-4);  // l
  EXPECT_NEAR(MeasTidalVolumeExp, 0.5, 1e-4);
  EXPECT_EQ(MeasPlateauPressure, 20);
  EXPECT_EQ(MeasEndExpPressure, 5);
  EXPECT_EQ(MeasPeakPressure, 30);
  EXPECT_NEAR(MeasCompliance, 1000 * 0.5 / 15, 0.01);   // 33.3 ml/mbar
  EXPECT_NEAR(MeasPeakFlow, 0.797, 1e-3);               // l/s
  EXPECT_NEAR(MeasEndInspFlow, 0.203, 1e-3);
  EXPECT_NEAR(MeasResistance, (30 - 20) / 0.203, 0.1);  // mbar/(l/s)
  EXPECT_EQ(MeasEndExpFlow, 0);
  EXPECT_EQ(MeasBreathCount, 3);
}

// The phases of one breath, one step each where they mark an edge.
TEST_F(Measure, PhasesFollowTheFlow) {
  struct Case {
    float flow;
    int phase;
  };
  const Case cases[] = {
      {0.001f, 2},   // exactly the threshold: no inspiration
      {0.5f, 7},     // inspiration starts
      {0.5f, 6},     // inspiration
      {0.2f, 6},
      {0.0f, 3},     // inspiration ends
      {0.5f, 4},     // pause: new inspiratory flow is no new breath
      {-0.001f, 4},  // exactly the threshold: no expiration
      {-0.3f, 1},    // expiration starts
      {-0.3f, 2},    // expiration
      {0.0f, 2},     // waiting
      {0.3f, 7},
  };
  for (const Case &c : cases) {
    MeasureStep(10, c.flow);
    EXPECT_EQ(MeasPhase, c.phase) << "flow " << c.flow;
  }
  EXPECT_EQ(MeasBreathCount, 2);
}

// The rate converges by a factor 0.8 per breath to the true 15/min; the
// expiratory minute volume by 0.7 to 0.5 l x 15/min. The inspiratory one,
// filtered per step, averages 60 x the mean inspiratory flow.
TEST_F(Measure, RateAndMinuteVolumesConverge) {
  Breath b;
  for (int k = 0; k < 30; k++) b.Run();
  b.inspSum = b.inspSteps = 0;
  for (int k = 0; k < 10; k++) b.Run();
  StartNextBreath();
  EXPECT_NEAR(MeasFrequency, 15, 0.01);                  // /min
  EXPECT_NEAR(MeasMinuteVolumeExp, 7.5, 0.01);           // l/min
  EXPECT_NEAR(b.inspSum / b.inspSteps, 7.5, 0.05);       // l/min, mean over 10 breaths
  EXPECT_NEAR(MeasVolumeSinceInsp, 0.8f * DT, 1e-6);
}

// The peak is published only once the pressure has fallen below the
// detector's decaying level, i.e. after the maximum has passed.
TEST_F(Measure, PeakPressureIsTakenAfterTheMaximumHasPassed) {
  MeasureStep(10, 0);
  MeasureStep(5, 0);
  EXPECT_EQ(MeasPeakPressure, 10);
  for (float p : {12.0f, 18.0f, 25.0f}) {
    MeasureStep(p, 0);
    EXPECT_EQ(MeasPeakPressure, 10) << "rising through " << p;
  }
  MeasureStep(25, 0);
  EXPECT_EQ(MeasPeakPressure, 25);
}

// Twenty simulated seconds without an inspiration read as no ventilation.
TEST_F(Measure, MinuteVolumeFallsToZeroWithoutBreaths) {
  Breath b;
  for (int k = 0; k < 5; k++) b.Run();
  StartNextBreath();
  ASSERT_GT(MeasMinuteVolumeExp, 1);
  for (int i = 0; i < 100; i++) MeasureStep(20, 0.5f);
  MeasureStep(20, 0);
  MeasureStep(20, 0);
  MeasureStep(20, -0.5f);
  for (int i = 0; i < 1847; i++) MeasureStep(5, 0);
  EXPECT_GT(MeasMinuteVolumeExp, 1);  // 19.5 s after the inspiration start
  for (int i = 0; i < 100; i++) MeasureStep(5, 0);
  EXPECT_EQ(MeasMinuteVolumeExp, 0);
  EXPECT_EQ(MeasPhase, 2);
  StartNextBreath();
  EXPECT_GT(MeasMinuteVolumeExp, 0);
}

// An interval counts as a breath period only between two detected
// inspiration starts. After a reset (or a change of the step length) the
// first inspiration gives no rate, however long after the reset it came;
// the first real period sets the rate at once, later ones are smoothed.
TEST_F(Measure, RateComesOnlyFromIntervalsBetweenInspirations) {
  struct Case {
    int stepsBeforeFirst;  // from the reset to the first inspiration
    const char *what;
  };
  const Case cases[] = {
      {0, "an inspiration at once: a reset in mid-breath"},
      {2, "0.02 s after the reset"},
      {350, "3.5 s after the reset"},
  };
  for (const Case &c : cases) {
    MeasurementReset(DT);
    for (int i = 0; i < c.stepsBeforeFirst; i++) MeasureStep(5, -0.2f);
    MeasureStep(5, 0.5f);
    EXPECT_EQ(MeasBreathCount, 1) << c.what;
    EXPECT_EQ(MeasFrequency, 0) << c.what;
    EXPECT_EQ(MeasMinuteVolumeExp, 0) << c.what;
    // A 4 s breath (15/min) follows: its period is the rate, at once.
    for (int i = 0; i < 100; i++) MeasureStep(20, 0.5f);
    for (int i = 0; i < 299; i++) MeasureStep(5, -0.2f);
    MeasureStep(5, 0.5f);
    EXPECT_NEAR(MeasFrequency, 15, 0.01) << c.what;
    // A 5 s breath: smoothed by a fifth.
    for (int i = 0; i < 100; i++) MeasureStep(20, 0.5f);
    for (int i = 0; i < 399; i++) MeasureStep(5, -0.2f);
    MeasureStep(5, 0.5f);
    EXPECT_NEAR(MeasFrequency, 0.8 * 15 + 0.2 * 12, 0.01) << c.what;
  }
}

// Twenty seconds without an inspiration read as no rate, as they read as
// no minute volume; the next period sets the rate afresh, the one after an
// apnoea of more than 30 s is no period at all.
TEST_F(Measure, RateFallsToZeroWithoutBreathsAndStartsAfresh) {
  Breath b;
  for (int k = 0; k < 5; k++) b.Run();
  StartNextBreath();
  ASSERT_NEAR(MeasFrequency, 15, 0.5);
  for (int i = 0; i < 1999; i++) MeasureStep(5, -0.01f);
  EXPECT_GT(MeasFrequency, 14) << "19.99 s after the inspiration start";
  MeasureStep(5, -0.01f);
  MeasureStep(5, -0.01f);
  EXPECT_EQ(MeasFrequency, 0);
  MeasureStep(5, 0.5f);  // 20.03 s: a period of its own
  EXPECT_NEAR(MeasFrequency, 60 / 20.03, 0.01);
  for (int i = 0; i < 3100; i++) MeasureStep(5, -0.01f);
  MeasureStep(5, 0.5f);  // 31 s: no period
  EXPECT_EQ(MeasFrequency, 0);
  for (int i = 0; i < 299; i++) MeasureStep(5, -0.01f);
  MeasureStep(5, 0.5f);
  EXPECT_NEAR(MeasFrequency, 20, 0.01);
}

// Where the expiration follows the inspiration at once (pressure control,
// pressure support, volume control without pause), the detector passes
// through the end of the inspiration and the pause on expiratory samples.
// Each sample counts once, on the side of its flow: a breath of exactly
// 0.5 l in and 0.5 l out reads 0.5 l both ways at any step length, with or
// without a pause.
TEST_F(Measure, EverySampleCountsOnceOnTheSideOfItsFlow) {
  struct Case {
    int samplesPerSecond;
    float pause;  // s
  };
  const Case cases[] = {{500, 0}, {120, 0}, {20, 0}, {5, 0}, {120, 0.5f}, {20, 0.5f}};
  for (const Case &c : cases) {
    float dt = 1.0f / c.samplesPerSecond;
    MeasurementReset(dt);
    // Inspiration: 0.5 l in 1 s at a constant flow; expiration: the same
    // volume out in 1 s, the flow largest in its first sample (decelerating
    // 3:1, as a passive expiration starts).
    int n = c.samplesPerSecond;
    double expSum = 0;
    for (int i = 0; i < n; i++) expSum += 3.0 - 2.0 * i / (n - 1);
    for (int breath = 0; breath < 3; breath++) {
      for (int i = 0; i < n; i++) MeasureStep(20, 0.5f);
      for (int i = 0; i < (int)(c.pause * c.samplesPerSecond + 0.5f); i++) MeasureStep(15, 0);
      for (int i = 0; i < n; i++) MeasureStep(5, (float)(-0.5 / (expSum * dt) * (3.0 - 2.0 * i / (n - 1))));
      for (int i = 0; i < n; i++) MeasureStep(5, 0);
    }
    MeasureStep(5, 0.5f);
    SCOPED_TRACE(testing::Message() << c.samplesPerSecond << "/s, pause " << c.pause << " s");
    EXPECT_NEAR(MeasTidalVolumeInsp, 0.5, 0.5 * 0.001);  // l
    EXPECT_NEAR(MeasTidalVolumeExp, 0.5, 0.5 * 0.001);
  }
}

// The peak of the last breath stands through an expiration however long
// (6/min: 8 s of expiration at PEEP 10 after a peak of 25), until the next
// breath has passed its own peak.
TEST_F(Measure, PeakIsHeldUntilTheNextBreathHasPassedItsPeak) {
  for (int breath = 0; breath < 3; breath++) {
    float peak = breath == 2 ? 20.0f : 25.0f;
    for (int i = 0; i < 200; i++) {
      MeasureStep(10 + (peak - 10) * (i + 1) / 200, 0.3f);
      if (breath > 0) {
        ASSERT_EQ(MeasPeakPressure, 25) << "rising, step " << i;
      }
    }
    for (int i = 0; i < 800; i++) {
      MeasureStep(i == 0 ? peak - 1 : 10 + 0.1f * (i % 2), i < 100 ? -0.1f : 0.0f);
      ASSERT_EQ(MeasPeakPressure, peak) << "breath " << breath << ", expiration step " << i;
    }
  }
}

TEST_F(Measure, ResetClearsEverything) {
  Breath b;
  b.Run();
  StartNextBreath();
  MeasurementReset(DT);
  EXPECT_EQ(MeasPhase, 2);
  for (float v : {(float)MeasBreathCount, MeasBreathTime, MeasMeanPressure, MeasMinuteVolumeExp,
                  MeasMinuteVolumeInsp, MeasVolumeSinceInsp, MeasPlateauPressure,
                  MeasEndExpPressure, MeasPeakPressure, MeasTidalVolumeExp, MeasTidalVolumeInsp,
                  MeasFrequency, MeasResistance, MeasCompliance, MeasPeakFlow, MeasEndInspFlow,
                  MeasEndExpFlow})
    EXPECT_EQ(v, 0);
  // The internal candidates and accumulators too: a breath measured after
  // the reset shows nothing of the one before.
  for (float f : {0.1f, 0.1f, 0.0f, 0.0f, -0.1f}) MeasureStep(7, f);  // phases 7 6 3 4 1
  EXPECT_EQ(MeasPhase, 1);
  EXPECT_NEAR(MeasTidalVolumeInsp, 0.2f * DT, 1e-7);
  EXPECT_EQ(MeasPeakFlow, 0.1f);
}
