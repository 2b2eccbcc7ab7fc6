// Fuzz target: palette objects.
#include "fuzz.h"
#include "palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  char why[120];
  static PaletteSlot slot;
  // An accepted palette must satisfy first <= last <= 255; after a refusal slot is not checked.
  if (ParsePalette(data, (int)size, slot, why, sizeof why) && (slot.last < slot.first || slot.last > 255))
    abort();
  return 0;
}
