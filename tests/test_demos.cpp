// The demonstrations: each source run as a script and its compiled
// recording replayed must end with the same settings (knobs, keys and
// switches, curve preset, text page); recordings and sources convert into
// each other without losing a byte; the compiler refuses what a replay
// cannot do.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "recorder.h"
#include "scripted.h"

namespace {
using Bytes = std::vector<unsigned char>;

const std::string Democ = std::string(PULMO_BINARY_DIR) + "/tools/democ";
const std::string Source = PULMO_SOURCE_DIR;

std::string ReadText(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
Bytes ReadBytes(const std::string &file) {
  std::string s = ReadText(file);
  return Bytes(s.begin(), s.end());
}

// Runs a command; its exit code, standard output and error.
struct Ran {
  int code;
  std::string out, err;
};
Ran Shell(const std::string &command, const std::string &name) {
  int status = std::system((command + " >" + name + ".out 2>" + name + ".err").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(name + ".out"), ReadText(name + ".err")};
}

std::vector<std::string> Files(const std::string &dir, const std::string &suffix) {
  std::vector<std::string> files;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        files.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Length and events of a recording, read independently of the compiler.
struct Length {
  int cs = 0, events = 0;
};
Length LengthOf(const Bytes &b) {
  Length l;
  RecordItem item;
  int time = 0;
  for (int at = 0; at < (int)b.size() && DecodeItem(b.data() + at, (int)b.size() - at, &item); at += item.length) {
    if (item.delay) {
      time += item.delay;
    } else {
      l.events++;
      l.cs = time;
    }
  }
  return l;
}

// What the demo meant to reach: every knob, key and switch of the panel
// file, the curve preset and the teaching-text page.
std::string Settings(char r, char l) {
  std::string names;
  std::istringstream pel(ReadText(Source + "/res/pel/" + r + l + ".pel"));
  std::string line;
  while (std::getline(pel, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 2 || (line[0] != 'K' && line[0] != 'S') || line[1] != ' ') continue;
    names += " " + line.substr(line.find_last_of(" \t") + 1);
  }
  return names + " CurveType TextPage CurrentAnchor NumberEntry";
}

// The source run as a script and its recording replayed (from the res/
// tree resDir, or the program's own when empty) end alike.
void ExpectReplayMatchesScript(const std::string &demo, const Bytes &recording, const std::string &resDir) {
  SCOPED_TRACE(demo);
  std::string text = ReadText(demo);
  size_t start = text.find("\nstart ");
  ASSERT_NE(start, std::string::npos);
  char r = text[start + 7], l = text[start + 9];
  std::string name = demo.substr(demo.rfind('/') + 1, 2);
  // The names the demo prints itself (its checks) are compared as well, as
  // they stand at the end.
  std::string names = Settings(r, l);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.compare(0, 6, "print ") == 0) names += line.substr(5, line.find('#') - 5);
  ScriptResult script = RunScript("script_" + name, text + "\nprint" + names + "\n");
  ASSERT_EQ(script.exitCode, 0) << script.err;
  // The print comes one hundredth after the last event, before the replay
  // begins again.
  Length length = LengthOf(recording);
  char wait[32];
  snprintf(wait, sizeof wait, "%d.%02d", (length.cs + 1) / 100, (length.cs + 1) % 100);
  ScriptResult replay = RunScript(
      "replay_" + name,
      std::string("start ") + r + " " + l + "\nkey d\nwait " + wait + "\nprint ReplayEvents OperatingMode" + names + "\n",
      resDir.empty() ? "" : "--res " + resDir);
  ASSERT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.err, "");
  EXPECT_EQ(replay.values["ReplayEvents"], std::to_string(length.events)) << "the replay reached its end";
  EXPECT_EQ(replay.values["OperatingMode"], "3") << "and had not begun again";
  int compared = 0;
  for (const auto &[key, value] : script.values) {
    if (key == "ReplayEvents" || key == "OperatingMode") continue;
    EXPECT_EQ(replay.values[key], value) << key;
    compared++;
  }
  EXPECT_GT(compared, 10);
}

// A res/ tree of the program's resources with the given recordings.
std::string ResTree(const std::string &name) {
  std::string dir = std::filesystem::current_path().string() + "/" + name;
  std::system(("rm -rf " + dir + " && mkdir -p " + dir + "/log").c_str());
  for (const char *d : {"pcx", "pal", "fnt", "pel", "txt"})
    std::system(("ln -s " + Source + "/res/" + d + " " + dir + "/" + d).c_str());
  return dir;
}

TEST(Demos, FixtureRecordingsReplayToTheSettingsTheirScriptsReach) {
  std::string res = ResTree("fixture_res");
  std::vector<std::string> demos = Files(Source + "/tests/fixtures/demo", ".demo");
  ASSERT_GE(demos.size(), 2u);
  for (const std::string &demo : demos) {
    std::string log = res + "/log/" + demo.substr(demo.rfind('/') + 1, 2) + ".log";
    Ran c = Shell(Democ + " --res " + Source + "/res " + demo + " -o " + log, "compile");
    ASSERT_EQ(c.code, 0) << c.err;
    ExpectReplayMatchesScript(demo, ReadBytes(log), res);
  }
}

// Every demos/*.demo that ships: its recording in the program replays to
// its end without an error, to the settings of its script, and lasts 140
// to 200 s.
TEST(Demos, ShippedDemonstrationsReplayToTheirScriptsSettings) {
  std::vector<std::string> demos = Files(Source + "/demos", ".demo");
  if (demos.empty()) GTEST_SKIP() << "no demos/*.demo";
  for (const std::string &demo : demos) {
    std::string log = Source + "/res/log/" + demo.substr(demo.rfind('/') + 1, 2) + ".log";
    Bytes recording = ReadBytes(log);
    ASSERT_FALSE(recording.empty()) << log;
    Length length = LengthOf(recording);
    EXPECT_GE(length.cs, 14000) << demo;
    EXPECT_LE(length.cs, 20000) << demo;
    ExpectReplayMatchesScript(demo, recording, "");
  }
}

TEST(Demos, RecordingsAndSourcesConvertWithoutLosingAByte) {
  // A recording the recorder made (developer mode, Alt-D ... Shift-D):
  // movements, a knob drag, a click, an explanation, wheel turns (one
  // longer than an item holds), keys.
  mkdir("out", 0755);
  remove("out/9e.log");
  setenv("PULMO_PROG", "1", 1);
  ScriptResult made = RunScript("recorded",
                                "start 9 e\nkey alt+d\nwait 0.5\nmove 300 400\nwait 0.3\n"
                                "drag Knob_Breaths/min 40\nclick Switch_lock_MV\nrclick Knob_PEEP\n"
                                "wheel 2\nwait 0.1\nwheel -70 shift\nwait 0.1\n"
                                "key F9 2 F9 5 PLUS\nwait 0.7\nmove 10 20\nkey D\nwait 0.1\n",
                                "");
  unsetenv("PULMO_PROG");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  Bytes recorded = ReadBytes("out/9e.log");
  std::vector<std::pair<std::string, Bytes>> cases;
  if (!recorded.empty()) cases.push_back({"made by the recorder", recorded});
  Ran c = Shell(Democ + " --res " + Source + "/res " + Source + "/tests/fixtures/demo/9e.demo -o compiled.log",
              "compile");
  ASSERT_EQ(c.code, 0) << c.err;
  cases.push_back({"compiled", ReadBytes("compiled.log")});
  ASSERT_EQ(cases.size(), 2u) << "the recorder wrote nothing";
  // And every shipped recording.
  for (const std::string &log : Files(Source + "/res/log", ".log")) cases.push_back({log, ReadBytes(log)});
  for (auto &[what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::string pair = what.size() > 6 && what.compare(what.size() - 4, 4, ".log") == 0
                           ? std::string(1, what[what.size() - 6]) + " " + what[what.size() - 5]
                           : "9 e";
    std::ofstream("round.log", std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    Ran d = Shell(Democ + " --decompile round.log " + pair + " -o round.demo", "decompile");
    ASSERT_EQ(d.code, 0) << d.err;
    Ran back = Shell(Democ + " --res " + Source + "/res round.demo -o back.log", "recompile");
    ASSERT_EQ(back.code, 0) << back.err << ReadText("round.demo");
    EXPECT_EQ(ReadBytes("back.log"), bytes);
  }
}

// The staleness check: a recording that differs from what its source
// compiles to, or has no source, fails it; a fresh one passes.
TEST(Demos, CheckFindsStaleAndOrphanedRecordings) {
  std::string root = std::filesystem::current_path().string() + "/stale_root";
  std::system(("rm -rf " + root + " && mkdir -p " + root + "/demos").c_str());
  std::string res = ResTree("stale_root/res");
  std::system(("cp " + Source + "/tests/fixtures/demo/9e.demo " + root + "/demos/").c_str());
  ASSERT_EQ(Shell(Democ + " --all " + root, "all").code, 0);
  Ran fresh = Shell(Democ + " --check " + root, "fresh");
  EXPECT_EQ(fresh.code, 0) << fresh.err;
  Bytes log = ReadBytes(res + "/log/9e.log");
  ASSERT_GT(log.size(), 10u);
  log[log.size() / 2] ^= 1;
  std::ofstream(res + "/log/9e.log", std::ios::binary).write((const char *)log.data(), (std::streamsize)log.size());
  Ran stale = Shell(Democ + " --check " + root, "stale");
  EXPECT_EQ(stale.code, 1);
  EXPECT_NE(stale.err.find("log/9e.log is stale against"), std::string::npos) << stale.err;
  ASSERT_EQ(Shell(Democ + " --all " + root, "all").code, 0);
  std::ofstream(res + "/log/3g.log") << "x";
  Ran orphan = Shell(Democ + " --check " + root, "orphan");
  EXPECT_EQ(orphan.code, 1);
  EXPECT_NE(orphan.err.find("log/3g.log has no source"), std::string::npos) << orphan.err;
}

TEST(Demos, TheCompilerRefusesWhatAReplayCannotDoNamingTheLine) {
  struct Case {
    const char *source;
    const char *message;
  };
  const Case cases[] = {
      {"start 9 e\nwait 1\nclick Knob_Nonesuch\n", "line 3: no element named Knob_Nonesuch"},
      {"start 9 e\nparam Compliance 0.05\n", "line 2: param changes the program"},
      {"start 9 e\nkey n\n", "line 2: the key runs the command \"Reset\""},
      {"start 9 e\nkey alt+e\n", "line 2: the key runs the command \"End\""},
      {"start 9 e\nclick End\n", "line 2: End runs the command \"End\""},
      {"start 9 e\npress Knob_PEEP\nwait 1\n", "line 3: the demonstration ends with a mouse button held"},
      {"start 9 e\nclick 400 100\n#! raw 10\n", "line 3: raw: the left button"},
      {"start 9 e\n#! glide fast\n", "line 2: fast is no time"},
      {"wait 1\nstart 9 e\n", "line 1: a demonstration begins with its start line"},
      {"start 9 e\nkey F99\n", "line 2: unknown key: F99"},
      {"start 9 e\nwheel 1.5\n", "line 2: wheel needs whole notches: 1.5"},
      {"start 9 e\nkey F9 3 F9\nwait 0.01\nclick Knob_PEEP\n", "line 4: wait at least 0.01 s more after the keys of line 2"},
      // Read as the runner reads it, which refuses an open quote.
      {"start 9 e\nwait 1\nclick \"Knob_PEEP\n", "line 3: unterminated quote"},
  };
  for (const Case &c : cases) {
    std::ofstream("bad.demo") << c.source;
    Ran r = Shell(Democ + " --res " + Source + "/res bad.demo -o bad.log", "bad");
    EXPECT_EQ(r.code, 2) << c.source;
    EXPECT_NE(r.err.find(std::string("bad.demo ") + c.message), std::string::npos) << c.source << r.err;
  }
}
}  // namespace
