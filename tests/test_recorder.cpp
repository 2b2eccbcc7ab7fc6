// The recorder and the player: the byte format, a recorded run replayed
// event for event at the same hundredths, and recordings that end early
// or are cut off.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "platform.h"
#include "registry.h"
#include "scripted.h"
#include "recorder.h"
#include "run_state.h"
#include "input_poll.h"
#include "timing.h"

namespace {
using Bytes = std::vector<unsigned char>;

TEST(RecordFormat, DelaysAndEventsAreWrittenAsTheFormatSays) {
  struct Case {
    int delay;
    Bytes bytes;
  };
  const Case delays[] = {
      {0, {}}, {1, {0x81}}, {100, {0xE4}}, {126, {0xFE}}, {127, {0xFF}},
      {254, {0xFF, 0xFF}}, {300, {0xFF, 0xFF, 0xAE}},
  };
  for (const Case &c : delays) {
    unsigned char out[16];
    int n = EncodeDelay(c.delay, out);
    EXPECT_EQ(Bytes(out, out + n), c.bytes) << "delay " << c.delay;
  }
  struct Event {
    int flags, x, y, key;
    Bytes bytes;
  };
  const Event events[] = {
      {EV_MOVE, 799, 565, 0, {0x0E, 0x1F, 0x35}},
      {EV_MOVE, 1023, 767, 0, {0x0E, 0xFF, 0xFF}},
      {EV_MOVE, 5, 300, 0, {0x01, 0x05, 0x2C}},
      {EV_KEY, 0, 0, 55 << 8, {0x70, 0x37, 0x00}},   // F9
      {EV_KEY, 0, 0, 32 << 8 | '5', {0x70, 0x20, 0x35}},
      {EV_LEFT_DOWN, 0, 0, 0, {0x10}}, {EV_LEFT_UP, 0, 0, 0, {0x20}},
      {EV_MIDDLE_DOWN, 0, 0, 0, {0x30}}, {EV_MIDDLE_UP, 0, 0, 0, {0x40}},
      {EV_RIGHT_DOWN, 0, 0, 0, {0x50}}, {EV_RIGHT_UP, 0, 0, 0, {0x60}},
      {EV_LEFT_DOWN | EV_RIGHT_UP, 0, 0, 0, {0x80}},
      // Wheel turns: key items with the scan code 0xFF, Shift in bit 7 and
      // the notches in seven bits of two's complement.
      {EV_WHEEL, 0, 0, WheelKeyCode(2, false), {0x70, 0xFF, 0x02}},
      {EV_WHEEL, 0, 0, WheelKeyCode(-3, true), {0x70, 0xFF, 0xFD}},
      {EV_WHEEL, 0, 0, WheelKeyCode(-64, false), {0x70, 0xFF, 0x40}},
      {EV_WHEEL, 0, 0, WheelKeyCode(63, true), {0x70, 0xFF, 0xBF}},
  };
  for (const Event &e : events) {
    unsigned char out[RECORD_ITEM_MAX];
    int n = EncodeEvent(e.flags, e.x, e.y, e.key, out);
    EXPECT_EQ(Bytes(out, out + n), e.bytes) << "flags " << e.flags;
    RecordItem item;
    ASSERT_TRUE(DecodeItem(out, n, &item));
    EXPECT_EQ(item.length, n);
    EXPECT_EQ(item.flags, e.bytes[0] == 0x80 ? 0 : e.flags);
    if (e.flags == EV_MOVE) {
      EXPECT_EQ(std::make_pair(item.x, item.y), std::make_pair(e.x, e.y));
    }
    if (e.flags == EV_KEY) {
      EXPECT_EQ(item.key, e.key);
    }
    if (e.flags == EV_WHEEL) {
      int low = e.key & 0xFF;
      EXPECT_EQ(item.notches, (low & 0x40 ? -128 : 0) + (low & 0x7F)) << "flags " << e.flags;
      EXPECT_EQ(item.shift, (low & 0x80) != 0);
    }
  }
  // A longer turn goes in parts of at most 63 (up) or 64 (down) notches.
  EXPECT_EQ(WheelPart(200), 63);
  EXPECT_EQ(WheelPart(-200), -64);
  EXPECT_EQ(WheelPart(-5), -5);
}

// What the main loop sees in one pass.
struct Seen {
  int cs, flags, x, y, key;
  bool operator==(const Seen &o) const {
    return cs == o.cs && flags == o.flags && (flags != EV_MOVE || (x == o.x && y == o.y)) &&
           (flags != EV_KEY || key == o.key);
  }
};
std::ostream &operator<<(std::ostream &os, const Seen &s) {
  return os << "{" << s.cs << " cs, flags " << s.flags << ", " << s.x << "/" << s.y << ", key " << s.key
            << "}";
}

class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform.headless = true;
    TimingInit();
    UseVentilator('9');
    LanguageCode = 'e';
    ReplayFromBytes(nullptr, 0);
  }
  void TearDown() override {
    ReplayFromBytes(nullptr, 0);
    OperatingMode = 2;
  }
  // One pass: the poll saw nothing (or the given event), then the step.
  static void Pass(void (*step)(), const Seen *event) {
    EventFlags = 0;
    if (event) {
      EventFlags = event->flags;
      MouseX = event->x;
      MouseY = event->y;
      LastKey = event->key;
    }
    step();
    PlatformAdvanceVirtualClock(10);  // one hundredth a pass
  }
  // Replays bytes until the player hands over or `passes` passes are over;
  // returns what each pass delivered, times counted from the first pass.
  static std::vector<Seen> Replay(const Bytes &bytes, int passes) {
    static const unsigned char none = 0;  // an empty recording, not "no recording"
    ReplayFromBytes(bytes.empty() ? &none : bytes.data(), (int)bytes.size());
    ResetRecorder();
    OperatingMode = 3;
    int start = ProgramCentiseconds();
    std::vector<Seen> seen;
    for (int i = 0; i < passes && OperatingMode == 3; i++) {
      int now = ProgramCentiseconds() - start;
      Pass(ReplayStep, nullptr);
      if (EventFlags) seen.push_back({now, EventFlags, MouseX, MouseY, LastKey});
    }
    return seen;
  }
};

