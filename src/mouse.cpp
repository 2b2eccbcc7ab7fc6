// The software cursor, the hit test and the activation of panel elements by
// the left mouse button.
#include "mouse.h"

#include <cmath>

#include "commands.h"
#include "elements.h"
#include "hypertext.h"
#include "lung.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"
#include "servo300.h"
#include "servo900.h"
#include "shell.h"
#include "timing.h"
#include "util.h"

void (*RunNamedCommandHook)(const char *name) = RunNamedCommand;
void (*RunCommandHook)(int command) = RunCommand;

namespace {
// The cursor is drawn into the screen; the pixels it covers are kept in
// saveUnder and put back when it is hidden.
struct Cursor {
  BITMAP *sprite = nullptr;
  int hotX = 0, hotY = 0;
  BITMAP *saveUnder = nullptr;
  int lastX = 0, lastY = 0;  // where it was last shown, px
  int x1 = 0, y1 = 0;        // top left corner of the drawn sprite, px
  bool shown = false;
  int hideCount = 0;         // hides in progress while something is drawn
  int shape = 0;             // 0 none, 1 hand, 2 syringe, 3 arrow
  bool overElement = false;  // the last hit test found a panel element
} C;

// Commands the activation runs itself.
constexpr int CMD_PAGE_UP = 51;
constexpr int CMD_PAGE_DOWN = 52;
// The locked knob of the Servo Ventilator 900C: its lock switch and the drum
// scale that shows its value.
constexpr int LOCK_SWITCH = 8;
constexpr int LOCKED_KNOB_DRUM = 42;

// Knobs that the ventilator lets settle on whole positions (rotary
// switches, the position tables of the 900C's times, the 300's spring
// switches): the wheel turns them a position a notch.
struct DetentKnob {
  char ventilator;
  int element;
};
const DetentKnob DetentKnobs[] = {
    {'9', servo900::KNOB_INSP_TIME},    {'9', servo900::KNOB_PAUSE_TIME},
    {'9', servo900::KNOB_MODE},         {'9', servo900::KNOB_PARAMETERS},
    {'3', servo300::KNOB_PATIENT_TYPE}, {'3', servo300::KNOB_MODE},
    {'3', servo300::SWITCH_O2_BREATH},  {'3', servo300::SWITCH_RESET},
    {'3', servo300::SWITCH_PAUSE_HOLD}, {'3', servo300::SWITCH_AUTOMODE},
};

bool HasDetents(int e) {
  for (const DetentKnob &d : DetentKnobs)
    if (d.ventilator == RespiratorCode && d.element == e) return true;
  return false;
}

// A knob turned by relative motion: it has no ends on the screen's width.
bool FreeTurning(const PanelElement &el) { return el.mean == RELATIVE_KNOB; }

int SpriteW() { return C.sprite ? C.sprite->w : 0; }
int SpriteH() { return C.sprite ? C.sprite->h : 0; }

// Screen rectangle of a bitmap that lives in the screen.
void ScreenRect(BITMAP *b, int *x, int *y) {
  *x = b->x_ofs - Screen->x_ofs;
  *y = b->y_ofs - Screen->y_ofs;
}

bool Inside(BITMAP *area, int x, int y) {
  if (!area) return false;
  int ax, ay;
  ScreenRect(area, &ax, &ay);
  return x >= ax && x < ax + area->w && y >= ay && y < ay + area->h;
}

// Starts one hide. While a hide is in progress every further one is counted
// too, so that an inner end never brings the cursor back before the outer
// drawing is done.
void BeginHide(int x, int y, int w, int h) {
  if (C.hideCount > 0) {
    C.hideCount++;
    return;
  }
  if (!C.shown || w <= 0 || h <= 0) return;
  int x2 = C.x1 + SpriteW() - 1, y2 = C.y1 + SpriteH() - 1;
  if (C.x1 > x + w - 1 || x2 < x || C.y1 > y + h - 1 || y2 < y) return;
  HideCursor();
  C.hideCount = 1;
}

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
    DoFrame();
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
    DoFrame();
  } while (!(EventFlags & EV_LEFT_UP));
}

// The whole screen width is the knob's travel: left edge from, right edge to.
void AbsoluteDrag(int e, int y0) {
  int span = ScreenW - 1;
  PlaceMouse((int)(ValueToPosition(e, GetValue(e)) * span), y0);
  do {
    PollModes();
    if (EventFlags & EV_MOVE) SetValue(e, PositionToValue(e, (float)MouseX / span), 0);
    DoFrame();
  } while (!(EventFlags & EV_LEFT_UP));
}

void CopyToDrum(int e) { SetValue(LOCKED_KNOB_DRUM, GetValue(e), 0); }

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
    DoFrame();
    SetValueInt(e, 1, 0);
  } while (!(EventFlags & EV_LEFT_UP));
  SetValueInt(e, 0, 0);
}

