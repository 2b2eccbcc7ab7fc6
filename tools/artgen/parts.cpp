// Rendering of the panel parts and the style records that cut their frames.
#include "parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double PI = 3.14159265358979323846;

double Rad(double degrees) { return degrees * PI / 180; }

std::string Fmt(const char *fmt, int a, int b, int c, int d, int e, int f, int g, int h) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f, g, h);
  return buf;
}

// Lambert plus a little specular light for a unit normal (nx, ny up, nz).
double Light(double nx, double ny, double nz, double ambient, double diffuse, double shine) {
  double l = std::sqrt(LIGHT_X * LIGHT_X + LIGHT_Y * LIGHT_Y + LIGHT_Z * LIGHT_Z);
  double lx = LIGHT_X / l, ly = LIGHT_Y / l, lz = LIGHT_Z / l;
  double d = std::max(0.0, nx * lx + ny * ly + nz * lz);
  double hx = lx, hy = ly, hz = lz + 1;
  double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  double sp = std::max(0.0, (nx * hx + ny * hy + nz * hz) / hl);
  return ambient + diffuse * d + shine * std::pow(sp, 30);
}

Rgba Lit(const Rgba &base, double k) {
  // Above 1 the colour runs toward white, as a highlight on a dark finish.
  if (k <= 1) return Scale(base, k);
  return Mix(base, {1, 1, 1, base.a}, std::min(1.0, (k - 1) * 0.8));
}

void Normalise(double &x, double &y, double &z) {
  double l = std::sqrt(x * x + y * y + z * z);
  x /= l, y /= l, z /= l;
}

// Pixel of a knob cap; (dx, dy) from the centre with y up; rot radians.
Rgba KnobPixel(const KnobLook &k, double dx, double dy, double rot) {
  double r = std::hypot(dx, dy), R = k.radius + 0.45, top = R - k.skirt;
  if (r > R) return {0, 0, 0, 0};
  double phi = std::atan2(dy, dx);
  double cx = r > 0 ? dx / r : 0, cy = r > 0 ? dy / r : 0;
  if (r > top) {
    // The knurled skirt: a side tilted outward, ridges tilting its normal.
    double psi = k.ridges * (phi - rot);
    double t = 0.6 * std::sin(psi);
    double nx = cx * 0.80 - cy * t, ny = cy * 0.80 + cx * t, nz = 0.55;
    Normalise(nx, ny, nz);
    double groove = 0.78 + 0.22 * std::cos(psi);
    double edge = r > R - 0.9 ? 0.7 : 1.0;
    return Lit(k.skirtColour, Light(nx, ny, nz, 0.35, 0.95, 0.5) * groove * edge);
  }
  if (r > top - 1.3) {  // chamfer between skirt and face
    double nx = cx * 0.6, ny = cy * 0.6, nz = 0.8;
    return Lit(k.cap, Light(nx, ny, nz, 0.45, 1.0, 0.9));
  }
  // The face: a very flat dome with a soft sheen.
  double nx = dx / top * 0.22, ny = dy / top * 0.22, nz = 1;
  Normalise(nx, ny, nz);
  return Lit(k.cap, Light(nx, ny, nz, 0.55, 0.55, 0.35));
}

cairo_surface_t *RenderKnob(const KnobLook &k, double rot, int faceTicks) {
  int size = 2 * k.radius + 1;
  cairo_surface_t *f = NewSurface(size, size);
  double c = k.radius + 0.5;
  double top = k.radius + 0.45 - k.skirt;
  ShadeOver(f, 0, 0, size, size, 5, [&](double x, double y) {
    Rgba p = KnobPixel(k, x - c, c - y, rot);
    if (faceTicks > 0) {
      // White graduation marks on an annulus of the face, turning with it.
      double dx = x - c, dy = c - y, r = std::hypot(dx, dy);
      double psi = faceTicks * (std::atan2(dy, dx) - rot) / (2 * PI);
      double frac = psi - std::floor(psi);
      bool major = static_cast<int>(std::floor(psi)) % 5 == 0;
      double inner = major ? top * 0.45 : top * 0.65;
      if (r > inner && r < top - 1.6 && (frac < 0.16 || frac > 0.84))
        p = Mix(p, Rgb8(236, 236, 230), 0.9);
    }
    return p;
  });
  return f;
}

