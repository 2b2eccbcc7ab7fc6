// The resource packer, checked by Allegro's own datafile loader: every object
// of a packed tree must load with its source's name, bytes or pixels, and the
// executable with the datafile appended must be readable as "#".
#include <allegro.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

const std::string DATPACK = PULMO_BINARY_DIR "/tools/datpack";
const std::string MINI = PULMO_SOURCE_DIR "/tests/fixtures/res-mini";

void StartAllegro() {
  static bool started = false;
  if (started) return;
  ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
  set_color_depth(8);
  set_color_conversion(COLORCONV_NONE);
  started = true;
}

Bytes ReadBytes(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

unsigned BigEndian32(const unsigned char *p) {
  return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

struct DatpackRun {
  int exitCode;
  std::string err;
};

// Runs datpack with the arguments; stderr is kept per test.
DatpackRun Datpack(const std::string &args) {
  std::string errFile = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                        ".err";
  int status = std::system((DATPACK + " " + args + " >/dev/null 2>" + errFile).c_str());
  std::stringstream err;
  err << std::ifstream(errFile).rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), err.str()};
}

// A fresh empty folder named after the test, in the working directory.
std::string ScratchDir() {
  std::string dir = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    ".tree";
  EXPECT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str()), 0);
  return dir;
}

// The files of a res/ tree that must become objects, as "folder/file".
std::vector<std::string> ObjectFiles(const std::string &resDir) {
  std::vector<std::string> files;
  for (const char *folder : {"pcx", "pal", "fnt", "pel", "txt", "log"}) {
    DIR *d = opendir((resDir + "/" + folder).c_str());
    if (!d) continue;
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.' && strcasecmp(e->d_name, "README") != 0)
        files.push_back(std::string(folder) + "/" + e->d_name);
    closedir(d);
  }
  return files;
}

std::string NameOf(const std::string &file) {
  char name[256];
  ResourceNameOfFile(file.c_str(), name, sizeof name);
  return name;
}

DATAFILE *FindObject(DATAFILE *dat, const std::string &name) {
  for (DATAFILE *d = dat; d->type != DAT_END; d++)
    if (name == get_datafile_property(d, DAT_NAME)) return d;
  return nullptr;
}

// Every object file of resDir is in dat under its name and origin, with
// identical bytes or pixels; dat holds nothing else, sorted by name.
void ExpectDatafileHoldsTree(DATAFILE *dat, const std::string &resDir) {
  ASSERT_NE(dat, nullptr);
  std::vector<std::string> files = ObjectFiles(resDir);
  int count = 0;
  std::string previous;
  for (DATAFILE *d = dat; d->type != DAT_END; d++, count++) {
    std::string name = get_datafile_property(d, DAT_NAME);
    EXPECT_LT(previous, name) << "objects out of order";
    previous = name;
  }
  EXPECT_EQ(count, (int)files.size());
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    DATAFILE *d = FindObject(dat, NameOf(file));
    ASSERT_NE(d, nullptr) << NameOf(file) << " missing";
    EXPECT_EQ(file, get_datafile_property(d, DAT_ID('O', 'R', 'I', 'G')));
    std::string path = resDir + "/" + file;
    if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".pcx") == 0) {
      ASSERT_EQ(d->type, DAT_BITMAP);
      PALETTE pal;
      BITMAP *src = load_pcx(path.c_str(), pal);
      ASSERT_NE(src, nullptr);
      BITMAP *got = (BITMAP *)d->dat;
      EXPECT_EQ(bitmap_color_depth(got), 8);
      ASSERT_EQ(got->w, src->w);
      ASSERT_EQ(got->h, src->h);
      int differing = 0;
      for (int y = 0; y < src->h; y++)
        differing += memcmp(got->line[y], src->line[y], src->w) != 0;
      EXPECT_EQ(differing, 0) << "rows with other pixels";
      destroy_bitmap(src);
    } else {
      ASSERT_EQ(d->type, DAT_DATA);
      Bytes want = ReadBytes(path);
      ASSERT_EQ(d->size, (long)want.size());
      EXPECT_TRUE(want.empty() || memcmp(d->dat, want.data(), want.size()) == 0);
    }
  }
}

// ---------------------------------------------------------------------------

