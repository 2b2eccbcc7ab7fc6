// Cairo surfaces, supersampled shaders and the scale pixel fonts.
#include "raster.h"

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Provides the drawing primitives for ARGB32 Cairo surfaces: colour arithmetic, sources and paths
// for a Cairo context, and routines that write pixels directly. The direct ones flush the surface
// before touching its memory and mark it dirty after writing, so that they can be mixed with Cairo
// drawing. Rgba holds straight alpha while the surface holds premultiplied values; Over converts
// on writing and PixelAt on reading. Text is looked up in glyph tables and set pixel by pixel
// through BlendPixel.
Rgba Rgb8(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// t is not clamped, so values outside 0 to 1 extrapolate beyond p or q.
Rgba Mix(const Rgba &p, const Rgba &q, double t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
          p.a + (q.a - p.a) * t};
}

// Components are capped at 1 one by one, so strong brightening can shift the hue: (0.8, 0.4, 0.2)
// times 2 gives (1, 0.8, 0.4).
Rgba Scale(const Rgba &p, double k) {
  return {std::min(1.0, p.r * k), std::min(1.0, p.g * k), std::min(1.0, p.b * k), p.a};
}

// The caller owns the surface and has to destroy it. Only the temporary context is released here.
cairo_surface_t *NewSurface(int w, int h) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t *cr = cairo_create(s);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

void SetSource(cairo_t *cr, const Rgba &c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void SetGradient(cairo_t *cr, double x0, double y0, double x1, double y1, const Rgba &from,
                 const Rgba &to) {
  cairo_pattern_t *g = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, from.r, from.g, from.b);
  cairo_pattern_add_color_stop_rgb(g, 1, to.r, to.g, to.b);
  cairo_set_source(cr, g);
  cairo_pattern_destroy(g);  // the context holds it while it is the source
}

namespace {
uint32_t *PixelPtr(cairo_surface_t *s, int x, int y) {
  unsigned char *data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  // The stride counts bytes and may exceed 4 * width, so the row offset is added before the cast.
  // Nothing is checked here; the coordinates must lie inside the surface.
  return reinterpret_cast<uint32_t *>(data + y * stride) + x;
}

bool Inside(cairo_surface_t *s, int x, int y) {
  return x >= 0 && y >= 0 && x < cairo_image_surface_get_width(s) &&
         y < cairo_image_surface_get_height(s);
}

// Premultiplied OVER of a straight colour onto one ARGB32 pixel.
void Over(uint32_t *p, const Rgba &c) {
  // Example: white at alpha 0.5 over opaque black gives ra = 1 and 0.5 per colour, stored as
  // 0xFF808080.
  double a = std::clamp(c.a, 0.0, 1.0);
  if (a <= 0) return;
  double da = ((*p >> 24) & 255) / 255.0;
  double dr = ((*p >> 16) & 255) / 255.0, dg = ((*p >> 8) & 255) / 255.0, db = (*p & 255) / 255.0;
  double ra = a + da * (1 - a);
  double rr = std::clamp(c.r, 0.0, 1.0) * a + dr * (1 - a);
  double rg = std::clamp(c.g, 0.0, 1.0) * a + dg * (1 - a);
  double rb = std::clamp(c.b, 0.0, 1.0) * a + db * (1 - a);
  // Each value is a blend of two numbers no greater than 1, so the result fits in 8 bits and
  // cannot spill into the neighbouring channel.
  auto q = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
  *p = q(ra) << 24 | q(rr) << 16 | q(rg) << 8 | q(rb);
}
}  // namespace

void ShadeOver(cairo_surface_t *s, int x0, int y0, int w, int h, int ss, const Shader &shade) {
  cairo_surface_flush(s);
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) {
      // The rectangle may hang over the surface's edge; pixels outside are skipped before the
      // shader is called.
      if (!Inside(s, x, y)) continue;
      // Average premultiplied samples, then convert back to straight alpha.
      double r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < ss; j++)
        for (int i = 0; i < ss; i++) {
          // Samples sit at the centres of the sub-cells: with ss = 2, at 0.25 and 0.75 of the
          // pixel in each direction.
          Rgba c = shade(x + (i + 0.5) / ss, y + (j + 0.5) / ss);
          double ca = std::clamp(c.a, 0.0, 1.0);
          // Weighting by alpha keeps the colour of transparent samples from bleeding into a
          // shape's edge.
          r += c.r * ca;
          g += c.g * ca;
          b += c.b * ca;
          a += ca;
        }
      if (a <= 0) continue;
      // Dividing by a restores the straight colour, dividing by the sample count gives the
      // coverage. If two of four samples are opaque red, r = 2 and a = 2, which yields pure red at
      // alpha 0.5.
      Over(PixelPtr(s, x, y), {r / a, g / a, b / a, a / (ss * ss)});
    }
  cairo_surface_mark_dirty(s);
}

// Unlike BlendPixel this does no bounds check, so (x, y) must be inside the surface. At low alpha
// the colour comes back coarse, since it was stored premultiplied in 8 bits.
Rgba PixelAt(cairo_surface_t *s, int x, int y) {
  cairo_surface_flush(s);
  uint32_t p = *PixelPtr(s, x, y);
  double a = ((p >> 24) & 255) / 255.0;
  if (a <= 0) return {0, 0, 0, 0};
  return {((p >> 16) & 255) / 255.0 / a, ((p >> 8) & 255) / 255.0 / a, (p & 255) / 255.0 / a, a};
}