double KnobRotation(const KnobLook &k, int frame) {
  return (k.frames - 1 - frame) * (2 * PI / k.ridges) / k.frames;
}

// A soft round shadow under a part, offset down and right.
void SoftShadow(Sheet &s, double cx, double cy, double radius, double strength) {
  int r = static_cast<int>(radius + 6);
  ShadeOver(s.image, static_cast<int>(cx) - r, static_cast<int>(cy) - r, 2 * r + 2, 2 * r + 2, 2,
            [&](double x, double y) {
              double d = std::hypot(x - cx - 1.2, y - cy - 2.0) - radius;
              double a = strength * std::clamp(1 - d / 4.0, 0.0, 1.0);
              return Rgba{0.05, 0.05, 0.06, a * a};
            });
}

// Integer Bresenham line in a forced palette index, as the program draws it.
void ForcedLine(Sheet &s, int x1, int y1, int x2, int y2, int index) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
  for (;;) {
    ForceIndex(s, x1, y1, index);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

}  // namespace

void PaintOnPanel(Sheet &s, cairo_surface_t *frame, double x, double y) {
  cairo_t *cr = cairo_create(s.image);
  cairo_set_source_surface(cr, frame, x, y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(frame);
}

// ---- knobs ----------------------------------------------------------------

KnobStyle AddKnobStyle(Sheet &s, const KnobLook &look, const char *comment, int columns,
                       int faceTicks) {
  KnobStyle k;
  k.look = look;
  k.size = 2 * look.radius + 1;
  k.faceTicks = faceTicks;
  int zx = columns > 0 && columns < look.frames ? columns : look.frames;
  int zy = (look.frames + zx - 1) / zx;
  FrameBlock b = PlaceFrames(s, k.size, k.size, zx, zy);
  k.x = b.x;
  k.y = b.y;
  for (int f = 0; f < look.frames; f++) {
    cairo_surface_t *frame = RenderKnob(look, KnobRotation(look, f), faceTicks);
    PutFrame(s, k.x + f % zx * (k.size + 1), k.y + f / zx * (k.size + 1), frame,
             Rgb8(24, 24, 26));
    cairo_surface_destroy(frame);
  }
  char buf[160];
  std::snprintf(buf, sizeof buf, "k %i %i %i %i %i %i %i %i %i %i %i 0 %i 0  // %s", k.x, k.y,
                k.size, k.size, look.radius, look.radius, zx, zy, look.pointerColour,
                look.pointerRadius, look.pointerLength, look.ridges, comment);
  k.type = AddStyle(s, buf);
  return k;
}

int KnobFrameForAngle(const KnobStyle &k, double angle) {
  int a = static_cast<int>(10 * angle);  // tenths of a degree, truncated
  int n = k.look.frames;
  return n - 1 - ((a / 10 + 360) * k.look.ridges * n / 360) % n;
}

void PlaceKnob(Sheet &s, const KnobStyle &k, int cx, int cy, int frame, bool pointer,
               double angle) {
  const KnobLook &l = k.look;
  SoftShadow(s, cx + 0.5, cy + 0.5, l.radius + 0.5, 0.55);
  // The dark gap the cap turns in; frame edges are cut against it.
  ShadeOver(s.image, cx - l.radius - 3, cy - l.radius - 3, 2 * l.radius + 7, 2 * l.radius + 7, 4,
            [&](double x, double y) {
              double d = std::hypot(x - cx - 0.5, y - cy - 0.5);
              return Rgba{0.094, 0.094, 0.10, std::clamp(l.radius + 1.6 - d, 0.0, 1.0)};
            });
  cairo_surface_t *f = RenderKnob(l, KnobRotation(l, frame), k.faceTicks);
  PaintOnPanel(s, f, cx - l.radius, cy - l.radius);
  if (!pointer || l.pointerColour == 0) return;
  auto at = [&](double r, int &x, int &y) {
    x = cx + static_cast<int>(std::floor(r * std::cos(Rad(angle)) + 0.5));
    y = cy - static_cast<int>(std::floor(r * std::sin(Rad(angle)) + 0.5));
  };
  int x0, y0, xm, ym, x1, y1;
  at(l.pointerRadius, x0, y0);
  at(l.pointerRadius + l.pointerLength / 2, xm, ym);
  at(l.pointerRadius + l.pointerLength, x1, y1);
  ForcedLine(s, x0, y0, xm, ym, l.pointerColour);
  ForcedLine(s, xm, ym, x1, y1, l.pointerColour + 1);
}

double ScalePosition(double from, double mean, double to, double x) {
  double span = to - from;
  if (span == 0) span = 1e-7;
  double q = std::log((mean - from) / span) / std::log(2.0);
  if (q == 0) q = 1e-7;
  if (x <= from) return 0;
  return std::pow((x - from) / span, -1 / q);
}

void DrawScale(Sheet &s, double cx, double cy, double angle1, double angle2, double from,
               double mean, double to, const std::vector<ScaleMark> &marks,
               const ScaleLook &look) {
  cairo_t *cr = cairo_create(s.image);
  SetSource(cr, look.ink);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const ScaleMark &m : marks) {
    double t = ScalePosition(from, mean, to, m.value);
    double th = Rad(angle1 + t * (angle2 - angle1));
    double outer = m.label ? look.majorOuter : look.tickOuter;
    cairo_move_to(cr, cx + look.tickInner * std::cos(th), cy - look.tickInner * std::sin(th));
    cairo_line_to(cr, cx + outer * std::cos(th), cy - outer * std::sin(th));
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  for (const ScaleMark &m : marks) {
    if (!m.label || !*m.label) continue;
    double t = ScalePosition(from, mean, to, m.value);
    double th = Rad(angle1 + t * (angle2 - angle1));
    double w = PixelTextWidth(look.font, m.label), h = PixelTextHeight(look.font);
    // Numbers sit outside the ticks, or inside them on instrument dials.
    double extent = w / 2 * std::fabs(std::cos(th)) + h / 2 * std::fabs(std::sin(th));
    double r = look.labelRadius + (look.labelRadius < look.tickInner ? -extent : extent);
    PixelTextCentred(s.image, look.font, cx + r * std::cos(th), cy - r * std::sin(th), m.label,
                     look.ink);
  }
}

std::vector<ScaleMark> LinearMarks(double from, double to, double tick, double label,
                                   std::deque<std::string> &texts) {
  std::vector<ScaleMark> marks;
  for (double v = from; v <= to + tick / 2; v += tick) {
    double r = std::fmod(std::fabs(v - from), label);
    bool major = r < tick / 2 || label - r < tick / 2;
    const char *text = nullptr;
    if (major) {
      texts.push_back(Format("%g", std::round(v * 100) / 100));
      text = texts.back().c_str();
    }
    marks.push_back({v, text});
  }
  return marks;
}

std::string PlaceKnobElement(Sheet &s, const KnobSpec &k, const std::vector<ScaleMark> &marks) {
  if (k.scale)
    DrawScale(s, k.x + 0.5, k.y + 0.5, k.angle1, k.angle2, k.from, k.mean, k.to, marks, *k.scale);
  double angle = k.angle1 + ScalePosition(k.from, k.mean, k.to, k.start) * (k.angle2 - k.angle1);
  PlaceKnob(s, *k.style, k.x, k.y, KnobFrameForAngle(*k.style, angle), true, angle);
  return Format("K %i %i %i %g %g %g %g %g %g %g %i", k.style->type, k.x, k.y, k.angle1,
                k.angle2, k.from, k.mean, k.to, k.step, k.start, k.readout);
}

// ---- LEDs -------------------------------------------------------------------

namespace {
Rgba LedPixel(const LedLook &l, double dx, double dy, bool lit) {
  double r = std::hypot(dx, dy);
  if (r > l.bezel) return {0, 0, 0, 0};
  double cx = r > 0 ? dx / r : 0, cy = r > 0 ? dy / r : 0;
  if (r > l.lens) {
    // Chromed bezel ring, rounded; a lit lens tints it.
    double u = (r - l.lens) / (l.bezel - l.lens);
    double tilt = (u - 0.45) * 1.6;
    double nx = cx * tilt, ny = cy * tilt, nz = 1;
    Normalise(nx, ny, nz);
    Rgba c = Lit(Rgb8(96, 98, 104), Light(nx, ny, nz, 0.35, 0.75, 0.6));
    if (r > l.bezel - 0.6) c = Scale(c, 0.6);
    if (lit) c = Mix(c, l.lit, 0.75 * std::exp(-(r - l.lens) * 1.1));
    return c;
  }
  double nx = dx / l.lens * 0.6, ny = dy / l.lens * 0.6, nz = 1;
  Normalise(nx, ny, nz);
  double spot = std::exp(-(std::pow(dx + l.lens * 0.35, 2) + std::pow(dy - l.lens * 0.38, 2)) /
                         (0.10 * l.lens * l.lens));
  if (!lit) {
    Rgba c = Scale(l.unlit, Light(nx, ny, nz, 0.55, 0.6, 0));
    return Mix(c, {1, 1, 1, 1}, 0.55 * spot);
  }
  double core = std::exp(-std::pow(r / l.lens, 2) * 1.6);
  Rgba c = Mix(l.lit, {1, 0.97, 0.9, 1}, 0.65 * core);
  return Mix(c, {1, 1, 1, 1}, 0.4 * spot);
}

cairo_surface_t *RenderLed(const LedLook &l, int size, bool lit) {
  cairo_surface_t *f = NewSurface(size, size);
  double c = size / 2.0;
  ShadeOver(f, 0, 0, size, size, 5, [&](double x, double y) {
    return LedPixel(l, x - c, c - y, lit);
  });
  return f;
}
}  // namespace

LedStyle AddLedStyle(Sheet &s, const LedLook &look, const char *comment) {
  LedStyle l;
  l.look = look;
  l.size = 2 * static_cast<int>(std::ceil(look.bezel - 0.5)) + 1;
  FrameBlock b = PlaceFrames(s, l.size, l.size, 2, 1);
  l.x = b.x;
  l.y = b.y;
  for (int f = 0; f < 2; f++) {
    cairo_surface_t *frame = RenderLed(look, l.size, f == 1);
    PutFrame(s, l.x + f * (l.size + 1), l.y, frame, Rgb8(60, 60, 64));
    cairo_surface_destroy(frame);
  }
  int h = l.size / 2;
  l.type = AddStyle(s, Fmt("l %i %i %i %i %i %i %i %i", l.x, l.y, l.size, l.size, h, h, 2, 1) +
                           "               // LED " + comment);
  return l;
}

void PlaceLed(Sheet &s, const LedStyle &l, int cx, int cy, int frame) {
  SoftShadow(s, cx + 0.5, cy + 0.5, l.look.bezel, 0.35);
  cairo_surface_t *f = RenderLed(l.look, l.size, frame == 1);
  PaintOnPanel(s, f, cx - l.size / 2, cy - l.size / 2);
}

std::string PlaceLedElement(Sheet &s, const LedStyle &l, int x, int y, int readout) {
  PlaceLed(s, l, x, y, 0);
  return Format("L %i %i %i 0 1 1 0 %i", l.type, x, y, readout);
}

// ---- keys and switches -------------------------------------------------------

namespace {
// A key's symbol in dark print, centred on (cx, cy).
void DrawLegend(cairo_t *cr, KeyLegend legend, double cx, double cy) {
  SetSource(cr, Rgb8(36, 38, 42));
  cairo_set_line_width(cr, 1.1);
  switch (legend) {
    case KEY_PLAIN: break;
    case KEY_UP:
    case KEY_DOWN: {
      double d = legend == KEY_UP ? -1 : 1;
      cairo_move_to(cr, cx - 4, cy - 2 * d);
      cairo_line_to(cr, cx + 4, cy - 2 * d);
      cairo_line_to(cr, cx, cy + 2.5 * d);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    }
    case KEY_SUN:
      cairo_arc(cr, cx, cy, 2.2, 0, 2 * PI);
      cairo_fill(cr);
      for (int i = 0; i < 8; i++) {
        double a = i * PI / 4;
        cairo_move_to(cr, cx + 3.3 * std::cos(a), cy + 3.3 * std::sin(a));
        cairo_line_to(cr, cx + 5.0 * std::cos(a), cy + 5.0 * std::sin(a));
      }
      cairo_stroke(cr);
      break;
    case KEY_BELL_OFF:
      // A bell, struck through.
      cairo_move_to(cr, cx - 3.6, cy + 2.6);
      cairo_curve_to(cr, cx - 2.6, cy + 1.6, cx - 3.0, cy - 3.6, cx, cy - 3.8);
      cairo_curve_to(cr, cx + 3.0, cy - 3.6, cx + 2.6, cy + 1.6, cx + 3.6, cy + 2.6);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_arc(cr, cx, cy + 3.4, 1.0, 0, 2 * PI);
      cairo_fill(cr);
      cairo_move_to(cr, cx - 5, cy + 4.5);
      cairo_line_to(cr, cx + 5, cy - 4.5);
      cairo_set_line_width(cr, 1.3);
      cairo_stroke(cr);
      break;
  }
}

cairo_surface_t *RenderKey(const KeyLook &k, bool pressed) {
  cairo_surface_t *f = NewSurface(k.w, k.h);
  cairo_t *cr = cairo_create(f);
  // The recess in the panel.
  RoundedRect(cr, 0, 0, k.w, k.h, 3);
  SetSource(cr, Rgb8(34, 34, 38));
  cairo_fill(cr);
  double x = 2, y = pressed ? 2.6 : 1.6, w = k.w - 4, h = k.h - 4.6;
  if (!pressed) {  // the key's side, visible below its face
    RoundedRect(cr, x, y + 1.4, w, h, 2.5);
    SetSource(cr, Scale(k.cap, 0.55));
    cairo_fill(cr);
  }
  RoundedRect(cr, x, y, w, h - (pressed ? 0 : 1.2), 2.5);
  Rgba top = Lit(k.cap, pressed ? 0.95 : 1.18), bottom = Scale(k.cap, pressed ? 0.72 : 0.86);
  SetGradient(cr, 0, y, 0, y + h, top, bottom);
  cairo_fill_preserve(cr);
  SetSource(cr, pressed ? Rgba{0, 0, 0, 0.35} : Rgba{1, 1, 1, 0.35});
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  if (k.legend != KEY_PLAIN) DrawLegend(cr, k.legend, x + w / 2, y + (h - 1.2) / 2);
  cairo_destroy(cr);
  return f;
}

// A position lamp set into a switch plate: lit green where the lever
// points, dark elsewhere, so that a switch's position reads at a glance.
void PositionLamp(cairo_surface_t *f, double x, double y, double w, double h, bool lit) {
  cairo_t *cr = cairo_create(f);
  RoundedRect(cr, x - 0.5, y - 0.5, w + 1, h + 1, 1.2);
  SetSource(cr, Rgb8(40, 40, 44));
  cairo_fill(cr);
  RoundedRect(cr, x, y, w, h, 0.8);
  SetSource(cr, lit ? Rgb8(110, 255, 120) : Rgb8(16, 44, 20));
  cairo_fill(cr);
  cairo_destroy(cr);
}

// The domed nut a lever turns in, centred where (dx, dy) is measured from,
// radius px, darker beyond rim px; transparent outside it.
Rgba Nut(double dx, double dy, double radius, double rim) {
  double r = std::hypot(dx, dy);
  if (r >= radius) return Rgba{0, 0, 0, 0};
  double u = r / radius;
  double nx = dx / radius * 0.9, ny = dy / radius * 0.9, nz = std::sqrt(std::max(0.05, 1 - u * u));
  Rgba c = Lit(Rgb8(120, 122, 128), Light(nx, ny, nz, 0.35, 0.8, 0.8));
  return r > rim ? Scale(c, 0.6) : c;
}

// The plate a switch or lever sits on: the whole w x h frame, rounded, with
// a dark rim; metal shaded from top at the upper left corner to bottom at
// (gx, h): gx 0 lights it from above, gx w from the upper left.
void SwitchPlate(cairo_surface_t *f, int w, int h, double gx, const Rgba &top, const Rgba &bottom) {
  cairo_t *cr = cairo_create(f);
  RoundedRect(cr, 0, 0, w, h, 3);
  SetGradient(cr, 0, 0, gx, h, top, bottom);
  cairo_fill(cr);
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2.6);
  SetSource(cr, Rgb8(70, 70, 76));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
}

// Toggle switch: a plate with a nut, the lever up (frame 1) or down, and a
// lamp at either end of the plate, lit at the end the lever points to.
cairo_surface_t *RenderSwitch(int w, int h, bool up) {
  cairo_surface_t *f = NewSurface(w, h);
  // Lit from the upper left corner.
  SwitchPlate(f, w, h, w, {0.80, 0.80, 0.82, 1}, {0.55, 0.55, 0.58, 1});
  PositionLamp(f, w / 2.0 - 4, 2, 8, 3, up);
  PositionLamp(f, w / 2.0 - 4, h - 5, 8, 3, !up);
  double cx = w / 2.0, cy = h / 2.0, dir = up ? 1 : -1, len = h / 2.0 - 5.5;
  // The lever's shadow on the plate.
  ShadeOver(f, 0, 0, w, h, 4, [&](double x, double y) {
    double t = std::clamp((cy - y + 1.5) * dir / len, 0.0, 1.0);
    double d = std::fabs(x - cx - 1.8) - (1.9 - 0.4 * t);
    bool along = (cy - y + 1.5) * dir > 0 && (cy - y + 1.5) * dir < len + 1;
    return Rgba{0, 0, 0, along && d < 0 ? 0.35 : 0};
  });
  // The nut, then the lever: a tapered chrome bat with a ball end.
  ShadeOver(f, 0, 0, w, h, 5, [&](double x, double y) {
    double dx = x - cx, dy = cy - y;
    double along = dy * dir;  // distance up the lever
    double tip = len - 2.8;
    double halfW = 1.9 - 0.5 * std::clamp(along / tip, 0.0, 1.0);
    double ball = std::hypot(dx, (along - tip));
    if (ball < 2.8) {
      double nx = dx / 2.8, ny = (along - tip) / 2.8 * dir;
      double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
      return Lit(Rgb8(170, 172, 178), Light(nx, ny, nz, 0.3, 0.8, 1.2));
    }
    if (along > 0 && along < tip && std::fabs(dx) < halfW) {
      double nx = dx / halfW, nz = std::sqrt(std::max(0.0, 1 - nx * nx));
      return Lit(Rgb8(160, 162, 168), Light(nx, 0.25 * dir, nz, 0.3, 0.8, 1.2));
    }
    return Nut(dx, dy, 4.6, 4.0);
  });
  return f;
}

KeyStyle AddTwoFrameStyle(Sheet &s, int w, int h, cairo_surface_t *f0, cairo_surface_t *f1,
                          const char *comment) {
  KeyStyle k;
  k.w = w;
  k.h = h;
  FrameBlock b = PlaceFrames(s, w, h, 2, 1);
  k.x = b.x;
  k.y = b.y;
  PutFrame(s, k.x, k.y, f0, Rgb8(90, 90, 96));
  PutFrame(s, k.x + w + 1, k.y, f1, Rgb8(90, 90, 96));
  k.type = AddStyle(s, Fmt("s %i %i %i %i %i %i %i %i", k.x, k.y, w, h, 0, 0, 2, 1) +
                           "                 // " + comment);
  return k;
}
}  // namespace

