// The 256-colour palette: palette slots filled from palette objects, the
// basic colours 0-31 and their alternatives, small-picture colours 32-63,
// ventilator colours 64-255, and the twelve tint levels.
#pragma once

struct PaletteSlot {
  int first, last;  // colour indices the object declared
  unsigned char r[256], g[256], b[256];  // components 0-255, in object order
};

constexpr int PALETTE_SLOTS = 100;
constexpr int SLOT_BASIC = 0;        // FARBEN1_PAL
constexpr int SLOT_ALTERNATIVE = 1;  // FARBEN2_PAL
constexpr int SLOT_VENTILATOR = 2;   // the ventilator's palette, colours 64-255
constexpr int SLOT_PICTURES = 3;     // small pictures, colours 32-63
constexpr int SLOT_SELECTION = 51;   // BG_PAL
constexpr int TINT_LEVELS = 12;

extern PaletteSlot PaletteSlots[PALETTE_SLOTS];
extern int Brightness;             // tint level 0-11
extern int CurrentPicturePalette;  // small picture in 32-63, offset from SLOT_PICTURES
extern unsigned char PaletteCopy[256][3];  // what was last set, components 0-63

void LoadPaletteSlice(const char *object, int slot);
// Reads palette object bytes into a slot; false with the cause in why.
bool ParsePalette(const unsigned char *bytes, int size, PaletteSlot &slot, char *why, int n);
int ColourComponent(int colour, int lowSlot, int component);
void SetPaletteColour(int colour, int lowSlot, int entry);
void ApplyPalette(int first, int count);
void BlankPictureColours();
void SetEntry(int entry, int r, int g, int b);
