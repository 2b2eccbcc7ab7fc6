// Two portraits for the teaching text (64 x 84, KOLPA_PCX and TUVIX_PCX):
// friendly illustrated figures, plainly drawings and nobody in particular —
// a physician in a white coat with a stethoscope, and a respiratory
// therapist in scrubs with a face mask lowered under the chin. Both stand
// before the same blue card, like the photographs of a staff list.
#include <cmath>

#include "pictures.h"

namespace {
const double PI = 3.14159265358979;
constexpr int W = 64, H = 84;

struct Skin {
  Rgba base, shade, blush, lips;
};
const Skin LightSkin = {Rgb8(240, 200, 170), Rgb8(206, 156, 126), Rgb8(236, 160, 146),
                        Rgb8(176, 88, 80)};
const Skin BrownSkin = {Rgb8(170, 112, 78), Rgb8(130, 80, 54), Rgb8(180, 100, 80),
                        Rgb8(110, 52, 44)};
const Rgba Ink = Rgb8(36, 26, 24);  // eyes, brows, outlines of the face

void Fill(cairo_t *cr, const Rgba &c) {
  SetSource(cr, c);
  cairo_fill(cr);
}

void Ellipse(cairo_t *cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
  cairo_restore(cr);
}

// The card behind the figure: a rounded panel in flat colour (a gradient
// would break into bands in so few colours) with a lighter disc behind the
// head. Clipped to it, the figure never touches the text window's ground.
void Card(cairo_t *cr) {
  RoundedRect(cr, 1, 1, W - 2, H - 2, 7);
  SetSource(cr, Rgb8(40, 60, 92));
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  Ellipse(cr, 32, 38, 28, 28);
  Fill(cr, Rgb8(56, 82, 122));
}

// Shoulders and upper body, with the neckline at (32, neckY).
void Shoulders(cairo_t *cr, const Rgba &c, double neckY) {
  cairo_move_to(cr, 0, H);
  cairo_curve_to(cr, 0, 70, 4, 64, 18, 61);
  cairo_line_to(cr, 25, neckY);
  cairo_line_to(cr, 39, neckY);
  cairo_line_to(cr, 46, 61);
  cairo_curve_to(cr, 60, 64, 64, 70, 64, H);
  cairo_close_path(cr);
  Fill(cr, c);
}

void Neck(cairo_t *cr, const Skin &skin) {
  cairo_rectangle(cr, 26, 44, 12, 18);
  Fill(cr, skin.base);
  // The chin's shadow on the neck.
  Ellipse(cr, 32, 49, 7, 3.5);
  Fill(cr, skin.shade);
}

// Head and face: ears, the face's oval, eyes, brows, nose, a smile, cheeks.
void Face(cairo_t *cr, const Skin &skin, const Rgba &brows) {
  Ellipse(cr, 19.5, 37, 2.6, 4);
  Ellipse(cr, 44.5, 37, 2.6, 4);
  Fill(cr, skin.shade);
  Ellipse(cr, 32, 35, 12.5, 15.5);
  Fill(cr, skin.base);
  for (double x : {27.0, 37.0}) {
    Ellipse(cr, x, 36, 1.5, 1.8);
    Fill(cr, Ink);
    cairo_rectangle(cr, x - 0.6, 35, 1, 1);
    Fill(cr, Rgb8(255, 255, 255, 0.8));
    Ellipse(cr, x + (x < 32 ? -1.5 : 1.5), 41.5, 2.6, 1.5);
    Fill(cr, {skin.blush.r, skin.blush.g, skin.blush.b, 0.55});
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 1.3);
  SetSource(cr, brows);
  cairo_move_to(cr, 24.5, 32.5);
  cairo_curve_to(cr, 25.5, 31.3, 28, 31.2, 29.5, 32.2);
  cairo_move_to(cr, 34.5, 32.2);
  cairo_curve_to(cr, 36, 31.2, 38.5, 31.3, 39.5, 32.5);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.1);
  SetSource(cr, skin.shade);  // the nose
  cairo_move_to(cr, 32.3, 37);
  cairo_curve_to(cr, 33.2, 39.5, 33.6, 40.5, 31.3, 41.2);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.3);
  SetSource(cr, skin.lips);  // the smile
  cairo_move_to(cr, 28, 44);
  cairo_curve_to(cr, 30, 46.6, 34, 46.6, 36, 44);
  cairo_stroke(cr);
}

