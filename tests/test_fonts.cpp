// The seven raw fonts in res/fnt and the converter that makes them: cell
// sizes, coverage of what the texts and screens use, widths as the text
// output reads them, box lines that join, and committed files that match a
// fresh conversion.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raw_font.h"

namespace {

const std::string FNT_DIR = std::string(PULMO_SOURCE_DIR) + "/res/fnt/";
const std::string FONTCONV = std::string(PULMO_BINARY_DIR) + "/tools/fontconv";
const std::string MISC_DIR = "/usr/share/fonts/X11/misc/";

struct FontCase {
  const char *file;
  int cellWidth, height;
  bool proportional;  // set by its users with the width table (glyphs at the left edge)
};

const FontCase FONTS[] = {
    {"font.fnt", 8, 14, false},    {"f07x09na.fnt", 7, 9, false}, {"ev06x09n.fnt", 6, 9, true},
    {"evkleinn.fnt", 4, 5, false}, {"sv05x07.fnt", 5, 7, true},   {"sv07x09.fnt", 7, 9, true},
    {"sv07x12.fnt", 7, 12, true},
};

struct LoadedFont {
  std::vector<unsigned char> bytes;
  RawFont font;
};

std::vector<unsigned char> ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

LoadedFont Load(const FontCase &f) {
  LoadedFont l;
  l.bytes = ReadAll(FNT_DIR + f.file);
  const char *reason = "";
  EXPECT_TRUE(ParseRawFont(l.bytes.data(), int(l.bytes.size()), l.font, &reason))
      << f.file << ": " << reason;
  return l;
}

bool Ink(const RawFont &f, int c, int x, int y) {
  if (x < 0 || y < 0 || x >= 8 * f.bytesPerRow || y >= f.height) return false;
  return (GlyphRow(f, c, y)[x / 8] >> (7 - x % 8)) & 1;
}

int InkCount(const RawFont &f, int c) {
  int n = 0;
  for (int y = 0; y < f.height; y++)
    for (int x = 0; x < 8 * f.bytesPerRow; x++) n += Ink(f, c, x, y) ? 1 : 0;
  return n;
}

bool ColumnInked(const RawFont &f, int c, int x) {
  for (int y = 0; y < f.height; y++)
    if (Ink(f, c, x, y)) return true;
  return false;
}

// Rows inked in column x (as a bit set), or columns inked in row y.
unsigned ColumnPattern(const RawFont &f, int c, int x) {
  unsigned p = 0;
  for (int y = 0; y < f.height; y++) p |= unsigned(Ink(f, c, x, y)) << y;
  return p;
}
unsigned RowPattern(const RawFont &f, int c, int y) {
  unsigned p = 0;
  for (int x = 0; x < f.cellWidth; x++) p |= unsigned(Ink(f, c, x, y)) << x;
  return p;
}

int Popcount(unsigned v) { return __builtin_popcount(v); }

}  // namespace

TEST(Fonts, EachParsesWithItsCellSize) {
  for (const FontCase &f : FONTS) {
    LoadedFont l = Load(f);
    EXPECT_EQ(l.font.cellWidth, f.cellWidth) << f.file;
    EXPECT_EQ(l.font.height, f.height) << f.file;
    // Nothing after the glyphs: a size mismatch would shift every glyph.
    EXPECT_EQ(l.bytes.size(), 258u + 256u * f.height * l.font.bytesPerRow) << f.file;
  }
}

TEST(Fonts, CoverWhatTheTextsAndScreensUse) {
  std::vector<int> codes;
  for (int c = 0x21; c <= 0x7E; c++) codes.push_back(c);  // printable ASCII
  for (int c : {0x81, 0x84, 0x94, 0x8E, 0x99, 0x9A, 0xE1,  // ü ä ö Ä Ö Ü ß
                0xE6, 0xFD, 0xF8,                          // µ ² °
                0x18, 0x19, 0x1A, 0x1B, 0x10, 0x11,        // arrows, triangles
                0xA9, 0xAF, 0x9E, 0xFE})                   // EVITA-2 screen symbols
    codes.push_back(c);
  for (int c = 0xB0; c <= 0xDF; c++) codes.push_back(c);  // boxes, blocks, shades
  for (const FontCase &f : FONTS) {
    LoadedFont l = Load(f);
    for (int c : codes) EXPECT_GT(InkCount(l.font, c), 0) << f.file << " code " << std::hex << c;
    EXPECT_EQ(InkCount(l.font, ' '), 0) << f.file;
  }
}

