// Fuzz target: the language file reader.
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  fuzz::Try([&] { LoadLanguageBytes("FUZZ_LAN", data, (int)size); });
  for (int n = 0; n < LANGUAGE_SLOTS; n++)
    if (LanguageLines[n][LANGUAGE_SLOT_SIZE - 1] != 0) abort();  // every slot terminated
  return 0;
}
