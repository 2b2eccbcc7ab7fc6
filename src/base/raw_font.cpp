// Raw font objects.
#include "raw_font.h"

#include <cstdio>

#include "resources.h"
#include "util.h"

// Layout: cell width plus 160, height, 256 advance widths, then the glyphs from byte 258. The font
// is filled only after every check has passed.
bool ParseRawFont(const unsigned char *bytes, int size, RawFont &font, const char **reason) {
  if (size < 258) {
    *reason = "shorter than its header";
    return false;
  }
  int cell = bytes[0] - 160, height = bytes[1];
  if (cell < 1 || cell > 32 || height < 1 || height > 64) {
    *reason = "cell size out of range";
    return false;
  }
  // The cell width rounded up to whole bytes: 168 is a cell of 8 and gives 1, 169 a cell of 9 and
  // gives 2.
  int bpr = (bytes[0] - 153) / 8;
  if (size < 258 + 256 * height * bpr) {
    *reason = "shorter than its glyphs";
    return false;
  }
  // Each advance width is the glyph's columns and one blank column; a wider
  // one would make every width sum (text widths, window sizes) wrong.
  for (int c = 0; c < 256; c++) {
    int w = bytes[2 + c];
    if (w > cell + 1) {
      // Static, because *reason is read after the return; the next such failure overwrites it.
      static char text[80];
      snprintf(text, sizeof text, "advance width %i of code %i wider than its cell (%i + 1)", w, c, cell);
      *reason = text;
      return false;
    }
  }
  font.cellWidth = cell;
  font.height = height;
  font.bytesPerRow = bpr;
  // Both point into bytes, which must outlive the font.
  font.widths = bytes + 2;
  font.glyphs = bytes + 258;
  return true;
}

RawFont LoadRawFont(const char *object) {
  int size = 0;
  const unsigned char *bytes = ResourceData(object, &size);
  RawFont font;
  const char *reason = "";
  if (!ParseRawFont(bytes, size, font, &reason))
    FatalError("font object %s is malformed: %s", object, reason);
  font.name = object;
  return font;
}

int GlyphWidth(const RawFont &font, int c) {
  c &= 255;
  // Code 255 takes the full cell, whatever its table entry says.
  return c == 255 ? font.cellWidth : font.widths[c];
}

const unsigned char *GlyphRow(const RawFont &font, int c, int r) {
  // With height 16 and one byte per row, row 3 of code 65 starts at 65 * 16 + 3 = 1043. The row r
  // is not masked as c is, so it must be below the height.
  return font.glyphs + ((c & 255) * font.height + r) * font.bytesPerRow;
}
