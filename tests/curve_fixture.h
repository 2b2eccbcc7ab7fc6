// The curve window as a run sets it up, without a panel file: a headless
// 800 x 600 screen, the program's resources and English language lines,
// the 6x9 font, the sample record, and a curve area where the panel of
// ventilator '9' puts it. Samples are either written by the test (exact
// times and values) or simulated by the lung under a small pressure
// ventilator of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <allegro.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "curves.h"
#include "lung.h"
#include "measurement.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"
#include "text_drawing.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

class CurveTest : public testing::Test {
 protected:
  static constexpr int WINDOW_ELEMENT = 1;  // CurveElement of the test's table
  static constexpr float STEP = 1.0f / 120;  // s between written sample rows

  static void SetUpTestSuite() {
    static bool started = [] {
      Platform.headless = true;
      Platform.scriptInput = true;
      if (PlatformStartup(nullptr)) return false;
      if (!LoadResources(PULMO_SOURCE_DIR "/res")) return false;
      atexit(FreeResources);  // before the resource table itself goes
      memcpy(StartParameters(), PatientParameters, sizeof PatientParameters);
      static ValueArray samples(SAMPLE_ROWS, SAMPLE_COLUMNS);
      CurveSamples = &samples;
      return true;
    }();
    ASSERT_TRUE(started);
  }

  void SetUp() override { Start('e', 309, 256); }

  void TearDown() override {
    // The window goes with the screen of the next test.
    if (Curves.PlotBitmap) destroy_bitmap(Curves.PlotBitmap);
    if (Curves.GridBitmap) destroy_bitmap(Curves.GridBitmap);
    Curves.PlotBitmap = Curves.GridBitmap = nullptr;
    if (ElementTable[WINDOW_ELEMENT].area) destroy_bitmap(ElementTable[WINDOW_ELEMENT].area);
    ElementTable[WINDOW_ELEMENT].area = nullptr;
  }

  // A run in this language with a curve area of w x h at (0, 19).
  void Start(char language, int w, int h) {
    TearDown();
    LanguageCode = language;
    LoadLanguage();
    SelectUiFont();
    if (!Screen || ScreenW != 800) {
      ASSERT_TRUE(PlatformSetGfxMode(800, 600));
    }
    clear_to_color(Screen, 0);
    CurveElement = WINDOW_ELEMENT;
    ElementTable[WINDOW_ELEMENT].area = create_sub_bitmap(Screen, 0, 19, w, h);
    memcpy(PatientParameters, StartParameters(), sizeof PatientParameters);
    VentilatorStepSlot = nullptr;
    CurveSamples->Clear();
    TimingInit();
    InitLungModel();
    LungReset();
    MeasurementReset(Lung.StepLength);
    SetLungDrive(0, 0, 50000);
    InitCurves();
    ResetCurves();
    Sample = [](float, ValueArray &s) { s.Set(27, 2); };  // expiration, nothing else
  }

  // Fills the columns of the row being written at simulated time t.
  std::function<void(float t, ValueArray &s)> Sample;

  float Newest() const { return CurveSamples->GetCurrent(0); }
  void Record(float t) {
    CurveSamples->NextRow();
    for (int c = 0; c < SAMPLE_COLUMNS; c++) CurveSamples->Set(c, 0);
    CurveSamples->Set(0, t);
    Sample(t, *CurveSamples);
  }
  // Exactly one plot step: rows are written until one lies past the next
  // plot time (rows lie closer together than any plot step), then a frame.
  void PlotStep() {
    float t = std::max(Newest(), SimTime());
    while (Newest() <= Curves.NextPlotTime) Record(t += STEP);
    UpdateCurves();
  }
  void PlotSteps(int n) {
    for (int i = 0; i < n; i++) PlotStep();
  }

  // The lung simulated for s seconds under the test's ventilator, a frame
  // every 10 ms of the virtual clock.
  void Breathe(float seconds) {
    if (!VentilatorStepSlot) {
      VentilatorStepSlot = PressureVentilator;
      PatientParameters[ParSpontaneous].value = 1;  // and the patient breathes too
    }
    for (int ms = 0; ms < seconds * 1000; ms += 10) {
      PlatformAdvanceVirtualClock(10);
      RunDueSteps();
      UpdateCurves();
    }
  }

  // Pressure-controlled breaths: 18 mbar above a PEEP of 5 mbar for 1.2 s
  // of every 4 s (adult) or 0.5 s of every 1.5 s (pediatric).
  static void PressureVentilator() {
    bool child = PatientParameters[ParPediatricMode].value != 0;
    float period = child ? 1.5f : 4.0f, insp = child ? 0.5f : 1.2f;
    float t = FloatRemainder(SimTime(), period);
    bool inspiration = t < insp;
    SetLungDrive(inspiration ? 23.0f : 5.0f, 0, 2);
    VentPhase = inspiration ? 6 : 2;
    VentStepFlag = -1;  // no mandatory window, as outside SIMV
  }

  // Pixels of the plot in this colour.
  static int Count(BITMAP *b, int colour) {
    int n = 0;
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) n += getpixel(b, x, y) == colour;
    return n;
  }
  static bool SamePixels(BITMAP *a, BITMAP *b) {
    for (int y = 0; y < a->h; y++)
      for (int x = 0; x < a->w; x++)
        if (getpixel(a, x, y) != getpixel(b, x, y)) return false;
    return true;
  }

  static PatientParameter *StartParameters() {
    static PatientParameter table[PARAMETER_COUNT];
    return table;
  }
};
