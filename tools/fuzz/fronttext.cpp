// Fuzz target: the front text reader, drawing onto the 900C's panel.
#include "fuzz.h"
#include "panel.h"
#include "panel_file.h"
#include "front_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  static bool configured = false;
  if (!configured) {
    ConfScreen();
    atexit(UnConfScreen);
    configured = true;
  }
  fuzz::Try([&] { DrawFrontText("FUZZ_FTX", data, (int)size); });
  return 0;
}
