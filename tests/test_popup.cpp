// Popup menus: placement, the highlight under keys and mouse, the codes
// returned, the screen put back, and the simulation clock held still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popup.h"
#include "shell.h"
#include "textout.h"
#include "timing.h"
#include "uitest.h"

using namespace uitest;

namespace {
// With the tiny font (height 4) rows are 6 px apart; every glyph but the
// blank is 3 px wide, so the widest label, "three", takes 15 + 4 px and the
// box is 19 + 20 = 39 px wide and 6 x 6 + 10 = 46 px high.
const char *const Labels[] = {"MENU", "-", "one", "two", "three", "four"};
constexpr int W = 39, H = 46, ROW = 6;

int Code(int c) { return c * 257 - 24576; }

struct Menu {
  Menu() {
    StartHeadless();
    UiFont = TinyFont();
    StartFeed();
    OpenAt(400, 300);
  }
  ~Menu() { PlatformPollHook = nullptr; }
  void OpenAt(int x, int y) {
    PlatformSetVirtualMouse(x, y, 0);
    MouseX = x;
    MouseY = y;
  }
  int Open(const char *keys = "  1234", const char *kinds = "t-jjjj", const int *states = nullptr) {
    static const int none[6] = {};
    return PopupMenu(Labels, keys, kinds, states ? states : none);
  }
};

// Row of the highlighted entry in a box at (x, y): its first column has
// the highlight's background; -1 if no row has.
int HighlightedRow(int x, int y) {
  int found = -1;
  for (int i = 0; i < 6; i++)
    if (getpixel(Screen, x + 5, y + 5 + i * ROW) == 24) found = found < 0 ? i : 99;
  return found;
}

int KeyCode(int scan, int ch = 0) { return scan << 8 | ch; }
}  // namespace

TEST(Popup, PlacedNearTheMouseAndTakenAwayAfter) {
  Menu m;
  struct Case {
    int mouseX, mouseY, boxX, boxY;
  };
  const Case cases[] = {
      {5, 5, 10, 10},                           // too close to the top left
      {400, 300, 390, 290},                     // 10 px up and left of the mouse
      {795, 598, 800 - W - 10, 600 - H - 10},   // 10 px kept free at the edges
  };
  for (const Case &k : cases) {
    clear_to_color(Screen, 5);
    Snapshot before;
    m.OpenAt(k.mouseX, k.mouseY);
    int row = -1, frame = -1, outside = -1, corner = -1;
    Idle();  // the entries are drawn after the first poll
    Do([&] {
      row = HighlightedRow(k.boxX, k.boxY);
      frame = getpixel(Screen, k.boxX, k.boxY);
      corner = getpixel(Screen, k.boxX + W - 1, k.boxY + H - 1);
      outside = getpixel(Screen, k.boxX + W, k.boxY + H);
    });
    Key(KeyCode(KEY_ESC, 27));
    m.Open();
    EXPECT_EQ(frame, 24) << k.mouseX;
    EXPECT_EQ(corner, 24) << k.mouseX;
    EXPECT_EQ(outside, 5) << k.mouseX;
    EXPECT_EQ(row, 2) << "the first highlighted entry is the third";
    EXPECT_EQ(before.Differences(), 0) << "screen put back";
    EXPECT_EQ(PlatformMouseX(), k.mouseX);
    EXPECT_EQ(PlatformMouseY(), k.mouseY);
  }
}

