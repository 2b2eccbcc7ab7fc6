// The software cursor and the hit test.
#include "cursor.h"

#include <allegro.h>

#include "input_poll.h"
#include "print_registry.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"

int HoverElement = -1;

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

bool InsideArea(BITMAP *area, int x, int y) { return Inside(area, x, y); }

namespace {
const InspectValue CursorValues[] = {
    {"HoverElement", [] { return (double)HoverElement; }, nullptr},
};
INSPECT_TABLE(CursorValues);
}  // namespace
