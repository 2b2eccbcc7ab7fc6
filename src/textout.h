// Text output with the program's raw fonts: single glyphs, formatted and
// aligned text, the pre-rendered glyph bitmaps of the panel's font styles
// (with the neon glow of the dot-matrix displays), the lettering of the front
// panel (front text objects "3_FTX", "9_FTX", "E_FTX") and the drawing of the
// whole screen of a simulation run.
#pragma once

#include <allegro.h>

#include "rawfont.h"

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

// The 256 glyph bitmaps of font style `style` in StyleTable: each glyph on a
// cell of (cell width + 2 margin) x (height + 2 margin) cleared to bg; mode
// 'n' adds the neon glow, which needs a palette gradient from bg to fg.
void RenderFontStyle(int style, const RawFont &font, int fg, int bg, char mode, int margin);
// Prints with the glyph bitmaps of a font style, opaque unless the style's
// background is colour 0.
void PrintStyled(BITMAP *b, int x, int y, int style, const char *format, ...)
    __attribute__((format(printf, 5, 6)));

// The lettering and lines of the ventilator's front text object onto the
// panel area. A malformed line is a fatal error naming the object and line.
void DrawFrontTexts();
// The same from the bytes of a front text named object (for tools).
void DrawFrontText(const char *object, const unsigned char *bytes, int size);
// Paints the whole screen of a simulation run: panel, front texts, knobs,
// keys and LEDs at their start values, the button strip and the frames.
void DrawScreen();