// The text output draws width - 1 columns of a glyph, so the width must cover
// all its ink; only the box, block and shade characters fill the whole cell.
TEST(Fonts, WidthsCoverTheInkAndNoMore) {
  for (const FontCase &f : FONTS) {
    LoadedFont l = Load(f);
    const RawFont &r = l.font;
    for (int c = 0; c < 256; c++) {
      int w = GlyphWidth(r, c);
      SCOPED_TRACE(std::string(f.file) + " code " + std::to_string(c));
      EXPECT_GE(w, 1);
      EXPECT_LE(w, r.cellWidth + 1);
      for (int x = w - 1; x < 8 * r.bytesPerRow; x++) {
        EXPECT_FALSE(ColumnInked(r, c, x)) << "column " << x;
      }
      if (c >= 0xB0 && c <= 0xDF) {
        EXPECT_EQ(w, r.cellWidth + 1);
      } else if (c != ' ' && c != 255 && w > 1 && (c < '0' || c > '9')) {
        EXPECT_TRUE(ColumnInked(r, c, w - 2)) << "blank columns in the width";
      }
    }
    EXPECT_EQ(GlyphWidth(r, 255), r.cellWidth);
    // A word space narrower than a cell; the readout font's blank is the
    // format's single column, because its callers add a gap to every blank.
    if (std::string(f.file) == "ev06x09n.fnt") EXPECT_EQ(GlyphWidth(r, ' '), 1);
    else EXPECT_GE(GlyphWidth(r, ' '), 2) << f.file;
    EXPECT_LT(GlyphWidth(r, ' '), r.cellWidth) << f.file;
  }
}

TEST(Fonts, ProportionalButDigitsTabular) {
  for (const FontCase &f : FONTS) {
    LoadedFont l = Load(f);
    const RawFont &r = l.font;
    for (int d = '1'; d <= '9'; d++) {
      EXPECT_EQ(GlyphWidth(r, d), GlyphWidth(r, '0')) << f.file << " " << char(d);
    }
    if (f.cellWidth > 4) {
      EXPECT_LT(GlyphWidth(r, 'i'), GlyphWidth(r, 'm')) << f.file;
    }
    if (!f.proportional) continue;
    // Set proportionally, every sign but the digits starts at the left edge.
    for (int c = 0x21; c < 0x7F; c++) {
      if (c >= '0' && c <= '9') continue;
      EXPECT_TRUE(ColumnInked(r, c, 0)) << f.file << " " << char(c);
    }
  }
}

