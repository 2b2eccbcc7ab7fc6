// The breath measurement on constructed breaths whose volumes, pressures,
// flows and rate are known.
#include <gtest/gtest.h>

#include "measure.h"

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

// The first inspiration after a reset gives a rate from the time since the
// reset; one that begins at once (a reset in mid-breath, when the step
// length changed) gives none, rather than over a million per minute.
TEST_F(Measure, FirstBreathAfterAResetGivesARateOnlyFromARealInterval) {
  MeasureStep(5, -0.2f);
  MeasureStep(5, 0.5f);  // 0.02 s after the reset
  EXPECT_NEAR(MeasFrequency, 0.2 * 60 / 0.02, 0.1);
  MeasurementReset(DT);
  MeasureStep(5, 0.5f);  // at once
  EXPECT_EQ(MeasBreathCount, 1);
  EXPECT_EQ(MeasFrequency, 0);
  EXPECT_EQ(MeasMinuteVolumeExp, 0);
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
