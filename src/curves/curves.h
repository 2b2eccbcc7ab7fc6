// The curve window: pressures, flows and volumes of the simulated patient
// drawn as they are simulated, either against time in a sweep like a
// monitor's or as x-y loops. Fifteen presets (adult and pediatric scaling)
// choose the quantities; the window draws its own grid, tick labels, units
// and legend, can wait for the patient's inspiration before a sweep
// (trigger), keep the present curves as a blinking reference (freeze) and
// be wiped (refresh). Also the unit table and the curve quantity names, and
// the text dump of the sample record ("plot%04i.dat").
#pragma once

struct BITMAP;

constexpr int CURVE_PRESETS = 15;
constexpr int CURVE_COLUMNS = 32;  // sample columns that have a name and unit
constexpr int UNIT_COUNT = 20;     // units of the unit table
constexpr int NO_POINT = 999999;   // previous x before the first plot point

// Curve quantity names (sample columns 0-31) and the unit table, from the
// language lines; ColumnUnit holds the UnitTable index of each named column.
extern char CurveQuantityName[CURVE_COLUMNS][80];
extern char UnitTable[UNIT_COUNT + 1][20];  // an empty name ends it
extern const int ColumnUnit[CURVE_COLUMNS];
// Index of the first unit of that name; -1 when there is none.
int FindUnit(const char *name);

// One axis after rounding to ticks of 1, 2 or 5 times a power of ten.
struct AxisRange {
  float step;
  float lo, hi;
};
// The tick step and rounded range for lo..hi and n divisions: n < 0 takes
// the step nearest to the range / |n|; n > 0 the smallest step at least
// that large, and widens the range until its interval count divides n.
AxisRange NiceAxis(float lo, float hi, int n);

struct CurveWindowState {
  int CurveType;         // selected preset 0-14; set by the curve commands
  int AppliedType;       // preset and pediatric flag last applied, -1: none
  int AppliedPediatric;
  int Preset;            // preset whose columns and ranges are loaded
  int Columns[10];       // x column, y columns, -1 after the last
  int CurveAxis[10];     // per entry of Columns: 1 left axis, 2 right axis
  int CurveCount;        // entries of Columns before the -1
  int IsLoop;
  int XUnit, LeftUnit, RightUnit;  // UnitTable indices
  AxisRange X, Left, Right;        // rounded axes
  int XDecimals, LeftDecimals, RightDecimals;
  int PlotLeft, PlotTop, PlotRight, PlotBottom;  // plot area, window px
  int PlotWidth;                                  // PlotRight - PlotLeft + 1
  float XScale, LeftScale, RightScale;            // px per unit
  BITMAP *PlotBitmap;    // sub-bitmap of the window over the plot area
  BITMAP *GridBitmap;    // the empty (or frozen) plot: what the sweep erases to
  float SecondsPerPixel; // simulated s per plot step
  float NextPlotTime;    // simulated time of the next plot step, s
  int PlotIndex;         // which of PlotPoints is the current point
  int PlotPoints[2][4];  // x and up to three y, px in PlotBitmap
  int SweepCounter;      // plot steps since set-up (time curves)
  int Trigger;           // 0 off, 1 armed, 2 waiting for inspiration
  int TriggerWait;       // plot steps waited at the sweep's start
  int Frozen;
  int BlinkState;        // -1 until the first frame
  int OlderRow, NewerRow;  // sample rows around NextPlotTime
  float Fraction;          // of the way from the older to the newer row
  int ShownTrigger, ShownFrozen;  // states of the T and F last drawn
};
extern CurveWindowState Curves;

// Initialize: names and units of the chosen language, trigger and freeze
// off, the dump numbering back to 1.
void InitCurves();
// Reset: preset 0, the window rebuilt from scratch.
void ResetCurves();

void UpdateCurves();
void ApplyCurvePreset();
// Rebuilds the window even when nothing changed (reset, display switch-in).
void ForceCurvePreset();
// Lays out and draws the empty window; returns the simulated s per plot step.
float SetupCurveWindow();
// The commands "Curve Refresh", "Freeze", "Trigger" and "Curve Plot".
void RefreshCurves();
void FreezeCurves();
void ToggleCurveTrigger();
void DumpCurveSamples();
