// Font converter: makes the program's seven raw fonts (code page 437) from
// the public-domain misc-fixed bitmap fonts that Debian ships in xfonts-base
// (PCF files, gzip-compressed, Unicode-encoded).
//
//   fontconv --all OUTDIR [SRCDIR]   writes the seven .fnt files into OUTDIR;
//                                    SRCDIR defaults to /usr/share/fonts/X11/misc
//   fontconv --sheet OUT.pgm FILE.fnt...
//                                    draws every glyph of the given fonts, big,
//                                    into a greyscale picture for inspection
//
// Each code page 437 code is looked up in the source by its Unicode code
// point. The box-drawing, block and shade characters 0xB0-0xDF and the square
// 0xFE are drawn by this program instead, so that they fill the target cell
// exactly and lines join across cells; so are the triangles 0x10, 0x11, 0x1E,
// 0x1F where a source lacks them. The EVITA-2 screen font gets the screen's
// own symbols (the back arrow pair 0xA9 0xAF and the flow symbol 0x9E).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cp437.h"
#include "raw_font.h"

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Glyph cells
// ---------------------------------------------------------------------------

constexpr int MAX_W = 32;  // pixels; bit (31 - x) of a row is column x
constexpr int MAX_H = 64;  // pixel rows

struct Cell {
  int w = 0, h = 0;
  uint32_t rows[MAX_H] = {};
};

void Set(Cell &c, int x, int y) {
  if (x < 0 || y < 0 || x >= c.w || y >= c.h) return;
  c.rows[y] |= 1u << (31 - x);
}

void HLine(Cell &c, int x0, int x1, int y) {
  for (int x = x0; x <= x1; x++) Set(c, x, y);
}

void VLine(Cell &c, int x, int y0, int y1) {
  for (int y = y0; y <= y1; y++) Set(c, x, y);
}

// Leftmost and rightmost inked columns; false for an empty cell.
bool InkColumns(const Cell &c, int &left, int &right) {
  uint32_t all = 0;
  for (int y = 0; y < c.h; y++) all |= c.rows[y];
  if (!all) return false;
  left = __builtin_clz(all);
  right = 31 - __builtin_ctz(all);
  return true;
}