TEST_F(Recorder, ARecordedRunReplaysTheSameEventsAtTheSameHundredths) {
  mkdir("out", 0755);
  // Long delays (over 127 and over 254 hundredths), coordinates above 255
  // on a 1024-wide screen, every button, keys with and without character.
  const std::vector<Seen> run = {
      {3, EV_MOVE, 1000, 700, 0},   {4, EV_MOVE, 256, 511, 0},  {130, EV_LEFT_DOWN, 0, 0, 0},
      {131, EV_MOVE, 300, 511, 0},  {458, EV_LEFT_UP, 0, 0, 0}, {459, EV_RIGHT_DOWN, 0, 0, 0},
      {600, EV_RIGHT_UP, 0, 0, 0},  {601, EV_MIDDLE_DOWN, 0, 0, 0}, {602, EV_MIDDLE_UP, 0, 0, 0},
      {1885, EV_KEY, 0, 0, 55 << 8}, {1886, EV_KEY, 0, 0, 32 << 8 | '5'}, {1900, EV_MOVE, 1023, 767, 0},
  };
  ResetRecorder();
  OperatingMode = 1;
  size_t next = 0;
  for (int cs = 0; next < run.size(); cs++) {
    const Seen *e = run[next].cs == cs ? &run[next++] : nullptr;
    Pass(RecordStep, e);
  }
  Seen shiftD{0, EV_KEY, 0, 0, 32 << 8 | 'D'};
  Pass(RecordStep, &shiftD);
  EXPECT_EQ(OperatingMode, 2) << "Shift-D ends the recording";

  std::ifstream in("out/9e.log", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  // 1885 - 602 = 1283 hundredths: ten 0xFF and 0x80 + 13.
  Bytes longDelay(10, 0xFF);
  longDelay.push_back(0x80 + 13);
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), longDelay.begin(), longDelay.end()), bytes.end());

  std::vector<Seen> seen = Replay(bytes, 3000);
  std::vector<Seen> expected = run;
  expected.push_back({1901, EV_KEY, 0, 0, 'd'});  // and it begins again
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(OperatingMode, 2);
}

