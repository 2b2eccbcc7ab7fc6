// The selection screen, driven through the real dialogs by scripted runs:
// the mapping of list entries to codes, the start by double click, the
// choices shown again after a run, the keyboard dialog and its
// configuration key; and the picture files against their generator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "scripted.h"

namespace {
// Screen points of the dialog objects (the library's 8 px font: list rows
// 8 px apart, the first 2 px below the list's top edge).
std::string VentilatorEntry(int i) { return "click 100 " + std::to_string(516 + 8 * i) + "\n"; }
std::string LanguageEntry(int i) { return "click 320 " + std::to_string(516 + 8 * i) + "\n"; }
std::string LayoutEntry(int i) { return "click 100 " + std::to_string(416 + 8 * i) + "\n"; }
// Two presses of 50 ms, 50 ms apart, as a hand makes them: the library
// samples the button every 20 ms for double clicks.
std::string DoubleClick(int x, int y) {
  std::string press = "press " + std::to_string(x) + " " + std::to_string(y) + "\nwait 0.05\nrelease\n";
  return press + "wait 0.05\n" + press;
}
const char *const KEYBOARD_BUTTON = "click 170 568\n";
const char *const START_BUTTON = "click 370 568\n";
const char *const OK_BUTTON = "click 272 528\n";
const char *const CANCEL_BUTTON = "click 272 553\n";

// Layouts as the keyboard list shows them, sorted by display name.
enum { DEUTSCH, ESPANOL, FRANCAIS, ITALIANO, SCHWEIZ, UNITED_KINGDOM, UNITED_STATES };

std::string ReadFile(const std::string &path) {
  std::stringstream s;
  s << std::ifstream(path).rdbuf();
  return s.str();
}

// Each test gets a home of its own whose .allegrorc is the library's
// configuration, so that a chosen layout lands there; keyboard.dat is found
// beside the program.
class Selection : public testing::Test {
 protected:
  void SetUp() override {
    home = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".home";
    mkdir(home.c_str(), 0755);
    char *real = realpath(home.c_str(), nullptr);
    home = real;
    free(real);
    std::ofstream(home + "/.allegrorc") << config;
    setenv("HOME", home.c_str(), 1);
  }
  std::string Config() { return ReadFile(home + "/.allegrorc"); }
  std::string home;
  std::string config;  // what .allegrorc holds at the start
};

// A run started with these codes: the program printed them and ended well.
bool Started(const ScriptResult &r, char respirator, char language) {
  return r.exitCode == 0 && r.values.count("RespiratorCode") &&
         r.values.at("RespiratorCode") == std::string(1, respirator) &&
         r.values.at("LanguageCode") == std::string(1, language);
}
}  // namespace

TEST_F(Selection, ListEntriesMapToVentilatorAndLanguageCodes) {
  struct Case {
    int ventilator, language;
    char respirator, languageCode;
  };
  const Case cases[] = {
      {0, 0, '9', 'g'},  // Siemens SERVO 900 C, Deutsch
      {0, 1, '9', 'e'},  // Siemens SERVO 900 C, English
      {1, 1, '3', 'e'},  // Siemens SERVO 300 A
      {2, 0, 'e', 'g'},  // Draeger EVITA-2
  };
  for (const Case &c : cases) {
    ScriptResult r = RunScript("map", "select\n" + VentilatorEntry(c.ventilator) +
                                          LanguageEntry(c.language) + "wait 0.3\n" + START_BUTTON +
                                          "wait 0.5\nprint RespiratorCode LanguageCode\n");
    EXPECT_TRUE(Started(r, c.respirator, c.languageCode))
        << "entries " << c.ventilator << "/" << c.language << ": " << r.out << r.err;
  }
}

TEST_F(Selection, StartsWithTheListsPreselectedAndOnADoubleClick) {
  // The lists start on "Siemens SERVO 300 A" and "English / Englisch".
  ScriptResult first = RunScript("preselected", "select\nprint VentilatorChoice LanguageChoice\n");
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.values["VentilatorChoice"], "1");
  EXPECT_EQ(first.values["LanguageChoice"], "1");
  // A double click on an entry starts at once, in the language selected.
  ScriptResult r = RunScript("doubleclick", "select\nwait 0.1\n" + DoubleClick(100, 516) +
                                                "wait 0.5\nprint RespiratorCode LanguageCode SelectionOpen\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["RespiratorCode"], "9");
  EXPECT_EQ(r.values["LanguageCode"], "e");
  EXPECT_EQ(r.values["SelectionOpen"], "0");
  // Two clicks far apart in time are two single clicks: nothing starts.
  ScriptResult slow = RunScript("slowclicks", "select\n" + VentilatorEntry(0) + "wait 1\n" +
                                                  VentilatorEntry(0) + "wait 0.5\nprint VentilatorChoice SelectionOpen\n");
  EXPECT_EQ(slow.values["VentilatorChoice"], "0");
  EXPECT_EQ(slow.values["SelectionOpen"], "1");
}

