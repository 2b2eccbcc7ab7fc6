// Font styles: glyph bitmaps rendered from a raw font, with the neon glow.
#include "font_styles.h"

#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "panel.h"
#include "text_drawing.h"
#include "util.h"

namespace {
constexpr int STYLED_BUFFER = 512;  // bytes of a PrintStyled text
}  // namespace

void RenderFontStyle(int style, const RawFont &font, int fg, int bg, char mode, int margin) {
  PanelStyle &s = StyleTable[style];
  int w = font.cellWidth + 2 * margin, h = font.height + 2 * margin;
  // The glow's lit mask has a border of one unlit pixel all round, so that
  // every pixel of the cell has eight neighbours in it.
  std::vector<unsigned char> lit;
  const int W = w + 2;
  auto Lit = [W](int x, int y) { return (size_t)(y + 1) * W + x + 1; };
  // Glow colour by lit neighbours and neighbours inside the cell.
  int glow[9][9] = {};
  for (int count = 1; count <= 8; count++)
    for (int total = 1; total <= 8; total++)
      glow[count][total] = (int)(bg + count * count * 0.8 * (fg - bg) / (total * total));
  for (int c = 0; c < 256; c++) {
    BITMAP *g = create_bitmap_ex(8, w, h);
    if (!g) FatalError("out of memory for the glyphs of font style %i", style);
    clear_to_color(g, bg);
    // The glyph's unset pixels are bg already.
    // (a glyph is drawn one column narrower than its advance)
    int drawn = DrawGlyph(g, font, margin, margin, c, fg, -1) - 1;
    s.frames[c] = g;
    s.hotX[c] = 0;
    s.hotY[c] = 0;
    if (mode != 'n' || fg == bg) continue;  // fg on fg has no glow
    // Neon glow: a pixel next to lit ones takes a colour from the palette
    // gradient between bg and fg, growing with the square of the share of
    // lit neighbours, at most 80 % of the way to fg (the table above). The
    // pixels in fg are kept in a mask rather than read back; a glow pixel
    // that comes out as fg (fg just below bg) counts as lit for the pixels
    // after it, as it would on the glyph itself.
    //
    // Every pixel is fg or bg, and one without a lit neighbour stays bg, so
    // only the box around the lit pixels is worked through (a glyph with a
    // margin is mostly empty, and most of the 256 glyphs of a font are
    // blank). A glow pixel that comes out lit widens the box by its
    // neighbours after it in the order of the walk (columns, then rows).
    // Lit pixels lie where the glyph was drawn, within the margin.
    lit.assign((size_t)W * (h + 2), 0);
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    int right = margin + drawn < w ? margin + drawn : w, bottom = margin + font.height;
    for (int y = margin; y < bottom; y++)
      for (int x = margin; x < right; x++)
        if ((lit[Lit(x, y)] = g->line[y][x] == fg)) {
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          if (y > y1) y1 = y;
        }
    if (x1 < 0) continue;  // a blank glyph has no glow
    x0--, x1++, y0--, y1++;
    for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < w; x++)
      for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < h; y++) {
        unsigned char *p = &lit[Lit(x, y)];
        if (*p) continue;
        int count = p[-W - 1] + p[-W] + p[-W + 1] + p[-1] + p[1] + p[W - 1] + p[W] + p[W + 1];
        if (!count) continue;
        // Neighbours inside the cell: 8, 5 on an edge, 3 in a corner.
        int total = ((x > 0) + (x < w - 1) + 1) * ((y > 0) + (y < h - 1) + 1) - 1;
        int colour = glow[count][total];
        g->line[y][x] = (unsigned char)colour;
        if ((*p = colour == fg)) {
          if (x + 1 > x1) x1 = x + 1;
          if (y - 1 < y0) y0 = y - 1;
          if (y + 1 > y1) y1 = y + 1;
        }
      }
  }
}

void PrintStyled(BITMAP *b, int x, int y, int style, const char *format, ...) {
  if (style < 0 || style >= StyleCount || !StyleTable[style].frames[0]) return;
  char text[STYLED_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  PanelStyle &s = StyleTable[style];
  // A style on colour 0 is drawn transparent, any other opaque.
  bool opaque = getpixel(s.frames[0], 0, 0) != 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    BITMAP *g = s.frames[*p];
    if (!g) continue;
    if (opaque) blit(g, b, 0, 0, x, y, g->w, g->h);
    else draw_sprite(b, g, x, y);
    x += g->w;
  }
}
