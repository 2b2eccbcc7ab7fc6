// Popup menus: a box at the mouse position over the saved screen, driven by
// the input poll until the trainee chooses or cancels. The pointer stays
// free and visible: the entry under it is highlighted, a click on an entry
// chooses it, a click beside the menu cancels.
#include "popup.h"

#include <cstring>

#include "input_poll.h"
#include "text_drawing.h"
#include "cursor.h"
#include "platform.h"
#include "timing.h"
#include "util.h"

namespace {
// Palette entries of the menu.
constexpr int COLOUR_BOX = 31;       // background
constexpr int COLOUR_FRAME = 24;     // frame, separators, entry text
constexpr int COLOUR_HIGHLIGHT = 8;  // text of the highlighted entry, on 24
constexpr int COLOUR_TITLE = 11;     // title text, on 24

constexpr int MARK_RADIO = 175;   // '»' before a chosen radio entry
constexpr int MARK_SWITCH = 251;  // '√' before a switched-on entry
constexpr int CANCEL = '|';

int KeyCodeOf(int c) { return c * 257 - 24576; }

struct Menu {
  const char *const *labels;
  const char *hotKeys;
  const char *kinds;
  const int *states;
  int n;
  int rowPitch;  // px
  int markRoom;  // px before the labels for the marks
  int x, y;  // screen position of the box, px
  int w, h;
  BITMAP *box;
};

// Titles and separators are never chosen.
bool Choosable(char kind) { return kind == 'j' || kind == 'r' || kind == 's'; }

// The entry under screen point (px, py), -1 for none; *inBox tells whether
// the point is on the menu at all.
int EntryAt(const Menu &m, int px, int py, bool *inBox) {
  int bx = px - m.x, by = py - m.y;
  *inBox = bx >= 0 && bx < m.w && by >= 0 && by < m.h;
  if (!*inBox || by < 5) return -1;
  int i = (by - 5) / m.rowPitch;
  return i < m.n && Choosable(m.kinds[i]) ? i : -1;
}

void Text(const Menu &m, int x, int y, int fg, int bg, int spaceGap, const char *format, int c) {
  TextOutAligned(m.box, UiFont, x, y, fg, bg, 'p', 'l', 'o', 0, spaceGap, format, c);
}

void DrawEntries(const Menu &m, int p) {
  PlatformAcquireScreen();
  for (int i = 0; i < m.n; i++) {
    int y = 5 + i * m.rowPitch;
    int fg = i == p ? COLOUR_HIGHLIGHT : COLOUR_FRAME;
    int bg = i == p ? COLOUR_FRAME : COLOUR_BOX;
    char kind = m.kinds[i];
    unsigned char hot = (unsigned char)m.hotKeys[i];
    switch (kind) {
      case '-':
        hline(m.box, 5, y + m.rowPitch / 2, m.w - 10, COLOUR_FRAME);
        break;
      case 'j':
      case 'r':
      case 's':
        Text(m, 5, y, fg, bg, 3, " %c ", hot);
        if (kind != 'j' && m.states[i])
          Text(m, 15, y, fg, bg, kind == 'r' ? 3 : 1, " %c ", kind == 'r' ? MARK_RADIO : MARK_SWITCH);
        TextOutAligned(m.box, UiFont, m.markRoom + 15, y, fg, bg, 'p', 'l', 'o', 0, 3, " %s ",
                       m.labels[i]);
        break;
      case 't':
        TextOutAligned(m.box, UiFont, m.w / 2, y, COLOUR_TITLE, COLOUR_FRAME, 'p', 'z', 'o', 0, 3,
                       " %s ", m.labels[i]);
        break;
      default:
        break;
    }
  }
  PlatformReleaseScreen();
}

void Layout(Menu &m) {
  m.rowPitch = FontHeight(UiFont) + 2;
  m.markRoom = strpbrk(m.kinds, "rs") ? 10 : 0;
  int widest = 0;
  for (int i = 0; i < m.n; i++) {
    int len = (int)strlen(m.labels[i]);
    int w = TextWidth(UiFont, 3, "%s", m.labels[i]) + len - 1;
    if (w > widest) widest = w;
  }
  m.w = widest + m.markRoom + 20;
  m.h = m.n * m.rowPitch + 10;
}

// The box opens 10 px up and left of the mouse and keeps 10 px from the
// screen's edges.
int Place(int mouse, int size, int screen) {
  int at = mouse >= 20 ? mouse - 10 : 10;
  if (at > screen - size - 10) at = screen - size - 10;
  return at < 0 ? 0 : at;
}
}  // namespace