// Box lines must meet the cell edges at the same rows and columns in every
// box character, so that any two of them join side by side and one above
// the other.
TEST(Fonts, BoxLinesJoinAcrossCells) {
  struct Box {
    int code;
    int up, down, left, right;  // lines meeting that edge: 0, 1 or 2
  };
  const Box boxes[] = {
      {0xC4, 0, 0, 1, 1}, {0xB3, 1, 1, 0, 0}, {0xC5, 1, 1, 1, 1}, {0xDA, 0, 1, 0, 1},
      {0xD9, 1, 0, 1, 0}, {0xCD, 0, 0, 2, 2}, {0xBA, 2, 2, 0, 0}, {0xCE, 2, 2, 2, 2},
      {0xC9, 0, 2, 0, 2}, {0xB6, 2, 2, 1, 0}, {0xD8, 1, 1, 2, 2}, {0xB4, 1, 1, 1, 0},
  };
  for (const FontCase &f : FONTS) {
    LoadedFont l = Load(f);
    const RawFont &r = l.font;
    int right = r.cellWidth - 1, bottom = r.height - 1;
    unsigned hSingle = ColumnPattern(r, 0xC4, 0), hDouble = ColumnPattern(r, 0xCD, 0);
    unsigned vSingle = RowPattern(r, 0xB3, 0), vDouble = RowPattern(r, 0xBA, 0);
    for (const Box &b : boxes) {
      // A 4-pixel cell has no room for a double vertical line between
      // blank edges; the tiny label font never draws one.
      if (r.cellWidth < 5 && (b.up == 2 || b.down == 2)) continue;
      SCOPED_TRACE(std::string(f.file) + " code " + std::to_string(b.code));
      unsigned h[3] = {0, hSingle, hDouble}, v[3] = {0, vSingle, vDouble};
      EXPECT_EQ(ColumnPattern(r, b.code, 0), h[b.left]);
      EXPECT_EQ(ColumnPattern(r, b.code, right), h[b.right]);
      EXPECT_EQ(RowPattern(r, b.code, 0), v[b.up]);
      EXPECT_EQ(RowPattern(r, b.code, bottom), v[b.down]);
      EXPECT_EQ(Popcount(h[1]), 1);
      EXPECT_EQ(Popcount(h[2]), 2);
      EXPECT_EQ(Popcount(v[1]), 1);
      EXPECT_EQ(Popcount(v[2]), 2);
    }
  }
}

TEST(Fonts, BlocksAndShades) {
  for (const FontCase &f : FONTS) {
    LoadedFont l = Load(f);
    const RawFont &r = l.font;
    int cell = r.cellWidth * r.height;
    SCOPED_TRACE(f.file);
    EXPECT_LT(InkCount(r, 0xB0), InkCount(r, 0xB1));
    EXPECT_LT(InkCount(r, 0xB1), InkCount(r, 0xB2));
    EXPECT_LT(InkCount(r, 0xB2), cell);
    EXPECT_EQ(InkCount(r, 0xDB), cell);
    // 0xDC, the lower half block, is the EVITA-2 screen's separator line.
    EXPECT_EQ(RowPattern(r, 0xDC, r.height - 1), (1u << r.cellWidth) - 1);
    EXPECT_EQ(RowPattern(r, 0xDC, 0), 0u);
    // 0xFE, the jump mark, is a small filled square.
    int top = -1, bottom = -1, left = 99, rightmost = -1;
    for (int y = 0; y < r.height; y++)
      for (int x = 0; x < r.cellWidth; x++)
        if (Ink(r, 0xFE, x, y)) {
          if (top < 0) top = y;
          bottom = y;
          left = std::min(left, x);
          rightmost = std::max(rightmost, x);
        }
    EXPECT_EQ(bottom - top, rightmost - left);
    EXPECT_EQ(InkCount(r, 0xFE), (bottom - top + 1) * (rightmost - left + 1));
    EXPECT_LT(bottom - top + 1, r.cellWidth);
  }
}

TEST(Fonts, EvitaScreenSymbols) {
  LoadedFont l = Load(FONTS[2]);
  const RawFont &r = l.font;
  // The back arrow 0xA9 0xAF: the head's shaft runs to the cell edge and on
  // through the second byte on the same row.
  EXPECT_EQ(GlyphWidth(r, 0xA9), r.cellWidth + 1);
  unsigned shaft = ColumnPattern(r, 0xA9, r.cellWidth - 1);
  EXPECT_EQ(Popcount(shaft), 1);
  EXPECT_EQ(ColumnPattern(r, 0xAF, 0), shaft);
  EXPECT_GT(Popcount(ColumnPattern(r, 0xA9, 1)), 1);  // the head spreads
  // The flow symbol 0x9E: a dot, a free row, then the V.
  EXPECT_EQ(Popcount(RowPattern(r, 0x9E, 0)), 1);
  EXPECT_EQ(RowPattern(r, 0x9E, 1), 0u);
  EXPECT_EQ(Popcount(RowPattern(r, 0x9E, 2)), 2);
  EXPECT_EQ(Popcount(RowPattern(r, 0x9E, 6)), 1);
}