// A knob locked by a switch turns only while the switch is at 0.
bool Unlocked() { return LOCK_SWITCH < ElementCount && ElementTable[LOCK_SWITCH].value == 0; }
bool HasDrum() { return LOCKED_KNOB_DRUM < ElementCount; }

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
    DoFrame();
    WaitForRelease();
    SetValueInt(e, 0, 0);
    DoFrame();
  } else {
    RelativeDrag(e, PatientParameters[parameter].step, MouseY, nullptr);
  }
}
}  // namespace

// ----------------------------------------------------------------- cursor
void SetCursorShape(BITMAP *sprite, int hotX, int hotY) {
  bool wasShown = C.shown;
  if (wasShown) HideCursor();
  C.sprite = sprite;
  C.hotX = hotX;
  C.hotY = hotY;
  if (C.saveUnder) destroy_bitmap(C.saveUnder);
  C.saveUnder = sprite ? create_bitmap_ex(8, sprite->w, sprite->h) : nullptr;
  if (wasShown) ShowCursor(C.lastX, C.lastY);
}

void ShowCursor(int x, int y) {
  // Shown twice, the second save-under would hold the cursor itself.
  if (C.shown) HideCursor();
  C.lastX = x;
  C.lastY = y;
  C.x1 = x - C.hotX;
  C.y1 = y - C.hotY;
  C.shown = true;
  C.hideCount = 0;
  if (!C.sprite || !C.saveUnder || !Screen) return;
  PlatformAcquireScreen();
  blit(Screen, C.saveUnder, C.x1, C.y1, 0, 0, C.sprite->w, C.sprite->h);
  draw_sprite(Screen, C.sprite, C.x1, C.y1);
  PlatformReleaseScreen();
}

void HideCursor() {
  // Only a cursor on the screen has pixels to put back; a stale save-under
  // would paint over newer drawing.
  if (!C.shown) return;
  C.shown = false;
  if (!C.sprite || !C.saveUnder || !Screen) return;
  PlatformAcquireScreen();
  blit(C.saveUnder, Screen, 0, 0, C.x1, C.y1, C.sprite->w, C.sprite->h);
  PlatformReleaseScreen();
}

bool CursorShown() { return C.shown; }

void HideCursorOver(BITMAP *b) {
  if (!b || !Screen || !is_same_bitmap(b, Screen)) {
    BeginHide(0, 0, 0, 0);  // off the screen: only counts a nested hide
    return;
  }
  int x, y;
  ScreenRect(b, &x, &y);
  BeginHide(x, y, b->w, b->h);
}

void HideCursorOverRect(int x, int y, int w, int h) { BeginHide(x, y, w, h); }

void EndCursorHide() {
  if (C.hideCount <= 0) return;
  if (--C.hideCount == 0) ShowCursor(C.lastX, C.lastY);
}

// -------------------------------------------------------------- hit test
int ElementAt(int x, int y) {
  for (int i = HitCount - 1; i >= 0; i--)
    if (Inside(ElementTable[i].area, x, y)) return i;
  return -1;
}

int ElementUnderMouse() {
  int i = ElementAt(MouseX, MouseY);
  int shape = STYLE_HAND;
  if (TextElement > 0 && Inside(ElementTable[TextElement].area, MouseX, MouseY)) {
    shape = STYLE_SYRINGE;
    // Which half of the text window: Page Up above the middle, Page Down below.
    PanelElement &t = ElementTable[TextElement];
    int ax, ay;
    ScreenRect(t.area, &ax, &ay);
    t.hotY = MouseY - ay - (t.area->h - 1) / 2;
  }
  if (CurveElement > 0 && Inside(ElementTable[CurveElement].area, MouseX, MouseY)) shape = STYLE_ARROW;
  PanelStyle &s = StyleTable[shape];
  if (shape != C.shape || s.frames[0] != C.sprite) {
    SetCursorShape(s.frames[0], s.hotX[0], s.hotY[0]);
    C.shape = shape;
  }
  bool over = i >= 1 && i != TextElement && i != CurveElement;
  if (over != C.overElement) {
    C.overElement = over;
    // Colours 5 and 6 show their alternative values while the mouse is over
    // an element.
    int slot = over ? SLOT_ALTERNATIVE : SLOT_BASIC;
    SetPaletteColour(5, slot, 5);
    SetPaletteColour(6, slot, 6);
  }
  return i;
}

void ForgetMouseOver() {
  C.overElement = false;
  C.shape = 0;
}

// ------------------------------------------------------------- activation
void ActivateElement(int e) {
  if (C.shown) HideCursor();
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
  if (TextElement > 0 && Inside(ElementTable[TextElement].area, x, y)) {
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
