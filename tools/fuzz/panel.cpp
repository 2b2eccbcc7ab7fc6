// Fuzz target: the panel file reader (ConfScreenText) on ventilator '9'.
#include "fuzz.h"
#include "panel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  std::string text = fuzz::Text(data, size);
  fuzz::Try([&] { ConfScreenText(text.c_str()); });
  UnConfScreen();
  return 0;
}
