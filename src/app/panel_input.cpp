// Presses, drags and the wheel on the panel's elements.
#include "panel_input.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>

#include "input_poll.h"
#include "cursor.h"
#include "registry.h"
#include "elements.h"
#include "lung.h"
#include "panel.h"
#include "platform.h"
#include "text_viewer.h"
#include "timing.h"

void (*RunNamedCommandHook)(const char *name) = nullptr;
void (*RunCommandHook)(int command) = nullptr;
void (*FrameSlot)() = nullptr;

namespace {
// The main loop's work of a pass, kept going while a press waits for the
// button to come up.
void Frame() {
  if (FrameSlot) FrameSlot();
}

// Commands the activation runs itself.
constexpr int CMD_PAGE_UP = 51;
constexpr int CMD_PAGE_DOWN = 52;

// Knobs that the ventilator lets settle on whole positions (rotary
// switches, position tables, spring switches): the wheel turns them a
// position a notch.
bool HasDetents(int e) {
  const Ventilator *v = CurrentVentilator;
  for (int i = 0; v && i < v->detentCount; i++)
    if (v->detentKnobs[i] == e) return true;
  return false;
}

// A knob turned by relative motion: it has no ends on the screen's width.
bool FreeTurning(const PanelElement &el) { return el.mean == RELATIVE_KNOB; }

// The ventilator's locked knob: a knob without a scale that turns only
// while its lock switch is at 0, its value shown on a drum scale.
int LockSwitch() { return CurrentVentilator ? CurrentVentilator->lockSwitch : -1; }
int LockedKnobDrum() { return CurrentVentilator ? CurrentVentilator->lockedKnobDrum : -1; }

void RunNamed(const char *name) {
  if (RunNamedCommandHook) RunNamedCommandHook(name);
}

// Puts the mouse somewhere and takes that as the position last seen, so
// that the next poll reports only the trainee's own movement.
void PlaceMouse(int x, int y) {
  PlatformPositionMouse(x, y);
  MouseX = x;
  MouseY = y;
}

void WaitForRelease() {
  do {
    PollModes();
    Frame();
  } while (!(EventFlags & EV_LEFT_UP));
}

// Each pixel of horizontal movement is one step (a free-turning knob's
// movement accelerated, FreeKnobSteps); the mouse is put back on the
// screen's middle after every movement so that it never runs out of room.
// afterChange runs after each change (the locked knob's drum scale).
void RelativeDrag(int e, float step, int y0, void (*afterChange)(int e)) {
  int middle = ScreenW / 2;
  bool accelerated = e < ElementCount && FreeTurning(ElementTable[e]);
  PlaceMouse(middle, y0);
  do {
    PollModes();
    if (EventFlags & EV_MOVE) {
      int dx = MouseX - middle;
      SetValue(e, GetValue(e) + (float)(accelerated ? FreeKnobSteps(dx) : dx) * step, 0);
      if (afterChange) afterChange(e);
      PlaceMouse(middle, y0);
    }
    Frame();
  } while (!(EventFlags & EV_LEFT_UP));
}

// The whole screen width is the knob's travel: left edge from, right edge to.
void AbsoluteDrag(int e, int y0) {
  int span = ScreenW - 1;
  PlaceMouse((int)(ValueToPosition(e, GetValue(e)) * span), y0);
  do {
    PollModes();
    if (EventFlags & EV_MOVE) SetValue(e, PositionToValue(e, (float)MouseX / span), 0);
    Frame();
  } while (!(EventFlags & EV_LEFT_UP));
}

void CopyToDrum(int e) { SetValue(LockedKnobDrum(), GetValue(e), 0); }

void PressKey(int e) {
  PanelElement &el = ElementTable[e];
  if (el.aux > 1) {
    // A switch toggles once on the press; holding changes nothing further.
    SetValue(e, 1 - el.value, 0);
    return;
  }
  // A push button: the models see 1 exactly while it is held.
  SetValueInt(e, 1, 1);
  el.pressTime = ProgramSeconds();
  do {
    PollModes();
    Frame();
    SetValueInt(e, 1, 0);
  } while (!(EventFlags & EV_LEFT_UP));
  SetValueInt(e, 0, 0);
}

// A knob locked by a switch turns only while the switch is at 0.
bool Unlocked() {
  int s = LockSwitch();
  return s >= 0 && s < ElementCount && ElementTable[s].value == 0;
}
bool HasDrum() { return LockedKnobDrum() >= 0 && LockedKnobDrum() < ElementCount; }

void TurnKnob(int e, int y0) {
  PanelElement &el = ElementTable[e];
  if (el.angle1 != 0 && el.mean != RELATIVE_KNOB) {
    AbsoluteDrag(e, y0);
  } else if (el.angle1 != 0) {
    RelativeDrag(e, el.step, y0, nullptr);
  } else if (Unlocked()) {
    RelativeDrag(e, el.step, y0, HasDrum() ? CopyToDrum : nullptr);
  }
}

// A value on the knob's grid of steps, by rounding.
float OnGrid(float x, float step) { return step > 0 ? (float)(std::lround((double)x / step) * (double)step) : x; }

void ActivateLink(int e) {
  // A link to a patient parameter works like the control its unit marks:
  // "1" a switch, "8" a push button, anything else a relative knob.
  int parameter = ElementTable[e].style;
  if (parameter >= PARAMETER_COUNT) return;
  const char *unit = PatientParameters[parameter].unit;
  if (unit[0] == '1') {
    SetValue(e, 1 - GetValue(e), 0);
    WaitForRelease();
  } else if (unit[0] == '8') {
    SetValueInt(e, 1, 0);
    Frame();
    WaitForRelease();
    SetValueInt(e, 0, 0);
    Frame();
  } else {
    RelativeDrag(e, PatientParameters[parameter].step, MouseY, nullptr);
  }
}
}  // namespace

