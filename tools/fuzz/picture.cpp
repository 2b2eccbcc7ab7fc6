// Fuzz target: PCX pictures, checked and then loaded by the library.
#include <allegro.h>

#include "fuzz.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  char why[120];
  if (!CheckPcx(data, size, why, sizeof why)) return 0;
  BITMAP *b = PcxFromBytes(data, size, nullptr);
  if (b) destroy_bitmap(b);
  return 0;
}