// On a panel "O2" must not read "02", nor "l/min" "1/min": in the fonts the
// panels and screens use, the zero's counter is crossed while the O's stays
// open, and the l's foot differs from the 1's.
TEST(Fonts, PanelFontsTellZeroFromOAndLFromOne) {
  for (const FontCase &f : FONTS) {
    if (!f.proportional) continue;
    SCOPED_TRACE(f.file);
    LoadedFont l = Load(f);
    const RawFont &r = l.font;
    auto inkRows = [&](int c, int &top, int &bottom) {
      top = bottom = -1;
      for (int y = 0; y < r.height; y++)
        if (RowPattern(r, c, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
    };
    int top, bottom;
    inkRows('0', top, bottom);
    int crossed = 0;
    for (int y = top + 1; y < bottom; y++)
      crossed = std::max(crossed, Popcount(RowPattern(r, '0', y)));
    EXPECT_GE(crossed, 3) << "the zero's counter is empty, like an O";
    inkRows('O', top, bottom);
    for (int y = top + 1; y < bottom; y++)
      EXPECT_EQ(Popcount(RowPattern(r, 'O', y)), 2) << "row " << y;
    int lTop, lBottom, oneTop, oneBottom;
    inkRows('l', lTop, lBottom);
    inkRows('1', oneTop, oneBottom);
    EXPECT_EQ(lBottom, oneBottom);
    EXPECT_NE(RowPattern(r, 'l', lBottom), RowPattern(r, '1', oneBottom));
  }
}

namespace {

const char *const SOURCES[] = {"8x13.pcf.gz", "6x9.pcf.gz", "4x6.pcf.gz", "5x7.pcf.gz",
                               "6x12.pcf.gz"};

bool SourcesInstalled() {
  struct stat st;
  for (const char *s : SOURCES)
    if (stat((MISC_DIR + s).c_str(), &st) != 0) return false;
  return true;
}

// In the test process's own folder, which goes when the process ends,
// also after a failed assertion.
std::string TempDir() {
  std::string pattern = "fontsXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  EXPECT_NE(mkdtemp(name.data()), nullptr);
  return name.data();
}

int RunCommand(const std::string &command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The committed fonts are what the converter makes from the installed sources.
TEST(FontConverter, CommittedFontsAreCurrent) {
  if (!SourcesInstalled()) GTEST_SKIP() << "xfonts-base is not installed";
  std::string dir = TempDir();
  ASSERT_EQ(RunCommand(FONTCONV + " --all " + dir + " 2>/dev/null"), 0);
  for (const FontCase &f : FONTS) {
    std::vector<unsigned char> fresh = ReadAll(dir + "/" + f.file);
    EXPECT_FALSE(fresh.empty()) << f.file;
    EXPECT_TRUE(fresh == ReadAll(FNT_DIR + f.file))
        << "res/fnt/" << f.file << " is stale: regenerate it (see res/fnt/README)";
  }
}

// A damaged source font is refused with its name, and nothing is written.
TEST(FontConverter, RefusesACutSourceFont) {
  if (!SourcesInstalled()) GTEST_SKIP() << "xfonts-base is not installed";
  // Cut inside: the table of contents, the accelerators, the metrics, the
  // bitmaps, the encodings.
  for (int length : {0, 10, 200, 2000, 100000, 300000}) {
    SCOPED_TRACE(length);
    std::string src = TempDir(), out = TempDir();
    for (const char *s : SOURCES) {
      ASSERT_EQ(RunCommand("cp " + MISC_DIR + s + " " + src), 0);
    }
    ASSERT_EQ(RunCommand("gzip -dc " + MISC_DIR + "8x13.pcf.gz | head -c " +
                         std::to_string(length) + " | gzip -c > " + src + "/8x13.pcf.gz"),
              0);
    std::string log = out + "/log";
    EXPECT_EQ(RunCommand(FONTCONV + " --all " + out + " " + src + " 2>" + log), 1);
    std::vector<unsigned char> text = ReadAll(log);
    EXPECT_NE(std::string(text.begin(), text.end()).find("8x13.pcf.gz"), std::string::npos);
    EXPECT_TRUE(ReadAll(out + "/font.fnt").empty());
  }
}
