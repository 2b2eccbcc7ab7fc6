// The input poll's event rules, and whole scripted runs of the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "platform.h"
#include "scripted.h"
#include "input_poll.h"

namespace {
// Starts each poll test from the same known input: no waiting keys, all buttons up and the pointer
// at (100, 100). The tests change the virtual input, call PollInput() and read the globals it
// fills.
class Poll : public testing::Test {
 protected:
  void SetUp() override {
    Platform.headless = true;
    PlatformClearKeyBuffer();
    PlatformSetVirtualMouse(100, 100, 0);
    // Two polls are needed to settle the state. If the test before left a button down, the first
    // poll reports its release and does not yet take over the position; the second one does.
    PollInput();
    PollInput();
  }
  // The button argument is a bit mask of everything held (1 is left, 2 and 4 the other two), so
  // each call replaces the whole state and 0 releases all buttons.
  void Mouse(int x, int y, int b) { PlatformSetVirtualMouse(x, y, b); }
};
}  // namespace

// A poll compares the buttons as they are now with those of the poll before. Here both are 0, so a
// click shorter than the poll interval leaves no trace.
TEST_F(Poll, PressAndReleaseBetweenPollsGiveNoEvent) {
  Mouse(100, 100, 1);
  Mouse(100, 100, 0);
  PollInput();
  EXPECT_EQ(EventFlags, 0);
}

TEST_F(Poll, HeldButtonGivesDownOnceAndUpAfterRelease) {
  Mouse(100, 100, 1);
  PollInput();
  EXPECT_EQ(EventFlags, EV_LEFT_DOWN);
  PollInput();
  EXPECT_EQ(EventFlags, 0);
  Mouse(100, 100, 0);
  PollInput();
  EXPECT_EQ(EventFlags, EV_LEFT_UP);
  // Two buttons that change between the same two polls are reported together, as bits of one
  // EventFlags value.
  Mouse(100, 100, 2 | 4);
  PollInput();
  EXPECT_EQ(EventFlags, EV_RIGHT_DOWN | EV_MIDDLE_DOWN);
  Mouse(100, 100, 0);
  PollInput();
  EXPECT_EQ(EventFlags, EV_RIGHT_UP | EV_MIDDLE_UP);
}

TEST_F(Poll, MoveWithAButtonChangeIsNotReportedUntilTheNextMove) {
  Mouse(150, 120, 1);
  PollInput();
  EXPECT_EQ(EventFlags, EV_LEFT_DOWN);
  EXPECT_EQ(MouseX, 100);  // the position is not taken over in this poll
  // The mouse is not touched again here: this poll finds the buttons unchanged and reports the
  // move from (100, 100) that the last one held back.
  PollInput();
  EXPECT_EQ(EventFlags, EV_MOVE);
  EXPECT_EQ(MouseX, 150);
  EXPECT_EQ(MouseY, 120);
}

TEST_F(Poll, KeyWaitsWhileAMouseEventIsPending) {
  // The key code sits above the low byte, which holds the character. The key is pushed before the
  // button changes, yet the mouse event is reported first and the key stays in the buffer for the
  // next poll.
  PlatformPushKey(KEY_A << 8 | 'a');
  Mouse(100, 100, 1);
  PollInput();
  EXPECT_EQ(EventFlags, EV_LEFT_DOWN);
  PollInput();
  EXPECT_EQ(EventFlags, EV_KEY);
  EXPECT_EQ(LastKey, KEY_A << 8 | 'a');
}

// ------------------------------------------------------------ scripted runs

TEST(ScriptedRun, WaitsOnTheVirtualClockAndPrintsNamedValues) {
  // Real time around the whole run. A wait that really slept would take 10 s and break the 1 s
  // limit below.
  auto t0 = std::chrono::steady_clock::now();
  ScriptResult r = RunScript("waits", "start 9 e\nwait 10\nprint SimTime RealTime RespiratorCode\n");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NEAR(std::stof(r.values["RealTime"]), 10.0, 0.05);
  // The simulation runs at its default speed, 1.4 times real time.
  EXPECT_NEAR(std::stof(r.values["SimTime"]), 14.0, 0.2);
  EXPECT_EQ(r.values["RespiratorCode"], "9");
  EXPECT_LT(seconds, 1.0) << "10 simulated seconds should run in well under a second";
}

TEST(ScriptedRun, SameScriptSameResult) {
  const char *script = "start 9 g\nwait 3.3\nkey F9\nwait 0.5\nprint SimTime CycleTime LanguageCode\n";
  ScriptResult a = RunScript("determinism-a", script);
  ScriptResult b = RunScript("determinism-b", script);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  // The raw output is compared, not parsed numbers, so a difference in the last printed digit
  // fails too.
  EXPECT_EQ(a.out, b.out);
}

