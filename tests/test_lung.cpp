// The lung network against textbook answers (one and two compartments,
// the O2 lag, tube pressure drops), the exactness of its step, the guards,
// the derivation of its elements from the patient parameters, and the
// parameters' element access and text forms.
#include <cmath>
#include <random>

#include "patient_fixture.h"

namespace {
constexpr float H = 1.0f / 120;  // default step, s

// Patient with fixed tube and tubing so that the network is linear.
void LinearPatient(float cl, float cr, float rl, float rr) {
  PatientParameters[ParComplianceLeft].value = cl;  // ml/mbar
  PatientParameters[ParComplianceRight].value = cr;
  PatientParameters[ParResistanceLeft].value = rl;  // mbar/(l/s)
  PatientParameters[ParResistanceRight].value = rr;
  PatientParameters[ParTubeResistance].value = 3;
  PatientParameters[ParTubingCompliance].value = 0.1f;
  PatientParameters[ParTubingResistance].value = 1;
  DeriveLungModel();
}

// The four node equations of a backward-Euler step, solved by Gaussian
// elimination in double: the reference the closed form must meet.
void ReferenceStep(const LungModel &m, double flow, double pressure, double effort,
                   double resistance, double out[4]) {
  double h = m.StepLength, e = resistance + m.TubingResistance;
  double gl = 1 / (double)m.ResistanceLeft, gr = 1 / (double)m.ResistanceRight;
  double gt = 1 / (double)m.TubeResistance, gtip = 1 / (double)m.LeakResistanceTip;
  double gy = 1 / (double)m.LeakResistanceY, kl = m.ComplianceLeft / h;
  double kr = m.ComplianceRight / h, kt = m.TubingCompliance / h;
  double p1 = m.PleuralPressure;
  double a[4][5] = {
      {kl + gl, 0, -gl, 0, kl * (effort + m.AlveolarPressureLeft - p1)},
      {0, kr + gr, -gr, 0, kr * (effort + m.AlveolarPressureRight - p1)},
      {-gl, -gr, gl + gr + gtip + gt, -gt, 0},
      {0, 0, -gt, gt + gy + kt + 1 / e, flow + pressure / e + kt * m.YPiecePressure},
  };
  for (int c = 0; c < 4; c++) {
    int pivot = c;
    for (int r = c + 1; r < 4; r++)
      if (fabs(a[r][c]) > fabs(a[pivot][c])) pivot = r;
    for (int k = 0; k < 5; k++) std::swap(a[c][k], a[pivot][k]);
    for (int r = 0; r < 4; r++) {
      if (r == c) continue;
      double f = a[r][c] / a[c][c];
      for (int k = c; k < 5; k++) a[r][k] -= f * a[c][k];
    }
  }
  for (int i = 0; i < 4; i++) out[i] = a[i][4] / a[i][i];
}

// Pressure drop over a smooth straight pipe by Blasius (turbulent,
// 4000 < Re < 1e5), mbar: what a tube could at least cost. Air at 20 C.
double BlasiusDrop(double idMm, double lengthMm, double flowLs) {
  const double rho = 1.2, mu = 1.8e-5;  // kg/m3, Pa s
  double d = idMm / 1000, l = lengthMm / 1000, q = flowLs / 1000;
  double v = q / (M_PI * d * d / 4);
  double re = rho * v * d / mu;
  double f = 0.3164 / pow(re, 0.25);
  return f * (l / d) * rho * v * v / 2 / 100;  // Pa to mbar
}
}  // namespace

using Lungs = PatientTest;

// ---------------------------------------------------------------------------
// Textbook answers
// ---------------------------------------------------------------------------

