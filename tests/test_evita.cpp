// The EVITA-2 model: knob conversions, mode selection by the mode keys,
// and the breath generator of every mode against the physics of the
// patient. The model runs on the fixture panel (tests/fixtures/evita/ee.pel:
// the 78 elements with the ranges of the real panel) with the real menu
// file, lung, measurement, clocks, menu engine and screen; each pass is a
// main-loop pass of 10 ms on the virtual clock. Scripted runs of the whole
// program with the real panel close the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "elements.h"
#include "registry.h"
#include "evita.h"
#include "info_line.h"
#include "lung.h"
#include "measurement.h"
#include "panel.h"
#include "scripted.h"
#include "run_state.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "uitest.h"
#include "util.h"
#include "ventilator_fixture.h"

using namespace evita;

namespace {
// What the breath generator did in one simulation step.
struct StepRecord {
  float time;  // s of simulated time
  int phase;
  int flag;    // VentStepFlag
  float driveFlow, drivePressure, driveResistance;
  float respFlow, respPressure;  // after the step
  float peakFlow;                // PeakInspFlow after the step, l/s
};
std::vector<StepRecord> Log;

// The lung runs after the ventilator's step; the record is completed with
// its outputs at the next step.
void RecordingStep() {
  if (!Log.empty()) {
    Log.back().respFlow = RespFlow;
    Log.back().respPressure = RespPressure;
  }
  evita::VentilatorStep();
  Log.push_back({SimTime(), VentPhase, VentStepFlag, DriveFlowSource, DrivePressureSource,
                 DriveResistance, 0, 0, State.PeakInspFlow});
}

// A run of consecutive steps in one phase, ended before the log ends.
struct Segment {
  float start, end;  // s
  float volume;      // l delivered by the flow source
  float peakPressure;
};
std::vector<Segment> Segments(int phase) {
  std::vector<Segment> out;
  float dt = Lung.StepLength;
  for (size_t i = 0; i < Log.size(); i++) {
    if (Log[i].phase != phase) continue;
    if (i == 0 || Log[i - 1].phase != phase) out.push_back({Log[i].time - dt, 0, 0, -100});
    out.back().end = Log[i].time;
    out.back().volume += Log[i].driveFlow * dt;
    out.back().peakPressure = std::max(out.back().peakPressure, Log[i].respPressure);
  }
  if (!Log.empty() && Log.back().phase == phase) out.pop_back();
  return out;
}
std::vector<float> Starts(int phase) {
  std::vector<float> t;
  for (const Segment &s : Segments(phase)) t.push_back(s.start);
  return t;
}

// The fixture panel: the 78 elements with the ranges of the real panel; the
// model reads the menu file and draws its screen with the small font.
const VentilatorFixtureTree EvitaTree = {'e', "tests/fixtures/evita/ee.pel", 800, 450,
                                         ELEMENT_COUNT, {"txt/evmenue.dat", "fnt/evkleinn.fnt"}};

class EvitaTest : public VentilatorTest {
 protected:
  static void SetUpTestSuite() { StartRun(EvitaTree); }

  // The program's reset, with the step recorded.
  void SetUp() override {
    ResetRun();
    VentilatorStepSlot = RecordingStep;
    Log.clear();
    // Every reset is followed by one inspiratory effort of the patient;
    // these patients make none unless a test asks for it.
    Param(ParSpontInspPressure, 0);
  }

  // A patient close to one compartment: two equal lungs, a negligible
  // tube and a stiff, low-resistance tubing. C ml/mbar in all, each lung
  // 2R mbar/(l/s) so that the two in parallel give R.
  static void OneCompartment(float complianceMl, float resistance) {
    Param(ParComplianceLeft, complianceMl / 2);
    Param(ParComplianceRight, complianceMl / 2);
    Param(ParResistanceLeft, 2 * resistance);
    Param(ParResistanceRight, 2 * resistance);
    Param(ParTubeResistance, 0.05f);
    Param(ParTubingCompliance, 0.1f);  // ml/mbar
    Param(ParTubingResistance, 0.1f);
  }

  // A push key held for `seconds` as the mouse holds it: precision 1 in the
  // frame of the press, then 0; value 1 while held. `during` runs after
  // every pass while the key is held.
  static void Hold(int key, float seconds, const std::function<void()> &during = nullptr) {
    SetValueInt(key, 1, 1);
    ElementTable[key].pressTime = ProgramSeconds();
    float end = ProgramSeconds() + seconds;
    bool first = true;
    while (ProgramSeconds() < end) {
      Pass();
      if (first) SetValueInt(key, 1, 0);
      first = false;
      if (during) during();
    }
    SetValueInt(key, 0, 0);
    Pass();
  }
  // The group of a mode key, made the mode.
  static void ChooseMode(int key) { Hold(key, 3); }
  static void Menu(int flag, int value) { State.MenuFlags[flag] = value; }
};
}  // namespace

// ------------------------------------------------------------- settings

