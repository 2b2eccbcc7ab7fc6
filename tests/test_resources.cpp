// Resource objects, palette slots and tint levels, text streams, raw fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "palette.h"
#include "picture.h"
#include "platform.h"
#include "raw_font.h"
#include "resources.h"
#include "text_objects.h"

namespace {
const std::string Fixture = std::string(PULMO_SOURCE_DIR) + "/tests/fixtures/res-shell";

void OpenText(const char *text) {
  OpenTextBytes((const unsigned char *)text, (int)strlen(text));
}

void FillBasicSlot(int slot, int r, int g, int b) {
  for (int i = 0; i < 256; i++) {
    PaletteSlots[slot].r[i] = (unsigned char)r;
    PaletteSlots[slot].g[i] = (unsigned char)g;
    PaletteSlots[slot].b[i] = (unsigned char)b;
  }
}
}  // namespace

TEST(ResourceNames, FollowTheFileNames) {
  char name[32];
  struct Case { const char *file, *name; };
  for (Case c : {Case{"txt/e.lan", "E_LAN"}, Case{"pcx/9.pcx", "9_PCX"},
                 Case{"/x/res/pel/eg.pel", "EG_PEL"}, Case{"fnt/ev06x09n.fnt", "EV06X09N_FNT"}}) {
    ResourceNameOfFile(c.file, name, sizeof name);
    EXPECT_STREQ(name, c.name);
  }
  ResourceNameOfFile("averyveryverylongname.txt", name, 8);
  EXPECT_STREQ(name, "AVERYVE");  // cut, never past the buffer
}

TEST(ResourceTree, ObjectsByNameAndClearFailures) {
  Platform.headless = true;
  ASSERT_TRUE(LoadResources(Fixture.c_str()));
  int size = 0;
  const unsigned char *text = ResourceData("TWO_TXT", &size);
  EXPECT_EQ(std::string((const char *)text, size), "one\r\ntwo\r\n");
  EXPECT_TRUE(ResourceExists("SHORT_PAL"));
  EXPECT_FALSE(ResourceExists("NONE_TXT"));
  EXPECT_EXIT(ResourceData("NONE_TXT", &size), testing::ExitedWithCode(1),
              "resource object NONE_TXT is missing");
  EXPECT_EXIT(LoadPaletteSlice("SHORT_PAL", 0), testing::ExitedWithCode(1),
              "palette object SHORT_PAL is malformed");
  EXPECT_EXIT(ResourceBitmap("TWO_TXT"), testing::ExitedWithCode(1), "TWO_TXT is not a picture");
  FreeResources();
}

// Every tint level on the colour (230, 100, 40), worked out by hand from the
// per-mille factors of each level, rounded down and capped at 255: e.g.
// level 1 red 230 x 0.85 = 195.5 -> 195, level 3 red 230 x 1.2 = 276 -> 255,
// level 4 green 100 x 0.92 = 92, level 7 blue 40 x 1.1 = 44.
TEST(Palette, TintLevels) {
  Platform.headless = true;
  FillBasicSlot(0, 230, 100, 40);
  struct Case { int level, r, g, b; };
  const Case cases[] = {
      {0, 230, 100, 40}, {1, 195, 85, 34},  {2, 161, 70, 28},  {3, 255, 120, 48},
      {4, 239, 92, 41},  {5, 211, 104, 41}, {6, 239, 104, 36}, {7, 218, 95, 44},
      {8, 253, 95, 38},  {9, 218, 110, 38},
      {10, 230, 100, 40}, {11, 230, 100, 40},  // the grey levels take the colour as it is
  };
  for (const Case &c : cases) {
    Brightness = c.level;
    EXPECT_EQ(ColourComponent(7, 0, 0), c.r) << "level " << c.level;
    EXPECT_EQ(ColourComponent(7, 0, 1), c.g) << "level " << c.level;
    EXPECT_EQ(ColourComponent(7, 0, 2), c.b) << "level " << c.level;
  }
  Brightness = 0;
}

