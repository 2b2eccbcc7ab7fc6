// The recorder and the player of input recordings. The simulation is not
// recorded: every reset brings the program to the same start, and the
// simulation runs in real time, so the same input at the same moments
// shows the same run again.
#include "recorder.h"
#include "print_registry.h"

#include <cstdio>

#include "info_line.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"
#include "input_poll.h"
#include "timing.h"
#include "util.h"

namespace {
// Item codes: the high nibble of an event item, or a delay byte.
constexpr int ITEM_MOVE = 0x00;
constexpr int ITEM_KEY = 0x70;
constexpr int ITEM_NONE = 0x80;  // a pass with several event bits at once
constexpr int DELAY_BASE = 0x80;

// Event items other than the move and the key: one byte each.
struct EventCode {
  int flag;
  int code;
};
const EventCode EventCodes[] = {
    {EV_LEFT_DOWN, 0x10},   {EV_LEFT_UP, 0x20},  {EV_MIDDLE_DOWN, 0x30},
    {EV_MIDDLE_UP, 0x40},   {EV_RIGHT_DOWN, 0x50}, {EV_RIGHT_UP, 0x60},
};

// The language files have no line for a missing demonstration: the text
// comes from here, shown as it stands (a line outside the language file
// is empty, so ShowInfoMessage takes no format from it).
constexpr int NO_LINE = -1;
const char *NoDemoText() {
  return LanguageCode == 'e' ? "no demonstration recording" : "keine Demonstrationsaufzeichnung";
}

struct RecorderState {
  // -1: not started since the last reset. Recorder: centiseconds of the
  // last recorded event; player: centiseconds at which the replay started.
  int RecordClock = -1;
  // Recorder: delay written for the current event; player: sum of every
  // delay read so far, compared with the time since the start, so that a
  // slow pass never makes the replay drift.
  int RecordDelay = 0;
  FILE *RecordFile = nullptr;
  char fileName[16] = "";
  bool writeFailed = false;
  int ReplayX = 0, ReplayY = 0;  // the replay's mouse position
  // The recording replayed: the datafile object, or bytes given by a test.
  const unsigned char *bytes = nullptr;
  int size = 0, position = 0;
  const unsigned char *givenBytes = nullptr;
  int givenSize = 0;
  int started = 0;           // centiseconds at the start of either
  int eventsReplayed = 0;    // since the replay started
  bool restartPending = false;  // the last event went out: start again
} Recording;

void CloseRecording() {
  if (!Recording.RecordFile) return;
  bool failed = Recording.writeFailed | (fclose(Recording.RecordFile) != 0);
  Recording.RecordFile = nullptr;
  ShowInfoMessage(failed ? LINE_FILE_NOT_WRITTEN : LINE_FILE_WRITTEN, Recording.fileName);
}

void Write(const unsigned char *b, int n) {
  if (fwrite(b, 1, n, Recording.RecordFile) != (size_t)n) Recording.writeFailed = true;
}

// The player gives up: normal operation, the poll's own events stand.
void EndReplay() { OperatingMode = 2; }

// Makes the replay begin again from the start: the key 'd' runs the demo
// command, whose reset starts the player anew.
void RestartReplay() {
  OperatingMode = 2;
  EventFlags = EV_KEY;
  LastKey = 'd';
}
}  // namespace

int WheelPart(int notches) { return notches < -64 ? -64 : notches > 63 ? 63 : notches; }

int WheelKeyCode(int notches, bool shift) {
  return RECORD_WHEEL_SCAN << 8 | (shift ? 0x80 : 0) | (WheelPart(notches) & 0x7F);
}

int EncodeDelay(int d, unsigned char *out) {
  int n = 0;
  if (d < 0) d = 0;
  for (; d >= RECORD_DELAY_MAX; d -= RECORD_DELAY_MAX) out[n++] = 0xFF;
  if (d > 0) out[n++] = (unsigned char)(DELAY_BASE + d);
  return n;
}

