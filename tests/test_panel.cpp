// Panel description file: records, screen regions, pseudo-elements, and what
// happens to records that cannot be used.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "palette.h"
#include "registry.h"
#include "panel.h"
#include "panel_file.h"
#include "panelfixture.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"

using namespace panelfixture;

namespace {
// The styles every panel needs before its own: panel area, three cursors,
// the text window font as style 4.
const std::string Header =
    "a 0 0 800 324 0 0 1 1\n"
    "m 0 0 hand\nm 0 0 spritze\nm 0 0 pfeil\n"
    "f font 3 0 x 0\n";

// Start() runs before every test here, but the panel itself is loaded by the test body, because
// the tests need different record texts and one needs another ventilator.
class Panel : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // Runs after tests that have already released the panel (Servo300Regions,
  // UnConfScreenFreesWhatItMade) and after one that only sets the resolution, so UnConfScreen has
  // to cope with having nothing left to free.
  void TearDown() override { UnConfScreen(); }
};

// Position and size of a screen region as one value, so that a single EXPECT_EQ covers the four
// numbers and a mismatch prints both rectangles whole.
struct Rect {
  int x, y, w, h;
};
// x_ofs and y_ofs are a sub-bitmap's offsets within the bitmap that owns the memory, here the
// screen. The result is therefore in screen coordinates, not relative to the panel area. The
// bitmap is dereferenced, so b must not be null.
Rect ScreenRect(const BITMAP *b) { return {b->x_ofs, b->y_ofs, b->w, b->h}; }
bool operator==(const Rect &a, const Rect &b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
// googletest prints failed operands through this operator. It finds it by argument-dependent
// lookup, so it has to stay in the same namespace as Rect.
std::ostream &operator<<(std::ostream &o, const Rect &r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}
}  // namespace

TEST_F(Panel, FixtureStylesAndElements) {
  ConfScreen();
  EXPECT_EQ(ScreenW, 800);
  EXPECT_EQ(ScreenH, 600);
  // Styles: a, 3 m, 10 f, 3 k, 2 d, l, 2 s, r, p, z, 5 b.
  EXPECT_EQ(StyleCount, 30);
  EXPECT_EQ(StyleTable[0].kind, 'a');
  EXPECT_EQ(StyleTable[1].kind, 'm');
  EXPECT_EQ(StyleTable[4].kind, 'f');
  EXPECT_EQ(StyleTable[4].frameCount, 256);
  // The indices follow from the order above: a is 0, m 1 to 3, f 4 to 13, k 14 to 16, d 17 and 18.
  // The second k style is thus 15 and the second d style 18. Type numbers count from 1, the
  // letter's case does not matter, and a type past the last gives -1.
  EXPECT_EQ(FindStyle('K', 2), 15);
  EXPECT_EQ(FindStyle('k', 2), 15);
  EXPECT_EQ(FindStyle('K', 4), -1);
  EXPECT_EQ(FindStyle('D', 2), 18);
  const PanelStyle &k2 = StyleTable[15];
  EXPECT_EQ(k2.frameCount, 8);
  // Frame 7 is the last of the eight, so its size and hot spot show that the whole row was filled
  // in. The hot spot 12 is the middle column of a 25 px frame.
  EXPECT_EQ(k2.frames[7]->w, 25);
  EXPECT_EQ(k2.hotX[7], 12);
  EXPECT_EQ(k2.pointerColour, 97);
  EXPECT_EQ(k2.pointerRadius, 14);
  EXPECT_EQ(k2.pointerLength, 6);
  EXPECT_EQ(k2.pointerHalfAngle, 15);
  EXPECT_EQ(k2.knurlRepeats, 8);
  EXPECT_EQ(k2.knurlOffset, 2);
  // Frame c of a row is cut at x + c (dx + 1): frame 5 of the digits is the 5.
  BITMAP *pic = ResourceBitmap("9_PCX");
  BITMAP *five = StyleTable[FindStyle('D', 1)].frames[5];
  // The digits are 18 x 28 and start at x 0, y 364, so frame 5 begins at x 5 * 19 = 95. ASSERT
  // ends the test at the first wrong pixel instead of reporting up to 504 of them.
  for (int y = 0; y < 28; y++)
    for (int x = 0; x < 18; x++) ASSERT_EQ(getpixel(five, x, y), getpixel(pic, 5 * 19 + x, 364 + y));
  EXPECT_EQ(FirstPictureStyle, 25);
  EXPECT_EQ(PictureCount, 5);
  // Compares pointers, not pixels: a picture style refers to the resource's own bitmap, which is
  // why UnConfScreen must not destroy it.
  EXPECT_EQ(StyleTable[25].frames[0], ResourceBitmap("MODELLE_PCX"));
  EXPECT_EQ(TextCellW, 8);
  EXPECT_EQ(TextCellH, 14);

  // The 17 are the pseudo-elements appended after the file's records: nine regions from the
  // scrollbar to the info line, then eight buttons. HitCount starts out equal to ElementCount;
  // links in the text window are appended from there and raise HitCount alone.
  EXPECT_EQ(ElementCount, PANEL_ELEMENTS + 17);
  EXPECT_EQ(HitCount, ElementCount);
  EXPECT_STREQ(ElementTable[KNOB_O2_LOW].name, "Knob lower O\xFD Alarm Limit");
  EXPECT_STREQ(ElementTable[KEY_INSP_HOLD].name, "Key insp. Pause Hold");
  // Underscores and blanks count as the same character in a lookup, even mixed within one name,
  // but the whole name must match: the beginning of a name finds nothing.
  EXPECT_EQ(FindElement("Key_insp._Pause_Hold"), KEY_INSP_HOLD);
  EXPECT_EQ(FindElement("Key insp._Pause Hold"), KEY_INSP_HOLD);
  EXPECT_EQ(FindElement("Key_insp._Pause"), -1);
  EXPECT_EQ(FindElement("MV_Scale"), DRUM);
  // Loading draws nothing, so the pseudo-elements too must still carry the mark for a value that
  // has not been drawn.
  for (int i = 0; i < ElementCount; i++) EXPECT_EQ(ElementTable[i].value, NOT_DRAWN) << i;
}

