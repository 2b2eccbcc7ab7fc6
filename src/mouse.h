// The program's own mouse cursor (drawn with a save-under, hidden around
// every drawing that touches it), the hit test that finds the element under
// the mouse, and what a left-button press does to an element: keys,
// switches, knobs turned by dragging, named commands and teaching-text links.
#pragma once

#include <allegro.h>

// Cursor shape: a sprite (colour 0 transparent) and its hot spot, px.
void SetCursorShape(BITMAP *sprite, int hotX, int hotY);
void ShowCursor(int x, int y);
void HideCursor();
bool CursorShown();
// Hides the cursor while something is drawn into b (or into the screen
// rectangle x, y, w, h) when the two overlap, edges included. Hides nest:
// each call is ended by one EndCursorHide, and the cursor comes back when
// the outermost hide ends.
void HideCursorOver(BITMAP *b);
void HideCursorOverRect(int x, int y, int w, int h);
void EndCursorHide();

// The element the hit test finds at screen point (x, y): the last one in
// table order whose area holds it; -1 for none.
int ElementAt(int x, int y);
// Element under (MouseX, MouseY), -1 for none; sets the cursor shape for the
// region and the highlight colours 5 and 6.
int ElementUnderMouse();
// Forgets which region the mouse was last over: the screen it referred to
// is gone (a new panel starts with the basic colours 5 and 6 and no shape).
void ForgetMouseOver();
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
// FREE_KNOB_SLOW_PX a poll: a mouse reports about 100 times a second), more
// a pixel the faster it moves, at most FREE_KNOB_MAX_GAIN (from about 50 px
// a poll on).
constexpr int FREE_KNOB_SLOW_PX = 20;
constexpr float FREE_KNOB_MAX_GAIN = 64;
int FreeKnobSteps(int dx);

// Where clicks go that the panel does not handle itself: the command
// handler (RunNamedCommand, RunCommand). Tests put their own here; a null
// slot ignores the click.
extern void (*RunNamedCommandHook)(const char *name);  // command or text page of a name
extern void (*RunCommandHook)(int command);            // a command by language line