// Round spectacles.
void Glasses(cairo_t *cr) {
  cairo_set_line_width(cr, 1);
  SetSource(cr, Rgb8(60, 50, 46));
  for (double x : {27.0, 37.0}) {
    RoundedRect(cr, x - 4, 33, 8, 6.4, 2.4);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 31, 35.2);
  cairo_line_to(cr, 33, 35.2);
  cairo_move_to(cr, 23, 35);
  cairo_line_to(cr, 20.5, 34.5);
  cairo_move_to(cr, 41, 35);
  cairo_line_to(cr, 43.5, 34.5);
  cairo_stroke(cr);
}
}  // namespace

// The physician: grey hair, spectacles, white coat over a blue shirt and
// tie, a stethoscope round the neck.
cairo_surface_t *DrawPortraitKolpa() {
  cairo_surface_t *s = PictureSurface(W, H);
  cairo_t *cr = cairo_create(s);
  Card(cr);
  const Rgba hair = Rgb8(196, 198, 204), hairShade = Rgb8(140, 144, 152);
  // Hair behind the head.
  Ellipse(cr, 32, 30, 15, 14);
  Fill(cr, hairShade);
  Neck(cr, LightSkin);
  // Shirt, tie, then the coat with its lapels open over them.
  Shoulders(cr, Rgb8(170, 204, 236), 56);
  cairo_move_to(cr, 30.8, 59);
  cairo_line_to(cr, 33.2, 59);
  cairo_line_to(cr, 34.4, 73);
  cairo_line_to(cr, 32, 76);
  cairo_line_to(cr, 29.6, 73);
  cairo_close_path(cr);
  Fill(cr, Basic(24));  // a navy tie
  for (double side : {-1.0, 1.0}) {  // collar points
    cairo_move_to(cr, 32 + side * 1, 57.5);
    cairo_line_to(cr, 32 + side * 6, 56);
    cairo_line_to(cr, 32 + side * 4, 61);
    cairo_close_path(cr);
    Fill(cr, Rgb8(226, 238, 250));
  }
  const Rgba coat = Rgb8(240, 242, 246), coatShade = Rgb8(186, 192, 204);
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, 32 + side * 32, H);
    cairo_curve_to(cr, 32 + side * 32, 70, 32 + side * 28, 64, 32 + side * 14, 61);
    cairo_line_to(cr, 32 + side * 7, 56);
    cairo_line_to(cr, 32 + side * 4, 60);
    cairo_line_to(cr, 32 + side * 8, 68);
    cairo_line_to(cr, 32 + side * 2.5, H);
    cairo_close_path(cr);
    Fill(cr, coat);
    cairo_move_to(cr, 32 + side * 7, 56);
    cairo_line_to(cr, 32 + side * 4, 60);
    cairo_line_to(cr, 32 + side * 8, 68);
    cairo_line_to(cr, 32 + side * 2.5, H);
    SetSource(cr, coatShade);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  // A pen in the breast pocket.
  cairo_rectangle(cr, 44, 70, 8, 1.2);
  Fill(cr, coatShade);
  cairo_rectangle(cr, 47, 66.5, 1.6, 4);
  Fill(cr, Rgb8(40, 90, 180));
  // The stethoscope: tubing round the neck, the chest piece on the left,
  // the ear pieces hanging on the right.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const Rgba tube = Rgb8(46, 50, 58);
  SetSource(cr, tube);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 23, 59);
  cairo_curve_to(cr, 22, 64, 22, 70, 24, 74);
  cairo_move_to(cr, 41, 59);
  cairo_curve_to(cr, 42, 63, 42, 66, 41, 68);
  cairo_stroke(cr);
  cairo_move_to(cr, 23, 59);
  cairo_curve_to(cr, 26, 54.5, 38, 54.5, 41, 59);
  cairo_stroke(cr);
  Ellipse(cr, 24.5, 76.5, 3.6, 3.6);
  Fill(cr, Rgb8(120, 126, 136));
  Ellipse(cr, 24.5, 76.5, 2.4, 2.4);
  Fill(cr, Rgb8(214, 218, 226));
  cairo_set_line_width(cr, 1.2);
  SetSource(cr, Rgb8(110, 116, 128));
  cairo_move_to(cr, 41, 67.5);
  cairo_line_to(cr, 39, 73);
  cairo_move_to(cr, 41, 67.5);
  cairo_line_to(cr, 44, 72.5);
  cairo_stroke(cr);
  for (double x : {38.8, 44.3}) {
    Ellipse(cr, x, 73.8, 1.3, 1.3);
    Fill(cr, tube);
  }
  Face(cr, LightSkin, hairShade);
  Glasses(cr);
  // Short grey hair, parted, a little thinner at the temples.
  cairo_move_to(cr, 19.5, 33);
  cairo_curve_to(cr, 18, 22, 24, 16.5, 32, 16.5);
  cairo_curve_to(cr, 40, 16.5, 46, 22, 44.5, 33);
  cairo_curve_to(cr, 43, 27, 41, 24, 37, 23.5);
  cairo_curve_to(cr, 32, 25.5, 26, 24, 23, 25);
  cairo_curve_to(cr, 21, 27, 20.5, 30, 19.5, 33);
  cairo_close_path(cr);
  Fill(cr, hair);
  cairo_move_to(cr, 27, 18.5);
  cairo_curve_to(cr, 29, 21, 33, 22.5, 38, 22);
  SetSource(cr, hairShade);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return s;
}

