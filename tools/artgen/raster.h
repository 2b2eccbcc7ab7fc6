// Drawing helpers of the art generator: Cairo surfaces, supersampled pixel
// shaders for shapes that Cairo paths draw poorly (knurls, glows, lenses),
// and two small pixel fonts for the numbers printed on scales.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

// A colour with straight alpha, components 0-1.
struct Rgba {
  double r, g, b, a;
};

// From 0-255 components.
Rgba Rgb8(int r, int g, int b, double a = 1.0);
Rgba Mix(const Rgba &p, const Rgba &q, double t);  // t = 0 gives p
Rgba Scale(const Rgba &p, double k);                // brightness, alpha kept

// A new transparent ARGB32 surface.
cairo_surface_t *NewSurface(int w, int h);
void SetSource(cairo_t *cr, const Rgba &c);
// An opaque linear gradient as the source: from at (x0, y0), to at (x1, y1)
// (their alpha is not used).
void SetGradient(cairo_t *cr, double x0, double y0, double x1, double y1, const Rgba &from,
                 const Rgba &to);

// Calls shade(x, y) at ss x ss points of every pixel of the rectangle
// (pixel centres at +0.5) and composites the average over the surface.
using Shader = std::function<Rgba(double x, double y)>;
void ShadeOver(cairo_surface_t *s, int x0, int y0, int w, int h, int ss, const Shader &shade);

// Straight-alpha colour of one pixel.
Rgba PixelAt(cairo_surface_t *s, int x, int y);
// Composites one pixel over the surface.
void BlendPixel(cairo_surface_t *s, int x, int y, const Rgba &c);

// Pixel fonts for scale numbers: 0 a 4x6 font for crowded knob scales,
// 1 a 5x7 font for instrument scales. Digits, '-', '.', '%', '+', blank; ':' in
// the small font.
enum { PIXFONT_SMALL = 0, PIXFONT_LARGE = 1 };
int PixelTextWidth(int font, const char *text);
int PixelTextHeight(int font);
// Draws crisp text with its top left corner at (x, y).
void PixelText(cairo_surface_t *s, int font, int x, int y, const char *text, const Rgba &c);
// Draws text centred on (cx, cy), rounded to whole pixels.
void PixelTextCentred(cairo_surface_t *s, int font, double cx, double cy, const char *text,
                      const Rgba &c);

// A closed rounded-rectangle path (a new sub-path), corners of radius r.
void RoundedRect(cairo_t *cr, double x, double y, double w, double h, double r);

// printf into a std::string (records and labels of the generated files).
std::string Format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
