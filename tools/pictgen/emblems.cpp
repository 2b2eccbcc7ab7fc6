// The logo (160 x 56, POPUP_PCX): the name PULMO in the rounded strokes of
// the selection screen's title, under it one breath of a pressure curve, and
// beside it a pair of lungs. The signature (96 x 28, UNTERSCH_PCX): "PULMO
// team" written with a broad-nibbed pen, underlined with a flourish.
#include <cmath>
#include <vector>

#include "pictures.h"

namespace {
const double PI = 3.14159265358979;

struct Point {
  double x, y;
};

// ------------------------------------------------------------------ logo

const Rgba LetterColour = Rgb8(236, 246, 255);
const Rgba CurveColour = Rgb8(70, 210, 255);
const Rgba LungColour = Rgb8(232, 112, 132), LungLight = Rgb8(255, 176, 188);

// Airway pressure over one breath, 0-1: quick rise, plateau, fall to PEEP.
double Pressure(double t) {
  if (t < 0.06) return 0.2 + 0.8 * t / 0.06;
  if (t < 0.4) return 1.0;
  return 0.2 + 0.8 * std::exp(-(t - 0.4) * 16);
}

// A stroke with a faint glow of its own colour beneath it.
void GlowStroke(cairo_t *cr, const Rgba &c, double width) {
  SetSource(cr, {c.r, c.g, c.b, 0.16});
  cairo_set_line_width(cr, width + 3);
  cairo_stroke_preserve(cr);
  SetSource(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// The five letters, h high, from (x, top); returns the right edge.
double Name(cairo_t *cr, double x, double top, double h) {
  const double w = h * 0.55, gap = h * 0.25, r = w * 0.45;
  cairo_move_to(cr, x, top + h);  // P
  cairo_line_to(cr, x, top);
  cairo_line_to(cr, x + w - r, top);
  cairo_arc(cr, x + w - r, top + r, r, -PI / 2, PI / 2);
  cairo_line_to(cr, x, top + 2 * r);
  x += w + gap;
  cairo_move_to(cr, x, top);  // U
  cairo_line_to(cr, x, top + h - w / 2);
  cairo_arc_negative(cr, x + w / 2, top + h - w / 2, w / 2, PI, 0);
  cairo_line_to(cr, x + w, top);
  x += w + gap;
  cairo_move_to(cr, x, top);  // L
  cairo_line_to(cr, x, top + h);
  cairo_line_to(cr, x + w * 0.85, top + h);
  x += w * 0.85 + gap;
  double m = w * 1.25;
  cairo_move_to(cr, x, top + h);  // M
  cairo_line_to(cr, x, top);
  cairo_line_to(cr, x + m / 2, top + h * 0.6);
  cairo_line_to(cr, x + m, top);
  cairo_line_to(cr, x + m, top + h);
  x += m + gap;
  cairo_new_sub_path(cr);  // O
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, top + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
  return x + w;
}

// One lung lobe; s = -1 on the left, +1 on the right of the icon's centre.
void Lobe(cairo_t *cr, double cx, double s) {
  cairo_move_to(cr, cx + s * 3, 18);
  cairo_curve_to(cr, cx + s * 6, 10, cx + s * 14, 9, cx + s * 17, 20);
  cairo_curve_to(cr, cx + s * 20, 30, cx + s * 20, 40, cx + s * 17, 46);
  cairo_curve_to(cr, cx + s * 12, 49, cx + s * 6, 47, cx + s * 3, 44);
  cairo_curve_to(cr, cx + s * 1.5, 36, cx + s * 1.5, 26, cx + s * 3, 18);
  cairo_close_path(cr);
}

void Lungs(cairo_t *cr, double cx) {
  for (double s : {-1.0, 1.0}) {
    Lobe(cr, cx, s);
    SetGradient(cr, cx, 10, cx + s * 18, 48, LungLight, LungColour);
    cairo_fill(cr);
  }
  // Trachea and bronchi, cut out of the lobes in the background colour,
  // then drawn light.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto tree = [&](double width, const Rgba &c) {
    cairo_move_to(cr, cx, 4);
    cairo_line_to(cr, cx, 22);
    for (double s : {-1.0, 1.0}) {
      cairo_move_to(cr, cx, 22);
      cairo_curve_to(cr, cx + s * 3, 25, cx + s * 6, 26, cx + s * 8, 31);
      cairo_move_to(cr, cx + s * 7, 29);
      cairo_line_to(cr, cx + s * 11, 24);
      cairo_move_to(cr, cx + s * 8, 31);
      cairo_line_to(cr, cx + s * 9, 39);
    }
    SetSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  tree(4.2, Basic(PB_BACKGROUND));
  tree(2, LungLight);
}

// ------------------------------------------------------------- signature

// Catmull-Rom spline through the points, sampled at every step of t.
std::vector<Point> Spline(const std::vector<Point> &p) {
  std::vector<Point> out;
  for (size_t i = 0; i + 1 < p.size(); i++) {
    Point p0 = p[i ? i - 1 : 0], p1 = p[i], p2 = p[i + 1], p3 = p[i + 2 < p.size() ? i + 2 : i + 1];
    for (int k = 0; k < 12; k++) {
      double t = k / 12.0, t2 = t * t, t3 = t2 * t;
      auto f = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                      (-a + 3 * b - 3 * c + d) * t3);
      };
      out.push_back({f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  out.push_back(p.back());
  return out;
}

// A pen stroke: the nib, a short flat edge held at 40 degrees, sweeps each
// piece of the line; broad across the nib, hairline along it.
void PenStroke(cairo_t *cr, const std::vector<Point> &points, double nib) {
  std::vector<Point> line = Spline(points);
  const double nx = nib / 2 * std::cos(0.7), ny = -nib / 2 * std::sin(0.7);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (size_t i = 0; i + 1 < line.size(); i++) {
    Point a = line[i], b = line[i + 1];
    Point q[4] = {{a.x - nx, a.y - ny}, {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny},
                  {b.x - nx, b.y - ny}};
    double area = 0;
    for (int k = 0; k < 4; k++) area += q[k].x * q[(k + 1) % 4].y - q[(k + 1) % 4].x * q[k].y;
    if (area < 0) std::swap(q[1], q[3]);  // all pieces wind one way: no holes where they overlap
    cairo_move_to(cr, q[0].x, q[0].y);
    for (int k = 1; k < 4; k++) cairo_line_to(cr, q[k].x, q[k].y);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  // The hairline where the pen moves along its edge.
  cairo_set_line_width(cr, 0.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, line[0].x, line[0].y);
  for (const Point &p : line) cairo_line_to(cr, p.x, p.y);
  cairo_stroke(cr);
}

// The strokes of "PULMO team", in the order a hand writes them, on a
// baseline at y 19 before the slant.
const std::vector<std::vector<Point>> Strokes = {
    // P: stem, then the bowl
    {{5, 4}, {4.5, 12}, {3.5, 20}},
    {{3, 7}, {7, 3.5}, {11.5, 4.5}, {11, 9.5}, {5, 12}},
    // U, running on into L
    {{14.5, 5}, {14, 12}, {15.5, 18}, {19, 17.5}, {21.5, 10}, {22, 4.5}, {21.5, 13}, {22.5, 19}},
    {{26.5, 4}, {25.5, 12}, {25, 18.5}, {29.5, 18}, {31.5, 17}},
    // M
    {{31.5, 19}, {32.5, 11}, {34, 4}, {36.5, 13}, {39, 4}, {40, 12}, {41, 19}},
    // O
    {{49, 5}, {45, 8}, {44.5, 15.5}, {48, 19}, {52, 14.5}, {51.5, 6.5}, {47.5, 4.5}},
    // t and its cross bar
    {{60, 7}, {59.5, 13}, {59.5, 19}, {62, 18.5}},
    {{57, 11}, {62.5, 10.5}},
    // e, a, m, written on in one line
    {{62, 18.5}, {62.5, 16}, {66, 14.5}, {64.8, 12.2}, {62.5, 14.5}, {63.2, 18.6}, {66.5, 18.6},
     {69.5, 15}, {71.5, 13}, {69, 12.7}, {67.3, 15.5}, {68.3, 19}, {70.8, 17}, {71.8, 13},
     {71.5, 17}, {73, 19}, {74.5, 16}, {75, 13}, {76.5, 12.6}, {77.5, 15}, {77.5, 19},
     {78.5, 14}, {80.5, 12.6}, {81.5, 15}, {81.5, 19}, {83.5, 18.5}, {85.5, 17}},
    // the flourish: from the end of the name back under it
    {{85.5, 17}, {90, 19.5}, {87, 23}, {60, 23.8}, {30, 24.3}, {12, 25.3}, {6, 24}},
};
}  // namespace

cairo_surface_t *DrawLogo() {
  cairo_surface_t *s = PictureSurface(160, 56);
  cairo_t *cr = cairo_create(s);
  Lungs(cr, 27);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  double right = Name(cr, 60, 8, 24);
  GlowStroke(cr, LetterColour, 3.6);
  // One breath under the name, a little beyond it.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  double x0 = 58, x1 = right + 2;
  for (double x = x0; x <= x1; x += 0.5) {
    double y = 50 - 9 * Pressure(std::fmod((x - x0) / (x1 - x0) * 2, 1.0));
    if (x == x0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  GlowStroke(cr, CurveColour, 1.6);
  cairo_destroy(cr);
  return s;
}

cairo_surface_t *DrawSignature() {
  cairo_surface_t *s = PictureSurface(96, 28);
  cairo_t *cr = cairo_create(s);
  // A right-leaning hand.
  cairo_matrix_t slant;
  cairo_matrix_init(&slant, 1, 0, -0.22, 1, 4, 0);
  cairo_set_matrix(cr, &slant);
  SetSource(cr, Rgb8(150, 196, 255));
  for (const std::vector<Point> &stroke : Strokes) PenStroke(cr, stroke, 1.9);
  cairo_destroy(cr);
  return s;
}
