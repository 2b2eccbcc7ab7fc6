// Element operations and the drawing of every kind of panel element: knobs
// (sprite frames with a knurl that turns, line or triangular pointers), LEDs,
// keys and switches, seven-segment digit displays, dot-matrix text displays,
// bar graphs, the drum scale and the two needle instruments. An element
// remembers what it shows (value and precision, text or bit string, the
// pixels under a pointer or needle) and draws only what changed.
#include "elements.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lung.h"
#include "cursor.h"
#include "panel.h"
#include "platform.h"
#include "timing.h"
#include "util.h"

namespace {
// Digit display frames.
constexpr int FRAME_BLANK = 10;
constexpr int FRAME_MINUS = 11;
constexpr int FRAME_SEGMENT_12 = 12;
constexpr int MAX_DIGITS = 40;


// Drum scale: three wheels (tenths, units, tens) on a strip of digits, ten
// rows per digit, a wheel window 13 rows high, wheels 11 px apart.
constexpr int DRUM_WHEELS = 3;
constexpr int DRUM_WINDOW = 13;
constexpr int DRUM_PITCH = 11;

// Needle instruments: a needle of 80 px; rows below 23 px lie under the hub.
constexpr int NEEDLES = 2;
constexpr int NEEDLE_LENGTH = 80;
constexpr int NEEDLE_HUB = 23;
constexpr int NEEDLE_COLOUR = 92;
constexpr int NEEDLE_SPARED = 81;  // scale marks the needle passes behind
constexpr float NEEDLE_DEADBAND = 0.5f;  // percent change that is not redrawn
constexpr float NEEDLE_FOLLOW = 0.4f;    // part of the way moved per drawing

// Bars: one 3 x 1 px segment every second row.
constexpr int BAR_UNLIT = 94;

// A needle as drawn: its end point relative to the pivot, px (up is +dy),
// and per row above the pivot the pixel it covers and that pixel's colour.
struct Needle {
  bool drawn;
  int dx, dy;
  int x[NEEDLE_LENGTH + 1];
  int colour[NEEDLE_LENGTH + 1];
};

int DrumCache[DRUM_WHEELS] = {-1, -1, -1};
Needle Needles[NEEDLES];

char KindOf(const PanelElement &e) {
  return e.style >= 0 && e.style < StyleCount ? StyleTable[e.style].kind : 0;
}

// Truncation toward zero into an int that cannot overflow; NaN gives 0.
int TruncInt(double v) {
  if (!(v == v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return (int)v;
}

int PositiveMod(long long a, long long n) { return (int)(((a % n) + n) % n); }

// ------------------------------------------------------------------ knobs

struct Point {
  int x, y;
};

// A point of a knob at radius r, px, and angle a, tenths of a degree
// counterclockwise from the x axis, rounded to the nearest pixel.
Point KnobPoint(const PanelElement &e, int r, int a) {
  if (a >= 32768 || a <= -32768) a %= 3600;  // keeps itofix in range
  fixed t = fixmul(itofix(a), 4660);          // tenths of a degree -> 256ths of a circle
  double c = fixtof(fixcos(t)), s = fixtof(fixsin(t));
  return {e.hotX + (int)std::floor(r * c + 0.5), e.hotY - (int)std::floor(r * s + 0.5)};
}

void RestorePointerPixels(PanelElement &e) {
  for (int i = e.aux - 1; i >= 0; i--) putpixel(e.area, e.savedX[i], e.savedY[i], e.savedColour[i]);
  e.aux = 0;
}

// Whether P lies in the triangle: the ray from V1 through P meets the edge
// V2-V3 at H, and P is no farther from V1 than H.
bool InTriangle(Point v1, Point v2, Point v3, int px, int py) {
  double ax = v2.x - v1.x, ay = v2.y - v1.y, bx = v3.x - v2.x, by = v3.y - v2.y;
  double qx = px - v1.x, qy = py - v1.y;
  double sNum = ax * qy - ay * qx, sDen = by * qx - bx * qy;
  double s = sDen != 0 ? sNum / sDen : sNum != 0 ? 2 : 0;
  double rNum = bx * qy - by * qx, rDen = ay * bx - by * ax;
  double ratio = rDen != 0 ? rNum / rDen : rNum != 0 ? 2 : 0;
  return s >= 0 && s <= 1 && ratio >= 0 && ratio <= 1;
}

void DrawTrianglePointer(PanelElement &e, const PanelStyle &s, int a) {
  int r0 = s.pointerRadius, r1 = s.pointerRadius + s.pointerLength, phi = 10 * s.pointerHalfAngle;
  Point v1 = KnobPoint(e, r1, a), v2 = KnobPoint(e, r0, a - phi), v3 = KnobPoint(e, r0, a + phi);
  RestorePointerPixels(e);
  int x1 = std::min({v1.x, v2.x, v3.x}), x2 = std::max({v1.x, v2.x, v3.x});
  int y1 = std::min({v1.y, v2.y, v3.y}), y2 = std::max({v1.y, v2.y, v3.y});
  bool full = false;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) {
      int dx = x - e.hotX, dy = y - e.hotY;
      if (dx * dx + dy * dy < r0 * r0 || !InTriangle(v1, v2, v3, x, y)) continue;
      int c = getpixel(e.area, x, y);
      if (c < 0) continue;  // outside the area
      if (e.aux >= SAVED_PIXELS) {
        full = true;  // a pixel that could not be put back is not drawn
        continue;
      }
      e.savedX[e.aux] = x;
      e.savedY[e.aux] = y;
      e.savedColour[e.aux++] = c;
      putpixel(e.area, x, y, s.pointerColour);
    }
  static bool told = false;
  if (full && !told) {
    fprintf(stderr, "knob pointer of %s covers more than %i pixels; the rest is not drawn\n",
            e.name, SAVED_PIXELS);
    told = true;
  }
}

void DrawKnob(int element, float x) {
  PanelElement &e = ElementTable[element];
  const PanelStyle &s = StyleTable[e.style];
  int a = e.angle1 != 0 ? TruncInt(10.0 * ValueToAngle(element, x)) : TruncInt((double)x * e.angle2);
  int n = s.frameCount;
  if (n > 0) {
    long long f;
    // Two free-turning knobs have no scale: their knurl follows the value.
    if (element == 23 || element == 31)
      f = e.step > 0 ? TruncInt(x / (3 * e.step)) : 0;
    else
      f = n - 1 - (((long long)(a / 10) + 360) * s.knurlRepeats * n / 360 + s.knurlOffset) % n;
    int k = PositiveMod(f, n);
    if (s.frames[k]) draw_sprite(e.area, s.frames[k], e.hotX - s.hotX[k], e.hotY - s.hotY[k]);
  }
  if (s.pointerColour == 0) return;
  PlatformAcquireScreen();
  if (s.pointerHalfAngle == 0) {
    Point p0 = KnobPoint(e, s.pointerRadius, a);
    Point pm = KnobPoint(e, s.pointerRadius + s.pointerLength / 2, a);
    Point p1 = KnobPoint(e, s.pointerRadius + s.pointerLength, a);
    line(e.area, p0.x, p0.y, pm.x, pm.y, s.pointerColour);
    line(e.area, pm.x, pm.y, p1.x, p1.y, s.pointerColour + 1);
  } else {
    DrawTrianglePointer(e, s, a);
  }
  PlatformReleaseScreen();
}

// --------------------------------------------------------- digit displays

void DrawDigits(const PanelElement &e, float x, int precision) {
  const PanelStyle &ds = StyleTable[e.style];
  const PanelStyle *ps = e.aux >= 0 && e.aux < StyleCount ? &StyleTable[e.aux] : nullptr;
  if (!ds.frames[0]) return;
  int dw = ds.frames[0]->w;
  int pw = ps && ps->frames[0] ? ps->frames[0]->w : 0, ph = ps && ps->frames[0] ? ps->frames[0]->h : 0;
  DigitGeometry g = {e.area->w / (dw + pw), dw + pw, 0, 0, 0, 0};
  if (CurrentPanelLayout.digits) g = *CurrentPanelLayout.digits;
  if (g.digits > MAX_DIGITS) g.digits = MAX_DIGITS;
  char text[MAX_DIGITS + 16];
  snprintf(text, sizeof text, "%*i", g.digits, TruncInt(x));
  PlatformAcquireScreen();
  for (int i = 0; i < g.digits; i++) {
    int c = (unsigned char)text[i];
    int f = c >= '0' && c <= '9' ? c - '0' : c > ',' ? FRAME_MINUS : FRAME_BLANK;
    if (precision == BLANK) f = FRAME_BLANK;
    if (precision == DASHES) f = FRAME_MINUS;
    if (precision == SEGMENT_12) f = FRAME_SEGMENT_12;
    if (f < ds.frameCount && ds.frames[f])
      blit(ds.frames[f], e.area, 0, 0, g.x0 + i * g.pitch, g.y0, ds.frames[f]->w, ds.frames[f]->h);
    int lit = i == g.digits - precision - 1 || precision == ALL_POINTS ? 1 : 0;
    if (ps && lit < ps->frameCount && ps->frames[lit])
      draw_sprite(e.area, ps->frames[lit], i * g.pitch + dw + g.px, e.area->h - ph - g.py);
  }
  PlatformReleaseScreen();
}

void ShowNumberText(int element, float x, int precision) {
  int columns = ElementTable[element].param1;
  char text[100];
  if (precision == BLANK) snprintf(text, sizeof text, "%*s", columns, "  ");
  else if (precision == DASHES) snprintf(text, sizeof text, "%s", RepeatChar('-', columns));
  else snprintf(text, sizeof text, "%*.*f", columns, precision, x);
  PrintText(element, "%s", text);
}

// ------------------------------------------------------ drum and needles

void DrawDrum(const PanelElement &e, float x) {
  BITMAP *strip = StyleTable[e.style].frames[0];
  if (!strip) return;
  for (int i = 0, d = 1; i < DRUM_WHEELS; i++, d *= 10) {
    double v = (double)x * 10;
    int g = PositiveMod(TruncInt(v / d), 10) * 10;
    // A wheel rolls along with the last tenth of the wheel below it.
    if (PositiveMod(TruncInt(v), d) == d - 1) g += PositiveMod(TruncInt((double)x * 100), 10);
    if (g == DrumCache[i]) continue;
    blit(strip, e.area, 0, g, e.hotX - DRUM_PITCH * i, e.hotY, i == 0 ? 8 : 4, DRUM_WINDOW);
    DrumCache[i] = g;
  }
}

// Draws the needle damped toward x and returns the value it shows.
float DrawNeedle(int element, float x) {
  PanelElement &e = ElementTable[element];
  float old = e.value;
  bool fresh = old == NOT_DRAWN;  // after a reset the needle goes straight to x
  if (!fresh && std::fabs(x / old - 1) * 100 <= NEEDLE_DEADBAND) return x;
  float shown = fresh ? x : NEEDLE_FOLLOW * x + (1 - NEEDLE_FOLLOW) * old;
  double span = e.to - e.from;
  double deg = span != 0 ? e.angle1 + (shown - e.from) * (e.angle2 - e.angle1) / span : e.angle1;
  double theta = deg * M_PI / 180;
  int dx = TruncInt(NEEDLE_LENGTH * std::cos(theta)), dy = TruncInt(NEEDLE_LENGTH * std::sin(theta));

  Needle &prev = Needles[element & 1];
  int top = e.area->y_ofs + e.hotY - NEEDLE_LENGTH, high = NEEDLE_LENGTH - NEEDLE_HUB + 1;
  int left = e.area->x_ofs + e.hotX;
  // One column more than the needle's run, so that an upright needle hides too.
  HideCursorOverRect(left + std::min(dx, 0), top, std::abs(dx) + 1, high);
  HideCursorOverRect(left + std::min(prev.dx, 0), top, std::abs(prev.dx) + 1, high);
  PlatformAcquireScreen();
  Needle next{};
  next.drawn = true;
  next.dx = dx;
  next.dy = dy;
  for (int i = NEEDLE_HUB; i <= NEEDLE_LENGTH; i++) {
    int y = e.hotY - i;
    if (prev.drawn && i <= prev.dy) putpixel(e.area, prev.x[i], y, prev.colour[i]);
    if (i > dy) continue;
    int nx = e.hotX + dx * i / std::max(dy, 1);
    int c = getpixel(e.area, nx, y);
    next.x[i] = nx;
    next.colour[i] = c;
    if (c != NEEDLE_SPARED) putpixel(e.area, nx, y, NEEDLE_COLOUR);
  }
  prev = next;
  PlatformReleaseScreen();
  EndCursorHide();
  EndCursorHide();
  return shown;
}

// ------------------------------------------------------------------- bars

int BarColour(int art, int segment) {
  if (art == 1) return 136;
  if (art == 2) return segment >= 20 && segment <= 59 ? 124 : segment <= 80 ? 130 : 136;
  return 124;
}

void DrawBar(PanelElement &e, const unsigned char *bits) {
  int n = (e.area->h - 1) / 2 - 1;
  if (n > TEXT_LENGTH * 8 - 1) n = TEXT_LENGTH * 8 - 1;
  unsigned char *shown = (unsigned char *)e.text;
  bool hidden = false;
  for (int i = 0; i <= n; i++) {
    int bit = TestBit(bits, i);
    if (bit == TestBit(shown, i)) continue;
    if (!hidden) HideCursorOver(e.area);
    hidden = true;
    int y = 2 * (n - i) + 1;
    hline(e.area, 1, y, 3, bit ? BarColour(e.param1, i) : BAR_UNLIT);
    AssignBit(shown, i, bit);
  }
  if (hidden) EndCursorHide();
}

void DrawTextDisplay(PanelElement &e, const char *text) {
  const PanelStyle &s = StyleTable[e.style];
  int columns = e.param1;
  char formatted[256];
  snprintf(formatted, sizeof formatted, "%*s", columns, text);
  char shown[TEXT_LENGTH];
  snprintf(shown, sizeof shown, "%.*s", columns, formatted);
  if (strcmp(shown, e.text) == 0 || !s.frames[0]) return;
  memcpy(e.text, shown, sizeof e.text);
  int cw = s.frames[0]->w, ch = s.frames[0]->h;
  HideCursorOver(e.area);
  for (int line = 0; line < e.param2; line++)
    for (int j = 0; shown[j]; j++) {
      BITMAP *glyph = s.frames[(unsigned char)shown[j]];
      if (glyph)
        blit(glyph, e.area, 0, 0, e.hotX + j * (e.param3 + cw), e.hotY + line * (e.param4 + ch), cw, ch);
    }
  EndCursorHide();
}

// Draws an element's new value; the caller has hidden the cursor.
void Draw(int element, char kind, float x, int precision) {
  PanelElement &e = ElementTable[element];
  const PanelStyle &s = StyleTable[e.style];
  switch (kind) {
    case 'k': DrawKnob(element, x); break;
    case 'l':
    case 's': {
      int f = TruncInt(x);
      if (kind == 's' && e.aux == 0) break;  // a key printed on the panel
      if (f >= 0 && f < s.frameCount && s.frames[f]) draw_sprite(e.area, s.frames[f], 0, 0);
      break;
    }
    case 'd': DrawDigits(e, x, precision); break;
    case 'f': ShowNumberText(element, x, precision); break;
    case 'r': DrawDrum(e, x); break;
  }
}
}  // namespace

void SetValue(int element, float x, int precision) {
  // NaN passes min and max unordered; a value that is no number leaves the
  // element as it was.
  if (element < 0 || element >= MAX_ELEMENTS || !std::isfinite(x)) return;
  PanelElement &e = ElementTable[element];
  if (element >= ElementCount) {  // a link of the teaching text to a patient parameter
    SetParameterValue(e.style, x);  // clamps and steps like every live field
    return;
  }
  char kind = KindOf(e);
  if (kind != 'f') {
    x = std::max(x, e.from);
    x = std::min(x, e.to);
    x = TruncToStep(x, e.step);
  }
  if (x == e.value && precision == e.precision) return;
  if (kind == 'z') {
    x = DrawNeedle(element, x);
  } else if (kind == 'k' || kind == 'l' || kind == 's' || kind == 'd' || kind == 'f' || kind == 'r') {
    HideCursorOver(e.area);
    Draw(element, kind, x, precision);
    EndCursorHide();
  }
  e.value = x;
  e.precision = precision;
}

void SetValueInt(int element, int value, int precision) { SetValue(element, (float)value, precision); }

float GetValue(int element) {
  if (element < 0 || element >= MAX_ELEMENTS) return 0;
  const PanelElement &e = ElementTable[element];
  if (element >= ElementCount)
    return e.style >= 0 && e.style < PARAMETER_COUNT ? PatientParameters[e.style].value : 0;
  return e.value;
}

int GetPrecision(int element) {
  return element >= 0 && element < MAX_ELEMENTS ? ElementTable[element].precision : 0;
}

float TimeSincePressed(int element) {
  const PanelElement &e = ElementTable[element];
  return e.value == 0 ? -1 : ProgramSeconds() - e.pressTime;
}

void StepTowards(int element, int target) {
  const PanelElement &e = ElementTable[element];
  float v = e.value;
  if (target == BLANK) target = TruncInt(v + 0.5f);
  float d = target - v;
  if (std::fabs(d) < e.step) return;
  SetValue(element, v + (d > 0 ? 1 : -1) * std::min(1.5f * e.step, std::fabs(d)), 0);
}

void ResetElements() {
  for (int &g : DrumCache) g = -1;
  for (int i = 0; i < ElementCount; i++) {
    PanelElement &e = ElementTable[i];
    if (e.style < 0) continue;
    e.value = NOT_DRAWN;
    memset(e.text, 0, sizeof e.text);
    char kind = KindOf(e);
    if (kind == 'k' || kind == 'l' || kind == 's') SetValue(i, e.start, 0);
  }
}

void SetText(int element, const char *text) {
  if (element < 0 || element >= MAX_ELEMENTS) return;
  PanelElement &e = ElementTable[element];
  e.value = TEXT_SHOWN;
  if (element >= ElementCount) return;
  char kind = KindOf(e);
  if (kind == 'f') DrawTextDisplay(e, text);
  else if (kind == 'p') DrawBar(e, (const unsigned char *)text);
}

void PrintText(int element, const char *format, ...) {
  char text[100];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SetText(element, text);
}

// The scale exponent q: a knob whose mean lies midway is linear (q = -1).
namespace {
struct Scale {
  float span, q;
};
Scale KnobScale(const PanelElement &e) {
  float span = e.to - e.from;
  if (span == 0) span = 1e-7f;
  float q = std::log((e.mean - e.from) / span) / std::log(2.0f);
  if (q == 0) q = 1e-7f;
  return {span, q};
}
}  // namespace

float ValueToPosition(int element, float x) {
  const PanelElement &e = ElementTable[element];
  if (x <= e.from) return 0;
  Scale s = KnobScale(e);
  return std::pow((x - e.from) / s.span, -1 / s.q);
}

float PositionToValue(int element, float t) {
  const PanelElement &e = ElementTable[element];
  if (t <= 0) return e.from;
  Scale s = KnobScale(e);
  return e.from + s.span * std::pow(t, -s.q);
}

float ValueToAngle(int element, float x) {
  const PanelElement &e = ElementTable[element];
  return e.angle1 + ValueToPosition(element, x) * (e.angle2 - e.angle1);
}

void ForgetDrawnPanel() {
  for (int &g : DrumCache) g = -1;
  for (Needle &n : Needles) n.drawn = false;
}
