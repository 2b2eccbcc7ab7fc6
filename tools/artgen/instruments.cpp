// Seven-segment digits, the drum scale and needle instruments.
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr double PI = 3.14159265358979323846;

// RenderDigit's cells, the DigitBezel window and the PutFrame calls use this one colour, so digit
// cells join the window around them without a visible edge.
const Rgba DISPLAY_GLASS = Rgb8(26, 8, 8);  // behind the segments
const Rgba SEGMENT_OFF = Rgb8(62, 16, 14);
const Rgba SEGMENT_ON = Rgb8(255, 84, 56);
const Rgba SEGMENT_GLOW = Rgb8(255, 40, 20);

// Segments a-g as bits 0-6 for frames 0-12: digits, blank, minus, low bar.
const int SegmentBits[13] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D,
                             0x07, 0x7F, 0x6F, 0x00, 0x40, 0x08};

// Formats up to five integers. The style records here use four conversions and pass 0 as the fifth
// value, which snprintf ignores. Text beyond 127 characters would be cut off.
std::string Record(const char *fmt, int a, int b, int c, int d, int e) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e);
  return buf;
}

// The hexagonal outline of segment k in a w x h cell, slanted like a
// handheld meter's digits.
void SegmentPath(cairo_t *cr, int k, double w, double h) {
  // t is the thickness of a segment and g the gap left at each of its ends. The outline starts as
  // a point g from the end and reaches full thickness at g + t / 2 = 1.7 pixels, so neighbouring
  // segments meet in mitred corners without touching.
  double t = 2.5, g = 0.45;
  // The margins leave room for the slant as well as half the thickness. With h = 24, ym is 11.4
  // and the top row moves 0.83 right while the bottom row moves 0.83 left, which keeps both inside
  // the cell.
  double x0 = 2.2, x1 = w - 3.6, y0 = 2.2, y1 = h - 3.4, ym = (y0 + y1) / 2;
  struct Seg {
    double ax, ay, bx, by;
  };
  // The order is that of the bits in SegmentBits: top, upper right, lower right, bottom, lower
  // left, upper left, middle. Digit 1 is 0x06, bits 1 and 2, hence the two right-hand segments.
  const Seg segs[7] = {{x0, y0, x1, y0}, {x1, y0, x1, ym}, {x1, ym, x1, y1}, {x0, y1, x1, y1},
                       {x0, ym, x0, y1}, {x0, y0, x0, ym}, {x0, ym, x1, ym}};
  const Seg &sg = segs[k];
  // The unit vector u runs along the segment and n across it, so one set of six points serves
  // horizontal and vertical segments. The cell must be larger than the margins, or len becomes 0
  // and the division fails.
  double dx = sg.bx - sg.ax, dy = sg.by - sg.ay, len = std::hypot(dx, dy);
  double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  double pts[6][2] = {
      {sg.ax + ux * g, sg.ay + uy * g},
      {sg.ax + ux * (g + t / 2) + nx * t / 2, sg.ay + uy * (g + t / 2) + ny * t / 2},
      {sg.bx - ux * (g + t / 2) + nx * t / 2, sg.by - uy * (g + t / 2) + ny * t / 2},
      {sg.bx - ux * g, sg.by - uy * g},
      {sg.bx - ux * (g + t / 2) - nx * t / 2, sg.by - uy * (g + t / 2) - ny * t / 2},
      {sg.ax + ux * (g + t / 2) - nx * t / 2, sg.ay + uy * (g + t / 2) - ny * t / 2},
  };
  for (int i = 0; i < 6; i++) {
    // Rows above the middle move right and rows below it move left, 0.09 pixel per row: a point
    // ten rows above ym shifts by 0.9.
    double x = pts[i][0] + (ym - pts[i][1]) * 0.09, y = pts[i][1];  // slant
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// Box blur of a surface's alpha, radius r, two passes each way.
std::vector<double> BlurredAlpha(cairo_surface_t *m, int r) {
  int w = cairo_image_surface_get_width(m), h = cairo_image_surface_get_height(m);
  std::vector<double> a(w * h), b(w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) a[y * w + x] = PixelAt(m, x, y).a;
  // Even passes run along rows and odd ones along columns. With r = 1, a single pixel of alpha 1
  // spreads to 1/9, 2/9, 3/9, 2/9, 1/9 along each axis and keeps 1/9 at its centre.
  for (int pass = 0; pass < 4; pass++) {
    bool horizontal = pass % 2 == 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        double sum = 0;
        for (int k = -r; k <= r; k++) {
          int xx = horizontal ? x + k : x, yy = horizontal ? y : y + k;
          if (xx >= 0 && yy >= 0 && xx < w && yy < h) sum += a[yy * w + xx];
        }
        // The divisor stays 2 r + 1 even where neighbours fall outside the surface, so those count
        // as transparent and the blur fades toward the edges.
        b[y * w + x] = sum / (2 * r + 1);
      }
    // Each pass must read only the previous pass's values, hence two buffers; after the swap the
    // newest result is in a.
    a.swap(b);
  }
  return a;
}

// Paints in layers: glass, unlit segments, glow, lit segments. glyph indexes SegmentBits and must
// be 0-12. The result is a new surface, which AddDigitStyles destroys after copying it.
cairo_surface_t *RenderDigit(int w, int h, int glyph) {
  cairo_surface_t *f = NewSurface(w, h);
  cairo_t *cr = cairo_create(f);
  SetSource(cr, DISPLAY_GLASS);
  cairo_paint(cr);
  for (int k = 0; k < 7; k++)
    if (!(SegmentBits[glyph] >> k & 1)) {
      SegmentPath(cr, k, w, h);
      SetSource(cr, SEGMENT_OFF);
      cairo_fill(cr);
    }
  // Lit segments glow onto the glass around them.
  cairo_surface_t *mask = NewSurface(w, h);
  // The lit segments go onto a surface of their own so that the blur sees their coverage alone and
  // not the glass or the unlit segments.
  cairo_t *mc = cairo_create(mask);
  for (int k = 0; k < 7; k++)
    if (SegmentBits[glyph] >> k & 1) {
      SegmentPath(mc, k, w, h);
      cairo_set_source_rgba(mc, 1, 1, 1, 1);
      cairo_fill(mc);
    }
  cairo_destroy(mc);
  std::vector<double> glow = BlurredAlpha(mask, 1);
  cairo_surface_destroy(mask);
  cairo_destroy(cr);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      BlendPixel(f, x, y, {SEGMENT_GLOW.r, SEGMENT_GLOW.g, SEGMENT_GLOW.b, 0.6 * glow[y * w + x]});
  // The lit segments come after the glow, which would otherwise tint them with SEGMENT_GLOW.
  cr = cairo_create(f);
  for (int k = 0; k < 7; k++)
    if (SegmentBits[glyph] >> k & 1) {
      SegmentPath(cr, k, w, h);
      SetSource(cr, SEGMENT_ON);
      cairo_fill(cr);
    }
  cairo_destroy(cr);
  return f;
}

cairo_surface_t *RenderPoint(int w, int h, bool lit) {
  cairo_surface_t *f = NewSurface(w, h);
  ShadeOver(f, 0, 0, w, h, 4, [&](double x, double y) {
    double d = std::hypot(x - w / 2.0, y - h / 2.0);
    Rgba c = lit ? SEGMENT_ON : SEGMENT_OFF;
    // The dot is opaque up to 0.7 pixels from the centre and fades out at 1.7; a point 1.2 away
    // gets alpha 0.5.
    c.a = std::clamp(1.7 - d, 0.0, 1.0);
    return c;
  });
  return f;
}
}  // namespace