KeyStyle AddKeyStyle(Sheet &s, const KeyLook &look, const char *comment) {
  cairo_surface_t *f0 = RenderKey(look, false), *f1 = RenderKey(look, true);
  KeyStyle k = AddTwoFrameStyle(s, look.w, look.h, f0, f1, comment);
  k.look = look;
  cairo_surface_destroy(f0);
  cairo_surface_destroy(f1);
  return k;
}

KeyStyle AddSwitchStyle(Sheet &s, int w, int h, const char *comment) {
  cairo_surface_t *f0 = RenderSwitch(w, h, false), *f1 = RenderSwitch(w, h, true);
  KeyStyle k = AddTwoFrameStyle(s, w, h, f0, f1, comment);
  k.toggle = true;
  cairo_surface_destroy(f0);
  cairo_surface_destroy(f1);
  return k;
}

void PlaceKey(Sheet &s, const KeyStyle &k, int x, int y, int frame) {
  cairo_surface_t *f =
      k.toggle ? RenderSwitch(k.w, k.h, frame == 1) : RenderKey(k.look, frame == 1);
  PaintOnPanel(s, f, x, y);
}

std::string PlaceKeyElement(Sheet &s, const KeyStyle &k, int x, int y, int positions,
                            int readout) {
  PlaceKey(s, k, x, y, 0);
  return Format("S %i %i %i %i %i %i 0 %i", k.type, x, y, k.w, k.h, positions, readout);
}