TEST_F(EvitaTest, KnobConversionsAtTheirEndsBreaksAndStartValues) {
  struct Case {
    int knob;
    float raw, expected;
  };
  const Case cases[] = {
      {KNOB_O2, 21, 21},           {KNOB_O2, 100, 100},         {KNOB_O2, 30, 30},
      {KNOB_INSP_FLOW, 0, 6},      {KNOB_INSP_FLOW, 2, 8},      {KNOB_INSP_FLOW, 3, 10},
      {KNOB_INSP_FLOW, 5, 20},     {KNOB_INSP_FLOW, 7, 40},     {KNOB_INSP_FLOW, 11, 120},
      {KNOB_FREQUENCY, 0, 2},      {KNOB_FREQUENCY, 55, 10},    {KNOB_FREQUENCY, 64, 10.857143f},
      {KNOB_FREQUENCY, 160, 20},   {KNOB_FREQUENCY, 320, 100},
      {KNOB_IE, -5, 1 / 6.0f},     {KNOB_IE, -0.5f, 2 / 3.0f},  {KNOB_IE, 0, 1},
      {KNOB_IE, 5, 6},
      {KNOB_PRESSURE_INCREASE, 0, 0}, {KNOB_PRESSURE_INCREASE, 2, 2},
      {KNOB_TIDAL_VOLUME, 0, 0.04f},  {KNOB_TIDAL_VOLUME, 90, 0.1f},
      {KNOB_TIDAL_VOLUME, 190, 0.629412f}, {KNOB_TIDAL_VOLUME, 260, 1},
      {KNOB_TIDAL_VOLUME, 320, 2},
      {KNOB_PMAX, 0, 0},           {KNOB_PMAX, 100, 100},
      {KNOB_IMV_FREQUENCY, 0, 0.5f}, {KNOB_IMV_FREQUENCY, 0.5f, 0.5f}, {KNOB_IMV_FREQUENCY, 2, 2},
      {KNOB_IMV_FREQUENCY, 6, 10},   {KNOB_IMV_FREQUENCY, 7, 20},      {KNOB_IMV_FREQUENCY, 9, 60},
      {KNOB_PEEP, 0, 0},           {KNOB_PEEP, 35, 35},
      {KNOB_ASB, 0, 0},            {KNOB_ASB, 2, 10},           {KNOB_ASB, 5, 40},
      {KNOB_ASB, 7, 80},
      {KEY_IPPV, 1, 1},  // not a knob: the value as it stands
  };
  for (const Case &c : cases) {
    Put(c.knob, c.raw);
    EXPECT_NEAR(evita::GetSetting(c.knob), c.expected, 1e-5f) << "knob " << c.knob << " at " << c.raw;
  }
  // Continuous at every break: just below equals the break within a step.
  for (float r : {1.999f, 2.999f, 4.999f, 6.999f}) {
    Put(KNOB_INSP_FLOW, r);
    float below = evita::GetSetting(KNOB_INSP_FLOW);
    Put(KNOB_INSP_FLOW, r + 0.001f);
    EXPECT_NEAR(below, evita::GetSetting(KNOB_INSP_FLOW), 0.03f) << r;
  }
}

namespace {
// The knob LEDs each mode lights, LEDs 61-72 from left to right: the
// settings the mode uses, as the teaching text names the modes of each
// LED. O2 in every mode; flow and PEEP in IPPV, CPPV and SIMV; frequency
// and Ti:Te in IPPV, CPPV, BIPAP, SIMV, BIPAP-SIMV and MMV; pressure
// increase in the modes with pressure breaths or ASB; tidal volume in
// IPPV, CPPV, SIMV and MMV; pmax in IPPV and CPPV; pinsp in BIPAP and
// BIPAP-SIMV; IMV frequency in SIMV, BIPAP-SIMV and MMV; CPAP for a CPAP
// level or BIPAP's lower level; ASB in the modes with ASB. The assisted
// modes light what IPPV and CPPV light; BIPAP-APRV takes its levels and
// times from its menu and lights O2 only.
struct KnobLedsOfMode {
  int mode;
  int lit[LED_ASB - LED_O2 + 1];
};
const KnobLedsOfMode LitKnobLeds[] = {
    //                   O2 flow f Ti:Te rise VT pmax pinsp fIMV PEEP CPAP ASB
    {MODE_IPPV,          {1, 1,  1, 1,   0,   1, 1,   0,    0,   1,   0,   0}},
    {MODE_CPPV,          {1, 1,  1, 1,   0,   1, 1,   0,    0,   1,   0,   0}},
    {MODE_IPPV_ASSIST,   {1, 1,  1, 1,   0,   1, 1,   0,    0,   1,   0,   0}},
    {MODE_CPPV_ASSIST,   {1, 1,  1, 1,   0,   1, 1,   0,    0,   1,   0,   0}},
    {MODE_BIPAP,         {1, 0,  1, 1,   1,   0, 0,   1,    0,   0,   1,   0}},
    {MODE_SIMV,          {1, 1,  1, 1,   1,   1, 0,   0,    1,   1,   0,   1}},
    {MODE_CPAP,          {1, 0,  0, 0,   1,   0, 0,   0,    0,   0,   1,   1}},
    {MODE_ASB,           {1, 0,  0, 0,   1,   0, 0,   0,    0,   0,   1,   1}},
    {MODE_CPAP_ASB,      {1, 0,  0, 0,   1,   0, 0,   0,    0,   0,   1,   1}},
    {MODE_BIPAP_SIMV,    {1, 0,  1, 1,   1,   0, 0,   1,    1,   0,   1,   1}},
    {MODE_BIPAP_APRV,    {1, 0,  0, 0,   0,   0, 0,   0,    0,   0,   0,   0}},
    {MODE_MMV,           {1, 0,  1, 1,   1,   1, 0,   0,    1,   0,   0,   1}},
    {MODE_MMV_ASB,       {1, 0,  1, 1,   1,   1, 0,   0,    1,   0,   0,   1}},
};

// Whether `led` (61-72) is lit in `mode` by the table above.
int LitInMode(int led, int mode) {
  for (const KnobLedsOfMode &m : LitKnobLeds)
    if (m.mode == mode) return m.lit[led - LED_O2];
  ADD_FAILURE() << "no knob LEDs written down for mode " << mode;
  return -1;
}
}  // namespace