// ------------------------------------------------------------- activation
void ActivateElement(int e) {
  if (CursorShown()) HideCursor();
  if (e < 0) return;  // shown again with the next mouse movement
  PanelElement &el = ElementTable[e];
  int x0 = MouseX, y0 = MouseY;
  if (e < FirstPseudoElement) {
    char kind = el.style >= 0 ? StyleTable[el.style].kind : 0;
    if (kind != 'k' && kind != 's') {
      RunNamed(el.name);
      return;
    }
    if (kind == 's') PressKey(e);
    else TurnKnob(e, y0);
  } else if (e == TextElement) {
    if (RunCommandHook) RunCommandHook(el.hotY < 1 ? CMD_PAGE_UP : CMD_PAGE_DOWN);
    return;
  } else if (el.style < 0) {
    RunNamed(el.name);
    return;
  } else {
    ActivateLink(e);
  }
  // The mouse returns to where the press began.
  PlaceMouse(x0, y0);
  ShowCursor(x0, y0);
}

// ----------------------------------------------------------- mouse wheel
float KnobWheelValue(int e, float value, int notches, bool fine) {
  const PanelElement &el = ElementTable[e];
  if (HasDetents(e)) return std::round(value) + (float)notches;
  if (fine) return OnGrid(value + (float)notches * el.step, el.step);
  if (FreeTurning(el)) return OnGrid(value + (float)notches * FREE_KNOB_NOTCH, el.step);
  // A hundredth of the knob's turn, on its own scale.
  float t = ValueToPosition(e, value) + (float)notches / 100.0f;
  float target = OnGrid(PositionToValue(e, t < 0 ? 0 : t > 1 ? 1 : t), el.step);
  // At least a step: where the scale is fine a hundredth may be less.
  float least = (float)(notches > 0 ? 1 : -1) * el.step;
  if (std::fabs(target - value) < std::fabs(least) * 0.5f) target = OnGrid(value + least, el.step);
  return target;
}

int FreeKnobSteps(int dx) {
  int d = dx < 0 ? -dx : dx;
  if (d <= FREE_KNOB_SLOW_PX) return dx;
  float over = (float)(d - FREE_KNOB_SLOW_PX) / 4.0f;
  float gain = std::min(1.0f + over * over, FREE_KNOB_MAX_GAIN);
  return (int)std::lround((float)dx * gain);
}

void WheelAt(int x, int y, int notches, bool fine) {
  if (notches == 0) return;
  // The teaching text scrolls under the wheel, live fields included: a
  // scroll that passes over one must not change the patient.
  if (TextElement > 0 && InsideArea(ElementTable[TextElement].area, x, y)) {
    if (TextTop >= 0) ShowText(TextTop - notches * (fine ? 1 : WHEEL_TEXT_LINES), false);
    return;
  }
  int e = ElementAt(x, y);
  if (e < 0 || e >= FirstPseudoElement) return;
  PanelElement &el = ElementTable[e];
  if (el.style < 0 || StyleTable[el.style].kind != 'k') return;
  bool locked = el.angle1 == 0;
  if (locked && !Unlocked()) return;
  SetValue(e, KnobWheelValue(e, el.value, notches, fine), 0);
  if (locked && HasDrum()) CopyToDrum(e);
}
