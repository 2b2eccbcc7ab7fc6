// The program's raw bitmap fonts: one byte 160 + cell width, one byte
// height, 256 advance widths (one blank column included), then the glyphs in
// code order, height rows of whole bytes each, leftmost pixel in the most
// significant bit. Character codes are code page 437.
#pragma once

struct RawFont {
  const char *name = nullptr;
  int cellWidth = 0;  // pixels
  int height = 0;     // pixel rows
  int bytesPerRow = 0;
  const unsigned char *widths = nullptr;  // 256 advance widths
  const unsigned char *glyphs = nullptr;  // 256 * height * bytesPerRow
};

// Reads a font object; a malformed one is a fatal error naming it.
RawFont LoadRawFont(const char *object);
// Parses font bytes; false (with a reason) when they are malformed.
bool ParseRawFont(const unsigned char *bytes, int size, RawFont &font, const char **reason);
// Advance width of a character; code 255 advances a whole cell.
int GlyphWidth(const RawFont &font, int c);
// Row r of the glyph of c, bytesPerRow bytes.
const unsigned char *GlyphRow(const RawFont &font, int c, int r);
