// The software cursor, the hit test and what a left-button press does to
// keys, switches and knobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements.h"
#include "lung.h"
#include "mouse.h"
#include "palette.h"
#include "panel.h"
#include "panelfixture.h"
#include "shell.h"
#include "sprache.h"
#include "textout.h"
#include "timing.h"
#include "uitest.h"

using namespace uitest;

// ------------------------------------------------------------------ cursor
namespace {
// A screen with a pattern in which every pixel differs from its neighbours,
// and a 6 x 5 cursor with hot spot (2, 1) whose corners are transparent.
struct CursorScreen {
  BITMAP *sprite;
  CursorScreen() {
    StartHeadless();
    for (int y = 0; y < Screen->h; y++)
      for (int x = 0; x < Screen->w; x++) putpixel(Screen, x, y, 32 + (x * 7 + y * 13) % 200);
    sprite = create_bitmap_ex(8, 6, 5);
    clear_to_color(sprite, 3);
    putpixel(sprite, 0, 0, 0);
    putpixel(sprite, 5, 4, 0);
    SetCursorShape(sprite, 2, 1);
  }
  ~CursorScreen() {
    HideCursor();
    SetCursorShape(nullptr, 0, 0);
    destroy_bitmap(sprite);
  }
};
}  // namespace

TEST(Cursor, SaveUnderPutsTheScreenBack) {
  CursorScreen cs;
  // In the open and half off each edge of the screen.
  const int points[][2] = {{100, 100}, {0, 0}, {799, 599}, {1, 300}};
  for (const auto &p : points) {
    Snapshot before;
    ShowCursor(p[0], p[1]);
    EXPECT_TRUE(CursorShown());
    EXPECT_GT(before.Differences(), 0);
    HideCursor();
    EXPECT_EQ(before.Differences(), 0) << p[0] << "," << p[1];
  }
  // The sprite sits with its hot spot on the point; colour 0 is transparent.
  int under = getpixel(Screen, 98, 99), underCorner = getpixel(Screen, 103, 103);
  ShowCursor(100, 100);
  EXPECT_EQ(getpixel(Screen, 98, 99), under);  // transparent corner
  EXPECT_EQ(getpixel(Screen, 99, 99), 3);
  EXPECT_EQ(getpixel(Screen, 103, 102), 3);
  EXPECT_EQ(getpixel(Screen, 103, 103), underCorner);
  EXPECT_NE(getpixel(Screen, 104, 102), 3);
  // Shown again without a hide in between, and hidden twice: no stale
  // cursor pixels, no stale save-under.
  Snapshot withCursor;
  ShowCursor(300, 300);
  HideCursor();
  HideCursor();
  ShowCursor(100, 100);
  EXPECT_EQ(withCursor.Differences(), 0);
}

TEST(Cursor, HidesNestAroundDrawing) {
  CursorScreen cs;
  BITMAP *area = create_sub_bitmap(Screen, 90, 90, 20, 20);  // under the cursor
  ShowCursor(100, 100);
  Snapshot before;  // with the cursor on it

  HideCursorOver(area);                 // outer drawing
  EXPECT_FALSE(CursorShown());
  HideCursorOverRect(500, 500, 10, 10);  // inner drawing elsewhere
  rectfill(area, 0, 0, 19, 19, 7);
  EndCursorHide();                       // the inner one ends first
  EXPECT_FALSE(CursorShown()) << "an inner end must not show the cursor mid-drawing";
  putpixel(area, 9, 10, 8);              // the outer drawing goes on
  EndCursorHide();
  EXPECT_TRUE(CursorShown());
  EXPECT_EQ(getpixel(Screen, 99, 100), 3);
  // The cursor now stands on the new drawing and leaves it intact.
  HideCursor();
  EXPECT_EQ(getpixel(Screen, 99, 100), 8);
  EXPECT_EQ(getpixel(Screen, 103, 103), 7);
  EndCursorHide();  // an end with no hide in progress does nothing
  EXPECT_FALSE(CursorShown());
  destroy_bitmap(area);
}