// ---- panel fields ------------------------------------------------------------

namespace {
// A rounded outline cut into the plate: a dark line with a light one below
// and right of it.
void DrawEngravedRect(Sheet &s, double x, double y, double w, double h, double radius) {
  cairo_t *cr = cairo_create(s.image);
  cairo_set_line_width(cr, 1);
  RoundedRect(cr, x + 1.5, y + 1.5, w - 1, h - 1, radius);
  SetSource(cr, {1, 1, 1, 0.55});
  cairo_stroke(cr);
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
  SetSource(cr, {0.12, 0.12, 0.14, 0.5});
  cairo_stroke(cr);
  cairo_destroy(cr);
}
}  // namespace

void DrawField(Sheet &s, double x, double y, double w, double h, double radius, const Rgba &top,
               const Rgba &bottom) {
  cairo_t *cr = cairo_create(s.image);
  RoundedRect(cr, x, y, w, h, radius);
  SetGradient(cr, 0, y, 0, y + h, top, bottom);
  cairo_fill(cr);
  cairo_destroy(cr);
  DrawEngravedRect(s, x, y, w, h, radius);
}

void DrawHousing(Sheet &s, const Rgba &housing, int margin, double radius, const Rgba &top,
                 const Rgba &bottom) {
  cairo_t *cr = cairo_create(s.image);
  cairo_rectangle(cr, 0, 0, s.panelW, s.panelH);
  SetSource(cr, housing);
  cairo_fill(cr);
  cairo_destroy(cr);
  DrawField(s, margin, margin, s.panelW - 2 * margin, s.panelH - 2 * margin, radius, top, bottom);
}

