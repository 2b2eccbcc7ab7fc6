// Text primitives, font styles with the neon glow, front texts and the
// painting of the whole screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "run_state.h"
#include "registry.h"
#include "text_drawing.h"
#include "font_styles.h"
#include "front_texts.h"
#include "screen.h"
#include "cursor.h"
#include "panel.h"
#include "panel_file.h"
#include "panelfixture.h"
#include "language_lines.h"
#include "uitest.h"

using namespace uitest;

namespace {
// The leftmost and topmost pixel of colour c in the bitmap; -1 if none.
int LeftmostOf(BITMAP *b, int c) {
  for (int x = 0; x < b->w; x++)
    for (int y = 0; y < b->h; y++)
      if (getpixel(b, x, y) == c) return x;
  return -1;
}
int TopmostOf(BITMAP *b, int c) {
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++)
      if (getpixel(b, x, y) == c) return y;
  return -1;
}

struct Canvas {
  BITMAP *b;
  explicit Canvas(int fill, int w = 200, int h = 80) : b(create_bitmap_ex(8, w, h)) {
    clear_to_color(b, fill);
  }
  ~Canvas() { destroy_bitmap(b); }
};
}  // namespace

TEST(TextPrimitives, GlyphDrawsOnlyTheColoursAsked) {
  StartHeadless();
  RawFont font = TinyFont();
  Canvas c(9);
  EXPECT_EQ(DrawGlyph(c.b, font, 10, 10, 'i', 7, -1), 2);
  EXPECT_EQ(getpixel(c.b, 10, 10), 7);  // lit column
  EXPECT_EQ(getpixel(c.b, 11, 10), 9);  // the blank column is never drawn
  DrawGlyph(c.b, font, 20, 10, '.', -1, 3);
  EXPECT_EQ(getpixel(c.b, 20, 10), 3);  // clear pixel in bg
  EXPECT_EQ(getpixel(c.b, 20, 13), 9);  // lit pixel left alone
  EXPECT_EQ(FontHeight(font), 4);
}

TEST(TextPrimitives, Alignment) {
  StartHeadless();
  RawFont font = TinyFont();
  struct Case {
    char h, v;
    int left, top, end;  // first lit column, top row, returned x
  };
  // "AAAAA" is 30 px wide and 4 px high; drawn at (100, 20).
  const Case cases[] = {
      {'l', 'o', 100, 20, 130}, {'r', 'o', 70, 20, 100}, {'z', 'o', 85, 20, 115},
      {'l', 'u', 100, 16, 130}, {'l', 'z', 100, 18, 130},
  };
  for (const Case &k : cases) {
    Canvas c(0);
    int end = TextOutAligned(c.b, font, 100, 20, 7, -1, 'p', k.h, k.v, 0, 0, "%s", "AAAAA");
    EXPECT_EQ(LeftmostOf(c.b, 7), k.left) << k.h << k.v;
    EXPECT_EQ(TopmostOf(c.b, 7), k.top) << k.h << k.v;
    EXPECT_EQ(end, k.end) << k.h << k.v;
  }
}

TEST(TextPrimitives, AdvanceAndGapFill) {
  StartHeadless();
  RawFont font = TinyFont();
  {
    // Proportional: a blank advances 1 + charGap + spaceGap.
    Canvas c(0);
    int end = TextOutAligned(c.b, font, 0, 0, 7, -1, 'p', 'l', 'o', 2, 3, "A A");
    EXPECT_EQ(getpixel(c.b, 7, 0), 0);   // after A: 5 columns, blank, gap 2
    EXPECT_EQ(getpixel(c.b, 14, 0), 7);  // second A at 8 + 1 + 2 + 3
    EXPECT_EQ(end, 14 + 6 + 2);
    EXPECT_EQ(TextWidth(font, 3, "%s", "A A"), 6 + 1 + 3 + 6);
  }
  {
    // Fixed pitch: every character takes the cell plus charGap; with a bg
    // the blank columns and the gaps are filled.
    Canvas c(0);
    int end = TextOutAligned(c.b, font, 0, 0, 7, 3, 'f', 'l', 'o', 1, 0, "ii");
    EXPECT_EQ(end, 12);
    EXPECT_EQ(getpixel(c.b, 0, 0), 7);
    for (int x = 1; x < 6; x++) EXPECT_EQ(getpixel(c.b, x, 3), 3) << x;
    EXPECT_EQ(getpixel(c.b, 6, 0), 7);
    EXPECT_EQ(getpixel(c.b, 12, 0), 0);  // nothing past the last gap
  }
}

