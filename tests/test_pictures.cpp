// The small pictures (lung model, portraits, logo, signature): the committed
// files are what tools/pictgen makes now, Allegro reads them at their
// catalogue sizes, they keep to the colours they may use, and pictures that
// can share a screen share their colours 32-63.
#include <gtest/gtest.h>
#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {
const fs::path Res = fs::path(PULMO_SOURCE_DIR) / "res";

struct PictureCase {
  const char *picture;  // under res/pcx
  const char *palette;  // under res/pal
  int w, h;
};
const PictureCase Pictures[] = {
    {"modelle.pcx", "modell.pal", 384, 238},
    {"modellg.pcx", "modell.pal", 384, 238},
    {"kolpa.pcx", "kolpa.pal", 64, 84},
    {"tuvix.pcx", "tuvix.pal", 64, 84},
    {"popup.pcx", "popup.pal", 160, 56},
    {"untersch.pcx", "untersch.pal", 96, 28},
};

std::string ReadFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture as the packer loads it.
BITMAP *LoadPicture(const char *file) {
  static bool started = install_allegro(SYSTEM_NONE, &errno, atexit) == 0;
  EXPECT_TRUE(started);
  PALETTE pal;
  return load_pcx((Res / "pcx" / file).c_str(), pal);
}
}  // namespace

TEST(Pictures, CommittedFilesAreWhatTheGeneratorMakes) {
  char pattern[] = "pulmo-pictures-XXXXXX";  // in the process's own folder
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path tmp = pattern;
  fs::create_directory(tmp / "pcx");
  fs::create_directory(tmp / "pal");
  std::string cmd = std::string(PULMO_BINARY_DIR) + "/tools/pictgen " + Res.string() + " " +
                    tmp.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  for (const PictureCase &c : Pictures)
    for (fs::path file : {fs::path("pcx") / c.picture, fs::path("pal") / c.palette}) {
      std::string made = ReadFile(tmp / file);
      EXPECT_FALSE(made.empty()) << file;
      EXPECT_TRUE(made == ReadFile(Res / file))
          << "res/" << file.string() << " is stale: run tools/pictgen res from the build directory";
    }
  fs::remove_all(tmp);
}

// Each picture is blitted into the text window beside text in the basic
// colours: it may use 0-63, but none of the basic colours that change while
// the program runs, and its edges are the window's background, colour 1.
TEST(Pictures, SizesAndColours) {
  const int changing[] = {0, 4, 5, 6, 12, 17, 19, 21};
  for (const PictureCase &c : Pictures) {
    SCOPED_TRACE(c.picture);
    BITMAP *b = LoadPicture(c.picture);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bitmap_color_depth(b), 8);
    EXPECT_EQ(b->w, c.w);
    EXPECT_EQ(b->h, c.h);
    int used[256] = {};
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) used[b->line[y][x]]++;
    for (int i = 64; i < 256; i++) EXPECT_EQ(used[i], 0) << "colour " << i;
    for (int i : changing) EXPECT_EQ(used[i], 0) << "colour " << i;
    for (int x : {0, b->w - 1})
      for (int y : {0, b->h - 1}) EXPECT_EQ(b->line[y][x], 1) << "corner " << x << "," << y;
    destroy_bitmap(b);
  }
}

TEST(Pictures, GermanLungModelHasItsOwnLettering) {
  BITMAP *e = LoadPicture("modelle.pcx"), *g = LoadPicture("modellg.pcx");
  ASSERT_TRUE(e && g);
  int differing = 0;
  for (int y = 0; y < e->h; y++) differing += memcmp(e->line[y], g->line[y], e->w) != 0;
  EXPECT_GT(differing, 0);
  destroy_bitmap(e);
  destroy_bitmap(g);
}

// Palette objects declare 32-63. Only one set of colours 32-63 is on the
// screen at a time, so the portraits, the logo and the signature, which a
// page may show together, carry the same colours.
TEST(Pictures, Palettes) {
  for (const PictureCase &c : Pictures) {
    std::string pal = ReadFile(Res / "pal" / c.palette);
    ASSERT_EQ(pal.size(), 2u + 32 * 3) << c.palette;
    EXPECT_EQ(static_cast<unsigned char>(pal[0]), 32) << c.palette;
    EXPECT_EQ(static_cast<unsigned char>(pal[1]), 63) << c.palette;
  }
  std::string shared = ReadFile(Res / "pal" / "kolpa.pal");
  for (const char *other : {"tuvix.pal", "popup.pal", "untersch.pal"})
    EXPECT_TRUE(ReadFile(Res / "pal" / other) == shared) << other;
}