void DrawTitleBand(Sheet &s, int x, int y, int w, int h, const Rgba &colour) {
  cairo_t *cr = cairo_create(s.image);
  cairo_rectangle(cr, x + 2, y + 2, w - 4, h);
  SetGradient(cr, 0, y + 2, 0, y + 2 + h, Mix(colour, {1, 1, 1, 1}, 0.18), Scale(colour, 0.88));
  cairo_fill(cr);
  cairo_destroy(cr);
}

void DrawEngravedLine(Sheet &s, double x1, double y1, double x2, double y2) {
  cairo_t *cr = cairo_create(s.image);
  cairo_set_line_width(cr, 1);
  bool vertical = std::fabs(x2 - x1) < std::fabs(y2 - y1);
  double ox = vertical ? 1 : 0, oy = vertical ? 0 : 1;
  cairo_move_to(cr, x1 + 0.5 + ox, y1 + 0.5 + oy);
  cairo_line_to(cr, x2 + 0.5 + ox, y2 + 0.5 + oy);
  SetSource(cr, {1, 1, 1, 0.55});
  cairo_stroke(cr);
  cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
  SetSource(cr, {0.12, 0.12, 0.14, 0.55});
  cairo_stroke(cr);
  cairo_destroy(cr);
}


// ---- lever switches ------------------------------------------------------------

