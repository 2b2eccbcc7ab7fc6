// The curve window. Every frame it draws the plot steps the simulation has
// reached since the last frame: each plot step is a fixed amount of
// simulated time (one pixel of a sweep, or 0.02 s of a loop), its values
// interpolated between the two sample rows around it. Drawing is
// incremental: one column and a few line segments per plot step, with a
// gap ahead of the sweep copied from the prepared grid bitmap.
#include "curves.h"
#include "print_registry.h"

#include <allegro.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "info_line.h"
#include "lung.h"
#include "run_state.h"
#include "text_drawing.h"
#include "cursor.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

CurveWindowState Curves = {};
char CurveQuantityName[CURVE_COLUMNS][80];
char UnitTable[UNIT_COUNT + 1][20];

namespace {
// Units by their place in the unit list of the language file (lines
// 116-135), the same in both languages.
enum UnitIndex {
  U_MSEC, U_SEC, U_MIN, U_H, U_PER_MIN, U_PER_SEC, U_MBAR, U_L_SEC, U_L_MIN, U_ML_SEC,
  U_ML_MIN, U_L, U_ML, U_MBAR_L_S, U_ML_MBAR, U_L_MBAR, U_MARKER, U_FACTOR, U_PERC, U_PROM,
};
static_assert(U_PROM + 1 == UNIT_COUNT);
}  // namespace

const int ColumnUnit[CURVE_COLUMNS] = {
    U_SEC, U_SEC,                               // 0-1 time (continuous), time in sweep
    U_PERC,                                     // 2 cycle
    U_MARKER,                                   // 3 phase
    U_L, U_L, U_L, U_L, U_L,                    // 4-8 volumes
    U_L_SEC, U_L_SEC, U_L_SEC, U_L_SEC, U_L_SEC,  // 9-17 flows
    U_L_SEC, U_L_SEC, U_L_SEC, U_L_SEC,
    U_MBAR, U_MBAR, U_MBAR, U_MBAR, U_MBAR,     // 18-26 pressures
    U_MBAR, U_MBAR, U_MBAR, U_MBAR,
    U_MARKER,                                   // 27 measured phase
    U_MBAR,                                     // 28 mean pressure
    U_L, U_L, U_L,                              // 29-31 minute volumes, volume
};
static_assert(sizeof ColumnUnit / sizeof ColumnUnit[0] == CURVE_COLUMNS);

