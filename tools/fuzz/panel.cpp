// Fuzz target: the panel file reader (ConfScreenText) on ventilator '9'.
//
// Most of an input's time went into drawing the 256 glyphs of each font
// style ('f' record) pixel by pixel, for the same few fonts and colours
// over and over. The glyphs of a style depend on nothing but the font and
// the record's colours, mode and margin, so the link wraps RenderFontStyle
// (see CMakeLists.txt): each such combination is drawn by the real function
// once, under the checkers, and later styles of that combination share its
// glyphs, kept by the target for the process: the 256 copies a style that
// they replaced cost a quarter of an input's time again, in allocating,
// copying and freeing. Before the panel is taken down the shared glyphs are
// taken out of their styles, so that only what the reader made itself is
// freed. Everything the reader does with the input stays checked.
#include <allegro.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz.h"
#include "panel.h"
#include "rawfont.h"
#include "textout.h"

extern "C" void __real__Z15RenderFontStyleiRK7RawFontiici(int style, const RawFont &font, int fg, int bg,
                                                          char mode, int margin);

namespace {
using Key = std::tuple<std::string, int, int, char, int>;
std::map<Key, std::vector<BITMAP *>> Rendered;  // kept for the process
constexpr size_t RENDERED_MAX = 64;             // combinations kept
std::vector<int> Shared;                        // styles given kept glyphs
}  // namespace

extern "C" void __wrap__Z15RenderFontStyleiRK7RawFontiici(int style, const RawFont &font, int fg, int bg,
                                                          char mode, int margin) {
  Key key{font.name ? font.name : "", fg, bg, mode, margin};
  auto found = Rendered.find(key);
  PanelStyle &s = StyleTable[style];
  if (found == Rendered.end()) {
    __real__Z15RenderFontStyleiRK7RawFontiici(style, font, fg, bg, mode, margin);
    if (Rendered.size() >= RENDERED_MAX) return;
    std::vector<BITMAP *> &copy = Rendered[key];
    for (int c = 0; c < 256; c++) {
      BITMAP *g = s.frames[c];
      copy.push_back(create_bitmap_ex(8, g->w, g->h));
      blit(g, copy.back(), 0, 0, 0, 0, g->w, g->h);
    }
    return;
  }
  for (int c = 0; c < 256; c++) {
    s.frames[c] = found->second[c];
    s.hotX[c] = 0;
    s.hotY[c] = 0;
  }
  Shared.push_back(style);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  static bool once = [] {
    // Freed at exit, so that the leak checker sees nothing lost.
    atexit([] {
      for (auto &r : Rendered)
        for (BITMAP *b : r.second) destroy_bitmap(b);
      Rendered.clear();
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
  return 0;
}