TEST(Cursor, HiddenOnlyWhereItOverlapsEdgesIncluded) {
  CursorScreen cs;
  ShowCursor(100, 100);  // box x 98..103, y 99..103
  struct Case {
    int x, y, w, h;
    bool hides;
  };
  const Case cases[] = {
      {103, 50, 10, 100, true},   // shares the box's last column
      {104, 50, 10, 100, false},  // one pixel right of it
      {50, 90, 48, 10, false},    // ends just left of the box, above it
      {50, 103, 49, 1, true},     // the box's bottom row, first column
      {90, 104, 20, 5, false},    // just below
  };
  for (const Case &k : cases) {
    BITMAP *area = create_sub_bitmap(Screen, k.x, k.y, k.w, k.h);
    HideCursorOver(area);
    EXPECT_EQ(!CursorShown(), k.hides) << k.x << "," << k.y;
    EndCursorHide();
    EXPECT_TRUE(CursorShown());
    destroy_bitmap(area);
  }
  // A bitmap that is not part of the screen never hides the cursor.
  BITMAP *memory = create_bitmap_ex(8, 800, 600);
  HideCursorOver(memory);
  EXPECT_TRUE(CursorShown());
  EndCursorHide();
  destroy_bitmap(memory);
}

// ------------------------------------------------- the panel under the mouse
namespace {
using namespace panelfixture;

// The fixture panel on the screen, the hand cursor, input from the test.
class PanelMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    Start();
    StartHeadless();
    // As a run starts: the panel, the model of its ventilator, the screen.
    ConfScreen();
    Initialize();
    DrawScreen();
    Reset(2);
    // The fixture's panel has the 900C's element order but not its knobs'
    // scales: the model stays out, and the pass's after-events slot counts.
    RespiratorHooks.GetSetting = nullptr;
    RespiratorHooks.UpdateFrame = nullptr;
    RespiratorHooks.RespiratorStep = nullptr;
    RespiratorHooks.AfterEvents = [] { AfterEventsCalls()++; };
    AfterEventsCalls() = 0;
    PanelStyle &hand = StyleTable[STYLE_HAND];
    SetCursorShape(hand.frames[0], hand.hotX[0], hand.hotY[0]);
    StartFeed();
    PlatformSetVirtualMouse(0, 0, 0);
    Idle();
    PollInput();  // the poll takes the mouse's start as seen
    HoverElement = -1;
    SavedNamed = RunNamedCommandHook;
    SavedCommand = RunCommandHook;
    RunNamedCommandHook = [](const char *name) { Commands().push_back(name); };
    RunCommandHook = [](int c) { Commands().push_back(std::to_string(c)); };
    Commands().clear();
  }
  void TearDown() override {
    RunNamedCommandHook = SavedNamed;
    RunCommandHook = SavedCommand;
    PlatformPollHook = nullptr;
    HideCursor();
    SetCursorShape(nullptr, 0, 0);
    UnConfScreen();
  }
  void (*SavedNamed)(const char *) = nullptr;
  void (*SavedCommand)(int) = nullptr;
  static int &AfterEventsCalls() {
    static int n = 0;
    return n;
  }
  static std::vector<std::string> &Commands() {
    static std::vector<std::string> c;
    return c;
  }
  // The program's own main loop, pass by pass, until the test's input is
  // used up.
  static void Run() {
    while (!Feed().empty()) MainLoopPass();
  }
  // Screen point in the middle of an element's area.
  static void Middle(int e, int *x, int *y) {
    BITMAP *a = ElementTable[e].area;
    *x = a->x_ofs + a->w / 2;
    *y = a->y_ofs + a->h / 2;
  }
  // Mouse to the element, then the left button down.
  static void PressOn(int e) {
    int x, y;
    Middle(e, &x, &y);
    Mouse(x, y, 0);
    Buttons(1);
  }
};

