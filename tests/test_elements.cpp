// Element operations and drawing, checked on the pixels of the fixture panel
// where a fault would show: pointer angles, knurl frames, digit and point
// frames, text cells, bar segments, drum windows, needle pixels, and that an
// element whose value did not change touches no pixel.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "elements.h"
#include "registry.h"
#include "lung.h"
#include "palette.h"
#include "panel.h"
#include "panel_file.h"
#include "panelfixture.h"
#include "platform.h"
#include "run_state.h"
#include "screen.h"
#include "timing.h"

using namespace panelfixture;

namespace {
constexpr int MARK = 255;  // a colour nothing on the panel uses

class Elements : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Start();
    ConfScreen();
  }
  static void TearDownTestSuite() { UnConfScreen(); }
  void SetUp() override {
    UseVentilator('9');
    PaintPanel();
    ResetElements();
  }
};

BITMAP *Area(int e) { return ElementTable[e].area; }
int Pixel(int e, int x, int y) { return getpixel(Area(e), x, y); }

// The panel picture's pixel under (x, y) of an element's area.
int PanelPixel(int e, int x, int y) {
  return getpixel(StyleTable[STYLE_PANEL].frames[0], Area(e)->x_ofs - PanelArea->x_ofs + x,
                  Area(e)->y_ofs - PanelArea->y_ofs + y);
}

void Mark(int e) { clear_to_color(Area(e), MARK); }
int Unmarked(int e) {
  int n = 0;
  for (int y = 0; y < Area(e)->h; y++)
    for (int x = 0; x < Area(e)->w; x++) n += Pixel(e, x, y) != MARK;
  return n;
}

// Whether frame f of style s lies opaque at (x0, y0) of the area.
bool BlitShown(int e, BITMAP *f, int x0, int y0) {
  for (int y = 0; y < f->h; y++)
    for (int x = 0; x < f->w; x++)
      if (Pixel(e, x0 + x, y0 + y) != getpixel(f, x, y)) return false;
  return true;
}

// The knob frame on the screen, judged by its pixels at least minRadius from
// the centre (where no pointer reaches); -1 if none matches, -2 if several.
int KnobFrame(int e, int minRadius) {
  const PanelElement &el = ElementTable[e];
  const PanelStyle &s = StyleTable[el.style];
  int found = -1;
  for (int f = 0; f < s.frameCount; f++) {
    BITMAP *b = s.frames[f];
    bool same = true;
    for (int y = 0; y < b->h && same; y++)
      for (int x = 0; x < b->w && same; x++) {
        int dx = x - s.hotX[f], dy = y - s.hotY[f], c = getpixel(b, x, y);
        if (c == 0 || dx * dx + dy * dy < minRadius * minRadius) continue;
        same = Pixel(e, el.hotX + dx, el.hotY + dy) == c;
      }
    if (same) found = found == -1 ? f : -2;
  }
  return found;
}
}  // namespace

// ----------------------------------------------------------- values

TEST_F(Elements, SetValueClampsAndQuantises) {
  struct Case {
    int element;
    float value, stored;
  };
  const Case cases[] = {
      {KEY_INSP_HOLD, 1.7f, 1},    // keys run from 0 to 1
      {SWITCH_INFANTS, -3, 0},
      {KNOB_MV, 100, 40},          // 0.01 to 40
      {KNOB_INSP_TIME, 2.63f, 2.6f},
      {KNOB_INSP_TIME, -1, 0},
      {LED_POWER, 0.9f, 0},        // whole frames
      {DIGITS, 12345, 9999},
      {DIGITS, -7.9f, -7},         // truncated toward zero
      {NEON, 123.456f, 123.456f},  // text displays are neither clamped nor quantised
  };
  for (const Case &c : cases) {
    SetValue(c.element, c.value, 0);
    EXPECT_NEAR(GetValue(c.element), c.stored, 1e-4) << ElementTable[c.element].name << " " << c.value;
  }
  SetValueInt(DIGITS, 42, 1);
  EXPECT_EQ(GetValue(DIGITS), 42);
  EXPECT_EQ(GetPrecision(DIGITS), 1);
  // min and max let NaN through; a value that is no number is not taken.
  for (int e : {KNOB_INSP_TIME, DIGITS, NEON, NEEDLE_MV, DRUM})
    for (float bad : {NAN, INFINITY, -INFINITY}) {
      float before = GetValue(e);
      SetValue(e, bad, 0);
      EXPECT_EQ(GetValue(e), before) << ElementTable[e].name << " " << bad;
    }
}