TEST_F(EvitaTest, StartValuesRunCppv) {
  // Two frames: the mode follows the PEEP that the frame before read.
  Pass();
  Pass();
  const EvitaState &S = State;
  EXPECT_EQ(S.ModeGroup, GROUP_IPPV);
  EXPECT_EQ(S.Mode, MODE_CPPV);  // PEEP 3 > 0
  EXPECT_NEAR(S.InspFlow, 0.6667f, 1e-4);
  EXPECT_NEAR(S.Frequency, 10.857f, 1e-3);
  EXPECT_NEAR(S.CyclePeriod, 5.526f, 1e-3);
  EXPECT_NEAR(S.IERatio, 0.6667f, 1e-4);
  EXPECT_NEAR(S.InspTime, 2.211f, 1e-3);
  EXPECT_NEAR(S.TidalVolumeSet, 0.6294f, 1e-4);
  EXPECT_NEAR(S.FlowTime, 0.944f, 1e-3);
  EXPECT_NEAR(S.RiseTime, 0.5f, 1e-6);
  EXPECT_EQ(S.Pmax, 25);
  EXPECT_NEAR(S.MinuteVolumeSet, 6.83f, 0.01f);
  EXPECT_NEAR(InspiredO2Fraction, 0.30f, 1e-6);
  EXPECT_TRUE(S.CurvesPage);
  EXPECT_EQ(GetValue(LED_KEY_IPPV), 1);
  for (int led : {LED_KEY_BIPAP, LED_KEY_SIMV, LED_KEY_ASB_SPONT, LED_KEY_MENU_MODE})
    EXPECT_EQ(GetValue(led), 0) << led;
  // CPPV uses O2, flow, frequency, Ti:Te, VT, pmax and PEEP.
  for (int led = LED_O2; led <= LED_ASB; led++)
    EXPECT_EQ(GetValue(led), LitInMode(led, MODE_CPPV)) << led;
  EXPECT_EQ(GetValue(LED_PMAX), 1);
  EXPECT_EQ(GetValue(LED_CPAP), 0);
}

TEST_F(EvitaTest, SettingsGuardTheirDivisorsAndLimits) {
  struct Case {
    float flowKnob, peepKnob, pmaxKnob, riseKnob;
    float flowTime, peep, riseTime;  // expected, s / mbar
    const char *what;
  };
  const Case cases[] = {
      {7, 20, 15, 0.5f, 0.944f, 15, 0.5f, "PEEP above pmax is cut to pmax"},
      {0, 3, 25, 0.5f, 2.211f, 3, 0.5f, "6 l/min cannot give 629 ml: no pause"},
      {7, 3, 25, 0, 0.944f, 3, 0.01f, "rise time at least 10 ms"},
      {7, 3, 25, 2, 0.944f, 3, 2.0f, "a rise up to the inspiration time"},
  };
  for (const Case &c : cases) {
    Put(KNOB_INSP_FLOW, c.flowKnob);
    Put(KNOB_PEEP, c.peepKnob);
    Put(KNOB_PMAX, c.pmaxKnob);
    Put(KNOB_PRESSURE_INCREASE, c.riseKnob);
    Pass();
    EXPECT_NEAR(State.FlowTime, c.flowTime, 1e-3) << c.what;
    EXPECT_NEAR(State.Peep, c.peep, 1e-5) << c.what;
    EXPECT_NEAR(State.RiseTime, std::min(c.riseTime, State.InspTime), 1e-5) << c.what;
  }
  Put(KNOB_FREQUENCY, 320);  // 100/min: 0.24 s inspiration, shorter than the rise
  Put(KNOB_PRESSURE_INCREASE, 2);
  Pass();
  EXPECT_NEAR(State.RiseTime, State.InspTime, 1e-6);
}

// --------------------------------------------------------- mode selection

TEST_F(EvitaTest, ModeKeyMustBeHeldToChangeTheMode) {
  Pass();
  // A short press previews BIPAP: its LED blinks while held, its status
  // menu shows, the mode stays.
  bool ledOn = false, ledOff = false;
  Hold(KEY_BIPAP, 1.5f, [&] {
    (GetValue(LED_KEY_BIPAP) ? ledOn : ledOff) = true;
    EXPECT_EQ(GetValue(LED_KEY_IPPV), 0);
  });
  EXPECT_TRUE(ledOn && ledOff);
  EXPECT_EQ(State.Mode, MODE_CPPV);
  EXPECT_EQ(State.ModeGroup, GROUP_IPPV);
  EXPECT_EQ(State.PreviewGroup, GROUP_BIPAP);
  EXPECT_FALSE(State.CurvesPage);
  EXPECT_EQ(GetValue(LED_KEY_IPPV), 1);  // released: the mode's LED again
  EXPECT_EQ(GetValue(LED_KEY_BIPAP), 0);
  // The same key again returns to the curve page.
  Hold(KEY_BIPAP, 0.1f);
  EXPECT_TRUE(State.CurvesPage);
  EXPECT_EQ(State.Mode, MODE_CPPV);
  // Held past 2.5 s it becomes the mode, its LED steady.
  Hold(KEY_BIPAP, 2.7f);
  EXPECT_EQ(State.ModeGroup, GROUP_BIPAP);
  EXPECT_EQ(State.Mode, MODE_BIPAP);
  for (int i = 0; i < 100; i++) {
    Pass();
    ASSERT_EQ(GetValue(LED_KEY_BIPAP), 1);
  }
}

TEST_F(EvitaTest, ModesOfEveryGroup) {
  struct Case {
    int key;
    int radio;            // menu radio group 8
    float peep, asbKnob;  // mbar, raw
    bool triggerIppv;
    int mode;
  };
  const Case cases[] = {
      {KEY_IPPV, 0, 0, 0, false, MODE_IPPV},
      {KEY_IPPV, 0, 5, 0, false, MODE_CPPV},
      {KEY_IPPV, 0, 0, 0, true, MODE_IPPV_ASSIST},
      {KEY_IPPV, 0, 5, 0, true, MODE_CPPV_ASSIST},
      {KEY_BIPAP, 0, 5, 0, false, MODE_BIPAP},
      {KEY_SIMV, 0, 5, 2, false, MODE_SIMV},
      {KEY_ASB_SPONT, 0, 5, 0, false, MODE_CPAP},
      {KEY_ASB_SPONT, 0, 0, 2, false, MODE_ASB},
      {KEY_ASB_SPONT, 0, 5, 2, false, MODE_CPAP_ASB},
      {KEY_MENU_MODE, 0, 5, 2, false, MODE_BIPAP_SIMV},
      {KEY_MENU_MODE, 1, 5, 2, false, MODE_BIPAP_APRV},
      {KEY_MENU_MODE, 2, 5, 0, false, MODE_MMV},
      {KEY_MENU_MODE, 2, 5, 2, false, MODE_MMV_ASB},
  };
  for (const Case &c : cases) {
    SetUp();
    Put(KNOB_PEEP, c.peep);
    Put(KNOB_ASB, c.asbKnob);
    Menu(RADIO_MODES, c.radio);
    Menu(FLAG_TRIGGER_IPPV, c.triggerIppv);
    ChooseMode(c.key);
    Pass();
    EXPECT_EQ(State.Mode, c.mode) << "key " << c.key << " radio " << c.radio;
    for (int led = LED_O2; led <= LED_ASB; led++)
      EXPECT_EQ(GetValue(led), LitInMode(led, c.mode)) << "mode " << c.mode << " LED " << led;
  }
  // The main-page key shows the main menu and chooses no mode.
  SetUp();
  ChooseMode(KEY_MAIN_PAGE);
  EXPECT_EQ(State.ModeGroup, GROUP_IPPV);
  EXPECT_EQ(State.PreviewGroup, GROUP_MAIN_PAGE);
  EXPECT_FALSE(State.CurvesPage);
}