TEST(Popup, Keys) {
  Menu m;
  struct Case {
    std::vector<int> keys;
    int result;
  };
  const int up = KeyCode(KEY_UP), down = KeyCode(KEY_DOWN), enter = KeyCode(KEY_ENTER, 13);
  const Case cases[] = {
      {{enter}, Code('1')},
      {{down, enter}, Code('2')},
      {{down, down, down, down, down, down, enter}, Code('1')},  // wraps past the last
      {{up, up, up, enter}, Code('4')},                 // and past the first
      {{up, enter}, Code(' ')},                         // the separator's blank
      {{KeyCode(KEY_X, 'x')}, Code('x')},                   // any character, even unlisted
      {{KeyCode(KEY_3, '3')}, Code('3')},
      {{KeyCode(KEY_ESC, 27)}, Code('|')},
      {{down, KeyCode(KEY_ENTER_PAD, 13)}, Code('2')},
  };
  for (const Case &k : cases) {
    for (int key : k.keys) Key(key);
    EXPECT_EQ(m.Open(), k.result) << k.keys.size();
  }
}

TEST(Popup, MouseMovesTheHighlightEvery14Pixels) {
  Menu m;
  struct Case {
    int dy, row;
  };
  const Case cases[] = {
      {28, 4}, {6, 2}, {7, 3}, {-7, 2},
      {-8, -1},               // the separator: no highlight shows
      {14 * 7, 3},            // wraps past the last entry
      {-8 - 14 * 2, 5},       // and back past the first

  };
  for (const Case &k : cases) {
    int row = -1;
    MoveBy(0, k.dy);  // from the point the menu holds the mouse at
    Do([&] { row = HighlightedRow(390, 290); });
    Key(KeyCode(KEY_ESC, 27));
    m.Open("  1234", "t-rrrr");  // every row has a highlight background
    EXPECT_EQ(row, k.row) << k.dy;
  }
  // The left button chooses the highlighted entry, the right one cancels.
  MoveBy(0, 28);
  Buttons(1);
  EXPECT_EQ(m.Open(), Code('3'));
  Buttons(0);
  Buttons(2);
  EXPECT_EQ(m.Open(), Code('|'));
  Buttons(0);
  Key(KeyCode(KEY_ESC, 27));
  m.Open();
}

TEST(Popup, BlankHotKeysAndMarks) {
  Menu m;
  Key(KeyCode(KEY_ENTER, 13));
  EXPECT_EQ(m.Open("   234", "t-jjjj"), POPUP_NO_KEY);
  Key(KeyCode(KEY_ENTER, 13));
  EXPECT_EQ(m.Open("   234", "t-rjjj"), Code(' '));

  // Radio and switch entries show their mark (before the label) when set.
  // The radio mark is set off by a wider blank (3 px gap) than the switch
  // mark (1 px): its lit column is at 19, the switch mark's at 17.
  const int states[6] = {0, 0, 1, 0, 1, 0};
  int marks[6] = {};
  Idle();
  Do([&] {
    for (int i = 2; i < 6; i++)
      marks[i] = getpixel(Screen, 390 + (i < 4 ? 19 : 17), 290 + 5 + i * ROW + 1);
  });
  Key(KeyCode(KEY_ESC, 27));
  m.Open("  1234", "t-rrss", states);
  EXPECT_EQ(marks[2], 8);   // highlighted: text 8 on 24
  EXPECT_EQ(marks[3], 31);  // not set
  EXPECT_EQ(marks[4], 24);  // set: text 24 on 31
  EXPECT_EQ(marks[5], 31);
}

TEST(Popup, SimulatedTimeStandsStillWhileOpen) {
  Menu m;
  TimingInit();
  SimClockReset();
  for (int i = 0; i < 10; i++) {
    PlatformAdvanceVirtualClock(10);
    while (SimStepDue(0.01f)) {
    }
  }
  float simBefore = SimTime();
  Idle(60000);  // a minute with the menu open
  Key(KeyCode(KEY_ESC, 27));
  m.Open();
  // Had the minute counted, the clock would drop it and still catch up
  // 0.2 s: 20 steps.
  int due = 0;
  for (int i = 0; i < 100; i++) due += SimStepDue(0.01f);
  EXPECT_LE(due, 1) << "steps due after the menu: the clock jumped";
  EXPECT_NEAR(SimTime() - simBefore, due * 0.01f, 1e-4);
}
