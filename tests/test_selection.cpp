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
// Screen points of the dialog objects: list rows 12 px apart, the first
// 2 px below the list's top edge; a point 8 px into a row is on it.
std::string VentilatorEntry(int i) { return "click 100 " + std::to_string(516 + 12 * i) + "\n"; }
std::string LanguageEntry(int i) { return "click 320 " + std::to_string(516 + 12 * i) + "\n"; }
std::string LayoutEntry(int i) { return "click 100 " + std::to_string(414 + 12 * i) + "\n"; }
// Two presses of 50 ms, 50 ms apart, as a hand makes them: the library
// samples the button every 20 ms for double clicks.
std::string DoubleClick(int x, int y) {
  std::string press = "press " + std::to_string(x) + " " + std::to_string(y) + "\nwait 0.05\nrelease\n";
  return press + "wait 0.05\n" + press;
}
const char *const KEYBOARD_BUTTON = "click 170 567\n";
const char *const START_BUTTON = "click 372 567\n";
const char *const OK_BUTTON = "click 330 539\n";
const char *const CANCEL_BUTTON = "click 330 565\n";

// Layouts as the keyboard list shows them, sorted by display name.
enum { DEUTSCH, ESPANOL, FRANCAIS, ITALIANO, SCHWEIZ, UNITED_KINGDOM, UNITED_STATES };

std::string ReadFile(const std::string &path) {
  std::stringstream s;
  s << std::ifstream(path).rdbuf();
  return s.str();
}

bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Each test gets a home of its own and a configuration folder of its own
// (XDG_CONFIG_HOME), so that a chosen layout lands there; keyboard.dat is
// found beside the program.
class Selection : public testing::Test {
 protected:
  void SetUp() override {
    home = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".home";
    std::system(("rm -rf " + home).c_str());
    mkdir(home.c_str(), 0755);
    char *real = realpath(home.c_str(), nullptr);
    home = real;
    free(real);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/xdg").c_str(), 1);
    settings = home + "/xdg/pulmo/pulmo.cfg";
  }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
  // The trainee's settings as the test begins.
  void Settings(const std::string &text) {
    std::system(("mkdir -p " + home + "/xdg/pulmo").c_str());
    std::ofstream(settings) << text;
  }
  std::string Config() { return ReadFile(settings); }
  std::string home;
  std::string settings;  // where the program keeps the trainee's settings
};

// A run started with these codes: the program printed them and ended well.
bool Started(const ScriptResult &r, char ventilator, char language) {
  return r.exitCode == 0 && r.values.count("RespiratorCode") &&
         r.values.at("RespiratorCode") == std::string(1, ventilator) &&
         r.values.at("LanguageCode") == std::string(1, language);
}
}  // namespace

TEST_F(Selection, ListEntriesMapToVentilatorAndLanguageCodes) {
  struct Case {
    int ventilator, language;
    char ventilatorCode, languageCode;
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
    EXPECT_TRUE(Started(r, c.ventilatorCode, c.languageCode))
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
      {"ok", OK_BUTTON, "keyboard = us"},
      {"ok_german", LayoutEntry(DEUTSCH) + OK_BUTTON, "keyboard = de"},
      {"double_click", "wait 0.3\n" + DoubleClick(100, 414 + 12 * ITALIANO), "keyboard = it"},
      {"enter", LayoutEntry(ESPANOL) + "key ENTER\n", "keyboard = es"},
  };
  for (const Case &c : cases) {
    std::system(("rm -rf " + home + "/xdg").c_str());
    ScriptResult r = RunScript(std::string("kbd_") + c.name,
                               std::string("select\n") + KEYBOARD_BUTTON + "wait 0.2\n" + c.gestures +
                                   "wait 0.5\nprint SimTime\n");
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.values.count("SimTime"), 0u) << c.name << ": the program went on";
    EXPECT_NE(Config().find(c.stored), std::string::npos) << c.name << ": " << Config();
  }
}

// Cancel (or Esc) in the keyboard dialog returns to the selection screen
// and stores nothing, even after the selection was moved; the trainee then
// starts a run as usual.
TEST_F(Selection, KeyboardDialogCancelReturnsToTheSelectionAndStoresNothing) {
  struct Case {
    const char *name;
    std::string gestures;
  };
  const Case cases[] = {
      {"cancel", CANCEL_BUTTON},
      {"cancel_moved", LayoutEntry(ESPANOL) + CANCEL_BUTTON},
      {"esc_moved", LayoutEntry(DEUTSCH) + "key ESC\n"},
  };
  for (const Case &c : cases) {
    std::system(("rm -rf " + home + "/xdg").c_str());
    ScriptResult r = RunScript(std::string("kbd_") + c.name,
                               std::string("select\n") + VentilatorEntry(2) + KEYBOARD_BUTTON +
                                   "wait 0.2\n" + c.gestures + "wait 0.3\nprint SelectionOpen\n" +
                                   "dump-screen " + c.name + ".pcx\n" + START_BUTTON +
                                   "wait 0.5\nprint RespiratorCode SelectionOpen\n");
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.values["RespiratorCode"], "e") << c.name << ": the run chosen before the dialog";
    EXPECT_EQ(r.values["SelectionOpen"], "0") << c.name;
    EXPECT_NE(r.out.find("SelectionOpen 1\n"), std::string::npos) << c.name << ": " << r.out;
    EXPECT_FALSE(Exists(settings)) << c.name << ": " << Config();
  }
  EXPECT_FALSE(Exists(std::string(PULMO_BINARY_DIR) + "/allegro.cfg")) << "written beside the program";
}

