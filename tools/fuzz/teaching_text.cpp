// Fuzz target: the teaching-text loader (passages, pages, anchors, links,
// live fields, pictures and the index) on the 900C's panel.
#include "fuzz.h"
#include "teaching_text.h"
#include "panel.h"
#include "panel_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  static bool configured = false;
  if (!configured) {
    ConfScreen();
    atexit(UnConfScreen);
    configured = true;
  }
  fuzz::Try([&] { LoadTextBytes(data, (int)size, "FUZZ_TXT", 19); });
  return 0;
}