namespace {
constexpr int LINE_CURVE_NAMES = 66;
constexpr int LINE_UNITS = 116;
constexpr int NO_COLUMN = -1;
constexpr int SHOWN_NONE = 4711;       // indicator state that forces a redraw
constexpr float LOOP_STEP = 0.02f;     // simulated s per plot step of a loop
constexpr int ERASE_AHEAD = 6;         // px of the gap ahead of the sweep
constexpr int TRIGGER_PATIENCE = 100;  // plot steps a sweep waits for inspiration
constexpr float INSPIRATION = 6;       // MeasPhase while the patient breathes in
constexpr int PHASE_COLUMN = 27;
constexpr int STEP_FLAG_COLUMN = 47;

// Palette indices of the window.
constexpr int COL_BACKGROUND = 1;
// The ventilator's step flag (SIMV: 0 inside the mandatory window, 1 after
// it) is drawn as a band of its own along the plot's top edge, in a colour
// no curve uses: solid for the window, dashed after it, with a tick where a
// window begins.
constexpr int COL_MARK = 7;
constexpr int MARK_BAND = 3;     // px of the solid band
constexpr int MARK_TICK = 7;     // px of the tick at a window's start
constexpr int COL_GRID = 14;     // grid, ticks, units, title
constexpr int COL_ZERO = 15;     // zero lines, x quantity name
constexpr int COL_CURVE = 16;    // 16, 18, 20; frozen 17, 19, 21

// The axes of one scaling: raw ranges (units of the columns) and the
// number of x divisions; every y axis has 10.
struct CurveScale {
  float xMin, xMax, leftMin, leftMax, rightMin, rightMax;
  int xDivisions;
};

struct CurvePreset {
  int x;     // sample column of the x axis; 1 (time in the sweep) for time curves
  int y[3];  // NO_COLUMN after the last
  int isLoop;
  CurveScale adult, pediatric;
};

constexpr int T = 1;      // time curves: x is the time within the sweep
constexpr int N = NO_COLUMN;
const CurvePreset CurvePresets[CURVE_PRESETS] = {
    // x  y columns    loop adult: x range, left, right, x div      pediatric
    {T, {26, 20, 17}, 0, {0, 14, -10, 90, -3.5f, 1.5f, 7}, {0, 4, -10, 90, -1.5f, 1.0f, 8}},  // 0 pressure ventilator and lungs
    {T, {18, 19, 17}, 0, {0, 14, -10, 90, -3.5f, 1.5f, 7}, {0, 4, -10, 90, -1.5f, 1.0f, 8}},  // 1 pressure both sides
    {T, {26, 17, 11}, 0, {0, 14, -10, 90, -3.5f, 1.5f, 7}, {0, 4, -10, 90, -1.5f, 1.0f, 8}},  // 2 flow ventilator and lungs
    {T, {26, 9, 10}, 0, {0, 14, -10, 90, -3.5f, 1.5f, 7}, {0, 4, -10, 90, -1.5f, 1.0f, 8}},   // 3 flow both sides
    {T, {26, 31, 6}, 0, {0, 14, -10, 90, -1.0f, 1.5f, 7}, {0, 4, -10, 90, -0.2f, 0.8f, 8}},   // 4 volume ventilator and lungs
    {T, {26, 4, 5}, 0, {0, 14, -10, 90, -1.0f, 1.5f, 7}, {0, 4, -10, 90, -0.2f, 0.8f, 8}},    // 5 volume both sides
    {26, {6, 31, N}, 1, {-10, 60, -0.4f, 1.6f, -0.4f, 1.6f, 7}, {-10, 60, -0.2f, 0.8f, -0.2f, 0.8f, 7}},  // 6 loop volume / pressure (1)
    {26, {4, 5, N}, 1, {-10, 60, -0.4f, 1.6f, -0.4f, 1.6f, 7}, {-10, 60, -0.2f, 0.8f, -0.2f, 0.8f, 7}},   // 7 loop volume / pressure (2)
    {31, {9, 10, 17}, 1, {-0.4f, 1.6f, -3.5f, 1.5f, -3.5f, 1.5f, 10}, {-0.2f, 0.8f, -1.5f, 0.5f, -1.5f, 0.5f, 10}},  // 8 loop flow / volume
    {26, {9, 10, 17}, 1, {-10, 60, -3.5f, 1.5f, -3.5f, 1.5f, 7}, {-10, 60, -1.5f, 1.0f, -1.5f, 1.0f, 7}},  // 9 loop flow / pressure
    {T, {26, 21, 17}, 0, {0, 40, -10, 90, -3.5f, 1.5f, 8}, {0, 20, -10, 90, -1.5f, 1.0f, 8}}, // 10 pressure and flow (slow)
    {T, {24, 9, 10}, 0, {0, 14, -10, 90, -3.5f, 1.5f, 7}, {0, 4, -10, 90, -1.5f, 1.0f, 8}},   // 11 muscles and lung flows
    {T, {29, 30, 17}, 0, {0, 14, 0, 10, -3.5f, 1.5f, 7}, {0, 4, 0, 5, -1.5f, 1.0f, 8}},       // 12 minute volumes and flow
    {T, {26, 28, 27}, 0, {0, 14, -10, 90, 0, 10, 7}, {0, 4, -10, 90, 0, 10, 8}},              // 13 pressure, mean, measured phase
    {T, {26, 25, 3}, 0, {0, 14, -10, 90, 0, 10, 7}, {0, 4, -10, 90, 0, 10, 8}},               // 14 pressure, transpulmonary, phase
};
static_assert(sizeof CurvePresets / sizeof CurvePresets[0] == CURVE_PRESETS);


// The internal errors carry the line numbers this module has always
// reported, so that a trainer's bug report stays comparable.
[[noreturn]] void InternalError(int line) {
  FatalError("Internal Error in %s line %i", "src/kurven", line);
}

BITMAP *WindowBitmap() {
  if (CurveElement <= 0 || CurveElement >= MAX_ELEMENTS) return nullptr;
  return ElementTable[CurveElement].area;
}

const CurveScale &Scale() {
  const CurvePreset &p = CurvePresets[Curves.Preset];
  return Curves.AppliedPediatric ? p.pediatric : p.adult;
}

int YCurves() { return Curves.CurveCount > 1 ? Curves.CurveCount - 1 : 0; }

int Decimals(float step) {
  int d = -(int)std::floor(std::log10((double)step));
  return d > 0 ? d : 0;
}

// Tick i of an axis; a tick that should be 0 but carries the rounding of
// the step is made 0, so that it is not labelled "-0.0".
float Tick(const AxisRange &a, int i) {
  float v = a.lo + i * a.step;
  return std::fabs(v) < a.step * 1e-4f ? 0.0f : v;
}
bool TickInRange(const AxisRange &a, float v) { return v < a.hi + a.step / 2; }

// Float to a pixel offset within 0..limit, truncated toward zero; NaN and
// values beyond the range land on the edge.
int ClampPixel(float v, int limit) {
  if (!(v > 0)) return 0;
  if (v > (float)limit) return limit;
  return (int)v;
}

int YPixel(const CurveWindowState &c, int axis, float v) {
  const AxisRange &a = axis == 2 ? c.Right : c.Left;
  float scale = axis == 2 ? c.RightScale : c.LeftScale;
  int h = c.PlotBottom - c.PlotTop;
  return ClampPixel((a.lo - v) * scale + h, h);
}
int XPixel(const CurveWindowState &c, float v) {
  return ClampPixel((v - c.X.lo) * c.XScale, c.PlotRight - c.PlotLeft);
}

int LabelWidth(const AxisRange &a, int decimals) {
  int widest = 0;
  for (int i = 0; TickInRange(a, Tick(a, i)); i++) {
    int w = TextWidth(UiFont, 2, "%1.*f", decimals, Tick(a, i));
    if (w > widest) widest = w;
  }
  return widest;
}

void Text(BITMAP *b, int x, int y, int colour, char hAlign, char vAlign, int spaceGap,
          const char *text) {
  TextOutAligned(b, UiFont, x, y, colour, -1, 'p', hAlign, vAlign, 0, spaceGap, "%s", text);
}

void Label(BITMAP *b, int x, int y, char hAlign, char vAlign, int decimals, float v) {
  TextOutAligned(b, UiFont, x, y, COL_GRID, -1, 'p', hAlign, vAlign, 0, 2, "%1.*f", decimals, v);
}

// --------------------------------------------------------- static picture

// Every how many ticks a label fits: labels need `room` px between tick
// positions `spacing` px apart. The tick at 0 is always among them.
struct LabelRule {
  int stride, anchor;
  bool Labelled(int i) const { return ((i - anchor) % stride + stride) % stride == 0; }
};
LabelRule Labels(const AxisRange &a, float spacing, int room) {
  LabelRule r = {1, 0};
  while (r.stride * spacing < room && r.stride < 1000) r.stride++;
  if (a.lo <= 0 && 0 <= a.hi) r.anchor = (int)std::lround(-a.lo / a.step);
  return r;
}

void DrawAxes(BITMAP *w, int h) {
  CurveWindowState &c = Curves;
  BITMAP *plot = c.PlotBitmap;
  int plotH = c.PlotBottom - c.PlotTop;
  // A narrow window cannot label every tick of a ten-division axis: labels
  // keep a character cell (6 px) apart, so that a minus sign never reads as
  // part of the label before it.
  LabelRule xRule = Labels(c.X, c.X.step * c.XScale, LabelWidth(c.X, c.XDecimals) + 6);
  for (int i = 0; TickInRange(c.X, Tick(c.X, i)); i++) {
    float v = Tick(c.X, i);
    int px = XPixel(c, v);
    if (v < c.X.hi - c.X.step / 2) vline(plot, px, 1, plotH, COL_GRID);
    if (xRule.Labelled(i)) Label(w, c.PlotLeft + px, c.PlotBottom + 3, 'z', 'o', c.XDecimals, v);
  }
  vline(plot, c.PlotWidth - 1, 1, plotH, COL_GRID);
  LabelRule leftRule = Labels(c.Left, c.Left.step * c.LeftScale, h + 1);
  for (int i = 0; TickInRange(c.Left, Tick(c.Left, i)); i++) {
    float v = Tick(c.Left, i);
    int py = YPixel(c, 1, v);
    hline(plot, 0, py, c.PlotWidth - 1, COL_GRID);
    if (leftRule.Labelled(i)) Label(w, c.PlotLeft - 3, c.PlotTop + py, 'r', 'z', c.LeftDecimals, v);
  }
  LabelRule rightRule = Labels(c.Right, c.Right.step * c.RightScale, h + 1);
  for (int i = 0; TickInRange(c.Right, Tick(c.Right, i)); i++) {
    float v = Tick(c.Right, i);
    if (rightRule.Labelled(i))
      Label(w, w->w - 3, c.PlotTop + YPixel(c, 2, v), 'r', 'z', c.RightDecimals, v);
  }
  if (c.X.lo <= 0 && 0 <= c.X.hi) vline(plot, XPixel(c, 0), 1, plotH, COL_ZERO);
  if (c.Left.lo <= 0 && 0 <= c.Left.hi) hline(plot, 0, YPixel(c, 1, 0), c.PlotWidth - 1, COL_ZERO);
  if (c.Right.lo <= 0 && 0 <= c.Right.hi)
    hline(plot, 0, YPixel(c, 2, 0), c.PlotWidth - 1, COL_ZERO);

  int W = w->w;
  Text(w, W - 3, c.PlotBottom + h + 4, COL_GRID, 'r', 'o', 2, UnitTable[c.XUnit]);
  Text(w, 3, c.PlotTop - h - 2, COL_GRID, 'l', 'o', 2, UnitTable[c.LeftUnit]);
  Text(w, W - 3, c.PlotTop - h - 2, COL_GRID, 'r', 'o', 2, UnitTable[c.RightUnit]);
  Text(w, (c.PlotLeft + c.PlotRight) / 2, c.PlotBottom + h + 4, COL_ZERO, 'z', 'o', 2,
       CurveQuantityName[c.Columns[0]]);
}

// One line per y curve: its name in its colour and an arrow toward its axis.
void DrawLegend(BITMAP *w, int h) {
  CurveWindowState &c = Curves;
  for (int i = 1; i <= YCurves(); i++) {
    int y = i * (h + 2), colour = COL_CURVE + 2 * (i - 1);
    const char *name = CurveQuantityName[c.Columns[i]];
    if (c.CurveAxis[i] == 1) {
      int l = c.PlotLeft;
      Text(w, l + 35, y + 1, colour, 'l', 'u', 4, name);
      hline(w, l + 18, y - 3, l + 32, colour);
      vline(w, l + 19, y - 4, y - 2, colour);
      vline(w, l + 20, y - 5, y - 1, colour);
    } else {
      int r = c.PlotRight;
      Text(w, r - 35, y + 1, colour, 'r', 'u', 4, name);
      hline(w, r - 34, y - 3, r - 18, colour);
      vline(w, r - 19, y - 4, y - 2, colour);
      vline(w, r - 20, y - 5, y - 1, colour);
    }
  }
}

void DrawStaticPicture(BITMAP *w, int h) {
  CurveWindowState &c = Curves;
  rectfill(w, 1, 1, w->w - 3, w->h - 3, COL_BACKGROUND);
  char letter = LanguageCode == 'g' ? (c.AppliedPediatric ? 'K' : 'E')
                                    : (c.AppliedPediatric ? 'P' : 'A');
  TextOutAligned(w, UiFont, 3, 6, COL_GRID, -1, 'p', 'l', 'o', 0, 2, "#%i%c", c.CurveType, letter);
  DrawAxes(w, h);
  DrawLegend(w, h);
  if (c.GridBitmap) destroy_bitmap(c.GridBitmap);
  c.GridBitmap = create_bitmap_ex(8, c.PlotBitmap->w, c.PlotBitmap->h);
  if (!c.GridBitmap) FatalError("out of memory for the curve grid");
  blit(c.PlotBitmap, c.GridBitmap, 0, 0, 0, 0, c.PlotBitmap->w, c.PlotBitmap->h);
}

// The step markers' legend, at the bottom left beside the x quantity's
// name: shown once a marker is drawn, taken away after a whole sweep
// without one (the ventilator left its SIMV mode).
struct MarkerState {
  bool legendShown = false;
  bool markedThisSweep = false;
  float lastFlag = -1;
};
MarkerState Markers;

// A swatch of the solid band or of the dashed line, n px from (x, y) on.
void MarkerSwatch(BITMAP *b, int x, int y, int n, bool window) {
  for (int i = 0; i < n; i++) {
    if (window) vline(b, x + i, y, y + MARK_BAND - 1, COL_MARK);
    else if ((x + i) % 4 < 2) putpixel(b, x + i, y + 1, COL_MARK);
  }
}

void DrawMarkerLegend(BITMAP *w, bool shown) {
  const CurveWindowState &c = Curves;
  int h = FontHeight(UiFont), y = c.PlotBottom + h + 4;
  const char *window = LanguageCode == 'g' ? "SIMV-Fenster" : "SIMV window";
  const char *after = LanguageCode == 'g' ? "danach" : "after";
  int x = 3, colour = shown ? COL_MARK : COL_BACKGROUND;
  int right = (c.PlotLeft + c.PlotRight) / 2 -
              TextWidth(UiFont, 2, "%s", CurveQuantityName[c.Columns[0]]) / 2 - 4;
  int width = 10 + 3 + TextWidth(UiFont, 4, "%s", window) + 6 + 10 + 3 +
              TextWidth(UiFont, 4, "%s", after);
  if (x + width > right) return;  // no room beside the name
  if (!shown) {
    rectfill(w, x, y, x + width, y + h, COL_BACKGROUND);
    return;
  }
  MarkerSwatch(w, x, y + h / 2 - 1, 10, true);
  x += 13;
  Text(w, x, y, colour, 'l', 'o', 4, window);
  x += TextWidth(UiFont, 4, "%s", window) + 6;
  MarkerSwatch(w, x, y + h / 2 - 1, 10, false);
  Text(w, x + 13, y, colour, 'l', 'o', 4, after);
}

// The step flag at plot column x, drawn over the curves.
void DrawMarker(BITMAP *w, int x, float flag) {
  BITMAP *plot = Curves.PlotBitmap;
  if (flag == 0 || flag == 1) {
    MarkerSwatch(plot, x, 0, 1, flag == 0);
    if (flag == 0 && Markers.lastFlag != 0) vline(plot, x, 0, MARK_TICK - 1, COL_MARK);
    Markers.markedThisSweep = true;
    if (!Markers.legendShown) {
      DrawMarkerLegend(w, true);
      Markers.legendShown = true;
    }
  }
  Markers.lastFlag = flag;
}

// At the sweep's wrap: the legend goes once a whole sweep drew no marker.
void MarkerSweepWrapped(BITMAP *w) {
  if (Markers.legendShown && !Markers.markedThisSweep) {
    DrawMarkerLegend(w, false);
    Markers.legendShown = false;
  }
  Markers.markedThisSweep = false;
}

// -------------------------------------------------------------- sampling

// Finds the two sample rows around simulated time t, newest first. False
// when the newest row is not yet that far, or when no row lies at or
// before t (the walk came round the whole ring).
bool NextSampleDue(float t) {
  if (!CurveSamples) return false;
  const ValueArray &s = *CurveSamples;
  int n = s.Rows();
  if (n <= 0) FatalError("Size = %i", n);
  int current = s.CurrentRow();
  if (s.Get(current, 0) < t) return false;
  int row = current, newer = current;
  for (;;) {
    newer = row;
    row = (row + n - 1) % n;
    if (row == current) {
      // Every recorded step is later than t: the plot fell more than the
      // whole record behind. Go on from the oldest row rather than stay
      // stuck here for good.
      Curves.NextPlotTime = s.Get((current + 1) % n, 0);
      return false;
    }
    if (s.Get(row, 0) <= t) break;
  }
  float older = s.Get(row, 0), newest = s.Get(newer, 0);
  if (older == newest) return false;
  if (!(newest - older > 0)) FatalError("zeit2-zeit1 = %f", (double)(newest - older));
  Curves.OlderRow = row;
  Curves.NewerRow = newer;
  Curves.Fraction = (t - older) / (newest - older);
  return true;
}

float InterpolatedSample(int column) {
  const ValueArray &s = *CurveSamples;
  float a = s.Get(Curves.OlderRow, column), b = s.Get(Curves.NewerRow, column);
  return a + Curves.Fraction * (b - a);
}

// ------------------------------------------------------------- plot steps

void DrawIndicators(BITMAP *w) {
  CurveWindowState &c = Curves;
  static const int TriggerColour[3] = {COL_BACKGROUND, COL_GRID, COL_ZERO};  // off, armed, waiting
  if (c.Trigger != c.ShownTrigger) {
    int colour = c.Trigger >= 0 && c.Trigger <= 2 ? TriggerColour[c.Trigger] : COL_BACKGROUND;
    TextOutAligned(w, UiFont, c.PlotRight + 8, 6, colour, COL_BACKGROUND, 'p', 'l', 'o', 0, 2, "T");
    c.ShownTrigger = c.Trigger;
  }
  if (c.Frozen != c.ShownFrozen) {
    int colour = c.Frozen ? COL_GRID : COL_BACKGROUND;
    TextOutAligned(w, UiFont, c.PlotRight + 18, 6, colour, COL_BACKGROUND, 'p', 'l', 'o', 0, 2, "F");
    c.ShownFrozen = c.Frozen;
  }
}

// Time curves: the sweep's x. False while a triggered sweep waits at its
// start for the patient's inspiration (at most TRIGGER_PATIENCE steps).
bool SweepStep(int *x) {
  CurveWindowState &c = Curves;
  *x = c.SweepCounter % c.PlotWidth;
  c.SweepCounter++;
  if (c.Trigger == 0) return true;
  if (*x == 0 && InterpolatedSample(PHASE_COLUMN) != INSPIRATION &&
      c.TriggerWait < TRIGGER_PATIENCE) {
    c.TriggerWait++;
    c.SweepCounter += c.PlotWidth - 1;
    c.Trigger = 2;
    return false;
  }
  c.Trigger = 1;
  c.TriggerWait = 0;
  return true;
}

void PlotStep(BITMAP *w) {
  CurveWindowState &c = Curves;
  int *previous = c.PlotPoints[c.PlotIndex];
  c.PlotIndex ^= 1;
  int *point = c.PlotPoints[c.PlotIndex];
  c.NextPlotTime += c.SecondsPerPixel;
  for (int j = 0; j < c.CurveCount && j < 4; j++) {
    float v = InterpolatedSample(c.Columns[j]);
    point[j] = j == 0 ? XPixel(c, v) : YPixel(c, c.CurveAxis[j], v);
  }
  DrawIndicators(w);
  if (!c.IsLoop && !SweepStep(&point[0])) return;
  if (previous[0] == NO_POINT) return;

  BITMAP *plot = c.PlotBitmap;
  int curves = YCurves(), x = point[0], px = previous[0];
  if (curves == 0) return;
  if (!c.IsLoop) {
    int gap = (x + ERASE_AHEAD) % c.PlotWidth;
    blit(c.GridBitmap, plot, gap, 0, gap, 0, 1, plot->h);
  }
  // Overlapping curves take turns on top.
  for (int k = 0; k < curves; k++) {
    int i = (x % curves + k) % curves;
    int colour = COL_CURVE + 2 * i;
    if (!c.IsLoop && x < px) putpixel(plot, x, point[i + 1], colour);
    else line(plot, px, previous[i + 1], x, point[i + 1], colour);
  }
  if (!c.IsLoop) {
    if (x < px) MarkerSweepWrapped(w);
    DrawMarker(w, x, CurveSamples->Get(c.NewerRow, STEP_FLAG_COLUMN));
  }
}
}  // namespace