int EncodeEvent(int flags, int x, int y, int key, unsigned char *out) {
  if (flags == EV_MOVE) {
    x = x < 0 ? 0 : x > 1023 ? 1023 : x;
    y = y < 0 ? 0 : y > 1023 ? 1023 : y;
    out[0] = (unsigned char)(ITEM_MOVE | (x >> 8) << 2 | y >> 8);
    out[1] = (unsigned char)(x & 0xFF);
    out[2] = (unsigned char)(y & 0xFF);
    return 3;
  }
  if (flags == EV_KEY || flags == EV_WHEEL) {
    out[0] = ITEM_KEY;
    out[1] = (unsigned char)(key >> 8 & 0xFF);
    out[2] = (unsigned char)(key & 0xFF);
    return 3;
  }
  for (const EventCode &e : EventCodes)
    if (flags == e.flag) {
      out[0] = (unsigned char)e.code;
      return 1;
    }
  out[0] = ITEM_NONE;
  return 1;
}

bool DecodeItem(const unsigned char *bytes, int size, RecordItem *item) {
  *item = RecordItem{};
  if (size <= 0) return false;
  int b = bytes[0];
  item->length = 1;
  if (b > DELAY_BASE) {
    item->delay = b - DELAY_BASE;
    return true;
  }
  int kind = b & 0xF0;
  if (kind == ITEM_MOVE) {
    if (size < 3) return false;
    item->flags = EV_MOVE;
    item->x = bytes[1] + 256 * (b >> 2 & 3);
    item->y = bytes[2] + 256 * (b & 3);
    item->length = 3;
  } else if (kind == ITEM_KEY) {
    if (size < 3) return false;
    item->flags = EV_KEY;
    item->key = bytes[1] * 256 + bytes[2];
    item->length = 3;
    if (bytes[1] == RECORD_WHEEL_SCAN) {
      item->flags = EV_WHEEL;
      item->key = 0;
      item->notches = (bytes[2] & 0x7F) - (bytes[2] & 0x40 ? 0x80 : 0);
      item->shift = bytes[2] & 0x80;
    }
  } else {
    for (const EventCode &e : EventCodes)
      if (kind == e.code) item->flags = e.flag;
  }
  return true;
}

void ResetRecorder() {
  CloseRecording();
  Recording.RecordClock = -1;
}

void ReplayFromBytes(const unsigned char *bytes, int size) {
  Recording.givenBytes = bytes;
  Recording.givenSize = bytes ? size : 0;
}

void RecordStep() {
  if (Recording.RecordClock == -1) {
    snprintf(Recording.fileName, sizeof Recording.fileName, "out/%c%c.log", VentilatorCode, LanguageCode);
    Recording.RecordFile = fopen(Recording.fileName, "wb");
    if (!Recording.RecordFile) FatalError("%s%s", "Error writing ", Recording.fileName);
    Recording.writeFailed = false;
    Recording.RecordClock = Recording.started = ProgramCentiseconds();
  }
  if (!Recording.RecordFile) return;
  // Shift-D ends the recording; the key itself is not recorded.
  if ((EventFlags & EV_KEY) && (LastKey & 0xFF) == 'D') {
    OperatingMode = 2;
    CloseRecording();
    return;
  }
  if (!EventFlags) return;
  int d = ProgramCentiseconds() - Recording.RecordClock;
  if (d < 0) d = 0;
  Recording.RecordDelay = d;
  unsigned char item[RECORD_DELAY_MAX];  // a delay of any length goes in parts
  for (int left = d; left > 0;) {
    int part = left > 100 * RECORD_DELAY_MAX ? 100 * RECORD_DELAY_MAX : left;
    Write(item, EncodeDelay(part, item));
    left -= part;
  }
  Recording.RecordClock += d;
  if (EventFlags != EV_WHEEL) {
    Write(item, EncodeEvent(EventFlags, MouseX, MouseY, LastKey, item));
    return;
  }
  for (int left = WheelNotches, part; left != 0; left -= part) {
    part = WheelPart(left);
    Write(item, EncodeEvent(EV_WHEEL, MouseX, MouseY, WheelKeyCode(part, WheelShift), item));
  }
}