TEST_F(Elements, KnobScaleIsAPowerLawThroughMean) {
  const int k = KNOB_BREATHS;  // 5 - 30 - 120
  EXPECT_EQ(ValueToPosition(k, 5), 0);
  EXPECT_EQ(ValueToPosition(k, 2), 0);
  EXPECT_NEAR(ValueToPosition(k, 30), 0.5, 1e-5);
  EXPECT_NEAR(ValueToPosition(k, 120), 1, 1e-5);
  EXPECT_NEAR(PositionToValue(k, 0.5f), 30, 1e-3);
  EXPECT_EQ(PositionToValue(k, 0), 5);
  EXPECT_NEAR(PositionToValue(k, 1), 120, 1e-3);
  EXPECT_NEAR(PositionToValue(k, ValueToPosition(k, 77)), 77, 1e-2);
  EXPECT_NEAR(ValueToAngle(k, 30), 90, 1e-3);
  EXPECT_NEAR(ValueToAngle(k, 120), -45, 1e-3);
  // Mean midway: linear.
  EXPECT_NEAR(ValueToPosition(KNOB_MODE, 1.75f), 0.25, 1e-6);
}

TEST_F(Elements, StepTowardsSettlesOnAWholePosition) {
  // At most 1.5 steps per call; quantising truncates toward zero, which adds
  // up to one step on the way down.
  struct Case {
    float from;
    int target;
    float settle, most;
  };
  const Case cases[] = {
      {2.6f, BLANK, 3, 0.15f}, {2.4f, BLANK, 2, 0.25f}, {2.6f, 0, 0, 0.25f}, {0.3f, 5, 5, 0.15f}};
  for (const Case &c : cases) {
    SetValue(KNOB_INSP_TIME, c.from, 0);
    float v = GetValue(KNOB_INSP_TIME);
    for (int i = 0; i < 60; i++) {
      StepTowards(KNOB_INSP_TIME, c.target);
      float next = GetValue(KNOB_INSP_TIME);
      EXPECT_LE(std::fabs(next - v), c.most + 1e-5f) << c.from << " call " << i;
      v = next;
    }
    EXPECT_LT(std::fabs(v - c.settle), 0.1f + 1e-5f) << c.from;
  }
}

TEST_F(Elements, TimeSincePressed) {
  TimingInit();
  EXPECT_EQ(TimeSincePressed(KEY_INSP_HOLD), -1);
  SetValueInt(KEY_INSP_HOLD, 1, 1);
  ElementTable[KEY_INSP_HOLD].pressTime = ProgramSeconds();
  PlatformAdvanceVirtualClock(3000);
  EXPECT_NEAR(TimeSincePressed(KEY_INSP_HOLD), 3, 0.011);
  SetValueInt(KEY_INSP_HOLD, 0, 0);
  EXPECT_EQ(TimeSincePressed(KEY_INSP_HOLD), -1);
}