// ---------------------------------------------------------------- tables

int FindUnit(const char *name) {
  for (int i = 0; i < UNIT_COUNT && UnitTable[i][0]; i++)
    if (!strcmp(UnitTable[i], name)) return i;
  return -1;
}

AxisRange NiceAxis(float lo, float hi, int n) {
  double raw = ((double)hi - lo) / (n < 0 ? -n : n);
  // An empty or reversed range (or no divisions) has no tick step; one unit
  // keeps the window drawable.
  if (!(raw > 0) || !std::isfinite(raw)) return {1.0f, lo, lo + 1.0f};
  double e = std::floor(std::log10(raw));
  double m = raw / std::pow(10.0, e);
  static const double Candidates[4] = {1, 2, 5, 10};
  // A mantissa a rounding step above a candidate (5.0000001) still counts
  // as that candidate.
  double tolerance = 1 + 1e-6;
  double c = 10;
  if (n < 0) {
    double best = 1e30;
    for (double k : Candidates) {
      double ratio = std::fmax(m, k) / std::fmin(m, k);
      if (ratio < best / tolerance) best = ratio, c = k;
    }
  } else {
    for (int i = 3; i >= 0; i--)
      if (Candidates[i] * tolerance >= m) c = Candidates[i];
  }
  double step = c * std::pow(10.0, e);
  double rlo = std::floor((lo + step / 4) / step) * step;
  double rhi = std::ceil((hi - step / 4) / step) * step;
  if (n > 0) {
    // Interval counts are whole numbers; rounding would make 9.9999 a 9.
    for (;;) {
      long k = std::lround((rhi - rlo) / step);
      if (k > 0 && n % k == 0) break;
      if (k > n) break;  // no widening makes it divide n any more
      if (rhi - hi > lo - rlo) rlo -= step;
      else rhi += step;
    }
  }
  return {(float)step, (float)rlo, (float)rhi};
}

