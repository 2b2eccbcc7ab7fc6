// Palette slots, tint levels and the hardware palette.
#include "palette.h"
#include "print_registry.h"

#include <cstdio>
#include <cstring>

#include "platform.h"
#include "resources.h"
#include "util.h"

PaletteSlot PaletteSlots[PALETTE_SLOTS];
int Brightness = 0;
int CurrentPicturePalette = 0;
unsigned char PaletteCopy[256][3];

namespace {
// Per-mille factors for red, green and blue at tint levels 0-9; levels 10
// and 11 show grey and inverted grey instead.
const int TintFactors[10][3] = {
    {1000, 1000, 1000},  // 0 natural
    {850, 850, 850},     // 1 darker
    {700, 700, 700},     // 2 darker still
    {1200, 1200, 1200},  // 3 brighter
    {1040, 920, 1040},   // 4 magenta tint
    {920, 1040, 1040},   // 5 cyan tint
    {1040, 1040, 920},   // 6 yellow tint
    {950, 950, 1100},    // 7 blue tint
    {1100, 950, 950},    // 8 red tint
    {950, 1100, 950},    // 9 green tint
};

// Grey values of basic colours whose luminance would read wrongly in the
// grey levels (frames must stay dark, backgrounds light).
int FixedGrey(int colour) {
  switch (colour) {
    case 0: case 1: case 12: return 255;
    case 2: case 8: return 0;
    case 5: return 150;
    case 6: return 180;
    case 7: return 100;
    case 9: return 60;
    case 10: return 80;
    case 11: return 30;
    case 13: return 235;
    case 32: return 245;
    default: return -1;
  }
}
}  // namespace

// Palette object: first index, last index, then (last - first + 1) RGB
// triples. A short or inconsistent object is refused rather than read past.
bool ParsePalette(const unsigned char *p, int size, PaletteSlot &s, char *why, int n) {
  if (size < 2) {
    snprintf(why, n, "%i bytes, shorter than its two indices", size);
    return false;
  }
  if (p[1] < p[0]) {
    snprintf(why, n, "its colours run from %i down to %i", p[0], p[1]);
    return false;
  }
  int count = p[1] - p[0] + 1;
  if (size < 2 + 3 * count) {
    snprintf(why, n, "%i bytes for colours %i..%i, which need %i", size, p[0], p[1], 2 + 3 * count);
    return false;
  }
  s.first = p[0];
  s.last = p[1];
  for (int i = 0; i < count; i++) {
    s.r[i] = p[2 + 3 * i];
    s.g[i] = p[3 + 3 * i];
    s.b[i] = p[4 + 3 * i];
  }
  return true;
}

void LoadPaletteSlice(const char *object, int slot) {
  int size = 0;
  const unsigned char *p = ResourceData(object, &size);
  if (slot < 0 || slot >= PALETTE_SLOTS) FatalError("palette slot %i out of range", slot);
  char why[120];
  if (!ParsePalette(p, size, PaletteSlots[slot], why, sizeof why))
    FatalError("palette object %s is malformed: %s", object, why);
}

int ColourComponent(int c, int lowSlot, int k) {
  int slot = lowSlot, index = c;
  if (c >= 32 && c <= 63) {
    slot = SLOT_PICTURES + CurrentPicturePalette;
    index = c - 32;
  } else if (c >= 64) {
    slot = SLOT_VENTILATOR;
    index = c - 64;
  }
  const PaletteSlot &s = PaletteSlots[slot];
  int v = k == 0 ? s.r[index] : k == 1 ? s.g[index] : s.b[index];
  if (Brightness <= 9) {
    int t = v * TintFactors[Brightness][k] / 1000;
    return t < 255 ? t : 255;
  }
  return v;
}

void SetPaletteColour(int c, int lowSlot, int e) {
  int r = ColourComponent(c, lowSlot, 0);
  int g = ColourComponent(c, lowSlot, 1);
  int b = ColourComponent(c, lowSlot, 2);
  if (Brightness >= 10) {
    int l = FixedGrey(c);
    if (l < 0) l = (30 * r + 59 * g + 11 * b) / 100;
    if (Brightness == 11) l = 255 - l;
    SetEntry(e, l, l, l);
  } else {
    SetEntry(e, r, g, b);
  }
}

void ApplyPalette(int first, int count) {
  for (int i = first; i < first + count; i++) SetPaletteColour(i, SLOT_BASIC, i);
}

void BlankPictureColours() {
  const PaletteSlot &s = PaletteSlots[SLOT_BASIC];
  for (int e = 32; e <= 63; e++) SetEntry(e, s.r[1], s.g[1], s.b[1]);
}

void SetEntry(int e, int r, int g, int b) {
  PaletteCopy[e][0] = (unsigned char)(r / 4);
  PaletteCopy[e][1] = (unsigned char)(g / 4);
  PaletteCopy[e][2] = (unsigned char)(b / 4);
  RGB rgb[256];
  rgb[e].r = PaletteCopy[e][0];
  rgb[e].g = PaletteCopy[e][1];
  rgb[e].b = PaletteCopy[e][2];
  rgb[e].filler = 0;
  PlatformSetPaletteRange(rgb, e, e);
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue PaletteValues[] = {
    {"Brightness", [] { return (double)Brightness; }, nullptr},
};
INSPECT_TABLE(PaletteValues);
}  // namespace
