// The lung-model picture (384 x 238, MODELLE_PCX and MODELLG_PCX): the
// electrical analogue of the patient that the simulation computes, drawn as
// a circuit over a hint of the anatomy. Pressure is voltage, flow current,
// resistance a resistor, compliance a capacitor, ambient pressure ground.
//
// From the left: the ventilator's outlet (a pressure source behind its drive
// resistance, beside a flow source), the tubing (resistance, and compliance
// at the Y-piece) with the leak at the Y-piece, the endotracheal tube down
// the trachea with the leak at its tip, and the two lungs, each an airway
// resistance and a compliance, whose outer sides meet at the muscles'
// pressure source of spontaneous breathing. The patient faces the viewer:
// the right lung stands on the left.
#include <cmath>

#include "pictures.h"

namespace {
const double PI = 3.14159265358979;
constexpr int W = 384, H = 238;

// The lettering in each language.
enum ModelText {
  T_RESPIRATOR, T_TUBING, T_Y_PIECE, T_ET_TUBE, T_LEAK, T_RIGHT_LUNG, T_LEFT_LUNG,
  T_RESISTANCE, T_COMPLIANCE, T_PRESSURE, T_FLOW, T_MUSCLES, T_AMBIENT,  // the legend
  T_COUNT
};
const char *const Texts[2][T_COUNT] = {
    {"respirator", "tubing", "Y-piece", "ET tube", "leak", "right lung", "left lung",
     "resistance", "compliance", "pressure source", "flow source", "muscle pressure",
     "ambient, 0 mbar"},
    {"Respirator", "Schläuche", "Y-Stück", "Tubus", "Leck", "rechte Lunge", "linke Lunge",
     "Widerstand", "Compliance", "Druckquelle", "Flowquelle", "Muskeldruck",
     "Umgebung, 0 mbar"},
};

// Colours by part: the wiring in the text window's own text colour, each
// kind of element in a colour of its own.
const Rgba Wire = Basic(PB_TEXT);
const Rgba ResistorColour = Basic(PB_YELLOW);
const Rgba CapacitorColour = Basic(PB_CYAN);
const Rgba SourceColour = Basic(PB_GREEN);
const Rgba LeakColour = Basic(PB_RED);
const Rgba Title = Basic(PB_LIGHT);
const Rgba Tissue = Rgb8(110, 46, 66);
const Rgba TissueEdge = Rgb8(170, 84, 106);

constexpr int BUS = 40;           // y of the line from the ventilator to the trachea
constexpr int TRACHEA = 294;      // x of the trachea
constexpr int TIP = 84;           // y of the tube tip
constexpr int CARINA = 104;
constexpr int LUNG_R = 252, LUNG_L = 336;  // x of the right and left lung's branch
constexpr int PLEURA = 196;       // y where both lungs meet the muscles
constexpr int LEGEND = 134;       // y of the legend's first line
constexpr int LINE = 15;          // legend line spacing

// A label: a symbol, or else a text of the language; at (x, y) its top left
// corner, or its top centre.
struct Label {
  int x, y;
  bool centred;
  const char *symbol;
  int text;
  const Rgba *colour;
};
const Label Labels[] = {
    {50, 6, true, nullptr, T_RESPIRATOR, &Title},
    {118, 6, true, nullptr, T_TUBING, &Title},
    {180, 6, true, nullptr, T_Y_PIECE, &Title},
    {TRACHEA, 6, true, nullptr, T_ET_TUBE, &Title},
    {43, 22, false, "R", 0, &ResistorColour},  // ventilator
    {32, 76, false, "P", 0, &SourceColour},
    {86, 76, false, "V", 0, &SourceColour},
    {121, 22, false, "R", 0, &ResistorColour},  // tubing
    {128, 70, false, "C", 0, &CapacitorColour},
    {184, 70, false, nullptr, T_LEAK, &LeakColour},  // at the Y-piece
    {TRACHEA + 8, 52, false, "R", 0, &ResistorColour},  // tube
    {334, TIP - 18, true, nullptr, T_LEAK, &LeakColour},  // at the tip
    {LUNG_R + 8, 136, false, "R", 0, &ResistorColour},
    {LUNG_R + 13, 166, false, "C", 0, &CapacitorColour},
    {LUNG_L + 8, 136, false, "R", 0, &ResistorColour},
    {LUNG_L + 13, 166, false, "C", 0, &CapacitorColour},
    {TRACHEA - 50, H - 14, true, nullptr, T_RIGHT_LUNG, &Title},
    {TRACHEA + 50, H - 14, true, nullptr, T_LEFT_LUNG, &Title},
    {10, LEGEND, false, "R", 0, &ResistorColour},  // the legend's symbol column
    {10, LEGEND + LINE, false, "C", 0, &CapacitorColour},
    {10, LEGEND + 2 * LINE, false, "P", 0, &SourceColour},
    {10, LEGEND + 3 * LINE, false, "V", 0, &SourceColour},
    {10, LEGEND + 4 * LINE, false, "P mus", 0, &SourceColour},
};
// Where V stands for the flow it carries a dot.
const int FlowLabels[][2] = {{86, 76}, {10, LEGEND + 3 * LINE}};

// Crisp 2-pixel lines on the pixel grid.
void Line(cairo_t *cr, double x0, double y0, double x1, double y1, const Rgba &c) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetSource(cr, c);
  cairo_stroke(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// A diagonal line, anti-aliased.
void Slant(cairo_t *cr, double x0, double y0, double x1, double y1, const Rgba &c) {
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetSource(cr, c);
  cairo_stroke(cr);
}

void Node(cairo_t *cr, double x, double y) {
  cairo_arc(cr, x, y, 3, 0, 2 * PI);
  SetSource(cr, Wire);
  cairo_fill(cr);
}

// Resistor as a box, 26 x 10 along its wire, centred on (x, y).
void Resistor(cairo_t *cr, int x, int y, bool vertical, const Rgba &c) {
  int w = vertical ? 10 : 26, h = vertical ? 26 : 10;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, x - w / 2, y - h / 2, w, h);
  SetSource(cr, Basic(PB_BACKGROUND));
  cairo_fill_preserve(cr);
  SetSource(cr, {c.r, c.g, c.b, 0.22});
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetSource(cr, c);
  cairo_stroke(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// Capacitor with horizontal plates, centred on (x, y): leads from y - 3 up
// and y + 3 down.
void Capacitor(cairo_t *cr, int x, int y) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetSource(cr, CapacitorColour);
  cairo_rectangle(cr, x - 10, y - 5, 20, 3);
  cairo_rectangle(cr, x - 10, y + 2, 20, 3);
  cairo_fill(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

// Ground (ambient pressure, 0 mbar) with its lead from y.
void Ground(cairo_t *cr, int x, int y) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetSource(cr, Wire);
  cairo_rectangle(cr, x - 8, y, 16, 2);
  cairo_rectangle(cr, x - 5, y + 3, 10, 2);
  cairo_rectangle(cr, x - 2, y + 6, 4, 2);
  cairo_fill(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

enum SourceKind { PRESSURE, FLOW, MUSCLE };

// A source as a circle of radius 9 on a vertical wire, with its sign.
void Source(cairo_t *cr, int x, int y, SourceKind kind) {
  cairo_arc(cr, x, y, 9, 0, 2 * PI);
  SetSource(cr, Basic(PB_BACKGROUND));
  cairo_fill_preserve(cr);
  SetSource(cr, SourceColour);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.6);
  if (kind == PRESSURE) {  // plus above, minus below
    cairo_move_to(cr, x - 3, y - 3.5);
    cairo_line_to(cr, x + 3, y - 3.5);
    cairo_move_to(cr, x, y - 6.5);
    cairo_line_to(cr, x, y - 0.5);
    cairo_move_to(cr, x - 3, y + 4);
    cairo_line_to(cr, x + 3, y + 4);
  } else if (kind == FLOW) {  // an arrow towards the patient
    cairo_move_to(cr, x, y + 6);
    cairo_line_to(cr, x, y - 5);
    cairo_move_to(cr, x - 3.5, y - 1.5);
    cairo_line_to(cr, x, y - 5.5);
    cairo_line_to(cr, x + 3.5, y - 1.5);
  } else {  // a breath: the muscles' pressure rises and falls
    for (double t = 0; t <= 1.0001; t += 0.05) {
      double px = x - 6 + 12 * t, py = y + 2.5 - 5 * std::sin(t * PI * 2) * 0.9;
      if (t == 0) cairo_move_to(cr, px, py);
      else cairo_line_to(cr, px, py);
    }
  }
  cairo_stroke(cr);
}

// One lung seen from the front; s = -1 the right lung (on the left of the
// picture), +1 the left lung with the notch of the heart.
void LungShape(cairo_t *cr, double s) {
  double cx = TRACHEA;
  double top = s < 0 ? 98 : 102;  // the right lung reaches a little higher
  cairo_move_to(cr, cx + s * 16, top + 12);
  cairo_curve_to(cr, cx + s * 22, top - 2, cx + s * 44, top - 6, cx + s * 60, top + 12);
  cairo_curve_to(cr, cx + s * 80, top + 36, cx + s * 88, 180, cx + s * 86, 214);
  cairo_curve_to(cr, cx + s * 84, 222, cx + s * 70, 222, cx + s * 56, 216);
  cairo_curve_to(cr, cx + s * 40, 210, cx + s * 24, 212, cx + s * 12, 218);
  if (s > 0) {  // the notch of the heart
    cairo_curve_to(cr, cx + s * 26, 196, cx + s * 28, 176, cx + s * 16, 160);
    cairo_curve_to(cr, cx + s * 10, 150, cx + s * 10, 130, cx + s * 16, top + 12);
  } else {
    cairo_curve_to(cr, cx + s * 8, 180, cx + s * 8, 140, cx + s * 16, top + 12);
  }
  cairo_close_path(cr);
}

void Anatomy(cairo_t *cr) {
  for (double s : {-1.0, 1.0}) {
    LungShape(cr, s);
    SetSource(cr, {Tissue.r, Tissue.g, Tissue.b, 0.4});
    cairo_fill_preserve(cr);
    SetSource(cr, TissueEdge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
  // Trachea and the two main bronchi as one airway: all outlines first,
  // then all insides, so that they merge; then the cartilage rings.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto trachea = [&] {
    cairo_move_to(cr, TRACHEA, 38);
    cairo_line_to(cr, TRACHEA, CARINA);
  };
  auto bronchi = [&] {
    for (int x : {LUNG_R, LUNG_L}) {
      cairo_move_to(cr, TRACHEA, CARINA);
      cairo_line_to(cr, x, CARINA + 20);
      cairo_line_to(cr, x, CARINA + 30);
    }
  };
  const Rgba inside = Rgb8(62, 30, 44);
  for (int pass = 0; pass < 2; pass++) {
    SetSource(cr, pass == 0 ? TissueEdge : inside);
    trachea();
    cairo_set_line_width(cr, pass == 0 ? 22 : 19);
    cairo_stroke(cr);
    bronchi();
    cairo_set_line_width(cr, pass == 0 ? 11 : 8);
    cairo_stroke(cr);
  }
  SetSource(cr, {TissueEdge.r, TissueEdge.g, TissueEdge.b, 0.45});
  cairo_set_line_width(cr, 1);
  for (int y = 32; y < CARINA - 4; y += 6) {
    cairo_move_to(cr, TRACHEA - 9, y + 0.5);
    cairo_line_to(cr, TRACHEA + 9, y + 0.5);
  }
  cairo_stroke(cr);
}

// The hose from the ventilator to the Y-piece: a corrugated band behind the
// wire.
void Hose(cairo_t *cr) {
  cairo_rectangle(cr, 96, BUS - 6, 64, 12);
  SetSource(cr, Rgb8(40, 54, 76));
  cairo_fill(cr);
  SetSource(cr, Rgb8(58, 78, 106));
  for (int x = 98; x < 158; x += 4) cairo_rectangle(cr, x, BUS - 6, 2, 12);
  cairo_fill(cr);
}

// The dot over a V drawn with the font at (x, y): V' is the flow, the rate
// of change of volume. Two pixels, one row above the glyph's top row.
void FlowDot(cairo_surface_t *s, int x, int y, const RawFont &f, const Rgba &c) {
  int top = 0;
  while (top < f.height && GlyphRow(f, 'V', top)[0] == 0) top++;
  int cx = x + (GlyphWidth(f, 'V') - 1) / 2 - 1;
  BlendPixel(s, cx, y + top - 2, c);
  BlendPixel(s, cx + 1, y + top - 2, c);
}

// Lettering over a drawing, kept legible by a one-pixel halo of background.
void HaloLabel(cairo_surface_t *s, const RawFont &f, int x, int y, const char *t, const Rgba &c) {
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++)
      if (dx || dy) Lettering(s, f, x + dx, y + dy, t, Basic(PB_BACKGROUND));
  Lettering(s, f, x, y, t, c);
}

}  // namespace

cairo_surface_t *DrawLungModel(const PictureFonts &fonts, bool german) {
  cairo_surface_t *s = PictureSurface(W, H);
  cairo_t *cr = cairo_create(s);
  Anatomy(cr);
  Hose(cr);

  // The ventilator: its panel, the pressure source behind the drive
  // resistance and the flow source, both against ambient pressure.
  RoundedRect(cr, 4.5, 22.5, 92, 96, 6);
  SetSource(cr, Rgb8(26, 36, 54));
  cairo_fill_preserve(cr);
  SetSource(cr, Rgb8(70, 96, 132));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Line(cr, 20, BUS, 20, 72, Wire);
  Line(cr, 20, BUS, 96, BUS, Wire);
  Resistor(cr, 46, BUS, false, ResistorColour);
  Line(cr, 74, BUS, 74, 72, Wire);
  Node(cr, 74, BUS);
  Source(cr, 20, 81, PRESSURE);
  Source(cr, 74, 81, FLOW);
  Line(cr, 20, 90, 20, 98, Wire);
  Line(cr, 74, 90, 74, 98, Wire);
  Ground(cr, 20, 98);
  Ground(cr, 74, 98);

  // Tubing: its resistance, then the Y-piece with the tubing's compliance
  // and the leak there.
  Line(cr, 96, BUS, TRACHEA, BUS, Wire);
  Resistor(cr, 124, BUS, false, ResistorColour);
  Line(cr, 160, BUS, 160, 58, Wire);
  Line(cr, 144, 58, 176, 58, Wire);
  Node(cr, 160, BUS);
  Line(cr, 144, 58, 144, 96, Wire);
  Capacitor(cr, 144, 76);
  Line(cr, 176, 58, 176, 96, Wire);
  Resistor(cr, 176, 76, true, LeakColour);
  Ground(cr, 144, 96);
  Ground(cr, 176, 96);

  // The tube down the trachea to its tip, the leak there, the bronchi.
  Line(cr, TRACHEA, BUS, TRACHEA, CARINA, Wire);
  Resistor(cr, TRACHEA, 62, true, ResistorColour);
  Line(cr, TRACHEA, TIP, 362, TIP, Wire);
  Resistor(cr, 334, TIP, false, LeakColour);
  Ground(cr, 362, TIP + 4);
  Line(cr, 362, TIP, 362, TIP + 4, Wire);
  Node(cr, TRACHEA, TIP);
  Slant(cr, TRACHEA, CARINA, LUNG_R, CARINA + 20, Wire);
  Slant(cr, TRACHEA, CARINA, LUNG_L, CARINA + 20, Wire);
  for (int x : {LUNG_R, LUNG_L}) {
    Line(cr, x, CARINA + 20, x, PLEURA, Wire);
    Resistor(cr, x, 142, true, ResistorColour);
    Capacitor(cr, x, 172);
  }
  Line(cr, LUNG_R, PLEURA, LUNG_L, PLEURA, Wire);
  Line(cr, TRACHEA, PLEURA, TRACHEA, 222, Wire);
  Node(cr, TRACHEA, PLEURA);
  Source(cr, TRACHEA, 209, MUSCLE);
  Ground(cr, TRACHEA, 222);
  Ground(cr, 14, LEGEND + 5 * LINE + 3);
  cairo_destroy(cr);

  const RawFont &m = fonts.medium;
  for (const Label &l : Labels) {
    const char *text = l.symbol ? l.symbol : Texts[german][l.text];
    if (l.centred) LetteringCentred(s, m, l.x, l.y, text, *l.colour);
    else Lettering(s, m, l.x, l.y, text, *l.colour);
  }
  for (const auto &at : FlowLabels) FlowDot(s, at[0], at[1], m, SourceColour);
  for (int i = T_RESISTANCE; i <= T_AMBIENT; i++)
    Lettering(s, m, 50, LEGEND + (i - T_RESISTANCE) * LINE, Texts[german][i], Wire);
  // Over the left lung's edge.
  HaloLabel(s, m, TRACHEA + 14, 204, "P mus", SourceColour);
  return s;
}
