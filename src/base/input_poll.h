// The input poll: one look at mouse, keys and wheel through the platform,
// turned into the event bits of EventFlags and the globals beside them.
// Every loop that waits for input (main loop, menus, dialogs, drags, held
// keys) polls through PollModes, so that a recording sees every event and
// a replay can stand in for the devices.
#pragma once

extern int EventFlags;     // events seen by the last poll
extern int MouseX, MouseY; // mouse position seen by the last poll, px
extern int LastKey;        // last readkey: scan code * 256 + character
extern int WheelNotches;   // notches of the last wheel turn, up positive
extern bool WheelShift;    // Shift was held at the last wheel turn
extern int EventTime;      // centiseconds of the clock at the last event

// Event bits of EventFlags.
constexpr int EV_MOVE = 0x01;
constexpr int EV_LEFT_DOWN = 0x02;
constexpr int EV_LEFT_UP = 0x04;
constexpr int EV_RIGHT_DOWN = 0x08;
constexpr int EV_RIGHT_UP = 0x10;
constexpr int EV_MIDDLE_DOWN = 0x20;
constexpr int EV_MIDDLE_UP = 0x40;
constexpr int EV_KEY = 0x80;
constexpr int EV_WHEEL = 0x100;  // the wheel turned: WheelNotches, WheelShift

// The movement of an ordinary pace of the hand, px a poll (a mouse reports
// about 100 times a second): a free-turning knob moves a step a pixel up to
// it, and a script's drag moves at it.
constexpr int FREE_KNOB_SLOW_PX = 20;

// One poll of the devices (at most one event a poll).
void PollInput();
// PollInput, then the recorder's step (RecorderStepSlot), then the idle
// call when nothing happened.
void PollModes();
// Where the recorder or the player takes each poll: it records the event
// just seen (operating mode 1) or puts the next replayed one in its place
// (mode 3). Filled once by the main loop; null polls without it.
extern void (*RecorderStepSlot)();