// ----------------------------------------------------------- the window

void InitCurves() {
  for (int i = 0; i < CURVE_COLUMNS; i++)
    snprintf(CurveQuantityName[i], sizeof CurveQuantityName[i], "%s",
             LanguageLine(LINE_CURVE_NAMES + i));
  for (int i = 0; i < UNIT_COUNT; i++)
    snprintf(UnitTable[i], sizeof UnitTable[i], "%s", LanguageLine(LINE_UNITS + i));
  UnitTable[UNIT_COUNT][0] = 0;
  CurveWindowState &c = Curves;
  c.CurveType = 0;
  c.Preset = 0;
  c.AppliedType = c.AppliedPediatric = -1;
  c.Trigger = c.TriggerWait = 0;
  c.Frozen = 0;
  c.BlinkState = -1;
}

void ResetCurves() {
  Curves.CurveType = 0;
  ForceCurvePreset();
}

void ApplyCurvePreset() {
  CurveWindowState &c = Curves;
  int pediatric = (int)PatientParameters[ParPediatricMode].value;
  if (c.CurveType == c.AppliedType && pediatric == c.AppliedPediatric) return;
  c.AppliedType = c.CurveType;
  c.AppliedPediatric = pediatric;
  // Another number keeps the preset last loaded.
  if (c.CurveType >= 0 && c.CurveType < CURVE_PRESETS) c.Preset = c.CurveType;
  const CurvePreset &p = CurvePresets[c.Preset];
  for (int &column : c.Columns) column = NO_COLUMN;
  c.Columns[0] = p.x;
  for (int i = 0; i < 3 && p.y[i] != NO_COLUMN; i++) c.Columns[i + 1] = p.y[i];
  c.IsLoop = p.isLoop;
  c.XUnit = ColumnUnit[p.x];
  c.LeftUnit = c.RightUnit = ColumnUnit[p.y[0]];
  for (int i = 1; i < 3 && p.y[i] != NO_COLUMN; i++)
    if (ColumnUnit[p.y[i]] != c.LeftUnit) {
      c.RightUnit = ColumnUnit[p.y[i]];
      break;
    }
  SimStepDue(0);
  c.SecondsPerPixel = SetupCurveWindow();
  if (CurveSamples) c.OlderRow = c.NewerRow = CurveSamples->CurrentRow();
}

