// The small pictures: the lung-model picture (English and German lettering),
// two portraits and the small signature for the teaching text, and the logo.
// Each is drawn in true colour on a Cairo surface over the text window's
// background; pictgen.cpp quantises them into the basic colours 0-31 and
// their own colours 32-63.
#pragma once

#include <cairo.h>

#include "raster.h"
#include "raw_font.h"

// The program's own raw fonts, so that lettering stays crisp pixels.
struct PictureFonts {
  RawFont large;   // FONT_FNT, 8 x 14, the text window's font
  RawFont medium;  // SV07X12_FNT, 7 x 12
  RawFont small;   // F07X09NA_FNT, 7 x 9
};

// A basic colour as the text window shows it (FARBEN1_PAL).
Rgba Basic(int index);
// Basic colours by what the pictures draw with them.
enum PictureBasic {
  PB_BACKGROUND = 1,  // the text window's ground; every picture sits on it
  PB_TEXT = 2,        // the text window's normal text
  PB_LIGHT = 3,
  PB_GREEN = 7,
  PB_YELLOW = 8,
  PB_RED = 9,
  PB_BLUE = 10,
  PB_CYAN = 11,
  PB_GRID = 14,
  PB_WHITE = 22,
  PB_DARK_GREY = 25,
  PB_OUTLINE = 28,
  PB_OFF_WHITE = 29,
  PB_SHADOW = 30,
};

// Lettering from UTF-8 text (converted to code page 437, as the fonts are),
// top left at (x, y). Bold draws each glyph twice, one pixel apart.
int LetteringWidth(const RawFont &font, const char *utf8, bool bold = false);
void Lettering(cairo_surface_t *s, const RawFont &font, int x, int y, const char *utf8,
               const Rgba &c, bool bold = false);
// Centred on cx, rounded to whole pixels.
void LetteringCentred(cairo_surface_t *s, const RawFont &font, double cx, int y,
                      const char *utf8, const Rgba &c, bool bold = false);

// A new opaque surface filled with the background colour.
cairo_surface_t *PictureSurface(int w, int h);

cairo_surface_t *DrawLungModel(const PictureFonts &fonts, bool german);  // 384 x 238
cairo_surface_t *DrawPortraitKolpa();                                    // 64 x 84
cairo_surface_t *DrawPortraitTuvix();                                    // 64 x 84
cairo_surface_t *DrawLogo();                                             // 160 x 56
cairo_surface_t *DrawSignature();                                        // 96 x 28
