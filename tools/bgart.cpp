// bgart RESDIR: draws the selection screen — the picture pcx/bg.pcx (800 x
// 600, BG_PCX), its palette pal/bg.pal (all 256 colours, BG_PAL) and the
// mouse pointer pcx/bgpfeil.pcx (16 x 16, BGPFEIL_PCX) — with the art
// generator's drawing, palette refinement and file formats.
//
// The scene: the name PULMO, a ventilator on its stand whose tubes lead to a
// lung, a monitor window with pressure and flow curves, and a dark band at
// the lower left where the selection dialog sits. The dialog's colours are
// fixed entries of the palette, as the program names them.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "outfiles.h"
#include "quantise.h"
#include "raster.h"

namespace {
constexpr int W = 800, H = 600;
constexpr int POINTER = 16;

// Palette entries the program draws with on the selection screen.
struct FixedColour {
  int index;
  int r, g, b;
  bool matchable;  // may also stand for pixels of the picture
};
const FixedColour FixedColours[] = {
    {0, 0, 0, 0, true},           // list background; transparent in the pointer
    {1, 7, 13, 24, true},         // the screen after the choice, keyboard dialog ground
    {2, 0, 0, 0, false},          // pointer outline (0 would be transparent)
    {24, 28, 44, 68, true},       // ground of the keyboard dialog's texts
    {126, 36, 80, 140, true},     // keyboard button
    {158, 255, 210, 122, true},   // keyboard dialog's texts
    {212, 238, 244, 250, true},   // dialog text and frames
};
static_assert(sizeof FixedColours / sizeof FixedColours[0] == 7);

// Ramps of the palette: night-blue ground, cyan and yellow curves, the
// pink of the lungs, the metal of the ventilator.
struct Ramp {
  Rgba from, to;
  int n;
};
const Ramp Ramps[] = {
    {Rgb8(4, 9, 18), Rgb8(32, 74, 110), 40},       // ground and its glow
    {Rgb8(10, 40, 60), Rgb8(70, 210, 255), 20},    // cyan curves and their glow
    {Rgb8(70, 210, 255), Rgb8(240, 250, 255), 8},  // cyan to the white of the name
    {Rgb8(40, 35, 22), Rgb8(255, 214, 80), 16},    // yellow flow curves
    {Rgb8(60, 25, 40), Rgb8(255, 150, 165), 20},   // lung outlines and their glow
    {Rgb8(255, 150, 165), Rgb8(255, 222, 230), 6}, // trachea, bronchi
    {Rgb8(90, 30, 50), Rgb8(205, 95, 110), 12},    // lung tissue
    {Rgb8(28, 32, 38), Rgb8(222, 226, 230), 24},   // metal, hoses
};
static_assert(sizeof Ramps / sizeof Ramps[0] == 8);

const double PI = 3.14159265358979;

void Line(cairo_t *cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

// A stroke with a soft glow: wide faint passes under the line itself.
void GlowStroke(cairo_t *cr, const Rgba &c, double width) {
  for (int pass = 3; pass >= 1; pass--) {
    SetSource(cr, {c.r, c.g, c.b, 0.10});
    cairo_set_line_width(cr, width + pass * 4.0);
    cairo_stroke_preserve(cr);
  }
  SetSource(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void Background(cairo_t *cr) {
  SetGradient(cr, 0, 0, 0, H, {0.06, 0.13, 0.22, 1}, {0.02, 0.04, 0.08, 1});
  cairo_paint(cr);
  cairo_pattern_t *glow = cairo_pattern_create_radial(560, 300, 20, 560, 300, 420);
  cairo_pattern_add_color_stop_rgba(glow, 0, 0.10, 0.30, 0.45, 0.55);
  cairo_pattern_add_color_stop_rgba(glow, 1, 0.10, 0.30, 0.45, 0.0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  // A faint monitor grid over the middle of the screen.
  cairo_set_line_width(cr, 1);
  SetSource(cr, Rgb8(90, 160, 210, 0.07));
  for (int x = 20; x < W; x += 40) Line(cr, x + 0.5, 200, x + 0.5, 480);
  for (int y = 200; y <= 480; y += 40) Line(cr, 0, y + 0.5, W, y + 0.5);
  cairo_stroke(cr);
}

// Airway pressure of a pressure-controlled breath, 0-1 over one cycle:
// quick rise, plateau, exponential fall to PEEP.
double Pressure(double t) {
  double p = std::fmod(t, 1.0);
  if (p < 0.05) return 0.15 + 0.85 * p / 0.05;
  if (p < 0.38) return 1.0;
  return 0.15 + 0.85 * std::exp(-(p - 0.38) * 18);
}

// Flow of the same breath, -1..1: decelerating inspiration, expiratory dip.
double Flow(double t) {
  double p = std::fmod(t, 1.0);
  if (p < 0.38) return std::exp(-p * 7) * (p < 0.02 ? p / 0.02 : 1.0);
  double e = p - 0.38;
  return -std::exp(-e * 12) * (e < 0.015 ? e / 0.015 : 1.0);
}

void Curve(cairo_t *cr, double x0, double x1, double base, double amplitude, double cycles,
           double (*f)(double)) {
  for (double x = x0; x <= x1; x += 1.0) {
    double y = base - amplitude * f((x - x0) / (x1 - x0) * cycles);
    if (x == x0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
}

// The name, in rounded strokes; letters 46 px wide, 84 px high.
void Title(cairo_t *cr) {
  const double x = 60, top = 52, h = 84, w = 46, gap = 26;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  double l = x;
  Line(cr, l, top + h, l, top);  // P
  cairo_line_to(cr, l + w - 20, top);
  cairo_arc(cr, l + w - 20, top + 22, 22, -PI / 2, PI / 2);
  cairo_line_to(cr, l, top + 44);
  l += w + gap;
  cairo_move_to(cr, l, top);  // U
  cairo_line_to(cr, l, top + h - w / 2);
  cairo_arc_negative(cr, l + w / 2, top + h - w / 2, w / 2, PI, 0);
  cairo_line_to(cr, l + w, top);
  l += w + gap;
  Line(cr, l, top, l, top + h);  // L
  cairo_line_to(cr, l + w - 6, top + h);
  l += w - 6 + gap;
  cairo_move_to(cr, l, top + h);  // M
  cairo_line_to(cr, l, top);
  cairo_line_to(cr, l + (w + 10) / 2, top + 50);
  cairo_line_to(cr, l + w + 10, top);
  cairo_line_to(cr, l + w + 10, top + h);
  l += w + 10 + gap;
  cairo_new_sub_path(cr);  // O
  cairo_save(cr);
  cairo_translate(cr, l + w / 2, top + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
  GlowStroke(cr, Rgb8(236, 246, 255), 11);
  // An accent line under the name, the first breath of a curve.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  Curve(cr, 60, 420, 176, 22, 1.6, Pressure);
  GlowStroke(cr, Rgb8(70, 210, 255), 2.5);
}

void Ventilator(cairo_t *cr) {
  // Stand: pole, base with two wheels.
  cairo_pattern_t *pole = cairo_pattern_create_linear(150, 0, 166, 0);
  cairo_pattern_add_color_stop_rgb(pole, 0, 0.35, 0.38, 0.42);
  cairo_pattern_add_color_stop_rgb(pole, 0.5, 0.75, 0.78, 0.82);
  cairo_pattern_add_color_stop_rgb(pole, 1, 0.30, 0.33, 0.37);
  cairo_rectangle(cr, 150, 380, 16, 92);
  cairo_set_source(cr, pole);
  cairo_fill(cr);
  cairo_pattern_destroy(pole);
  SetSource(cr, Rgb8(70, 78, 88));
  cairo_rectangle(cr, 92, 468, 132, 8);
  cairo_fill(cr);
  for (double wx : {100.0, 216.0}) {
    cairo_arc(cr, wx, 482, 7, 0, 2 * PI);
    SetSource(cr, Rgb8(30, 32, 36));
    cairo_fill_preserve(cr);
    SetSource(cr, Rgb8(120, 128, 138));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  // Housing: a rounded box with a light metal gradient.
  double x = 70, y = 214, w = 180, h = 170, r = 14;
  RoundedRect(cr, x, y, w, h, r);
  SetGradient(cr, 0, y, 0, y + h, {0.84, 0.86, 0.88, 1}, {0.56, 0.60, 0.64, 1});
  cairo_fill_preserve(cr);
  SetSource(cr, Rgb8(40, 46, 54));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Screen with its two curves.
  cairo_rectangle(cr, x + 14, y + 14, w - 28, 74);
  SetSource(cr, Rgb8(8, 22, 30));
  cairo_fill_preserve(cr);
  SetSource(cr, Rgb8(30, 40, 50));
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.6);
  Curve(cr, x + 20, x + w - 20, y + 50, 28, 2.0, Pressure);
  SetSource(cr, Rgb8(90, 230, 255));
  cairo_stroke(cr);
  Curve(cr, x + 20, x + w - 20, y + 70, 12, 2.0, Flow);
  SetSource(cr, Rgb8(255, 214, 80));
  cairo_stroke(cr);
  // A row of knobs with pointers, and two lit indicators.
  for (int i = 0; i < 4; i++) {
    double cx = x + 32 + i * 38, cy = y + 118;
    cairo_pattern_t *knob = cairo_pattern_create_radial(cx - 4, cy - 4, 1, cx, cy, 14);
    cairo_pattern_add_color_stop_rgb(knob, 0, 0.55, 0.58, 0.62);
    cairo_pattern_add_color_stop_rgb(knob, 1, 0.12, 0.13, 0.15);
    cairo_arc(cr, cx, cy, 13, 0, 2 * PI);
    cairo_set_source(cr, knob);
    cairo_fill(cr);
    cairo_pattern_destroy(knob);
    double a = -2.2 + i * 1.1;
    Line(cr, cx, cy, cx + 10 * std::sin(a), cy - 10 * std::cos(a));
    SetSource(cr, Rgb8(240, 240, 240));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  const Rgba lamps[] = {Rgb8(80, 255, 120), Rgb8(255, 190, 60)};
  for (int i = 0; i < 2; i++) {
    cairo_arc(cr, x + 40 + i * 22, y + 152, 4, 0, 2 * PI);
    SetSource(cr, lamps[i]);
    cairo_fill(cr);
  }
  // Inspiratory and expiratory ports.
  for (double py : {y + 120.0, y + 148.0}) {
    cairo_rectangle(cr, x + w - 6, py - 6, 14, 12);
    SetSource(cr, Rgb8(150, 158, 168));
    cairo_fill(cr);
  }
}

void Tubes(cairo_t *cr) {
  // Two corrugated hoses from the ports to a Y-piece before the trachea.
  const double y1 = 334, y2 = 362;
  for (int i = 0; i < 2; i++) {
    double y = i ? y2 : y1;
    cairo_move_to(cr, 258, y);
    cairo_curve_to(cr, 360, y + (i ? 110 : 70), 470, i ? 250 : 200, 560, 172 + i * 14);
    cairo_curve_to(cr, 600, 164 + i * 14, 620, 176, 646, 178);
    SetSource(cr, Rgb8(170, 200, 220, 0.85));
    cairo_set_line_width(cr, 9);
    cairo_stroke_preserve(cr);
    static const double dash[] = {2.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    SetSource(cr, Rgb8(110, 140, 165, 0.9));
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  // The Y-piece joining them to the tube in the trachea.
  cairo_rectangle(cr, 644, 170, 32, 16);
  SetSource(cr, Rgb8(190, 198, 208));
  cairo_fill(cr);
  cairo_rectangle(cr, 654, 186, 12, 14);
  SetSource(cr, Rgb8(150, 158, 168));
  cairo_fill(cr);
}

// One lung lobe outline: s = -1 the left lobe, +1 the right, seen from the
// front as on an X-ray.
void Lobe(cairo_t *cr, double s) {
  double cx = 660;
  cairo_move_to(cr, cx + s * 18, 250);
  cairo_curve_to(cr, cx + s * 40, 190, cx + s * 92, 196, cx + s * 112, 280);
  cairo_curve_to(cr, cx + s * 128, 350, cx + s * 126, 420, cx + s * 100, 446);
  cairo_curve_to(cr, cx + s * 76, 462, cx + s * 40, 440, cx + s * 26, 420);
  cairo_curve_to(cr, cx + s * 14, 380, cx + s * 12, 300, cx + s * 18, 250);
  cairo_close_path(cr);
}

void Lungs(cairo_t *cr) {
  for (double s : {-1.0, 1.0}) {
    Lobe(cr, s);
    cairo_pattern_t *fill = cairo_pattern_create_radial(660 + s * 70, 330, 10, 660 + s * 70, 330, 130);
    cairo_pattern_add_color_stop_rgba(fill, 0, 0.95, 0.45, 0.52, 0.55);
    cairo_pattern_add_color_stop_rgba(fill, 1, 0.60, 0.15, 0.25, 0.25);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    GlowStroke(cr, Rgb8(255, 150, 165), 2.5);
  }
  // Trachea and the bronchial tree.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Line(cr, 660, 200, 660, 268);
  GlowStroke(cr, Rgb8(255, 200, 210), 7);
  for (double s : {-1.0, 1.0}) {
    cairo_move_to(cr, 660, 266);
    cairo_curve_to(cr, 660 + s * 20, 280, 660 + s * 40, 290, 660 + s * 56, 316);
    GlowStroke(cr, Rgb8(255, 200, 210), 5);
    const double branches[][4] = {{56, 316, 84, 290}, {56, 316, 90, 360}, {56, 316, 60, 400},
                                  {84, 290, 96, 262}, {90, 360, 108, 384}, {60, 400, 80, 428}};
    for (const auto &b : branches) {
      Line(cr, 660 + s * b[0], b[1], 660 + s * b[2], b[3]);
      GlowStroke(cr, Rgb8(255, 190, 200), 2.5);
    }
  }
}

// A monitor window at the lower right with pressure and flow over time.
void Monitor(cairo_t *cr) {
  double x = 478, y = 486, w = 300, h = 98;
  cairo_rectangle(cr, x, y, w, h);
  SetSource(cr, Rgb8(4, 12, 20, 0.92));
  cairo_fill_preserve(cr);
  SetSource(cr, Rgb8(60, 100, 140));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  SetSource(cr, Rgb8(60, 110, 150, 0.35));
  cairo_set_line_width(cr, 1);
  for (int i = 1; i < 6; i++) Line(cr, x + i * w / 6 + 0.5, y + 4, x + i * w / 6 + 0.5, y + h - 4);
  Line(cr, x + 4, y + 44.5, x + w - 4, y + 44.5);
  Line(cr, x + 4, y + 78.5, x + w - 4, y + 78.5);
  cairo_stroke(cr);
  Curve(cr, x + 6, x + w - 6, y + 44, 34, 3.0, Pressure);
  GlowStroke(cr, Rgb8(70, 215, 255), 1.8);
  Curve(cr, x + 6, x + w - 6, y + 78, 16, 3.0, Flow);
  GlowStroke(cr, Rgb8(255, 214, 80), 1.6);
}

// The calm ground the selection dialog is drawn on.
void DialogBand(cairo_t *cr) {
  double x = 26, y = 496, w = 412, h = 92, r = 8;
  RoundedRect(cr, x, y, w, h, r);
  SetSource(cr, Rgb8(6, 14, 26, 0.9));
  cairo_fill_preserve(cr);
  SetSource(cr, Rgb8(50, 90, 130));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

cairo_surface_t *DrawScene() {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t *cr = cairo_create(s);
  Background(cr);
  Tubes(cr);
  Lungs(cr);
  Ventilator(cr);
  Title(cr);
  Monitor(cr);
  DialogBand(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

// The pointer, as pixels: '#' outline, 'o' fill, '.' transparent.
const char *const PointerRows[POINTER] = {
    "#...............",  //
    "##..............",  //
    "#o#.............",  //
    "#oo#............",  //
    "#ooo#...........",  //
    "#oooo#..........",  //
    "#ooooo#.........",  //
    "#oooooo#........",  //
    "#ooooooo#.......",  //
    "#oooooooo#......",  //
    "#ooooo#####.....",  //
    "#oo#oo#.........",  //
    "#o#.#oo#........",  //
    "##..#oo#........",  //
    "#....#oo#.......",  //
    ".....####.......",  //
};

bool Write(const std::string &path, const Bytes &bytes) {
  if (WriteBytes(path, bytes)) return true;
  std::fprintf(stderr, "bgart: cannot write %s\n", path.c_str());
  return false;
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bgart RESDIR\n");
    return 2;
  }
  std::string res = argv[1];
  cairo_surface_t *scene = DrawScene();
  QuantiseInput in;
  AppendColours(scene, in.rgb);
  in.forced.assign(W * H, -1);
  Palette pal;
  for (const FixedColour &f : FixedColours) SetColour(pal, f.index, Rgb8(f.r, f.g, f.b), f.matchable);
  // Designed ramps for the materials first, so that thin glowing lines keep
  // their hue; refinement fills the rest from what the picture needs.
  int next = 0;
  for (const Ramp &r : Ramps) AddRamp(pal, next, r.from, r.to, r.n);
  RefinePalette(pal, 0, 255, in);
  IndexedPicture picture;
  picture.w = W;
  picture.h = H;
  picture.pixels = Quantise(pal, 0, 255, in);
  cairo_surface_destroy(scene);

  IndexedPicture pointer;
  pointer.w = pointer.h = POINTER;
  for (int y = 0; y < POINTER; y++)
    for (int x = 0; x < POINTER; x++) {
      char c = PointerRows[y][x];
      pointer.pixels.push_back(c == '#' ? 2 : c == 'o' ? 212 : 0);
    }
  bool ok = Write(res + "/pcx/bg.pcx", EncodePcx(picture, pal.rgb)) &&
            Write(res + "/pal/bg.pal", EncodePalette(0, 255, pal.rgb)) &&
            Write(res + "/pcx/bgpfeil.pcx", EncodePcx(pointer, pal.rgb));
  return ok ? 0 : 1;
}