TEST_F(Recorder, ShortAndCutOffRecordingsEndWithoutReadingPastTheirEnd) {
  struct Case {
    const char *what;
    Bytes bytes;
    std::vector<Seen> seen;
    int modeAfter;  // 3: still waiting for the trainee
  };
  const Seen restart{0, EV_KEY, 0, 0, 'd'};
  const Case cases[] = {
      {"empty", {}, {}, 3},
      {"only a delay", {0xFF}, {}, 3},
      {"a move cut off", {0x85, 0x0E, 0x1F}, {}, 3},
      {"a key cut off", {0x70, 0x37}, {}, 3},
      {"a click, then a move cut off", {0x10, 0x83, 0x02}, {{0, EV_LEFT_DOWN, 0, 0, 0}, {3, 0, 0, 0, 0}}, 2},
      {"a click, then a delay", {0x10, 0x85}, {{0, EV_LEFT_DOWN, 0, 0, 0}, {5, 0, 0, 0, 0}}, 2},
      {"a click", {0x10}, {{0, EV_LEFT_DOWN, 0, 0, 0}, {1, 0, 0, 0, 0}}, 2},
  };
  for (const Case &c : cases) {
    std::vector<Seen> seen = Replay(c.bytes, 500);
    std::vector<Seen> expected = c.seen;
    // The last entry of an ending case is the restart, at its time.
    if (!expected.empty()) {
      Seen r = restart;
      r.cs = expected.back().cs;
      expected.back() = r;
    }
    EXPECT_EQ(seen, expected) << c.what;
    EXPECT_EQ(OperatingMode, c.modeAfter) << c.what;
  }
}

TEST_F(Recorder, RealMovesDoNotDisturbTheReplayAndAClickEndsIt) {
  const Bytes bytes = {0xFF, 0x0E, 0x1F, 0x35, 0xFF, 0x10};
  ReplayFromBytes(bytes.data(), (int)bytes.size());
  ResetRecorder();
  OperatingMode = 3;
  Seen move{0, EV_MOVE, 5, 5, 0};
  int moves = 0;
  for (int i = 0; i < 200; i++) {
    Pass(ReplayStep, &move);
    if (EventFlags == EV_MOVE) {
      moves++;
      EXPECT_EQ(std::make_pair(MouseX, MouseY), std::make_pair(799, 565)) << "pass " << i;
    }
  }
  EXPECT_EQ(moves, 1);
  Seen click{0, EV_LEFT_DOWN, 5, 5, 0};
  Pass(ReplayStep, &click);
  EXPECT_EQ(OperatingMode, 2);
  EXPECT_EQ(EventFlags, EV_LEFT_DOWN) << "the trainee's click takes effect";
  // So does a turn of the wheel, which would otherwise turn the knob under
  // the replay's pointer.
  ResetRecorder();
  OperatingMode = 3;
  Seen wheel{0, EV_WHEEL, 5, 5, 0};
  Pass(ReplayStep, &wheel);
  EXPECT_EQ(OperatingMode, 2);
  EXPECT_EQ(EventFlags, EV_WHEEL);
}

