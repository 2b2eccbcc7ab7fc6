// Popup menus: placement, the highlight under keys and the pointer, the codes
// returned, the screen put back, and the simulation clock held still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_poll.h"
#include "text_drawing.h"
#include "cursor.h"
#include "popup.h"
#include "scripted.h"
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
    // A case that ended on a press leaves the button down in the program's
    // last poll: one poll of its own takes the release, so that the case's
    // first input is not a stray button edge.
    Feed().push_back([] {});
    PollInput();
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

// The box opened at (400, 300) lies at (390, 290); entry i's row begins at
// y = 295 + 6 i. Points on the rows, beside them and off the menu.
int RowY(int i) { return 290 + 5 + i * ROW + 2; }

TEST(Popup, TheEntryUnderThePointerIsHighlightedAndAClickChoosesIt) {
  Menu m;
  struct Case {
    const char *what;
    std::vector<std::pair<int, int>> moves;  // pointer positions, one poll each
    int buttons;                              // then pressed there (0: Enter)
    int row;                                  // highlighted before the press
    int result;
  };
  const Case cases[] = {
      {"pointed and clicked", {{400, RowY(4)}}, 1, 4, Code('3')},
      {"last entry", {{420, RowY(3)}, {405, RowY(5)}}, 1, 5, Code('4')},
      {"the highlight stays over the separator", {{400, RowY(3)}, {400, RowY(1)}}, 0, 3, Code('2')},
      {"and beside the menu", {{400, RowY(4)}, {500, RowY(2)}}, 0, 4, Code('3')},
      {"a click beside the menu cancels", {{500, RowY(4)}}, 1, 2, Code('|')},
      {"left of it too", {{385, RowY(4)}}, 1, 2, Code('|')},
      {"the right button cancels on an entry", {{400, RowY(3)}}, 2, 3, Code('|')},
  };
  for (const Case &k : cases) {
    m.OpenAt(400, 300);
    for (auto [x, y] : k.moves) Mouse(x, y, 0);
    int row = -1, pointerX = -1;
    Do([&] {
      row = HighlightedRow(390, 290);
      pointerX = PlatformMouseX();
    });
    if (k.buttons) Buttons(k.buttons);
    else Key(KeyCode(KEY_ENTER, 13));
    EXPECT_EQ(m.Open(), k.result) << k.what;
    EXPECT_EQ(row, k.row) << k.what;
    // The pointer is where the trainee left it, never moved by the menu;
    // the main loop's next poll sees that it moved since the menu opened.
    EXPECT_EQ(PlatformMouseX(), k.moves.back().first) << k.what;
    EXPECT_EQ(MouseX, 400) << k.what;
    Buttons(0);
    Idle();
    Do([] {});
  }
  Feed().clear();
}

TEST(Popup, AClickOnTheTitleChoosesNothingAndKeysMoveFromThePointersEntry) {
  Menu m;
  Mouse(400, RowY(0), 0);
  Buttons(1);  // the title: the menu stays open
  Buttons(0);
  Mouse(400, RowY(3), 0);
  Key(KeyCode(KEY_DOWN));
  Key(KeyCode(KEY_ENTER, 13));
  EXPECT_EQ(m.Open(), Code('3'));
}

TEST(Popup, ThePointerIsDrawnOverTheMenuAndTakenAwayWithIt) {
  Menu m;
  BITMAP *sprite = create_bitmap_ex(8, 3, 3);
  clear_to_color(sprite, 7);
  SetCursorShape(sprite, 0, 0);
  clear_to_color(Screen, 5);
  Snapshot before;
  int under = -1, entry = -1;
  Mouse(420, RowY(4), 0);
  Do([&] {
    under = getpixel(Screen, 421, RowY(4) + 1);  // inside the pointer
    entry = getpixel(Screen, 390 + 5, RowY(4));  // the entry's highlight
  });
  Key(KeyCode(KEY_ESC, 27));
  m.Open();
  EXPECT_EQ(under, 7);
  EXPECT_EQ(entry, 24);
  EXPECT_EQ(before.Differences(), 0) << "screen put back, pointer and all";
  SetCursorShape(nullptr, 0, 0);
  destroy_bitmap(sprite);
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

// ------------------------------------------------------------ scripted run
// The real program: the curve menu (key k) opened with the pointer at
// (300, 150) lies at (290, 140); with the menu font (9 px, rows 11 px
// apart) entry i's row is y = 145 + 11 i .. 155 + 11 i. The trainee points
// at an entry and clicks; the curve window shows the chosen preset.
TEST(PopupScripted, TheEntryPointedAtAndClickedRunsItsCommand) {
  struct Case {
    const char *name;
    const char *gesture;
    const char *curveType;
  };
  const Case cases[] = {
      {"loop", "click 330 238\n", "6"},           // entry 8: "6 Loop: volume / pressure (1)"
      {"slow", "move 330 200\nclick 330 282\n", "10"},  // entry 12: "a Pressure and flow (slow)"
      {"first", "click 300 167\n", "0"},           // entry 2: "0 Pressure ventilator and lungs"
      {"beside", "click 700 40\n", "3"},           // off the menu: cancelled
      {"title", "click 330 150\nkey ESC\n", "3"},  // the title chooses nothing
  };
  for (const Case &c : cases) {
    ScriptResult r = RunScript(std::string("menu_") + c.name,
                               std::string("start 9 e\nkey 3\nmove 300 150\nwait 0.1\nkey k\nwait 0.1\n") +
                                   c.gesture + "wait 0.1\nprint CurveType SimTime\n");
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.values["CurveType"], c.curveType) << c.name;
  }
}