int PopupMenu(const char *const *labels, const char *hotKeys, const char *kinds,
              const int *states) {
  Menu m{labels, hotKeys, kinds, states, (int)strlen(hotKeys), 0, 0, 0, 0, 0, 0, nullptr};
  if (m.n == 0) return KeyCodeOf(CANCEL);
  if (!UiFont.widths) SelectUiFont();
  PauseBegin();
  int x0 = MouseX, y0 = MouseY;
  Layout(m);
  m.x = Place(x0, m.w, ScreenW);
  m.y = Place(y0, m.h, ScreenH);
  if (m.w > ScreenW - m.x) m.w = ScreenW - m.x;
  if (m.h > ScreenH - m.y) m.h = ScreenH - m.y;
  // The pointer is drawn over the menu; it is taken off while the menu is
  // drawn and put back on top.
  bool cursorWasShown = CursorShown();
  if (cursorWasShown) HideCursor();
  m.box = create_sub_bitmap(Screen, m.x, m.y, m.w, m.h);
  BITMAP *saved = create_bitmap_ex(8, m.w, m.h);
  if (!m.box || !saved) FatalError("out of memory for a popup menu");
  PlatformAcquireScreen();
  blit(Screen, saved, m.x, m.y, 0, 0, m.w, m.h);
  clear_to_color(m.box, COLOUR_BOX);
  rect(m.box, 0, 0, m.w - 1, m.h - 1, COLOUR_FRAME);
  PlatformReleaseScreen();

  // Menus begin with a title and a separator: the third entry is the first
  // that can be chosen. The menu opens with the pointer on its title.
  int p = m.n > 2 ? 2 : 0, drawn = -1;
  int c = 0;
  bool pointerShown = false;
  while (c == 0) {
    PollModes();
    if (EventFlags & EV_KEY) {
      int scan = LastKey >> 8 & 0xFF, ch = LastKey & 0xFF;
      // Enter and Esc carry a character of their own (13, 27); they are
      // taken by their keys before any character ends the menu.
      if (scan == KEY_ENTER || scan == KEY_ENTER_PAD) c = (unsigned char)hotKeys[p];
      else if (scan == KEY_ESC) c = CANCEL;
      else if (ch) c = ch;
      else if (scan == KEY_UP) p = (p + m.n - 1) % m.n;
      else if (scan == KEY_DOWN) p = (p + 1) % m.n;
    }
    bool inBox = false;
    int under = EntryAt(m, MouseX, MouseY, &inBox);
    if (EventFlags & EV_LEFT_DOWN) {
      // On an entry: chosen. Beside the menu: cancelled. On the title or a
      // separator: nothing.
      if (under >= 0) {
        p = under;
        c = (unsigned char)hotKeys[p];
      } else if (!inBox) {
        c = CANCEL;
      }
    }
    if (EventFlags & EV_RIGHT_DOWN) c = CANCEL;
    if ((EventFlags & EV_MOVE) && under >= 0) p = under;
    if (p != drawn || !pointerShown || (EventFlags & EV_MOVE)) {
      if (pointerShown) HideCursor();
      if (p != drawn) {
        DrawEntries(m, p);
        drawn = p;
      }
      ShowCursor(MouseX, MouseY);
      pointerShown = true;
    }
  }

  HideCursor();
  PlatformAcquireScreen();
  blit(saved, Screen, 0, 0, m.x, m.y, m.w, m.h);
  PlatformReleaseScreen();
  destroy_bitmap(m.box);
  destroy_bitmap(saved);
  if (cursorWasShown) ShowCursor(MouseX, MouseY);
  // The main loop last saw the pointer where the menu opened: its next poll
  // reports the way the pointer went since, and the element under the
  // pointer is found again.
  MouseX = x0;
  MouseY = y0;
  PauseEnd();
  if (c == ' ' && kinds[p] == 'j') return POPUP_NO_KEY;
  return KeyCodeOf(c);
}
