// EVITA-2 screen and indicators. The curve page is drawn once (grid, labels,
// the dotted pressure-limit line and the dashed line 10 mbar above it) and
// saved; the sweep then draws one filled column per pixel of simulated time,
// restores a few columns ahead of itself from the saved page, and starts at
// the left edge again with every breath. Everything else here sets panel
// elements, which redraw themselves only when their value changes.
#include "evita_screen.h"

#include <allegro.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "elements.h"
#include "evita_menu.h"
#include "print_registry.h"
#include "measurement.h"
#include "font_styles.h"
#include "cursor.h"
#include "palette.h"
#include "panel.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

namespace evita {

const float TimeBaseSpan[TIME_BASES] = {12, 8, 6, 4, 4, 3, 2, 2, 1.5f, 1};
const float TimeBaseTick[TIME_BASES] = {3, 2, 2, 2, 1, 1, 1, 0.5f, 0.5f, 0.5f};

namespace {

// Language lines of the screen.
constexpr int LINE_MODE_NAMES = 207;     // + Mode
constexpr int LINE_PATIENT_TYPES = 223;  // + PatientType
constexpr int LINE_VOLUME_NOT_CONSTANT = 225;

// Sample columns of CurveSamples read by the sweep.
constexpr int COLUMN_TIME = 0;
constexpr int COLUMN_CYCLE_TIME = 2;
constexpr int COLUMN_FLOW = 17;       // l/s at the ventilator
constexpr int COLUMN_PRESSURE = 26;   // mbar at the ventilator

constexpr int NO_CURVE = 110;         // CurveTop of a column with nothing drawn
constexpr int ERASE_AHEAD = 5;        // columns restored ahead of the sweep
constexpr int TI_TE_Y = 153;
constexpr int MEASURED_LINE_Y[2] = {0, 10};
constexpr float LAMP_TEST_DELAY = 1.5f;  // s Key_Reset_Check is held
constexpr float ASSIST_SHOWN = 0.5f;     // s LED_Assist stays lit
constexpr float TIME_BASE_WAIT = 1;      // s of simulated time before the time base changes
constexpr float MV_LIMIT_MAX = 40;       // l/min; at 40 the upper limit is off
constexpr float LIGHT_OFF_PEEP = 20;     // mbar above which the PEEP/CPAP LEDs blink

// The curve area (a sub-bitmap of the screen) and the page saved with its
// grid and labels (without the limit marks, which follow Pmax). Made by the first DrawCurvePage after a
// reset, freed by the next reset, so they never outlive the panel.
BITMAP *CurveArea = nullptr;
// The light setting and the two screen colours last put into the palette.
int LightShown = -1;
unsigned char LightColours[2][3];
BITMAP *CurveBackground = nullptr;

// The sample rows around a simulated time.
struct SamplePair {
  int older, newer;
  float fraction;  // 0 at the older row
};
SamplePair Seek;

// Looks in the sample record for the two consecutive rows that enclose
// time t; false when t lies beyond the newest row. A time older than the
// oldest row reads the oldest row, so a sweep that fell behind catches up.
bool CurveSeek(float t) {
  if (!CurveSamples) return false;
  const ValueArray &a = *CurveSamples;
  int newest = a.CurrentRow();
  float tNewest = a.Get(newest, COLUMN_TIME);
  if (t > tNewest) return false;
  int row = newest;
  for (int k = 0; k < a.Rows() - 1; k++) {
    int older = (row - 1 + a.Rows()) % a.Rows();
    float t0 = a.Get(older, COLUMN_TIME), t1 = a.Get(row, COLUMN_TIME);
    if (t0 > t1) break;  // beyond the oldest row written
    if (t0 <= t) {
      Seek = {older, row, t1 > t0 ? (t - t0) / (t1 - t0) : 1};
      return true;
    }
    row = older;
  }
  Seek = {row, row, 0};
  return true;
}

float CurveSampleAt(int column) {
  const ValueArray &a = *CurveSamples;
  float v0 = a.Get(Seek.older, column), v1 = a.Get(Seek.newer, column);
  return v0 + (v1 - v0) * Seek.fraction;
}

BITMAP *ScreenBitmap() { return EvitaScreenBitmap(); }

void Print(BITMAP *b, int x, int y, int style, const char *text) {
  PrintStyled(b, x, y, style, "%s", text);
}

bool Pressed(int key) { return GetPrecision(key) != 0 && GetValue(key) != 0; }

bool ShowsLimitLines() {
  return State.CurvesPage && State.ScreenCurve == 0 && CurveArea &&
         (KnobLedLit(LED_PMAX, State.Mode) || KnobLedLit(LED_PINSP, State.Mode));
}

int InnerWidth() { return CurveArea ? CurveArea->w - 1 : 0; }

// y of the two limit marks for the pressure limit p (truncated mbar).
int DottedY(int p) { return 100 - std::min(p, 99); }
int DashedY(int p) { return 100 - std::min(p + 10, 99); }

void PmaxMarks(int x) {
  if (x <= 0 || x >= InnerWidth() || !ShowsLimitLines()) return;
  int p = std::max((int)State.Pmax, -10);
  if (State.Pmax + 10 < 100) putpixel(CurveArea, x, DashedY(p), x % 4 == 0 ? 128 : 129);
  putpixel(CurveArea, x, DottedY(p), 128 + x % 2);
}

void RestoreColumn(int x) {
  blit(CurveBackground, CurveArea, x, 0, x, 0, 1, CurveArea->h);
  if (x < CURVE_COLUMNS) State.CurveTop[x] = NO_CURVE;
  PmaxMarks(x);
}

char TiTeShown[48];  // the Ti/Te line as drawn

void TiTeLine(bool force) {
  char(&shown)[48] = TiTeShown;
  BITMAP *b = ScreenBitmap();
  if (!b) return;
  char text[48];
  float ti = State.InspTime, te = State.CyclePeriod - State.InspTime;
  snprintf(text, sizeof text, " Ti: %2i%c%1is Te: %2i%c%1is ", (int)ti, DecimalSeparator,
           (int)(ti * 10) % 10, (int)te, DecimalSeparator, (int)(te * 10) % 10);
  if (!force && strcmp(text, shown) == 0) return;
  snprintf(shown, sizeof shown, "%s", text);
  HideCursorOver(b);
  Print(b, 0, TI_TE_Y, STYLE_SCREEN, text);
  EndCursorHide();
}

void Grid(BITMAP *b) {
  int w = b->w;
  const float span = TimeBaseSpan[State.TimeBase], tick = TimeBaseTick[State.TimeBase];
  char label[16];
  for (int i = 0; i * tick <= span + 0.001f; i++) {
    float t = i * tick;
    int x = (int)(t * State.PixelsPerSecond);
    vline(CurveArea, x, 0, NO_CURVE, 129);
    if (t + 0.001f >= span) {
      Print(b, x - 3, 138, STYLE_SCREEN, "t");
      Print(b, x + 1, 141, STYLE_SCREEN_SMALL, "(s)");
    } else {
      snprintf(label, sizeof label, tick == 0.5f ? "%3.1f" : "%2.0f", t);
      Print(b, x + 14, 139, STYLE_SCREEN_SMALL, label);
    }
  }
  if (State.ScreenCurve == 0) {
    for (int p = -10; p <= 100; p += 10) {
      if (p >= 0 && p % 20 != 0) continue;
      hline(CurveArea, 0, 100 - p, w - 18, 129);
      if (p < 100) {
        snprintf(label, sizeof label, "%3i", p);
        Print(b, 3, 125 - p, STYLE_SCREEN_SMALL, label);
      }
    }
    Print(b, 6, 31, STYLE_SCREEN, "P");
    return;
  }
  if (State.PatientType == 0) {
    for (int f = -150; f <= 100; f += 50) {  // l/min, 20 px per 50 l/min
      hline(CurveArea, 0, 50 - f * 2 / 5, w - 18, 129);
      if (f >= -100 && f <= 50) {
        snprintf(label, sizeof label, "%3i", std::abs(f));
        Print(b, 3, 75 - f * 2 / 5, STYLE_SCREEN_SMALL, label);
      }
    }
  } else {
    for (int f = -40; f <= 20; f += 20) {  // l/min, about 31 px per 20 l/min
      hline(CurveArea, 0, 47 - f * 11 / 7, w - 18, 129);
      if (f >= -20) {
        snprintf(label, sizeof label, "%3i", std::abs(f));
        Print(b, 3, 72 - f * 11 / 7, STYLE_SCREEN_SMALL, label);
      }
    }
  }
  Print(b, 6, 31, STYLE_SCREEN, "\x9E");
}

void Sweep() {
  if (!CurveArea || State.PixelsPerSecond <= 0) return;
  const int inner = InnerWidth();
  while (CurveSeek(State.SweepCount / State.PixelsPerSecond)) {
    State.SweepCount += 1;
    float c = CurveSampleAt(COLUMN_CYCLE_TIME), p = CurveSampleAt(COLUMN_PRESSURE),
          q = CurveSampleAt(COLUMN_FLOW);
    int previous = State.SweepX;
    // A new breath, or the right edge, starts the sweep at the left edge.
    State.SweepX = c < State.LastCycleSample || State.SweepX + 1 >= inner ? 0 : State.SweepX + 1;
    if (!State.Freeze && State.Frozen) {
      State.Frozen = false;
      DrawCurvePage();  // resumes at the present time
      return;
    }
    if (State.SweepX == 0 && State.Freeze) State.Frozen = true;
    State.LastCycleSample = c;
    if (State.Frozen) continue;
    HideCursorOver(CurveArea);
    if (State.SweepX == 0 && previous > 0)
      for (int i = previous + 1; i <= inner - 1; i++) RestoreColumn((i + ERASE_AHEAD) % inner);
    int ahead = (State.SweepX + ERASE_AHEAD) % inner;
    if (ahead > State.SweepX) RestoreColumn(ahead);
    int x = State.SweepX;
    if (State.ScreenCurve == 0) {
      int top = 100 - std::clamp((int)p, -10, 100);
      if (x < CURVE_COLUMNS) State.CurveTop[x] = top;
      vline(CurveArea, x, top, 100, 129);
    } else if (State.PatientType == 0) {
      vline(CurveArea, x, 50 - std::clamp((int)(q * 24), -60, 50), 50, 129);
    } else {
      vline(CurveArea, x, 47 - std::clamp((int)(q * 94), -63, 47), 47, 129);
    }
    PmaxMarks(x);
    EndCursorHide();
  }
}

// The two lines of a measured-value page; pages 3 and 7 keep what was shown.
void MeasuredPage(int page) {
  char(&l)[2][MEAS_LINE] = State.MeasLines;
  auto lim = [](float v, int lo, int hi) { return std::clamp((int)v, lo, hi); };
  switch (page) {
    case 0:
      snprintf(l[0], MEAS_LINE, "%s", LanguageLine(226));
      snprintf(l[1], MEAS_LINE, "%6i%5i%5i%5i   ", lim(MeasPeakPressure, 0, 99),
               lim(MeasPlateauPressure, 0, 99), lim(MeasEndExpPressure, 0, 99),
               lim(MeasMeanPressure, 0, 99));
      break;
    case 1:
      snprintf(l[0], MEAS_LINE, "%s", LanguageLine(227));
      snprintf(l[1], MEAS_LINE, "%3i%6i%5i%5i%5i", 21, lim(MeasTidalVolumeExp * 1000, 0, 3999),
               lim(MeasFrequency, 0, 150), lim(MeasResistance, 1, 200), lim(MeasCompliance, 1, 250));
      break;
    case 2:
      snprintf(l[0], MEAS_LINE, "%s", LanguageLine(228));
      snprintf(l[1], MEAS_LINE, "       ----   ---- ---  ");
      break;
    case 4: case 5: case 6:
      snprintf(l[0], MEAS_LINE, "%s", LanguageLine(229 + 2 * (page - 4)));
      snprintf(l[1], MEAS_LINE, "%s", LanguageLine(230 + 2 * (page - 4)));
      break;
  }
}

// A minute-volume limit key: one step down or up, 1 l/min from 10 l/min
// on, 0.5 below.
float LimitStep(float limit, int direction) {
  if (direction < 0) return limit - (limit > 10 ? 1 : 0.5f);
  return limit + (limit >= 10 ? 1 : 0.5f);
}

const int PlainKeys[][2] = {
    // key, its LED: the keys that only toggle their LED
    {KEY_ALARM_OFF, LED_ALARM_OFF},      {KEY_FLOW_ZERO, LED_FLOW_ZERO},
    {KEY_INSP_HOLD, LED_INSP_HOLD},      {KEY_NEBULIZER, LED_NEBULIZER},
    {KEY_O2_CALIBRATION, LED_O2_CALIBRATION}, {KEY_100_O2, LED_100_O2},
};
}  // namespace

// ------------------------------------------------------------------ steps

void ResetScreen() {
  // The curve area belonged to the screen bitmap of the panel now shown, or
  // of one already freed: made afresh by the next DrawCurvePage.
  if (CurveArea) destroy_bitmap(CurveArea);
  if (CurveBackground) destroy_bitmap(CurveBackground);
  CurveArea = CurveBackground = nullptr;
  LightShown = -1;
  for (auto &line : State.MeasLinesShown) line[0] = 0;
  for (auto &line : State.MeasLines) line[0] = 0;
  for (auto &line : State.StatusLinesShown) line[0] = 1;
  State.ScreenCurve = 0;
  State.Freeze = State.Frozen = false;
  State.LampTestRelease = true;
  State.O2MonitoringOff = false;
  State.Light = 1;
  State.MeasPage = 0;
  State.VolumeNotConstant = false;
  State.TimeBase = State.NewTimeBase = 2;
  State.TimeBaseSince = 0;
  State.PixelsPerSecond = 0;
  State.SweepX = 0;
  State.LastCycleSample = 0;
  State.PmaxDrawn = -1000;
  State.RepeatTime = 0;
  for (int &top : State.CurveTop) top = NO_CURVE;
  SetAlarmLimit(0, 0.5f);
  SetAlarmLimit(1, 12);
  SetValueInt(LED_PAW, 1, 0);
  SetValueInt(LED_FLOW, 0, 0);
}

void StatusLines(bool force) {
  BITMAP *b = ScreenBitmap();
  if (!b) return;
  char lines[STATUS_LINES][MEAS_LINE];
  snprintf(lines[0], MEAS_LINE, " ");
  int mode = std::clamp(State.Mode, 0, MODE_COUNT - 1), patient = std::clamp(State.PatientType, 0, 1);
  snprintf(lines[1], MEAS_LINE, "%-10s      %5s", LanguageLine(LINE_MODE_NAMES + mode),
           LanguageLine(LINE_PATIENT_TYPES + patient));
  snprintf(lines[2], MEAS_LINE, "%20s", State.VolumeNotConstant ? LanguageLine(LINE_VOLUME_NOT_CONSTANT) : "");
  HideCursorOver(b);
  for (int i = 0; i < STATUS_LINES; i++) {
    if (!force && strcmp(lines[i], State.StatusLinesShown[i]) == 0) continue;
    memcpy(State.StatusLinesShown[i], lines[i], MEAS_LINE);
    Print(b, 0, 8 * i, STYLE_SCREEN, lines[i]);
  }
  EndCursorHide();
}

void LampTest() {
  State.AlarmBlink = State.ModeBlink = true;
  State.LampTestRelease = true;
  KnobLeds(-1);
  for (int led = LED_KEY_IPPV; led <= LED_ALARM_OFF; led++) SetValueInt(led, 1, 0);
  SetValueInt(LED_ALARM, 1, 0);
  for (int d = DISPLAY_O2; d <= DISPLAY_MV_LOWER_LIMIT; d++) SetValueInt(d, 88, ALL_POINTS);
}

void PanelIndicators() {
  if (State.LampTestRelease) {
    for (int led = LED_O2_CALIBRATION; led <= LED_NEBULIZER; led++) SetValueInt(led, 0, 0);
    SetValueInt(LED_ALARM_OFF, 0, 0);
    State.O2MonitoringOff = false;
    State.Freeze = false;
    State.LampTestRelease = false;
  }
  SetValueInt(LED_ASSIST, SimTime() - State.AssistTime <= ASSIST_SHOWN, 0);
  State.AlarmBlink = FloatRemainder(RealTime(), 0.77f) < 0.385f;
  State.ModeBlink = FloatRemainder(RealTime(), 0.666f) < 0.333f;
  if (Pressed(KEY_FREEZE)) State.Freeze = !State.Freeze;
  SetValueInt(LED_FREEZE, State.Freeze, 0);
  for (const auto &k : PlainKeys)
    if (Pressed(k[0])) SetValueInt(k[1], GetValue(k[1]) == 0, 0);
  if (Pressed(KEY_O2_MONITORING)) State.O2MonitoringOff = !State.O2MonitoringOff;
  SetValueInt(LED_O2_MONITORING, State.O2MonitoringOff && State.ModeBlink, 0);
  bool mvAlarm = MeasMinuteVolumeExp < State.MvLowerLimit || MeasMinuteVolumeExp > State.MvUpperLimit;
  SetValueInt(LED_ALARM, mvAlarm && State.AlarmBlink, 0);
}

void DrawCurvePage() {
  BITMAP *b = ScreenBitmap();
  if (!b) return;
  PauseBegin();
  HideCursorOver(b);
  clear_to_color(b, SCREEN_BACKGROUND);
  for (auto &line : State.StatusLinesShown) line[0] = 1;
  StatusLines(true);
  int w = b->w;
  rect(b, 0, CURVE_AREA_Y, w - 2, CURVE_AREA_Y + 123, SCREEN_FOREGROUND);
  State.PixelsPerSecond = (w - 17) / TimeBaseSpan[State.TimeBase];
  if (!CurveArea) CurveArea = create_sub_bitmap(b, CURVE_AREA_X, CURVE_AREA_Y, w - CURVE_AREA_X, CURVE_AREA_H);
  Grid(b);
  TiTeLine(true);
  if (!CurveBackground) CurveBackground = create_bitmap_ex(8, CurveArea->w, CurveArea->h);
  blit(CurveArea, CurveBackground, 0, 0, 0, 0, CurveArea->w, CurveArea->h);
  for (int &top : State.CurveTop) top = NO_CURVE;
  for (int x = 0; x < CurveArea->w; x++) PmaxMarks(x);
  State.PmaxDrawn = std::max((int)State.Pmax, -10);
  EndCursorHide();
  State.TimeBaseSince = 0;
  State.ShownPreviewGroup = State.PreviewGroup;
  State.ShownScreenCurve = State.ScreenCurve;
  State.ShownCurvesPage = State.CurvesPage;
  State.SweepCount = SimTime() * State.PixelsPerSecond;
  PauseEnd();
}

void PmaxLinesRefresh() {
  if (!ShowsLimitLines()) return;
  int p = std::max((int)State.Pmax, -10);
  if (p == State.PmaxDrawn) return;
  int old = State.PmaxDrawn;
  HideCursorOver(CurveArea);
  for (int x = 1; x < InnerWidth(); x++) {
    for (int y : {DottedY(old), DashedY(old)}) {
      if (y < 0 || y >= CurveArea->h) continue;
      // Inside the filled curve the mark becomes curve, elsewhere page.
      int top = x < CURVE_COLUMNS ? State.CurveTop[x] : NO_CURVE;
      putpixel(CurveArea, x, y, top <= y && y <= 100 ? 129 : getpixel(CurveBackground, x, y));
    }
  }
  // The saved page holds no marks: a restored column gets them anew.
  for (int x = 1; x < InnerWidth(); x++) PmaxMarks(x);
  EndCursorHide();
  State.PmaxDrawn = p;
}

void CurvePageStep() {
  bool pageShown = State.ShownCurvesPage && State.ShownScreenCurve == State.ScreenCurve && CurveArea;
  if (State.CurvesPage && !pageShown) DrawCurvePage();
  if (Pressed(KEY_SELECT_SCREEN)) {
    State.ScreenCurve = (State.ScreenCurve + 1) % 2;
    State.CurvesPage = true;
    State.Freeze = false;
  }
  SetValueInt(LED_PAW, State.ScreenCurve == 0, 0);
  SetValueInt(LED_FLOW, State.ScreenCurve == 1, 0);
  State.VolumeNotConstant = MeasTidalVolumeInsp < 0.8f * State.TidalVolumeSet;
  StatusLines(true);
  if (!State.CurvesPage) return;
  TiTeLine(false);
  Sweep();
}

void MeasuredValues() {
  const int keys[4] = {KEY_PAW, KEY_T_VT_F_R_C, KEY_SPONT, KEY_MENU_SELECT};
  for (int i = 0; i < 4; i++)
    if (Pressed(keys[i])) State.MeasPage = State.MeasPage == i ? i + 4 : i;
  const int leds[4] = {LED_KEY_PAW, LED_KEY_T_VT_F_R_C, LED_KEY_SPONT, LED_MENU_SELECT};
  for (int i = 0; i < 4; i++) SetValueInt(leds[i], State.MeasPage % 4 == i, 0);
  MeasuredPage(State.MeasPage);
  BITMAP *b = MEASURED_VALUES_DISPLAY < ElementCount ? ElementTable[MEASURED_VALUES_DISPLAY].area : nullptr;
  for (int i = 0; i < 2; i++) {
    if (strcmp(State.MeasLines[i], State.MeasLinesShown[i]) == 0) continue;
    memcpy(State.MeasLinesShown[i], State.MeasLines[i], MEAS_LINE);
    if (!b) continue;
    // Padded with blanks across the display, so that a shorter line
    // covers a longer one before it.
    BITMAP *glyph = STYLE_SCREEN < StyleCount ? StyleTable[STYLE_SCREEN].frames['0'] : nullptr;
    int columns = std::min(b->w / (glyph ? glyph->w : MENU_COLUMN_WIDTH) + 1, MEAS_LINE - 1);
    char padded[MEAS_LINE];
    snprintf(padded, sizeof padded, "%-*s", columns, State.MeasLines[i]);
    HideCursorOver(b);
    Print(b, 0, MEASURED_LINE_Y[i], STYLE_SCREEN, padded);
    EndCursorHide();
  }
}

void LightKey() {
  if (Pressed(KEY_LIGHT)) State.Light = !State.Light;
  // The bright pair 130/131 or the normal pair 128/129 into entries
  // 128/129. Only when the light changed or the palette was set anew
  // (a brightness change): a palette change can cost a redraw of the
  // whole window.
  bool same = LightShown == State.Light && memcmp(PaletteCopy[SCREEN_BACKGROUND], LightColours[0], 3) == 0 &&
              memcmp(PaletteCopy[SCREEN_FOREGROUND], LightColours[1], 3) == 0;
  if (same) return;
  SetPaletteColour(State.Light ? 130 : 128, 0, SCREEN_BACKGROUND);
  SetPaletteColour(State.Light ? 131 : 129, 0, SCREEN_FOREGROUND);
  memcpy(LightColours[0], PaletteCopy[SCREEN_BACKGROUND], 3);
  memcpy(LightColours[1], PaletteCopy[SCREEN_FOREGROUND], 3);
  LightShown = State.Light;
}

void Displays() {
  SetValue(DISPLAY_O2, State.MeasuredO2Percent, -1);
  SetValue(DISPLAY_EXP_MV, MeasMinuteVolumeExp * 10, 1);
}

void AlarmLimitKeys() {
  if (KeyRepeat(KEY_UPPER_LIMIT_DOWN)) {
    float v = LimitStep(State.MvUpperLimit, -1);
    if (v > State.MvLowerLimit) State.MvUpperLimit = v;
  }
  if (KeyRepeat(KEY_LOWER_LIMIT_UP)) {
    float v = LimitStep(State.MvLowerLimit, 1);
    if (v < State.MvUpperLimit) State.MvLowerLimit = v;
  }
  if (KeyRepeat(KEY_LOWER_LIMIT_DOWN)) State.MvLowerLimit = LimitStep(State.MvLowerLimit, -1);
  if (KeyRepeat(KEY_UPPER_LIMIT_UP)) State.MvUpperLimit = LimitStep(State.MvUpperLimit, 1);
  SetAlarmLimit(0, -1);
  SetAlarmLimit(1, -1);
}

void SetAlarmLimit(int which, float value) {
  float &limit = which == 0 ? State.MvLowerLimit : State.MvUpperLimit;
  if (value >= 0) limit = value;
  limit = Clamp(limit, 0, MV_LIMIT_MAX);
  int display = which == 0 ? DISPLAY_MV_LOWER_LIMIT : DISPLAY_MV_UPPER_LIMIT;
  if (limit >= MV_LIMIT_MAX) {
    SetValueInt(display, 0, DASHES);
  } else if (limit <= 0) {
    SetValueInt(display, 0, SEGMENT_12);
  } else {
    bool kept = which == 0 ? limit <= MeasMinuteVolumeExp : limit >= MeasMinuteVolumeExp;
    if (!kept && !State.ModeBlink) SetValueInt(display, 0, BLANK);
    else if (limit < 10) SetValue(display, limit * 10, 1);
    else SetValue(display, limit, -1);
  }
}

int TimeBaseFor(float cyclePeriod) {
  const float from[TIME_BASES - 1] = {8, 6, 4, 3.5f, 3, 2, 1.75f, 1.5f, 1};
  for (int i = 0; i < TIME_BASES - 1; i++)
    if (cyclePeriod >= from[i]) return i;
  return TIME_BASES - 1;
}

void TimeBaseStep() {
  State.NewTimeBase = TimeBaseFor(State.CyclePeriod);
  if (State.NewTimeBase == State.TimeBase) return;
  if (State.TimeBaseSince == 0) {
    State.TimeBaseSince = SimTime();
  } else if (SimTime() - State.TimeBaseSince > TIME_BASE_WAIT) {
    State.TimeBase = State.NewTimeBase;
    if (State.CurvesPage) DrawCurvePage();
    State.TimeBaseSince = 0;
  }
}

}  // namespace evita

