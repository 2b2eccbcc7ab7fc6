// Fuzz target: reading and checking a script (bytes, lines, commands,
// numbers, keys), as done before a scripted run starts.
#include "fuzz.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  fuzz::Try([&] { ScriptLoad("fuzz.pls", data, size); });
  return 0;
}