void ForceCurvePreset() {
  Curves.AppliedType = Curves.AppliedPediatric = -1;
  ApplyCurvePreset();
}

float SetupCurveWindow() {
  CurveWindowState &c = Curves;
  PauseBegin();
  c.CurveCount = 0;
  for (int i = 0; i < 10 && c.Columns[i] != NO_COLUMN; i++) {
    c.CurveCount++;
    if (i == 0) continue;
    int unit = ColumnUnit[c.Columns[i]];
    if (unit == c.LeftUnit) c.CurveAxis[i] = 1;
    else if (unit == c.RightUnit) c.CurveAxis[i] = 2;
    else InternalError(113);
  }
  const CurveScale &s = Scale();
  c.X = NiceAxis(s.xMin, s.xMax, -s.xDivisions);
  c.Left = NiceAxis(s.leftMin, s.leftMax, -10);
  if (s.rightMin == s.leftMin && s.rightMax == s.leftMax) {
    c.Right = c.Left;
  } else {
    int intervals = (int)std::lround((c.Left.hi - c.Left.lo) / c.Left.step);
    c.Right = NiceAxis(s.rightMin, s.rightMax, intervals);
  }
  c.XDecimals = Decimals(c.X.step);
  c.LeftDecimals = Decimals(c.Left.step);
  c.RightDecimals = Decimals(c.Right.step);
  float secondsPerPixel = c.IsLoop ? LOOP_STEP : 0;

  BITMAP *w = WindowBitmap();
  if (c.PlotBitmap) destroy_bitmap(c.PlotBitmap);
  c.PlotBitmap = nullptr;
  if (w && UiFont.height > 0) {
    int h = FontHeight(UiFont);
    c.PlotLeft = LabelWidth(c.Left, c.LeftDecimals) + 6;
    c.PlotRight = w->w - LabelWidth(c.Right, c.RightDecimals) - 6;
    int curves = c.CurveCount > 1 ? c.CurveCount - 1 : 1;
    c.PlotTop = curves * (h + 2) + 4;
    c.PlotBottom = w->h - 2 * h - 6;
    // A window too small for a plot still gets one pixel of it.
    if (c.PlotRight <= c.PlotLeft) c.PlotRight = c.PlotLeft + 1;
    if (c.PlotBottom <= c.PlotTop) c.PlotBottom = c.PlotTop + 1;
    c.PlotWidth = c.PlotRight - c.PlotLeft + 1;
    c.PlotBitmap = create_sub_bitmap(w, c.PlotLeft, c.PlotTop, c.PlotWidth,
                                     c.PlotBottom - c.PlotTop + 1);
    if (!c.PlotBitmap) FatalError("out of memory for the curve plot");
    c.XScale = (c.PlotRight - c.PlotLeft) / (c.X.hi - c.X.lo);
    c.LeftScale = (c.PlotBottom - c.PlotTop) / (c.Left.hi - c.Left.lo);
    c.RightScale = (c.PlotBottom - c.PlotTop) / (c.Right.hi - c.Right.lo);
    HideCursorOver(w);
    PlatformAcquireScreen();
    DrawStaticPicture(w, h);
    PlatformReleaseScreen();
    EndCursorHide();
    if (!c.IsLoop) secondsPerPixel = (c.X.hi - c.X.lo) / (c.PlotRight - c.PlotLeft);
  }
  c.PlotIndex = 0;
  c.PlotPoints[0][0] = c.PlotPoints[1][0] = NO_POINT;
  c.SweepCounter = 0;
  c.NextPlotTime = SimTime();
  c.Frozen = 0;
  c.ShownTrigger = c.ShownFrozen = SHOWN_NONE;
  Markers = MarkerState();
  CurveSweepLength = c.PlotBitmap ? c.PlotWidth * secondsPerPixel : 0;
  PauseEnd();
  return secondsPerPixel;
}