TEST_F(EvitaTest, PeepLedBlinksAboveTwentyMbar) {
  Put(KNOB_PEEP, 25);
  Put(KNOB_PMAX, 40);
  bool on = false, off = false;
  for (int i = 0; i < 100; i++) {
    Pass();
    (GetValue(LED_PEEP) ? on : off) = true;
  }
  EXPECT_TRUE(on && off);
}

// ------------------------------------------------------- volume breaths

// A patient of 50 ml/mbar and 5 mbar/(l/s) in CPPV: the plateau is
// PEEP + V / C and the peak lies R x flow above it (equation of motion,
// with the tube and tubing resistances in series).
TEST_F(EvitaTest, IppvPlateauAndPeakFollowTheEquationOfMotion) {
  OneCompartment(50, 5);
  Put(KNOB_PEEP, 5);
  Put(KNOB_PMAX, 60);
  RunFor(25);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 4; }, 6));
  float volume = MeasTidalVolumeInsp;  // l
  EXPECT_NEAR(volume, State.TidalVolumeSet, 0.01f);
  EXPECT_NEAR(MeasPlateauPressure, 5 + volume / 0.050f, 0.3f);  // mbar
  // The peak of the last complete flow phase, from the pressures the steps saw.
  std::vector<Segment> flowPhases = Segments(PHASE_INSPIRATION);
  ASSERT_FALSE(flowPhases.empty());
  float resistance = 5 + 0.05f + 0.1f;  // mbar/(l/s): lungs, tube and tubing
  EXPECT_NEAR(flowPhases.back().peakPressure - MeasPlateauPressure, resistance * State.InspFlow, 0.3f);
  EXPECT_NEAR(MeasEndExpPressure, 5, 0.1f);
  std::vector<Segment> flows = Segments(PHASE_INSPIRATION), pauses = Segments(PHASE_PAUSE);
  ASSERT_GE(flows.size(), 3u);
  ASSERT_GE(pauses.size(), 3u);
  EXPECT_NEAR(flows[1].end - flows[1].start, State.FlowTime, 0.02f);
  EXPECT_NEAR(pauses[1].end - flows[1].start, State.InspTime, 0.02f);
  EXPECT_NEAR(flows[2].start - flows[1].start, State.CyclePeriod, 0.02f);
}

// A stiff patient: 629 ml at 20 ml/mbar would need 31 mbar above PEEP.
// The limit of 25 mbar holds the pressure there; the breath keeps filling
// at the limit through the pause and stays short of the set volume.
TEST_F(EvitaTest, PressureLimitCutsAVolumeBreath) {
  OneCompartment(20, 5);
  Put(KNOB_PEEP, 5);
  Put(KNOB_PMAX, 25);
  RunFor(12);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 4; }, 6));
  EXPECT_LT(MeasPeakPressure, 25.6f);
  EXPECT_GT(MeasPeakPressure, 23.5f);
  EXPECT_LT(MeasTidalVolumeInsp, State.TidalVolumeSet - 0.15f);
  EXPECT_NEAR(MeasTidalVolumeInsp, 0.020f * 20, 0.03f);  // C x (pmax - PEEP)
  // After the limit the drive is the limit pressure, in the flow phase and
  // in the pause.
  int limited = 0;
  for (const StepRecord &r : Log)
    if ((r.phase == PHASE_INSPIRATION || r.phase == PHASE_PAUSE) && r.driveResistance == 0.2f) {
      EXPECT_EQ(r.drivePressure, 25);
      limited++;
    }
  EXPECT_GT(limited, 100);
  // With a limit that is never reached the full volume is given.
  SetUp();
  OneCompartment(20, 5);
  Put(KNOB_PEEP, 5);
  Put(KNOB_PMAX, 45);
  RunFor(12);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 4; }, 6));
  EXPECT_NEAR(MeasTidalVolumeInsp, State.TidalVolumeSet, 0.01f);
}

TEST_F(EvitaTest, AssistedIppvStartsABreathOnThePatientsEffort) {
  Menu(FLAG_TRIGGER_IPPV, 1);
  Pass();
  Pass();
  ASSERT_EQ(State.Mode, MODE_CPPV_ASSIST);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 3.5f; }, 12));
  float asked = SimTime();
  Param(ParSpontInspPressure, 5);
  Param(ParBreath, 1);
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_INSPIRATION; }, 1));
  EXPECT_LT(SimTime() - asked, 0.5f);
  EXPECT_LT(CycleTime(), 0.1f);
  EXPECT_NEAR(State.AssistTime, SimTime(), 0.05f);
  // Without the menu switch the same effort waits for the cycle.
  SetUp();
  Pass();
  ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 3.5f; }, 12));
  Param(ParSpontInspPressure, 5);
  Param(ParBreath, 1);
  RunFor(1);
  EXPECT_EQ(VentPhase, PHASE_EXPIRATION);
}

// ------------------------------------------------------------ BIPAP