TEST(Palette, GreyLevelsKeepFramesDarkAndBackgroundsLight) {
  Platform.headless = true;
  FillBasicSlot(0, 200, 40, 40);
  Brightness = 10;
  SetPaletteColour(2, 0, 2);
  EXPECT_EQ(PaletteCopy[2][0], 0);
  SetPaletteColour(20, 0, 20);  // luminance (30 r + 59 g + 11 b) / 100 = 88
  EXPECT_EQ(PaletteCopy[20][0], 88 / 4);
  EXPECT_EQ(PaletteCopy[20][2], 88 / 4);
  Brightness = 11;
  ApplyPalette(0, 32);
  EXPECT_EQ(PaletteCopy[1][0], 0);   // background becomes black
  EXPECT_EQ(PaletteCopy[2][1], 63);  // frames become white
  Brightness = 0;
}

TEST(Palette, ColourRangesComeFromTheirSlots) {
  Platform.headless = true;
  FillBasicSlot(SLOT_BASIC, 1, 1, 1);
  FillBasicSlot(SLOT_ALTERNATIVE, 2, 2, 2);
  FillBasicSlot(SLOT_VENTILATOR, 3, 3, 3);
  FillBasicSlot(SLOT_PICTURES + 1, 4, 4, 4);
  CurrentPicturePalette = 1;
  Brightness = 0;
  EXPECT_EQ(ColourComponent(12, SLOT_BASIC, 0), 1);
  EXPECT_EQ(ColourComponent(12, SLOT_ALTERNATIVE, 0), 2);
  EXPECT_EQ(ColourComponent(40, SLOT_ALTERNATIVE, 0), 4);
  EXPECT_EQ(ColourComponent(200, SLOT_ALTERNATIVE, 0), 3);
  CurrentPicturePalette = 0;
}