// Numbers beyond the panel's elements are the teaching text's links to
// patient parameters.
TEST_F(Elements, LinkElementsSetPatientParameters) {
  const int link = ElementCount;
  PanelElement saved = ElementTable[link];
  float before = PatientParameters[ParComplianceLeft].value;
  ElementTable[link].style = ParComplianceLeft;  // 0.25 - 200, multiples of 0.05
  SetValue(link, 33.33f, 0);
  EXPECT_NEAR(PatientParameters[ParComplianceLeft].value, 33.3f, 1e-4);
  EXPECT_NEAR(GetValue(link), 33.3f, 1e-4);
  PatientParameters[ParComplianceLeft].value = before;
  ElementTable[link] = saved;
}

// ------------------------------------------------------------ knobs

TEST_F(Elements, LinePointerAtFromMeanAndTo) {
  // Knob 11: centre (15, 15), pointer from radius 3 (colour 90) via 7 to 11
  // (colour 91); 225 degrees at 5, 90 at the mean 30, -45 at 120.
  struct Case {
    float value;
    int innerX, innerY;  // radius 5
    int outerX, outerY;  // radius 10
  };
  const Case cases[] = {{5, 11, 19, 8, 22}, {30, 15, 10, 15, 5}, {120, 19, 19, 22, 22}};
  for (const Case &c : cases) {
    SetValue(KNOB_BREATHS, c.value, 0);
    EXPECT_EQ(Pixel(KNOB_BREATHS, c.innerX, c.innerY), 90) << c.value;
    EXPECT_EQ(Pixel(KNOB_BREATHS, c.outerX, c.outerY), 91) << c.value;
  }
  // The knob frame covers the old pointer: only the new one is left.
  int pointer = 0;
  for (int y = 0; y < 31; y++)
    for (int x = 0; x < 31; x++) pointer += Pixel(KNOB_BREATHS, x, y) == 90 || Pixel(KNOB_BREATHS, x, y) == 91;
  EXPECT_LE(pointer, 10);
}

TEST_F(Elements, KnurlFrameFollowsTheAngle) {
  struct Case {
    int element;
    float value;
    int frame;
  };
  const Case cases[] = {
      // 12 repeats per turn, 8 frames: f = 7 - ((deg + 360) * 96 / 360) mod 8.
      {KNOB_BREATHS, 5, 3},     // 225 degrees
      {KNOB_BREATHS, 120, 3},   // -45
      {KNOB_O2_LOW, 60, 7},     // 90
      {KNOB_O2_LOW, 40, 6},     // 157.5
      // 8 repeats, offset 2.
      {KNOB_MODE, 0, 0},        // 210
      {KNOB_MODE, 3.5f, 5},     // 90
      {KNOB_MODE, 7, 3},        // -30
      // The free-turning knob: frame = value / (3 steps) mod 8, step 0.002.
      {KNOB_MV, 7.503f, 2},
      {KNOB_MV, 7.509f, 3},
      {KNOB_MV, 7.497f, 1},
  };
  for (const Case &c : cases) {
    SetValue(c.element, c.value, 0);
    int minRadius = c.element == KNOB_MV ? 0 : c.element == KNOB_MODE ? 10 : 12;
    EXPECT_EQ(KnobFrame(c.element, minRadius), c.frame) << ElementTable[c.element].name << " " << c.value;
  }
}

TEST_F(Elements, TriangularPointerPutsBackWhatItCovered) {
  // Knob 21: centre (19, 19), triangle from radius 14 to its tip at 20,
  // 15 degrees to each side, colour 97. (5, 27) lies inside it at 210
  // degrees (value 0), (33, 27) at -30 degrees (value 7).
  SetValue(KNOB_MODE, 0, 0);
  EXPECT_EQ(Pixel(KNOB_MODE, 5, 27), 97);
  EXPECT_NE(Pixel(KNOB_MODE, 33, 27), 97);
  int covered = ElementTable[KNOB_MODE].aux;
  EXPECT_GT(covered, 10);
  EXPECT_LE(covered, SAVED_PIXELS);
  SetValue(KNOB_MODE, 7, 0);
  EXPECT_EQ(Pixel(KNOB_MODE, 33, 27), 97);
  // Every pixel outside the knob is the panel's again, apart from the new triangle.
  for (int y = 0; y < 39; y++)
    for (int x = 0; x < 39; x++) {
      int dx = x - 19, dy = y - 19;
      if (dx * dx + dy * dy < 13 * 13 || Pixel(KNOB_MODE, x, y) == 97) continue;
      ASSERT_EQ(Pixel(KNOB_MODE, x, y), PanelPixel(KNOB_MODE, x, y)) << x << ", " << y;
    }
}

