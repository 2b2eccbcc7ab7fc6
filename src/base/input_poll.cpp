// The input poll and the event bits it fills.
#include "input_poll.h"

#include "platform.h"
#include "print_registry.h"
#include "util.h"

int EventFlags = 0;
int MouseX = 0, MouseY = 0;
int LastKey = 0;
int WheelNotches = 0;
bool WheelShift = false;
int EventTime = 0;
void (*RecorderStepSlot)() = nullptr;

namespace {
int MouseButtons = 0;  // button state stored by the previous poll

// Button bits of mouse_b and the event bits of their two edges.
struct ButtonEdge {
  int mask, down, up;
};
const ButtonEdge ButtonEdges[] = {
    {1, EV_LEFT_DOWN, EV_LEFT_UP},      // left
    {2, EV_RIGHT_DOWN, EV_RIGHT_UP},    // right
    {4, EV_MIDDLE_DOWN, EV_MIDDLE_UP},  // middle
};
}  // namespace

void PollInput() {
  PlatformPoll();
  EventFlags = 0;
  int buttons = PlatformMouseB();
  if (buttons != MouseButtons) {
    for (const ButtonEdge &b : ButtonEdges) {
      bool was = MouseButtons & b.mask, is = buttons & b.mask;
      if (!was && is) EventFlags |= b.down;
      if (was && !is) EventFlags |= b.up;
    }
    MouseButtons = buttons;
  }
  if (!EventFlags) {
    int x = PlatformMouseX(), y = PlatformMouseY();
    if (x != MouseX || y != MouseY) {
      MouseX = x;
      MouseY = y;
      EventFlags |= EV_MOVE;
    }
  }
  if (!EventFlags && PlatformKeyPressed()) {
    LastKey = PlatformReadKey();
    EventFlags |= EV_KEY;
  }
  // The wheel is an event like the others, so that it is recorded and
  // replayed, and a turn while a menu or a drag polls goes to that loop
  // (which has no use for it) rather than to the panel after it. Notches
  // of a pass with another event wait in the platform for the next.
  if (!EventFlags) {
    bool shift = false;
    if (int notches = PlatformTakeWheel(&shift)) {
      WheelNotches = notches;
      WheelShift = shift;
      EventFlags |= EV_WHEEL;
    }
  }
  if (EventFlags) EventTime = ClockCentiseconds(0);
}

void PollModes() {
  PollInput();
  if (RecorderStepSlot) RecorderStepSlot();
  // Every loop that waits for input polls here (main loop, menus, drags,
  // held keys): a poll without input gives the processor away for a moment.
  if (!EventFlags) PlatformIdle();
}

namespace {
const InspectValue InputValues[] = {
    {"MouseX", [] { return (double)MouseX; }, nullptr},
    {"MouseY", [] { return (double)MouseY; }, nullptr},
};
INSPECT_TABLE(InputValues);
}  // namespace