TEST(TextStream, ReadLine) {
  char buf[16];
  OpenText("ab\r\ncd");
  EXPECT_EQ(ReadLine(buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(ReadLine(buf, sizeof buf), 2);  // last line without a line feed
  EXPECT_STREQ(buf, "cd");
  EXPECT_EQ(ReadLine(buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "cd");  // left unchanged at the end

  OpenText("abcdefgh\n");
  EXPECT_EQ(ReadLine(buf, 4), 3);  // cut at n - 1 bytes, the rest follows
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(ReadLine(buf, 4), 3);
  EXPECT_STREQ(buf, "def");

  OpenText("a\r\r\rb\n");
  EXPECT_EQ(ReadLine(buf, 4), 1);  // carriage returns count against the limit
  EXPECT_STREQ(buf, "a");

  OpenText("x");
  EXPECT_EQ(ReadByte(), 'x');
  EXPECT_TRUE(AtEnd());
  UnreadByte();
  EXPECT_EQ(Position(), 0);
  UnreadByte();
  EXPECT_EQ(Position(), 0);
}

TEST(TextStream, ReadDataLineMarksSectionEnds) {
  char buf[32];
  OpenText("# head\r\n#\r\nfirst\r\nsecond\r\n   \r\n\r\n# section\r\nthird\r\n");
  EXPECT_EQ(ReadDataLine(buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "first");
  EXPECT_EQ(ReadDataLine(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "second");
  EXPECT_EQ(ReadDataLine(buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "third");
  EXPECT_EQ(ReadDataLine(buf, sizeof buf), -1);
}

// Pictures are checked before the library's loader sees them: a header that
// claims a huge or inverted size, or data that end early, is refused with
// its cause.
TEST(Pictures, BadHeadersAndTruncatedDataAreRefused) {
  std::ifstream in(std::string(PULMO_SOURCE_DIR) + "/res/pcx/hand.pcx", std::ios::binary);
  const std::vector<unsigned char> good((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(good.size(), 128u + 769u);
  auto word = [](std::vector<unsigned char> &b, int at, int v) { b[at] = v & 255, b[at + 1] = v >> 8; };
  struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
    const char *why;
  };
  std::vector<Case> cases;
  cases.push_back({"good", good, ""});
  std::vector<unsigned char> b = good;
  word(b, 8, 65534), word(b, 10, 65534), word(b, 4, 0), word(b, 6, 0);
  cases.push_back({"huge", b, "65535 x 65535 pixels is larger than 4096 x 4096"});
  b = good, word(b, 4, 10), word(b, 8, 3);
  cases.push_back({"inverted", b, "its header gives a negative size"});
  b = good, b.resize(200);
  cases.push_back({"truncated", b, "its data end in line"});
  b = good, b.resize(good.size() - 769);
  cases.push_back({"no palette", b, "its palette is missing"});
  b = good, b.resize(20);
  cases.push_back({"header only", b, "shorter than a PCX header (20 bytes)"});
  b = good, b[3] = 24;
  cases.push_back({"24 bits", b, "not a picture of 8 bits per pixel"});
  for (const Case &c : cases) {
    char why[120] = "";
    bool ok = CheckPcx(c.bytes.data(), c.bytes.size(), why, sizeof why);
    EXPECT_EQ(ok, !*c.why) << c.what << ": " << why;
    EXPECT_NE(std::string(why).find(c.why), std::string::npos) << c.what << ": " << why;
  }
  // A picture that passes is loaded as the library would from the file.
  Platform.headless = true;
  ASSERT_EQ(PlatformStartup(nullptr), nullptr);
  BITMAP *pic = PcxFromBytes(good.data(), good.size(), nullptr);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(bitmap_color_depth(pic), 8);
  destroy_bitmap(pic);

  // In a res/ tree a bad picture ends the program naming object and cause.
  namespace fs = std::filesystem;
  fs::remove_all("bad-picture-res");
  fs::create_directories("bad-picture-res/pcx");
  b = good, word(b, 8, 65534);
  std::ofstream("bad-picture-res/pcx/huge.pcx", std::ios::binary).write((const char *)b.data(), b.size());
  EXPECT_EXIT(LoadResources("bad-picture-res"), testing::ExitedWithCode(1),
              "resource HUGE_PCX: .*huge.pcx is not a usable picture: .* is larger than 4096 x 4096");
}

// An empty file is data of no bytes, refused by its reader, never called a
// picture.
TEST(ResourceTree, EmptyFileIsEmptyData) {
  namespace fs = std::filesystem;
  fs::remove_all("empty-res");
  fs::create_directories("empty-res/txt");
  std::ofstream("empty-res/txt/e.lan");
  Platform.headless = true;
  ASSERT_TRUE(LoadResources("empty-res"));
  int size = -1;
  EXPECT_NE(ResourceData("E_LAN", &size), nullptr);
  EXPECT_EQ(size, 0);
  FreeResources();
}

TEST(RawFonts, MalformedFontsAreRefused) {
  static unsigned char font[258 + 256 * 5 * 1];
  memset(font, 0, sizeof font);
  font[0] = 164;  // 4 pixels wide
  font[1] = 5;
  font[2 + 'A'] = 3;
  RawFont f;
  const char *reason = "";
  ASSERT_TRUE(ParseRawFont(font, sizeof font, f, &reason));
  EXPECT_EQ(f.cellWidth, 4);
  EXPECT_EQ(f.bytesPerRow, 1);
  EXPECT_EQ(GlyphWidth(f, 'A'), 3);
  EXPECT_EQ(GlyphWidth(f, 255), 4);  // code 255 advances a whole cell
  EXPECT_FALSE(ParseRawFont(font, sizeof font - 1, f, &reason));  // glyphs cut short
  EXPECT_FALSE(ParseRawFont(font, 100, f, &reason));
  font[2 + 'B'] = 6;  // wider than the cell and its blank column
  EXPECT_FALSE(ParseRawFont(font, sizeof font, f, &reason));
  EXPECT_STREQ(reason, "advance width 6 of code 66 wider than its cell (4 + 1)");
  font[2 + 'B'] = 5;
  EXPECT_TRUE(ParseRawFont(font, sizeof font, f, &reason));
  font[0] = 100;
  EXPECT_FALSE(ParseRawFont(font, sizeof font, f, &reason));
}