// --------------------------------------------------- LEDs, keys, switches

TEST_F(Elements, LedsKeysAndSwitchesShowTheirFrame) {
  struct Case {
    int element;
    float value;
    int frame;
  };
  const Case cases[] = {{LED_POWER, 1, 1}, {LED_POWER, 0, 0}, {KEY_INSP_HOLD, 1, 1},
                        {KEY_INSP_HOLD, 0, 0}, {SWITCH_INFANTS, 1, 1}, {SWITCH_INFANTS, 0, 0}};
  for (const Case &c : cases) {
    SetValue(c.element, c.value, 0);
    const PanelStyle &s = StyleTable[ElementTable[c.element].style];
    EXPECT_TRUE(BlitShown(c.element, s.frames[c.frame], 0, 0)) << ElementTable[c.element].name << " " << c.value;
  }
  // A key with no positions is part of the panel picture and is not drawn.
  ElementTable[KEY_INSP_HOLD].aux = 0;
  Mark(KEY_INSP_HOLD);
  SetValue(KEY_INSP_HOLD, 1, 0);
  EXPECT_EQ(Unmarked(KEY_INSP_HOLD), 0);
  EXPECT_EQ(GetValue(KEY_INSP_HOLD), 1);
  ElementTable[KEY_INSP_HOLD].aux = 1;
}

// ----------------------------------------------------- digit displays

namespace {
struct DigitCase {
  float value;
  int precision;
  int frames[4];  // per digit, left to right
  int points;     // bit i: point after digit i lit
};
const DigitCase DigitCases[] = {
    {125, 1, {10, 1, 2, 5}, 0b0100},
    {125, 0, {10, 1, 2, 5}, 0b1000},
    {125, 4, {10, 1, 2, 5}, 0},
    {125, 2, {10, 1, 2, 5}, 0b0010},
    {-7, 0, {10, 10, 11, 7}, 0b1000},
    {9999, 3, {9, 9, 9, 9}, 0b0001},
    {1234, ALL_POINTS, {1, 2, 3, 4}, 0b1111},
    {1234, DASHES, {11, 11, 11, 11}, 0},
    {1234, BLANK, {10, 10, 10, 10}, 0},
    {1234, SEGMENT_12, {12, 12, 12, 12}, 0},
};

void CheckDigits(const DigitCase &c, int x0, int y0, int pitch, int px, int py) {
  const PanelElement &e = ElementTable[DIGITS];
  const PanelStyle &digits = StyleTable[e.style], &points = StyleTable[e.aux];
  for (int i = 0; i < 4; i++) {
    EXPECT_TRUE(BlitShown(DIGITS, digits.frames[c.frames[i]], x0 + i * pitch, y0))
        << c.value << "/" << c.precision << " digit " << i << " should be frame " << c.frames[i];
    int lit = c.points >> i & 1;
    EXPECT_TRUE(BlitShown(DIGITS, points.frames[lit], i * pitch + 18 + px, 36 - 3 - py))
        << c.value << "/" << c.precision << " point " << i << " should be " << lit;
  }
}
}  // namespace

// Ventilator '9': four digits on a 22 px pitch from (3, 3), the points 1 px
// right of a digit's frame and 2 px above the bottom.
TEST_F(Elements, DigitsOfThe900C) {
  for (const DigitCase &c : DigitCases) {
    SetValue(DIGITS, c.value, c.precision);
    CheckDigits(c, 3, 3, 22, 1, 2);
  }
}