// Areas in screen coordinates: the panel area sits at the bottom, 276 px down.
TEST_F(Panel, FixtureAreasAndFields) {
  ConfScreen();
  const int top = 600 - 324;
  struct Case {
    int element;
    Rect area;
    int hotX, hotY;
  };
  // Elements placed by their centre get an area that starts at centre minus hot spot: the LED at
  // (20, 120) with hot spot 4 starts at x 16. Text displays add up cells, gaps and margins: NEON
  // is 8 * 8 + 2 * 3 = 70 wide and 11 + 2 * 3 = 17 high, AMBER 6 * 9 + 6 = 60 wide and 2 * 11 + 2
  // + 6 = 30 high.
  const Case cases[] = {
      {FRONT_PANEL, {300, top + 302, 200, 18}, 0, 0},
      {SWITCH_INFANTS, {500, top + 245, 14, 24}, 0, 0},
      // Line pointer within the knob: the frame's size and hot spot.
      {KNOB_O2_LOW, {40 - 15, top + 185 - 15, 31, 31}, 15, 15},
      // Triangle reaching past the knob: radius + length - 1 = 19 around the centre.
      {KNOB_MODE, {60 - 19, top + 270 - 19, 39, 39}, 19, 19},
      {LED_POWER, {20 - 4, top + 120 - 4, 9, 9}, 4, 4},
      {DIGITS, {400, top + 30, 91, 36}, 0, 0},
      {NEEDLE_MV, {20, top + 8, 170, 90}, 85, 86},
      {DRUM, {520, top + 40, 40, 19}, 26, 3},
      // 8 columns of 8 x 11 glyphs (6 x 9 and a margin of 1) and margins of 3.
      {NEON, {600, top + 20, 70, 17}, 3, 3},
      // 6 columns of 9 x 11, two lines 2 px apart.
      {AMBER, {600, top + 50, 60, 30}, 3, 3},
      {BAR_ART2, {700, top + 10, 5, 201}, 0, 0},
  };
  for (const Case &c : cases) {
    const PanelElement &e = ElementTable[c.element];
    EXPECT_EQ(ScreenRect(e.area), c.area) << e.name;
    EXPECT_EQ(e.hotX, c.hotX) << e.name;
    EXPECT_EQ(e.hotY, c.hotY) << e.name;
  }
  const PanelElement &key = ElementTable[KEY_INSP_HOLD];
  // What aux holds depends on the kind of element. The key that is 1 only while held has 1 here
  // and the switch that toggles has 2, whereas for the digit display further down it is a style
  // index.
  EXPECT_EQ(key.aux, 1);
  EXPECT_EQ(key.readout, 1);
  EXPECT_EQ(ElementTable[SWITCH_INFANTS].aux, 2);
  EXPECT_EQ(ElementTable[SWITCH_INFANTS].to, 1);
  const PanelElement &knob = ElementTable[KNOB_BREATHS];
  EXPECT_EQ(knob.style, FindStyle('K', 1));
  EXPECT_FLOAT_EQ(knob.angle1, 225);
  EXPECT_FLOAT_EQ(knob.angle2, -45);
  EXPECT_FLOAT_EQ(knob.mean, 30);
  EXPECT_EQ(knob.readout, 2);
  // A 'D' record has two type numbers, the second for the point. It is stored already resolved to
  // an index into StyleTable, 18 here, not as the 2 from the file.
  EXPECT_EQ(ElementTable[DIGITS].aux, FindStyle('D', 2));
  EXPECT_EQ(ElementTable[DIGITS].param1, 2);
  EXPECT_EQ(ElementTable[NEON].style, FindStyle('F', 9));
  EXPECT_EQ(ElementTable[AMBER].param2, 2);
  EXPECT_EQ(ElementTable[AMBER].param4, 2);
  EXPECT_FLOAT_EQ(ElementTable[BAR_ART2].to, 100);
  EXPECT_EQ(ElementTable[BAR_ART2].param1, 2);
  EXPECT_FLOAT_EQ(ElementTable[DRUM].from, 0.4f);
  EXPECT_FLOAT_EQ(ElementTable[DRUM].step, 0.01f);
  EXPECT_FLOAT_EQ(ElementTable[NEEDLE_PRESSURE].from, -20);
  EXPECT_EQ(ElementTable[FRONT_PANEL].style, NO_STYLE);
}

