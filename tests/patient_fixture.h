// The simulated patient as a run sets it up (English language lines, the
// lung slots of the hook table, the curve samples), on the virtual clock,
// without a ventilator: the tests state the drive themselves.
#pragma once

#include <gtest/gtest.h>

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lung.h"
#include "measurement.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

class PatientTest : public testing::Test {
 public:
  static void SetUpTestSuite() {
    static bool started = [] {
      Platform.headless = true;
      install_allegro(SYSTEM_NONE, &errno, atexit);
      if (!LoadResources(PULMO_SOURCE_DIR "/res")) return false;
      LanguageCode = 'e';
      LoadLanguage();  // the lines are copied: the resources may go
      FreeResources();
      static ValueArray samples(SAMPLE_ROWS, SAMPLE_COLUMNS);
      CurveSamples = &samples;
      memcpy(StartTable(), PatientParameters, sizeof PatientParameters);
      return true;
    }();
    ASSERT_TRUE(started);
  }

  void SetUp() override {
    memcpy(PatientParameters, StartTable(), sizeof PatientParameters);
    VentilatorStepSlot = nullptr;  // no ventilator unless the case sets one
    CurveSamples->Clear();
    TimingRestart();
    Lung.StepLength = 0;
    InitLungModel();
    LungReset();
    MeasurementReset(Lung.StepLength);
    SetLungDrive(0, 0, 50000);
    MusclePressure = 0;
    RespFlow = RespPressure = 0;
    VentPhase = VentStepFlag = 0;
  }

  // The parameter table as the program starts with it.
  static PatientParameter *StartTable() {
    static PatientParameter table[PARAMETER_COUNT];
    return table;
  }

  static void Set(int parameter, float value) { PatientParameters[parameter].value = value; }

  // Exactly one simulation step, as RunDueSteps runs it: the clock is moved
  // on until the step is due.
  static void Step() {
    while (!SimStepDue(Lung.StepLength)) PlatformAdvanceVirtualClock(10);
    SimulationStep();
    CycleUpdate();
  }
  static void Steps(int n) {
    for (int i = 0; i < n; i++) Step();
  }

  // One network step with the present drive, outside the simulation step.
  static void LungSteps(int n) {
    for (int i = 0; i < n; i++) AdvanceLung();
  }

  // No tubing compliance and no leaks to speak of: the network reduces to
  // the textbook compartments. Called after DeriveLungModel.
  static void IdealNetwork() {
    Lung.TubingCompliance = 1e-9f;  // l/mbar
    Lung.LeakResistanceTip = 1e12f;  // mbar/(l/s)
    Lung.LeakResistanceY = 1e12f;
  }
};
