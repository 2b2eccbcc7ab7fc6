// Palettes and colour quantisation. A picture's palette range is filled
// first from designed ramps (the materials the drawing uses: housing greys,
// knob greys, LED colours with their glow, display colours), then the
// entries left over go, one by one, to the colours that the palette so far
// matches worst. Every step is deterministic: same drawing, same bytes.
#pragma once

#include <vector>

#include "raster.h"

struct Palette {
  unsigned char rgb[256][3] = {};
  bool defined[256] = {};    // holds a colour
  bool matchable[256] = {};  // may stand for a drawn pixel
};

// Sets one entry. Reserved entries (matchable false) are only ever placed
// by the drawing itself, never chosen for a pixel.
void SetColour(Palette &pal, int index, const Rgba &c, bool matchable);
// n entries from a to b inclusive, starting at next, which advances.
void AddRamp(Palette &pal, int &next, const Rgba &a, const Rgba &b, int n);

// Pixels of a picture to quantise: 0xRRGGBB, and a forced index or -1.
struct QuantiseInput {
  std::vector<unsigned> rgb;
  std::vector<int> forced;
  int width = 0;          // pixels per row, for the dither pattern
  double dither = 0;      // amplitude of the ordered dither, 0-255 levels
};

// Appends the colours of an opaque picture's pixels, row by row, to rgb.
void AppendColours(cairo_surface_t *picture, std::vector<unsigned> &rgb);

// Fills the undefined entries of first..last from the colours that the
// defined matchable entries represent worst.
void RefinePalette(Palette &pal, int first, int last, const QuantiseInput &in);
// Nearest matchable entry of first..last by weighted RGB distance.
int NearestEntry(const Palette &pal, int first, int last, unsigned rgb);
// Index per pixel: the forced index where one is given, else the nearest
// to the pixel's colour shifted by a 4 x 4 ordered dither, which turns the
// steps of a subtle gradient into a fine, fixed pattern.
std::vector<unsigned char> Quantise(const Palette &pal, int first, int last,
                                    const QuantiseInput &in);