TEST(DatpackPack, FixtureTreeLoadsWithAllegroUnchanged) {
  StartAllegro();
  // The notes that must not become objects are part of the fixture.
  ASSERT_EQ(access((MINI + "/txt/README").c_str(), F_OK), 0);
  ASSERT_EQ(access((MINI + "/txt/.notes").c_str(), F_OK), 0);
  ASSERT_EQ(Datpack(MINI + " mini.dat").exitCode, 0);
  DATAFILE *dat = load_datafile("mini.dat");
  ASSERT_NE(dat, nullptr);
  // The naming rule spelled out: upper case, every dot an underscore;
  // README and dotfiles left out; strcmp order.
  std::vector<std::string> names;
  for (DATAFILE *d = dat; d->type != DAT_END; d++)
    names.push_back(get_datafile_property(d, DAT_NAME));
  EXPECT_EQ(names, (std::vector<std::string>{"A_B_C", "EMPTY_LOG", "E_LAN", "TINY_PAL",
                                             "TINY_PCX"}));
  ExpectDatafileHoldsTree(dat, MINI);
  unload_datafile(dat);
}

TEST(DatpackPack, SameTreeGivesSameBytesAndLeavesOutputAlone) {
  ASSERT_EQ(Datpack(MINI + " first.dat").exitCode, 0);
  ASSERT_EQ(Datpack(MINI + " second.dat").exitCode, 0);
  EXPECT_EQ(ReadBytes("first.dat"), ReadBytes("second.dat"));

  // An unchanged result must not touch the file, or the program relinks.
  utimbuf old = {1000000000, 1000000000};
  ASSERT_EQ(utime("second.dat", &old), 0);
  ASSERT_EQ(Datpack(MINI + " second.dat").exitCode, 0);
  struct stat st;
  ASSERT_EQ(stat("second.dat", &st), 0);
  EXPECT_EQ(st.st_mtime, old.modtime);
}

// ---------------------------------------------------------------------------

// The program with a datafile appended, as the build makes it: /bin/true
// stands in for the program so that the result can be run. Files are named
// after the test, so that tests may run in parallel.
class DatpackAppend : public testing::Test {
 protected:
  std::string dat, appended;
  void SetUp() override {
    StartAllegro();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    dat = name + ".dat";
    appended = name + ".exe";
    ASSERT_EQ(Datpack(MINI + " " + dat).exitCode, 0);
    ASSERT_EQ(Datpack("--append /bin/true " + dat + " " + appended).exitCode, 0);
  }
};

TEST_F(DatpackAppend, LayoutIsExeChunkTrailer) {
  Bytes exe = ReadBytes("/bin/true"), body = ReadBytes(dat), out = ReadBytes(appended);
  size_t n = body.size() - 4;  // the body without "slh."
  ASSERT_EQ(out.size(), exe.size() + 8 + n + 8);
  EXPECT_TRUE(std::equal(exe.begin(), exe.end(), out.begin())) << "executable changed";
  const unsigned char *chunk = out.data() + exe.size();
  EXPECT_EQ(BigEndian32(chunk), n);      // size in the file
  EXPECT_EQ(BigEndian32(chunk + 4), n);  // size unpacked: the same, not compressed
  EXPECT_EQ(memcmp(chunk + 8, "ALL.", 4), 0);
  EXPECT_TRUE(std::equal(body.begin() + 4, body.end(), chunk + 8)) << "body changed";
  const unsigned char *tail = out.data() + out.size() - 8;
  EXPECT_EQ(memcmp(tail, "slh+", 4), 0);
  EXPECT_EQ(BigEndian32(tail + 4), n + 16);  // back from the end to the chunk header
}