TEST_F(Panel, RegionsAndPseudoElements) {
  ConfScreen();
  // The regions leave one free pixel between them: the info line ends at column 308 and the strip
  // starts at 310, the strip ends at row 17 and the text window starts at 19, the windows end at
  // row 274 and the panel starts at 276.
  EXPECT_EQ(ScreenRect(PanelArea), (Rect{0, 276, 800, 324}));
  EXPECT_EQ(ScreenRect(InfoLine), (Rect{0, 0, 309, 18}));
  // The news window is empty, yet its bitmap must exist, since ScreenRect reads its fields.
  EXPECT_EQ(ScreenRect(NewsWindow), (Rect{0, 19, 0, 0}));
  EXPECT_EQ(ScreenRect(ButtonStrip), (Rect{310, 0, 489, 18}));
  EXPECT_EQ(ScreenRect(TextWindow), (Rect{310, 19, 489, 256}));
  EXPECT_EQ(ScreenRect(CurveWindow), (Rect{0, 19, 309, 256}));

  EXPECT_EQ(FirstPseudoElement, PANEL_ELEMENTS);
  // The text element comes after the five others that share its area. The hit test returns the
  // last element holding a point, so this order is what makes a click in the text window reach it.
  EXPECT_EQ(TextElement, PANEL_ELEMENTS + 5);
  EXPECT_EQ(CurveElement, PANEL_ELEMENTS + 6);
  EXPECT_EQ(FirstButtonElement, PANEL_ELEMENTS + 9);
  struct Case {
    int element;
    const char *name;
    int style;
    Rect area;
  };
  // With w = 489 the integer divisions give button 1 the start 490 / 8 = 61 and the width 122 - 1
  // - 61 = 60. Button 7 starts at 3430 / 8 = 428 and ends at 489, so it is 61 wide. Rounding makes
  // the widths differ by a pixel, and the strip is filled exactly to its end.
  const Case cases[] = {
      {PANEL_ELEMENTS + 0, "Scrollbar", STYLE_REGION, {310, 19, 489, 256}},
      {PANEL_ELEMENTS + 4, "Page Up", STYLE_REGION, {310, 19, 489, 256}},
      {PANEL_ELEMENTS + 5, "Text Window", STYLE_REGION, {310, 19, 489, 256}},
      {PANEL_ELEMENTS + 6, "Curve Window", STYLE_REGION, {0, 19, 309, 256}},
      {PANEL_ELEMENTS + 7, "News Window", STYLE_REGION, {0, 19, 0, 0}},
      {PANEL_ELEMENTS + 8, "Info Line", STYLE_REGION, {0, 0, 309, 18}},
      // Buttons: (w + 1) i / 8 to (w + 1)(i + 1) / 8 - 1 of the 489 px strip.
      {PANEL_ELEMENTS + 9, "Infos", STYLE_BUTTON, {310, 0, 60, 18}},
      {PANEL_ELEMENTS + 10, "Contents", STYLE_BUTTON, {310 + 61, 0, 60, 18}},
      {PANEL_ELEMENTS + 11, "Model", STYLE_BUTTON, {310 + 122, 0, 60, 18}},
      {PANEL_ELEMENTS + 16, "End", STYLE_BUTTON, {310 + 428, 0, 61, 18}},
  };
  for (const Case &c : cases) {
    const PanelElement &e = ElementTable[c.element];
    EXPECT_STREQ(e.name, c.name);
    EXPECT_EQ(e.style, c.style) << c.name;
    EXPECT_EQ(ScreenRect(e.area), c.area) << c.name;
  }
}