TEST(FontStyles, NeonGlowFollowsTheLitNeighbours) {
  StartHeadless();
  RawFont font = TinyFont();
  StyleCount = 2;
  // Glyph 'i' on a 7 x 6 cell with margin 1: lit column x = 1, rows 1-4.
  RenderFontStyle(0, font, 124, 129, 'n', 1);
  RenderFontStyle(1, font, 124, 129, 'x', 1);
  BITMAP *neon = StyleTable[0].frames['i'], *plain = StyleTable[1].frames['i'];
  ASSERT_TRUE(neon && plain);
  EXPECT_EQ(neon->w, 7);
  EXPECT_EQ(neon->h, 6);
  struct Case {
    int x, y, colour;
  };
  const Case cases[] = {
      {1, 2, 124},  // lit
      {2, 2, 128},  // 3 of 8 lit: 129 + 9 * 0.8 * -5 / 64 = 128.4
      {0, 2, 127},  // edge, 3 of 5 lit: 129 - 1.44
      {0, 0, 128},  // corner, 1 of 3 lit: 129 - 0.44
      {2, 0, 128},  // 1 of 5 lit: 129 - 0.16
      {3, 2, 129},  // no lit neighbour
  };
  for (const Case &k : cases) EXPECT_EQ(getpixel(neon, k.x, k.y), k.colour) << k.x << "," << k.y;
  EXPECT_EQ(getpixel(plain, 2, 2), 129);
  EXPECT_EQ(getpixel(plain, 1, 2), 124);
  // fg one below bg: any share of lit neighbours rounds down to fg, so the
  // glow spreads from pixel to pixel in the order the glyph is walked and
  // fills the whole cell of 'i', far corner included; a blank glyph has no
  // glow at all.
  StyleCount = 3;
  RenderFontStyle(2, font, 128, 129, 'n', 1);
  BITMAP *spread = StyleTable[2].frames['i'], *blank = StyleTable[2].frames[' '];
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 7; x++) {
      EXPECT_EQ(getpixel(spread, x, y), 128) << x << "," << y;
      EXPECT_EQ(getpixel(blank, x, y), 129) << x << "," << y;
    }
  for (int s = 0; s < 3; s++)
    for (int c = 0; c < 256; c++) {
      destroy_bitmap(StyleTable[s].frames[c]);
      StyleTable[s].frames[c] = nullptr;
    }
}

TEST(FontStyles, PrintStyledIsTransparentOnlyOnColourZero) {
  StartHeadless();
  RawFont font = TinyFont();
  StyleCount = 2;
  RenderFontStyle(0, font, 7, 0, 'x', 1);  // on colour 0: drawn as a sprite
  RenderFontStyle(1, font, 7, 3, 'x', 1);  // on colour 3: blitted
  Canvas c(9);
  PrintStyled(c.b, 10, 10, 0, "%s", "ii");
  PrintStyled(c.b, 10, 30, 1, "%s", "ii");
  EXPECT_EQ(getpixel(c.b, 11, 11), 7);
  EXPECT_EQ(getpixel(c.b, 18, 11), 7);  // the second glyph one cell (7 px) on
  EXPECT_EQ(getpixel(c.b, 12, 11), 9);  // background shows through
  EXPECT_EQ(getpixel(c.b, 12, 31), 3);  // opaque
  EXPECT_EQ(getpixel(c.b, 11, 31), 7);
  for (int s = 0; s < 2; s++)
    for (int k = 0; k < 256; k++) {
      destroy_bitmap(StyleTable[s].frames[k]);
      StyleTable[s].frames[k] = nullptr;
    }
}

