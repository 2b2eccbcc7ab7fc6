// What a clinician reads off the Servo Ventilator 900C, through scripted
// runs of the whole program: the breath rate after a start and without
// breaths, one mandatory breath per SIMV cycle, tidal volumes against the
// equation of motion (down to a neonate), the peak pressure through a long
// expiration, and the delivered rate against the set one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripted.h"

namespace {
// Columns of the sample record.
constexpr int COL_TIME = 0, COL_PHASE = 3, COL_LUNG_VOLUME = 6, COL_STEP_FLAG = 47;
constexpr int PHASE_MANDATORY = 9;

using Row = std::vector<double>;

std::vector<Row> ReadCurves(const std::string &file) {
  std::vector<Row> rows;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Row r;
    double x;
    while (fields >> x) r.push_back(x);
    if (r.size() == 48) rows.push_back(r);
  }
  return rows;
}

// Several dumps of the last 1000 steps, joined: each row once, in time order.
std::vector<Row> JoinCurves(const std::vector<std::string> &files) {
  std::vector<Row> all;
  for (const std::string &f : files)
    for (const Row &r : ReadCurves(f))
      if (all.empty() || r[COL_TIME] > all.back()[COL_TIME] + 1e-4) all.push_back(r);
  return all;
}

double Value(const ScriptResult &r, const std::string &name) {
  auto it = r.values.find(name);
  return it == r.values.end() ? NAN : atof(it->second.c_str());
}
}  // namespace

// ------------------------------------------------------------ breath rate