// ------------------------------------------------------------ print names
namespace evita {
namespace {
const char *MeasLine(int i) { return State.MeasLinesShown[i]; }
const InspectValue ScreenValues[] = {
    {"Evita.ScreenCurve", [] { return (double)State.ScreenCurve; }, nullptr},
    {"Evita.Freeze", [] { return (double)State.Freeze; }, nullptr},
    {"Evita.Frozen", [] { return (double)State.Frozen; }, nullptr},
    {"Evita.Light", [] { return (double)State.Light; }, nullptr},
    {"Evita.O2MonitoringOff", [] { return (double)State.O2MonitoringOff; }, nullptr},
    {"Evita.MeasPage", [] { return (double)State.MeasPage; }, nullptr},
    {"Evita.MeasLine1", nullptr, [] { return MeasLine(0); }},
    {"Evita.MeasLine2", nullptr, [] { return MeasLine(1); }},
    {"Evita.StatusLine2", nullptr, [] { return (const char *)State.StatusLinesShown[1]; }},
    {"Evita.TiTeLine", nullptr, [] { return (const char *)TiTeShown; }},
    {"Evita.StatusLine3", nullptr, [] { return (const char *)State.StatusLinesShown[2]; }},
    {"Evita.VolumeNotConstant", [] { return (double)State.VolumeNotConstant; }, nullptr},
    {"Evita.MvLowerLimit", [] { return (double)State.MvLowerLimit; }, nullptr},
    {"Evita.MvUpperLimit", [] { return (double)State.MvUpperLimit; }, nullptr},
    {"Evita.TimeBase", [] { return (double)State.TimeBase; }, nullptr},
    {"Evita.PixelsPerSecond", [] { return (double)State.PixelsPerSecond; }, nullptr},
    {"Evita.SweepX", [] { return (double)State.SweepX; }, nullptr},
    {"Evita.PmaxDrawn", [] { return (double)State.PmaxDrawn; }, nullptr},
    {"Evita.LampTestRelease", [] { return (double)State.LampTestRelease; }, nullptr},
};
INSPECT_TABLE(ScreenValues);
}  // namespace
}  // namespace evita
