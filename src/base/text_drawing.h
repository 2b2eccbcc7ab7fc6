// Text output with the program's raw fonts: single glyphs, formatted and
// aligned text, in any bitmap.
#pragma once

#include "raw_font.h"

struct BITMAP;

// The font of popup menus, readouts and model screens (EV06X09N_FNT).
extern RawFont UiFont;
void SelectUiFont();

int FontHeight(const RawFont &font);
// Draws glyph c with its top left corner at (x, y); fg or bg below 0 leaves
// those pixels untouched. Returns the glyph's advance width, px.
int DrawGlyph(BITMAP *b, const RawFont &font, int x, int y, int c, int fg, int bg);
// Width of a formatted text in proportional spacing, px; each blank adds
// spaceGap.
int TextWidth(const RawFont &font, int spaceGap, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// Formatted text. spacing 'p' proportional, anything else fixed pitch;
// hAlign 'l' left, 'z' centred, 'r' right end at x; vAlign 'o' top, 'z'
// centred, 'u' bottom (y is one below the last row); fg/bg below 0 are
// transparent. Returns the x after the last character.
int TextOutAligned(BITMAP *b, const RawFont &font, int x, int y, int fg, int bg, char spacing,
                   char hAlign, char vAlign, int charGap, int spaceGap, const char *format, ...)
    __attribute__((format(printf, 12, 13)));
