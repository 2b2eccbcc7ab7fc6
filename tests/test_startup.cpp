// The real program's outer paths, as a trainee or an author meets them:
// the resources appended to the program (from any working directory, no
// res/ tree beside it), a res/ tree given by PULMO_RES or --res, and the
// start-up errors that end the program with a message and exit code 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

struct Outcome {
  int exitCode;
  std::string out;
};

// Runs the program headless on a script from the folder `where`, standard
// output and error together.
Outcome RunIn(const std::string &where, const std::string &script, const std::string &prefix = "",
          const std::string &args = "", const std::string &exe = PULMO_EXE) {
  fs::path dir = fs::absolute(where);
  fs::create_directories(dir);
  std::ofstream(dir / "run.pls") << script;
  std::string cmd = "cd '" + dir.string() + "' && " + prefix + " '" + exe + "' " + args +
                    " --script run.pls --headless >run.out 2>&1";
  int status = std::system(cmd.c_str());
  std::stringstream s;
  s << std::ifstream(dir / "run.out").rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), s.str()};
}

// A copy of the shipped res/ tree, to be spoilt by a test.
fs::path ResCopy(const std::string &name) {
  fs::path dir = fs::absolute(name);
  fs::remove_all(dir);
  fs::copy(PULMO_SOURCE_DIR "/res", dir, fs::copy_options::recursive);
  return dir;
}

const char *const START = "start 9 e\nwait 0.5\nprint RespiratorCode InfoText\n";
}  // namespace

TEST(Startup, TheProgramCarriesItsResourcesToAnyFolder) {
  // An empty folder far from the build tree, and no resource variable.
  Outcome r = RunIn("elsewhere/deeper", START, "env -u PULMO_RES");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("RespiratorCode 9\n"), std::string::npos) << r.out;
}

TEST(Startup, AResTreeGivenByVariableOrOptionIsRead) {
  // An author's edit of the idle text shows without rebuilding.
  fs::path res = ResCopy("edited-res");
  std::string lan;
  {
    std::stringstream s;
    s << std::ifstream(res / "txt/e.lan", std::ios::binary).rdbuf();
    lan = s.str();
  }
  const std::string idle = "PULMO: right-click explains any part";
  size_t at = lan.find(idle);
  ASSERT_NE(at, std::string::npos);
  lan.replace(at, idle.size(), "EDITED IDLE TEXT");
  std::ofstream(res / "txt/e.lan", std::ios::binary) << lan;
  Outcome byVariable = RunIn("by-variable", START, "PULMO_RES='" + res.string() + "'");
  Outcome byOption = RunIn("by-option", START, "", "--res '" + res.string() + "'");
  Outcome shipped = RunIn("shipped", START, "env -u PULMO_RES");
  for (const Outcome *r : {&byVariable, &byOption}) {
    ASSERT_EQ(r->exitCode, 0) << r->out;
    EXPECT_NE(r->out.find("InfoText EDITED IDLE TEXT\n"), std::string::npos) << r->out;
  }
  EXPECT_NE(shipped.out.find("InfoText " + idle + "\n"), std::string::npos) << shipped.out;
}

// Each spoilt tree ends the program with exit code 1 and a message that
// names what is wrong, before any run starts.
TEST(Startup, BrokenResourcesEndTheProgramWithAMessage) {
  struct Case {
    const char *name;
    const char *spoil;    // shell commands run in the copy
    const char *message;  // part of what the program says
  };
  const Case cases[] = {
      {"missing", "rm pel/9e.pel", "9E_PEL"},
      {"not-8-bit", "convert pcx/9.pcx -type TrueColor pcx/9.pcx", "9_PCX"},
      {"two-of-a-name", "cp txt/9.ftx pel/9.ftx", "9_FTX"},
  };
  for (const Case &c : cases) {
    fs::path res = ResCopy(std::string("spoilt-") + c.name);
    ASSERT_EQ(std::system(("cd '" + res.string() + "' && " + c.spoil).c_str()), 0) << c.name;
    Outcome r = RunIn(std::string("run-") + c.name, START, "", "--res '" + res.string() + "'");
    EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    EXPECT_EQ(r.out.find("RespiratorCode"), std::string::npos) << c.name << ": no run starts";
  }
}

TEST(Startup, AProgramWithABrokenTrailerSaysSo) {
  // The last bytes of the program point to the appended resources; spoilt,
  // the program's own reader must refuse them rather than read elsewhere.
  fs::path copy = fs::absolute("broken-pulmo");
  fs::copy_file(PULMO_EXE, copy, fs::copy_options::overwrite_existing);
  {
    std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-8, std::ios::end);
    f.write("XXXXXXXX", 8);
  }
  Outcome r = RunIn("broken-trailer", START, "env -u PULMO_RES", "", copy.string());
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("res.dat"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("RespiratorCode"), std::string::npos) << r.out;
}