// Other ventilators: pitch = digit + point width (21 px), as many digits as fit.
TEST_F(Elements, DigitsOfOtherPanels) {
  UseVentilator('e');
  for (const DigitCase &c : DigitCases) {
    SetValue(DIGITS, c.value, c.precision);
    CheckDigits(c, 0, 0, 21, 0, 0);
  }
}

// ---------------------------------------------------- text displays

namespace {
// Whether every line of a text display shows text, one glyph per column.
void ExpectText(int e, const char *text) {
  const PanelElement &el = ElementTable[e];
  const PanelStyle &s = StyleTable[el.style];
  int cw = s.frames[0]->w, ch = s.frames[0]->h;
  ASSERT_EQ((int)strlen(text), el.param1);
  for (int line = 0; line < el.param2; line++)
    for (int j = 0; j < el.param1; j++)
      EXPECT_TRUE(BlitShown(e, s.frames[(unsigned char)text[j]], el.hotX + j * (el.param3 + cw),
                            el.hotY + line * (el.param4 + ch)))
          << el.name << " line " << line << " column " << j << " should be '" << text[j] << "'";
}
}  // namespace

TEST_F(Elements, TextDisplaysPrintNumbersAndSentinels) {
  struct Case {
    int element;
    float value;
    int precision;
    const char *text;
  };
  const Case cases[] = {
      {NEON, 12.5f, 1, "    12.5"},  {NEON, 3, 0, "       3"},    {NEON, -0.25f, 2, "   -0.25"},
      {NEON, 0, BLANK, "        "},  {NEON, 0, DASHES, "--------"}, {AMBER, 7.25f, 2, "  7.25"},
      {AMBER, 0, DASHES, "------"},
  };
  for (const Case &c : cases) {
    SetValue(c.element, c.value, c.precision);
    ExpectText(c.element, c.text);
  }
  PrintText(NEON, "%s", "TOO LONG FOR EIGHT");  // right-aligned, not cut: the left part shows
  ExpectText(NEON, "TOO LONG");
  SetText(AMBER, "ab");
  ExpectText(AMBER, "    ab");
}

// SetText leaves the number mark behind, so the same number shows again.
TEST_F(Elements, NumberAfterTextRedraws) {
  SetValue(NEON, 12.5f, 1);
  PrintText(NEON, "%s", "abc");
  EXPECT_EQ(GetValue(NEON), TEXT_SHOWN);
  SetValue(NEON, 12.5f, 1);
  ExpectText(NEON, "    12.5");
  EXPECT_EQ(GetValue(NEON), 12.5f);
}

// ------------------------------------------------------------- bars

TEST_F(Elements, BarSegmentsByBitAndArt) {
  unsigned char all[16];
  memset(all, 0xFF, sizeof all);
  SetText(BAR_ART2, (const char *)all);
  SetText(BAR_ART1, (const char *)all);
  // Segment i of n + 1 on row 2 (n - i) + 1, x 1 to 3; bar 44 has 100 (n 99).
  struct Case {
    int element, segment, colour;
  };
  const Case cases[] = {
      {BAR_ART2, 0, 130},  {BAR_ART2, 19, 130}, {BAR_ART2, 20, 124}, {BAR_ART2, 59, 124},
      {BAR_ART2, 60, 130}, {BAR_ART2, 80, 130}, {BAR_ART2, 81, 136}, {BAR_ART2, 99, 136},
      {BAR_ART1, 0, 136},  {BAR_ART1, 29, 136},
  };
  for (const Case &c : cases) {
    int n = (Area(c.element)->h - 1) / 2 - 1, y = 2 * (n - c.segment) + 1;
    for (int x = 1; x <= 3; x++) EXPECT_EQ(Pixel(c.element, x, y), c.colour) << c.element << " segment " << c.segment;
    EXPECT_EQ(Pixel(c.element, 0, y), PanelPixel(c.element, 0, y));
    EXPECT_EQ(Pixel(c.element, 4, y), PanelPixel(c.element, 4, y));
  }
  // Only segments whose bit changed are drawn.
  Mark(BAR_ART2);
  unsigned char some[16];
  memcpy(some, all, sizeof some);
  some[50 / 8] &= (unsigned char)~(0x80 >> (50 % 8));  // segment 50 off
  SetText(BAR_ART2, (const char *)some);
  EXPECT_EQ(Unmarked(BAR_ART2), 3);
  for (int x = 1; x <= 3; x++) EXPECT_EQ(Pixel(BAR_ART2, x, 2 * (99 - 50) + 1), 94);
  // Any other scheme lights in 124.
  ElementTable[BAR_ART1].param1 = 7;
  memset(some, 0, sizeof some);
  SetText(BAR_ART1, (const char *)some);
  SetText(BAR_ART1, (const char *)all);
  EXPECT_EQ(Pixel(BAR_ART1, 2, 1), 124);
  ElementTable[BAR_ART1].param1 = 1;
}

