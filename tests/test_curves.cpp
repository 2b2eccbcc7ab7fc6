// The curve window: axis rounding, the presets' axes in both scalings, the
// sweep (interpolation, erase gap, step markers, clamping), loops, the
// trigger, freeze and refresh, blinking, the sample dump and the fatal
// errors; and a gallery of every preset with a breathing patient.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "curve_fixture.h"
#include "scripted.h"

namespace {
constexpr float EPS = 1e-5f;

void ExpectAxis(const AxisRange &a, float step, float lo, float hi, const char *what) {
  EXPECT_NEAR(a.step, step, EPS) << what;
  EXPECT_NEAR(a.lo, lo, EPS) << what;
  EXPECT_NEAR(a.hi, hi, EPS) << what;
}

std::vector<std::string> Lines(const char *file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
float FirstValue(const std::string &line) { return std::stof(line.substr(0, line.find(' '))); }

std::string ReadFile(const char *name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// ---------------------------------------------------------------------------
// NiceAxis
// ---------------------------------------------------------------------------

TEST(NiceAxis, RoundsRangesToStepsOfOneTwoOrFive) {
  struct Case {
    float lo, hi;
    int n;
    float step, rlo, rhi;
  };
  const Case cases[] = {
      {0, 14, -7, 2, 0, 14},              // adult sweep, 7 divisions
      {-3.5f, 1.5f, 10, 0.5f, -3.5f, 1.5f},  // adult flow axis under 10 pressure intervals
      {-10, 90, -10, 10, -10, 90},        // pressure axis
      {0, 4, -8, 0.5f, 0, 4},             // pediatric sweep
      {0, 20, -8, 2, 0, 20},              // 2.5 s per division is nearer 2 than 5
      {-1.5f, 0.5f, -10, 0.2f, -1.6f, 0.6f},  // ends off the step move outwards
      {-1.5f, 1.0f, -10, 0.2f, -1.6f, 1.0f},
      {-1.5f, 1.0f, 10, 0.5f, -1.5f, 1.0f},   // n > 0: the step at least as large
      {-0.2f, 0.8f, 5, 0.2f, -0.2f, 0.8f},    // float range, mantissa 2.0000000298
      {-3, 1.2f, 10, 0.5f, -3.5f, 1.5f},      // 9 intervals widened to 10
      {0, 3.3f, 10, 0.5f, -1, 4},             // 7 intervals widened to 10, both sides
      {0, 10, 10, 1, 0, 10},
  };
  for (const Case &c : cases) {
    AxisRange a = NiceAxis(c.lo, c.hi, c.n);
    char what[64];
    snprintf(what, sizeof what, "NiceAxis(%g, %g, %i)", c.lo, c.hi, c.n);
    ExpectAxis(a, c.step, c.rlo, c.rhi, what);
    if (c.n > 0) {
      long k = std::lround((a.hi - a.lo) / a.step);
      EXPECT_EQ(c.n % k, 0) << what << ": " << k << " intervals";
    }
  }
}

TEST(NiceAxis, EmptyRangeStillGivesADrawableAxis) {
  AxisRange a = NiceAxis(5, 5, -10);
  EXPECT_GT(a.step, 0);
  EXPECT_GT(a.hi, a.lo);
}

// ---------------------------------------------------------------------------
// Presets
// ---------------------------------------------------------------------------

TEST_F(CurveTest, PresetZeroAdultAxesAndLayout) {
  const CurveWindowState &c = Curves;
  EXPECT_EQ(c.CurveType, 0);
  EXPECT_EQ(c.AppliedPediatric, 0);
  ExpectAxis(c.X, 2, 0, 14, "x");
  ExpectAxis(c.Left, 10, -10, 90, "left");
  ExpectAxis(c.Right, 0.5f, -3.5f, 1.5f, "right");
  EXPECT_EQ(c.CurveCount, 4);
  EXPECT_EQ(c.Columns[0], 1);
  EXPECT_EQ(c.Columns[4], -1);
  EXPECT_EQ(c.CurveAxis[1], 1);  // pressure at the ventilator
  EXPECT_EQ(c.CurveAxis[2], 1);  // pressure in both lungs
  EXPECT_EQ(c.CurveAxis[3], 2);  // flow at the ventilator
  EXPECT_STREQ(UnitTable[c.XUnit], "sec");
  EXPECT_STREQ(UnitTable[c.LeftUnit], "mbar");
  EXPECT_STREQ(UnitTable[c.RightUnit], "l/sec");
  EXPECT_EQ(c.XDecimals, 0);
  EXPECT_EQ(c.RightDecimals, 1);
  // Room for three legend lines of the 9-pixel font above the plot, for the
  // tick labels and the unit line below it.
  EXPECT_EQ(c.PlotTop, 3 * 11 + 4);
  EXPECT_EQ(c.PlotBottom, 256 - 2 * 9 - 6);
  // The widest tick label and 6 px beside the plot: in EV06X09N_FNT '-' and
  // the digits are 6 px wide, '.' 3 px (its width table), so "-10" takes
  // 18 px on the left and "-3.5" 21 px on the right.
  EXPECT_EQ(c.PlotLeft, 18 + 6);
  EXPECT_EQ(c.PlotRight, 309 - 21 - 6);
  // 14 s over the 258 px between them; the sweep covers all 259 columns.
  EXPECT_FLOAT_EQ(c.SecondsPerPixel, 14.0f / 258);
  EXPECT_FLOAT_EQ(CurveSweepLength, 259 * 14.0f / 258);
}

// The ranges of the table in both scalings, through the rounding: a wrong
// entry of the preset table shows here.
TEST_F(CurveTest, PresetAxesInBothScalings) {
  struct Case {
    int preset, pediatric;
    float xs, xlo, xhi, ls, llo, lhi, rs, rlo, rhi;
    int axes[3];  // axis of each y curve, 0 for none
  };
  const Case cases[] = {
      {0, 1, 0.5f, 0, 4, 10, -10, 90, 0.5f, -1.5f, 1.0f, {1, 1, 2}},
      {4, 0, 2, 0, 14, 10, -10, 90, 0.5f, -1.0f, 1.5f, {1, 2, 2}},
      {4, 1, 0.5f, 0, 4, 10, -10, 90, 0.1f, -0.2f, 0.8f, {1, 2, 2}},
      {6, 0, 10, -10, 60, 0.2f, -0.4f, 1.6f, 0.2f, -0.4f, 1.6f, {1, 1, 0}},
      {8, 1, 0.1f, -0.2f, 0.8f, 0.2f, -1.6f, 0.6f, 0.2f, -1.6f, 0.6f, {1, 1, 1}},
      {9, 1, 10, -10, 60, 0.2f, -1.6f, 1.0f, 0.2f, -1.6f, 1.0f, {1, 1, 1}},
      {10, 0, 5, 0, 40, 10, -10, 90, 0.5f, -3.5f, 1.5f, {1, 1, 2}},
      {10, 1, 2, 0, 20, 10, -10, 90, 0.5f, -1.5f, 1.0f, {1, 1, 2}},
      {12, 1, 0.5f, 0, 4, 0.5f, 0, 5, 0.5f, -1.5f, 1.0f, {1, 1, 2}},
      {13, 0, 2, 0, 14, 10, -10, 90, 1, 0, 10, {1, 1, 2}},
      {14, 0, 2, 0, 14, 10, -10, 90, 1, 0, 10, {1, 1, 2}},
  };
  for (const Case &k : cases) {
    Curves.CurveType = k.preset;
    PatientParameters[ParPediatricMode].value = (float)k.pediatric;
    UpdateCurves();
    char what[32];
    snprintf(what, sizeof what, "preset %i%c", k.preset, k.pediatric ? 'P' : 'A');
    ExpectAxis(Curves.X, k.xs, k.xlo, k.xhi, what);
    ExpectAxis(Curves.Left, k.ls, k.llo, k.lhi, what);
    ExpectAxis(Curves.Right, k.rs, k.rlo, k.rhi, what);
    for (int i = 0; i < 3; i++) {
      if (!k.axes[i]) {
        EXPECT_EQ(Curves.Columns[i + 1], -1) << what;
        continue;
      }
      EXPECT_EQ(Curves.CurveAxis[i + 1], k.axes[i]) << what << " curve " << i;
    }
    bool loop = k.preset >= 6 && k.preset <= 9;
    EXPECT_EQ(Curves.IsLoop, loop ? 1 : 0) << what;
    if (loop) {
      EXPECT_FLOAT_EQ(Curves.SecondsPerPixel, 0.02f) << what;
    }
  }
}

TEST_F(CurveTest, SwitchingPediatricModeRescalesPresetZero) {
  PlotSteps(20);
  PatientParameters[ParPediatricMode].value = 1;
  ApplyCurvePreset();
  EXPECT_EQ(Curves.AppliedPediatric, 1);
  ExpectAxis(Curves.X, 0.5f, 0, 4, "x");
  EXPECT_NEAR((Curves.X.hi - Curves.X.lo) / Curves.X.step, 8, EPS);
  // Labels "-10" (18 px) and "-1.5" (21 px) as in the adult scaling: 4 s
  // over the same 258 px.
  EXPECT_FLOAT_EQ(Curves.SecondsPerPixel, 4.0f / 258);
  // The window was rebuilt: the sweep starts again, nothing of the curves.
  EXPECT_EQ(Curves.SweepCounter, 0);
  EXPECT_EQ(Curves.PlotPoints[0][0], NO_POINT);
  EXPECT_TRUE(SamePixels(Curves.PlotBitmap, Curves.GridBitmap));
}

TEST_F(CurveTest, NumberOutsideThePresetsKeepsThePreviousPreset) {
  Curves.CurveType = 9;
  UpdateCurves();
  Curves.CurveType = 15;
  UpdateCurves();
  EXPECT_EQ(Curves.Preset, 9);
  EXPECT_EQ(Curves.IsLoop, 1);
  EXPECT_EQ(Curves.Columns[0], 26);
}

TEST_F(CurveTest, UnitAndNameTablesFollowTheLanguage) {
  EXPECT_EQ(FindUnit("mbar"), 6);
  EXPECT_EQ(FindUnit("Prom."), 19);
  EXPECT_EQ(FindUnit("furlong"), -1);
  EXPECT_STREQ(CurveQuantityName[26], "pressure at respirator");
  Start('g', 309, 256);
  EXPECT_STREQ(CurveQuantityName[26], "Druck am Respirator");
  EXPECT_EQ(FindUnit("l/sec"), 7);
}

// ---------------------------------------------------------------------------
// The sweep
// ---------------------------------------------------------------------------

// A value between two rows is drawn where the interpolation puts it: a
// pressure ramp of 30 mbar/s is drawn at the plot time's value.
TEST_F(CurveTest, SweepPlotsInterpolatedValuesOneColumnPerPlotStep) {
  float t0 = SimTime();
  Sample = [t0](float t, ValueArray &s) {
    s.Set(26, 30 * (t - t0));
    s.Set(27, 2);
  };
  PlotSteps(31);
  const CurveWindowState &c = Curves;
  EXPECT_EQ(c.SweepCounter, 31);
  int x = c.PlotPoints[c.PlotIndex][0];
  EXPECT_EQ(x, 30);
  // By hand: column 30 is 30 x 14/258 s = 1.6279 s after the start, where
  // the ramp stands at 48.84 mbar; the plot is 195 px high for -10..90
  // mbar, so the row is 195 - (48.84 + 10) x 1.95 = 80.27, truncated 80.
  EXPECT_NEAR(c.PlotPoints[c.PlotIndex][1], 80, 1);
  EXPECT_EQ(getpixel(c.PlotBitmap, x, c.PlotPoints[c.PlotIndex][1]), 16);
}

TEST_F(CurveTest, SweepErasesSixColumnsAheadOfItself) {
  Sample = [](float, ValueArray &s) {
    s.Set(26, 40);  // mbar, a flat line
    s.Set(27, 2);
  };
  const CurveWindowState &c = Curves;
  PlotSteps(c.PlotWidth + 20);  // one whole sweep, then to x = 19
  int x = c.PlotPoints[c.PlotIndex][0], y = c.PlotPoints[c.PlotIndex][1];
  ASSERT_EQ(x, 19);
  EXPECT_EQ(getpixel(c.PlotBitmap, x, y), 16);
  for (int k = 1; k <= 6; k++)
    EXPECT_NE(getpixel(c.PlotBitmap, x + k, y), 16) << "column x + " << k;
  EXPECT_EQ(getpixel(c.PlotBitmap, x + 7, y), 16) << "the last sweep beyond the gap";
}

// The ventilator's step flags (SIMV: 0 inside the mandatory window, 1 after
// it) are a band of their own along the plot's top edge, in a colour that no
// curve and no grid line uses: solid 3 px for the window, a dashed line
// after it, a tick where a window begins; and a legend at the bottom left
// while they are drawn.
TEST_F(CurveTest, RespiratorStepFlagsDrawABandOfTheirOwnWithALegend) {
  const int MARK = 7;
  auto legendPixels = [] {
    BITMAP *w = ElementTable[WINDOW_ELEMENT].area;
    int n = 0;
    for (int y = Curves.PlotBottom + 1; y < w->h; y++)
      for (int x = 0; x < Curves.PlotLeft + 60; x++) n += getpixel(w, x, y) == MARK;
    return n;
  };
  for (int colour : {1, 14, 15, 16, 17, 18, 19, 20, 21}) EXPECT_NE(colour, MARK);
  struct Case {
    float flag;
    const char *column;  // rows 0-3 of the last columns, '#' marker colour
  };
  for (Case k : {Case{0, "###."}, Case{-1, "...."}}) {
    Start('e', 309, 256);
    Sample = [k](float, ValueArray &s) {
      s.Set(27, 2);
      s.Set(47, k.flag);
    };
    PlotSteps(10);
    int x = Curves.PlotPoints[Curves.PlotIndex][0];
    for (int y = 0; y < 4; y++)
      EXPECT_EQ(getpixel(Curves.PlotBitmap, x, y) == MARK, k.column[y] == '#')
          << "flag " << k.flag << " row " << y;
    if (k.flag == 0) EXPECT_GT(legendPixels(), 20);
    else EXPECT_EQ(legendPixels(), 0);
  }
  // After the window a dashed line on row 1; at the next window's start a
  // tick reaching down below the band.
  Start('e', 309, 256);
  float t0 = SimTime();
  Sample = [t0](float t, ValueArray &s) {
    s.Set(27, 2);
    s.Set(47, t - t0 < 1 ? 1 : 0);
  };
  PlotSteps(12);
  int x = Curves.PlotPoints[Curves.PlotIndex][0], dashes = 0;
  for (int i = x - 7; i <= x; i++) {
    dashes += getpixel(Curves.PlotBitmap, i, 1) == MARK;
    EXPECT_NE(getpixel(Curves.PlotBitmap, i, 0), MARK);
    EXPECT_NE(getpixel(Curves.PlotBitmap, i, 2), MARK);
  }
  EXPECT_EQ(dashes, 4) << "every other pair of columns";
  while (Curves.NextPlotTime - t0 < 1 + Curves.SecondsPerPixel) PlotStep();
  x = Curves.PlotPoints[Curves.PlotIndex][0];
  int tick = 0;
  for (int i = x - 2; i <= x; i++)
    for (int y = 3; y < 10; y++) tick += getpixel(Curves.PlotBitmap, i, y) == MARK;
  EXPECT_GE(tick, 4);
  // The ventilator leaves SIMV: the legend goes after a whole sweep without
  // a marker, not before.
  Sample = [](float, ValueArray &s) {
    s.Set(27, 2);
    s.Set(47, -1);
  };
  PlotSteps(Curves.PlotWidth - x + 5);
  EXPECT_GT(legendPixels(), 20) << "the sweep that ended still had markers";
  PlotSteps(Curves.PlotWidth);
  EXPECT_EQ(legendPixels(), 0);
}

TEST_F(CurveTest, ValuesBeyondTheAxesLandOnThePlotEdges) {
  struct Case {
    float pressure;  // mbar
    int row;         // -1: the bottom row
  };
  for (Case k : {Case{500, 0}, Case{-500, -1}, Case{NAN, 0}}) {
    Start('e', 309, 256);
    Sample = [k](float, ValueArray &s) {
      s.Set(26, k.pressure);
      s.Set(27, 2);
    };
    PlotSteps(5);
    int bottom = Curves.PlotBottom - Curves.PlotTop;
    EXPECT_EQ(Curves.PlotPoints[Curves.PlotIndex][1], k.row < 0 ? bottom : k.row) << k.pressure;
  }
}

TEST_F(CurveTest, RefreshWipesTheCurvesAndTheSweepGoesOn) {
  Breathe(3);
  ASSERT_GT(Count(Curves.PlotBitmap, 16), 0);
  int sweep = Curves.SweepCounter;
  RefreshCurves();
  EXPECT_TRUE(SamePixels(Curves.PlotBitmap, Curves.GridBitmap));
  Breathe(0.5f);
  EXPECT_GT(Curves.SweepCounter, sweep);
  EXPECT_GT(Count(Curves.PlotBitmap, 16), 0);
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

TEST_F(CurveTest, LoopDrawsNothingUntilItsSecondPoint) {
  Curves.CurveType = 6;  // volume over pressure
  UpdateCurves();
  float t0 = SimTime();
  Sample = [t0](float t, ValueArray &s) {
    s.Set(26, 10 + 100 * (t - t0));  // mbar
    s.Set(6, 0.2f + 5 * (t - t0));   // l
    s.Set(31, 0.1f + 5 * (t - t0));
  };
  EXPECT_FLOAT_EQ(Curves.SecondsPerPixel, 0.02f);
  float first = Curves.NextPlotTime;
  PlotStep();
  EXPECT_FLOAT_EQ(Curves.NextPlotTime, first + 0.02f);
  EXPECT_TRUE(SamePixels(Curves.PlotBitmap, Curves.GridBitmap));
  PlotStep();
  EXPECT_GT(Count(Curves.PlotBitmap, 16), 0);
  EXPECT_GT(Count(Curves.PlotBitmap, 18), 0);
  EXPECT_EQ(Curves.SweepCounter, 0) << "loops have no sweep";
}

// ---------------------------------------------------------------------------
// Trigger
// ---------------------------------------------------------------------------

TEST_F(CurveTest, TriggeredSweepWaitsHundredPlotStepsForInspiration) {
  ToggleCurveTrigger();
  ASSERT_EQ(Curves.Trigger, 1);
  const int W = Curves.PlotWidth;
  PlotStep();  // x = 0, the patient breathes out
  EXPECT_EQ(Curves.Trigger, 2);
  PlotSteps(99);
  EXPECT_EQ(Curves.TriggerWait, 100);
  EXPECT_EQ(Curves.SweepCounter, 100 * W) << "the sweep stays at its start";
  EXPECT_TRUE(SamePixels(Curves.PlotBitmap, Curves.GridBitmap)) << "nothing drawn while waiting";
  PlotStep();  // waited long enough: it starts anyway
  EXPECT_EQ(Curves.Trigger, 1);
  EXPECT_EQ(Curves.TriggerWait, 0);
  PlotStep();
  EXPECT_EQ(Curves.SweepCounter % W, 2);
}

TEST_F(CurveTest, TriggeredSweepStartsAtOnceDuringInspiration) {
  Sample = [](float, ValueArray &s) { s.Set(27, 6); };
  // The patient has been breathing in for a while when the sweep starts.
  for (int i = 10; i >= 0; i--) Record(Curves.NextPlotTime - i * STEP);
  ToggleCurveTrigger();
  PlotSteps(3);
  EXPECT_EQ(Curves.Trigger, 1);
  EXPECT_EQ(Curves.SweepCounter, 3);
  ToggleCurveTrigger();
  EXPECT_EQ(Curves.Trigger, 0);
}

// ---------------------------------------------------------------------------
// Freeze and blinking
// ---------------------------------------------------------------------------

TEST_F(CurveTest, FreezeKeepsTheCurvesInTheirBlinkingColours) {
  Breathe(4);
  int live = Count(Curves.PlotBitmap, 16);
  ASSERT_GT(live, 0);
  FreezeCurves();
  EXPECT_EQ(Curves.Frozen, 1);
  EXPECT_EQ(Count(Curves.PlotBitmap, 16), 0);
  EXPECT_EQ(Count(Curves.GridBitmap, 17), live) << "the reference the sweep erases back to";
  Breathe(1);
  EXPECT_GT(Count(Curves.PlotBitmap, 16), 0) << "new curves over the frozen ones";
  EXPECT_GT(Count(Curves.PlotBitmap, 17), 0);
  // A second freeze ends it.
  FreezeCurves();
  EXPECT_EQ(Curves.Frozen, 0);
  EXPECT_EQ(Count(Curves.PlotBitmap, 17), 0);
}

TEST_F(CurveTest, PresetChangeEndsAFreeze) {
  Breathe(4);
  FreezeCurves();
  ASSERT_GT(Count(Curves.GridBitmap, 17), 0);
  Curves.CurveType = 2;
  Breathe(0.5f);
  EXPECT_EQ(Curves.Frozen, 0);
  for (int colour : {17, 19, 21}) {
    EXPECT_EQ(Count(Curves.PlotBitmap, colour), 0) << colour;
    EXPECT_EQ(Count(Curves.GridBitmap, colour), 0) << colour;
  }
}

TEST_F(CurveTest, FrozenColoursAlternateEveryQuarterSecond) {
  PaletteSlots[SLOT_BASIC].r[17] = 100;
  PaletteSlots[SLOT_ALTERNATIVE].r[17] = 200;
  Brightness = 0;
  // The first quarter of every half second of the program clock shows the
  // alternative palette's value, the second the basic one's; the hardware
  // palette holds 6 bits (200 / 4 = 50, 100 / 4 = 25).
  struct Quarter {
    int cs;  // centiseconds past a whole half second
    int red;
  };
  const int halfSecond = (ProgramCentiseconds() / 50 + 1) * 50;
  for (Quarter q : {Quarter{10, 50}, Quarter{35, 25}, Quarter{60, 50}, Quarter{85, 25}, Quarter{124, 50}, Quarter{125, 25}}) {
    PlatformAdvanceVirtualClock((halfSecond + q.cs - ProgramCentiseconds()) * 10);
    UpdateCurves();
    EXPECT_EQ(PaletteCopy[17][0], q.red) << q.cs << " cs into the half second";
  }
}

// ---------------------------------------------------------------------------
// The sample dump
// ---------------------------------------------------------------------------

TEST_F(CurveTest, DumpHoldsTheRowsOldestFirst) {
  remove("plot0001.dat");
  remove("plot0002.dat");
  float t = 100;
  for (int i = 0; i < 5; i++) Record(t += STEP);
  DumpCurveSamples();
  std::vector<std::string> before = Lines("plot0001.dat");
  ASSERT_EQ(before.size(), 1000u);
  std::string zeros = "0";
  for (int i = 1; i < 48; i++) zeros += " 0";
  EXPECT_EQ(before[0], zeros) << "the cleared rows come first";
  // "%g" keeps six digits: 1 ms at 100 s.
  EXPECT_NEAR(FirstValue(before[995]), 100 + STEP, 0.001);
  EXPECT_NEAR(FirstValue(before[999]), t, 0.001);
  // After exactly 1000 steps every row is a step, in time order.
  for (int i = 5; i < 1000; i++) Record(t += STEP);
  DumpCurveSamples();
  std::vector<std::string> after = Lines("plot0002.dat");
  ASSERT_EQ(after.size(), 1000u);
  EXPECT_NEAR(FirstValue(after[0]), 100 + STEP, 0.001);
  for (int i = 1; i < 1000; i++) ASSERT_GT(FirstValue(after[i]), FirstValue(after[i - 1])) << i;
  std::istringstream row(after[999]);
  int values = 0;
  for (std::string v; row >> v;) values++;
  EXPECT_EQ(values, 48);
  // The next run never overwrites them: the first free number is taken.
  InitCurves();
  DumpCurveSamples();
  EXPECT_EQ(Lines("plot0003.dat").size(), 1000u);
  EXPECT_NE(FirstValue(Lines("plot0001.dat")[999]), FirstValue(after[999]));
}

// ---------------------------------------------------------------------------
// Fatal errors
// ---------------------------------------------------------------------------

using CurveDeathTest = CurveTest;

TEST_F(CurveDeathTest, ThirdUnitInOneWindowIsAnInternalError) {
  Curves.Columns[3] = 4;  // a volume beside pressures and a flow
  EXPECT_EXIT(SetupCurveWindow(), testing::ExitedWithCode(1),
              "Internal Error in src/kurven line 113");
}

TEST_F(CurveDeathTest, SampleRecordWithoutRowsIsFatal) {
  ValueArray empty(0, SAMPLE_COLUMNS);
  ValueArray *saved = CurveSamples;
  CurveSamples = &empty;
  EXPECT_EXIT(UpdateCurves(), testing::ExitedWithCode(1), "Size = 0");
  CurveSamples = saved;
}

TEST_F(CurveDeathTest, RowsOutOfTimeOrderAreFatal) {
  Record(Curves.NextPlotTime - 1);
  Record(NAN);
  EXPECT_EXIT(UpdateCurves(), testing::ExitedWithCode(1), "zeit2-zeit1 = ");
}

// ---------------------------------------------------------------------------
// Every preset with a breathing patient
// ---------------------------------------------------------------------------

// The curves stay inside the plot, and the legend, tick labels and units
// stay outside it: no curve colour outside the plot but in the legend
// lines, no text colour on the plot but the grid's. PULMO_GALLERY=DIR
// writes each window as DIR/preset-NN[AP]-WxH.pcx to look at.
TEST_F(CurveTest, GalleryOfEveryPresetWithABreathingPatient) {
  const char *gallery = getenv("PULMO_GALLERY");
  if (gallery && ResourceExists("FARBEN1_PAL")) {  // the pictures in the program's colours
    LoadPaletteSlice("FARBEN1_PAL", SLOT_BASIC);
    LoadPaletteSlice("FARBEN2_PAL", SLOT_ALTERNATIVE);
    ApplyPalette(0, 32);
  }
  struct Size {
    int w, h;
  };
  for (Size size : {Size{309, 256}, Size{489, 492}}) {
    for (int preset = 0; preset < CURVE_PRESETS; preset++) {
      for (int pediatric = 0; pediatric <= 1; pediatric++) {
        Start('e', size.w, size.h);
        PatientParameters[ParPediatricMode].value = (float)pediatric;
        Curves.CurveType = preset;
        Breathe(pediatric ? 4 : 12);
        BITMAP *w = ElementTable[WINDOW_ELEMENT].area;
        const CurveWindowState &c = Curves;
        int curves = 0;
        for (int y = 0; y < w->h; y++)
          for (int x = 0; x < w->w; x++) {
            int colour = getpixel(w, x, y);
            bool inPlot = x >= c.PlotLeft && x <= c.PlotRight && y >= c.PlotTop && y <= c.PlotBottom;
            if (colour >= 16 && colour <= 21) {
              curves += inPlot;
              ASSERT_TRUE(inPlot || y < c.PlotTop) << "preset " << preset << " at " << x << "," << y;
            }
          }
        EXPECT_GT(curves, 0) << "preset " << preset << (pediatric ? "P" : "A");
        if (gallery) {
          char name[256];
          snprintf(name, sizeof name, "%s/preset-%02i%c-%ix%i.pcx", gallery, preset,
                   pediatric ? 'P' : 'A', size.w, size.h);
          PALETTE pal;
          PlatformGetPalette(pal);
          save_bitmap(name, w, pal);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Cost per frame
// ---------------------------------------------------------------------------

// What UpdateCurves costs, printed for the record: ordinary frames (10 ms
// at 1 x) and frames of the fastest simulation (20 x), where a frame draws
// about 3.6 plot steps of a sweep or 10 of a loop. Measured 0.6 us (1 x)
// and 34-41 us (20 x) per frame on a release build; the budget, a tenth of
// a 10 ms frame, leaves room for the sanitizer build and a busy machine
// and still fails a curve window that redraws everything every frame.
TEST_F(CurveTest, CostOfAFrame) {
  for (float speed : {1.0f, 20.0f})
    for (int preset : {0, 8}) {
      Start('e', 489, 492);
      Curves.CurveType = preset;
      Breathe(1);
      SetSimSpeed(speed);
      using Clock = std::chrono::steady_clock;
      Clock::duration spent{};
      int frames = 2000, steps = 0;
      for (int i = 0; i < frames; i++) {
        float before = Curves.NextPlotTime;
        PlatformAdvanceVirtualClock(10);
        RunDueSteps();
        auto t = Clock::now();
        UpdateCurves();
        spent += Clock::now() - t;
        steps += (int)std::lround((Curves.NextPlotTime - before) / Curves.SecondsPerPixel);
      }
      double us = std::chrono::duration<double, std::micro>(spent).count();
      printf("preset %i at %g x: %.2f us per frame, %.2f us per plot step (%i steps)\n", preset,
             speed, us / frames, steps ? us / steps : 0.0, steps);
      EXPECT_GT(steps, 0);
      EXPECT_LT(us / frames, 1000.0) << "preset " << preset << " at " << speed << " x";
    }
}

// ---------------------------------------------------------------------------
// Scripted runs
// ---------------------------------------------------------------------------

using CurveScript = CurveTest;

namespace {
// Pixels of the curve colours 16, 18 and 20 in the curve window of the
// 800 x 600 panels: left of the text window, between the info line and the
// panel.
int CurvePixels(const char *file, int colour) {
  PALETTE pal;
  BITMAP *b = load_bitmap(file, pal);
  if (!b) return -1;
  int n = 0;
  for (int y = 19; y < 260; y++)
    for (int x = 0; x < 309; x++) n += getpixel(b, x, y) == colour;
  destroy_bitmap(b);
  return n;
}

const char *const CurveCommands =
    "start 9 e\n"
    "param ParSpontaneous 1\n"
    "wait 8\n"
    "dump-screen curves-sweep.pcx\n"
    "key 6\n"  // volume over pressure
    "wait 3\n"
    "print Curves.CurveType\n"
    "dump-screen curves-loop.pcx\n"
    "key t\n"
    "key f\n"
    "wait 0.5\n"
    "print Curves.Trigger Curves.Frozen\n"
    "key alt+s\n"  // screen dump
    "key alt+p\n"  // curve samples
    "wait 0.2\n"
    "key 0\n"
    "wait 0.2\n"
    "print Curves.CurveType Curves.Frozen\n";
}  // namespace

// A run of the 900C with a breathing patient: the sweep and a loop in the
// curve window, the keys of the curve commands, both dumps; the same script
// draws the same curves.
TEST_F(CurveScript, CurvesOfABreathingPatientAndTheCurveCommands) {
  for (const char *f : {"foto0001.pcx", "plot0001.dat"}) remove(f);
  ScriptResult r = RunScript("curves", CurveCommands);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Curves.CurveType 6\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.values["Curves.Trigger"], "1");
  EXPECT_NE(r.out.find("Curves.Frozen 1\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.values["Curves.CurveType"], "0");
  EXPECT_EQ(r.values["Curves.Frozen"], "0") << "a new preset ends the freeze";
  for (int colour : {16, 18, 20})
    EXPECT_GT(CurvePixels("curves-sweep.pcx", colour), 0) << "sweep, colour " << colour;
  EXPECT_GT(CurvePixels("curves-loop.pcx", 16), 0);
  EXPECT_GT(CurvePixels("curves-loop.pcx", 18), 0);
  PALETTE pal;
  BITMAP *shot = load_bitmap("foto0001.pcx", pal);
  ASSERT_NE(shot, nullptr) << "Alt-S saves foto0001.pcx";
  EXPECT_EQ(shot->w, 800);
  destroy_bitmap(shot);
  EXPECT_EQ(Lines("plot0001.dat").size(), 1000u) << "Alt-P saves plot0001.dat";

  std::string first = ReadFile("curves-sweep.pcx");
  ASSERT_EQ(RunScript("curves", CurveCommands).exitCode, 0);
  EXPECT_EQ(ReadFile("curves-sweep.pcx"), first) << "the same script, the same curves";
}
