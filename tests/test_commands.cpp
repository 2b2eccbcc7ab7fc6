// Commands and command keys in scripted runs of the Servo Ventilator 900C:
// what each key of the two tables does, page-number entry, the developer's
// keys, the curve and ventilator menus entry by entry, and the quit
// question.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "scripted.h"

namespace {
const char *const RUN = "start 9 e\nwait 1\n";

float Value(ScriptResult &r, const char *name) {
  if (!r.values.count(name)) {
    ADD_FAILURE() << name << " not printed: " << r.out << r.err;
    return -1;
  }
  return std::stof(r.values[name]);
}

bool Exists(const char *file) {
  struct stat st;
  return stat(file, &st) == 0;
}

// A menu entry chosen with the cursor keys: the highlight starts on the
// third entry.
std::string MenuEntry(int entry, int count) {
  std::string keys;
  int downs = (entry - 2 + count) % count;
  for (int i = 0; i < downs; i++) keys += "key DOWN\n";
  return keys + "key ENTER\n";
}
}  // namespace

// ------------------------------------------------------- character keys

TEST(CommandKeys, CharacterKeysSetCurvesAndPatient) {
  struct Case {
    const char *keys;   // script lines after the start
    const char *name;   // value printed
    float expected;
  };
  const Case cases[] = {
      {"key 7\n", "Curves.CurveType", 7},
      {"key 5\n", "Curves.CurveType", 5},
      {"key a\n", "Curves.CurveType", 10},
      {"key t\n", "Curves.Trigger", 1},
      {"key t\nkey t\n", "Curves.Trigger", 0},
      {"key f\n", "Curves.Frozen", 1},
      {"key f\nkey f\n", "Curves.Frozen", 0},
      {"key s\n", "ParSpontaneous", 1},
      {"key s\nkey s\n", "ParSpontaneous", 0},
      {"key m\n", "ParPediatricMode", 1},
      {"key m\nkey m\n", "ParPediatricMode", 0},
      {"key h\n", "Brightness", 1},
      {"key h\nkey d\n", "Brightness", 0},  // the demonstration starts from a reset
      {"key h\nkey d\nkey n\n", "OperatingMode", 2},
      {"key h\nkey n\n", "Brightness", 0},
  };
  for (const Case &c : cases) {
    ScriptResult r = RunScript("charkeys", std::string(RUN) + c.keys + "wait 0.1\nprint " + c.name + "\n");
    ASSERT_EQ(r.exitCode, 0) << c.keys << r.err;
    EXPECT_EQ(Value(r, c.name), c.expected) << c.keys;
  }
}