// Pressure-controlled breaths on a one-compartment patient: the tidal
// volume is C x dP x (1 - exp(-Ti / tau)), tau = R x C, corrected for the
// volume left from an expiration of Te (steady state of the two
// exponentials).
TEST_F(EvitaTest, BipapTidalVolumeFollowsTheTimeConstant) {
  struct Case {
    float resistance;  // mbar/(l/s) of the lungs
    float ieKnob;      // raw
  };
  const Case cases[] = {{10, 0}, {20, -3}, {40, -1}};
  for (const Case &c : cases) {
    SetUp();
    OneCompartment(50, c.resistance);
    Put(KNOB_PEEP, 5);
    Put(KNOB_PMAX, 20);
    Put(KNOB_PRESSURE_INCREASE, 0);  // 10 ms: a step in pressure
    Put(KNOB_IE, c.ieKnob);
    ChooseMode(KEY_BIPAP);
    RunFor(30);
    ASSERT_TRUE(RunUntil([] { return VentPhase == PHASE_EXPIRATION && CycleTime() > 5; }, 6));
    float C = 0.050f, dP = 15;
    // The outlet: 0.2 mbar/(l/s) at the upper level, 2 at the lower.
    float tau = (c.resistance + 0.05f + 0.1f + 0.2f) * C;
    float tauExp = (c.resistance + 0.05f + 0.1f + 2) * C;
    float ti = State.InspTime, te = State.CyclePeriod - ti;
    float a = std::exp(-ti / tau), b = std::exp(-te / tauExp);
    float v0 = b * C * dP * (1 - a) / (1 - a * b);  // left above PEEP at the breath's start
    float expected = (C * dP - v0) * (1 - a);
    EXPECT_NEAR(MeasTidalVolumeInsp, expected, 0.03f * expected + 0.005f)
        << "R " << c.resistance << " Ti " << ti << " tau " << tau;
    EXPECT_NEAR(MeasPeakPressure, 20, 0.3f);
  }
}

TEST_F(EvitaTest, BipapRisesToTheUpperLevelInTheRiseTime) {
  OneCompartment(50, 5);
  Put(KNOB_PEEP, 5);
  Put(KNOB_PMAX, 25);
  Put(KNOB_PRESSURE_INCREASE, 1);  // s
  ChooseMode(KEY_BIPAP);
  RunFor(8);
  // The step that starts a breath still states the lower level.
  for (size_t i = 1; i < Log.size(); i++) {
    const StepRecord &r = Log[i];
    if (r.phase != PHASE_INSPIRATION || Log[i - 1].phase != PHASE_INSPIRATION) continue;
    EXPECT_LE(r.drivePressure, 25.0f);
    EXPECT_GE(r.drivePressure, 5.0f);
    EXPECT_EQ(r.driveResistance, 0.2f);
  }
  std::vector<float> starts = Starts(PHASE_INSPIRATION);
  ASSERT_GE(starts.size(), 1u);
  for (const StepRecord &r : Log) {
    float t = r.time - starts.back();
    if (r.phase == PHASE_INSPIRATION && t > 0.05f && t < 2) {
      EXPECT_NEAR(r.drivePressure, std::min(5 + 20 * t, 25.0f), 0.4f) << t;
    }
  }
}

TEST_F(EvitaTest, BipapAprvTakesItsLevelsAndTimesFromTheMenu) {
  Menu(RADIO_MODES, 1);
  ChooseMode(KEY_MENU_MODE);
  Pass();
  ASSERT_EQ(State.Mode, MODE_BIPAP_APRV);
  EXPECT_EQ(State.Pmax, 15);
  EXPECT_EQ(State.BasePressure, 4);
  EXPECT_NEAR(State.InspTime, 2, 1e-6);
  EXPECT_NEAR(State.CyclePeriod, 6, 1e-6);
  EXPECT_NEAR(State.RiseTime, 0.064f, 1e-6);
  Log.clear();
  RunFor(20);
  std::vector<Segment> high = Segments(PHASE_INSPIRATION);
  ASSERT_GE(high.size(), 2u);
  EXPECT_NEAR(high[1].start - high[0].start, 6, 0.03f);
  EXPECT_NEAR(high[1].end - high[1].start, 2, 0.03f);
  EXPECT_NEAR(high[1].peakPressure, 15, 0.5f);
  for (size_t i = 1; i < Log.size(); i++)
    if (Log[i].phase == PHASE_EXPIRATION && Log[i - 1].phase == PHASE_EXPIRATION) {
      EXPECT_EQ(Log[i].drivePressure, 4);
    }
}

// ---------------------------------------------------------------- ASB

// An ASB breath ends when its flow falls to a part of its peak (a quarter
// for adults, 6 % for children), or when the flow reverses, or after 4 s.
TEST_F(EvitaTest, AsbEndsOnTheFlowCriterion) {
  struct Case {
    int patient, phase;
    float flow, peak;  // l/s
    float since;       // s since the trigger
    bool ends;
    const char *what;
  };
  const Case cases[] = {
      {0, PHASE_ASB_PLATEAU, 0.26f, 1, 1, false, "adult, 26 % of the peak"},
      {0, PHASE_ASB_PLATEAU, 0.24f, 1, 1, true, "adult, 24 %"},
      {1, PHASE_ASB_PLATEAU, 0.24f, 1, 1, false, "child, 24 %"},
      {1, PHASE_ASB_PLATEAU, 0.07f, 1, 1, false, "child, 7 %"},
      {1, PHASE_ASB_PLATEAU, 0.05f, 1, 1, true, "child, 5 %"},
      {0, PHASE_ASB_PLATEAU, -0.01f, 0, 1, true, "flow reversed"},
      {0, PHASE_ASB_PLATEAU, 0.9f, 1, 4.1f, true, "past 4 s"},
      {0, PHASE_ASB_RISE, 0.24f, 1, 0.1f, true, "in the rise as well"},
      {0, PHASE_ASB_RISE, 0.5f, 1, 0.1f, false, "rising"},
  };
  for (const Case &c : cases) {
    SetUp();
    Put(KNOB_PEEP, 5);
    Put(KNOB_ASB, 2);  // 10 mbar
    ChooseMode(KEY_ASB_SPONT);
    State.PatientType = c.patient;
    VentPhase = c.phase;
    RespFlow = c.flow;
    State.PeakInspFlow = c.peak;
    State.LastTriggerTime = SimTime() - c.since;
    evita::VentilatorStep();
    EXPECT_EQ(VentPhase == PHASE_EXPIRATION, c.ends) << c.what;
  }
}

