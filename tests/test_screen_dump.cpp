// The screen dump: numbered PCX pictures of the whole screen with its
// palette, read back by ImageMagick and by the library.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "palette.h"
#include "platform.h"
#include "screen_dump.h"

namespace {
// Runs ImageMagick on the file and returns its format, width, height and number of distinct
// colours. Error output is merged in, so a failed call shows up in the mismatch; if the pipe can't
// be opened, the result is empty.
std::string Identify(const char *file) {
  std::string cmd = std::string("identify -format '%m %w %h %k' ") + file + " 2>&1";
  std::string out;
  if (FILE *p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}
}  // namespace

TEST(ScreenDump, NumberedPicturesOfTheWholeScreenWithItsPalette) {
  Platform.headless = true;
  Platform.scriptInput = true;
  ASSERT_EQ(PlatformStartup(nullptr), nullptr);
  ASSERT_TRUE(PlatformSetGfxMode(800, 600));
  clear_to_color(Screen, 1);
  // Both corners are inclusive: a block of 100 x 50 pixels.
  rectfill(Screen, 100, 100, 199, 149, 200);
  // The two entries must differ, or the colour count below would be 1.
  SetEntry(1, 8, 12, 16);
  SetEntry(200, 252, 128, 0);
  // Leftovers of an earlier run would shift the numbers expected below.
  for (const char *f : {"foto0001.pcx", "foto0002.pcx", "foto0003.pcx"}) remove(f);

  char name[32];
  ASSERT_TRUE(SaveScreenDump(name, sizeof name));
  EXPECT_STREQ(name, "foto0001.pcx");
  ASSERT_TRUE(SaveScreenDump(name, sizeof name));
  EXPECT_STREQ(name, "foto0002.pcx");
  EXPECT_EQ(Identify("foto0001.pcx"), "PCX 800 600 2");
  EXPECT_EQ(Identify("foto0002.pcx"), "PCX 800 600 2");

  PALETTE pal;
  BITMAP *b = load_bitmap("foto0001.pcx", pal);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(getpixel(b, 150, 120), 200);
  EXPECT_EQ(getpixel(b, 0, 0), 1);
  // The library's palettes hold 0 to 63, so 252 reads back as 63 and 128 as 32.
  EXPECT_EQ(pal[200].r, 252 / 4);
  EXPECT_EQ(pal[200].g, 128 / 4);
  destroy_bitmap(b);

  // Earlier pictures are never overwritten: the first free number is taken,
  // a gap included.
  remove("foto0001.pcx");
  // One colour now, which tells the new picture from the older two-colour ones.
  clear_to_color(Screen, 1);
  ASSERT_TRUE(SaveScreenDump(name, sizeof name));
  EXPECT_STREQ(name, "foto0001.pcx");
  EXPECT_EQ(Identify("foto0001.pcx"), "PCX 800 600 1");
  ASSERT_TRUE(SaveScreenDump(name, sizeof name));
  EXPECT_STREQ(name, "foto0003.pcx");
  EXPECT_EQ(Identify("foto0002.pcx"), "PCX 800 600 2");
}