void ShiftLeft(Cell &c, int n) {
  for (int y = 0; y < c.h; y++) c.rows[y] <<= n;
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// [SECTION] PCF reader
// ---------------------------------------------------------------------------

// Table types and format bits of the PCF file format.
constexpr uint32_t PCF_ACCELERATORS = 1 << 1;
constexpr uint32_t PCF_METRICS = 1 << 2;
constexpr uint32_t PCF_BITMAPS = 1 << 3;
constexpr uint32_t PCF_BDF_ENCODINGS = 1 << 5;
constexpr uint32_t PCF_BDF_ACCELERATORS = 1 << 8;
constexpr uint32_t PCF_COMPRESSED_METRICS = 0x100;
constexpr uint32_t PCF_BYTE_MSB = 1 << 2;  // multi-byte fields most significant byte first
constexpr uint32_t PCF_BIT_MSB = 1 << 3;   // bitmap bytes leftmost pixel in bit 7

struct SourceGlyph {
  int lsb = 0, rsb = 0, ascent = 0, descent = 0;  // pixels from the origin
  uint32_t bitmapOffset = 0;
};

struct SourceFont {
  std::string path;
  int ascent = 0, descent = 0;  // pixel rows above and below the baseline
  std::vector<SourceGlyph> glyphs;
  std::vector<uint8_t> bitmaps;  // rows normalised to MSB-first bytes
  int pad = 1;                   // bytes a bitmap row is padded to
  std::vector<uint16_t> index;   // Unicode code point -> glyph + 1 (0: none)
};

// Reads whole bytes of a PCF file with bounds checks; a read past the end of
// the file or of a table marks the reader failed and yields zeros.
struct Reader {
  const std::vector<uint8_t> *data = nullptr;
  size_t pos = 0, end = 0;
  bool msb = false;
  bool failed = false;

  uint32_t Byte() {
    if (pos >= end) {
      failed = true;
      return 0;
    }
    return (*data)[pos++];
  }
  uint32_t U16() {
    uint32_t a = Byte(), b = Byte();
    return msb ? a << 8 | b : b << 8 | a;
  }
  uint32_t U32() {
    uint32_t a = U16(), b = U16();
    return msb ? a << 16 | b : b << 16 | a;
  }
  int S16() { return int16_t(U16()); }
  int S32() { return int32_t(U32()); }
};

bool ReadGzip(const std::string &path, std::vector<uint8_t> &out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = n == 0;
  gzclose(f);
  return ok;
}

bool Fail(const std::string &path, const char *what) {
  fprintf(stderr, "fontconv: %s: %s\n", path.c_str(), what);
  return false;
}

struct TableEntry {
  uint32_t type, format, size, offset;
};

// Positions a reader at the start of a table's body and sets its byte order.
bool OpenTable(const std::vector<uint8_t> &data, const std::vector<TableEntry> &toc, uint32_t type,
               Reader &r, uint32_t &format) {
  for (const TableEntry &t : toc) {
    if (t.type != type) continue;
    if (t.offset > data.size() || t.size > data.size() - t.offset) return false;
    r = Reader{&data, t.offset, size_t(t.offset) + t.size, false, false};
    format = r.U32();  // always least significant byte first
    r.msb = format & PCF_BYTE_MSB;
    return !r.failed;
  }
  return false;
}

bool LoadPcf(const std::string &path, SourceFont &font) {
  std::vector<uint8_t> data;
  if (!ReadGzip(path, data))
    return Fail(path, "cannot read the file (gzip-compressed PCF expected)");
  font.path = path;
  Reader r{&data, 0, data.size(), false, false};
  if (r.U32() != 0x70636601) return Fail(path, "not a PCF font");
  uint32_t count = r.U32();
  if (count > 64) return Fail(path, "table of contents longer than 64 entries");
  std::vector<TableEntry> toc(count);
  for (TableEntry &t : toc) t = {r.U32(), r.U32(), r.U32(), r.U32()};
  if (r.failed) return Fail(path, "table of contents cut short");

  uint32_t format = 0;
  // Font ascent and descent: from the BDF accelerators, else the plain ones.
  if (!OpenTable(data, toc, PCF_BDF_ACCELERATORS, r, format) &&
      !OpenTable(data, toc, PCF_ACCELERATORS, r, format))
    return Fail(path, "no accelerator table");
  for (int i = 0; i < 8; i++) r.Byte();  // flags
  font.ascent = r.S32();
  font.descent = r.S32();
  if (r.failed || font.ascent < 0 || font.descent < 0 || font.ascent + font.descent > MAX_H)
    return Fail(path, "accelerator table: font height out of range");

  if (!OpenTable(data, toc, PCF_METRICS, r, format)) return Fail(path, "no metrics table");
  bool compressed = format & PCF_COMPRESSED_METRICS;
  uint32_t glyphs = compressed ? r.U16() : r.U32();
  if (glyphs > 65535) return Fail(path, "metrics table: more than 65535 glyphs");
  font.glyphs.resize(glyphs);
  for (SourceGlyph &g : font.glyphs) {
    if (compressed) {
      g.lsb = int(r.Byte()) - 0x80;
      g.rsb = int(r.Byte()) - 0x80;
      r.Byte();  // advance width: the converter measures ink instead
      g.ascent = int(r.Byte()) - 0x80;
      g.descent = int(r.Byte()) - 0x80;
    } else {
      g.lsb = r.S16();
      g.rsb = r.S16();
      r.S16();
      g.ascent = r.S16();
      g.descent = r.S16();
      r.S16();  // attributes
    }
  }
  if (r.failed) return Fail(path, "metrics table cut short");

  if (!OpenTable(data, toc, PCF_BITMAPS, r, format)) return Fail(path, "no bitmap table");
  if (r.U32() != glyphs)
    return Fail(path, "bitmap table: glyph count differs from the metrics table");
  for (SourceGlyph &g : font.glyphs) g.bitmapOffset = r.U32();
  uint32_t sizes[4];
  for (uint32_t &s : sizes) s = r.U32();
  font.pad = 1 << (format & 3);
  uint32_t size = sizes[format & 3];
  if (r.failed || size > r.end - r.pos) return Fail(path, "bitmap table cut short");
  font.bitmaps.assign(data.begin() + r.pos, data.begin() + r.pos + size);
  // Normalise to most significant byte and bit first, so that a row reads
  // left to right byte by byte.
  int unit = 1 << ((format >> 4) & 3);
  if (bool(format & PCF_BYTE_MSB) != bool(format & PCF_BIT_MSB) && unit > 1)
    for (size_t i = 0; i + unit <= font.bitmaps.size(); i += unit)
      for (int a = 0, b = unit - 1; a < b; a++, b--)
        std::swap(font.bitmaps[i + a], font.bitmaps[i + b]);
  if (!(format & PCF_BIT_MSB))
    for (uint8_t &b : font.bitmaps) {
      uint8_t v = 0;
      for (int k = 0; k < 8; k++) v |= ((b >> k) & 1) << (7 - k);
      b = v;
    }

  if (!OpenTable(data, toc, PCF_BDF_ENCODINGS, r, format)) return Fail(path, "no encoding table");
  int minCol = r.S16(), maxCol = r.S16(), minRow = r.S16(), maxRow = r.S16();
  r.S16();  // default character
  if (r.failed || minCol < 0 || maxCol > 255 || minCol > maxCol || minRow < 0 || maxRow > 255 ||
      minRow > maxRow)
    return Fail(path, "encoding table: code range out of range");
  font.index.assign(65536, 0);
  for (int row = minRow; row <= maxRow; row++)
    for (int col = minCol; col <= maxCol; col++) {
      uint32_t g = r.U16();
      if (g < glyphs) font.index[row << 8 | col] = uint16_t(g + 1);
    }
  if (r.failed) return Fail(path, "encoding table cut short");
  return true;
}

// Draws the glyph of a code point into a cell: the source font's baseline
// lies at row baseline of the cell, its origin at column 0. Pixels outside
// the cell are cut. False when the source has no glyph for it.
bool SourceCell(const SourceFont &font, int codePoint, int baseline, Cell &cell) {
  if (codePoint < 0 || codePoint > 65535 || !font.index[codePoint]) return false;
  const SourceGlyph &g = font.glyphs[font.index[codePoint] - 1];
  int w = g.rsb - g.lsb, h = g.ascent + g.descent;
  if (w <= 0 || h <= 0) return true;  // a blank glyph
  int stride = (w + 8 * font.pad - 1) / (8 * font.pad) * font.pad;
  // Nothing beyond the scratch cell can survive the cut.
  for (int y = 0; y < h && y < 2 * MAX_H; y++)
    for (int x = 0; x < w && x < 2 * MAX_W; x++) {
      size_t at = g.bitmapOffset + size_t(y) * stride + x / 8;
      if (at < font.bitmaps.size() && (font.bitmaps[at] >> (7 - x % 8)) & 1)
        Set(cell, g.lsb + x, baseline - g.ascent + y);
    }
  return true;
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Drawn characters
// ---------------------------------------------------------------------------

// Arms of the box-drawing characters 0xB3-0xDA: up, down, left, right, each
// 0 none, 1 single line, 2 double line.
struct BoxArms {
  uint8_t up, down, left, right;
};

const BoxArms BOX_ARMS[0xDA - 0xB3 + 1] = {
    {1, 1, 0, 0},  // B3 vertical
    {1, 1, 1, 0},  // B4
    {1, 1, 2, 0},  // B5
    {2, 2, 1, 0},  // B6
    {0, 2, 1, 0},  // B7
    {0, 1, 2, 0},  // B8
    {2, 2, 2, 0},  // B9
    {2, 2, 0, 0},  // BA double vertical
    {0, 2, 2, 0},  // BB
    {2, 0, 2, 0},  // BC
    {2, 0, 1, 0},  // BD
    {1, 0, 2, 0},  // BE
    {0, 1, 1, 0},  // BF top right corner
    {1, 0, 0, 1},  // C0 bottom left corner
    {1, 0, 1, 1},  // C1
    {0, 1, 1, 1},  // C2
    {1, 1, 0, 1},  // C3
    {0, 0, 1, 1},  // C4 horizontal
    {1, 1, 1, 1},  // C5 cross
    {1, 1, 0, 2},  // C6
    {2, 2, 0, 1},  // C7
    {2, 0, 0, 2},  // C8
    {0, 2, 0, 2},  // C9
    {2, 0, 2, 2},  // CA
    {0, 2, 2, 2},  // CB
    {2, 2, 0, 2},  // CC
    {0, 0, 2, 2},  // CD double horizontal
    {2, 2, 2, 2},  // CE double cross
    {1, 0, 2, 2},  // CF
    {2, 0, 1, 1},  // D0
    {0, 1, 2, 2},  // D1
    {0, 2, 1, 1},  // D2
    {2, 0, 0, 1},  // D3
    {1, 0, 0, 2},  // D4
    {0, 1, 0, 2},  // D5
    {0, 2, 0, 1},  // D6
    {2, 2, 1, 1},  // D7
    {1, 1, 2, 2},  // D8
    {1, 0, 1, 0},  // D9 bottom right corner
    {0, 1, 0, 1},  // DA top left corner
};
static_assert(sizeof(BOX_ARMS) / sizeof(BOX_ARMS[0]) == 0xDA - 0xB3 + 1);

// Draws a box-drawing character. Every arm runs to the cell edge, so lines
// join the neighbouring cells on all four sides. Single lines lie on the
// centre column cx and row cy, double lines one pixel either side of them.
void DrawBox(Cell &c, BoxArms a) {
  int w = c.w, h = c.h, cx = (w - 1) / 2, cy = (h - 1) / 2;
  int v = a.up > a.down ? a.up : a.down, hz = a.left > a.right ? a.left : a.right;
  if (v < 2 && hz < 2) {
    if (a.up) VLine(c, cx, 0, cy);
    if (a.down) VLine(c, cx, cy, h - 1);
    if (a.left) HLine(c, 0, cx, cy);
    if (a.right) HLine(c, cx, w - 1, cy);
  } else if (v == 2 && hz < 2) {
    for (int x : {cx - 1, cx + 1}) {
      if (a.up) VLine(c, x, 0, cy);
      if (a.down) VLine(c, x, cy, h - 1);
    }
    // A single line meets the near rail of a straight double line and
    // crosses to the far rail of a corner.
    bool through = a.up && a.down;
    if (a.left) HLine(c, 0, through ? (a.right ? cx : cx - 1) : cx + 1, cy);
    if (a.right) HLine(c, through ? (a.left ? cx : cx + 1) : cx - 1, w - 1, cy);
  } else if (v < 2 && hz == 2) {
    for (int y : {cy - 1, cy + 1}) {
      if (a.left) HLine(c, 0, cx, y);
      if (a.right) HLine(c, cx, w - 1, y);
    }
    bool through = a.left && a.right;
    if (a.up) VLine(c, cx, 0, through ? (a.down ? cy : cy - 1) : cy + 1);
    if (a.down) VLine(c, cx, through ? (a.up ? cy : cy + 1) : cy - 1, h - 1);
  } else {
    // Double lines both ways: an inner corner in every quadrant between two
    // arms, an outer rail along every side without an arm.
    if (a.up && a.left) {
      VLine(c, cx - 1, 0, cy - 1);
      HLine(c, 0, cx - 1, cy - 1);
    }
    if (a.up && a.right) {
      VLine(c, cx + 1, 0, cy - 1);
      HLine(c, cx + 1, w - 1, cy - 1);
    }
    if (a.down && a.left) {
      VLine(c, cx - 1, cy + 1, h - 1);
      HLine(c, 0, cx - 1, cy + 1);
    }
    if (a.down && a.right) {
      VLine(c, cx + 1, cy + 1, h - 1);
      HLine(c, cx + 1, w - 1, cy + 1);
    }
    int x0 = a.left ? 0 : cx - 1, x1 = a.right ? w - 1 : cx + 1;
    int y0 = a.up ? 0 : cy - 1, y1 = a.down ? h - 1 : cy + 1;
    if (!a.up) HLine(c, x0, x1, cy - 1);
    if (!a.down) HLine(c, x0, x1, cy + 1);
    if (!a.left) VLine(c, cx - 1, y0, y1);
    if (!a.right) VLine(c, cx + 1, y0, y1);
  }
}

// Shades and blocks 0xB0-0xB2 and 0xDB-0xDF. The shade patterns depend on
// the pixel's parity only, so they tile across cells of even size.
void DrawBlock(Cell &c, int code) {
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      bool light = (x % 2 == 0 && y % 4 == 0) || (x % 2 == 1 && y % 4 == 2);
      bool on = false;
      switch (code) {
        case 0xB0: on = light; break;
        case 0xB1: on = (x + y) % 2 == 0; break;
        case 0xB2: on = !light; break;
        case 0xDB: on = true; break;
        case 0xDC: on = y >= c.h - c.h / 2; break;
        case 0xDD: on = x < c.w / 2; break;
        case 0xDE: on = x >= c.w / 2; break;
        case 0xDF: on = y < c.h - c.h / 2; break;
      }
      if (on) Set(c, x, y);
    }
}

// Rows from the top of the small letters to the baseline, measured on 'x'.
void XHeight(const Cell &x, int &top, int &bottom) {
  top = 0;
  bottom = x.h - 1;
  while (top < x.h && !x.rows[top]) top++;
  while (bottom > top && !x.rows[bottom]) bottom--;
}

// 0xFE: a small filled square, half a cell wide, centred on the small letters.
void DrawSquare(Cell &c, int xTop, int xBottom) {
  int s = c.w / 2 < 2 ? 2 : c.w / 2;
  int x0 = (c.w - 1 - s) / 2, y0 = (xTop + xBottom + 1 - s) / 2;
  for (int y = y0; y < y0 + s; y++) HLine(c, x0, x0 + s - 1, y);
}

// Filled triangles 0x10, 0x11, 0x1E, 0x1F for fonts that lack them, centred
// on the small letters.
void DrawTriangle(Cell &c, int code, int cellWidth, int xTop, int xBottom) {
  int cy = (xTop + xBottom) / 2;
  if (code == 0x10 || code == 0x11) {
    int k = (xBottom - xTop + 1) / 2;
    if (k > cellWidth - 2) k = cellWidth - 2;
    for (int i = -k; i <= k; i++) {
      int n = k - (i < 0 ? -i : i);
      if (code == 0x10) HLine(c, 0, n, cy + i);
      else HLine(c, k - n, k, cy + i);
    }
  } else {
    int k = (cellWidth - 2) / 2;
    int y0 = cy - k / 2;
    for (int i = 0; i <= k; i++) {
      int y = code == 0x1E ? y0 + i : y0 + k - i;
      HLine(c, k - i, k + i, y);
    }
  }
}

// Glyphs drawn here for one font in place of the source's: the EVITA-2
// screen's own symbols; a plain zero for the tiny label font, whose source
// zero carries a bar that reads as an 8 at that size; and, in the panel
// fonts, a slashed zero and an l with a tail, so that "O2" and "02", "l"
// and "1" cannot be taken for each other on a panel ("cmH2O", "l/min").
struct DrawnGlyph {
  const char *file;  // the font it belongs to
  int code;
  const char *rows[12];  // from the top row, '#' inked
};

const DrawnGlyph DRAWN_GLYPHS[] = {
    // flow: a V with a dot over it
    {"ev06x09n.fnt", 0x9E, {"..#..", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    // back arrow: the head, its shaft running on to the cell edge ...
    {"ev06x09n.fnt", 0xA9, {"", "", "..#", ".##", "######", ".##", "..#"}},
    // ... and on through the second byte
    {"ev06x09n.fnt", 0xAF, {"", "", "", "", "####"}},
    {"evkleinn.fnt", '0', {".#.", "#.#", "#.#", "#.#", ".#."}},
    // Slashed zeros: the source's zero, its slash rising to the right
    // through the middle rows.
    {"sv05x07.fnt", '0', {".##.", "#..#", "#.##", "##.#", "#..#", ".##."}},
    {"sv07x09.fnt", '0', {"", "..##", ".#..#", ".#.##", ".##.#", ".#..#", "..##"}},
    {"ev06x09n.fnt", '0', {"", "..##", ".#..#", ".#.##", ".##.#", ".#..#", "..##"}},
    {"sv07x12.fnt", '0', {"", "", "", "..##", ".#..#", ".#..#", ".#.##", ".##.#", ".#..#", "..##"}},
    // l: a stem with a tail to the right at its foot.
    {"sv05x07.fnt", 'l', {"#..", "#..", "#..", "#..", "#..", ".##"}},
    {"sv07x09.fnt", 'l', {"", "#..", "#..", "#..", "#..", "#..", ".##"}},
    {"ev06x09n.fnt", 'l', {"", "#..", "#..", "#..", "#..", "#..", ".##"}},
    {"sv07x12.fnt", 'l', {"", "", "", "#..", "#..", "#..", "#..", "#..", "#..", ".##"}},
};
static_assert(sizeof(DRAWN_GLYPHS) / sizeof(DRAWN_GLYPHS[0]) == 12);

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// [SECTION] The seven fonts
// ---------------------------------------------------------------------------

struct FontRecipe {
  const char *file;  // in res/fnt; the object name is its upper-cased name, '.' -> '_'
  int cellWidth;     // pixels
  int height;        // pixel rows
  const char *source;  // misc-fixed font file
  int baseline;        // cell row on which the source's baseline lies
  // Glyphs moved to the left edge of the cell: for fonts that are set
  // proportionally (front texts, popup menus). Fonts that the program draws
  // only in fixed cells (text window, EVITA-2 screen labels) keep each glyph
  // where its designer put it, so that narrow letters stay centred.
  bool typeset;
  // Advance of the blank, px. The readout font's callers (popup menus,
  // curve labels, the info line) add their own gap after every blank, so
  // its blank is the single column of the font format; front texts add
  // none, so their fonts carry a blank of half a cell.
  int spaceWidth;
};

const FontRecipe RECIPES[] = {
    {"font.fnt", 8, 14, "8x13.pcf.gz", 11, false, 4},    // text window
    {"f07x09na.fnt", 7, 9, "6x9.pcf.gz", 7, false, 4},   // text window, small
    {"ev06x09n.fnt", 6, 9, "6x9.pcf.gz", 7, true, 1},    // EVITA-2 screen, popups, readouts
    {"evkleinn.fnt", 4, 5, "4x6.pcf.gz", 5, false, 2},   // EVITA-2 screen labels
    {"sv05x07.fnt", 5, 7, "5x7.pcf.gz", 6, true, 3},     // front texts, font 1
    {"sv07x09.fnt", 7, 9, "6x9.pcf.gz", 7, true, 4},     // front texts, font 2
    {"sv07x12.fnt", 7, 12, "6x12.pcf.gz", 10, true, 4},  // front texts, font 3
};
constexpr int FONT_COUNT = 7;
static_assert(sizeof(RECIPES) / sizeof(RECIPES[0]) == FONT_COUNT);

struct RawGlyphs {
  int cellWidth = 0, height = 0;
  Cell cells[256];
  int widths[256] = {};
};

// Draws a source glyph into a target cell of fewer or more rows. The glyph
// keeps its place against the baseline where it fits; one that is taller than
// the cell loses repeated rows nearest its middle (the straight stretch of a
// parenthesis) and is then moved up or down into the cell, so that nothing is
// cut that can be kept.
bool FitSourceGlyph(const SourceFont &src, int codePoint, int baseline, Cell &cell) {
  Cell scratch;
  scratch.w = MAX_W;
  scratch.h = src.ascent + src.descent;
  if (!SourceCell(src, codePoint, src.ascent, scratch)) return false;
  std::vector<uint32_t> rows(scratch.rows, scratch.rows + scratch.h);
  int offset = baseline - src.ascent;  // cell row of source row 0
  int top = 0, bottom = int(rows.size()) - 1;
  while (top <= bottom && !rows[top]) top++;
  while (bottom >= top && !rows[bottom]) bottom--;
  if (top > bottom) return true;
  while (bottom - top + 1 > cell.h) {
    int middle = (top + bottom) / 2, best = -1;
    for (int r = top + 1; r <= bottom; r++)
      if (rows[r] == rows[r - 1] && (best < 0 || abs(r - middle) < abs(best - middle))) best = r;
    if (best < 0) best = bottom;
    rows.erase(rows.begin() + best);
    bottom--;
  }
  if (offset + bottom > cell.h - 1) offset = cell.h - 1 - bottom;
  if (offset + top < 0) offset = -top;
  for (int r = top; r <= bottom; r++) cell.rows[offset + r] = rows[r];
  return true;
}

// Draws one code of a font into its cell; false when the source has no
// glyph for it and the converter draws none either.
bool DrawCode(const FontRecipe &f, const SourceFont &src, int xTop, int xBottom, int code,
              Cell &c) {
  for (const DrawnGlyph &d : DRAWN_GLYPHS) {
    if (d.code != code || strcmp(d.file, f.file)) continue;
    for (int y = 0; y < f.height && y < 12 && d.rows[y]; y++)
      for (int k = 0; d.rows[y][k]; k++)
        if (d.rows[y][k] == '#') Set(c, k, y);
    return true;
  }
  if (code >= 0xB3 && code <= 0xDA) {
    DrawBox(c, BOX_ARMS[code - 0xB3]);
  } else if (code >= 0xB0 && code <= 0xDF) {
    DrawBlock(c, code);
  } else if (code == 0xFE) {
    DrawSquare(c, xTop, xBottom);
  } else if (!FitSourceGlyph(src, Cp437ToUnicode(code), f.baseline, c)) {
    if (code != 0x10 && code != 0x11 && code != 0x1E && code != 0x1F) return false;
    DrawTriangle(c, code, f.cellWidth, xTop, xBottom);
  }
  return true;
}

// Builds the 256 glyphs and widths of one font. Codes that neither the source
// nor the converter supplies are listed on standard error and stay blank.
void BuildFont(const FontRecipe &f, const SourceFont &src, RawGlyphs &out) {
  out.cellWidth = f.cellWidth;
  out.height = f.height;
  Cell x;
  x.w = MAX_W;
  x.h = f.height;
  FitSourceGlyph(src, 'x', f.baseline, x);
  int xTop, xBottom;
  XHeight(x, xTop, xBottom);

  std::string missing;
  for (int code = 0; code < 256; code++) {
    Cell &c = out.cells[code];
    c.h = f.height;
    // Source glyphs are drawn wide and cut after they are placed; the
    // converter's own drawings fill the cell.
    bool drawn = (code >= 0xB0 && code <= 0xDF) || code == 0xFE;
    c.w = drawn ? f.cellWidth : MAX_W;
    if (!DrawCode(f, src, xTop, xBottom, code, c)) {
      char hex[4];
      snprintf(hex, sizeof hex, " %02X", code);
      missing += hex;
    }
  }
  if (!missing.empty())
    fprintf(stderr, "fontconv: %s: %s has no glyph for codes%s; left blank\n", f.file,
            src.path.c_str(), missing.c_str());

  // Digits share one width and keep their places relative to each other, so
  // that numbers do not jitter as they change.
  int digitLeft = MAX_W, digitRight = -1;
  for (int d = '0'; d <= '9'; d++) {
    int l, r;
    if (InkColumns(out.cells[d], l, r)) {
      digitLeft = std::min(digitLeft, l);
      digitRight = std::max(digitRight, r);
    }
  }

  for (int code = 0; code < 256; code++) {
    Cell &c = out.cells[code];
    int left, right;
    if (code >= 0xB0 && code <= 0xDF) {
      // One more than the cell: the blank column lies outside the cell, so
      // that lines and shades touch the next cell.
      out.widths[code] = f.cellWidth + 1;
    } else if (!InkColumns(c, left, right)) {
      out.widths[code] = 1;
    } else {
      if (code >= '0' && code <= '9') {
        left = digitLeft;
        right = digitRight;
      }
      if (f.typeset) {
        ShiftLeft(c, left);
        right -= left;
      }
      if (right >= f.cellWidth) {
        fprintf(stderr, "fontconv: %s: glyph %02X is %d pixels wider than the cell; cut\n", f.file,
                code, right - f.cellWidth + 1);
        right = f.cellWidth - 1;
      }
      out.widths[code] = right + 2;
    }
    c.w = f.cellWidth;
    for (int y = 0; y < c.h; y++) c.rows[y] &= ~(~0u >> f.cellWidth);
  }
  out.widths[' '] = f.spaceWidth;
}

// The raw font format: 160 + cell width, height, 256 widths, then the glyphs,
// height rows of whole bytes each, leftmost pixel in the top bit.
std::vector<uint8_t> EncodeFont(const RawGlyphs &g) {
  int bpr = (g.cellWidth + 7) / 8;
  std::vector<uint8_t> out;
  out.push_back(uint8_t(160 + g.cellWidth));
  out.push_back(uint8_t(g.height));
  for (int w : g.widths) out.push_back(uint8_t(w));
  for (const Cell &c : g.cells)
    for (int y = 0; y < g.height; y++)
      for (int b = 0; b < bpr; b++) out.push_back(uint8_t(c.rows[y] >> (24 - 8 * b)));
  return out;
}

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "fontconv: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "fontconv: writing %s failed\n", path.c_str());
  return ok;
}

int ConvertAll(const std::string &outDir, const std::string &srcDir) {
  for (const FontRecipe &f : RECIPES) {
    SourceFont src;
    if (!LoadPcf(srcDir + "/" + f.source, src)) return 1;
    RawGlyphs glyphs;
    BuildFont(f, src, glyphs);
    if (!WriteFile(outDir + "/" + f.file, EncodeFont(glyphs))) return 1;
  }
  return 0;
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Glyph sheet
// ---------------------------------------------------------------------------

// A greyscale picture: 0 black ink, 215 the drawn columns of a glyph (its
// width less the blank column), 255 paper, 150 grid lines.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> grey;
  void Fill(int x, int y, int n, int m, uint8_t v) {
    for (int j = y; j < y + m; j++)
      for (int i = x; i < x + n; i++)
        if (i >= 0 && j >= 0 && i < w && j < h) grey[size_t(j) * w + i] = v;
  }
};

// Draws glyph c as the program does (columns left of its blank column only),
// each pixel as a scale x scale square; returns the advance in font pixels.
int SheetGlyph(Picture &p, const RawFont &f, int x, int y, int c, int scale, bool showWidth) {
  int w = GlyphWidth(f, c);
  for (int r = 0; r < f.height; r++) {
    const unsigned char *row = GlyphRow(f, c, r);
    for (int k = 0; k < w - 1 && k < 8 * f.bytesPerRow; k++) {
      bool ink = (row[k / 8] >> (7 - k % 8)) & 1;
      if (ink || showWidth) p.Fill(x + k * scale, y + r * scale, scale, scale, ink ? 0 : 215);
    }
  }
  return w;
}

// Sample lines in code page 437: set proportionally, then in fixed cells.
const char *const PROPORTIONAL_SAMPLES[] = {
    "Beatmungsger\x84t \x9A" "berwachung: Atemzugvolumen 500 ml, F\x81llung 3.5 \xE6l",
    "\x8E\x99\x9A \x84\x94\x81 \xE1 37\xF8" "C 1.5 m\xFD PEEP 5 mbar (ml/s)/mbar 0123456789",
    "The quick brown fox jumps over the lazy dog. \x18\x19\x1A\x1B \x10\x11\x1E\x1F",
};
const char *const FIXED_SAMPLES[] = {
    "\xC9\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xBB \xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF "
    "\xD5\xCD\xD1\xCD\xB8 \xD6\xC4\xD2\xC4\xB7",
    "\xBA" "ab12\xBA\xB0\xB1\xB2\xDB\xBA \xB3" "Tom\xB3" "mil\xB3 \xB3 \xB3 \xB3 \xBA \xBA \xBA",
    "\xCC\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xB9 \xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4 "
    "\xC6\xCD\xD8\xCD\xB5 \xC7\xC4\xD7\xC4\xB6",
    "\xC8\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xBC \xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9 "
    "\xD4\xCD\xCF\xCD\xBE \xD3\xC4\xD0\xC4\xBD",
    "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC \xDF\xDF\xDD\xDE \xA9\xAF Exit \xB2\xB3sigh\xFE "
    "\xB0\xB3" "flow \x9E",
};
static_assert(sizeof(PROPORTIONAL_SAMPLES) / sizeof(PROPORTIONAL_SAMPLES[0]) == 3);
static_assert(sizeof(FIXED_SAMPLES) / sizeof(FIXED_SAMPLES[0]) == 5);

// One band per font: the 256 glyphs in a 16 x 16 grid, then the samples.
int Sheet(const std::string &out, const std::vector<std::string> &files) {
  const int scale = 4, sampleScale = 2, gap = 8;
  std::vector<std::vector<uint8_t>> bytes(files.size());
  std::vector<RawFont> fonts(files.size());
  int width = 0, height = gap;
  for (size_t i = 0; i < files.size(); i++) {
    FILE *f = fopen(files[i].c_str(), "rb");
    if (!f) {
      fprintf(stderr, "fontconv: cannot read %s\n", files[i].c_str());
      return 1;
    }
    uint8_t buf[65536];
    size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    bytes[i].assign(buf, buf + n);
    const char *reason = "";
    if (!ParseRawFont(bytes[i].data(), int(n), fonts[i], &reason)) {
      fprintf(stderr, "fontconv: %s: %s\n", files[i].c_str(), reason);
      return 1;
    }
    const RawFont &r = fonts[i];
    width = std::max(width, gap + 16 * ((r.cellWidth + 1) * scale + 1));
    width = std::max(width, gap + 72 * r.cellWidth * sampleScale);
    height += 16 * (r.height * scale + 1) + gap + 5 * (r.height + 2) * sampleScale +
              5 * r.height * sampleScale + gap;
  }
  Picture p{width, height, std::vector<uint8_t>(size_t(width) * height, 255)};
  int y = gap;
  for (const RawFont &f : fonts) {
    int pitchX = (f.cellWidth + 1) * scale + 1, pitchY = f.height * scale + 1;
    for (int c = 0; c < 256; c++) {
      int x0 = gap + (c % 16) * pitchX, y0 = y + (c / 16) * pitchY;
      p.Fill(x0 - 1, y0 - 1, pitchX + 1, 1, 150);
      p.Fill(x0 - 1, y0 - 1, 1, pitchY + 1, 150);
      SheetGlyph(p, f, x0, y0, c, scale, true);
    }
    y += 16 * pitchY + gap;
    int lineH = (f.height + 2) * sampleScale;
    for (const char *s : PROPORTIONAL_SAMPLES) {
      int x = gap;
      for (const char *q = s; *q; q++)
        x += SheetGlyph(p, f, x, y, (unsigned char)*q, sampleScale, false) * sampleScale;
      y += lineH;
    }
    y += lineH;
    for (const char *s : FIXED_SAMPLES) {
      int x = gap;
      for (const char *q = s; *q; q++, x += f.cellWidth * sampleScale)
        SheetGlyph(p, f, x, y, (unsigned char)*q, sampleScale, false);
      y += f.height * sampleScale;
    }
    y += lineH + gap;
  }
  FILE *f = fopen(out.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "fontconv: cannot write %s\n", out.c_str());
    return 1;
  }
  fprintf(f, "P5\n%d %d\n255\n", p.w, p.h);
  fwrite(p.grey.data(), 1, p.grey.size(), f);
  fclose(f);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && !strcmp(argv[1], "--all"))
    return ConvertAll(argv[2], argc >= 4 ? argv[3] : "/usr/share/fonts/X11/misc");
  if (argc >= 4 && !strcmp(argv[1], "--sheet"))
    return Sheet(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  fprintf(stderr,
          "usage: fontconv --all OUTDIR [SRCDIR]\n"
          "       fontconv --sheet OUT.pgm FILE.fnt...\n");
  return 2;
}
