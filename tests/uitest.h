// Helpers of the text, mouse and popup tests: a headless screen, small fonts
// whose every pixel is known, a res/ tree written by the test, and input fed
// to the program one poll at a time.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "raw_font.h"
#include "resources.h"

namespace uitest {

// Headless platform with an 800 x 600 screen cleared to 0, input from the
// test.
inline void StartHeadless(int w = 800, int h = 600) {
  static bool started = false;
  Platform.headless = true;
  Platform.scriptInput = true;
  if (!started) {
    ASSERT_EQ(PlatformStartup(nullptr), nullptr);
    started = true;
  }
  if (!Screen || ScreenW != w || ScreenH != h) {
    ASSERT_TRUE(PlatformSetGfxMode(w, h));
  }
  clear_to_color(Screen, 0);
}

// A raw font object: cell 5 x 4 px. Glyph 'A' fills all five columns
// (advance 6), 'i' is one column (advance 2), '.' one pixel at the bottom
// left (advance 2), the blank has no columns (advance 1); every other code
// has two columns, the left one lit (advance 3).
inline std::vector<unsigned char> TinyFontBytes() {
  const int cell = 5, height = 4, bpr = 1;
  std::vector<unsigned char> f(258 + 256 * height * bpr, 0);
  f[0] = 160 + cell;
  f[1] = height;
  for (int c = 0; c < 256; c++) {
    int width = c == 'A' ? 6 : c == 'i' || c == '.' ? 2 : c == ' ' ? 1 : 3;
    f[2 + c] = (unsigned char)width;
    for (int r = 0; r < height; r++) {
      unsigned char bits = c == 'A' ? 0xF8 : c == ' ' ? 0 : c == '.' ? (r == 3 ? 0x80 : 0) : 0x80;
      f[258 + c * height + r] = bits;
    }
  }
  return f;
}

inline RawFont TinyFont() {
  static std::vector<unsigned char> bytes = TinyFontBytes();
  RawFont font;
  const char *reason = "";
  EXPECT_TRUE(ParseRawFont(bytes.data(), (int)bytes.size(), font, &reason)) << reason;
  font.name = "TINY";
  return font;
}

// A res/ tree under the test's working directory, written from file name
// (relative to res/) to contents, then loaded.
inline void LoadTree(const std::string &name, const std::map<std::string, std::string> &files) {
  namespace fs = std::filesystem;
  // Per process: ctest runs test cases side by side in this directory.
  fs::path dir = fs::current_path() / ("res-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  for (const auto &[file, contents] : files) {
    fs::path p = dir / file;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
  }
  ASSERT_TRUE(LoadResources(dir.c_str()));
}

inline std::string TinyFontFile() {
  std::vector<unsigned char> b = TinyFontBytes();
  return std::string(b.begin(), b.end());
}

// Input, one action per poll of the program. An empty queue at a poll
// means the program waits for input the test never gives: the test fails
// rather than hang.
inline std::deque<std::function<void()>> &Feed() {
  static std::deque<std::function<void()>> feed;
  return feed;
}
inline void FeedPoll() {
  if (Feed().empty()) {
    fprintf(stderr, "the program polled for more input than the test gave\n");
    abort();
  }
  auto action = Feed().front();
  Feed().pop_front();
  action();
}
inline void StartFeed() {
  Feed().clear();
  PlatformPollHook = FeedPoll;
}
// One poll in which the mouse is at (x, y) with these buttons.
inline void Mouse(int x, int y, int buttons) {
  Feed().push_back([=] { PlatformSetVirtualMouse(x, y, buttons); });
}
inline void Buttons(int buttons) {
  Feed().push_back([=] { PlatformSetVirtualMouse(PlatformMouseX(), PlatformMouseY(), buttons); });
}
inline void MoveBy(int dx, int dy) {
  Feed().push_back([=] {
    PlatformSetVirtualMouse(PlatformMouseX() + dx, PlatformMouseY() + dy, PlatformMouseB());
  });
}
inline void Key(int code) {
  Feed().push_back([=] { PlatformPushKey(code); });
}
inline void Do(std::function<void()> action) { Feed().push_back(std::move(action)); }
// A poll in which nothing happens but time: ms of the virtual clock.
inline void Idle(int ms = 10) {
  Feed().push_back([=] { PlatformAdvanceVirtualClock(ms); });
}

// A copy of the screen, to compare with later.
struct Snapshot {
  BITMAP *b;
  Snapshot() : b(create_bitmap_ex(8, Screen->w, Screen->h)) { blit(Screen, b, 0, 0, 0, 0, b->w, b->h); }
  ~Snapshot() { destroy_bitmap(b); }
  Snapshot(const Snapshot &) = delete;
  Snapshot &operator=(const Snapshot &) = delete;
  // Number of screen pixels that differ now.
  int Differences() const {
    int n = 0;
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) n += getpixel(Screen, x, y) != getpixel(b, x, y);
    return n;
  }
};

}  // namespace uitest