void UpdateCurves() {
  CurveWindowState &c = Curves;
  ApplyCurvePreset();
  int blink = ProgramCentiseconds() % 50 < 25;
  if (blink != c.BlinkState) {
    c.BlinkState = blink;
    for (int entry = COL_CURVE + 1; entry <= COL_CURVE + 5; entry += 2)
      SetPaletteColour(entry, blink, entry);
  }
  BITMAP *w = WindowBitmap();
  if (!c.PlotBitmap || !w || !(c.SecondsPerPixel > 0)) return;
  bool drawing = false;
  while (NextSampleDue(c.NextPlotTime)) {
    if (!drawing) {
      PlatformAcquireScreen();
      HideCursorOver(w);
      drawing = true;
    }
    PlotStep(w);
  }
  if (drawing) {
    EndCursorHide();
    PlatformReleaseScreen();
  }
}

void RefreshCurves() {
  CurveWindowState &c = Curves;
  if (!c.PlotBitmap || !c.GridBitmap) return;
  HideCursorOver(c.PlotBitmap);
  PlatformAcquireScreen();
  blit(c.GridBitmap, c.PlotBitmap, 0, 0, 0, 0, c.GridBitmap->w, c.GridBitmap->h);
  PlatformReleaseScreen();
  EndCursorHide();
}