// ASB with PEEP 0, 10 mbar and a rise of 0.5 s: one effort of the patient,
// one supported breath; the pressure ramps from 0 to 10 mbar and the
// breath ends at a quarter of its peak flow.
TEST_F(EvitaTest, AsbSupportsEachEffortOnce) {
  OneCompartment(50, 5);
  Put(KNOB_PEEP, 0);
  Put(KNOB_ASB, 2);
  Put(KNOB_PRESSURE_INCREASE, 0.5f);
  ChooseMode(KEY_ASB_SPONT);
  ASSERT_EQ(State.Mode, MODE_ASB);
  RunFor(3);
  Log.clear();
  Param(ParSpontInspPressure, 4);
  Param(ParBreath, 1);
  RunFor(8);
  std::vector<Segment> rises = Segments(PHASE_ASB_RISE);
  ASSERT_EQ(rises.size(), 1u);
  EXPECT_EQ(Segments(PHASE_ASB_PLATEAU).size(), 1u);
  float trigger = State.LastTriggerTime;
  for (size_t i = 1; i < Log.size(); i++) {
    const StepRecord &r = Log[i];
    float t = r.time - trigger;
    if (r.phase == PHASE_ASB_RISE && t > 0.02f) { EXPECT_NEAR(r.drivePressure, 10 * t / 0.5f, 0.3f) << t; }
    // The step that reaches the plateau leaves the last ramp pressure.
    if (r.phase == PHASE_ASB_PLATEAU && Log[i - 1].phase == PHASE_ASB_PLATEAU) {
      EXPECT_EQ(r.drivePressure, 10);
    }
  }
  // The last supported step still above a quarter of the peak, the first
  // step of the expiration at or below it.
  for (size_t i = 1; i < Log.size(); i++)
    if (Log[i].phase == PHASE_EXPIRATION && Log[i - 1].phase == PHASE_ASB_PLATEAU) {
      EXPECT_LE(Log[i - 1].respFlow, 0.25f * Log[i - 1].peakFlow + 1e-4f);
      if (i >= 2) { EXPECT_GT(Log[i - 2].respFlow, 0.25f * Log[i - 1].peakFlow); }
    }
}

// ---------------------------------------------------------------- SIMV

TEST_F(EvitaTest, SimvWithoutEffortGivesTheImvRate) {
  Put(KNOB_IMV_FREQUENCY, 4);  // 6/min: one breath in 10 s
  ChooseMode(KEY_SIMV);
  ASSERT_EQ(State.Mode, MODE_SIMV);
  Log.clear();
  RunFor(61);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(breaths.size(), 5u);
  ASSERT_LE(breaths.size(), 7u);
  for (size_t i = 1; i < breaths.size(); i++) {
    EXPECT_NEAR(breaths[i].start - breaths[i - 1].start, 10, 0.03f);
    EXPECT_NEAR(breaths[i].volume, State.TidalVolumeSet, 0.02f);
  }
  EXPECT_TRUE(Segments(PHASE_ASB_RISE).empty());
  // VentStepFlag: 0 in the first 5 s of each IMV period, then 1.
  for (const StepRecord &r : Log) {
    float inPeriod = r.time - breaths[0].start;
    if (inPeriod < 0) continue;
    inPeriod = std::fmod(inPeriod, 10.0f);
    if (inPeriod > 0.1f && inPeriod < 4.9f) { EXPECT_EQ(r.flag, 0) << r.time; }
    if (inPeriod > 5.1f && inPeriod < 9.9f) { EXPECT_EQ(r.flag, 1) << r.time; }
  }
}

// A patient who breathes every 3 s: in each IMV period exactly one breath
// is mandatory (synchronised with an effort after the first 5 s); every
// other effort gets an ASB breath. The mandatory rate stays the IMV rate.
TEST_F(EvitaTest, SimvGivesOneMandatoryBreathPerImvPeriod) {
  OneCompartment(50, 5);
  Put(KNOB_IMV_FREQUENCY, 4);  // 10 s
  Put(KNOB_ASB, 2);            // 10 mbar
  Put(KNOB_PEEP, 5);
  ChooseMode(KEY_SIMV);
  Param(ParSpontaneous, 1);
  Param(ParSpontInspTime, 1);
  Param(ParSpontExpTime, 2);
  Param(ParSpontInspPressure, 5);
  RunFor(10);
  Log.clear();
  RunFor(120);
  std::vector<float> mandatory = Starts(PHASE_INSPIRATION);
  std::vector<float> asb = Starts(PHASE_ASB_RISE);
  EXPECT_NEAR((double)mandatory.size(), 12, 1);
  EXPECT_GE(asb.size(), 20u);
  for (size_t i = 1; i < mandatory.size(); i++) EXPECT_GT(mandatory[i] - mandatory[i - 1], 5.0f);
}

// ----------------------------------------------------------------- MMV

