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
} CursorState;

int SpriteW() { return CursorState.sprite ? CursorState.sprite->w : 0; }
int SpriteH() { return CursorState.sprite ? CursorState.sprite->h : 0; }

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
  if (CursorState.hideCount > 0) {
    CursorState.hideCount++;
    return;
  }
  if (!CursorState.shown || w <= 0 || h <= 0) return;
  int x2 = CursorState.x1 + SpriteW() - 1, y2 = CursorState.y1 + SpriteH() - 1;
  if (CursorState.x1 > x + w - 1 || x2 < x || CursorState.y1 > y + h - 1 || y2 < y) return;
  HideCursor();
  CursorState.hideCount = 1;
}
}  // namespace

// ----------------------------------------------------------------- cursor
void SetCursorShape(BITMAP *sprite, int hotX, int hotY) {
  bool wasShown = CursorState.shown;
  if (wasShown) HideCursor();
  CursorState.sprite = sprite;
  CursorState.hotX = hotX;
  CursorState.hotY = hotY;
  if (CursorState.saveUnder) destroy_bitmap(CursorState.saveUnder);
  CursorState.saveUnder = sprite ? create_bitmap_ex(8, sprite->w, sprite->h) : nullptr;
  if (wasShown) ShowCursor(CursorState.lastX, CursorState.lastY);
}

void ShowCursor(int x, int y) {
  // Shown twice, the second save-under would hold the cursor itself.
  if (CursorState.shown) HideCursor();
  CursorState.lastX = x;
  CursorState.lastY = y;
  CursorState.x1 = x - CursorState.hotX;
  CursorState.y1 = y - CursorState.hotY;
  CursorState.shown = true;
  CursorState.hideCount = 0;
  if (!CursorState.sprite || !CursorState.saveUnder || !Screen) return;
  PlatformAcquireScreen();
  blit(Screen, CursorState.saveUnder, CursorState.x1, CursorState.y1, 0, 0, CursorState.sprite->w, CursorState.sprite->h);
  draw_sprite(Screen, CursorState.sprite, CursorState.x1, CursorState.y1);
  PlatformReleaseScreen();
}

void HideCursor() {
  // Only a cursor on the screen has pixels to put back; a stale save-under
  // would paint over newer drawing.
  if (!CursorState.shown) return;
  CursorState.shown = false;
  if (!CursorState.sprite || !CursorState.saveUnder || !Screen) return;
  PlatformAcquireScreen();
  blit(CursorState.saveUnder, Screen, 0, 0, CursorState.x1, CursorState.y1, CursorState.sprite->w, CursorState.sprite->h);
  PlatformReleaseScreen();
}

bool CursorShown() { return CursorState.shown; }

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
  if (CursorState.hideCount <= 0) return;
  if (--CursorState.hideCount == 0) ShowCursor(CursorState.lastX, CursorState.lastY);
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
  if (shape != CursorState.shape || s.frames[0] != CursorState.sprite) {
    SetCursorShape(s.frames[0], s.hotX[0], s.hotY[0]);
    CursorState.shape = shape;
  }
  bool over = i >= 1 && i != TextElement && i != CurveElement;
  if (over != CursorState.overElement) {
    CursorState.overElement = over;
    // Colours 5 and 6 show their alternative values while the mouse is over
    // an element.
    int slot = over ? SLOT_ALTERNATIVE : SLOT_BASIC;
    SetPaletteColour(5, slot, 5);
    SetPaletteColour(6, slot, 6);
  }
  return i;
}

void ForgetMouseOver() {
  CursorState.overElement = false;
  CursorState.shape = 0;
}

bool InsideArea(BITMAP *area, int x, int y) { return Inside(area, x, y); }

namespace {
const InspectValue CursorValues[] = {
    {"HoverElement", [] { return (double)HoverElement; }, nullptr},
};
INSPECT_TABLE(CursorValues);
}  // namespace
