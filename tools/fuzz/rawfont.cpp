// Fuzz target: raw fonts, parsed and every glyph drawn and measured.
//
// Every glyph is drawn once, by TextOutAligned on a text of all 256 codes
// (code 0, which ends a text, is drawn on its own): drawing each glyph
// a second time by itself, as this target did before, doubled the cost of
// an input, which lies in the pixels, and reached nothing new.
#include <allegro.h>

#include "fuzz.h"
#include "raw_font.h"
#include "text_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Start();
  RawFont font;
  const char *reason = "";
  if (!ParseRawFont(data, (int)size, font, &reason)) return 0;
  static BITMAP *b = create_bitmap_ex(8, 80, 80);
  char all[256];
  for (int c = 1; c < 256; c++) all[c - 1] = (char)c;
  all[255] = 0;
  DrawGlyph(b, font, 0, 0, 0, 1, 2);
  TextWidth(font, 1, "%s", all);
  TextOutAligned(b, font, 40, 40, 1, 2, 'p', 'z', 'z', 1, 1, "%s", all);
  return 0;
}