// The respiratory therapist: dark hair tied up in a bun, teal scrubs, a
// badge, a surgical mask lowered under the chin on its ear loops.
cairo_surface_t *DrawPortraitTuvix() {
  cairo_surface_t *s = PictureSurface(W, H);
  cairo_t *cr = cairo_create(s);
  Card(cr);
  const Rgba hair = Rgb8(58, 36, 28), hairLight = Rgb8(100, 66, 48);
  // The bun and the hair behind the head.
  Ellipse(cr, 32, 15.5, 7.5, 5.5);
  Fill(cr, hair);
  Ellipse(cr, 32, 32, 15, 16);
  Fill(cr, hair);
  Neck(cr, BrownSkin);
  const Rgba scrubs = Rgb8(44, 140, 148), scrubsShade = Rgb8(26, 96, 104);
  Shoulders(cr, scrubs, 58);
  // The V-neck with its trim.
  cairo_move_to(cr, 25, 58);
  cairo_line_to(cr, 32, 70);
  cairo_line_to(cr, 39, 58);
  cairo_close_path(cr);
  Fill(cr, BrownSkin.base);
  cairo_move_to(cr, 24, 58);
  cairo_line_to(cr, 32, 71);
  cairo_line_to(cr, 40, 58);
  SetSource(cr, scrubsShade);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // Seams from the shoulders, and the badge on its clip.
  cairo_move_to(cr, 14, 63);
  cairo_curve_to(cr, 13, 70, 12, 76, 12, H);
  cairo_move_to(cr, 50, 63);
  cairo_curve_to(cr, 51, 70, 52, 76, 52, H);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, 42, 70, 9, 11);
  Fill(cr, Rgb8(236, 240, 244));
  cairo_rectangle(cr, 42, 70, 9, 3);
  Fill(cr, Rgb8(220, 70, 80));
  cairo_rectangle(cr, 44, 75, 5, 1);
  cairo_rectangle(cr, 44, 77.5, 4, 1);
  Fill(cr, Rgb8(120, 130, 146));
  Face(cr, BrownSkin, hair);
  // Hair swept back from the forehead into the bun.
  cairo_move_to(cr, 19.5, 35);
  cairo_curve_to(cr, 17.5, 23, 24, 18, 32, 18);
  cairo_curve_to(cr, 40, 18, 46.5, 23, 44.5, 35);
  cairo_curve_to(cr, 43.5, 29, 41, 25.5, 36, 24.5);
  cairo_curve_to(cr, 30, 23.5, 25, 25, 22.5, 28);
  cairo_curve_to(cr, 21, 30, 20, 32, 19.5, 35);
  cairo_close_path(cr);
  Fill(cr, hair);
  SetSource(cr, hairLight);
  cairo_set_line_width(cr, 0.9);
  cairo_move_to(cr, 24, 23);
  cairo_curve_to(cr, 27, 20, 32, 19.5, 36, 20.5);
  cairo_move_to(cr, 30, 15);
  cairo_curve_to(cr, 32, 13.5, 35, 14, 37, 16);
  cairo_stroke(cr);
  // The mask under the chin: pleated, with loops up to the ears.
  const Rgba mask = Rgb8(150, 200, 236), maskShade = Rgb8(100, 150, 196);
  SetSource(cr, Rgb8(230, 236, 244));
  cairo_set_line_width(cr, 0.9);
  cairo_move_to(cr, 22.5, 54);
  cairo_curve_to(cr, 20, 48, 19, 42, 20, 38);
  cairo_move_to(cr, 41.5, 54);
  cairo_curve_to(cr, 44, 48, 45, 42, 44, 38);
  cairo_stroke(cr);
  cairo_move_to(cr, 22, 51);
  cairo_curve_to(cr, 27, 52.5, 37, 52.5, 42, 51);
  cairo_line_to(cr, 41, 58);
  cairo_curve_to(cr, 36, 60, 28, 60, 23, 58);
  cairo_close_path(cr);
  Fill(cr, mask);
  SetSource(cr, maskShade);
  cairo_set_line_width(cr, 0.8);
  for (double y : {54.0, 56.3}) {
    cairo_move_to(cr, 23, y);
    cairo_curve_to(cr, 28, y + 1.2, 36, y + 1.2, 41, y);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  return s;
}