// Ventilator '3': 1024 x 768, the panel 23 px in from the left below the
// info line, the windows to its right.
TEST_F(Panel, Servo300Regions) {
  // Has to come before the load, because the ventilator decides the screen size and where the
  // regions go.
  UseVentilator('3');
  // The first line of Header, its 'a' record, is replaced by one for a 511 x 400 panel; the
  // cursors and the font after it are kept, as the loader demands them in that order.
  ConfScreenText(("a 0 0 511 400 0 0 1 1\n" + Header.substr(Header.find('\n') + 1) +
                  "A 0 0 10 10 0 0 0 0 Corner\n")
                     .c_str());
  EXPECT_EQ(ScreenW, 1024);
  EXPECT_EQ(ScreenH, 768);
  EXPECT_EQ(ScreenRect(PanelArea), (Rect{23, 19, 511, 400}));
  EXPECT_EQ(ScreenRect(InfoLine), (Rect{23, 0, 511, 18}));
  EXPECT_EQ(ScreenRect(NewsWindow), (Rect{23, 19, 0, 0}));
  // The panel covers columns 23 to 533, one column stays free, and the right-hand regions run from
  // 535 to 535 + 489 = 1024, the screen's edge. The curve window likewise ends at 276 + 492 = 768.
  EXPECT_EQ(ScreenRect(ButtonStrip), (Rect{535, 0, 489, 18}));
  EXPECT_EQ(ScreenRect(TextWindow), (Rect{535, 19, 489, 256}));
  EXPECT_EQ(ScreenRect(CurveWindow), (Rect{535, 276, 489, 492}));
  // Element coordinates in the file are relative to the panel area, so (0, 0) lands on its corner
  // (23, 19).
  EXPECT_EQ(ScreenRect(ElementTable[0].area), (Rect{23, 19, 10, 10}));
  EXPECT_EQ(ScreenRect(ElementTable[FirstButtonElement + 7].area), (Rect{535 + 428, 0, 61, 18}));
  // Ventilator and resolution are global and outlive the test, so they are put back for the tests
  // that follow. The checks above are EXPECT and not ASSERT, which would return early and skip
  // this.
  UnConfScreen();
  UseVentilator('9');
  SetResolution(800);
}

TEST_F(Panel, PicturePalettesFillSlotsInOrder) {
  ConfScreen();
  int size = 0;
  const unsigned char *kolpa = ResourceData("KOLPA_PAL", &size);
  // Colour data in the palette resource starts at byte 2, three bytes to a colour in the order
  // red, green, blue. Red of colour 5 is therefore byte 2 + 15 = 17; green and blue are one and
  // two bytes further on.
  EXPECT_EQ(PaletteSlots[SLOT_PICTURES + 1].r[5], kolpa[2 + 3 * 5]);
  const unsigned char *vent = ResourceData("9_PAL", &size);
  // The ventilator's table is indexed from 0 for colour 64, so colour 92 is entry 28, and its
  // green is byte 3 + 3 * 28 = 87 of the resource.
  EXPECT_EQ(PaletteSlots[SLOT_VENTILATOR].g[92 - 64], vent[3 + 3 * (92 - 64)]);
  // The screen stays black while the tables are built.
  RGB pal[256];
  PlatformGetPalette(pal);
  // The components are unsigned, so a sum of 0 means that each of the three is 0.
  EXPECT_EQ(pal[81].r + pal[81].g + pal[81].b, 0);
}