void ReplayStep() {
  if (Recording.RecordClock == -1) {
    Recording.bytes = Recording.givenBytes;
    Recording.size = Recording.givenSize;
    if (!Recording.bytes) {
      char object[8];
      snprintf(object, sizeof object, "%cE_LOG", VentilatorCode);
      object[0] = (char)(object[0] >= 'a' && object[0] <= 'z' ? object[0] - 'a' + 'A' : object[0]);
      if (LanguageCode != 'e') object[1] = 'G';
      if (!ResourceExists(object)) {
        char text[64];
        snprintf(text, sizeof text, "%s (%s)", NoDemoText(), object);
        ShowInfoMessage(NO_LINE, text);
        EndReplay();
        return;
      }
      Recording.bytes = ResourceData(object, &Recording.size);
    }
    Recording.position = 0;
    Recording.RecordClock = Recording.started = ProgramCentiseconds();
    Recording.ReplayX = ScreenW / 2;
    Recording.ReplayY = ScreenH / 2;
    Recording.RecordDelay = 0;
    Recording.eventsReplayed = 0;
    Recording.restartPending = false;
  }
  // A real click, key or wheel turn ends the replay and takes effect; real
  // movements of the mouse are ignored.
  if (EventFlags & ~EV_MOVE) {
    EndReplay();
    return;
  }
  EventFlags = 0;
  if (Recording.restartPending) {
    RestartReplay();
    return;
  }
  // Delays that have passed are taken at once, so that the event after
  // them arrives in the first pass at or after its time; at most one event
  // per pass.
  RecordItem item;
  for (;;) {
    if (!DecodeItem(Recording.bytes + Recording.position, Recording.size - Recording.position, &item)) {
      // The end, or an item cut off there: after events, begin again;
      // a recording without events waits for the trainee.
      if (Recording.eventsReplayed > 0) RestartReplay();
      return;
    }
    if (!item.delay) break;
    int total = Recording.RecordDelay + item.delay;
    if (ProgramCentiseconds() - Recording.RecordClock < total) return;
    Recording.RecordDelay = total;
    Recording.position += item.length;
  }
  Recording.position += item.length;
  Recording.eventsReplayed++;
  MouseX = Recording.ReplayX;
  MouseY = Recording.ReplayY;
  LastKey = 0;
  EventFlags = item.flags;
  if (item.flags == EV_MOVE) {
    MouseX = Recording.ReplayX = item.x;
    MouseY = Recording.ReplayY = item.y;
  } else if (item.flags == EV_KEY) {
    LastKey = item.key;
  } else if (item.flags == EV_WHEEL) {
    WheelNotches = item.notches;
    WheelShift = item.shift;
  }
  // The last event goes out in this pass; the next pass starts again.
  if (Recording.position >= Recording.size) Recording.restartPending = true;
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue RecorderValues[] = {
    {"RecordClock", [] { return (double)Recording.RecordClock; }, nullptr},
    {"RecordDelay", [] { return (double)Recording.RecordDelay; }, nullptr},
    {"ReplayX", [] { return (double)Recording.ReplayX; }, nullptr},
    {"ReplayY", [] { return (double)Recording.ReplayY; }, nullptr},
    // Hundredths since the recording or replay began (0 in normal mode).
    {"RecordTime", [] { return OperatingMode == 2 || Recording.RecordClock == -1 ? 0.0 : (double)(ProgramCentiseconds() - Recording.started); }, nullptr},
    {"ReplayPosition", [] { return (double)Recording.position; }, nullptr},
    {"ReplayEvents", [] { return (double)Recording.eventsReplayed; }, nullptr},
};
INSPECT_TABLE(RecorderValues);
}  // namespace