// Whether the cursor of a style is the one drawn with its hot spot at (x, y).
bool CursorIs(int style, int x, int y) {
  PanelStyle &s = StyleTable[style];
  BITMAP *sprite = s.frames[0];
  int lit = 0;
  for (int j = 0; j < sprite->h; j++)
    for (int i = 0; i < sprite->w; i++) {
      int c = getpixel(sprite, i, j);
      if (c == 0) continue;
      int sx = x - s.hotX[0] + i, sy = y - s.hotY[0] + j;
      if (sx < 0 || sy < 0 || sx >= Screen->w || sy >= Screen->h) continue;  // off the screen
      lit++;
      if (getpixel(Screen, sx, sy) != c) return false;
    }
  return lit > 0;
}
}  // namespace

TEST_F(PanelMouse, HitTestFindsTheLastElementThatHoldsThePoint) {
  int x, y;
  Middle(KNOB_BREATHS, &x, &y);
  EXPECT_EQ(ElementAt(x, y), KNOB_BREATHS);
  // Six pseudo-elements cover the text window; the text element is the last.
  EXPECT_EQ(ElementAt(TextWindow->x_ofs + 10, TextWindow->y_ofs + 10), TextElement);
  EXPECT_EQ(ElementAt(PanelArea->x_ofs + 5, PanelArea->y_ofs + 320), -1);
  // Right and bottom edges are outside.
  BITMAP *a = ElementTable[LED_POWER].area;
  EXPECT_EQ(ElementAt(a->x_ofs + a->w - 1, a->y_ofs + a->h - 1), LED_POWER);
  EXPECT_NE(ElementAt(a->x_ofs + a->w, a->y_ofs), LED_POWER);
  EXPECT_NE(ElementAt(a->x_ofs, a->y_ofs + a->h), LED_POWER);
}

TEST_F(PanelMouse, CursorShapeAndHighlightFollowTheRegion) {
  struct Case {
    const char *where;
    int x, y, shape;
    bool highlight;
  };
  int kx, ky;
  Middle(KNOB_BREATHS, &kx, &ky);
  const Case cases[] = {
      {"knob", kx, ky, STYLE_HAND, true},
      {"text window", TextWindow->x_ofs + 100, TextWindow->y_ofs + 50, STYLE_SYRINGE, false},
      {"curve window", CurveWindow->x_ofs + 100, CurveWindow->y_ofs + 50, STYLE_ARROW, false},
      {"bare panel", PanelArea->x_ofs + 5, PanelArea->y_ofs + 320, STYLE_HAND, false},
      {"button", ButtonStrip->x_ofs + 30, ButtonStrip->y_ofs + 9, STYLE_HAND, true},
  };
  for (const Case &k : cases) {
    Mouse(k.x, k.y, 0);
    Run();
    EXPECT_TRUE(CursorIs(k.shape, k.x, k.y)) << k.where;
    // Red of colours 5 and 6 in the hardware palette (6 bits): 230 and 190
    // in the fixture's farben1.pal, 255 in its farben2.pal, the highlight.
    const int red[2] = {k.highlight ? 255 / 4 : 230 / 4, k.highlight ? 255 / 4 : 190 / 4};
    for (int c : {5, 6})
      EXPECT_EQ(PaletteCopy[c][0], red[c - 5]) << k.where << " colour " << c;
  }
}

TEST_F(PanelMouse, TextWindowClicksPageByHalf) {
  int x = TextWindow->x_ofs + 100, top = TextWindow->y_ofs, h = TextWindow->h;
  Mouse(x, top + 5, 0);
  Buttons(1);
  Buttons(0);
  Mouse(x, top + h - 5, 0);
  Buttons(1);
  Buttons(0);
  Run();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"51", "52"}));
  EXPECT_GT(ElementTable[TextElement].hotY, 0);
}

