// The simulation step: the patient's own breathing, the single breath, the
// resuscitation patterns, the sample record, pacing against the clock, no
// allocation per step, and a day of random settings without a non-finite
// value.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>

#include "allocation_counter.h"
#include "patient_fixture.h"
#include "scripted.h"

namespace {
constexpr float H = 1.0f / 120;  // default step, s

// A stand-in ventilator: pressure control at 15/min, 1 s inspiration at
// 20 mbar, PEEP 5 mbar.
void PressureControl() {
  if (CycleTime() >= 4) CycleRestart(0);
  bool inspiration = CycleTime() < 1;
  VentPhase = inspiration ? 6 : 2;
  SetLungDrive(inspiration ? 20 : 5, 0, inspiration ? 0.2f : 2);
}

// Steps until the patient's breath clock restarts; returns the simulated
// time of the restart.
float NextEffortStart() {
  for (;;) {
    float before = BreathTime();
    PatientTest::Step();
    if (BreathTime() < before) return SimTime();
  }
}

bool Finite(float x) { return std::isfinite(x); }
}  // namespace

using Simulation = PatientTest;

// ---------------------------------------------------------------------------
// The patient's own breathing
// ---------------------------------------------------------------------------

// Inspiration 1.5 s, expiration 4.5 s, 5 mbar: an effort every 6.0 s that
// pulls -5 mbar at half the inspiration and nothing after it. Through an
// open airway the patient draws gas in, then breathes it out.
TEST_F(Simulation, SpontaneousBreathingEverySixSeconds) {
  Set(ParSpontaneous, 1);
  SetLungDrive(0, 0, 2);
  float start = NextEffortStart();
  for (int breath = 0; breath < 4; breath++) {
    float peak = 0, flowIn = 0, flowOut = 0;
    float next = start;
    while (next == start) {
      Step();
      float t = BreathTime();
      if (fabsf(t - 0.75f) < H / 2) {
        EXPECT_NEAR(MusclePressure, -5, 0.01) << "at 0.75 s";
      }
      if (t > 1.5f + H && t < 6.0f - H) {
        ASSERT_EQ(MusclePressure, 0) << "at " << t << " s";
      }
      peak = std::min(peak, MusclePressure);
      flowIn = std::max(flowIn, RespFlow);
      flowOut = std::min(flowOut, RespFlow);
      if (t < H / 2) next = SimTime();
    }
    EXPECT_NEAR(next - start, 6.0, 1.5 * H) << "breath " << breath;
    EXPECT_NEAR(peak, -5, 0.01);
    EXPECT_GT(flowIn, 0.05);   // l/s towards the patient
    EXPECT_LT(flowOut, -0.05);
    start = next;
  }
}

// A press of "breath" during an inspiration is consumed without effect; 2 s
// after an effort began it starts a new one at once.
TEST_F(Simulation, SingleBreathOnlyOutsideAnInspiration) {
  SetLungDrive(0, 0, 2);
  Steps(60);  // 0.5 s into the effort every reset starts
  Set(ParBreath, 1);
  Step();
  EXPECT_EQ(GetParameterValue(ParBreath), 0);
  EXPECT_NEAR(BreathTime(), 61 * H, 1e-3);
  while (BreathTime() < 2) Step();
  EXPECT_EQ(MusclePressure, 0);
  Set(ParBreath, 1);
  Step();
  EXPECT_EQ(GetParameterValue(ParBreath), 0);
  EXPECT_LT(BreathTime(), 1e-3);
  Step();
  EXPECT_LT(MusclePressure, 0);
}