// Renders the frames that the program shows and records where they lie. The returned sizes and
// style numbers are what PlaceDigitWindow and PlaceDigitRow build on, so this has to run first.
DigitStyles AddDigitStyles(Sheet &s, int digitW, int digitH) {
  DigitStyles d;
  d.digitW = digitW;
  d.digitH = digitH;
  d.pointW = 4;
  d.pointH = 4;
  FrameBlock b = PlaceFrames(s, digitW, digitH, 13, 1);
  // Frames follow the order of SegmentBits. The step digitW + 1 must match the gap of 1 given to
  // PlaceFrames, and the 13 frames and that gap are repeated in the style record.
  for (int g = 0; g < 13; g++) {
    cairo_surface_t *f = RenderDigit(digitW, digitH, g);
    PutFrame(s, b.x + g * (digitW + 1), b.y, f, DISPLAY_GLASS);
    cairo_surface_destroy(f);
  }
  d.x = b.x;
  d.y = b.y;
  d.digitType = AddStyle(s, Record("d %i %i %i %i 0 0 13 1", b.x, b.y, digitW, digitH, 0) +
                                "            // digits 0-9, blank, minus, low bar");
  FrameBlock p = PlaceFrames(s, d.pointW, d.pointH, 2, 1);
  for (int k = 0; k < 2; k++) {
    cairo_surface_t *f = RenderPoint(d.pointW, d.pointH, k == 1);
    PutFrame(s, p.x + k * (d.pointW + 1), p.y, f, DISPLAY_GLASS);
    cairo_surface_destroy(f);
  }
  d.pointX = p.x;
  d.pointY = p.y;
  d.pointType = AddStyle(s, Record("d %i %i %i %i 0 0 2 1", p.x, p.y, d.pointW, d.pointH, 0) +
                                "               // decimal point off, on");
  return d;
}