TEST_F(PanelMouse, ElementsWithoutKeyOrKnobRunTheirNames) {
  PressOn(LED_POWER);
  Buttons(0);
  PressOn(FRONT_PANEL);
  Buttons(0);
  PressOn(FirstButtonElement + 1);
  Buttons(0);
  PressOn(CurveElement);
  Buttons(0);
  Run();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"LED Power on", "Front Panel", LanguageLine(9),
                                                  LanguageLine(35)}));
  // After such a click the cursor stays hidden until the mouse moves.
  EXPECT_FALSE(CursorShown());
  MoveBy(1, 0);
  Run();
  EXPECT_TRUE(CursorShown());
}

TEST_F(PanelMouse, AClickOutsideEveryElementHidesTheCursorUntilAMove) {
  Mouse(PanelArea->x_ofs + 5, PanelArea->y_ofs + 320, 0);
  Run();
  EXPECT_TRUE(CursorShown());
  Snapshot withCursor;
  Buttons(1);
  Buttons(0);
  Run();
  EXPECT_FALSE(CursorShown());
  EXPECT_TRUE(Commands().empty());
  MoveBy(0, 1);
  Run();
  EXPECT_TRUE(CursorShown());
}

TEST_F(PanelMouse, PushButtonIsOneExactlyWhileHeld) {
  TimingInit();
  PressOn(KEY_INSP_HOLD);
  float held = -1, since = -2;
  for (int i = 0; i < 300; i++) Idle(10);  // 3 s
  Do([&] {
    held = GetValue(KEY_INSP_HOLD);
    since = TimeSincePressed(KEY_INSP_HOLD);
  });
  Buttons(0);
  Run();
  EXPECT_EQ(held, 1);
  EXPECT_NEAR(since, 3.0, 0.05);
  EXPECT_EQ(GetValue(KEY_INSP_HOLD), 0);
  EXPECT_EQ(TimeSincePressed(KEY_INSP_HOLD), -1);
  EXPECT_GT(AfterEventsCalls(), 0) << "the loop gives the model its after-events call";
}

TEST_F(PanelMouse, SwitchTogglesOncePerPress) {
  ASSERT_EQ(GetValue(SWITCH_INFANTS), 0);
  PressOn(SWITCH_INFANTS);
  for (int i = 0; i < 50; i++) Idle(10);  // held: nothing further changes
  Buttons(0);
  Run();
  EXPECT_EQ(GetValue(SWITCH_INFANTS), 1);
  PressOn(SWITCH_INFANTS);
  Buttons(0);
  Run();
  EXPECT_EQ(GetValue(SWITCH_INFANTS), 0);
}

TEST_F(PanelMouse, AbsoluteKnobSpansTheScreenWidth) {
  PanelElement &k = ElementTable[KNOB_INSP_TIME];  // 0-5, step 0.1, start 1
  int x0, y0;
  Middle(KNOB_INSP_TIME, &x0, &y0);
  struct Case {
    int x;        // where the mouse is dragged, px
    float value;  // the knob's value then
  };
  const Case cases[] = {{799, 5.0f}, {0, 0.0f}, {400, 2.5f}};
  for (const Case &c : cases) {
    float during = -1;
    PressOn(KNOB_INSP_TIME);
    Mouse(c.x, y0, 1);
    Do([&] { during = GetValue(KNOB_INSP_TIME); });
    Buttons(0);
    Run();
    EXPECT_NEAR(during, c.value, 0.051) << c.x;
    // Released, the mouse returns to where the press began.
    EXPECT_EQ(PlatformMouseX(), x0);
    EXPECT_EQ(PlatformMouseY(), y0);
    EXPECT_EQ(MouseX, x0);
    EXPECT_TRUE(CursorShown());
  }
  // A press without movement leaves the setting as it was (the knob's
  // position on the screen's width is coarser than its steps).
  for (float v : {2.3f, 2.2f, 0.7f}) {
    SetValue(KNOB_INSP_TIME, v, 0);
    float before = k.value;
    PressOn(KNOB_INSP_TIME);
    Idle();
    Buttons(0);
    Run();
    EXPECT_EQ(GetValue(KNOB_INSP_TIME), before) << v;
  }
}