// Negative inspiratory pressures with spontaneous breathing on press the
// chest 80 times a minute: 0..60 mbar above -1, -20..60 mbar at -1 and
// below. Without spontaneous breathing the same values give one small
// positive pulse after a reset.
TEST_F(Simulation, ResuscitationPatterns) {
  struct Case {
    float level;
    float low, high;  // mbar
  };
  SetLungDrive(0, 0, 2);
  Set(ParSpontaneous, 1);
  for (Case c : {Case{-0.5f, 0, 60}, Case{-1.5f, -20, 60}}) {
    Set(ParSpontInspPressure, c.level);
    float low = 1e9f, high = -1e9f;
    int compressions = 0;
    float previous = MusclePressure;
    for (int i = 0; i < 60 * 120; i++) {
      Step();
      low = std::min(low, MusclePressure);
      high = std::max(high, MusclePressure);
      float middle = (c.low + c.high) / 2;
      if (previous < middle && MusclePressure >= middle) compressions++;
      previous = MusclePressure;
    }
    EXPECT_NEAR(low, c.low, 1) << c.level;
    EXPECT_NEAR(high, c.high, 1) << c.level;
    EXPECT_NEAR(compressions, 80, 1) << c.level;
  }
  Set(ParSpontaneous, 0);
  for (float level : {-0.5f, -1.5f}) {
    Set(ParSpontInspPressure, level);
    SimClockReset();
    DeriveLungModel();
    float high = 0;
    for (int i = 0; i < 6 * 120; i++) {
      Step();
      ASSERT_GE(MusclePressure, 0);
      high = std::max(high, MusclePressure);
      if (BreathTime() > 1.5f) {
        ASSERT_EQ(MusclePressure, 0);
      }
    }
    EXPECT_NEAR(high, -level, 0.01);
  }
}

// ---------------------------------------------------------------------------
// The sample record
// ---------------------------------------------------------------------------

// Each row holds the state before its step: the node pressures and the
// ventilator's flow the step started from.
TEST_F(Simulation, RowsRecordTheStateBeforeTheStep) {
  VentilatorStepSlot = PressureControl;
  Steps(50);
  LungModel before = Lung;
  float flow = RespFlow, pressure = RespPressure;
  Step();
  const ValueArray &s = *CurveSamples;
  EXPECT_EQ(s.GetCurrent(18), before.AlveolarPressureLeft);
  EXPECT_EQ(s.GetCurrent(23), before.YPiecePressure);
  EXPECT_EQ(s.GetCurrent(24), before.PleuralPressure);
  EXPECT_EQ(s.GetCurrent(17), flow);
  EXPECT_EQ(s.GetCurrent(26), pressure);
  EXPECT_NE(Lung.AlveolarPressureLeft, before.AlveolarPressureLeft);
}