// Two equal lungs are one compartment with C = CL + CR and R = RL || RR.
// Under a constant flow the alveolar pressure rises as V/C, the Y-piece
// pressure stands F x (Rtube + RL||RR) above it, and the plateau after the
// flow stops is V/C.
TEST_F(Lungs, ConstantFlowIntoEqualLungsGivesVolumeOverCompliance) {
  LinearPatient(20, 20, 10, 10);
  IdealNetwork();
  const float flow = 0.5f, c = 0.040f, r = 3 + 5;  // l/s, l/mbar, mbar/(l/s)
  SetLungDrive(0, flow, 1e9f);
  for (int n = 1; n <= 120; n++) {
    AdvanceLung();
    float volume = flow * n * H;
    ASSERT_NEAR(Lung.AlveolarPressureLeft, volume / c, 1e-3) << "step " << n;
    ASSERT_NEAR(Lung.AlveolarPressureRight, Lung.AlveolarPressureLeft, 1e-5);
    ASSERT_NEAR(Lung.YPiecePressure - Lung.AlveolarPressureLeft, flow * r, 1e-3);
    ASSERT_EQ(RespFlow, flow);
  }
  SetLungDrive(0, 0, 1e9f);
  LungSteps(60);
  for (float p : {Lung.AlveolarPressureLeft, Lung.AlveolarPressureRight, Lung.TubeTipPressure,
                  Lung.YPiecePressure})
    EXPECT_NEAR(p, 0.5f / c, 1e-3);  // 12.5 mbar
}

// With the real tubing (1.4 ml/mbar) and the catalogue tube the delivered
// volume spreads over lungs and tubing: plateau = V / (CL + CR + CT). The
// closed valve (5e4 mbar/(l/s)) loses a little of it in the time taken.
TEST_F(Lungs, PlateauAfterAFlowCountsTheTubingCompliance) {
  DeriveLungModel();
  SetLungDrive(0, 0.5f, 50000);
  LungSteps(120);
  SetLungDrive(0, 0, 50000);
  LungSteps(60);
  float expected = 0.5f / (0.020f + 0.020f + 0.0014f);
  EXPECT_NEAR(Lung.AlveolarPressureLeft, expected, 0.03);
  EXPECT_NEAR(Lung.YPiecePressure, expected, 0.03);
}

// A pressure step through the series resistances fills the compartment as
// dP (1 - e^(-t/tau)) and empties it as e^(-t/tau), tau = R C. The backward
// Euler step does this exactly as x_n = x_0 / (1 + h/tau)^n; against the
// exponential it errs by at most dP (h / 2 tau) / e, 0.07 mbar here.
TEST_F(Lungs, PressureStepFillsAndEmptiesWithTimeConstantRC) {
  LinearPatient(20, 20, 10, 10);
  IdealNetwork();
  const double dp = 20, c = 0.040, r = 2 + 1 + 3 + 5, tau = r * c;  // 0.44 s
  const double decay = 1 / (1 + H / tau);
  SetLungDrive((float)dp, 0, 2);
  float previous = 0;
  for (int n = 1; n <= 600; n++) {
    AdvanceLung();
    double t = n * (double)H;
    ASSERT_NEAR(Lung.AlveolarPressureLeft, dp * (1 - pow(decay, n)), 1e-3) << "step " << n;
    ASSERT_NEAR(Lung.AlveolarPressureLeft, dp * (1 - exp(-t / tau)), 0.1) << "step " << n;
    // Everything the ventilator delivers goes into the lungs: F = C dP/dt.
    ASSERT_NEAR(RespFlow, c * (Lung.AlveolarPressureLeft - previous) / H, 1e-3);
    previous = Lung.AlveolarPressureLeft;
  }
  double p0 = Lung.AlveolarPressureLeft;
  SetLungDrive(0, 0, 2);
  for (int n = 1; n <= 300; n++) {
    AdvanceLung();
    ASSERT_NEAR(Lung.AlveolarPressureLeft, p0 * pow(decay, n), 1e-3) << "step " << n;
    ASSERT_LT(RespFlow, 0);
  }
}

