// The software cursor, the hit test and what a left-button press does to
// keys, switches and knobs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "elements.h"
#include "lung.h"
#include "input_poll.h"
#include "main_loop.h"
#include "screen.h"
#include "cursor.h"
#include "info_line.h"
#include "registry.h"
#include "simulation_step.h"
#include "panel_input.h"
#include "palette.h"
#include "panel.h"
#include "panel_file.h"
#include "panelfixture.h"
#include "platform.h"
#include "scripted.h"
#include "language_lines.h"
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
    static Ventilator counting = *CurrentVentilator;
    counting.GetSetting = nullptr;
    counting.UpdateFrame = nullptr;
    counting.Step = nullptr;
    counting.AfterEvents = [] { AfterEventsCalls()++; };
    CurrentVentilator = &counting;
    SettingSlot = nullptr;
    VentilatorStepSlot = nullptr;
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

TEST_F(PanelMouse, RelativeKnobTurnsOneStepPerPixelWhenMovedSlowly) {
  constexpr int KNOB_PEEP = 17;  // -10 to 50, step 0.5
  ElementTable[KNOB_PEEP].mean = RELATIVE_KNOB;
  SetValue(KNOB_PEEP, 2.0f, 0);
  int x0, y0;
  Middle(KNOB_PEEP, &x0, &y0);
  PressOn(KNOB_PEEP);
  // From the screen's middle, where the press puts the mouse, 2 px a poll.
  for (int i = 0; i < 5; i++) MoveBy(2, 0);
  for (int i = 0; i < 3; i++) MoveBy(-1, 5);  // vertical movement does nothing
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

// A free-turning knob, 0.01 to 40 l/min in steps of 0.002 (20,000 steps):
// moved slowly it takes every step, moved quickly a few hundred pixels
// cover its range.
TEST_F(PanelMouse, FreeTurningKnobAcceleratesWithQuickMovement) {
  PanelElement &k = ElementTable[KNOB_MV];
  k.mean = RELATIVE_KNOB;
  SetValue(SWITCH_LOCK_MV, 0, 0);
  std::vector<float> seen;
  auto record = [&] { Do([&] { seen.push_back(GetValue(KNOB_MV)); }); };
  // Slowly, a pixel a poll up, then two pixels a poll down, then at an
  // ordinary pace of 10 px a poll (a demonstration's drag): one step a pixel.
  SetValue(KNOB_MV, 7.5f, 0);
  PressOn(KNOB_MV);
  for (int i = 0; i < 20; i++) MoveBy(1, 0), record();
  for (int i = 0; i < 5; i++) MoveBy(-2, 0), record();
  for (int i = 0; i < 3; i++) MoveBy(10, 0), record();
  Buttons(0);
  Run();
  ASSERT_EQ(seen.size(), 28u);
  for (int i = 0; i < 20; i++) EXPECT_NEAR(seen[i], 7.5f + 0.002f * (i + 1), 1e-4) << i;
  for (int i = 0; i < 5; i++) EXPECT_NEAR(seen[20 + i], 7.54f - 0.004f * (i + 1), 1e-4) << i;
  for (int i = 0; i < 3; i++) EXPECT_NEAR(seen[25 + i], 7.52f + 0.02f * (i + 1), 1e-4) << i;
  // Quickly: 400 px in polls of 50 px take the knob from one end to the other
  // and back (at one step a pixel it would be 20,000 px).
  struct Case {
    float from;
    int px;  // each poll
    float to;
  };
  const Case cases[] = {{0.01f, 50, 40.0f}, {40.0f, -50, 0.01f}};
  for (const Case &c : cases) {
    SetValue(KNOB_MV, c.from, 0);
    PressOn(KNOB_MV);
    for (int i = 0; i < 8; i++) MoveBy(c.px, 0);
    Buttons(0);
    Run();
    EXPECT_NEAR(GetValue(KNOB_MV), c.to, 1e-4) << c.px;
  }
  // A brisk pace lies between: 150 px in polls of 30 px move more than 150
  // steps and less than the range.
  SetValue(KNOB_MV, 7.5f, 0);
  PressOn(KNOB_MV);
  for (int i = 0; i < 5; i++) MoveBy(30, 0);
  Buttons(0);
  Run();
  EXPECT_GT(GetValue(KNOB_MV), 7.5f + 0.3f + 0.1f);
  EXPECT_LT(GetValue(KNOB_MV), 20.0f);
  EXPECT_NEAR(GetValue(DRUM), GetValue(KNOB_MV), 0.01) << "the drum follows";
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

// ------------------------------------------------------------ mouse wheel
namespace {
// The values of the printed lines "name value" in their order.
std::vector<float> PrintedValues(const std::string &out) {
  std::vector<float> values;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t blank = line.find(' ');
    if (blank != std::string::npos) values.push_back(std::stof(line.substr(blank + 1)));
  }
  return values;
}
}  // namespace

// One notch over a knob of each kind in each panel, as the panel files give
// the knobs: from, middle of the scale, to, step.
TEST(MouseWheel, TurnsEachKindOfKnobInEachPanel) {
  struct Case {
    char ventilator;
    const char *knob;
    float set;
    const char *wheel;  // notches, "shift"
    float expected;
  };
  const Case cases[] = {
      // 900C. Mode selector, whole positions 0-7: a position a notch, with
      // Shift too.
      {'9', "Knob_Mode_of_Ventilation", 3, "1", 4},
      {'9', "Knob_Mode_of_Ventilation", 3, "-2", 1},
      {'9', "Knob_Mode_of_Ventilation", 3, "1 shift", 4},
      {'9', "Knob_Mode_of_Ventilation", 7, "1", 7},  // the end stays
      // Inspiration time table, positions 0-5.
      {'9', "Knob_Insp._Time", 2, "-1", 1},
      // PEEP, -10 .. 20 .. 50 (linear), step 0.5: 1/100 of 60 is 0.6, on the
      // steps 0.5; Shift one step.
      {'9', "Knob_PEEP", 5, "1", 5.5f},
      {'9', "Knob_PEEP", 5, "-1", 4.5f},
      {'9', "Knob_PEEP", 5, "5", 8},
      {'9', "Knob_PEEP", 5, "-1 shift", 4.5f},
      // The free-turning minute volume: 0.1 l/min a notch, Shift 0.002.
      {'9', "Knob_insp._MV", 7.5f, "3", 7.8f},
      {'9', "Knob_insp._MV", 7.5f, "-1", 7.4f},
      {'9', "Knob_insp._MV", 7.5f, "-1 shift", 7.498f},
      {'9', "MV_Scale", 7.5f, "2", 7.7f},  // its drum follows
      // Servo 300. Mode selector 0-8.
      {'3', "Knob_Ventilation_mode", 2, "1", 3},
      {'3', "Knob_Ventilation_mode", 2, "-1 shift", 1},
      // Inspiration time, 10 .. 45 .. 80 % (linear), step 0.5: 0.7 a notch.
      {'3', "Knob_Insp._time", 25, "1", 25.5f},
      {'3', "Knob_Insp._time", 25, "2", 26.5f},
      {'3', "Knob_Insp._time", 25, "-1", 24.5f},
      {'3', "Knob_Insp._time", 25, "1 shift", 25.5f},
      // The free-turning volume knob.
      {'3', "Knob_Volume", 7.5f, "1", 7.6f},
      {'3', "Knob_Volume", 7.5f, "1 shift", 7.502f},
      // EVITA-2: pmax 0 .. 50 .. 100 (linear), step 0.5: 1 a notch.
      {'e', "Knob_pmax/pinsp", 25, "1", 26},
      {'e', "Knob_pmax/pinsp", 25, "-3", 22},
      {'e', "Knob_pmax/pinsp", 25, "1 shift", 25.5f},
      // Frequency 0 .. 160 .. 320, step 1: 3.2 a notch.
      {'e', "Knob_Frequency", 64, "1", 67},
      {'e', "Knob_Frequency", 64, "-1", 61},
      {'e', "Knob_Frequency", 0, "-1", 0},  // the end stays
  };
  for (char ventilator : {'9', '3', 'e'}) {
    std::string script = std::string("start ") + ventilator + " e\nwait 0.2\n";
    std::vector<const Case *> run;
    for (const Case &c : cases) {
      if (c.ventilator != ventilator) continue;
      run.push_back(&c);
      const char *knob = strcmp(c.knob, "MV_Scale") ? c.knob : "Knob_insp._MV";
      script += std::string("set ") + knob + " " + std::to_string(c.set) + "\nmove " + knob +
                "\nwait 0.05\nwheel " + c.wheel + "\nwait 0.05\nprint " + c.knob + "\n";
    }
    ScriptResult r = RunScript(std::string("wheel-") + ventilator, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<float> values = PrintedValues(r.out);
    ASSERT_EQ(values.size(), run.size()) << r.out;
    for (size_t i = 0; i < run.size(); i++)
      EXPECT_NEAR(values[i], run[i]->expected, 1e-4)
          << ventilator << " " << run[i]->knob << " from " << run[i]->set << ", wheel " << run[i]->wheel;
  }
}

TEST(MouseWheel, LockedMinuteVolumeKnobStaysAndTheTextScrolls) {
  // The 900C's text window is at x 310-798, y 19-274; the start page is
  // shown from line 0.
  ScriptResult r = RunScript("wheel-text",
                             "start 9 e\nwait 0.2\n"
                             "click Switch_lock_MV\n"
                             "move Knob_insp._MV\nwheel 5\nwait 0.05\nprint Knob_insp._MV\n"
                             "move 550 140\nwait 0.05\nprint TextTop\n"
                             "wheel -2\nwait 0.05\nprint TextTop\n"
                             "wheel 1 shift\nwait 0.05\nprint TextTop\n"
                             "wheel -1 shift\nwait 0.05\nprint TextTop\n"
                             "wheel 10\nwait 0.05\nprint TextTop\n"
                             "move 100 100\nwheel -3\nwait 0.05\nprint TextTop\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<float> v = PrintedValues(r.out);
  ASSERT_EQ(v.size(), 7u) << r.out;
  EXPECT_FLOAT_EQ(v[0], 7.5f) << "locked: the wheel does not turn it";
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 2 * WHEEL_TEXT_LINES) << "down two notches";
  EXPECT_EQ(v[3], 2 * WHEEL_TEXT_LINES - 1) << "up a line with Shift";
  EXPECT_EQ(v[4], 2 * WHEEL_TEXT_LINES);
  EXPECT_EQ(v[5], 0) << "up to the first line, no further";
  EXPECT_EQ(v[6], 0) << "the wheel over the curve window leaves the text";
}

TEST(MouseWheel, ScriptCheckRefusesWheelLinesBeforeTheRun) {
  struct Case {
    const char *line;
    const char *message;
  };
  const Case cases[] = {
      {"wheel", "line 3: wheel needs a number of notches"},
      {"wheel 1.5", "line 3: wheel needs whole notches: 1.5"},
      {"wheel nan", "line 3: not a number: nan"},
      {"wheel 1e9", "line 3: notches 1e9 outside"},
      {"wheel 2 ctrl", "line 3: wheel N takes only \"shift\""},
      {"wheel 2 shift 3", "line 3: wheel N takes only \"shift\""},
  };
  for (const Case &c : cases) {
    // The bad line comes after a print: refused before anything ran.
    ScriptResult r = RunScript("wheel-bad", std::string("start 9 e\nprint SimTime\n") + c.line + "\n");
    EXPECT_EQ(r.exitCode, 2) << c.line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.line;
  }
}

// ----------------------------------------------------------------- window
TEST(WindowScale, TheLargestWholeFactorThatFitsUpToTwo) {
  struct Case {
    int desktopW, desktopH, w, h;
    bool fullScreen;
    int scale;
  };
  const Case cases[] = {
      {1366, 768, 800, 600, false, 1},   {1920, 1080, 800, 600, false, 1},
      {2560, 1440, 800, 600, false, 2},  {3840, 2160, 800, 600, false, 2},
      {1366, 768, 1024, 768, false, 1},  {1920, 1080, 1024, 768, false, 1},
      {2560, 1440, 1024, 768, false, 1},  // 2048 x 1536 is taller than the desktop
      {3840, 2160, 1024, 768, false, 2},
      {1600, 1200, 800, 600, false, 1},  // no room left for the title bar
      {1600, 1200, 800, 600, true, 2},   // full screen needs none
      {1024, 768, 1024, 768, false, 1},  {800, 600, 1024, 768, false, 1},  // never below 1
      {0, 0, 800, 600, false, 1},        // desktop size unknown
      {7680, 4320, 800, 600, false, 2},  // larger only when asked for (--scale)
  };
  for (const Case &c : cases)
    EXPECT_EQ(PlatformChooseScale(c.desktopW, c.desktopH, c.w, c.h, c.fullScreen), c.scale)
        << c.desktopW << "x" << c.desktopH << " " << c.w << "x" << c.h << (c.fullScreen ? " full" : "");
}

TEST(WindowScale, ScaleOptionTakesAWholeFactorFrom1To8) {
  for (const char *bad : {"0", "9", "1.5", "x", "2x", "-1"}) {
    std::string cmd = std::string(PULMO_EXE) + " --scale " + bad + " 2>scale.err";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
    std::stringstream err;
    err << std::ifstream("scale.err").rdbuf();
    EXPECT_NE(err.str().find("--scale needs a whole number from 1 to 8"), std::string::npos) << err.str();
  }
}

// A DISPLAY where no X server runs: the program says which display it could
// not open and how to run without one, and ends with exit code 1.
TEST(Window, AnUnreachableDisplayIsNamed) {
  // :99 unless another test's X server happens to run there just now.
  int n = 99;
  while (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
         access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
    n++;
  std::string display = ":" + std::to_string(n);
  std::string cmd = "DISPLAY=" + display + " " + PULMO_EXE + " >display.out 2>display.err";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::stringstream err;
  err << std::ifstream("display.err").rdbuf();
  EXPECT_NE(err.str().find("cannot open the X display \"" + display + "\" that DISPLAY names"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("pulmo --script FILE --headless"), std::string::npos) << err.str();
}