// A thousand steps fill the ring once. Every row obeys the network: the
// flow through the tube is the flow into both lungs plus the tip leak
// (Kirchhoff at the tube tip), the volumes add up, time advances by one
// step per row, and the resuscitation cycle time stays within 0..0.75 s.
TEST_F(Simulation, ThousandRowsObeyTheNetwork) {
  Set(ParTubeResistance, 3);  // fixed: the tip equation holds row by row
  Set(ParLeakTip, 5);
  DeriveLungModel();
  VentilatorStepSlot = PressureControl;
  int row = CurveSamples->CurrentRow();
  Steps(1000);
  const ValueArray &s = *CurveSamples;
  EXPECT_EQ(s.CurrentRow(), row);
  bool wrapped = false;
  for (int i = 2; i <= 1000; i++) {
    int r = (s.CurrentRow() + i) % 1000, q = (r + 999) % 1000;
    float tubeFlow = s.Get(r, 16), lungFlow = s.Get(r, 11), leak = s.Get(r, 13);
    ASSERT_NEAR(tubeFlow, lungFlow + leak, 1e-4 + 1e-4 * fabsf(tubeFlow)) << "row " << r;
    ASSERT_NEAR(s.Get(r, 6), s.Get(r, 4) + s.Get(r, 5), 1e-6);
    ASSERT_NEAR(s.Get(r, 0) - s.Get(q, 0), H, 1e-4) << "row " << r;
    ASSERT_GE(s.Get(r, 45), 0);
    ASSERT_LT(s.Get(r, 45), 0.7501f);
    if (s.Get(r, 45) < s.Get(q, 45)) wrapped = true;
    ASSERT_EQ(s.Get(r, 3), s.Get(r, 2) < 1 ? 6 : 2) << "phase of the stand-in ventilator";
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(Simulation, CurveDumpWritesOldestRowFirst) {
  VentilatorStepSlot = PressureControl;
  Steps(1200);
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  WriteCurveSamples(f);
  rewind(f);
  int lines = 0, fields = 0;
  float first = 0, last = 0, t;
  char c;
  while (fscanf(f, "%g%c", &t, &c) == 2) {
    if (fields == 0 && lines == 0) first = t;
    if (fields == 0) last = t;
    fields++;
    if (c == '\n') {
      ASSERT_EQ(fields, 48) << "line " << lines;
      fields = 0;
      lines++;
    }
  }
  fclose(f);
  EXPECT_EQ(lines, 1000);
  // "%g" keeps six digits.
  EXPECT_NEAR(last - first, 999 * H, 2e-5 * SimTime());
  EXPECT_NEAR(last, SimTime(), 1e-5 * SimTime());
}

// ---------------------------------------------------------------------------
// Pacing and cost
// ---------------------------------------------------------------------------

// 120 steps per simulated second at speed 1.4: 168 steps per real second.
// Without a step length nothing runs (and nothing hangs).
TEST_F(Simulation, DueStepsFollowTheClock) {
  int row = CurveSamples->CurrentRow();
  for (int frame = 0; frame < 100; frame++) {
    PlatformAdvanceVirtualClock(10);
    RunDueSteps();
  }
  EXPECT_NEAR((CurveSamples->CurrentRow() - row + 1000) % 1000, 168, 1);
  Lung.StepLength = 0;
  PlatformAdvanceVirtualClock(500);
  float t = SimTime();
  RunDueSteps();
  EXPECT_EQ(SimTime(), t);
}

// The frame's step loop after thirty simulated days (the clock moved on
// without steps): the simulation keeps its speed at the sampling
// frequencies and speeds from the slowest to the fastest, with and without
// pediatric mode. The cycle clock, which reads short intervals, counts the
// simulated time the frames ran.
TEST_F(Simulation, SpeedHoldsAfterThirtySimulatedDays) {
  struct Case {
    float frequency, speed;  // /s, x
    int pediatric;
  };
  const Case cases[] = {{1, 0.1f, 0},  {20, 1.4f, 0}, {120, 1.4f, 0}, {120, 20, 0},
                        {500, 1.4f, 0}, {500, 20, 0}, {120, 1.4f, 1}, {500, 20, 1}};
  SimTimeSkip(30 * 86400.0);
  for (const Case &c : cases) {
    Set(ParSamplingFrequency, c.frequency);
    Set(ParSimulationSpeed, c.speed);
    Set(ParPediatricMode, (float)c.pediatric);
    DeriveLungModel();
    RunDueSteps();
    CycleRestart(0);
    const int frames = 200;  // 2 s of real time
    for (int frame = 0; frame < frames; frame++) {
      PlatformAdvanceVirtualClock(10);
      RunDueSteps();
    }
    float speed = c.speed * (c.pediatric ? 0.5f : 1.0f);
    EXPECT_NEAR(CycleTime(), frames * 0.01f * speed, Lung.StepLength * 1.01f)
        << c.frequency << "/s, speed " << c.speed << (c.pediatric ? ", pediatric" : "");
  }
}

TEST_F(Simulation, StepsAllocateNothing) {
  VentilatorStepSlot = PressureControl;
  Set(ParSpontaneous, 1);
  Steps(10);
  Allocations = 0;
  Counting = true;
  Steps(10000);
  Counting = false;
  EXPECT_EQ(Allocations, 0);
}

// ---------------------------------------------------------------------------
// A day of random settings
// ---------------------------------------------------------------------------

namespace {
std::mt19937 SoakRandom;

float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(SoakRandom); }

// Each 4 s cycle the stand-in ventilator picks a drive: pressure control,
// volume control, a closed valve or an open airway, and an O2 setting.
void RandomVentilator() {
  static int kind = 0;
  static float level = 0, peep = 0;
  if (CycleTime() >= 4) {
    CycleRestart(0);
    kind = SoakRandom() % 4;
    level = Uniform(0, 1.5f);
    peep = Uniform(0, 20);
    InspiredO2Fraction = Uniform(0.21f, 1);
  }
  bool inspiration = CycleTime() < 1.2f;
  VentPhase = inspiration ? 6 : 2;
  if (!inspiration) SetLungDrive(peep, 0, RespFlow > 0 ? 50000 : 2);
  else if (kind == 0) SetLungDrive(peep + 40 * level, 0, 0.2f);
  else if (kind == 1) SetLungDrive(0, level, 50000);
  else if (kind == 2) SetLungDrive(peep, 0, 50000);
  else SetLungDrive(0, 0, 2);
}

void RandomParameterChange() {
  int k = SoakRandom() % PARAMETER_COUNT;
  const PatientParameter &p = PatientParameters[k];
  // Sampling frequencies log-uniform, as a trainee's choices spread.
  float v = k == ParSamplingFrequency ? expf(Uniform(0, logf(p.maximum))) : Uniform(p.minimum, p.maximum);
  SetParameterValue(k, v);
}
}  // namespace

// 24 simulated hours, a parameter changed within its limits every few
// seconds, the occasional reset: no output and no sample column ever holds
// a NaN or an infinity.
TEST_F(Simulation, DayOfRandomSettingsStaysFinite) {
  SoakRandom.seed(1993);
  VentilatorStepSlot = RandomVentilator;
  const ValueArray &s = *CurveSamples;
  long steps = 0;
  // Simulated time never goes back: other cases may have moved it on.
  const float start = SimTime();
  // Half a simulated second per frame: 172800 frames unless the clock
  // stalls (a float clock stops resolving steps of a few ms after 18 h).
  for (int frame = 0; frame < 400000 && SimTime() - start < 86400; frame++) {
    int r = SoakRandom() % 4000;
    if (r < 200) RandomParameterChange();
    if (r == 0) {  // a reset, as the main loop makes it
      SimClockReset();
      RestoreParameterDefaults();
      LungReset();
      MeasurementReset(Lung.StepLength);
    }
    DeriveLungModel();
    PlatformAdvanceVirtualClock((int)(500 / SimSpeedFactor()) + 1);
    int row = s.CurrentRow();
    RunDueSteps();
    int written = (s.CurrentRow() - row + SAMPLE_ROWS) % SAMPLE_ROWS;
    steps += written;
    for (int i = 0; i < written; i++) {
      int q = (row + 1 + i) % SAMPLE_ROWS;
      for (int c = 0; c < SAMPLE_COLUMNS; c++)
        ASSERT_TRUE(Finite(s.Get(q, c))) << "column " << c << " at " << s.Get(q, 0) << " s";
    }
    const float outputs[] = {RespFlow, RespPressure, UpstreamPressure, DownstreamPressure,
                             LungO2Fraction, Lung.TubeResistance, Lung.PleuralPressure,
                             Lung.AlveolarPressureLeft, Lung.AlveolarPressureRight,
                             Lung.TubeTipPressure, Lung.YPiecePressure, MeasPeakFlow,
                             MeasResistance, MeasCompliance, MeasFrequency, MeasMinuteVolumeExp};
    for (float x : outputs) ASSERT_TRUE(Finite(x)) << "at " << SimTime() << " s";
  }
  EXPECT_GE(SimTime() - start, 86400);
  EXPECT_GT(steps, 3000000);  // log-uniform frequencies: about 55 steps per second
}

// ---------------------------------------------------------------------------
// Scripted runs of the whole program
// ---------------------------------------------------------------------------

namespace {
std::string ReadFile(const std::string &name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char *const PatientScript =
    "start 9 e\n"
    "param \"compliance left lung\" 33.39\n"
    "param ParSpontaneous 1\n"
    "param ParSamplingFrequency 100\n"
    "wait 15\n"
    "print ParComplianceLeft ParSpontaneous StepLength MeasBreathCount\n"
    "dump-curves curves.dat\n";
}  // namespace

// Parameters by their English names or index names, set as a live field
// sets them; the sample record dumped oldest row first, 48 columns, one
// step apart; the same script gives the same record.
TEST(PatientScript, ParametersAndTheSampleRecord) {
  ScriptResult r = RunScript("patient", PatientScript);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["ParComplianceLeft"], "33.35");
  EXPECT_EQ(r.values["ParSpontaneous"], "1");
  EXPECT_EQ(r.values["StepLength"], "0.01");
  EXPECT_GE(atoi(r.values["MeasBreathCount"].c_str()), 1);
  std::string first = ReadFile("curves.dat");
  std::istringstream lines(first);
  std::string line;
  int rows = 0;
  double previous = -1;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    double t, x;
    int n = 1;
    fields >> t;
    while (fields >> x) n++;
    ASSERT_EQ(n, 48) << "row " << rows;
    if (previous >= 0) {
      ASSERT_NEAR(t - previous, 0.01, 1e-3) << "row " << rows;
    }
    previous = t;
    rows++;
  }
  EXPECT_EQ(rows, 1000);
  ASSERT_EQ(RunScript("patient", PatientScript).exitCode, 0);
  EXPECT_EQ(ReadFile("curves.dat"), first) << "the same script, the same record";
}

TEST(PatientScript, UnknownParameterEndsTheScript) {
  ScriptResult r = RunScript("patient-unknown", "start 9 e\nparam \"left lung\" 3\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}