// At the start values (volume control, 12/min) the rate reads 12 from the
// first breaths on; the time from the start to the first inspiration is no
// breath period.
TEST(MeasuredValues, RateAfterTheStart) {
  ScriptResult r = RunScript("rate-start",
                             "start 9 e\n"
                             "wait 15\nprint MeasFrequency\n"
                             "wait 35\nprint MeasBreathCount MeasFrequency\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NEAR(Value(r, "MeasFrequency"), 12, 0.05) << "at 50 s";
  EXPECT_GE(Value(r, "MeasBreathCount"), 9);
  std::istringstream lines(r.out);
  std::string name;
  double at15;
  lines >> name >> at15;
  EXPECT_NEAR(at15, 12, 0.05) << "at 15 s";
}

// Pressure support of a patient who does not breathe: no rate once 20 s
// have passed without an inspiration, as there is no minute volume.
TEST(MeasuredValues, ApnoeicPressureSupportReadsNoRate) {
  ScriptResult r = RunScript("rate-apnoea",
                             "start 9 e\n"
                             "set Knob_Mode_of_Ventilation 0\n"
                             "set Knob_insp._Press._Level 10\n"
                             "set Knob_Parameters 7\n"
                             "wait 25\n"
                             "print MeasFrequency MeasMinuteVolumeExp Digital_Display\n"
                             "wait 60\n"
                             "print MeasFrequency\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "MeasFrequency"), 0);
  EXPECT_EQ(Value(r, "MeasMinuteVolumeExp"), 0);
  EXPECT_EQ(Value(r, "Digital_Display"), 0);
}

// The delivered rate over a minute is the set rate: a cycle lasts its set
// period, not two steps more.
TEST(MeasuredValues, DeliveredRateIsTheSetRate) {
  for (int rate : {12, 60, 120}) {
    // At speed 1 a minute of the script is a simulated minute.
    std::string script = "start 9 e\nparam ParSimulationSpeed 1\nset Knob_Breaths/min " +
                         std::to_string(rate) + "\nwait 20\nprint MeasBreathCount\nwait 60\n"
                         "print MeasBreathCount MeasFrequency\n";
    ScriptResult r = RunScript("rate-" + std::to_string(rate), script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string name;
    double before;
    lines >> name >> before;
    EXPECT_EQ(Value(r, "MeasBreathCount") - before, rate) << rate << "/min: breaths in a minute";
    EXPECT_NEAR(Value(r, "MeasFrequency"), rate, rate * 0.001) << rate << "/min";
  }
}

// ------------------------------------------------------------------- SIMV

// SIMV 4/min, CMV 12/min, a patient breathing at 20/min of his own: each
// SIMV cycle of 15 s gives exactly one mandatory breath, the first of the
// patient's breaths in it; the others are supported (mode 4) or his own
// (mode 5). Two minutes of the sample record (1000 steps, 8.3 s), dumped
// every 8 s.
TEST(MeasuredValues, SimvGivesOneMandatoryBreathPerCycle) {
  for (int mode : {4, 5}) {
    std::string script =
        "start 9 e\n"
        "set Knob_Mode_of_Ventilation " + std::to_string(mode) + "\n"
        "set Knob_SIMV_Breaths/min 4\n"
        "set Knob_insp._Press._Level 10\n"
        "set Knob_Trig._Sensitivity -0.5\n"
        "param ParSpontaneous 1\n"
        "param ParSpontInspTime 1\n"
        "param ParSpontExpTime 2\n"
        "param ParSpontInspPressure 10\n"
        "param ParSimulationSpeed 1\n"  // 8 s of script, 8 s of the 8.3 s recorded
        "wait 10\n";
    std::vector<std::string> files;
    for (int k = 0; k < 15; k++) {
      std::string f = "simv" + std::to_string(mode) + "-" + std::to_string(k) + ".dat";
      script += "wait 8\ndump-curves " + f + "\n";
      files.push_back(f);
    }
    ScriptResult r = RunScript("simv" + std::to_string(mode), script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<Row> rows = JoinCurves(files);
    ASSERT_GT(rows.size(), 14000u);  // 2 minutes of 120 steps a second
    // SIMV cycles begin where the step flag falls from 1 (after the
    // mandatory window) to 0 (inside the next one).
    std::vector<int> perCycle;
    int mandatory = 0, total = 0;
    bool cycleSeen = false;
    for (size_t i = 1; i < rows.size(); i++) {
      if (rows[i - 1][COL_STEP_FLAG] == 1 && rows[i][COL_STEP_FLAG] == 0) {
        if (cycleSeen) perCycle.push_back(mandatory);
        cycleSeen = true;
        mandatory = 0;
      }
      if (rows[i][COL_PHASE] == PHASE_MANDATORY && rows[i - 1][COL_PHASE] != PHASE_MANDATORY) {
        mandatory++;
        total++;
      }
    }
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    EXPECT_NEAR(total, 8, 1) << "mandatory breaths in two minutes at SIMV 4/min";
    ASSERT_GE(perCycle.size(), 6u);
    for (size_t k = 0; k < perCycle.size(); k++) EXPECT_EQ(perCycle[k], 1) << "SIMV cycle " << k;
  }
}

// ---------------------------------------------------------------- volumes

// Pressure control, PEEP and level as set. With a fixed tube (0.05
// mbar/(l/s)) the time constant is tau = R C, R the airway resistance of
// both lungs in parallel and the series resistances (tube, tubing 0.1, open
// valve 0.2 mbar/(l/s)), and the lungs swing C dP (1 - e^(-Ti/tau)). With
// the catalogue tube of the start values (ID 8.0) the resistance follows
// the flow and the lungs' swing is read from the record. Either way the
// ventilator delivers the lungs' swing and fills the tubing (0.1 ml/mbar);
// both volumes shown match that within 1 %, at the default sampling
// frequency, at 20 samples/s, and for a neonate (C 1 ml/mbar, R 100) with
// the default and the pediatric step.
TEST(MeasuredValues, PressureControlVolumesFollowTheEquationOfMotion) {
  struct Case {
    float compliance, resistance;  // both lungs: ml/mbar, mbar/(l/s)
    float level, peep;             // mbar
    int samplesPerSecond, pediatric;
    float tube;                    // ParTubeResistance: > 0 fixed, <= 0 catalogue
  };
  const Case cases[] = {
      {20, 5, 25, 0, 120, 0, 0.05f}, {20, 5, 25, 0, 20, 0, 0.05f},
      {20, 5, 25, 0, 120, 0, -13.5f}, {20, 5, 25, 0, 20, 0, -13.5f},
      {1, 100, 15, 5, 120, 0, 0.05f}, {1, 100, 15, 5, 120, 1, 0.05f},
  };
  const double tubing = 0.1, series = 0.05 + 0.1 + 0.2, ti = 1.25;  // ml/mbar, mbar/(l/s), s
  for (const Case &c : cases) {
    char script[1024];
    snprintf(script, sizeof script,
             "start 9 e\n"
             "param ParComplianceLeft %g\nparam ParComplianceRight %g\n"
             "param ParResistanceLeft %g\nparam ParResistanceRight %g\n"
             "param ParTubeResistance %g\nparam ParTubingCompliance 0.1\n"
             "param ParTubingResistance 0.1\nparam ParSpontInspPressure 0\n"
             "param ParSamplingFrequency %d\nparam ParPediatricMode %d\n"
             "set Knob_Mode_of_Ventilation 1\n"
             "set Knob_insp._Press._Level %g\nset Knob_PEEP %g\n"
             "wait 30\n"
             "print MeasTidalVolumeInsp MeasTidalVolumeExp\n"
             "dump-curves pc.dat\n",
             c.compliance / 2, c.compliance / 2, c.resistance * 2, c.resistance * 2, c.tube,
             c.samplesPerSecond, c.pediatric, c.level, c.peep);
    ScriptResult r = RunScript("pc", script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    SCOPED_TRACE(testing::Message() << "C " << c.compliance << ", R " << c.resistance << ", "
                                    << c.samplesPerSecond << "/s"
                                    << (c.pediatric ? ", pediatric" : "") << ", tube " << c.tube);
    std::vector<Row> rows = ReadCurves("pc.dat");
    ASSERT_FALSE(rows.empty());
    double lo = 1e9, hi = -1e9;
    for (const Row &row : rows) {
      lo = std::min(lo, row[COL_LUNG_VOLUME] * 1000);
      hi = std::max(hi, row[COL_LUNG_VOLUME] * 1000);
    }
    double lungSwing = hi - lo;  // ml
    if (c.tube > 0) {
      double tau = (c.resistance + series) * c.compliance * 0.001;  // s
      double analytic = c.compliance * c.level * (1 - exp(-ti / tau));
      EXPECT_NEAR(lungSwing, analytic, analytic * 0.01) << "the lungs' own swing";
    }
    double delivered = lungSwing + tubing * c.level;
    EXPECT_NEAR(Value(r, "MeasTidalVolumeInsp") * 1000, delivered, delivered * 0.01);
    EXPECT_NEAR(Value(r, "MeasTidalVolumeExp") * 1000, delivered, delivered * 0.01);
  }
}

// ---------------------------------------------------------- peak pressure

// 6/min, PEEP 10, pressure level 15 above it: through the whole 10 s cycle,
// its 7.5 s of expiration included, the peak reads 25, never PEEP. The
// sampling frequency of 100/s makes the 1000 recorded steps one cycle.
TEST(MeasuredValues, PeakIsHeldThroughALongExpiration) {
  ScriptResult r = RunScript("peak",
                             "start 9 e\n"
                             "param ParSamplingFrequency 100\n"
                             "set Knob_Mode_of_Ventilation 1\n"
                             "set Knob_Breaths/min 6\n"
                             "set Knob_PEEP 10\n"
                             "set Knob_insp._Press._Level 15\n"
                             "wait 40\n"
                             "dump-curves peak.dat\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<Row> rows = ReadCurves("peak.dat");
  ASSERT_EQ(rows.size(), 1000u);
  const int COL_PEAK = 35;
  for (const Row &row : rows) ASSERT_NEAR(row[COL_PEAK], 25, 0.1) << "at " << row[COL_TIME] << " s";
}
