// Recording of the trainee's input and the replay of a recording as a
// demonstration. A recording is a byte stream of delay items (hundredths of
// a second since the previous event) and event items (mouse moved, button
// down or up, key typed, wheel turned); the recorder writes it to
// "out/<ventilator><language>.log", the player feeds the ventilator's and
// language's recording object of the datafile ("9E_LOG") into the input
// globals in place of the devices.
#pragma once

#include <cstddef>

// Called after every input poll (through RecorderStepSlot, which the main
// loop fills): the recorder in operating mode 1, the player in mode 3.
void RecordStep();
void ReplayStep();
// Every reset: the recorder or player starts afresh at its next step; a
// recording still open is closed (kept as far as it went).
void ResetRecorder();

// The player reads these bytes instead of the datafile object (tests; a
// null pointer returns to the object). The bytes must outlive the replay.
void ReplayFromBytes(const unsigned char *bytes, int size);

// ---------------------------------------------------------- the format
// Biggest delay of one delay item, hundredths of a second.
constexpr int RECORD_DELAY_MAX = 127;
// Longest item: a move or key item.
constexpr int RECORD_ITEM_MAX = 3;

// Writes the delay items for d hundredths into out (room for d / 127 + 1
// bytes); returns their number.
int EncodeDelay(int d, unsigned char *out);
// Writes the event item for the event bits flags (one bit; anything else is
// the "no event" item) with the mouse position and key code (for EV_WHEEL
// the WheelKeyCode); returns its length. Coordinates are kept to 0..1023.
int EncodeEvent(int flags, int x, int y, int key, unsigned char *out);

// A wheel turn travels as a key item with the scan code 0xFF, which no key
// has: the character byte holds Shift (bit 7) and the notches (bits 6-0,
// two's complement, kept to -64..63). The key code of such an item:
constexpr int RECORD_WHEEL_SCAN = 0xFF;
int WheelKeyCode(int notches, bool shift);
// The notches of the first item of a turn of `notches`: a longer turn goes
// as several items at the same moment, replayed one a pass.
int WheelPart(int notches);

// One item as the player reads it.
struct RecordItem {
  int delay;    // hundredths for a delay item, else 0
  int flags;    // event bits of an event item (0: no event)
  int x, y;     // a move item's position
  int key;      // a key item's code
  int notches;  // a wheel item's notches, up positive
  bool shift;   // a wheel item's Shift
  int length;   // bytes taken
};
// Decodes the item at bytes[0..size); false when it is cut off by the end
// (a malformed item) or size is 0.
bool DecodeItem(const unsigned char *bytes, int size, RecordItem *item);