void FreezeCurves() {
  CurveWindowState &c = Curves;
  if (c.Frozen) {
    c.SecondsPerPixel = SetupCurveWindow();
    return;
  }
  if (!c.PlotBitmap || !c.GridBitmap) return;
  BITMAP *plot = c.PlotBitmap;
  HideCursorOver(plot);
  PlatformAcquireScreen();
  for (int y = 0; y < plot->h; y++)
    for (int x = 0; x < plot->w; x++) {
      int colour = getpixel(plot, x, y);
      if (colour == COL_CURVE || colour == COL_CURVE + 2 || colour == COL_CURVE + 4)
        putpixel(plot, x, y, colour + 1);
    }
  blit(plot, c.GridBitmap, 0, 0, 0, 0, plot->w, plot->h);
  PlatformReleaseScreen();
  EndCursorHide();
  c.Frozen = 1;
}

void ToggleCurveTrigger() { Curves.Trigger = Curves.Trigger == 0 ? 1 : 0; }

void DumpCurveSamples() {
  if (!CurveSamples) return;
  PauseBegin();
  char name[32] = "plot????.dat";
  bool written = false;
  if (FirstFreeName("plot%04i.dat", name, sizeof name))
    if (FILE *f = fopen(name, "w")) {
      WriteCurveSamples(f);
      written = !ferror(f);
      written = fclose(f) == 0 && written;
      if (!written) remove(name);
    }
  PauseEnd();
  ShowInfoMessage(written ? LINE_FILE_WRITTEN : LINE_FILE_NOT_WRITTEN, name);
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue CurveValues[] = {
    {"Curves.CurveType", [] { return (double)Curves.CurveType; }, nullptr},
    {"Curves.Trigger", [] { return (double)Curves.Trigger; }, nullptr},
    {"Curves.Frozen", [] { return (double)Curves.Frozen; }, nullptr},
    {"CurveType", [] { return (double)Curves.CurveType; }, nullptr},
    {"Frozen", [] { return (double)Curves.Frozen; }, nullptr},
};
INSPECT_TABLE(CurveValues);
}  // namespace