TEST_F(Selection, ConfiguredLayoutIsPreselectedAndAnUnknownOneAdded) {
  Settings("[system]\nkeyboard = FR\n");
  ScriptResult known = RunScript("kbd_known", std::string("select\nprint KeyboardLayout\n") +
                                                  KEYBOARD_BUTTON + "wait 0.2\n" + OK_BUTTON + "wait 0.5\n");
  EXPECT_EQ(known.exitCode, 0) << known.err;
  EXPECT_EQ(known.values["KeyboardLayout"], "FR");
  EXPECT_NE(Config().find("keyboard = fr"), std::string::npos) << Config();
  EXPECT_EQ(known.out.find("Warning"), std::string::npos);

  Settings("[system]\nkeyboard = xx\n");
  ScriptResult unknown = RunScript("kbd_unknown", std::string("select\n") + KEYBOARD_BUTTON +
                                                      "wait 0.2\n" + OK_BUTTON + "wait 0.5\n");
  EXPECT_EQ(unknown.exitCode, 0) << unknown.err;
  EXPECT_NE(unknown.out.find("Warning: current keyboard, (xx), not found in keyboard.dat\n"),
            std::string::npos)
      << unknown.out;
  EXPECT_NE(Config().find("keyboard = xx"), std::string::npos) << Config();
}

// The settings live in the user's configuration folder, which the program
// creates: $XDG_CONFIG_HOME/pulmo, else ~/.config/pulmo (a relative
// XDG_CONFIG_HOME does not count). They are read at start and win over the
// library's own configuration file.
TEST_F(Selection, SettingsLiveInTheUsersConfigurationFolder) {
  struct Case {
    const char *name;
    const char *xdg;       // XDG_CONFIG_HOME below the home; nullptr: unset
    const char *absolute;  // "": as given; else the folder is home + this
    const char *file;      // where the layout lands, below the home
  };
  const Case cases[] = {
      {"xdg", "/conf", "", "conf/pulmo/pulmo.cfg"},
      {"home", nullptr, "", ".config/pulmo/pulmo.cfg"},
      {"relative", "conf", "relative", ".config/pulmo/pulmo.cfg"},
  };
  for (const Case &c : cases) {
    std::system(("rm -rf " + home + "/conf " + home + "/.config").c_str());
    if (!c.xdg) unsetenv("XDG_CONFIG_HOME");
    else if (*c.absolute) setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else setenv("XDG_CONFIG_HOME", (home + c.xdg).c_str(), 1);
    // The library's own file says "fr"; the choice goes to the settings.
    std::ofstream(home + "/.allegrorc") << "[system]\nkeyboard = fr\n";
    ScriptResult r = RunScript(std::string("where_") + c.name,
                               std::string("select\n") + KEYBOARD_BUTTON + "wait 0.2\n" +
                                   LayoutEntry(ITALIANO) + OK_BUTTON + "wait 0.5\n");
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
    EXPECT_NE(ReadFile(home + "/" + c.file).find("keyboard = it"), std::string::npos) << c.name;
    // The next start reads them.
    ScriptResult again = RunScript(std::string("where_again_") + c.name, "select\nprint KeyboardLayout\n");
    EXPECT_EQ(again.values["KeyboardLayout"], "it") << c.name;
  }
  EXPECT_FALSE(Exists(std::string(PULMO_BINARY_DIR) + "/allegro.cfg")) << "written beside the program";
}

// A settings folder that cannot be made: the choice is not stored, and the
// trainee is told where it should have gone.
TEST_F(Selection, UnwritableSettingsFolderIsReported) {
  std::ofstream(home + "/blocked") << "a file where the folder should be";
  setenv("XDG_CONFIG_HOME", (home + "/blocked").c_str(), 1);
  ScriptResult r = RunScript("blocked", std::string("select\n") + KEYBOARD_BUTTON + "wait 0.2\n" +
                                            OK_BUTTON + "wait 0.5\n");
  EXPECT_NE(r.err.find("Could not store the keyboard layout in " + home + "/blocked/pulmo/pulmo.cfg"),
            std::string::npos)
      << r.err;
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
