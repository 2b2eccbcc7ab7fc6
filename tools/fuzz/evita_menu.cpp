// Fuzz target: the EVITA-2 menu file reader, then every menu of the file
// opened and walked with the menu keys on the EVITA-2's panel, so that the
// layout and drawing of whatever the reader kept are exercised too.
#include <cstring>
#include <vector>

#include "evita.h"
#include "registry.h"
#include "evita_menu.h"
#include "fuzz.h"
#include "panel.h"
#include "panel_file.h"

using namespace evita;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  static bool configured = false;
  if (!configured) {
    UseVentilator('e');
    ConfScreen();
    atexit(UnConfScreen);
    // Drawing clipped to one pixel: every page a key draws was copied glyph
    // by glyph, nine checked row copies a glyph, which was most of an
    // input's time. Every coordinate, index and value the menu code works
    // out is worked out as before; only the pixels, which Allegro clips in
    // any case, are not copied.
    if (BITMAP *screen = EvitaScreenBitmap()) set_clip_rect(screen, 0, 0, 0, 0);
    configured = true;
  }
  // A copy of exactly the input's size, so that a read past its end is
  // seen by the address checker even for an empty input.
  std::vector<unsigned char> bytes(data, data + size);
  std::vector<std::string> messages;
  int kept = 0;
  fuzz::Try([&] { kept = ParseMenuBuffer(bytes.data(), (int)size, "FUZZ_DAT", &messages); });
  if (kept < 0 || kept > MENU_ITEMS || State.MenuItemCount != kept) abort();
  for (int i = 0; i < kept; i++)
    if (!memchr(State.MenuItems[i].text, 0, sizeof State.MenuItems[i].text)) abort();  // texts terminated
  // Every menu the file has (at most 24) opened and drawn, the first four
  // also walked with the keys in a fixed pattern (down, down, enter, up,
  // enter, ...). Every key redraws the page, the dearest part of an input,
  // hence the budget.
  int opened = 0;
  for (int i = 0; i < kept && opened < 24; i++) {
    if (State.MenuItems[i].kind != 'm') continue;
    int walk = opened++ < 4 ? 10 : 0;
    fuzz::Try([&] {
      OpenMenuByNumber(State.MenuItems[i].number, 0);
      static const int keys[] = {1, 1, 0, -1, 0, 1, 0, -1, -1, 0};
      for (int j = 0; j < walk; j++) {
        int k = keys[j];
        MenuKey(k);
        if (State.BackDepth < -1 || State.BackDepth > BACK_STACK) abort();
        if (State.SelectableCount && (State.MenuCursor < 0 || State.MenuCursor >= State.SelectableCount)) abort();
      }
    });
    for (const MenuValue &v : State.MenuValues)
      if (!(v.Current >= v.Minimum && v.Current <= v.Maximum)) abort();
  }
  fuzz::Try([&] { OpenMenuByNumber(-7, 3); DrawMenu(1); });
  return 0;
}