TEST_F(Selection, ChoicesAndPatientStayAcrossARun) {
  ScriptResult r = RunScript(
      "again", "select\n" + LanguageEntry(0) + DoubleClick(100, 516) +
                   "wait 0.5\nprint LanguageCode\nkey s\nwait 0.2\nprint ParSpontaneous\n"
                   "key x\nselect\nprint VentilatorChoice LanguageChoice ParSpontaneous\n"
                   "dump-screen again.pcx\n" +
                   START_BUTTON + "wait 0.5\nprint RespiratorCode LanguageCode ParSpontaneous\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["VentilatorChoice"], "0");
  EXPECT_EQ(r.values["LanguageChoice"], "0");
  // Printed last in the new run: the patient of the last run is kept.
  EXPECT_EQ(r.values["ParSpontaneous"], "1");
  EXPECT_EQ(r.values["RespiratorCode"], "9");
  EXPECT_EQ(r.values["LanguageCode"], "g");
}

TEST_F(Selection, TheScreenIsChosenOnNotStartedAgain) {
  ScriptResult r = RunScript("nested", "select\nstart 9 e\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

// ------------------------------------------------------------- keyboard

TEST_F(Selection, KeyboardDialogStoresTheLayoutAndEndsTheProgram) {
  struct Case {
    const char *name;
    std::string gestures;  // in the keyboard dialog
    const char *stored;
  };
  const Case cases[] = {
      // Without a configured layout "us" is preselected.
      {"cancel", CANCEL_BUTTON, "keyboard = us"},
      {"ok_german", LayoutEntry(DEUTSCH) + OK_BUTTON, "keyboard = de"},
      // Cancel after moving the selection stores it all the same.
      {"cancel_moved", LayoutEntry(ESPANOL) + CANCEL_BUTTON, "keyboard = es"},
  };
  for (const Case &c : cases) {
    std::ofstream(home + "/.allegrorc") << "";
    ScriptResult r = RunScript(std::string("kbd_") + c.name,
                               std::string("select\n") + KEYBOARD_BUTTON + "wait 0.2\n" + c.gestures +
                                   "wait 0.5\nprint SimTime\n");
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.values.count("SimTime"), 0u) << c.name << ": the program went on";
    EXPECT_NE(Config().find(c.stored), std::string::npos) << c.name << ": " << Config();
  }
}

TEST_F(Selection, ConfiguredLayoutIsPreselectedAndAnUnknownOneAdded) {
  std::ofstream(home + "/.allegrorc") << "[system]\nkeyboard = FR\n";
  ScriptResult known = RunScript("kbd_known", std::string("select\n") + KEYBOARD_BUTTON +
                                                  "wait 0.2\n" + OK_BUTTON + "wait 0.5\n");
  EXPECT_EQ(known.exitCode, 0) << known.err;
  EXPECT_NE(Config().find("keyboard = fr"), std::string::npos) << Config();
  EXPECT_EQ(known.out.find("Warning"), std::string::npos);

  std::ofstream(home + "/.allegrorc") << "[system]\nkeyboard = xx\n";
  ScriptResult unknown = RunScript("kbd_unknown", std::string("select\n") + KEYBOARD_BUTTON +
                                                      "wait 0.2\n" + CANCEL_BUTTON + "wait 0.5\n");
  EXPECT_EQ(unknown.exitCode, 0) << unknown.err;
  EXPECT_NE(unknown.out.find("Warning: current keyboard, (xx), not found in keyboard.dat\n"),
            std::string::npos)
      << unknown.out;
  EXPECT_NE(Config().find("keyboard = xx"), std::string::npos) << Config();
}

// keyboard.dat is read from beside the program, whatever the working
// directory and whatever ALLEGRO says.
TEST_F(Selection, KeyboardDatBesideTheProgramFromAnyFolder) {
  setenv("ALLEGRO", home.c_str(), 1);
  std::string script = home + "/layouts.pls";
  std::ofstream(script) << "select\nkey ESC\nprint RespiratorCode\n";
  std::string cmd = "cd / && " + std::string(PULMO_EXE) + " --script " + script +
                    " --headless > " + home + "/out.txt 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(home + "/out.txt");
  EXPECT_EQ(ReadFile(home + "/out.txt").find("keyboard.dat"), std::string::npos);
}

TEST_F(Selection, MissingKeyboardDatIsFatal) {
  // A copy of the program (its resources travel with it) in a folder
  // without keyboard.dat.
  std::string copy = home + "/pulmo";
  ASSERT_EQ(std::system(("cp " + std::string(PULMO_EXE) + " " + copy).c_str()), 0);
  std::ofstream(home + "/nokbd.pls") << "select\n";
  std::string cmd = copy + " --script " + home + "/nokbd.pls --headless > " + home + "/out.txt 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string err = ReadFile(home + "/out.txt");
  EXPECT_NE(err.find("Error reading keyboard.dat (" + home + "/keyboard.dat)"), std::string::npos) << err;
}

// ------------------------------------------------------------- pictures

TEST(SelectionArt, CommittedPicturesMatchTheirGenerator) {
  std::string dir = "selection-art";
  std::string cmd = "rm -rf " + dir + " && mkdir -p " + dir + "/pcx " + dir + "/pal && " +
                    PULMO_BINARY_DIR + "/tools/bgart " + dir;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char *file : {"pcx/bg.pcx", "pal/bg.pal", "pcx/bgpfeil.pcx"}) {
    std::string made = ReadFile(dir + "/" + file);
    std::string committed = ReadFile(std::string(PULMO_SOURCE_DIR) + "/res/" + file);
    EXPECT_FALSE(made.empty()) << file;
    EXPECT_TRUE(made == committed) << "res/" << file << " is stale: run tools/bgart res";
  }
}