// Records as the file's authors write them.
TEST_F(Panel, RecordEdgeCases) {
  // The text mixes usable records with lines that must leave no trace: comments, blank lines, a
  // record letter after a leading blank, and an unknown letter. Words after the name, such as a
  // trailing // remark, must not become part of it.
  ConfScreenText((Header +
                  "# comment lines and blank lines are no records\n"
                  "\n"
                  "   \n"
                  " S 1 0 0 10 10 2 0 0 a line beginning with a blank\n"
                  "Q 1 2 3 an unknown letter\n"
                  "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0\n"
                  "s 285 364 24 14 0 0 2 1   // key frames\n"
                  "b nothing\nb nothing_either\nb kolpa\n"
                  "p\n"
                  "K 1 79 31 210 150 0 1 2 0.1 2 0 Knob_Patient_type   // from the Servo 300\n"
                  "S 1 24 245 17 15 2 0 1 Key_two_positions\n"
                  "P 1 20 20 5 243 1 0 Bar\n")
                     .c_str());
  // Five styles from Header, then k, s, three b and p. The two b records without a matching
  // resource still use up style indices 7 and 8 but are not counted as pictures, so kolpa is style
  // 9 and yet takes the first picture palette slot.
  EXPECT_EQ(StyleCount, 11);
  EXPECT_EQ(FirstPictureStyle, 7);
  EXPECT_EQ(PictureCount, 1);
  EXPECT_EQ(StyleTable[9].frames[0], ResourceBitmap("KOLPA_PCX"));
  int size = 0;
  const unsigned char *kolpa = ResourceData("KOLPA_PAL", &size);
  EXPECT_EQ(PaletteSlots[SLOT_PICTURES].b[7], kolpa[4 + 3 * 7]);

  // ASSERT, because the checks below index elements 0 to 2. Only K, S and P became elements; the
  // indented S line did not.
  ASSERT_EQ(FirstPseudoElement, 3);
  const PanelElement &k = ElementTable[0];
  EXPECT_STREQ(k.name, "Knob Patient type");
  // Area plus hot spot gives back the centre written in the file, however far the pointer widens
  // the area.
  EXPECT_EQ(k.area->x_ofs + k.hotX, 79);
  EXPECT_EQ(k.area->y_ofs + k.hotY, 276 + 31);
  EXPECT_FLOAT_EQ(k.angle1, 210);
  EXPECT_FLOAT_EQ(k.angle2, 150);
  EXPECT_FLOAT_EQ(k.from, 0);
  EXPECT_FLOAT_EQ(k.mean, 1);
  EXPECT_FLOAT_EQ(k.to, 2);
  EXPECT_FLOAT_EQ(k.step, 0.1f);
  EXPECT_FLOAT_EQ(k.start, 2);
  EXPECT_EQ(k.readout, 0);

  const PanelElement &s = ElementTable[1];
  EXPECT_EQ(s.style, FindStyle('S', 1));
  EXPECT_EQ(ScreenRect(s.area), (Rect{24, 276 + 245, 17, 15}));
  EXPECT_EQ(s.aux, 2);
  // Only three numbers follow the area in the 'S' record (2, 0, 1), so the range is not read from
  // it: the loader fills in 0 to 1 in steps of 1.
  EXPECT_FLOAT_EQ(s.from, 0);
  EXPECT_FLOAT_EQ(s.to, 1);
  EXPECT_FLOAT_EQ(s.step, 1);
  EXPECT_FLOAT_EQ(s.start, 0);
  EXPECT_EQ(s.readout, 1);

  // The record gives no upper value; it follows from the bar's height. 243 px give (243 - 1) / 2 =
  // 121, just as the fixture's 201 px bar gets 100.
  EXPECT_FLOAT_EQ(ElementTable[2].to, 121);
  EXPECT_EQ(ElementTable[2].style, FindStyle('P', 1));
}

// An element type beyond the styles of its letter has no style and draws nothing.
TEST_F(Panel, SetResolutionSwitchesOnce) {
  SetResolution(800);
  // The pointer is kept to show that asking for the current size again does not create a new
  // screen. Sub-bitmaps share the memory of the bitmap they were cut from, so a needless switch
  // would leave them dangling.
  BITMAP *first = Screen;
  SetResolution(800);
  EXPECT_EQ(Screen, first);
  EXPECT_EQ(ScreenW, 800);
  EXPECT_EQ(ScreenH, 600);
}

TEST_F(Panel, UnConfScreenFreesWhatItMade) {
  ConfScreen();
  ConfScreen();  // a second run without UnConfScreen frees the first's bitmaps
  UnConfScreen();
  // The pointers must be reset as well as freed, since UnConfScreen runs once more in TearDown.
  EXPECT_EQ(PanelArea, nullptr);
  EXPECT_EQ(TextWindow, nullptr);
  EXPECT_EQ(ElementTable[DIGITS].area, nullptr);
  // The lookup still has to work after the release: the style records keep their letters, and only
  // the frames they owned are gone.
  EXPECT_EQ(StyleTable[FindStyle('D', 1)].frames[0], nullptr);
  // Cursor and picture frames belong to the resources and stay.
  EXPECT_NE(ResourceBitmap("HAND_PCX")->w, 0);
}