// ------------------------------------------------------- drum scale

namespace {
// The strip row shown in wheel i (0 tenths, 1 units, 2 tens); -1 if none.
int DrumRow(int wheel) {
  const PanelElement &e = ElementTable[DRUM];
  BITMAP *strip = StyleTable[e.style].frames[0];
  int w = wheel == 0 ? 8 : 4, x0 = e.hotX - 11 * wheel;
  for (int g = 0; g < 100; g++) {
    bool same = true;
    for (int y = 0; y < 13 && same; y++)
      for (int x = 0; x < w && same; x++) same = Pixel(DRUM, x0 + x, e.hotY + y) == getpixel(strip, x, g + y);
    if (same) return g;
  }
  return -1;
}
}  // namespace

TEST_F(Elements, DrumWheelsRoll) {
  SetValue(DRUM, 19.5f, 0);  // tens 1, units 9, tenths 5
  EXPECT_EQ(DrumRow(0), 50);
  EXPECT_EQ(DrumRow(1), 90);
  EXPECT_EQ(DrumRow(2), 10);
  // 9.95: the tenths wheel rolls with the hundredths, the units wheel with
  // the last tenth of the tenths, the tens wheel with the last tenth of the
  // units. The quantised value lies a hair below 9.95.
  SetValue(DRUM, 9.95f, 0);
  EXPECT_NEAR(DrumRow(0), 95, 1);
  EXPECT_NEAR(DrumRow(1), 95, 1);
  EXPECT_NEAR(DrumRow(2), 5, 1);
  // Only wheels whose row changed are drawn.
  SetValue(DRUM, 19.5f, 0);
  Mark(DRUM);
  SetValue(DRUM, 19.6f, 0);
  EXPECT_EQ(Unmarked(DRUM), 8 * 13);
  EXPECT_EQ(DrumRow(0), 60);
}

// --------------------------------------------------------- needles