// The whole program: a run recorded with Alt-D ... Shift-D, packed as the
// ventilator's demonstration and replayed, reaches the same settings at
// the same moment; at its end the demonstration begins again.
TEST(RecordAndReplay, TheProgramReplaysARecordedRunToTheSameState) {
  mkdir("out", 0755);
  remove("out/9e.log");
  setenv("PULMO_PROG", "1", 1);
  const char *observed = "Knob_insp._MV Knob_PEEP CurveType TextPage";
  ScriptResult rec = RunScript("record_run", std::string(R"(start 9 e
key alt+D
wait 1
drag Knob_insp._MV 100
wait 1
move Knob_PEEP
wheel 3
wait 0.2
wheel -1 shift
wait 1.5
key F9 5 F9
key 3
rclick Knob_insp._MV
wait 1
print RecordTime OperatingMode )") + observed + R"(
wait 1
move 700 500
wait 0.3
key D
wait 0.2
print OperatingMode
quit
)");
  unsetenv("PULMO_PROG");
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  EXPECT_EQ(rec.values["OperatingMode"], "2") << "Shift-D ended the recording";
  int atCs = std::atoi(rec.values["RecordTime"].c_str());
  ASSERT_GT(atCs, 300);

  // A res/ tree of the shipped resources with the recording as 9E_LOG.
  system("rm -rf replay_res && mkdir -p replay_res/log && cp out/9e.log replay_res/log/9e.log");
  for (const char *folder : {"pcx", "pal", "fnt", "pel", "txt"})
    ASSERT_EQ(symlink((std::string(PULMO_SOURCE_DIR) + "/res/" + folder).c_str(),
                      (std::string("replay_res/") + folder).c_str()),
              0);
  char wait[32];
  snprintf(wait, sizeof wait, "%.2f", atCs / 100.0);
  ScriptResult play = RunScript("replay_run", std::string("start 9 e\nkey d\nwait ") + wait +
                                                  "\nprint RecordTime OperatingMode " + observed +
                                                  "\nwait 4\nprint OperatingMode RecordTime\nquit\n",
                                "--res replay_res");
  ASSERT_EQ(play.exitCode, 0) << play.err;
  size_t mid = play.out.find("RecordTime ");
  ASSERT_NE(mid, std::string::npos) << play.out;
  EXPECT_NEAR(std::atoi(play.out.c_str() + mid + 11), atCs, 2) << "the same moment of the run";
  EXPECT_NE(rec.values["Knob_PEEP"], "0") << "the wheel turned PEEP up";
  for (const char *name : {"Knob_insp._MV", "Knob_PEEP", "CurveType", "TextPage"}) {
    std::string line = std::string(name) + " " + rec.values[name];
    EXPECT_NE(play.out.find(line), std::string::npos) << line << " in\n" << play.out;
  }
  EXPECT_NE(play.out.find("OperatingMode 3"), std::string::npos) << play.out;
  // Four seconds on, the demonstration has begun again from the start.
  EXPECT_EQ(play.values["OperatingMode"], "3");
  EXPECT_LT(std::atoi(play.values["RecordTime"].c_str()), 400);
}

// A ventilator without a demonstration says so and goes on normally.
TEST(RecordAndReplay, AMissingDemonstrationIsNamedOnTheInfoLine) {
  system("rm -rf nodemo_res && mkdir -p nodemo_res");
  for (const char *folder : {"pcx", "pal", "fnt", "pel", "txt"})
    ASSERT_EQ(symlink((std::string(PULMO_SOURCE_DIR) + "/res/" + folder).c_str(),
                      (std::string("nodemo_res/") + folder).c_str()),
              0);
  ScriptResult r = RunScript("no_demo", "start 9 g\nkey d\nwait 0.5\nprint OperatingMode InfoText\nquit\n",
                             "--res nodemo_res");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.values["OperatingMode"], "2");
  EXPECT_NE(r.values["InfoText"].find("keine Demonstrationsaufzeichnung (9G_LOG)"), std::string::npos) << r.out;
}

// Without the folder "out" the recording cannot be written: the program
// stops with the message, rather than record into nothing.
TEST(RecordAndReplay, ARecordingThatCannotBeWrittenStopsWithItsName) {
  system("rm -rf out");
  setenv("PULMO_PROG", "1", 1);
  ScriptResult r = RunScript("no_out", "start 9 g\nkey alt+D\nwait 0.2\nquit\n");
  unsetenv("PULMO_PROG");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Error writing out/9g.log"), std::string::npos) << r.err;
}
}  // namespace
