// Fuzz target: raw fonts, parsed and every glyph drawn and measured.
#include <allegro.h>

#include "fuzz.h"
#include "rawfont.h"
#include "textout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  RawFont font;
  const char *reason = "";
  if (!ParseRawFont(data, (int)size, font, &reason)) return 0;
  static BITMAP *b = create_bitmap_ex(8, 80, 80);
  char all[257];
  for (int c = 0; c < 256; c++) {
    DrawGlyph(b, font, c % 40, c % 30, c, 1, 2);
    all[c] = (char)(c ? c : ' ');
  }
  all[256] = 0;
  TextWidth(font, 1, "%s", all);
  TextOutAligned(b, font, 40, 40, 1, 2, 'p', 'z', 'z', 1, 1, "%s", all);
  return 0;
}