TEST(ScriptedRun, DumpsTheScreenAsAPicture) {
  // Removes the picture of an earlier run, which would otherwise satisfy the checks below even if
  // nothing was written.
  std::remove("shot.pcx");
  ScriptResult r = RunScript("dump", "start 9 e\nwait 0.1\ndump-screen shot.pcx\nquit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream f("shot.pcx", std::ios::binary);
  ASSERT_TRUE(f.good());
  EXPECT_EQ(f.get(), 10);  // PCX signature
}

TEST(ScriptedRun, ErrorsNameTheLineAndExitWithTwo) {
  struct Case { const char *script, *message; };
  const Case cases[] = {
      {"start 9 e\nwait x\n", "line 2: not a number: x"},
      {"start 9 e\n\n# c\nfly away\n", "line 4: unknown command: fly"},
      {"start 4 e\n", "line 1: unknown ventilator: 4"},
      {"start 9 e\nkey NOSUCHKEY\n", "line 2: unknown key: NOSUCHKEY"},
      {"wait 1\n", "line 1: wait needs a running ventilator"},
      {"start 9 e\nprint NoSuchValue\n", "line 2: unknown name: NoSuchValue"},
      {"start 9 e\nprint \"unclosed\n", "line 2: unterminated quote"},
  };
  int i = 0;
  for (const Case &c : cases) {
    ScriptResult r = RunScript("error" + std::to_string(i++), c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    // The message may stand anywhere in the error output, so the tables can give just its telling
    // part.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Every number of a script is finite and in range, waits and holds end
// within 24 hours, and a line holds no control bytes: the whole script is
// checked before it runs, so a bad line late in a long scenario is found at
// once.
TEST(ScriptedRun, BadNumbersAndBytesAreRefusedBeforeTheRun) {
  // The script is a std::string because one case holds a zero byte, at which a C string would end.
  // That case passes its length explicitly: 10 + 9 + 1 + 5 + 5 = 30 characters. Update the count
  // when editing the text.
  struct Case { std::string script; const char *message; };
  const Case cases[] = {
      {"start 9 e\nwait 1e9\n", "line 2: wait of 1e9 s is longer than 24 hours (86400 s)"},
      {"start 9 e\nwait 86400.5\n", "line 2: wait of 86400.5 s is longer than 24 hours"},
      {"start 9 e\nwait inf\n", "line 2: not a number: inf"},
      {"start 9 e\nwait nan\n", "line 2: not a number: nan"},
      {"start 9 e\nwait 1e999\n", "line 2: not a finite number: 1e999"},
      {"start 9 e\nwait -1\n", "line 2: negative wait"},
      {"start 9 e\nhold Knob_PEEP 1e9\n", "line 2: hold of 1e9 s is longer than 24 hours"},
      {"start 9 e\nhold 10 10 nan\n", "line 2: not a number: nan"},
      {"start 9 e\nmove -2147483000 5\n", "line 2: x -2147483000 outside -10000..10000"},
      {"start 9 e\nclick 5 nan\n", "line 2: not a number: nan"},
      {"start 9 e\ndrag Knob_PEEP 1e10\n", "line 2: movement 1e10 outside"},
      {"start 9 e\nparam \"compliance left lung\" nan\n", "line 2: not a number: nan"},
      {"start 9 e\nparam \"simulation speed\" -nan\n", "line 2: not a number: -nan"},
      {"start 9 e\nset Knob_PEEP nan\n", "line 2: not a number: nan"},
      {"start 9 e\nset Knob_PEEP 1e30\n", "line 2: value 1e30 outside"},
      {std::string("start 9 e\nprint Sim\0Time\nquit\n", 30), "line 2: control byte 0x00 in the line"},
      {"start 9 e\nwait 1\x1b\n", "line 2: control byte 0x1B in the line"},
      // found before the hour of waiting runs
      {"start 9 e\nwait 3600\nwait 2 3\nclick 1 nan\n", "line 4: not a number: nan"},
  };
  int i = 0;
  for (const Case &c : cases) {
    // Timed per case, so that a script which runs its long wait before reporting the error fails
    // even with the right message.
    auto t0 = std::chrono::steady_clock::now();
    ScriptResult r = RunScript("bad-number" + std::to_string(i++), c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20)) << c.script;
  }
}

// A point far off the screen is kept on it, as the real mouse is.
TEST(ScriptedRun, MouseBeyondTheScreenStaysOnIt) {
  // These coordinates lie within the accepted -10000..10000, so the script passes the check before
  // the run and the points really reach the mouse handling. The final print shows that the run got
  // past both.
  ScriptResult r = RunScript("far-mouse", "start 9 e\nmove 9999 -9999\nwait 0.1\nclick -10000 10000\n"
                                          "wait 0.1\nprint ScreenW\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["ScreenW"], "800");
}

TEST(CommandLine, BadOptionsAreRefused) {
  struct Case { const char *args, *message; };
  const Case cases[] = {
      {"--frobnicate", "unknown option or missing value: --frobnicate"},
      {"--headless", "--headless needs --script FILE"},
      {"--script /nonexistent/x.pls", "cannot open script /nonexistent/x.pls"},
      {"--script", "unknown option or missing value: --script"},
  };
  for (const Case &c : cases) {
    // The shell splits the arguments, so one string can hold an option and its value. The
    // redirection empties cmdline.err for each case, so no message of the case before is read.
    std::string cmd = std::string(PULMO_EXE) + " " + c.args + " >/dev/null 2>cmdline.err";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, from which the exit code must be extracted.
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.args;
    std::stringstream err;
    // The temporary file stream lives until the end of this statement, long enough for its buffer
    // to be copied. An empty file leaves an empty string, and the search below then fails.
    err << std::ifstream("cmdline.err").rdbuf();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

TEST(CommandLine, NoDisplaySaysHowToRunHeadless) {
  // DISPLAY is removed for the child process only, so the result is the same from a desktop
  // session. The exit code is 1 here, against 2 for bad options.
  std::string cmd = "env -u DISPLAY " + std::string(PULMO_EXE) + " >/dev/null 2>nodisplay.err";
  int status = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::stringstream err;
  err << std::ifstream("nodisplay.err").rdbuf();
  EXPECT_NE(err.str().find("--headless"), std::string::npos) << err.str();
}
