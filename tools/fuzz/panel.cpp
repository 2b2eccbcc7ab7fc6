// Fuzz target: the panel file reader (ConfScreenText) on ventilator '9'.
//
// Most of an input's time went into drawing the 256 glyphs of each font
// style ('f' record) pixel by pixel. The glyphs of a style depend on nothing
// but the font and the record's colours, mode and margin, so the link wraps
// RenderFontStyle (see CMakeLists.txt): a combination not seen lately is
// drawn by the real function, under the checkers, and its glyphs are kept;
// later styles of that combination share them. The fuzzer changes colours
// and margins all the time, so the kept combinations are the ones used
// last, RENDERED_MAX of them. Before the panel is taken down the kept
// glyphs are taken out of their styles, so that only what the reader made
// itself is freed. Everything the reader does with the input stays checked.
#include <allegro.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz.h"
#include "panel.h"
#include "panel_file.h"
#include "raw_font.h"

extern "C" void __real__Z15RenderFontStyleiRK7RawFontiici(int style, const RawFont &font, int fg, int bg,
                                                          char mode, int margin);

namespace {
using Key = std::tuple<std::string, int, int, char, int>;
struct Kept {
  std::vector<BITMAP *> glyphs;
  uint64_t used;  // the input that used them last
};
std::map<Key, Kept> Rendered;
constexpr size_t RENDERED_MAX = 256;  // combinations kept between inputs
uint64_t Input = 0;
std::vector<int> Shared;  // styles holding kept glyphs

void Forget(std::map<Key, Kept>::iterator k) {
  for (BITMAP *b : k->second.glyphs) destroy_bitmap(b);
  Rendered.erase(k);
}
}  // namespace

extern "C" void __wrap__Z15RenderFontStyleiRK7RawFontiici(int style, const RawFont &font, int fg, int bg,
                                                          char mode, int margin) {
  Key key{font.name ? font.name : "", fg, bg, mode, margin};
  PanelStyle &s = StyleTable[style];
  auto found = Rendered.find(key);
  if (found == Rendered.end()) {
    __real__Z15RenderFontStyleiRK7RawFontiici(style, font, fg, bg, mode, margin);
    Rendered[key] = Kept{std::vector<BITMAP *>(s.frames, s.frames + 256), Input};
  } else {
    found->second.used = Input;
    for (int c = 0; c < 256; c++) {
      s.frames[c] = found->second.glyphs[c];
      s.hotX[c] = 0;
      s.hotY[c] = 0;
    }
  }
  Shared.push_back(style);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  static bool once = [] {
    // Freed at exit, so that the leak checker sees nothing lost.
    atexit([] {
      while (!Rendered.empty()) Forget(Rendered.begin());
    });
    return true;
  }();
  (void)once;
  std::string text = fuzz::Text(data, size);
  fuzz::Try([&] { ConfScreenText(text.c_str()); });
  for (int style : Shared) {
    if (style < 0 || style >= StyleCount) abort();
    for (BITMAP *&g : StyleTable[style].frames) g = nullptr;
  }
  Shared.clear();
  UnConfScreen();
  // The combinations used longest ago go.
  while (Rendered.size() > RENDERED_MAX) {
    auto oldest = Rendered.begin();
    for (auto k = Rendered.begin(); k != Rendered.end(); ++k)
      if (k->second.used < oldest->second.used) oldest = k;
    Forget(oldest);
  }
  Input++;
  return 0;
}
