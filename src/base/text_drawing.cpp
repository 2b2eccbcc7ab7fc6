// Glyphs and formatted text drawn with the raw fonts.
#include "text_drawing.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "util.h"

// Its height stays 0 until SelectUiFont has run, which the curve window tests before it draws.
RawFont UiFont;

void SelectUiFont() { UiFont = LoadRawFont("EV06X09N_FNT"); }

int FontHeight(const RawFont &font) { return font.height; }

int DrawGlyph(BITMAP *b, const RawFont &font, int x, int y, int c, int fg, int bg) {
  c &= 255;
  int w = GlyphWidth(font, c);
  // The glyph rows hold bytesPerRow * 8 columns; a width table entry wider
  // than that draws no more than the font has.
  int columns = w - 1;
  if (columns > font.bytesPerRow * 8) columns = font.bytesPerRow * 8;
  for (int r = 0; r < font.height; r++) {
    const unsigned char *row = GlyphRow(font, c, r);
    for (int k = 0; k < columns; k++) {
      // The leftmost pixel is the top bit: column 10 is tested in byte 1 with mask 0x20.
      bool set = row[k >> 3] & (0x80 >> (k & 7));
      if (set && fg >= 0) putpixel(b, x + k, y + r, fg);
      else if (!set && bg >= 0) putpixel(b, x + k, y + r, bg);
    }
  }
  return w;
}

namespace {
constexpr int FORMAT_BUFFER = 1024;  // bytes of a formatted text

// Reads the text as unsigned bytes so that codes above 127 do not reach GlyphWidth as negative
// numbers.
int WidthOf(const RawFont &font, int spaceGap, const char *text) {
  int w = 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    w += GlyphWidth(font, *p);
    if (*p == ' ') w += spaceGap;
  }
  return w;
}
}  // namespace

int TextWidth(const RawFont &font, int spaceGap, const char *format, ...) {
  char text[FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return WidthOf(font, spaceGap, text);
}

int TextOutAligned(BITMAP *b, const RawFont &font, int x, int y, int fg, int bg, char spacing,
                   char hAlign, char vAlign, int charGap, int spaceGap, const char *format, ...) {
  char text[FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  int n = (int)strlen(text);
  bool proportional = spacing == 'p';
  // The gap falls only between characters, hence n - 1. In fixed pitch, 3 characters in 8 px cells
  // with a gap of 1 are 26 px wide.
  int width = proportional ? WidthOf(font, spaceGap, text) + charGap * (n - 1)
                           : charGap * (n - 1) + font.cellWidth * n;
  if (hAlign == 'r') x -= width;
  else if (hAlign == 'z') x -= width / 2;
  if (vAlign == 'u') y -= font.height;
  else if (vAlign == 'z') y -= font.height / 2;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    int w = DrawGlyph(b, font, x, y, *p, fg, bg);
    int o = x + w - 1;  // the glyph's blank column
    // DrawGlyph leaves the blank column unpainted, so t counts it along with the gap. With w 5,
    // cells of 8 and a gap of 1, fixed pitch gives o = x + 4 and t = 5, and the next character
    // starts at x + 9; proportional text would start it at x + 6, or spaceGap further after a
    // blank.
    int t = proportional ? charGap + 1 + (*p == ' ' ? spaceGap : 0)
                         : charGap + font.cellWidth - w + 1;
    if (bg >= 0 && t > 0) rectfill(b, o, y, o + t - 1, y + font.height - 1, bg);
    x = o + t;
  }
  return x;
}