// A neonate's lungs (down to 0.25 ml/mbar each, up to 400 mbar/(l/s) each)
// have the shortest time constants the parameters allow, a few
// milliseconds and less against a step of 8 or 17 ms. A pressure step of
// 15 mbar through the open valve, then the valve open to 0, must fill and
// empty them without ringing: the volume rising and falling monotonically,
// never below 0, the flow never against the drive, and the end volume that
// of the compliances (lungs and tubing) at the pressure.
TEST_F(Lungs, ShortTimeConstantsFillAndEmptyWithoutRinging) {
  struct Case {
    float compliance, resistance;  // each lung, ml/mbar and mbar/(l/s)
    float tube;                    // > 0 fixed, <= 0 catalogue entry
    int pediatric;
  };
  const Case cases[] = {
      {0.25f, 0.1f, 0.05f, 0}, {0.25f, 0.1f, 0.05f, 1}, {0.25f, 0.1f, -1, 0},
      {0.25f, 0.1f, -1, 1},    {0.25f, 0.1f, -13.5f, 0}, {0.25f, 0.1f, -13.5f, 1},
      {0.5f, 200, 0.05f, 0},   {0.5f, 200, -1, 1},       {0.25f, 400, -2, 0},
      {1, 5, -3, 0},           {1, 5, -3, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.compliance << " ml/mbar, " << c.resistance
                                    << " mbar/(l/s), tube " << c.tube
                                    << (c.pediatric ? ", pediatric" : ""));
    SetUp();
    Set(ParComplianceLeft, c.compliance);
    Set(ParComplianceRight, c.compliance);
    Set(ParResistanceLeft, c.resistance);
    Set(ParResistanceRight, c.resistance);
    Set(ParTubeResistance, c.tube);
    Set(ParTubingCompliance, 0.1f);
    Set(ParPediatricMode, (float)c.pediatric);
    DeriveLungModel();
    const float dp = 15;  // mbar
    auto volume = [] {
      return (Lung.AlveolarPressureLeft - Lung.PleuralPressure) * Lung.ComplianceLeft +
             (Lung.AlveolarPressureRight - Lung.PleuralPressure) * Lung.ComplianceRight;
    };
    int steps = (int)(1.25f / Lung.StepLength);
    for (int phase = 0; phase < 2; phase++) {
      SetLungDrive(phase == 0 ? dp : 0, 0, phase == 0 ? 0.2f : 2);
      float before = volume();
      for (int n = 0; n < steps; n++) {
        AdvanceLung();
        float v = volume();
        ASSERT_GE(v, -1e-9f) << "step " << n;
        if (phase == 0) {
          ASSERT_GE(v, before - 1e-9f) << "filling, step " << n;
          ASSERT_GE(RespFlow, -1e-6f) << "filling, step " << n;
        } else {
          ASSERT_LE(v, before + 1e-9f) << "emptying, step " << n;
          ASSERT_LE(RespFlow, 1e-6f) << "emptying, step " << n;
        }
        before = v;
      }
      float full = 2 * c.compliance * 0.001f * dp;  // l
      EXPECT_NEAR(volume(), phase == 0 ? full : 0, full * 0.001f) << "phase " << phase;
    }
  }
}

