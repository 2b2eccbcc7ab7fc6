// Fuzz target: recordings as the player reads them. Every item is decoded
// on its own, then the recording is replayed pass by pass (with the clock
// stepped on so that every delay passes) and started again a few times, as
// the demo command does; the input sits in a buffer of exactly its size, so
// that any read past the end is seen by the address checker.
#include <vector>

#include "fuzz.h"
#include "recorder.h"
#include "run_state.h"
#include "input_poll.h"
#include "timing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  static bool timing = false;
  if (!timing) {
    TimingInit();
    timing = true;
  }
  std::vector<unsigned char> bytes(data, data + size);
  const unsigned char *b = bytes.data();
  int n = (int)size;
  // The items one after another.
  for (int at = 0; at < n;) {
    RecordItem item;
    if (!DecodeItem(b + at, n - at, &item)) break;
    if (item.length < 1 || item.length > RECORD_ITEM_MAX || item.length > n - at) abort();
    if (item.delay < 0 || item.delay > RECORD_DELAY_MAX) abort();
    if (item.x < 0 || item.x > 1023 || item.y < 0 || item.y > 1023) abort();
    at += item.length;
  }
  // The replay: an empty input is an empty recording, not "no recording".
  static const unsigned char none = 0;
  ReplayFromBytes(n ? b : &none, n);
  // The virtual clock is put back at the end, so that millions of inputs
  // never run it past the 24.8 days an int of milliseconds holds.
  const int clockAtStart = PlatformMilliseconds();
  for (int round = 0; round < 3; round++) {
    ResetRecorder();
    OperatingMode = 3;
    // Passes of one hundredth (the player waits inside a delay) take turns
    // with passes longer than the longest delay item, so that at least every
    // second pass sends an event: 2n + 4 passes reach the end of any input.
    for (int i = 0; i < 2 * n + 4 && OperatingMode == 3; i++) {
      EventFlags = 0;
      ReplayStep();
      if ((EventFlags & EV_MOVE) && (MouseX < 0 || MouseX > 1023 || MouseY < 0 || MouseY > 1023)) abort();
      PlatformAdvanceVirtualClock(i % 2 ? 10 * (RECORD_DELAY_MAX + 1) : 10);
    }
  }
  ReplayFromBytes(nullptr, 0);
  OperatingMode = 2;
  PlatformAdvanceVirtualClock(clockAtStart - PlatformMilliseconds());
  return 0;
}