TEST(CommandKeys, BlankGivesOneBreathAndPediatricModeHalvesTheStep) {
  // Without the key the breath clock runs from the start of the run.
  ScriptResult r = RunScript("breath", std::string(RUN) +
                                           "wait 2\nprint BreathTime StepLength\nkey SPACE\nwait 0.2\n"
                                           "print BreathTime\nkey m\nwait 0.2\nprint StepLength\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_LT(Value(r, "BreathTime"), 0.5f);
  // Pediatric mode: each step spans twice the simulated time.
  ScriptResult before = RunScript("pediatric0", std::string(RUN) + "print StepLength\n");
  EXPECT_NEAR(Value(r, "StepLength"), 2 * Value(before, "StepLength"), 1e-5f);
}

TEST(CommandKeys, TwelveBrightnessPressesReturnToTheStart) {
  std::string keys;
  for (int i = 0; i < 12; i++) keys += "key h\n";
  ScriptResult r = RunScript("bright12", std::string(RUN) + "dump-screen bright0.pcx\n" + keys +
                                             "wait 0.1\nprint Brightness\ndump-screen bright12.pcx\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "Brightness"), 0);
  // The palette saved with the pictures is the same again: the basic and
  // ventilator colours, but for 17, 19 and 21, which blink with the frozen
  // curves, and 32-63, which belong to the teaching text's pictures.
  FILE *a = fopen("bright0.pcx", "rb"), *b = fopen("bright12.pcx", "rb");
  ASSERT_TRUE(a && b);
  fseek(a, -768, SEEK_END);
  fseek(b, -768, SEEK_END);
  unsigned char pa[768], pb[768];
  ASSERT_EQ(fread(pa, 1, 768, a), 768u);
  ASSERT_EQ(fread(pb, 1, 768, b), 768u);
  fclose(a);
  fclose(b);
  for (int blinking : {17, 19, 21})
    for (int k = 0; k < 3; k++) pa[blinking * 3 + k] = pb[blinking * 3 + k] = 0;
  EXPECT_EQ(memcmp(pa, pb, 32 * 3), 0);
  EXPECT_EQ(memcmp(pa + 64 * 3, pb + 64 * 3, 192 * 3), 0);
}

TEST(CommandKeys, XLeavesTheRunForTheNextChoice) {
  ScriptResult r = RunScript("leave", std::string(RUN) + "key x\nstart 9 g\nwait 0.5\nprint LanguageCode RealTime\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["LanguageCode"], "g");
  EXPECT_LT(Value(r, "RealTime"), 1.0f);  // the clock of a new run
}

// ------------------------------------------------------------ page number

TEST(CommandKeys, DigitsBetweenTwoF9AreAPageNumberNotACurvePreset) {
  ScriptResult typed = RunScript("f9open", std::string(RUN) +
                                               "key 3\nkey F9\nkey 1\nkey 2\nwait 0.1\n"
                                               "print NumberEntry EnteredNumber Curves.CurveType\n");
  ASSERT_EQ(typed.exitCode, 0) << typed.err;
  EXPECT_EQ(Value(typed, "NumberEntry"), 1);
  EXPECT_EQ(Value(typed, "EnteredNumber"), 12);
  EXPECT_EQ(Value(typed, "Curves.CurveType"), 3);
  // The second F9 shows the page typed.
  ScriptResult page = RunScript("f9page", std::string(RUN) + "key F9\nkey 1\nkey 2\nkey F9\nwait 0.1\n"
                                                             "print TextPage NumberEntry\n");
  EXPECT_EQ(Value(page, "TextPage"), 12);
  EXPECT_EQ(Value(page, "NumberEntry"), 0);
  ScriptResult closed = RunScript("f9closed", std::string(RUN) +
                                                  "key F9\nkey 5\nkey F9\nwait 0.1\n"
                                                  "print NumberEntry Curves.CurveType\nkey 5\nwait 0.1\n"
                                                  "print Curves.CurveType\n");
  ASSERT_EQ(closed.exitCode, 0) << closed.err;
  EXPECT_EQ(Value(closed, "NumberEntry"), 0);
  EXPECT_EQ(Value(closed, "Curves.CurveType"), 5);  // the last print: '5' after the entry
  EXPECT_NE(closed.out.find("Curves.CurveType 0\n"), std::string::npos) << closed.out;
  // A reset ends the entry; a page number of many digits stays bounded.
  ScriptResult reset = RunScript("f9reset", std::string(RUN) + "key F9\nkey n\nkey 4\nwait 0.1\n"
                                                               "print NumberEntry Curves.CurveType\n");
  EXPECT_EQ(Value(reset, "NumberEntry"), 0);
  EXPECT_EQ(Value(reset, "Curves.CurveType"), 4);
  std::string many = "key F9\n";
  for (int i = 0; i < 14; i++) many += "key 9\n";
  ScriptResult big = RunScript("f9big", std::string(RUN) + many + "wait 0.1\nprint EnteredNumber\n");
  EXPECT_EQ(Value(big, "EnteredNumber"), 99999);
}

// ---------------------------------------------------- keys by scan code

TEST(CommandKeys, AltKeysDumpCurvesAndScreenAndSaySo) {
  // In a folder of its own: the dumps take the first free numbers of the
  // working directory, and a second run adds to the first one's.
  ASSERT_EQ(std::system("rm -rf altkeys.dir && mkdir altkeys.dir"), 0);
  ASSERT_EQ(chdir("altkeys.dir"), 0);
  const std::string keys = std::string(RUN) + "key alt+s\nwait 0.1\nprint InfoText\n"
                                              "key alt+p\nwait 0.1\nprint InfoText\n";
  ScriptResult first = RunScript("altkeys", keys);
  ScriptResult second = RunScript("altkeys", keys);
  bool files = Exists("foto0001.pcx") && Exists("foto0002.pcx") && Exists("plot0001.dat") &&
               Exists("plot0002.dat");
  ASSERT_EQ(chdir(".."), 0);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("InfoText foto0001.pcx written\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("InfoText plot0001.dat written\n"), std::string::npos) << first.out;
  EXPECT_NE(second.out.find("InfoText foto0002.pcx written\n"), std::string::npos) << second.out;
  EXPECT_TRUE(files);
}

// A working directory that cannot be written (here: one removed under the
// running program, which stops root as well): the trainee is told.
TEST(CommandKeys, AFailedDumpIsReportedOnTheInfoLine) {
  char *here = getcwd(nullptr, 0);
  std::string dir = here;
  free(here);
  std::ofstream(dir + "/gone.pls") << RUN << "key alt+s\nwait 0.1\nprint InfoText\n"
                                           "key alt+p\nwait 0.1\nprint InfoText\n";
  std::string cmd = "mkdir -p '" + dir + "/gone' && cd '" + dir + "/gone' && rmdir '" + dir +
                    "/gone' && " PULMO_EXE " --script '" + dir + "/gone.pls' --headless >'" + dir +
                    "/gone.out' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::stringstream out;
  out << std::ifstream(dir + "/gone.out").rdbuf();
  EXPECT_NE(out.str().find("InfoText could not write foto0001.pcx\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("InfoText could not write plot0001.dat\n"), std::string::npos) << out.str();
}

TEST(CommandKeys, TeachingTextKeysAndButtonsOpenAndTurnPages) {
  struct Case {
    const char *input;   // script lines after the start
    const char *anchor;  // CurrentAnchor afterwards
    int page;            // TextPage afterwards; -1: not checked
  };
  const Case cases[] = {
      {"key alt+c\n", "Contents", -1},
      {"key alt+h\n", "Help", -1},
      {"key alt+m\n", "Model", -1},
      {"key alt+t\n", "Table", -1},
      {"key alt+m\nkey alt+i\n", "Infos", 0},
      {"click Contents\n", "Contents", -1},        // the buttons of the strip
      {"click Table\n", "Table", -1},
      {"key PGDN\nkey DOWN\n", "Infos", 2},       // page by page
      {"key PGDN\nkey PGDN\nkey PGUP\n", "Infos", 1},
      {"key PGDN\nkey PGDN\nkey UP\n", "Infos", 1},
      {"key END\nkey HOME\n", "Infos", 0},
      // Backward returns to the start page, Forward goes again.
      {"key alt+c\nkey -\n", "Contents", 0},
      {"key alt+c\nkey alt+z\n", "Contents", 0},
      {"key alt+c\nclick Backward\n", "Contents", 0},
  };
  for (const Case &c : cases) {
    ScriptResult r = RunScript("textkeys", std::string(RUN) + c.input + "wait 0.1\nprint CurrentAnchor TextPage\n");
    ASSERT_EQ(r.exitCode, 0) << c.input << r.err;
    EXPECT_EQ(r.values["CurrentAnchor"], c.anchor) << c.input;
    if (c.page >= 0) {
      EXPECT_EQ(Value(r, "TextPage"), c.page) << c.input;
    }
  }
  // Forward after Backward: the heading of "Contents" (the first line of its
  // page) in the window's second row.
  ScriptResult opened = RunScript("textkeys_c", std::string(RUN) + "key alt+c\nwait 0.1\nprint TextTop\n");
  ScriptResult forward = RunScript("textkeys_fwd", std::string(RUN) + "key alt+c\nkey -\nkey +\nwait 0.1\n"
                                                                 "print TextTop\n");
  EXPECT_EQ(Value(forward, "TextTop"), Value(opened, "TextTop") - 1);
  // End of text: the last page, that of the index letter Z.
  ScriptResult end = RunScript("textkeys_end", std::string(RUN) + "key END\nwait 0.1\nprint TextPage PageCount\n");
  EXPECT_EQ(Value(end, "TextPage"), Value(end, "PageCount") - 1);
}

TEST(CommandKeys, TeachingTextKeysLeaveTheRunGoingAndTheCurvesAlone) {
  ScriptResult r = RunScript(
      "textkeys_run", std::string(RUN) +
                          "key 4\nkey +\nkey -\nkey alt+c\nkey alt+h\nkey alt+i\nkey alt+m\nkey alt+t\n"
                          "key alt+v\nkey alt+z\nkey HOME\nkey END\nkey PGUP\nkey PGDN\nkey UP\nkey DOWN\n"
                          "key alt+1\nkey U\nkey alt+d\nwait 0.2\nprint Curves.CurveType OperatingMode SimTime\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "Curves.CurveType"), 4);  // Alt-1 is a developer's key
  EXPECT_EQ(Value(r, "OperatingMode"), 2);     // so is Alt-D
  EXPECT_GT(Value(r, "SimTime"), 1.0f);
}

TEST(CommandKeys, DeveloperModeAddsItsKeys) {
  setenv("PULMO_PROG", "1", 1);
  struct Case {
    const char *keys;
    const char *name;
    float expected;
  };
  const Case cases[] = {
      {"key alt+0\n", "Curves.CurveType", 10},
      {"key alt+1\n", "Curves.CurveType", 11},
      {"key alt+2\n", "Curves.CurveType", 12},
      {"key alt+3\n", "Curves.CurveType", 13},
      {"key alt+d\n", "OperatingMode", 1},
  };
  mkdir("out", 0755);  // where Alt-D records
  for (const Case &c : cases) {
    ScriptResult r = RunScript("devkeys", std::string(RUN) + c.keys + "wait 0.1\nprint " + c.name + "\n");
    EXPECT_EQ(Value(r, c.name), c.expected) << c.keys << r.err;
  }
  // 'U' outlines every element in colour 4: the screen changes.
  ScriptResult scheme = RunScript("scheme", std::string(RUN) + "dump-screen plain.pcx\nkey U\nwait 0.1\n"
                                                               "dump-screen scheme.pcx\n");
  unsetenv("PULMO_PROG");
  ASSERT_EQ(scheme.exitCode, 0) << scheme.err;
  std::string cmp = "cmp -s plain.pcx scheme.pcx";
  EXPECT_NE(std::system(cmp.c_str()), 0);
}

// ------------------------------------------------------------------ menus

TEST(CurveMenu, EachEntryDoesWhatItsKeyDoes) {
  constexpr int N = 18;
  struct Case {
    int entry;
    const char *name;
    float expected;
  };
  const Case cases[] = {
      {2, "Curves.CurveType", 0},  {3, "Curves.CurveType", 1},   {4, "Curves.CurveType", 2},
      {5, "Curves.CurveType", 3},  {6, "Curves.CurveType", 4},   {7, "Curves.CurveType", 5},
      {8, "Curves.CurveType", 6},  {9, "Curves.CurveType", 7},   {10, "Curves.CurveType", 8},
      {11, "Curves.CurveType", 9}, {12, "Curves.CurveType", 10}, {15, "Curves.Frozen", 1},
      {16, "Curves.Trigger", 1},   {17, "ParPediatricMode", 1},
  };
  for (const Case &c : cases) {
    ScriptResult r = RunScript("curvemenu", std::string(RUN) + "key 9\nkey k\n" + MenuEntry(c.entry, N) +
                                                "wait 0.1\nprint " + c.name + "\n");
    ASSERT_EQ(r.exitCode, 0) << c.entry << r.err;
    EXPECT_EQ(Value(r, c.name), c.expected) << "entry " << c.entry;
  }
  // Refresh (entry 14), the title, a separator and Esc choose nothing else.
  for (int entry : {0, 1, 13, 14}) {
    ScriptResult r = RunScript("curvemenu_none", std::string(RUN) + "wait 2\nkey 9\nkey k\n" +
                                                     MenuEntry(entry, N) + "wait 0.1\n"
                                                     "print Curves.CurveType BreathTime SimTime\n");
    ASSERT_EQ(r.exitCode, 0) << entry << r.err;
    EXPECT_EQ(Value(r, "Curves.CurveType"), 9) << "entry " << entry;
    EXPECT_GT(Value(r, "BreathTime"), 2.5f) << "entry " << entry << " gave a breath";
  }
  ScriptResult esc = RunScript("curvemenu_esc", std::string(RUN) + "key k\nkey ESC\nwait 0.1\nprint Curves.CurveType\n");
  EXPECT_EQ(Value(esc, "Curves.CurveType"), 0);
}

TEST(VentilatorMenu, TheFrontPanelOpensItAndEachEntryWorks) {
  constexpr int N = 8;
  const std::string open = std::string(RUN) + "click Front_Panel\n";
  ScriptResult change = RunScript("respmenu_x", open + MenuEntry(2, N) + "start 9 g\nwait 0.2\nprint LanguageCode\n");
  ASSERT_EQ(change.exitCode, 0) << change.err;
  EXPECT_EQ(change.values["LanguageCode"], "g");
  // The demonstration starts from a reset (brightness back to 0).
  ScriptResult demo = RunScript("respmenu_d", std::string(RUN) + "key h\nclick Front_Panel\n" + MenuEntry(4, N) +
                                                  "wait 0.1\nprint Brightness\n");
  EXPECT_EQ(Value(demo, "Brightness"), 0);
  ScriptResult bright = RunScript("respmenu_h", open + MenuEntry(5, N) + "wait 0.1\nprint Brightness\n");
  EXPECT_EQ(Value(bright, "Brightness"), 1);
  ScriptResult restart = RunScript("respmenu_n", open + MenuEntry(5, N) + "click Front_Panel\n" +
                                                     MenuEntry(6, N) + "wait 0.1\nprint Brightness RealTime\n");
  EXPECT_EQ(Value(restart, "Brightness"), 0);
  EXPECT_LT(Value(restart, "RealTime"), 0.5f);
  // The quit entry asks first; "No" keeps the program running.
  ScriptResult quit = RunScript("respmenu_quit", open + MenuEntry(7, N) + "key n\nwait 0.2\nprint SimTime\n");
  EXPECT_EQ(quit.exitCode, 0) << quit.err;
  EXPECT_GT(Value(quit, "SimTime"), 1.0f);
}

// ------------------------------------------------------------------- quit

TEST(Quit, AltEAsksAndOnlyYesEnds) {
  struct Case {
    const char *start;
    const char *answer;
    bool ends;
  };
  const Case cases[] = {
      {"start 9 e\n", "key n\n", false},
      {"start 9 e\n", "key ESC\n", false},
      {"start 9 e\n", "key y\n", true},
      {"start 9 g\n", "key j\n", true},  // German: "Ja" / "Nein"
      {"start 9 g\n", "key n\n", false},
      {"start 9 e\n", "click 0 0\nkey n\n", false},  // a click beside the box does nothing
  };
  ScriptResult plain = RunScript("quit_none", "start 9 e\nwait 1\nwait 0.5\nprint SimTime\n");
  for (const Case &c : cases) {
    ScriptResult r = RunScript("quit", std::string(c.start) + "wait 1\nkey alt+e\n" + c.answer +
                                           "wait 0.5\nprint SimTime\n");
    EXPECT_EQ(r.exitCode, 0) << c.answer << r.err;
    EXPECT_EQ(r.values.count("SimTime") == 0, c.ends) << c.start << c.answer << r.out;
    // Declined, the simulated time did not jump over the question.
    if (!c.ends) {
      EXPECT_NEAR(Value(r, "SimTime"), Value(plain, "SimTime"), 0.1f) << c.answer;
    }
  }
}
