// The font styles of a panel file: the 256 glyph bitmaps of each, rendered
// once (with the neon glow of the dot-matrix displays), and text printed
// with them.
#pragma once

#include "raw_font.h"

struct BITMAP;

// The 256 glyph bitmaps of font style `style` in StyleTable: each glyph on a
// cell of (cell width + 2 margin) x (height + 2 margin) cleared to bg; mode
// 'n' adds the neon glow, which needs a palette gradient from bg to fg.
void RenderFontStyle(int style, const RawFont &font, int fg, int bg, char mode, int margin);
// Prints with the glyph bitmaps of a font style, opaque unless the style's
// background is colour 0.
void PrintStyled(BITMAP *b, int x, int y, int style, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
