// Panel commands of scripted runs. A gesture is a short queue of inputs
// (mouse to a point, buttons down or up, a pause while held); one input is
// given per poll, so that the program sees the movement before the press,
// as its input poll reports a movement only in a poll without a button
// change.
#include "script_panel.h"

#include "print_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>

#include "elements.h"
#include "fields.h"
#include "cursor.h"
#include "input_poll.h"
#include "panel.h"
#include "platform.h"
#include "script.h"
#include "util.h"

namespace {
enum StepKind { TO_POINT, BY, BUTTONS, HOLD, WHEEL };
struct Step {
  StepKind kind;
  int x, y;     // TO_POINT: screen point; BY: movement, px; WHEEL: notches, Shift
  int buttons;  // BUTTONS: mouse_b bits
  int ms;       // HOLD: how long, virtual ms
};
std::deque<Step> Steps;
int HoldUntil = -1;  // virtual ms at which a HOLD ends; -1 none running

// Screen points and movements of gestures, px: any screen fits, and the
// mouse is kept on the screen by the platform anyway.
constexpr double POINT_LIMIT = COORD_LIMIT;
// Values of set: finite and far inside the float range.
constexpr double VALUE_LIMIT = 1e6;
// A drag's movement per poll, px: the pace a free-turning knob takes one
// step a pixel at (FREE_KNOB_SLOW_PX).
constexpr int DRAG_PX_PER_POLL = FREE_KNOB_SLOW_PX;
// Notches of one wheel command, either way.
constexpr double WHEEL_LIMIT = 10000;

int Coordinate(const std::string &s, const char *what) {
  return (int)ScriptNumber(s, -POINT_LIMIT, POINT_LIMIT, what);
}

// A target "x y" rather than an element name.
bool IsPoint(const std::vector<std::string> &w, size_t at) {
  return w.size() > at + 1 && LooksLikeNumber(w[at]) && LooksLikeNumber(w[at + 1]);
}

// A link or live field of the teaching text on the screen, by its text
// ('_' or blank); -1 if none.
int FindLinkElement(const char *name) {
  for (int i = ElementCount; i < HitCount && i < MAX_ELEMENTS; i++) {
    const char *a = ElementTable[i].name, *b = name;
    while (*a && *b && (*a == *b || ((*a == ' ' || *a == '_') && (*b == ' ' || *b == '_')))) a++, b++;
    if (!*a && !*b) return i;
  }
  return -1;
}

// A panel element, else a link or live field shown in the text window.
int Element(const std::string &name) {
  int e = FindElement(name.c_str());
  if (e < 0) e = FindLinkElement(name.c_str());
  if (e < 0) ScriptError("no element named %s", name.c_str());
  return e;
}

void PointOf(int e, int *x, int *y) {
  ScriptAimPoint(e, x, y, ScriptFailLine);
}

// The target of a gesture: an element name, or the two numbers x y. Returns
// how many words it took.
int Target(const std::vector<std::string> &w, size_t at, int *x, int *y) {
  if (w.size() <= at) ScriptError("%s needs an element name or x y", w[0].c_str());
  if (IsPoint(w, at)) {
    *x = Coordinate(w[at], "x");
    *y = Coordinate(w[at + 1], "y");
    return 2;
  }
  PointOf(Element(w[at]), x, y);
  return 1;
}

// Moves to the point. The program learns what is under the mouse only from
// a movement, so a mouse already there steps aside first.
void MoveTo(int x, int y) {
  if (PlatformMouseX() == x && PlatformMouseY() == y)
    Steps.push_back({TO_POINT, x > 0 ? x - 1 : x + 1, y, 0, 0});
  Steps.push_back({TO_POINT, x, y, 0, 0});
}

void Buttons(int b) { Steps.push_back({BUTTONS, 0, 0, b, 0}); }

int ClampTo(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

// Gives the front input of the queue. A HOLD keeps the buttons as they are
// until its time is up, then the next input follows in the same poll.
bool GiveInput() {
  while (!Steps.empty()) {
    Step s = Steps.front();
    int x = PlatformMouseX(), y = PlatformMouseY(), b = PlatformMouseB();
    if (s.kind == HOLD) {
      if (HoldUntil < 0) HoldUntil = PlatformMilliseconds() + s.ms;
      if (PlatformMilliseconds() < HoldUntil) return true;
      HoldUntil = -1;
      Steps.pop_front();
      continue;
    }
    Steps.pop_front();
    if (s.kind == TO_POINT) PlatformSetVirtualMouse(s.x, s.y, b);
    else if (s.kind == WHEEL) PlatformAddVirtualWheel(s.x, s.y != 0);
    else if (s.kind == BY) PlatformSetVirtualMouse(ClampTo(x + s.x, ScreenW), ClampTo(y + s.y, ScreenH), b);
    else PlatformSetVirtualMouse(x, y, s.buttons);
    return true;
  }
  return false;
}
}  // namespace

int ScriptPanelCommand(const std::vector<std::string> &w) {
  const std::string &cmd = w[0];
  int x = 0, y = 0;
  if (cmd == "set") {
    if (w.size() < 3) ScriptError("set needs an element name and a value");
    int e = Element(w[1]);
    SetValue(e, (float)ScriptNumber(w[2], -VALUE_LIMIT, VALUE_LIMIT, "value"), GetPrecision(e));
    return 0;
  }
  if (cmd == "release") {
    Buttons(0);
  } else if (cmd == "move") {
    Target(w, 1, &x, &y);
    MoveTo(x, y);
  } else if (cmd == "press" || cmd == "click") {
    Target(w, 1, &x, &y);
    MoveTo(x, y);
    Buttons(1);
    if (cmd == "click") Buttons(0);
  } else if (cmd == "rclick") {
    // The right button: the teaching-text page of the element.
    Target(w, 1, &x, &y);
    MoveTo(x, y);
    Buttons(2);
    Buttons(0);
  } else if (cmd == "drag") {
    // drag NAME DX [DY]: press, move DX (and DY) px from where the press
    // left the mouse (a knob puts it where its travel needs it), release.
    size_t used = Target(w, 1, &x, &y);
    if (w.size() < 2 + used) ScriptError("drag needs a movement in px");
    int dx = Coordinate(w[1 + used], "movement");
    int dy = w.size() > 2 + used ? Coordinate(w[2 + used], "movement") : 0;
    MoveTo(x, y);
    Buttons(1);
    // At a hand's pace: at most DRAG_PX_PER_POLL a poll, so that a
    // free-turning knob takes it as the slow movement it moves a step a
    // pixel for, as it takes a demonstration's drag.
    int polls = std::max(1, (std::max(std::abs(dx), std::abs(dy)) + DRAG_PX_PER_POLL - 1) / DRAG_PX_PER_POLL);
    for (int i = 1; i <= polls; i++)
      Steps.push_back({BY, dx * i / polls - dx * (i - 1) / polls, dy * i / polls - dy * (i - 1) / polls, 0, 0});
    Buttons(0);
  } else if (cmd == "wheel") {
    // Notches at the mouse's position, as one turn of the wheel.
    bool shift;
    int notches = ScriptWheel(w, &shift, ScriptFailLine);
    Steps.push_back({WHEEL, notches, shift ? 1 : 0, 0, 0});
  } else if (cmd == "hold") {
    size_t used = Target(w, 1, &x, &y);
    if (w.size() < 2 + used) ScriptError("hold needs a time in s");
    int ms = ScriptDurationMs(w[1 + used], "hold");
    MoveTo(x, y);
    Buttons(1);
    Steps.push_back({HOLD, 0, 0, 0, ms});
    Buttons(0);
  } else {
    return -1;
  }
  return GiveInput() ? 1 : 0;
}

bool ScriptPanelStep() { return GiveInput(); }

bool ScriptPanelCheck(const std::vector<std::string> &w) {
  const std::string &cmd = w[0];
  // The words after a target: one for "x y" given as numbers, else one name.
  auto after = [&](size_t at) -> size_t {
    if (w.size() <= at) ScriptError("%s needs an element name or x y", cmd.c_str());
    if (!IsPoint(w, at)) return at + 1;
    Coordinate(w[at], "x");
    Coordinate(w[at + 1], "y");
    return at + 2;
  };
  if (cmd == "set") {
    if (w.size() < 3) ScriptError("set needs an element name and a value");
    ScriptNumber(w[2], -VALUE_LIMIT, VALUE_LIMIT, "value");
  } else if (cmd == "release") {
  } else if (cmd == "move" || cmd == "press" || cmd == "click" || cmd == "rclick") {
    after(1);
  } else if (cmd == "drag") {
    size_t at = after(1);
    if (w.size() < at + 1) ScriptError("drag needs a movement in px");
    for (size_t i = at; i < w.size() && i < at + 2; i++) Coordinate(w[i], "movement");
  } else if (cmd == "wheel") {
    bool shift;
    ScriptWheel(w, &shift, ScriptFailLine);
  } else if (cmd == "hold") {
    size_t at = after(1);
    if (w.size() < at + 1) ScriptError("hold needs a time in s");
    ScriptDurationMs(w[at], "hold");
  } else {
    return false;
  }
  return true;
}

// print: an element's value by its panel-file name ('_' or blank); a text
// display that shows a text prints the text, a bar its segments from the
// bottom up (1 lit, 0 dark).
namespace {
bool FindElementValue(const char *name, std::string &value) {
  int e = FindElement(name);
  if (e < 0) return false;
  const PanelElement &el = ElementTable[e];
  char kind = el.style >= 0 && el.style < StyleCount ? StyleTable[el.style].kind : 0;
  if (kind == 'f' && el.value == TEXT_SHOWN) {
    value.assign(el.text, strnlen(el.text, sizeof el.text));
    return true;
  }
  if (kind == 'p') {
    value.clear();
    for (int s = 0; s <= (int)el.to && s < TEXT_LENGTH * 8; s++)
      value += TestBit((const unsigned char *)el.text, s) ? '1' : '0';
    return true;
  }
  char buf[32];
  snprintf(buf, sizeof buf, "%g", GetValue(e));
  value = buf;
  return true;
}
void ElementNames(std::vector<std::string> &out) {
  for (int e = 0; e < ElementCount; e++)
    if (ElementTable[e].name[0]) out.push_back(ElementTable[e].name);
}
INSPECT_LOOKUP(FindElementValue, ElementNames);
}  // namespace

int ScriptWheel(const std::vector<std::string> &w, bool *shift, ScriptFail fail) {
  char message[160];
  if (w.size() < 2) fail("wheel needs a number of notches");
  double n = ScriptNumber(w[1], -WHEEL_LIMIT, WHEEL_LIMIT, "notches", fail);
  if (n != (double)(int)n) {
    snprintf(message, sizeof message, "wheel needs whole notches: %s", w[1].c_str());
    fail(message);
  }
  *shift = false;
  if (w.size() > 2) {
    if (w[2] != "shift" || w.size() > 3) fail("wheel N takes only \"shift\" after it");
    *shift = true;
  }
  return (int)n;
}

void ScriptAimPoint(int e, int *x, int *y, ScriptFail fail) {
  char message[256];
  BITMAP *a = ElementTable[e].area;
  if (!a || !Screen) {
    snprintf(message, sizeof message, "element %s has no area", ElementTable[e].name);
    fail(message);
    return;  // fail does not return
  }
  int ax = a->x_ofs - Screen->x_ofs, ay = a->y_ofs - Screen->y_ofs;
  *x = ax + a->w / 2;
  *y = ay + a->h / 2;
  if (ElementAt(*x, *y) == e) return;
  int stepX = a->w / 16 > 1 ? a->w / 16 : 1, stepY = a->h / 16 > 1 ? a->h / 16 : 1;
  for (int dy = 0; dy < a->h; dy += stepY)
    for (int dx = 0; dx < a->w; dx += stepX)
      if (ElementAt(ax + dx, ay + dy) == e) {
        *x = ax + dx;
        *y = ay + dy;
        return;
      }
  snprintf(message, sizeof message, "element %s is covered by other elements", ElementTable[e].name);
  fail(message);
}