// Points off the surface are dropped, which lets text run over an edge and simply be clipped.
void BlendPixel(cairo_surface_t *s, int x, int y, const Rgba &c) {
  if (!Inside(s, x, y)) return;
  cairo_surface_flush(s);
  Over(PixelPtr(s, x, y), c);
  cairo_surface_mark_dirty(s);
}

namespace {
// One glyph: its character and rows drawn left to right, '#' set.
struct PixelGlyph {
  // A glyph's width is the length of its first row, so its rows must all be equally long. Small
  // glyphs fill six rows and leave the seventh null; loops have to stop at PixelTextHeight.
  char c;
  const char *rows[7];
};

// 4x6 digits for the crowded scales around knobs.
const PixelGlyph SmallGlyphs[] = {
    {'0', {".##.", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'1', {".#.", "##.", ".#.", ".#.", ".#.", "###"}},
    {'2', {".##.", "#..#", "..#.", ".#..", "#...", "####"}},
    {'3', {"###.", "...#", ".##.", "...#", "...#", "###."}},
    {'4', {"..#.", ".##.", "#.#.", "####", "..#.", "..#."}},
    {'5', {"####", "#...", "###.", "...#", "...#", "###."}},
    {'6', {".##.", "#...", "###.", "#..#", "#..#", ".##."}},
    {'7', {"####", "...#", "..#.", "..#.", ".#..", ".#.."}},
    {'8', {".##.", "#..#", ".##.", "#..#", "#..#", ".##."}},
    {'9', {".##.", "#..#", "#..#", ".###", "...#", ".##."}},
    {'-', {"...", "...", "###", "...", "...", "..."}},
    {'+', {"...", ".#.", "###", ".#.", "...", "..."}},
    {'.', {".", ".", ".", ".", ".", "#"}},
    {'%', {"#..#", "#.#.", "..#.", ".#..", ".#.#", "#..#"}},
    {':', {".", "#", ".", ".", "#", "."}},
    {' ', {"..", "..", "..", "..", "..", ".."}},
};

// 5x7 digits for the instrument dials.
const PixelGlyph LargeGlyphs[] = {
    {'0', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'-', {"....", "....", "....", "####", "....", "....", "...."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'.', {".", ".", ".", ".", ".", ".", "#"}},
    {'%', {"##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"}},
    {' ', {"...", "...", "...", "...", "...", "...", "..."}},
};

// Any font value other than PIXFONT_SMALL selects the large table. A character the table lacks
// gives nullptr, which callers must handle.
const PixelGlyph *FindGlyph(int font, char c) {
  const PixelGlyph *table = font == PIXFONT_SMALL ? SmallGlyphs : LargeGlyphs;
  int n = font == PIXFONT_SMALL ? std::size(SmallGlyphs) : std::size(LargeGlyphs);
  for (int i = 0; i < n; i++)
    if (table[i].c == c) return &table[i];
  return nullptr;
}
}  // namespace

int PixelTextHeight(int font) { return font == PIXFONT_SMALL ? 6 : 7; }

int PixelTextWidth(int font, const char *text) {
  int w = 0;
  for (const char *p = text; *p; p++) {
    const PixelGlyph *g = FindGlyph(font, *p);
    if (g) w += static_cast<int>(std::strlen(g->rows[0])) + 1;
  }
  // Each glyph adds a one-pixel gap and the last gap is taken off again: "10" in the small font is
  // 4 + 5 - 1 = 8 wide.
  return w > 0 ? w - 1 : 0;
}

void PixelText(cairo_surface_t *s, int font, int x, int y, const char *text, const Rgba &c) {
  int h = PixelTextHeight(font);
  for (const char *p = text; *p; p++) {
    const PixelGlyph *g = FindGlyph(font, *p);
    // Unknown characters are skipped without advancing x, just as PixelTextWidth ignores them, so
    // measured and drawn widths agree.
    if (!g) continue;
    int w = static_cast<int>(std::strlen(g->rows[0]));
    for (int r = 0; r < h; r++)
      for (int k = 0; k < w; k++)
        if (g->rows[r][k] == '#') BlendPixel(s, x + k, y + r, c);
    x += w + 1;
  }
}

void PixelTextCentred(cairo_surface_t *s, int font, double cx, double cy, const char *text,
                      const Rgba &c) {
  int w = PixelTextWidth(font, text), h = PixelTextHeight(font);
  // Adding 0.5 and taking the floor rounds halves upwards for negative positions too, where a
  // plain cast would round towards zero. A text 8 wide at cx = 20.5 starts at 17.
  PixelText(s, font, static_cast<int>(std::floor(cx - w / 2.0 + 0.5)),
            static_cast<int>(std::floor(cy - h / 2.0 + 0.5)), text, c);
}

void RoundedRect(cairo_t *cr, double x, double y, double w, double h, double r) {
  const double pi = 3.14159265358979323846;
  // Without a new sub-path the first arc would be joined by a line to any current point. Cairo
  // itself draws the straight sides, linking each arc's end to the next one's start.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 1.5 * pi);
  cairo_close_path(cr);
}

std::string Format(const char *fmt, ...) {
  // Longer results are cut to 255 characters, as vsnprintf keeps the last byte for the terminator.
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}