// Unequal lungs fill unequally (tau 0.1 s left, 0.4 s right); after an
// occlusion gas swings from the fuller to the emptier lung until both
// stand at the volume-weighted mean, the difference decaying with
// tau = (R1 + R2) C1 C2 / (C1 + C2).
TEST_F(Lungs, UnequalLungsShowPendelluftAfterAnOcclusion) {
  LinearPatient(10, 40, 10, 10);
  IdealNetwork();
  SetLungDrive(20, 0, 0.2f);
  LungSteps(36);  // 0.3 s
  SetLungDrive(0, 0, 1e9f);
  AdvanceLung();  // the occlusion's first step settles the tube
  const double cl = 0.010, cr = 0.040, tau = 20 * cl * cr / (cl + cr);  // 0.16 s
  const double decay = 1 / (1 + H / tau);
  double mean = (cl * Lung.AlveolarPressureLeft + cr * Lung.AlveolarPressureRight) / (cl + cr);
  double difference = Lung.AlveolarPressureLeft - Lung.AlveolarPressureRight;
  ASSERT_GT(difference, 1.0);
  double leftOut = 0;  // l/s the left lung gave up in the previous step
  for (int n = 1; n <= 240; n++) {
    float leftBefore = Lung.AlveolarPressureLeft;
    RecordSample();
    AdvanceLung();
    // The pendelluft flow the sample record shows for the state the
    // previous step left, P3 - P2 over RL + RR, is that step's flow out of
    // the left lung (its sign: towards the left lung).
    if (n > 1) {
      // 5e-6 l/s: a float's resolution of the pressures, 2e-6 mbar, over a step.
      ASSERT_NEAR(-CurveSamples->GetCurrent(12), leftOut, 1e-3 * leftOut + 5e-6) << n;
    }
    leftOut = cl * (leftBefore - Lung.AlveolarPressureLeft) / H;
    double d = Lung.AlveolarPressureLeft - Lung.AlveolarPressureRight;
    ASSERT_NEAR(d, difference * pow(decay, n), 1e-3) << "step " << n;
    double m = (cl * Lung.AlveolarPressureLeft + cr * Lung.AlveolarPressureRight) / (cl + cr);
    ASSERT_NEAR(m, mean, 1e-3) << "volume is conserved";
  }
  EXPECT_NEAR(Lung.AlveolarPressureLeft, mean, 1e-3);
  EXPECT_NEAR(Lung.AlveolarPressureRight, mean, 1e-3);
}

// The O2 fraction of the lungs follows the delivered fraction with a lag
// of 6 s: after 6 s it has come 1 - 1/e of the way.
TEST_F(Lungs, OxygenFollowsWithASixSecondLag) {
  InspiredO2Fraction = 1.0f;
  LungSteps(720);  // 6 s
  double exact = 1 - 0.79 * pow(1 + H / 6.0, -720);
  EXPECT_NEAR(LungO2Fraction, exact, 1e-4);  // 720 float roundings
  EXPECT_NEAR(LungO2Fraction, 1 - 0.79 * exp(-1.0), 1e-3);  // 0.709
  LungSteps(7200);
  EXPECT_NEAR(LungO2Fraction, 1.0, 1e-4);
}

// With the defaults (tube ID 8.0, normal tubing, no leaks) 20 mbar through
// 2 mbar/(l/s) fills both lungs equally to 20 mbar; only the 10^7
// mbar/(l/s) leak paths still carry flow.
TEST_F(Lungs, DefaultPatientSettlesAtTheDrivePressure) {
  SetLungDrive(20, 0, 2);
  LungSteps(1200);
  EXPECT_NEAR(Lung.AlveolarPressureLeft, 20, 0.005);
  EXPECT_NEAR(Lung.AlveolarPressureRight, 20, 0.005);
  EXPECT_NEAR(Lung.YPiecePressure, 20, 0.005);
}

// Published pressure drops of adult tubes are about 1-13 mbar at 0.5-1 l/s,
// and no tube can do better than a smooth straight pipe (Blasius).
TEST_F(Lungs, TubePressureDropsLieBetweenBlasiusAndMeasurement) {
  struct Case {
    int entry;
    float id, length;  // mm
  };
  for (Case c : {Case{11, 7.0f, 300}, Case{13, 8.0f, 319}, Case{15, 9.0f, 333}}) {
    ASSERT_EQ(TubeCatalogue[c.entry].innerDiameter, c.id);
    for (float flow : {0.5f, 0.75f, 1.0f}) {
      double drop = CatalogueTubeResistance(c.entry, flow) * flow;
      EXPECT_GT(drop, BlasiusDrop(c.id, c.length, flow)) << c.id << " mm at " << flow << " l/s";
      EXPECT_GT(drop, 0.8) << c.id << " mm at " << flow << " l/s";
      EXPECT_LT(drop, 13) << c.id << " mm at " << flow << " l/s";
    }
  }
  EXPECT_NEAR(CatalogueTubeResistance(13, 0.5f) * 0.5f, 1.5, 0.1);  // mbar
  EXPECT_NEAR(CatalogueTubeResistance(13, 1.0f) * 1.0f, 6.0, 0.2);
  // Thinner tubes cost more (the short Abbocath of entry 0 aside).
  for (int k = 2; k < TUBE_COUNT; k++)
    EXPECT_LT(CatalogueTubeResistance(k, 0.5f), CatalogueTubeResistance(k - 1, 0.5f)) << k;
}