TEST_F(PanelMouse, RelativeKnobTurnsOneStepPerPixel) {
  constexpr int KNOB_PEEP = 17;  // -10 to 50, step 0.5
  ElementTable[KNOB_PEEP].mean = RELATIVE_KNOB;
  SetValue(KNOB_PEEP, 2.0f, 0);
  int x0, y0;
  Middle(KNOB_PEEP, &x0, &y0);
  PressOn(KNOB_PEEP);
  MoveBy(10, 0);  // from the screen's middle, where the press puts the mouse
  MoveBy(-3, 5);  // vertical movement does nothing
  Buttons(0);
  Run();
  EXPECT_EQ(GetValue(KNOB_PEEP), 5.5f);
  EXPECT_EQ(PlatformMouseX(), x0);
  EXPECT_EQ(PlatformMouseY(), y0);
  PressOn(KNOB_PEEP);
  MoveBy(100, 0);
  Buttons(0);
  Run();
  EXPECT_EQ(GetValue(KNOB_PEEP), 50.0f) << "clamped to the knob's range";
}

TEST_F(PanelMouse, LockedKnobTurnsOnlyWhenUnlockedAndShowsOnTheDrum) {
  SetValue(KNOB_MV, 7.5f, 0);
  float v0 = GetValue(KNOB_MV);
  SetValue(SWITCH_LOCK_MV, 1, 0);  // locked
  PressOn(KNOB_MV);
  MoveBy(10, 0);
  Buttons(0);
  Run();
  EXPECT_EQ(GetValue(KNOB_MV), v0);
  SetValue(SWITCH_LOCK_MV, 0, 0);
  PressOn(KNOB_MV);
  MoveBy(10, 0);  // 10 steps of 0.002
  Buttons(0);
  Run();
  EXPECT_NEAR(GetValue(KNOB_MV), v0 + 0.02f, 1e-4);
  EXPECT_NEAR(GetValue(DRUM), GetValue(KNOB_MV), 0.01) << "the drum shows hundredths";
}

TEST_F(PanelMouse, LinksToPatientParametersWorkLikeTheirControls) {
  // Three links in the text window, as the viewer appends them.
  const int parameters[] = {ParSpontaneous, ParBreath, ParComplianceLeft};
  int first = HitCount;
  for (int i = 0; i < 3; i++) {
    PanelElement &l = ElementTable[HitCount++];
    l.area = create_sub_bitmap(Screen, TextWindow->x_ofs + 20, TextWindow->y_ofs + 20 + 20 * i, 40, 10);
    l.style = parameters[i];
  }
  float spont = GetValue(first), compliance = GetValue(first + 2), breathTime = -1;
  // The patient's breath clock runs past its inspiration time first, so
  // that the breath link's press starts a new breath.
  for (int i = 0; i < 8; i++) Idle(500);  // lags under a simulated second: all run
  PressOn(first + 1);
  Idle();
  Do([&] { breathTime = BreathTime(); });
  Buttons(0);
  PressOn(first);
  Buttons(0);
  PressOn(first + 2);
  MoveBy(10, 0);
  Buttons(0);
  Run();
  EXPECT_EQ(GetValue(first), 1 - spont);
  EXPECT_LT(breathTime, 0.05f) << "the breath link started the patient's breath";
  EXPECT_EQ(GetValue(first + 1), 0) << "and the simulation took the press";
  EXPECT_NEAR(GetValue(first + 2), compliance + 10 * 0.2f, 1e-3);
  SetValue(first, spont, 0);
  SetValue(first + 2, compliance, 0);
  for (int i = 0; i < 3; i++) destroy_bitmap(ElementTable[first + i].area);
  HitCount = first;
}
