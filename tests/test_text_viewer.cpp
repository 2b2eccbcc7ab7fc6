// The hypertext viewer in scripted runs: a right click opens the page of the
// element under the mouse, links and live fields work like panel elements,
// pages turn by keys, clicks and the page-number entry, and the history goes
// backward and forward. Where a layout matters the runs read a small fixture
// text (pages of known lines) from a res/ tree of their own; the right click
// on the 900C runs on the shipped texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <allegro.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "text_viewer.h"
#include "scripted.h"

namespace {
namespace fs = std::filesystem;

const std::string AN = "\xF8", LK = "\xF9", FD = "\xE8", PB = "\x0E";
// The text window's cells: 8 x 14 px from (312, 21).
constexpr int CELLS_X = 312, CELLS_Y = 21, CELL_W = 8, CELL_H = 14;

// Page 0: the start page with a link to "Second". Page 1: "Second" with a
// live field (row 1, column 11) and the anchor "Lower" in its sixth row.
// Pages 2-15: one anchor each ("P2" ... "P15"); page 2 holds "Knob PEEP".
// Every page has at most 18 lines, so page p begins at line 19 p.
std::string FixtureText() {
  std::string t = "\\ fixture of the viewer tests\r\n";
  t += AN + "Infos" + AN + "\r\nGo to " + LK + "Second" + LK + ".\r\n" + PB + "\r\n";
  t += AN + "Second" + AN + "\r\nLeft lung: " + FD + "compliance left lung" + FD + "s ml/mbar\r\n";
  t += "a\r\nb\r\nc\r\n" + AN + "Lower" + AN + "\r\n" + PB + "\r\n";
  for (int p = 2; p <= 15; p++) {
    t += AN + "P" + std::to_string(p) + AN + "\r\n";
    if (p == 2) t += AN + "Knob PEEP" + AN + "\r\n";
    t += PB + "\r\n";
  }
  return t;
}

// A res/ tree of the program's own objects but for the English teaching
// text; one per process, as ctest runs the cases in parallel.
std::string FixtureTree() {
  static std::string dir;
  if (!dir.empty()) return dir;
  dir = fs::current_path() / ("res-hypertext-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir + "/txt");
  const std::string res = PULMO_SOURCE_DIR "/res";
  for (const char *sub : {"fnt", "pal", "pcx", "pel"}) fs::create_directory_symlink(res + "/" + sub, dir + "/" + sub);
  for (const char *file : {"e.lan", "g.lan", "9.ftx"}) fs::create_symlink(res + "/txt/" + file, dir + "/txt/" + file);
  std::ofstream(dir + "/txt/e.txt", std::ios::binary) << FixtureText();
  return dir;
}

ScriptResult RunFixture(const std::string &name, const std::string &script) {
  return RunScript(name, "start 9 e\nwait 0.3\n" + script, "--res " + FixtureTree());
}

float Value(ScriptResult &r, const char *name) {
  if (!r.values.count(name)) {
    ADD_FAILURE() << name << " not printed: " << r.out << r.err;
    return -1;
  }
  return std::stof(r.values[name]);
}

// The centre of cell (column, row) of the text window.
std::string Cell(int column, int row) {
  return std::to_string(CELLS_X + column * CELL_W + CELL_W / 2) + " " +
         std::to_string(CELLS_Y + row * CELL_H + CELL_H / 2);
}
}  // namespace

// ------------------------------------------------------------ right click

TEST(Hypertext, RightClickOnA900CKnobOpensItsPageInEitherLanguage) {
  struct Case {
    const char *start, *element, *anchor;
  };
  const Case cases[] = {
      {"start 9 e\n", "Knob_PEEP", "Knob PEEP"},
      {"start 9 g\n", "Knopf_PEEP", "Knopf PEEP"},
      {"start 9 e\n", "Knob_Mode_of_Ventilation", "Knob Mode of Ventilation"},
      {"start 9 g\n", "LED_Netz_ein", "LED Netz ein"},
  };
  for (const Case &c : cases) {
    ScriptResult r = RunScript("rclick", std::string(c.start) + "wait 0.3\nrclick " + c.element +
                                             "\nwait 0.1\nprint CurrentAnchor TextTop MouseX MouseY\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.values["CurrentAnchor"], c.anchor);
    // The page is shown from its first line (a multiple of 19 with the
    // shipped pages) and the mouse sits on the heading in the text window.
    EXPECT_EQ((int)Value(r, "TextTop") % 19, 0) << c.anchor;
    EXPECT_GE(Value(r, "MouseX"), CELLS_X);
    EXPECT_GE(Value(r, "MouseY"), CELLS_Y);
    EXPECT_LT(Value(r, "MouseY"), CELLS_Y + 18 * CELL_H);
  }
}

TEST(Hypertext, RightClickOnWindowsOpensTheirPagesAndBesideThemNothing) {
  ScriptResult r = RunScript("rclick_regions", "start 9 e\nwait 0.3\nrclick 100 100\nwait 0.1\n"
                                               "print CurrentAnchor\nrclick 400 275\nwait 0.1\n"
                                               "print CurrentAnchor\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("CurrentAnchor Curve Window\n"), std::string::npos) << r.out;
  // The row between the windows and the panel belongs to no element.
  EXPECT_EQ(r.values["CurrentAnchor"], "Curve Window");
}

// A trainee's right click during a demonstration ends it and takes effect:
// the element's page opens in normal use. (The fixture ships no recording,
// so the demonstration waits; that the player's own right clicks leave the
// mouse alone needs a recording with one.)
TEST(Hypertext, ARightClickDuringADemonstrationEndsItAndOpensThePage) {
  ScriptResult r = RunFixture("replay_mouse", "key d\nwait 0.1\nrclick Knob_PEEP\nwait 0.1\n"
                                              "print OperatingMode CurrentAnchor\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "OperatingMode"), 2);
  EXPECT_EQ(r.values["CurrentAnchor"], "Knob PEEP");
}

// ------------------------------------------------------- links and fields

TEST(Hypertext, ALinkOpensItsPageAndALiveFieldDraggedChangesThePatient) {
  ScriptResult r = RunFixture("field", "click Second\nwait 0.1\nprint CurrentAnchor TextTop LinkCount\n"
                                       "move 100 500\nwait 0.1\ndump-screen field0.pcx\n"
                                       "drag \"compliance left lung\" 30\nwait 0.1\n"
                                       "print ParComplianceLeft\nmove 100 500\nwait 0.1\n"
                                       "dump-screen field1.pcx\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["CurrentAnchor"], "Second");
  EXPECT_EQ(Value(r, "TextTop"), 19);
  EXPECT_EQ(Value(r, "LinkCount"), 1);
  // 30 px to the right, one step of 0.2 ml/mbar each, from 20.
  EXPECT_NEAR(Value(r, "ParComplianceLeft"), 26.0f, 0.01f);
  // Only the field's five cells were drawn again.
  static bool started = install_allegro(SYSTEM_NONE, &errno, atexit) == 0;
  ASSERT_TRUE(started);
  PALETTE pal;
  BITMAP *a = load_pcx("field0.pcx", pal), *b = load_pcx("field1.pcx", pal);
  ASSERT_TRUE(a && b);
  int fieldX = CELLS_X + 11 * CELL_W, fieldY = CELLS_Y + CELL_H;
  int changedInside = 0, changedOutside = 0;
  for (int y = CELLS_Y; y < CELLS_Y + 18 * CELL_H; y++)
    for (int x = CELLS_X; x < CELLS_X + 60 * CELL_W; x++) {
      bool inField = x >= fieldX && x < fieldX + 5 * CELL_W && y >= fieldY && y < fieldY + CELL_H;
      if (getpixel(a, x, y) != getpixel(b, x, y)) (inField ? changedInside : changedOutside)++;
    }
  destroy_bitmap(a);
  destroy_bitmap(b);
  EXPECT_GT(changedInside, 0);
  EXPECT_EQ(changedOutside, 0);
}

// --------------------------------------------------------------- paging

TEST(Hypertext, PageKeysClicksAndThePageNumberEntryTurnPages) {
  struct Case {
    std::string input;
    int top;
  };
  const Case cases[] = {
      {"key F9\nkey 1\nkey 2\nkey F9\n", 12 * 19},  // F9 12 F9: page 12
      {"key PGDN\nkey PGDN\n", 2 * 19},
      {"key DOWN\nkey DOWN\nkey UP\n", 19},
      {"key END\nkey HOME\n", 0},
      {"click " + Cell(10, 15) + "\n", 19},                      // lower half: next page
      {"key PGDN\nkey PGDN\nclick " + Cell(10, 2) + "\n", 19},  // upper half: back
  };
  for (const Case &c : cases) {
    ScriptResult r = RunFixture("paging", c.input + "wait 0.1\nprint TextTop TextPage\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Value(r, "TextTop"), c.top) << c.input;
    EXPECT_EQ(Value(r, "TextPage"), c.top / 19) << c.input;
  }
  // End, and a page number beyond the last, show the last window of the
  // text: the index page of Z.
  for (const char *keys : {"key END\n", "key F9\nkey 9\nkey 9\nkey 9\nkey F9\n"}) {
    ScriptResult end = RunFixture("paging_end", std::string(keys) + "wait 0.1\n"
                                                "print TextTop LineCount PageCount TextPage\n");
    EXPECT_EQ(Value(end, "TextTop"), Value(end, "LineCount") - 19) << keys;
    EXPECT_EQ(Value(end, "TextPage"), Value(end, "PageCount") - 1) << keys;
  }
}

// -------------------------------------------------------------- history

TEST(Hypertext, BackwardAndForwardWalkTheHistory) {
  ScriptResult r = RunFixture("history", "click Second\nrclick Knob_PEEP\nwait 0.1\n"
                                         "print HistoryBack\nkey -\nwait 0.1\n"
                                         "print CurrentAnchor TextTop HistoryBack HistoryForward\n"
                                         "key alt+z\nwait 0.1\nprint TextTop\nkey +\nwait 0.1\n"
                                         "print TextTop\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("HistoryBack Second\n"), std::string::npos) << r.out;
  // Back on "Second": its anchor line (19) in the window's second row; the
  // page last opened stays the current anchor.
  EXPECT_NE(r.out.find("TextTop 18\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.values["CurrentAnchor"], "Knob PEEP");
  EXPECT_EQ(r.values["HistoryBack"], "Infos");
  EXPECT_EQ(r.values["HistoryForward"], "Knob PEEP");
  EXPECT_NE(r.out.find("TextTop 0\n"), std::string::npos) << r.out;  // Infos at line 0
  EXPECT_EQ(Value(r, "TextTop"), 18);                                  // forward to Second
}

TEST(Hypertext, AResetOpensTheStartPageAgain) {
  ScriptResult r = RunFixture("reset", "key PGDN\nkey PGDN\nrclick Knob_PEEP\nkey n\nwait 0.1\n"
                                       "print CurrentAnchor TextTop HistoryBack HistoryForward\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["CurrentAnchor"], "Infos");
  EXPECT_EQ(Value(r, "TextTop"), 0);
  // "Infos" twice: the reset's entry and the page opened.
  EXPECT_EQ(r.values["HistoryBack"], "Infos");
  EXPECT_EQ(r.values["HistoryForward"], "Infos");
}

TEST(Hypertext, TheHistoryKeepsTheLastSixPages) {
  HistoryReset();
  for (const char *name : {"1", "2", "3", "4", "5", "6", "7"}) HistoryPush(name);
  EXPECT_STREQ(HistoryPeekForward(), "7");
  const char *back[] = {"6", "5", "4", "3", "2", "2"};  // the sixth step stays on the oldest
  for (const char *expected : back) EXPECT_STREQ(HistoryStepBack(), expected);
  EXPECT_STREQ(HistoryStepForward(), "3");
  HistoryPush("new");  // drops what was ahead
  EXPECT_STREQ(HistoryPeekForward(), "new");
  EXPECT_STREQ(HistoryStepBack(), "3");
  EXPECT_STREQ(HistoryStepForward(), "new");
  EXPECT_STREQ(HistoryStepForward(), "new");
}