namespace {
// A digit display's dark bezel around (x, y, w, h) with a faint light edge,
// and the red filter glass inside it.
void DigitBezel(Sheet &s, int x, int y, int w, int h) {
  cairo_t *cr = cairo_create(s.image);
  cairo_rectangle(cr, x - 4, y - 4, w + 8, h + 8);
  SetSource(cr, Rgb8(44, 44, 48));
  cairo_fill(cr);
  // The half-pixel offsets centre the 1-pixel line on whole pixels, so it stays sharp along the
  // outermost row and column of the bezel.
  cairo_rectangle(cr, x - 3.5, y - 3.5, w + 7, h + 7);
  SetSource(cr, {1, 1, 1, 0.25});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, x, y, w, h);
  SetSource(cr, DISPLAY_GLASS);
  cairo_fill(cr);
  cairo_destroy(cr);
}
}  // namespace

void PlaceDigitWindow(Sheet &s, const DigitStyles &d, int x, int y, int w, int h) {
  DigitBezel(s, x, y, w, h);
  // Glyph 10 is the blank, which still shows its unlit segments. The pitch is fixed at 22 whatever
  // digitW is, and each point is painted after its digit because its cell reaches into the digit's
  // last two columns.
  for (int i = 0; i < 4; i++) {
    PaintOnPanel(s, RenderDigit(d.digitW, d.digitH, 10), x + 3 + i * 22, y + 3);
    PaintOnPanel(s, RenderPoint(d.pointW, d.pointH, false), x + i * 22 + d.digitW + 1,
                 y + h - d.pointH - 2);
  }
}

std::string PlaceDigitRow(Sheet &s, const DigitStyles &d, int x, int y, int digits, int from,
                          int to, int readout) {
  // The area follows from the digit count: three digits of 12 pixels with 4-pixel points make w =
  // 48. The same w and h go into the returned record, so picture and record agree.
  int pitch = d.digitW + d.pointW, w = digits * pitch, h = d.digitH;
  DigitBezel(s, x, y, w, h);
  for (int i = 0; i < digits; i++) {
    PaintOnPanel(s, RenderDigit(d.digitW, d.digitH, 10), x + i * pitch, y);
    PaintOnPanel(s, RenderPoint(d.pointW, d.pointH, false), x + i * pitch + d.digitW,
                 y + h - d.pointH);
  }
  return Format("D %i %i %i %i %i %i %i %i 1 0 %i", d.digitType, d.pointType, x, y, w, h, from, to,
                readout);
}

// ---- drum scale ------------------------------------------------------------------

namespace {
// The window cuts 13 rows from the strip, starting at row 99 at the latest (digit 9 plus 9 rows),
// so it reaches row 111 and stays inside the 114.
constexpr int DRUM_W = 8, DRUM_H = 114;  // ten digits and a repeated 0, 10 rows apart
const Rgba DRUM_FACE = Rgb8(26, 26, 28);
const Rgba DRUM_INK = Rgb8(236, 234, 226);
}  // namespace

DrumStyle AddDrumStyle(Sheet &s) {
  DrumStyle d;
  FrameBlock b = PlaceFrames(s, DRUM_W, DRUM_H, 1, 1);
  d.x = b.x;
  d.y = b.y;
  cairo_t *cr = cairo_create(s.image);
  cairo_rectangle(cr, b.x, b.y, DRUM_W, DRUM_H);
  SetSource(cr, DRUM_FACE);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The eleventh digit is 0 again, so a wheel rolling on from 9 shows the next 0 coming in below
  // it.
  for (int k = 0; k <= 10; k++) {
    char digit[2] = {static_cast<char>('0' + k % 10), 0};
    // Digit k shows in the 13-row window when the strip is cut at row 10 k.
    PixelText(s.image, PIXFONT_SMALL, b.x, b.y + 10 * k + 3, digit, DRUM_INK);
  }
  d.type = AddStyle(s, Record("r %i %i %i %i 0 0 1 1", b.x, b.y, DRUM_W, DRUM_H, 0) +
                           "               // drum strip of three wheels");
  return d;
}