// While the patient's own minute volume exceeds VT x fIMV no breath is
// given; once the patient stops breathing, volume breaths come at the IMV
// rate.
TEST_F(EvitaTest, MmvAddsBreathsWhenTheMinuteVolumeFallsShort) {
  OneCompartment(50, 5);
  Put(KNOB_TIDAL_VOLUME, 109);    // 0.2 l
  Put(KNOB_IMV_FREQUENCY, 4);     // 6/min: at least 1.2 l/min
  Menu(RADIO_MODES, 2);
  ChooseMode(KEY_MENU_MODE);
  ASSERT_EQ(State.Mode, MODE_MMV);
  EXPECT_NEAR(State.MmvMinuteVolume, 1.2f, 0.01f);
  Param(ParSpontaneous, 1);
  Param(ParSpontInspTime, 1);
  Param(ParSpontExpTime, 3);
  Param(ParSpontInspPressure, 6);
  RunFor(40);
  ASSERT_GT(MeasMinuteVolumeExp, 2.0f);
  Log.clear();
  RunFor(40);
  EXPECT_TRUE(Segments(PHASE_INSPIRATION).empty());
  Param(ParSpontaneous, 0);
  Log.clear();
  RunFor(90);
  std::vector<Segment> breaths = Segments(PHASE_INSPIRATION);
  ASSERT_GE(breaths.size(), 4u);
  for (size_t i = 1; i < breaths.size(); i++) EXPECT_GE(breaths[i].start - breaths[i - 1].start, 9.99f);
  for (const Segment &b : breaths) EXPECT_NEAR(b.volume, 0.2f, 0.01f);
  // Every breath has its expiration: never one breath on another.
  for (size_t i = 0; i + 1 < breaths.size(); i++)
    EXPECT_GT(breaths[i + 1].start - breaths[i].end, 5.0f);
}

// --------------------------------------------------------- CPAP, apnoea

TEST_F(EvitaTest, CpapHoldsTheLevelOpenToThePatient) {
  Put(KNOB_PEEP, 8);
  ChooseMode(KEY_ASB_SPONT);
  ASSERT_EQ(State.Mode, MODE_CPAP);
  RunFor(5);
  EXPECT_EQ(DrivePressureSource, 8);
  EXPECT_EQ(DriveResistance, 2);
  EXPECT_NEAR(RespPressure, 8, 0.2f);
  // A resuscitation pattern needs the outlet closed.
  Param(ParSpontaneous, 1);
  Param(ParSpontInspPressure, -0.5f);
  RunFor(0.1f);
  EXPECT_EQ(DriveResistance, 50000);
}

TEST_F(EvitaTest, ApnoeaVentilationTakesOverAfterTheApnoeaTime) {
  Put(KNOB_PEEP, 5);
  Menu(FLAG_APNOEA_VENT, 1);
  State.MenuValues[VALUE_APNOEA_TIME].Current = 15;
  ChooseMode(KEY_ASB_SPONT);
  float lastBreath = SimTime() - MeasBreathTime;
  ASSERT_TRUE(RunUntil([] { return State.Mode == MODE_APNOEA_VENT; }, 20));
  EXPECT_NEAR(SimTime() - lastBreath, 15, 0.1f);  // counted from the last breath
  Log.clear();
  RunFor(11.5f);  // the third breath, due at 11 s, is not through its flow phase yet
  EXPECT_EQ(Segments(PHASE_INSPIRATION).size(), 2u);  // the CPPV rate, 10.9/min
  Hold(KEY_RESET_CHECK, 0.2f);
  EXPECT_EQ(State.Mode, MODE_CPAP);
  // Without the menu switch the patient is left alone.
  SetUp();
  ChooseMode(KEY_ASB_SPONT);
  RunFor(40);
  EXPECT_EQ(State.Mode, MODE_CPAP);
}

// ------------------------------------------------------------------- O2

TEST_F(EvitaTest, TheMixerDeliversTheSetOxygen) {
  Put(KNOB_O2, 60);
  Pass();
  EXPECT_NEAR(InspiredO2Fraction, 0.60f, 1e-6);
  RunFor(120);
  EXPECT_NEAR(LungO2Fraction, 0.60f, 0.03f);
  EXPECT_NEAR(State.MeasuredO2Percent, LungO2Fraction * 100, 0.5f);
  // The 100 % O2 key: pure oxygen for three minutes, then the knob again.
  Hold(KEY_100_O2, 0.1f);
  EXPECT_EQ(GetValue(LED_100_O2), 1);
  EXPECT_NEAR(InspiredO2Fraction, 1.0f, 1e-6);
  RunFor(60);
  EXPECT_GT(LungO2Fraction, 0.95f);
  RunFor(121);
  EXPECT_EQ(GetValue(LED_100_O2), 0);
  EXPECT_NEAR(InspiredO2Fraction, 0.60f, 1e-6);
}

// ------------------------------------------------------- step, info line

// The steps of every mode allocate nothing (the frames may, the steps run
// thousands of times a second).
TEST_F(EvitaTest, StepsAllocateNothing) {
  VentilatorStepSlot = evita::VentilatorStep;  // not the recording one
  OneCompartment(50, 5);
  Param(ParSpontaneous, 1);
  Put(KNOB_ASB, 2);
  Menu(FLAG_APNOEA_VENT, 1);
  const int keys[] = {KEY_IPPV, KEY_BIPAP, KEY_SIMV, KEY_ASB_SPONT, KEY_MENU_MODE};
  for (int radio = 0; radio < 3; radio++)
    for (int key : keys) {
      Menu(RADIO_MODES, radio);
      ChooseMode(key);
      for (int i = 0; i < 500; i++) {
        evita::UpdateFrame();
        PlatformAdvanceVirtualClock(10);
        Counting = true;
        RunDueSteps();
        Counting = false;
      }
    }
  EXPECT_EQ(Allocations, 0);
}

// The info line shows every knob's setting in its unit, as converted.
TEST_F(EvitaTest, InfoLineShowsTheConvertedSettings) {
  struct Case {
    int element;
    float raw;
    const char *shown;
  };
  const Case cases[] = {
      {KNOB_INSP_FLOW, 7, "40.00"},   {KNOB_FREQUENCY, 160, "20.0"}, {KNOB_IE, -0.5f, "1:1.50"},
      {KNOB_IE, 1, "2.00:1"},         {KNOB_TIDAL_VOLUME, 260, "1.00"}, {KNOB_IMV_FREQUENCY, 6, "10.0"},
      {KNOB_ASB, 7, "80.0"},          {KNOB_O2, 30, "30"},
  };
  char text[200];
  for (const Case &c : cases) {
    Put(c.element, c.raw);
    InfoTextOf(c.element, text, sizeof text);
    EXPECT_NE(strstr(text, c.shown), nullptr) << text << " for " << c.shown;
  }
  // The displays give their number back in its unit.
  SetValue(DISPLAY_EXP_MV, 68, 1);
  EXPECT_NEAR(evita::GetSetting(DISPLAY_EXP_MV), 6.8f, 1e-5);
  SetValue(DISPLAY_MV_UPPER_LIMIT, 12, -1);
  EXPECT_NEAR(evita::GetSetting(DISPLAY_MV_UPPER_LIMIT), 12, 1e-5);
}