TEST_F(DatpackAppend, ResultStillRuns) {
  struct stat st;
  ASSERT_EQ(stat(appended.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(std::system(("./" + appended).c_str()), 0);
}

// Allegro's own "#" reader, pointed at the file: under SYSTEM_NONE the
// library does not know its executable's name, so the test supplies it.
std::string AppendedFile;
void AppendedName(char *output, int size) { snprintf(output, size, "%s", AppendedFile.c_str()); }

TEST_F(DatpackAppend, AllegroReadsItAsAppendedDatafile) {
  SYSTEM_DRIVER *real = system_driver;
  SYSTEM_DRIVER named = *real;
  named.get_executable_name = AppendedName;
  AppendedFile = appended;
  system_driver = &named;
  DATAFILE *dat = load_datafile("#");
  system_driver = real;
  ExpectDatafileHoldsTree(dat, MINI);
  if (dat) unload_datafile(dat);
}

TEST_F(DatpackAppend, RefusesWhatIsNotAnUnpackedDatafile) {
  WriteBytes("packed.dat", std::string("slh!ALL.\0\0\0\0", 12));
  WriteBytes("text.dat", "hello, world\n");
  struct Case {
    std::string args;
    const char *message;  // part of the message on stderr
  } cases[] = {
      {"--append /bin/true packed.dat x", "compressed"},
      {"--append /bin/true text.dat x", "not an unpacked datafile"},
      {"--append /bin/true no-such.dat x", "no-such.dat"},
      {"--append no-such-exe " + dat + " x", "no-such-exe"},
      {"--append " + appended + " " + dat + " x", "already carries"},
      {"--append /bin/true", "usage"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    DatpackRun r = Datpack(c.args);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_NE(access("x", F_OK), 0) << "a refused run left an output";
}

// ---------------------------------------------------------------------------

// Trees that must be refused with a message naming the culprit, and no
// output left behind.
TEST(DatpackPack, RefusesBadTrees) {
  StartAllegro();
  auto folder = [](const std::string &path) { mkdir(path.c_str(), 0755); };
  struct Case {
    const char *what;
    const char *resDir;                             // under the test's folder
    std::function<void(const std::string &)> make;  // fills test's folder/res
    const char *message;                            // part of the message on stderr
  } cases[] = {
      {"missing tree", "no-such-res", nullptr, "no-such-res"},
      {"a file as tree", "res/file", [](const std::string &d) { WriteBytes(d + "/file", "x"); },
       "is not a folder"},
      {"a file as folder", "res", [](const std::string &d) { WriteBytes(d + "/txt", "x"); },
       "cannot read resource folder"},
      {"24-bit picture", "res",
       [&](const std::string &d) {
         folder(d + "/pcx");
         BITMAP *b = create_bitmap_ex(24, 3, 2);
         clear_to_color(b, makecol24(200, 10, 10));
         PALETTE pal = {};
         save_pcx((d + "/pcx/deep.pcx").c_str(), b, pal);
         destroy_bitmap(b);
       },
       "pcx/deep.pcx: a 24-bit PCX picture"},
      {"not a picture", "res",
       [&](const std::string &d) {
         folder(d + "/pcx");
         WriteBytes(d + "/pcx/bad.pcx", "this is no picture");
       },
       "pcx/bad.pcx: not a readable 8-bit PCX"},
      {"two files, one name", "res",
       [&](const std::string &d) {
         folder(d + "/txt");
         folder(d + "/pal");
         WriteBytes(d + "/txt/a.b", "1");
         WriteBytes(d + "/pal/A.b", "2");
       },
       "pal/A.b and txt/a.b both give the object name A_B"},
      {"blank in a name", "res",
       [&](const std::string &d) {
         folder(d + "/txt");
         WriteBytes(d + "/txt/my text.txt", "1");
       },
       "txt/my text.txt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = ScratchDir();
    folder(dir + "/res");
    if (c.make) c.make(dir + "/res");
    DatpackRun r = Datpack(dir + "/" + c.resDir + " " + dir + "/out.dat");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(access((dir + "/out.dat").c_str(), F_OK), 0) << "output left behind";
  }
}

// ---------------------------------------------------------------------------

// What the build packed from res/ and appended to the program.
TEST(DatpackBuild, ResDatHoldsEveryObjectOfRes) {
  StartAllegro();
  DATAFILE *dat = load_datafile(PULMO_BINARY_DIR "/res.dat");
  ExpectDatafileHoldsTree(dat, PULMO_SOURCE_DIR "/res");
  if (dat) unload_datafile(dat);
}

TEST(DatpackBuild, ProgramCarriesResDat) {
  Bytes exe = ReadBytes(PULMO_EXE), dat = ReadBytes(PULMO_BINARY_DIR "/res.dat");
  ASSERT_GT(dat.size(), 4u);
  size_t n = dat.size() - 4;
  ASSERT_GT(exe.size(), n + 16);
  EXPECT_EQ(memcmp(exe.data() + exe.size() - 8, "slh+", 4), 0);
  EXPECT_EQ(BigEndian32(exe.data() + exe.size() - 4), n + 16);
  EXPECT_TRUE(std::equal(dat.begin() + 4, dat.end(), exe.end() - 8 - n))
      << "the program carries another datafile than res.dat";
}

}  // namespace