TEST_F(Elements, NeedleDrawsDampedAndPutsBack) {
  // Instrument 40: pivot (85, 86), 0 at 150 degrees, 40 at 30 degrees.
  // A fresh needle goes straight to its value: 20 is upright.
  SetValue(NEEDLE_MV, 20, 0);
  EXPECT_EQ(GetValue(NEEDLE_MV), 20);
  for (int i = 23; i <= 80; i++) {
    int expect = PanelPixel(NEEDLE_MV, 85, 86 - i) == 81 ? 81 : 92;  // scale marks stay
    ASSERT_EQ(Pixel(NEEDLE_MV, 85, 86 - i), expect) << "row " << i;
  }
  EXPECT_EQ(Pixel(NEEDLE_MV, 85, 86 - 75), 81);  // the mark at 90 degrees
  EXPECT_EQ(Pixel(NEEDLE_MV, 85, 86 - 22), PanelPixel(NEEDLE_MV, 85, 86 - 22));

  // Then 40 % of the way: 28, at 66 degrees: dx 32, dy 73.
  SetValue(NEEDLE_MV, 40, 0);
  EXPECT_FLOAT_EQ(GetValue(NEEDLE_MV), 28);
  EXPECT_EQ(Pixel(NEEDLE_MV, 85 + 32, 86 - 73), 92);
  EXPECT_EQ(Pixel(NEEDLE_MV, 85 + 10, 86 - 23), 92);  // 32 * 23 / 73 = 10
  EXPECT_EQ(Pixel(NEEDLE_MV, 85 + 32, 86 - 74), PanelPixel(NEEDLE_MV, 85 + 32, 86 - 74));
  for (int i = 23; i <= 80; i++)  // the upright needle is gone
    ASSERT_EQ(Pixel(NEEDLE_MV, 85, 86 - i), PanelPixel(NEEDLE_MV, 85, 86 - i)) << "row " << i;

  // The other instrument keeps its own needle.
  SetValue(NEEDLE_PRESSURE, 50, 0);  // upright: -20 .. 120
  SetValue(NEEDLE_MV, 0, 0);
  EXPECT_EQ(Pixel(NEEDLE_PRESSURE, 85, 86 - 50), 92);
}

TEST_F(Elements, NeedleIgnoresSmallChanges) {
  ElementTable[NEEDLE_MV].step = 0.001f;  // fine enough not to blur 0.4 %
  SetValue(NEEDLE_MV, 20, 0);
  Mark(NEEDLE_MV);
  float v = 20;
  for (int i = 0; i < 10; i++) {  // 0.4 % per call
    v *= 1.004f;
    SetValue(NEEDLE_MV, v, 0);
  }
  EXPECT_EQ(Unmarked(NEEDLE_MV), 0);
  EXPECT_NEAR(GetValue(NEEDLE_MV), v, 0.002);
  ElementTable[NEEDLE_MV].step = 0.1f;
}

// ------------------------------------------------- redraw on change only

TEST_F(Elements, NothingDrawnWhenNothingChanged) {
  struct Case {
    int element;
    float first, again;  // again clamps or quantises to first
    int precision;
  };
  const Case cases[] = {
      {KNOB_BREATHS, 50, 50.4f, 0}, {KNOB_MODE, 2, 2.05f, 0},      {KNOB_MV, 7.5f, 7.5f, 0},
      {LED_POWER, 1, 1.5f, 0},      {KEY_INSP_HOLD, 1, 1.7f, 0},   {SWITCH_INFANTS, 1, 3, 0},
      {DIGITS, 125, 125.6f, 1},     {NEON, 12.5f, 12.5f, 1},       {DRUM, 19.5f, 19.501f, 0},
      {NEEDLE_MV, 20, 20.05f, 0},
  };
  for (const Case &c : cases) {
    SetValue(c.element, c.first, c.precision);
    Mark(c.element);
    SetValue(c.element, c.again, c.precision);
    EXPECT_EQ(Unmarked(c.element), 0) << ElementTable[c.element].name;
  }
  // A new precision alone redraws.
  SetValue(DIGITS, 125, 2);
  EXPECT_GT(Unmarked(DIGITS), 0);
  // The same text or bit string again draws nothing.
  PrintText(AMBER, "%i", 42);
  Mark(AMBER);
  SetText(AMBER, "42");
  EXPECT_EQ(Unmarked(AMBER), 0);
  unsigned char bits[16] = {0xF0, 0x0F};
  SetText(BAR_ART2, (const char *)bits);
  Mark(BAR_ART2);
  SetText(BAR_ART2, (const char *)bits);
  EXPECT_EQ(Unmarked(BAR_ART2), 0);
}