// Copies the wheels from the strip in the sheet, so AddDrumStyle must have drawn it before. (x +
// px, y + py) is the top left of the tenths wheel. The value must be 0 or more, since a negative
// remainder would point above the strip.
void PlaceDrum(Sheet &s, const DrumStyle &d, int x, int y, int px, int py, double value) {
  cairo_t *cr = cairo_create(s.image);
  int left = x + px - 22, right = x + px + 8;
  cairo_rectangle(cr, left - 4, y + py - 3, right - left + 8, 19);
  SetSource(cr, Rgb8(40, 40, 44));
  cairo_fill(cr);
  cairo_rectangle(cr, left - 1, y + py, right - left + 2, 13);
  SetSource(cr, DRUM_FACE);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The fixed decimal point between the units wheel and the tenths wheel.
  BlendPixel(s.image, x + px - 4, y + py + 9, DRUM_INK);
  BlendPixel(s.image, x + px - 3, y + py + 9, DRUM_INK);
  BlendPixel(s.image, x + px - 4, y + py + 8, Mix(DRUM_FACE, DRUM_INK, 0.6));
  double v = value * 10;
  for (int i = 0, dd = 1; i < 3; i++, dd *= 10) {
    // dd is 1, 10 and 100 for tenths, units and tens, and digit k begins at row 10 k. For 9.75 the
    // tenths give 70, the units 90 and the tens 0.
    int g = (static_cast<int>(v / dd) % 10) * 10;
    // A wheel rolls only while the wheels right of it stand at 9; the tenths wheel, with dd = 1,
    // rolls at any value. For 9.9375 the hundredths digit is 3, and since 99 ends in 9 and in 99
    // the three wheels move to rows 93, 93 and 3.
    if (static_cast<int>(v) % dd == dd - 1) g += static_cast<int>(value * 100) % 10;
    int w = i == 0 ? 8 : 4;
    for (int r = 0; r < 13; r++)
      for (int c = 0; c < w; c++)
        BlendPixel(s.image, x + px - 11 * i + c, y + py + r, PixelAt(s.image, d.x + c, d.y + g + r));
  }
}

// ---- needle instruments ------------------------------------------------------------

void PlaceDial(Sheet &s, const DialLook &d) {
  int x = d.faceX, y = d.faceY, w = d.faceW, h = d.pivotY - DIAL_PLATE - d.faceY;
  cairo_t *cr = cairo_create(s.image);
  // Black bezel with a lit upper edge.
  cairo_rectangle(cr, x - 4, y - 4, w + 8, d.pivotY - y + 6);
  SetSource(cr, Rgb8(38, 38, 42));
  cairo_fill(cr);
  cairo_rectangle(cr, x - 3.5, y - 3.5, w + 7, d.pivotY - y + 5);
  SetSource(cr, {1, 1, 1, 0.22});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The face: off-white, slightly darker toward the bottom.
  cairo_rectangle(cr, x, y, w, h);
  SetGradient(cr, 0, y, 0, y + h, {0.975, 0.965, 0.93, 1}, {0.90, 0.89, 0.85, 1});
  cairo_fill(cr);
  // A shadow under the bezel's top edge.
  cairo_rectangle(cr, x, y, w, 3);
  cairo_pattern_t *g = cairo_pattern_create_linear(0, y, 0, y + 3);
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.35);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The scale's base arc, ticks outward from it, numbers inside.
  double a1 = -d.angle1 * PI / 180, a2 = -d.angle2 * PI / 180;
  cairo_set_line_width(cr, 1.2);
  SetSource(cr, Rgb8(20, 20, 24));
  // Cairo's angles grow clockwise on the screen, hence the negated degrees, and the arc runs from
  // the smaller to the larger. A scale from 135 to 45 degrees becomes -135 to -45 and passes over
  // the top.
  cairo_arc(cr, d.pivotX + 0.5, d.pivotY + 0.5, 84, std::min(a1, a2), std::max(a1, a2));
  cairo_stroke(cr);
  cairo_destroy(cr);
  ScaleLook look{84, 88, 92, 80, PIXFONT_LARGE, Rgb8(20, 20, 24)};
  DrawScale(s, d.pivotX + 0.5, d.pivotY + 0.5, d.angle1, d.angle2, d.from, (d.from + d.to) / 2,
            d.to, d.marks, look);
  // The plate the needle comes out from; its colour is never painted over.
  Rgba plate = Rgb8(52, 54, 60);
  // Runs through the pivot row itself, so the plate has DIAL_PLATE + 1 rows and ends where the
  // element's area ends. ForceIndex comes after the blend to fix the exact palette index that the
  // needle has to leave alone.
  for (int py = y + h; py <= d.pivotY; py++)
    for (int px = x; px < x + w; px++) {
      BlendPixel(s.image, px, py, plate);
      ForceIndex(s, px, py, d.plateColour);
    }
}