// ---------------------------------------------------------------- bad input

// Records the program cannot use end it with a message naming the object
// and the line.
struct Refusal {
  // Also becomes the last part of the test's name, so it must be unique and consist of letters,
  // digits and underscores.
  const char *what;
  std::string records;
  // Searched for anywhere in what the child process writes to standard error, so a part of the
  // message is enough; literal brackets need a backslash.
  const char *message;  // regular expression
};

// Not derived from Panel: the loading happens entirely in the child process of the death test, so
// the parent has nothing to set up or release.
class PanelRefuses : public ::testing::TestWithParam<Refusal> {};

std::string Repeat(const std::string &line, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += line;
  return s;
}

// The line n times, each with a number after it (element names differ).
std::string Numbered(const std::string &line, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += line + std::to_string(i) + "\n";
  return s;
}

TEST_P(PanelRefuses, WithObjectAndLine) {
  const Refusal &r = GetParam();
  // In this style the child starts the test program afresh and runs just this test up to the death
  // statement, instead of going on from a fork of the parent's state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes only if the statement ends the process with code 1 and the message matches; a load that
  // returns normally is a failure.
  EXPECT_EXIT(
      {
        Start();
        ConfScreenText(r.records.c_str());
      },
      ::testing::ExitedWithCode(1), r.message);
}