namespace {
// A round chrome plate with a nut and a bat lever, seen from the front, and
// a position lamp at either side:
// dir -1 the lever to the left, 1 to the right, 0 pointing at the viewer.
cairo_surface_t *RenderLever(int w, int h, int dir) {
  cairo_surface_t *f = NewSurface(w, h);
  // The plate covers the whole frame, so a frame wipes out the lever of
  // the one before it. Lit from the top.
  SwitchPlate(f, w, h, 0, {0.84, 0.84, 0.86, 1}, {0.58, 0.58, 0.61, 1});
  // A lamp at either side, lit on the side the lever points to; both dark
  // while it points at the viewer.
  PositionLamp(f, 2, h / 2.0 - 3, 2, 6, dir < 0);
  PositionLamp(f, w - 4, h / 2.0 - 3, 2, 6, dir > 0);
  double cx = w / 2.0, cy = h / 2.0, len = w / 2.0 - 4.5;
  // The lever's shadow, down and right of it.
  if (dir != 0)
    ShadeOver(f, 0, 0, w, h, 4, [&](double x, double y) {
      double along = (x - cx - 1.0) * dir, d = std::fabs(y - cy - 2.2);
      return Rgba{0, 0, 0, along > 0 && along < len && d < 2.0 ? 0.35 : 0};
    });
  ShadeOver(f, 0, 0, w, h, 5, [&](double x, double y) {
    double dx = x - cx, dy = cy - y;
    if (dir != 0) {
      double along = dx * dir, tip = len - 2.6;
      double halfH = 1.9 - 0.5 * std::clamp(along / tip, 0.0, 1.0);
      double ball = std::hypot(along - tip, dy);
      if (ball < 2.7) {
        double nx = (along - tip) / 2.7 * dir, ny = dy / 2.7;
        double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        return Lit(Rgb8(176, 178, 184), Light(nx, ny, nz, 0.3, 0.8, 1.2));
      }
      if (along > 0 && along < tip && std::fabs(dy) < halfH) {
        double ny = dy / halfH, nz = std::sqrt(std::max(0.0, 1 - ny * ny));
        return Lit(Rgb8(160, 162, 168), Light(0.25 * dir, ny, nz, 0.3, 0.8, 1.2));
      }
    } else if (std::hypot(dx, dy) < 3.0) {  // the bat's end, seen head on
      double nx = dx / 3.0, ny = dy / 3.0, nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
      return Lit(Rgb8(186, 188, 194), Light(nx, ny, nz, 0.35, 0.8, 1.4));
    }
    return Nut(dx, dy, 5.2, 4.5);
  });
  return f;
}
}  // namespace

LeverStyle AddLeverStyle(Sheet &s, int w, int h, const char *comment) {
  LeverStyle l;
  l.w = w;
  l.h = h;
  FrameBlock b = PlaceFrames(s, w, h, 3, 1);
  l.x = b.x;
  l.y = b.y;
  for (int f = 0; f < 3; f++) {
    cairo_surface_t *frame = RenderLever(w, h, 1 - f);
    PutFrame(s, l.x + f * (w + 1), l.y, frame, Rgb8(200, 200, 196));
    cairo_surface_destroy(frame);
  }
  l.type = AddStyle(s, Format("k %i %i %i %i %i %i 3 1 0 0 0 0 1 0  // %s", l.x, l.y, w, h,
                              w / 2, h / 2, comment));
  return l;
}

void PlaceLever(Sheet &s, const LeverStyle &l, int cx, int cy, int frame) {
  cairo_surface_t *f = RenderLever(l.w, l.h, 1 - frame);
  PaintOnPanel(s, f, cx - l.w / 2, cy - l.h / 2);
}