// ---------------------------------------------------------------- front texts
namespace {
void LoadFrontText(const std::string &name, const std::string &ftx) {
  LoadTree(name, {{"fnt/sv05x07.fnt", TinyFontFile()},
                  {"fnt/sv07x09.fnt", TinyFontFile()},
                  {"fnt/sv07x12.fnt", TinyFontFile()},
                  {"txt/9.ftx", ftx}});
}

// A panel area over the top left of the screen.
struct Panel {
  Panel() {
    StartHeadless();
    PanelArea = create_sub_bitmap(Screen, 0, 0, 400, 300);
    UseVentilator('9');
  }
  ~Panel() {
    destroy_bitmap(PanelArea);
    PanelArea = nullptr;
  }
  int At(int x, int y) const { return getpixel(PanelArea, x, y); }
};

const char FrontText[] =
    "# colour codes\r\n"
    "1 7\r\n"
    "2 9\r\n"
    "# texts\r\n"
    "* 10 20 1 1 l o AAAAA\r\n"
    "e 100 20 2 2 r o AA\r\n"
    "g 100 40 1 3 l o AA\r\n"
    "* 50 60 1 3 z u A\xFA"
    "A\r\n"
    "# lines\r\n"
    "e 0 100 50 100 2\r\n"
    "* 0 110 50 110 1\r\n"
    "g 0 120 50 120 1\r\n";
}  // namespace

TEST(FrontTexts, PlacesAlignsAndFiltersByLanguage) {
  Panel panel;
  LoadFrontText("front", FrontText);
  LanguageCode = 'e';
  DrawFrontTexts();
  EXPECT_EQ(panel.At(10, 20), 7);
  EXPECT_EQ(panel.At(9, 20), 0);
  // Right-aligned at 100: "AA" is 12 px wide, its last column blank.
  EXPECT_EQ(panel.At(88, 20), 9);
  EXPECT_EQ(panel.At(87, 20), 0);
  EXPECT_EQ(panel.At(98, 20), 9);
  EXPECT_EQ(panel.At(99, 20), 0);
  EXPECT_EQ(panel.At(100, 40), 0);  // German only
  // Byte 250 is a blank: "A A" is 13 px wide, centred on 50, bottom at 60.
  EXPECT_EQ(panel.At(44, 56), 7);
  EXPECT_EQ(panel.At(43, 56), 0);
  EXPECT_EQ(panel.At(50, 56), 0);
  EXPECT_EQ(panel.At(51, 56), 7);
  EXPECT_EQ(panel.At(44, 60), 0);
  // Lines: only those of the language, not the '*' ones.
  EXPECT_EQ(panel.At(25, 100), 9);
  EXPECT_EQ(panel.At(25, 110), 0);
  EXPECT_EQ(panel.At(25, 120), 0);

  clear_to_color(Screen, 0);
  LanguageCode = 'g';
  DrawFrontTexts();
  EXPECT_EQ(panel.At(10, 20), 7);
  EXPECT_EQ(panel.At(88, 20), 0);
  EXPECT_EQ(panel.At(100, 40), 7);
  EXPECT_EQ(panel.At(25, 120), 7);
  LanguageCode = 'e';
}

TEST(FrontTexts, TextBeyondThePanelIsClipped) {
  Panel panel;
  LoadFrontText("clip", "# c\r\n1 7\r\n# t\r\n* 0 500 1 3 l z  pseudo\r\n# l\r\n");
  Snapshot before;
  DrawFrontTexts();
  EXPECT_EQ(before.Differences(), 0);
}