INSTANTIATE_TEST_SUITE_P(
    BadRecords, PanelRefuses,
    ::testing::Values(
        Refusal{"ShortRecord", Header + "K 1 79 31\n",
                "panel file \\(text\\) line 6: 'K' record needs 12 fields, found 3"},
        Refusal{"FirstNotArea", "# x\nl 0 0 9 9 4 4 2 1\n" + Header,
                "line 2: the first style record must be 'a'"},
        Refusal{"NoArea", "# nothing\n", "line 1: no panel area"},
        Refusal{"ElementFirst", "A 0 0 10 10 0 0 0 0 x\n" + Header, "line 1: element record before"},
        Refusal{"TooManyStyles", Header + Repeat("p\n", 296), "line 301: more than 300 style records"},
        Refusal{"TooManyElements", Header + Numbered("A 0 0 10 10 0 0 0 0 x", 284),
                "line 289: more than 283 element records"},
        Refusal{"TypeZero", Header + "l 260 364 9 9 4 4 2 1\nL 0 10 10 0 1 1 0 0 x\n",
                "line 7: 'L' record with type number 0"},
        Refusal{"PointTypeZero", Header + "d 0 364 18 28 0 0 13 1\nD 1 0 0 0 40 20 0 9 1 0 0 x\n",
                "line 7: 'D' record with type number 0"},
        Refusal{"FrameOutside", Header + "l 900 0 9 9 4 4 2 1\n", "line 6: frame 0 \\(900, 0, 9 x 9\\) lies outside the picture"},
        // The grid runs on past the picture: frame 2 of a row of 3 starts at x 800.
        Refusal{"LaterFrameOutside", Header + "l 0 0 399 9 4 4 3 1\n",
                "line 6: frame 2 \\(800, 0, 399 x 9\\) lies outside the picture \\(800 x 480\\)"},
        Refusal{"LowerRowOutside", Header + "l 0 470 9 9 4 4 2 2\n", "line 6: frame 2 \\(0, 480, 9 x 9\\) lies outside"},
        Refusal{"FrameTooBig", Header + "l 0 0 900 9 4 4 1 1\n", "line 6: frame 900 x 9 is larger than the picture"},
        Refusal{"EmptyFrames", Header + "l 0 0 9 9 4 4 0 1\n", "line 6: empty frames"},
        Refusal{"PanelOutsidePicture", "a 0 300 800 324 0 0 1 1\n", "line 1: panel rectangle"},
        Refusal{"FontNotFourth", "a 0 0 800 324 0 0 1 1\nm 0 0 hand\n", "style 4 must be a font style"},
        Refusal{"UnknownFirstFont", "a 0 0 800 324 0 0 1 1\nm 0 0 hand\nm 0 0 hand\nm 0 0 hand\nf arial 3 0 x 0\n",
                "line 5: font style with the unknown font \"arial\""},
        Refusal{"ElementOffScreen", Header + "A 900 10 10 10 0 0 0 0 x\n", "line 6: 'A' element at \\(900, 10\\) lies outside"},
        Refusal{"DisplayLeftOfScreen", Header + "d 0 364 18 28 0 0 13 1\nD 1 1 -5 10 40 20 0 9 1 0 0 x\n",
                "line 7: 'D' element at \\(-5, 10\\) begins outside the screen"},
        Refusal{"EmptyArea", Header + "A 10 10 0 10 0 0 0 0 x\n", "line 6: 'A' element with an empty area"},
        Refusal{"NoColumns", Header + "F 1 10 10 0 1 0 0 0 0 0 x\n", "line 6: text display of 0 columns"},
        // Every number is range-checked before any arithmetic, and named.
        Refusal{"CoordinateAtIntLimit", Header + "A 2147483000 10 10 10 0 0 0 0 x\n",
                "line 6: 'A' record, field x: 2147483000 outside -10000..10000"},
        Refusal{"CoordinateBeyondLong", Header + "A 99999999999999999999 10 10 10 0 0 0 0 x\n",
                "field x: 99999999999999999999 outside"},
        Refusal{"NotAWholeNumber", Header + "A 10x 10 10 10 0 0 0 0 x\n", "field x: not a whole number: \"10x\""},
        Refusal{"CursorHotSpotAtIntLimits", "a 0 0 800 324 0 0 1 1\nm 2147483647 -2147483648 hand\n",
                "line 2: 'm' record, field hot x: 2147483647 outside"},
        Refusal{"CursorHotSpotOffItsPicture", "a 0 0 800 324 0 0 1 1\nm 0 500 hand\n",
                "line 2: cursor hot spot \\(0, 500\\) outside its"},
        Refusal{"HugePointerLength", Header + "k 0 330 31 31 15 15 8 1 90 3 2147483647 0 12 0\n",
                "line 6: 'k' record, field pointer length: 2147483647 outside 0..400"},
        Refusal{"HugePointerHalfAngle", Header + "k 0 330 31 31 15 15 8 1 90 3 8 214748364 12 0\n",
                "field pointer half-angle: 214748364 outside 0..89"},
        Refusal{"HugeMargin", Header + "F 1 10 10 2 1 2147483647 0 0 0 0 x\n", "field margin x: 2147483647 outside"},
        Refusal{"HugeGap", Header + "F 1 10 10 2 1 0 0 2147483647 0 0 x\n", "field gap x: 2147483647 outside"},
        Refusal{"HugePivot", Header + "r 380 364 8 113 0 0 1 1\nR 1 520 40 40 19 2147483647 3 0 0 0.01 0.4 40 0 x\n",
                "field pivot x: 2147483647 outside"},
        Refusal{"KnobStepNaN", Header + "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0\nK 1 100 100 225 -45 0 5 10 nan 0 0 K\n",
                "line 7: 'K' record, field step: not a number: \"nan\""},
        Refusal{"KnobStepInfinite", Header + "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0\nK 1 100 100 225 -45 0 5 10 1e999 0 0 K\n",
                "field step: not a finite number: \"1e999\""},
        Refusal{"KnobStepZero", Header + "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0\nK 1 100 100 225 -45 0 5 10 0 0 0 K\n",
                "field step: 0 must be above 0"},
        Refusal{"KnobStepNegative", Header + "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0\nK 1 100 100 225 -45 0 5 10 -1 0 0 K\n",
                "field step: -1 must be above 0"},
        Refusal{"KnobFromAboveTo", Header + "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0\nK 1 100 100 225 -45 10 5 0 1 0 0 K\n",
                "line 7: knob from 10 above its to 0"},
        Refusal{"LedFromNaN", Header + "l 260 364 9 9 4 4 2 1\nL 1 10 10 nan 1 1 0 0 x\n", "field from: not a number"},
        // Things read without a word before: types without a style, names
        // given twice, and the tail of an overlong line as a record.
        Refusal{"TypeWithoutStyle", Header + "L 3 100 100 0 1 1 0 0 Lonely_LED\n",
                "line 6: 'L' record with type number 3; there is no 'l' style 3"},
        Refusal{"PointTypeWithoutStyle", Header + "d 0 364 18 28 0 0 13 1\nD 1 2 10 10 40 20 0 9 1 0 0 D\n",
                "line 7: 'D' record with type number 2; there is no 'd' style 2"},
        Refusal{"NameTwice", Header + "A 0 0 10 10 0 0 0 0 Twin\nA 20 0 10 10 0 0 0 0 Twin\n",
                "line 7: a second element named Twin"},
        Refusal{"OverlongLine", Header + "A 0 0 10 10 0 0 0 0 x" + std::string(200, ' ') + "A 0 0 10 10 0 0 0 0 y\n",
                "line 6: line longer than 98 bytes"}),
    [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.what); });