TEST_F(Elements, ResetElementsRestartsEverything) {
  SetValue(KNOB_BREATHS, 50, 0);
  SetValue(LED_POWER, 1, 0);
  SetValue(DIGITS, 125, 1);
  PrintText(NEON, "abc");
  unsigned char bits[16] = {0xFF, 0xFF};
  SetText(BAR_ART2, (const char *)bits);
  SetValue(DRUM, 19.5f, 0);

  ResetElements();
  EXPECT_EQ(GetValue(KNOB_BREATHS), 12);  // start values
  EXPECT_NEAR(GetValue(KNOB_MV), 7.5f, 0.002f);  // 7.5 quantised to 0.002 as a float
  EXPECT_EQ(GetValue(LED_POWER), 0);
  EXPECT_EQ(GetValue(DIGITS), NOT_DRAWN);
  EXPECT_EQ(GetValue(NEON), NOT_DRAWN);
  EXPECT_TRUE(BlitShown(LED_POWER, StyleTable[ElementTable[LED_POWER].style].frames[0], 0, 0));
  // Displays, bars and the drum repaint on their next change, even to what they showed.
  for (int e : {DIGITS, NEON, BAR_ART2, DRUM}) Mark(e);
  SetValue(DIGITS, 125, 1);
  PrintText(NEON, "abc");
  SetText(BAR_ART2, (const char *)bits);
  SetValue(DRUM, 19.5f, 0);
  EXPECT_GT(Unmarked(DIGITS), 0);
  ExpectText(NEON, "     abc");
  EXPECT_EQ(Pixel(BAR_ART2, 2, 2 * 99 + 1), 130);
  EXPECT_EQ(DrumRow(2), 10);
}

// --------------------------------------------------------- the picture

// The whole fixture panel with every element showing something, saved for a
// person to look at (pictures/panel-elements.pcx in the build directory,
// kept after the test) and read back: the file holds the screen as drawn.
TEST_F(Elements, DumpEveryKind) {
  DrawScreen();
  for (int i = 9; i <= 22; i++) SetValue(i, PositionToValue(i, (i - 9) / 13.0f), 0);
  SetValue(KNOB_MV, 12.3f, 0);
  for (int i = 24; i <= 38; i += 2) SetValue(i, 1, 0);
  SetValue(KEY_INSP_HOLD, 1, 0);
  SetValue(SWITCH_INFANTS, 1, 0);
  SetValue(SWITCH_LOCK_MV, 1, 0);
  SetValue(DIGITS, -125, 1);
  for (int i = 0; i < 4; i++) SetValue(NEEDLE_MV, 31, 0);
  SetValue(NEEDLE_PRESSURE, 25, 0);
  SetValue(DRUM, 12.3f, 0);
  SetValue(NEON, 21.5f, 1);
  PrintText(AMBER, "SIMV");
  unsigned char bits[13] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  SetText(BAR_ART2, (const char *)bits);
  unsigned char few[4] = {0xFF, 0xF0};
  SetText(BAR_ART1, (const char *)few);
  PALETTE pal;
  PlatformGetPalette(pal);
  std::filesystem::create_directories(PULMO_BINARY_DIR "/pictures");
  const char *file = PULMO_BINARY_DIR "/pictures/panel-elements.pcx";
  ASSERT_EQ(save_pcx(file, Screen, pal), 0);
  PALETTE back;
  BITMAP *b = load_pcx(file, back);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->w, Screen->w);
  ASSERT_EQ(b->h, Screen->h);
  int differ = 0, kinds = 0;
  bool seen[256] = {};
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) {
      int c = getpixel(Screen, x, y);
      differ += getpixel(b, x, y) != c;
      if (!seen[c]) kinds++, seen[c] = true;
    }
  destroy_bitmap(b);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(kinds, 16) << "the panel shows its elements, not a blank screen";
  for (int i = 0; i < 256; i++)
    ASSERT_TRUE(back[i].r == pal[i].r && back[i].g == pal[i].g && back[i].b == pal[i].b) << i;
}