TEST(FrontTexts, AMalformedLineIsRefusedNamingObjectAndLine) {
  Panel panel;
  const std::string head = "# colour codes\r\n1 7\r\n# texts\r\n";
  struct Case {
    std::string ftx;
    const char *message;
  };
  const Case cases[] = {
      {head + "* 10 20 1 1 l o\r\n", "front text 9_FTX line 4: expected: language"},
      {head + "* 10 20 1 4 l o AA\r\n", "front text 9_FTX line 4: font must be"},
      {head + "* 10 20 5 1 l o AA\r\n", "front text 9_FTX line 4: undefined colour code"},
      {head + "* 10 20 1 1 l o AA\r\n# lines\r\ne 0 0 10\r\n", "front text 9_FTX line 6: expected"},
      {"# c\r\n1\r\n", "front text 9_FTX line 2: expected: code colour"},
      {"# c\r\n300 7\r\n", "front text 9_FTX line 2: colour code outside"},
      // A line longer than the reader takes continues as a line of its own,
      // which is no record: refused, never read past the buffer.
      {head + "* 10 20 1 1 l o " + std::string(120, 'A') + "\r\n",
       "front text 9_FTX line 4: line longer than 98 bytes"},
      // Numbers are range-checked before any arithmetic, and named.
      {head + "* 2147483000 20 1 1 l o AA\r\n", "front text 9_FTX line 4: text line, field x: 2147483000 outside"},
      {head + "* 10 20 1 1 q o AA\r\n", "front text 9_FTX line 4: text line, field hAlign: 'q' is none of l z r"},
      {head + "* 10 20 1 1 l o AA\r\n# lines\r\ne 0 0 10 -2147483648 1\r\n",
       "front text 9_FTX line 6: straight line, field y2: -2147483648 outside"},
      {"# c\r\n1 0x7fffffff\r\n", "front text 9_FTX line 2: colour line, field colour: 0x7fffffff outside"},
  };
  int n = 0;
  for (const Case &k : cases) {
    LoadFrontText("bad" + std::to_string(n++), k.ftx);
    EXPECT_EXIT(DrawFrontTexts(), testing::ExitedWithCode(1), k.message) << k.ftx;
  }
}

// ------------------------------------------------------------------ screen
namespace {
void LoadFixture() {
  panelfixture::Start();
  ASSERT_TRUE(LoadResources(panelfixture::ResDir().c_str()));  // after the front-text trees
}

struct FixtureScreen {
  FixtureScreen() {
    LoadFixture();
    ConfScreen();
    DrawScreen();
  }
  ~FixtureScreen() {
    SetCursorShape(nullptr, 0, 0);
    UnConfScreen();
  }
};

// First and last column with a pixel of colour c in a bitmap; -1 if none.
void ColumnsOf(BITMAP *b, int c, int *first, int *last) {
  *first = *last = -1;
  for (int x = 0; x < b->w; x++)
    for (int y = 0; y < b->h; y++)
      if (getpixel(b, x, y) == c) {
        if (*first < 0) *first = x;
        *last = x;
      }
}
}  // namespace

TEST(Screen, ButtonStripFramesAndInfoLine) {
  FixtureScreen s;
  for (int i = 0; i < BUTTON_COUNT; i++) {
    BITMAP *b = ElementTable[FirstButtonElement + i].area;
    EXPECT_EQ(getpixel(b, 0, 0), 2) << i;
    EXPECT_EQ(getpixel(b, b->w - 1, b->h - 1), 2) << i;
    // The label (style 7: colour 7, transparent) sits in the middle of the
    // button, to within a character cell's blank columns.
    int first, last;
    ColumnsOf(b, 7, &first, &last);
    ASSERT_GE(first, 0) << "button " << i << " has no label";
    EXPECT_LE(last - first + 1, (int)strlen(LanguageLine(i)) * TextCellW) << i;
    EXPECT_LE(std::abs(first - (b->w - 1 - last)), TextCellW) << "label of button " << i << " off centre";
  }
  EXPECT_EQ(getpixel(InfoLine, 5, 5), 12);
  EXPECT_EQ(getpixel(InfoLine, 0, 5), 2);
  EXPECT_EQ(getpixel(TextWindow, 0, 0), 2);
  EXPECT_EQ(getpixel(TextWindow, 5, 5), 1);
  EXPECT_EQ(getpixel(CurveWindow, CurveWindow->w - 1, 5), 2);
  // The fixture's English front-text line (colour code 2 = 96) at y 300.
  EXPECT_EQ(getpixel(PanelArea, 400, 300), 96);
}

TEST(Screen, RepaintedUnderAShownCursorLeavesNoStalePixels) {
  FixtureScreen s;
  Snapshot clean;
  PanelStyle &hand = StyleTable[STYLE_HAND];
  SetCursorShape(hand.frames[0], hand.hotX[0], hand.hotY[0]);
  ShowCursor(400, 200);
  clear_to_color(Screen, 0);  // something else drew meanwhile (a display switch)
  DrawScreen();
  EXPECT_TRUE(CursorShown());
  HideCursor();
  EXPECT_EQ(clean.Differences(), 0);
}