// Records that can be cut are cut, with a note on standard error.
TEST_F(Panel, CutsWhatCanBeCut) {
  ::testing::internal::CaptureStderr();
  ConfScreenText((Header +
                  "l 0 0 1 1 0 0 20 20\n"      // 400 frames
                  "l 795 0 9 9 4 4 1 1\n"      // reaches past the picture's right edge
                  "f evkleinn 3 0 x 0\n"       // 4 x 5 glyphs
                  "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0\n"
                  "F 2 10 10 90 1 0 0 0 0 0 Wide\n"
                  "K 1 5 100 225 -45 0 5 10 1 0 0 Edge_Knob\n"
                  "L 2 797 100 0 1 1 0 0 Edge_LED\n")
                     .c_str());
  // Ends the capture begun before the load. The text is attached to the checks so that a failure
  // shows what was really written.
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("line 6: 400 frames, only the first 256 are kept"), std::string::npos) << err;
  EXPECT_NE(err.find("line 7: frames reach outside the picture (800 x 480), cut"), std::string::npos) << err;
  EXPECT_NE(err.find("line 10: text display of 90 columns, cut to 79"), std::string::npos) << err;
  EXPECT_NE(err.find("line 11: 'K' element reaches outside the screen, cut to 21 x 31"), std::string::npos) << err;
  EXPECT_NE(err.find("line 12: 'L' element reaches outside the screen, cut to 7 x 9"), std::string::npos) << err;

  EXPECT_EQ(StyleTable[5].frameCount, 256);
  BITMAP *cut = StyleTable[6].frames[0];
  // The frame starts at x 795 of the picture, so its column 4 is the picture's last one, 799. The
  // frame keeps its full size, and the columns from 5 on are filled with 0.
  EXPECT_EQ(getpixel(cut, 4, 4), getpixel(ResourceBitmap("9_PCX"), 799, 4));
  EXPECT_EQ(getpixel(cut, 5, 4), 0);  // beyond the picture
  EXPECT_EQ(ElementTable[0].param1, 79);
  // The display has no margins or gaps, so its width is just 79 columns of the 4 px glyphs, 316
  // px.
  EXPECT_EQ(ElementTable[0].area->w, 79 * 4);
  // The knob's centre stays where the file put it.
  const PanelElement &knob = ElementTable[1];
  EXPECT_EQ(knob.area->x_ofs, 0);
  // Cutting on the left moves the area's origin, so the hot spot must shrink by the same 10 px,
  // from 15 to 5, or the pointer would turn about the wrong point.
  EXPECT_EQ(knob.area->x_ofs + knob.hotX, 5);
}

// Every line of a long panel file is numbered right, comments included.
TEST_F(Panel, LineNumbersCountEveryLine) {
  // The expected number is 2 + 5 + 40 * 2 + 1 = 88. Lines ending in CR LF are mixed with Header's
  // plain LF, and a line holding only a CR must count as a line but not as a record.
  std::string text = "# a\r\n#\r\n" + Header;
  for (int i = 0; i < 40; i++) text += "# comment\r\n\r\n";
  text += "K 1 2 3\r\n";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ConfScreenText(text.c_str()), ::testing::ExitedWithCode(1), "line 88: 'K' record");
}

// The committed fixture is what tools/mkfixture writes
// (regenerate with: build/tools/mkfixture tests/fixtures/panel/res).
TEST(PanelFixture, IsUpToDate) {
  namespace fs = std::filesystem;
  fs::path fresh = fs::current_path() / "panel-fixture-fresh";
  // Files left by an earlier run would otherwise be compared and counted along with the new ones.
  fs::remove_all(fresh);
  std::string tool = std::string(PULMO_BINARY_DIR) + "/tools/mkfixture " + fresh.string();
  ASSERT_EQ(std::system(tool.c_str()), 0);
  // Read in binary mode, so that line endings are compared as they are. A file that cannot be
  // opened yields an empty string.
  auto bytes = [](const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  int files = 0;
  for (const auto &entry : fs::recursive_directory_iterator(fresh)) {
    // is_regular_file follows symbolic links, so links have to be excluded separately.
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    fs::path committed = fs::path(ResDir()) / fs::relative(entry.path(), fresh);
    EXPECT_TRUE(fs::exists(committed)) << committed;
    EXPECT_EQ(bytes(entry.path()), bytes(committed)) << committed << " is stale";
    files++;
  }
  // Guards against a tool that succeeds but writes too little: with an empty directory the loop
  // above would compare nothing and pass. The number has to be changed whenever the fixture gains
  // or loses a file.
  EXPECT_EQ(files, 23);
}
