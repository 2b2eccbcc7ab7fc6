// What the trainee's mouse does to the panel: a left-button press on an
// element (keys, switches, knobs turned by dragging, named commands and
// teaching-text links) and the wheel over a knob or the teaching text.
#pragma once

// A left-button press on element e; returns after the button was released.
void ActivateElement(int e);

// The mouse wheel at screen point (x, y), notches positive "up" (away from
// the trainee). Over the text window it scrolls the teaching text,
// WHEEL_TEXT_LINES lines a notch (one with Shift, fine); over a knob it
// turns the knob to KnobWheelValue; elsewhere it does nothing.
constexpr int WHEEL_TEXT_LINES = 3;
void WheelAt(int x, int y, int notches, bool fine);
// Where a knob goes from value when the wheel turns it by notches: a knob
// with whole positions one position a notch; a free-turning knob 0.1 (l/min)
// a notch; any other knob about 1/100 of its travel (of its turn, on a
// scale that is not linear), at least one step. Fine (Shift) turns every
// knob one step a notch, a knob with whole positions one position.
constexpr float FREE_KNOB_NOTCH = 0.1f;
float KnobWheelValue(int e, float value, int notches, bool fine);
// Steps a free-turning knob moves for a movement of dx px seen in one poll:
// one a pixel while the hand moves at an ordinary pace (up to
// FREE_KNOB_SLOW_PX a poll, input_poll.h), more a pixel the faster it
// moves, at most FREE_KNOB_MAX_GAIN (from about 50 px a poll on).
constexpr float FREE_KNOB_MAX_GAIN = 64;
int FreeKnobSteps(int dx);

// Where clicks go that the panel does not handle itself: the command
// handler (RunNamedCommand, RunCommand), filled by Initialize. Tests put
// their own here; a null slot ignores the click.
extern void (*RunNamedCommandHook)(const char *name);  // command or text page of a name
extern void (*RunCommandHook)(int command);            // a command by language line
// The main loop's per-pass work (DoFrame), which a press, a drag or a held
// key keeps running until the button comes up; filled by Initialize.
extern void (*FrameSlot)();