// ------------------------------------------------------------ whole runs

// The real program on its real panel: the model's names and the panel's
// element names reach print, in both languages.
TEST(EvitaRun, PrintReachesTheModelAndEveryElement) {
  struct Case {
    const char *language, *key, *knob;
  };
  const Case cases[] = {{"e", "Key_BIPAP", "Knob_PEEP/CPAP"}, {"g", "Taste_BIPAP", "Knopf_PEEP/CPAP"}};
  for (const Case &c : cases) {
    std::string lang = c.language;
    ScriptResult r = RunScript("evita-print-" + lang,
                               "start e " + lang + "\nset " + c.knob + " 8\nwait 1\nhold " + c.key +
                                   " 3\nwait 10\nprint Evita.Mode Evita.Peep Evita.CyclePeriod " + c.knob +
                                   " MeasEndExpPressure\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.values["Evita.Mode"], "4") << lang;
    EXPECT_EQ(r.values["Evita.Peep"], "8") << lang;
    EXPECT_NEAR(atof(r.values["Evita.CyclePeriod"].c_str()), 5.526, 0.001) << lang;
    EXPECT_EQ(r.values[c.knob], "8") << lang;
    EXPECT_NEAR(atof(r.values["MeasEndExpPressure"].c_str()), 8, 0.3) << lang;
  }
}

// The run's commands on this panel: the curve popup menu and its keys, a
// reset, a screen dump, and changing the ventilator away and back.
TEST(EvitaRun, CommandsAndChangingTheVentilator) {
  ScriptResult r = RunScript("evita-commands",
                             "start e e\nwait 2\nhold Key_BIPAP 3\nwait 1\nprint Evita.Mode\n"
                             "key k\nkey ESC\nkey n\nwait 1\nprint Evita.Mode Evita.ModeGroup\n"
                             "key alt+s\nkey x\nstart 9 e\nwait 2\nprint RespiratorCode Servo900.Mode\n"
                             "key x\nstart e g\nwait 2\nprint RespiratorCode Evita.Mode\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Evita.Mode 4"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Evita.ModeGroup 1"), std::string::npos) << r.out;  // the reset: IPPV
  EXPECT_NE(r.out.find("RespiratorCode 9"), std::string::npos) << r.out;
  EXPECT_EQ(r.values["RespiratorCode"], "e");
  EXPECT_EQ(r.values["Evita.Mode"], "1");  // CPPV again after the change
  EXPECT_TRUE(std::filesystem::exists("foto0001.pcx"));
}

// Regression pictures: one English and one German run, dumped and compared
// with the pictures in tests/fixtures/evita (PULMO_UPDATE_IMAGES=1 writes
// them anew). The ventilator's screen is drawn by the program and must
// match closely; the rest of the panel only within a tolerance that a
// harmless change of the art (a gradient, a shadow) survives.
namespace {
struct PictureDifference {
  double screen;  // part of the screen's pixels that differ
  double panel;   // part of the panel's pixels whose colour differs clearly
};

PictureDifference Compare(const std::string &shot, const std::string &reference) {
  PALETTE pa, pb;
  BITMAP *a = load_pcx(shot.c_str(), pa);
  BITMAP *b = load_pcx(reference.c_str(), pb);
  PictureDifference d = {1, 1};
  if (!a || !b || a->w != b->w || a->h != b->h) return d;
  const int panelTop = 240;                            // the panel: the lower 360 rows
  const int sx = 20, sy = panelTop + 20, sw = 129, sh = 170;  // Main_Screen
  long screenDiff = 0, panelDiff = 0, panelCount = 0;
  for (int y = panelTop; y < a->h; y++)
    for (int x = 0; x < a->w; x++) {
      const RGB &ca = pa[getpixel(a, x, y)], &cb = pb[getpixel(b, x, y)];
      int diff = std::max({std::abs(ca.r - cb.r), std::abs(ca.g - cb.g), std::abs(ca.b - cb.b)});
      bool inScreen = x >= sx && x < sx + sw && y >= sy && y < sy + sh;
      if (inScreen && diff > 0) screenDiff++;
      if (diff > 12) panelDiff++;  // 0-63 per channel
      panelCount++;
    }
  d.screen = (double)screenDiff / (sw * sh);
  d.panel = (double)panelDiff / panelCount;
  destroy_bitmap(a);
  destroy_bitmap(b);
  return d;
}
}  // namespace

TEST_F(EvitaTest, RegressionPicturesOfAnEnglishAndAGermanRun) {
  struct Case {
    const char *name, *script;
  };
  const Case cases[] = {
      {"regress-e", "start e e\nparam ParSpontaneous 1\nset Knob_Pressure_ASB 2\nhold Key_SIMV 3\nclick Key_SIMV\n"
                    "wait 20\ndump-screen regress-e.pcx\n"},
      {"regress-g", "start e g\nset Knopf_PEEP/CPAP 8\nhold Taste_BIPAP 3\nclick Taste_Kurvenwahl\n"
                    "wait 16\nclick Taste_T,Vt,f,R,C\nwait 1\ndump-screen regress-g.pcx\n"},
  };
  for (const Case &c : cases) {
    ScriptResult r = RunScript(c.name, c.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string shot = std::string(c.name) + ".pcx";
    std::string reference = std::string(PULMO_SOURCE_DIR "/tests/fixtures/evita/") + shot;
    if (getenv("PULMO_UPDATE_IMAGES")) std::filesystem::copy_file(shot, reference,
        std::filesystem::copy_options::overwrite_existing);
    PictureDifference d = Compare(shot, reference);
    EXPECT_LT(d.screen, 0.002) << c.name << ": the ventilator's screen";
    EXPECT_LT(d.panel, 0.03) << c.name << ": the panel";
  }
}