// ---------------------------------------------------------------------------
// The step itself
// ---------------------------------------------------------------------------

// The closed form meets the four node equations, for element values across
// the parameters' ranges, closed and open leaks, a closed valve and no drive
// resistance at all.
TEST_F(Lungs, StepSolvesTheNodeEquationsExactly) {
  std::mt19937 rng(7);
  auto uniform = [&](double lo, double hi) {
    return (float)std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const float steps[] = {1.0f / 500, 1.0f / 120, 2.0f};          // s
  const float leaks[] = {10.1f, 1e7f};                           // mbar/(l/s)
  const float drives[] = {0.0f, 0.2f, 2.0f, 50000.0f};           // mbar/(l/s)
  for (int i = 0; i < 200; i++) {
    LungModel &m = Lung;
    m.StepLength = steps[i % 3];
    m.ComplianceLeft = uniform(0.00025, 0.2);
    m.ComplianceRight = uniform(0.00025, 0.2);
    m.ResistanceLeft = uniform(0.1, 400);
    m.ResistanceRight = uniform(0.1, 400);
    m.TubeResistance = uniform(0.05, 40);
    m.LeakResistanceTip = leaks[i % 2];
    m.LeakResistanceY = leaks[(i / 2) % 2];
    m.TubingCompliance = uniform(0.0001, 0.02);
    m.TubingResistance = uniform(0.1, 40);
    m.PleuralPressure = uniform(-5, 5);
    m.AlveolarPressureLeft = uniform(-5, 30);
    m.AlveolarPressureRight = uniform(-5, 30);
    m.TubeTipPressure = uniform(-5, 30);
    m.YPiecePressure = uniform(-5, 30);
    float flow = i % 5 == 0 ? uniform(-1, 1) : 0, pressure = uniform(-5, 40);
    float effort = uniform(-10, 10), drive = drives[i % 4];
    double expected[4];
    ReferenceStep(m, flow, pressure, effort, drive, expected);
    LungCoefficients();
    LungStep(flow, pressure, effort, drive);
    float got[4] = {m.AlveolarPressureLeft, m.AlveolarPressureRight, m.TubeTipPressure,
                    m.YPiecePressure};
    for (int k = 0; k < 4; k++) {
      double want = Clamp((float)expected[k], -40, 140);
      ASSERT_NEAR(got[k], want, 1e-4 * (1 + fabs(want))) << "case " << i << " node " << k + 2;
    }
    ASSERT_EQ(m.PleuralPressure, effort);
  }
}

// Node pressures stay within -40..140 mbar whatever the drive and effort.
TEST_F(Lungs, NodePressuresAreClamped) {
  SetLungDrive(200, 0, 0.2f);
  LungSteps(2400);
  for (float p : {Lung.AlveolarPressureLeft, Lung.AlveolarPressureRight, Lung.TubeTipPressure,
                  Lung.YPiecePressure})
    EXPECT_EQ(p, 140);
  LungCoefficients();
  LungStep(0, 0, -60, 2);
  EXPECT_EQ(Lung.PleuralPressure, -40);
}

// SetLungDrive(pressure, flow, resistance) reaches the step as
// LungStep(flow, pressure, effort, resistance).
TEST_F(Lungs, DriveArgumentsReachTheStepInItsOrder) {
  // The same step taken by hand with the arguments in their order must
  // leave the lung exactly where AdvanceLung leaves it; with any two of
  // them swapped it would not (the four values differ).
  LungModel before = Lung;
  MusclePressure = -3;
  SetLungDrive(12, 0.25f, 7);
  AdvanceLung();
  LungModel advanced = Lung;
  Lung = before;
  SetLungDrive(12, 0.25f, 7);
  LungCoefficients();
  LungStep(0.25f, 12, -3, 7);
  EXPECT_EQ(Lung.DrivePressure, advanced.DrivePressure);
  EXPECT_EQ(Lung.DriveFlow, advanced.DriveFlow);
  EXPECT_EQ(Lung.YPiecePressure, advanced.YPiecePressure);
  EXPECT_EQ(Lung.AlveolarPressureLeft, advanced.AlveolarPressureLeft);
  EXPECT_EQ(Lung.AlveolarPressureRight, advanced.AlveolarPressureRight);
  EXPECT_NE(advanced.DriveFlow, 0);
}

// A flow source is reported as it is stated, although the pressure branch
// behind 50000 mbar/(l/s) carries a little extra; the ventilator pressure
// is the Y-piece pressure plus the tubing's drop, and the upstream side
// follows the flow's direction.
TEST_F(Lungs, RespiratorOutputsFollowTheFlowDirection) {
  SetLungDrive(0, 0.5f, 50000);
  LungSteps(30);
  EXPECT_EQ(RespFlow, 0.5f);
  float y = Lung.YPiecePressure;
  AdvanceLung();
  EXPECT_FLOAT_EQ(RespPressure, 0.5f * Lung.TubingResistance + y);
  EXPECT_EQ(UpstreamPressure, RespPressure);
  EXPECT_EQ(DownstreamPressure, Lung.YPiecePressure);
  SetLungDrive(0, 0, 2);
  AdvanceLung();
  ASSERT_LT(RespFlow, 0);
  EXPECT_EQ(UpstreamPressure, Lung.YPiecePressure);
  EXPECT_EQ(DownstreamPressure, RespPressure);
}

TEST_F(Lungs, ResetClearsTheNetworkButNotTheDrive) {
  SetLungDrive(20, 0, 2);
  InspiredO2Fraction = 0.6f;
  LungSteps(100);
  LungReset();
  EXPECT_EQ(Lung.AlveolarPressureLeft, 0);
  EXPECT_EQ(Lung.YPiecePressure, 0);
  EXPECT_EQ(LungO2Fraction, 0.21f);
  EXPECT_EQ(InspiredO2Fraction, 0.21f);
  EXPECT_EQ(DrivePressureSource, 20);
}

// ---------------------------------------------------------------------------
// Elements from the patient parameters
// ---------------------------------------------------------------------------

TEST_F(Lungs, LeakConductancesBecomeResistances) {
  EXPECT_FLOAT_EQ(Lung.LeakResistanceTip, 1e7f);  // 0: practically no leak
  Set(ParLeakTip, 99);
  Set(ParLeakYPiece, 0.2f);
  DeriveLungModel();
  EXPECT_NEAR(Lung.LeakResistanceTip, 10.1, 0.01);
  EXPECT_NEAR(Lung.LeakResistanceY, 5000, 0.1);
}

TEST_F(Lungs, TubingComesFromTheCatalogueAtZeroAndBelow) {
  Set(ParTubingCompliance, -2.3f);
  Set(ParTubingResistance, 17);
  DeriveLungModel();
  EXPECT_EQ(Lung.TubingResistance, 0.64f);  // Ulmer System
  EXPECT_EQ(Lung.TubingCompliance, 0.0003f);
  Set(ParTubingCompliance, 2.5f);
  DeriveLungModel();
  EXPECT_EQ(Lung.TubingResistance, 17);
  EXPECT_FLOAT_EQ(Lung.TubingCompliance, 0.0025f);
}

// From a fixed 0.05 mbar/(l/s) to catalogue entry 0 (ID 1.7), whose
// resistance then follows the flow through it.
TEST_F(Lungs, TubeResistanceBecomesFlowDependentAtZero) {
  Set(ParTubeResistance, 0.05f);
  DeriveLungModel();
  EXPECT_EQ(Lung.TubeResistance, 0.05f);
  Set(ParTubeResistance, 0);
  DeriveLungModel();
  EXPECT_NEAR(Lung.TubeResistance, TubeCatalogue[0].K1, 1e-3);  // no flow yet
  SetLungDrive(20, 0, 2);
  AdvanceLung();
  EXPECT_GT(Lung.TubeResistance, TubeCatalogue[0].K1 + 1);
}

// Pediatric mode halves the clock and doubles the step; each change of the
// step clears the measurement.
TEST_F(Lungs, PediatricModeHalvesSpeedAndDoublesTheStep) {
  EXPECT_FLOAT_EQ(SimSpeedFactor(), 1.4f);
  EXPECT_FLOAT_EQ(Lung.StepLength, 1.0f / 120);
  MeasBreathCount = 5;
  Set(ParPediatricMode, 1);
  DeriveLungModel();
  EXPECT_FLOAT_EQ(SimSpeedFactor(), 0.7f);
  EXPECT_FLOAT_EQ(Lung.StepLength, 2.0f / 120);
  EXPECT_EQ(MeasBreathCount, 0);
  MeasBreathCount = 5;
  DeriveLungModel();
  EXPECT_EQ(MeasBreathCount, 5);  // no change, no reset
  Set(ParPediatricMode, 0);
  DeriveLungModel();
  EXPECT_FLOAT_EQ(SimSpeedFactor(), 1.4f);
  EXPECT_FLOAT_EQ(Lung.StepLength, 1.0f / 120);
  EXPECT_EQ(MeasBreathCount, 0);
}

// ---------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------

TEST_F(Lungs, SetValueClampsAndTruncatesToTheStep) {
  struct Case {
    int parameter;
    float value, expected;
  };
  const Case cases[] = {
      {ParComplianceLeft, 250, 200},      // above the maximum
      {ParComplianceLeft, 0.1f, 0.25f},   // below the minimum: a neonate's lung
      {ParComplianceLeft, 33.39f, 33.35f},// toward zero to a multiple of 0.05
      {ParComplianceLeft, 0.69f, 0.65f},
      {ParResistanceLeft, 500, 400},      // above the maximum
      {ParResistanceLeft, 399.99f, 399.95f},
      {ParTubeResistance, -13.57f, -13.55f},
      {ParSpontInspTime, 1.999f, 1.99f},
      {ParSamplingFrequency, 0, 1},
      {ParSimulationSpeed, 1.4f, 1.4f},
      {ParSpontInspPressure, -1.93f, -1.9f},
  };
  for (const Case &c : cases) {
    SetParameterValue(c.parameter, c.value);
    EXPECT_FLOAT_EQ(GetParameterValue(c.parameter), c.expected)
        << PatientParameters[c.parameter].name << " set to " << c.value;
  }
}

// Below 2 ml/mbar a lung compliance's live field moves by 0.05 ml/mbar a
// pixel, above it by 0.2 as it always did; a drag that began with either
// step may cross 2 ml/mbar and go on.
TEST_F(Lungs, ComplianceFieldsMoveFinelyNearTheLowEnd) {
  struct Case {
    float from, pixels;  // value at the press, movement
    float value, step;   // after the movement: value, step of the next drag
  };
  const Case cases[] = {
      {20, -95, 1.0f, 0.05f},     // down into the fine range at the coarse step
      {1.0f, 30, 2.5f, 0.2f},     // up out of it at the fine step, not held at 2
      {0.5f, -10, 0.25f, 0.05f},  // the smallest lung
      {200, 1, 200, 0.2f},
  };
  for (const Case &c : cases) {
    SetParameterValue(ParComplianceLeft, c.from);
    float step = PatientParameters[ParComplianceLeft].step;  // read at the press
    float v = GetParameterValue(ParComplianceLeft);
    int direction = c.pixels < 0 ? -1 : 1;
    for (int px = 0; px < fabsf(c.pixels); px++) {
      SetParameterValue(ParComplianceLeft, v + direction * step);
      v = GetParameterValue(ParComplianceLeft);
    }
    EXPECT_NEAR(v, c.value, 1e-4) << "from " << c.from;
    EXPECT_EQ(PatientParameters[ParComplianceLeft].step, c.step) << "from " << c.from;
  }
}

// A value that is no number never reaches the patient: every parameter
// keeps its value (the clamps cannot order NaN).
TEST_F(Lungs, NonFiniteValuesLeaveEveryParameterAsItWas) {
  for (int k = 0; k < PARAMETER_COUNT; k++) {
    float v = PatientParameters[k].value;
    for (float bad : {NAN, INFINITY, -INFINITY}) {
      SetParameterValue(k, bad);
      EXPECT_EQ(PatientParameters[k].value, v) << PatientParameters[k].name << " set to " << bad;
    }
  }
}

// Setting a value to itself must not move it: 1.4 / 0.1 is 13.9999995 in
// floats, and plain truncation would make a speed of 1.4 into 1.3.
TEST_F(Lungs, SettingEveryDefaultAgainLeavesItUnchanged) {
  for (int k = 0; k < PARAMETER_COUNT; k++) {
    float v = PatientParameters[k].value;
    SetParameterValue(k, v);
    EXPECT_EQ(PatientParameters[k].value, v) << PatientParameters[k].name;
  }
}

TEST_F(Lungs, DefaultsAreRestoredAsSaved) {
  Set(ParComplianceLeft, 50);
  SaveParameterDefaults();
  Set(ParComplianceLeft, 80);
  Set(ParResistanceRight, 3);
  RestoreParameterDefaults();
  EXPECT_EQ(GetParameterValue(ParComplianceLeft), 50);
  EXPECT_EQ(GetParameterValue(ParResistanceRight), 10);
  memcpy(PatientParameters, StartTable(), sizeof PatientParameters);
  SaveParameterDefaults();
}

TEST_F(Lungs, NamesAndUnitsComeFromTheLanguageFile) {
  EXPECT_STREQ(PatientParameters[ParLeakTip].name, "conductance leak. tip of et-tube");
  EXPECT_STREQ(PatientParameters[ParPediatricMode].name, "Pediatric Mode");
  EXPECT_STREQ(PatientParameters[ParLeakTip].unit, "(ml/s)/mbar");
  EXPECT_STREQ(PatientParameters[ParSamplingFrequency].unit, "/sec");
  EXPECT_STREQ(PatientParameters[ParSpontaneous].unit, "1");
  EXPECT_STREQ(PatientParameters[ParBreath].unit, "8");
  EXPECT_EQ(FindParameter("compliance left lung"), ParComplianceLeft);
  EXPECT_EQ(FindParameter("ParSimulationSpeed"), ParSimulationSpeed);
  EXPECT_EQ(FindParameter("lung"), -1);
}

TEST_F(Lungs, TextFormsOfTheLiveFields) {
  struct Case {
    int parameter;
    float value;
    const char *text;
  };
  const Case cases[] = {
      {ParSpontaneous, 1, "on "},
      {ParBreath, 0, "off"},
      {ParTubeResistance, -13.5f, " ID 8.0 (Ch 34)"},
      {ParTubeResistance, 3.2f, "            3.2"},
      {ParTubingCompliance, -2.3f, "       Ulmer System"},
      {ParComplianceLeft, 20, " 20.0"},
      {ParComplianceLeft, 0.25f, " 0.25"},  // a neonate's lung: two decimals
      {ParSpontInspTime, 1.5f, "1.50"},
      {ParSamplingFrequency, 120, " 120"},
  };
  char text[64];
  for (const Case &c : cases) {
    Set(c.parameter, c.value);
    FormatParameter(c.parameter, text, sizeof text);
    EXPECT_STREQ(text, c.text) << PatientParameters[c.parameter].name;
  }
}
