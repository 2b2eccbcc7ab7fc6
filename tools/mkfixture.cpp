// Writes the panel fixture of the tests, a res/ tree for a small panel of
// ventilator '9' (and a bare picture for '3'): the picture (panel on top, sprite frames below), its
// palettes, the cursors and small pictures, the panel files (English and
// German) and a front text object. The panel has the 900C's element order
// (0-42) and one element of every kind, so that the panel engine and the
// 900C model can both run on it.
//
//   mkfixture DIR     writes DIR/{pcx,pal,pel,txt}/... (the fonts and language
//                     files are links into the program's own res/ tree)
#include <allegro.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string Dir;
unsigned char Pal[256][3];  // components 0-255 of every colour the fixture uses

// ------------------------------------------------------------- palettes

void Rgb(int i, int r, int g, int b) {
  Pal[i][0] = (unsigned char)r;
  Pal[i][1] = (unsigned char)g;
  Pal[i][2] = (unsigned char)b;
}

// Colours first..last as a gradient from (r0, g0, b0) to (r1, g1, b1).
void Ramp(int first, int last, int r0, int g0, int b0, int r1, int g1, int b1) {
  for (int i = first; i <= last; i++) {
    double t = last > first ? double(i - first) / (last - first) : 0;
    Rgb(i, (int)std::lround(r0 + t * (r1 - r0)), (int)std::lround(g0 + t * (g1 - g0)),
        (int)std::lround(b0 + t * (b1 - b0)));
  }
}

void BasicColours(bool alternative) {
  Rgb(0, 0, 0, 0);          // black
  Rgb(1, 200, 200, 200);    // screen background
  Rgb(2, 24, 24, 24);       // frame lines
  Rgb(3, 255, 255, 255);    // white
  Rgb(4, 220, 40, 40);      // red
  Rgb(5, 230, 200, 110);    // highlights, switched over elements
  Rgb(6, 190, 160, 80);
  Rgb(7, 40, 200, 60);      // green
  Rgb(8, 60, 60, 60);
  Rgb(9, 70, 100, 230);     // blue
  Rgb(10, 100, 100, 100);
  Rgb(11, 40, 40, 40);
  Rgb(12, 235, 235, 220);   // info line
  Rgb(13, 30, 60, 30);      // live field background
  Rgb(14, 240, 220, 40);    // yellow
  Rgb(15, 150, 150, 150);
  Ramp(16, 31, 16, 16, 16, 240, 240, 240);
  if (alternative) {
    Rgb(5, 255, 255, 255);
    Rgb(6, 255, 240, 200);
    Rgb(12, 255, 250, 200);
  }
}

void VentilatorColours() {
  Ramp(64, 79, 40, 40, 44, 220, 220, 224);  // housing greys
  Rgb(80, 10, 10, 10);     // display and dial background
  Rgb(81, 250, 250, 250);  // scale marks (needles pass behind them)
  Rgb(82, 60, 12, 10);     // unlit segment
  Rgb(83, 255, 50, 30);    // lit segment
  Rgb(84, 20, 60, 20);     // LED off
  Rgb(85, 90, 255, 90);    // LED on
  Rgb(86, 30, 150, 30);    // LED glow
  Rgb(87, 190, 190, 180);  // key face
  Rgb(88, 140, 140, 130);  // key pressed
  Rgb(89, 240, 240, 230);  // key highlight
  Rgb(90, 40, 40, 40);     // knob pointer, inner half
  Rgb(91, 255, 255, 255);  // knob pointer, outer half
  Rgb(92, 240, 30, 30);    // needle
  Rgb(93, 240, 235, 210);  // dial face
  Rgb(94, 55, 55, 55);     // unlit bar segment
  Rgb(95, 245, 245, 240);  // drum
  Rgb(96, 20, 20, 20);     // drum digits
  Rgb(97, 250, 210, 40);   // triangular pointer
  Rgb(98, 70, 100, 150);   // section colours
  Rgb(99, 200, 170, 60);
  Rgb(100, 80, 140, 90);
  Ramp(101, 123, 30, 30, 34, 200, 200, 205);  // knob metal
  Ramp(124, 129, 140, 255, 140, 8, 40, 8);    // neon green, bright to background
  Rgb(130, 255, 160, 40);                     // bar, middle range
  Ramp(131, 135, 60, 60, 80, 160, 160, 200);
  Ramp(136, 141, 255, 200, 70, 40, 25, 5);    // neon amber, bright to background
  Ramp(142, 255, 20, 30, 40, 230, 220, 200);
}

void WritePalette(const std::string &file, int first, int last) {
  std::string path = Dir + "/pal/" + file;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    perror(path.c_str());
    exit(1);
  }
  fputc(first, f);
  fputc(last, f);
  for (int i = first; i <= last; i++) fwrite(Pal[i], 1, 3, f);
  fclose(f);
}

void SavePicture(const std::string &file, BITMAP *b) {
  PALETTE p;
  for (int i = 0; i < 256; i++) p[i] = {(unsigned char)(Pal[i][0] / 4), (unsigned char)(Pal[i][1] / 4),
                                        (unsigned char)(Pal[i][2] / 4), 0};
  std::string path = Dir + "/pcx/" + file;
  if (save_pcx(path.c_str(), b, p) != 0) {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(1);
  }
}

// Text objects have CR LF line ends.
void WriteText(const std::string &path, const std::string &text) {
  FILE *f = fopen((Dir + "/" + path).c_str(), "wb");
  if (!f) {
    perror(path.c_str());
    exit(1);
  }
  for (char c : text) {
    if (c == '\n') fputc('\r', f);
    fputc(c, f);
  }
  fclose(f);
}

// ------------------------------------------------------------- drawing

double Deg(double d) { return d * M_PI / 180; }

// Angles count counterclockwise from the x axis, y grows downward.
int Px(double cx, double r, double deg) { return (int)std::lround(cx + r * std::cos(Deg(deg))); }
int Py(double cy, double r, double deg) { return (int)std::lround(cy - r * std::sin(Deg(deg))); }

void Tick(BITMAP *b, int cx, int cy, double r0, double r1, double deg, int colour) {
  line(b, Px(cx, r0, deg), Py(cy, r0, deg), Px(cx, r1, deg), Py(cy, r1, deg), colour);
}

// A knob seen from the front: shaded metal, a knurled rim whose pattern of
// `repeats` teeth per turn is turned by phase degrees.
void KnobFrame(BITMAP *b, int x0, int y0, int size, int rimIn, int repeats, double phase) {
  double c = (size - 1) / 2.0, R = size / 2.0;
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      double dx = x - c, dy = y - c, d = std::sqrt(dx * dx + dy * dy);
      if (d > R) continue;  // colour 0: transparent
      double light = (-dx - dy) / (R * 1.5);  // lit from the top left
      int colour;
      if (d >= rimIn) {
        double psi = std::atan2(-dy, dx) * 180 / M_PI;
        double u = (psi - phase) * repeats / 360;
        bool tooth = u - std::floor(u) < 0.5;
        colour = (tooth ? 112 : 104) + (int)std::lround(light * 4);
      } else {
        colour = 114 + (int)std::lround(light * 6);
        if (d < 3) colour = 108;
      }
      putpixel(b, x0 + x, y0 + y, std::clamp(colour, 101, 123));
    }
}

// Seven-segment digit, segments a-g in bits 0-6 of mask, on 18 x 28.
void DigitFrame(BITMAP *b, int x0, int y0, int mask) {
  rectfill(b, x0, y0, x0 + 17, y0 + 27, 80);
  struct Seg {
    int x1, y1, x2, y2;
  };
  const Seg segs[7] = {
      {4, 1, 12, 3},    // a
      {13, 4, 15, 12},  // b
      {13, 15, 15, 23}, // c
      {4, 24, 12, 26},  // d
      {1, 15, 3, 23},   // e
      {1, 4, 3, 12},    // f
      {4, 12, 12, 14},  // g
  };
  for (int s = 0; s < 7; s++)
    rectfill(b, x0 + segs[s].x1, y0 + segs[s].y1, x0 + segs[s].x2, y0 + segs[s].y2,
             mask >> s & 1 ? 83 : 82);
}

// 3 x 5 digits for the drum, one row of bits per line, leftmost bit 4.
const unsigned char Small[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void SmallDigit(BITMAP *b, int x0, int y0, int d, int colour) {
  for (int r = 0; r < 5; r++)
    for (int k = 0; k < 3; k++)
      if (Small[d][r] >> (2 - k) & 1) putpixel(b, x0 + k, y0 + r, colour);
}

void Bevel(BITMAP *b, int x1, int y1, int x2, int y2, int light, int dark) {
  hline(b, x1, y1, x2, light);
  vline(b, x1, y1, y2, light);
  hline(b, x1, y2, x2, dark);
  vline(b, x2, y1, y2, dark);
}

// Needle dial: black face, white marks from 150 to 30 degrees at the radius
// the needle sweeps, a hub over the needle's first 23 px.
void Dial(BITMAP *b, int x, int y, int w, int h, int px, int py) {
  rectfill(b, x, y, x + w - 1, y + h - 1, 80);
  Bevel(b, x - 1, y - 1, x + w, y + h, 66, 78);
  for (int i = 0; i <= 8; i++) Tick(b, x + px, y + py, i % 2 ? 74 : 70, 79, 150 - 15 * i, 81);
  set_clip_rect(b, x, y, x + w - 1, y + h - 1);
  circlefill(b, x + px, y + py, 20, 68);
  circle(b, x + px, y + py, 20, 74);
  set_clip_rect(b, 0, 0, b->w - 1, b->h - 1);
}

void PanelPicture(BITMAP *pic) {
  clear_to_color(pic, 0);
  // Housing: vertical gradient, a darker instrument field on top.
  for (int y = 0; y < 324; y++) hline(pic, 0, y, 799, 70 + y * 5 / 324);
  rectfill(pic, 8, 2, 791, 104, 67);
  Bevel(pic, 8, 2, 791, 104, 64, 76);
  hline(pic, 8, 140, 791, 66);
  hline(pic, 8, 141, 791, 77);
  hline(pic, 8, 228, 791, 66);
  hline(pic, 8, 229, 791, 77);
  rectfill(pic, 8, 108, 430, 132, 98);   // LED field
  rectfill(pic, 316, 236, 610, 300, 99); // keys and switches field
  Dial(pic, 20, 8, 170, 90, 85, 86);
  Dial(pic, 210, 8, 170, 90, 85, 86);
  rectfill(pic, 398, 28, 492, 67, 80);   // digit window
  Bevel(pic, 397, 27, 493, 68, 66, 78);
  rectfill(pic, 518, 38, 561, 60, 66);   // drum window
  Bevel(pic, 517, 37, 562, 61, 64, 78);
  rectfill(pic, 598, 18, 671, 38, 129);  // neon windows
  rectfill(pic, 598, 48, 661, 81, 141);
  for (int bar = 0; bar < 2; bar++) {    // bar graphs: unlit segments
    int x = bar ? 720 : 700, h = bar ? 61 : 201, n = (h - 1) / 2 - 1;
    rectfill(pic, x - 1, 9, x + 5, 10 + h, 80);
    for (int i = 0; i <= n; i++) hline(pic, x + 1, 10 + 2 * (n - i) + 1, x + 3, 94);
  }
  // Knob scales: 11 ticks from 225 to -45 degrees around each knob.
  for (int i = 0; i < 12; i++)
    for (int t = 0; t <= 10; t++) Tick(pic, 40 + 52 * i, 185, 17, t % 5 ? 19 : 21, 225 - 27 * t, 81);
  for (int k = 0; k < 2; k++)  // rotary switches: a dot per position
    for (int p = 0; p <= 7; p++) {
      double deg = 210 - 240.0 * p / 7;
      circlefill(pic, Px(60 + 80 * k, 23, deg), Py(270, 23, deg), 1, 81);
    }
  circle(pic, 240, 270, 17, 66);
}

void SpriteFrames(BITMAP *pic) {
  // Knob frames: 'k' 1 (line pointer, 12 teeth), 'k' 2 (triangle, 8
  // teeth), 'k' 3 (free-turning, 16 teeth); 8 frames each. Frame f shows
  // the pattern turned by n - 1 - f phase steps.
  for (int f = 0; f < 8; f++) {
    KnobFrame(pic, 0 + 32 * f, 330, 31, 12, 12, (7 - f) * 360.0 / (12 * 8));
    KnobFrame(pic, 260 + 26 * f, 330, 25, 10, 8, (7 - f) * 360.0 / (8 * 8));
    KnobFrame(pic, 470 + 32 * f, 330, 31, 11, 16, (7 - f) * 360.0 / (16 * 8));
  }
  // Digits 0-9, blank, minus, the twelfth glyph (a, d and g).
  const int masks[13] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x00, 0x40, 0x49};
  for (int i = 0; i < 13; i++) DigitFrame(pic, 19 * i, 364, masks[i]);
  rectfill(pic, 250, 364, 252, 366, 82);  // decimal point off, on
  rectfill(pic, 254, 364, 256, 366, 83);
  for (int f = 0; f < 2; f++) {           // LED off, on
    int x = 260 + 10 * f;
    rectfill(pic, x, 364, x + 8, 372, 98);
    circlefill(pic, x + 4, 368, 4, f ? 86 : 66);
    circlefill(pic, x + 4, 368, 3, f ? 85 : 84);
    if (f) putpixel(pic, x + 3, 367, 91);
  }
  for (int f = 0; f < 2; f++) {           // push key raised, pressed
    int x = 285 + 25 * f;
    rectfill(pic, x, 364, x + 23, 377, f ? 88 : 87);
    Bevel(pic, x, 364, x + 23, 377, f ? 66 : 89, f ? 89 : 66);
  }
  for (int f = 0; f < 2; f++) {           // toggle switch down, up
    int x = 340 + 15 * f;
    rectfill(pic, x, 364, x + 13, 387, 68);
    Bevel(pic, x, 364, x + 13, 387, 76, 64);
    rectfill(pic, x + 5, 368, x + 8, 383, 80);
    circlefill(pic, x + 6, f ? 369 : 382, 4, 89);
    circle(pic, x + 6, f ? 369 : 382, 4, 66);
  }
  // Drum strip: 11 digits (0-9, 0 again for the roll), 10 rows each,
  // a tick beside every digit.
  rectfill(pic, 380, 364, 387, 476, 95);
  for (int k = 0; k <= 10; k++) {
    SmallDigit(pic, 380, 364 + 10 * k + 4, k % 10, 96);
    hline(pic, 385, 364 + 10 * k + 6, 387, 96);
  }
}

BITMAP *Cursor(int w, int h, int kind) {
  BITMAP *b = create_bitmap_ex(8, w, h);
  clear_to_color(b, 0);
  if (kind == 0) {  // hand: a pointing finger
    rectfill(b, 5, 0, 9, 12, 3);
    rectfill(b, 2, 10, 19, 23, 3);
    rect(b, 5, 0, 9, 12, 2);
    rect(b, 2, 10, 19, 23, 2);
  } else if (kind == 1) {  // syringe, needle to the bottom left
    for (int i = 0; i < 12; i++) rectfill(b, 6 + i, 12 - i, 8 + i, 14 - i, 3);
    line(b, 0, 19, 6, 13, 2);
  } else {  // arrow
    for (int y = 0; y < 12; y++) hline(b, 0, y, y * 2 / 3, 3);
    line(b, 0, 0, 0, 11, 2);
    line(b, 0, 0, 8, 8, 2);
    line(b, 4, 10, 8, 15, 3);
  }
  return b;
}

BITMAP *SmallPicture(int w, int h, int seed) {
  BITMAP *b = create_bitmap_ex(8, w, h);
  for (int y = 0; y < h; y++) hline(b, 0, y, w - 1, 32 + y * 31 / h);
  circlefill(b, w / 2, h / 2, std::min(w, h) / 3, 32 + (seed * 7) % 32);
  rect(b, 0, 0, w - 1, h - 1, 2);
  return b;
}

// ---------------------------------------------------------- panel files

const char *PanelStyles =
    "# Panel of the test fixture (ventilator '9'): styles\n"
    "# a: x y dx dy mx my zx zy\n"
    "a 0 0 800 324 0 0 1 1\n"
    "m 6 0 hand\n"
    "m 0 19 spritze\n"
    "m 0 0 pfeil\n"
    "# fonts 4-11: text window styles\n"
    "f font 3 0 x 0\n"
    "f font 4 0 x 0\n"
    "f font 9 0 x 0\n"
    "f font 7 0 x 0\n"
    "f font 14 0 x 0\n"
    "f f07x09na 3 8 x 0\n"
    "f font 7 13 x 0\n"
    "f ev06x09n 2 12 x 0\n"
    "# neon displays\n"
    "f ev06x09n 124 129 n 1\n"
    "f f07x09na 136 141 n 1\n"
    "# k: x y dx dy mx my zx zy colour radius length halfangle repeats offset\n"
    "k 0 330 31 31 15 15 8 1 90 3 8 0 12 0   // line pointer\n"
    "k 260 330 25 25 12 12 8 1 97 14 6 15 8 2\n"
    "k 470 330 31 31 15 15 8 1 0 0 0 0 16 0\n"
    "d 0 364 18 28 0 0 13 1\n"
    "d 250 364 3 3 0 0 2 1\n"
    "l 260 364 9 9 4 4 2 1\n"
    "s 285 364 24 14 0 0 2 1\n"
    "s 340 364 14 24 0 0 2 1\n"
    "r 380 364 8 113 0 0 1 1\n"
    "p\n"
    "z\n"
    " this line begins with a blank and is not a record\n"
    "x neither is this one\n";

struct KnobRow {
  float from, mean, to, step, start;
  const char *name;
};
const KnobRow Knobs[12] = {
    {20, 60, 100, 1, 30, "Knob_lower_O\xFD_Alarm_Limit"},
    {20, 60, 100, 1, 50, "Knob_upper_O\xFD_Alarm_Limit"},
    {5, 30, 120, 1, 12, "Knob_Breaths/min"},
    {0, 20, 40, 0.5f, 6, "Knob_lower_MV_Alarm_Limit"},
    {0, 20, 40, 0.5f, 9, "Knob_upper_MV_Alarm_Limit"},
    {-20, -10.25f, -0.5f, 0.25f, -2, "Knob_Trig._Sensitivity"},
    {16, 68, 120, 1, 38, "Knob_upper_Press._Limit"},
    {4, 22, 40, 0.5f, 4, "Knob_SIMV_Breaths/min"},
    {-10, 20, 50, 0.5f, 0, "Knob_PEEP"},
    {0, 50, 100, 1, 0, "Knob_insp._Press._Level"},
    {0, 2.5f, 5, 0.1f, 1, "Knob_Insp._Time"},
    {0, 2, 4, 0.1f, 2, "Knob_Pause_Time"},
};

const char *Leds[15] = {
    "LED_Power_on", "LED_exp._MV_Alarm", "LED_Apnea_Alarm", "LED_Gas_Supply_Alarm",
    "LED_upper_Press._Limit", "LED_O\xFD_Alarm", "LED_set_MV_Alarm", "LED_Trigger",
    "LED_SIMV_low_Rate", "LED_SIMV_high_Rate", "LED_Press._Support", "LED_CPAP",
    "LED_Manual", "LED_Infants", "LED_set_O\xFD_Alarm",
};

std::string PanelFile(bool german) {
  std::string s = PanelStyles;
  s += german ? "b modellg\n" : "b modelle\n";
  s += "b kolpa\nb tuvix\nb popup\nb untersch\n";
  s += "#\n# Elements, numbered from 0 in this order\n#\n";
  s += german ? "A 300 302 200 18 0 0 0 0 Frontplatte\n" : "A 300 302 200 18 0 0 0 0 Front_Panel\n";
  const char *keys[4] = {"Key_insp._Pause_Hold", "Key_exp._Pause_Hold", "Key_Gas_Change",
                         "Key_Alarm_off"};
  char line[200];
  for (int i = 0; i < 4; i++) {
    snprintf(line, sizeof line, "S 1 %i 250 24 14 1 0 1 %s\n", 330 + 40 * i, keys[i]);
    s += line;
  }
  const char *switches[4] = {"Switch_Infants/Adults", "Switch_Flow_Curve", "Switch_SIMV_Range",
                             "Switch_lock_MV"};
  for (int i = 0; i < 4; i++) {
    snprintf(line, sizeof line, "S 2 %i 245 14 24 2 0 1 %s\n", 500 + 30 * i, switches[i]);
    s += line;
  }
  s += "# K type x y angle1 angle2 from mean to step start readout name\n";
  for (int i = 0; i < 12; i++) {
    const KnobRow &k = Knobs[i];
    snprintf(line, sizeof line, "K 1 %i 185 225 -45 %g %g %g %g %g 2 %s\n", 40 + 52 * i, k.from,
             k.mean, k.to, k.step, k.start, k.name);
    s += line;
  }
  s += "K 2 60 270 210 -30 0 3.5 7 0.1 3 0 Knob_Mode_of_Ventilation\n";
  s += "K 2 140 270 210 -30 0 3.5 7 0.1 6 0 Knob_Parameters\n";
  s += "K 3 240 270 0 0 0.01 20 40 0.002 7.5 0 Knob_insp._MV\n";
  for (int i = 0; i < 15; i++) {
    snprintf(line, sizeof line, "L 1 %i 120 0 1 1 0 0 %s\n", 20 + 28 * i, Leds[i]);
    s += line;
  }
  s += "D 1 2 400 30 91 36 -9999 9999 1 0 0 Digital_Display\n";
  s += "Z 1 20 8 170 90 85 86 150 30 0.1 0 40 0 Pointer_exp._MV\n";
  s += "Z 1 210 8 170 90 85 86 150 30 1 -20 120 0 Pointer_Airway_Pressure\n";
  s += "R 1 520 40 40 19 26 3 0 0 0.01 0.4 40 0 MV_Scale\n";
  s += "# beyond the 900C's elements: one of each remaining kind\n";
  s += "F 9 600 20 8 1 3 3 0 0 0 Neon_Display\n";
  s += "P 1 700 10 5 201 2 0 Bar_Pressure\n";
  s += "P 1 720 10 5 61 1 0 Bar_Volume\n";
  s += "F 10 600 50 6 2 3 3 0 2 0 Amber_Display\n";
  return s;
}

// Front texts: colour codes, labels (byte 250 stands for a blank), lines.
const char *FrontTexts =
    "# Front texts of the test fixture\n"
    "1 81\n"
    "2 96\n"
    "3 99\n"
    "# language x y colour font halign valign text\n"
    "* 105 100 1 1 z o exp.\xFAMV\xFAl/min\n"
    "* 295 100 1 1 z o Airway\xFAPressure\n"
    "e 445 70 1 1 z o Display\n"
    "g 445 70 1 1 z o Anzeige\n"
    "* 92 205 1 2 z o Breaths/min\n"
    "* 240 292 2 3 z o MV\n"
    "* 20 134 1 1 l u Alarms\n"
    "# language x1 y1 x2 y2 colour\n"
    "* 316 236 610 236 2\n"
    "e 316 300 610 300 2\n";

void Link(const fs::path &link, const fs::path &target) {
  std::error_code ec;
  fs::remove(link, ec);
  fs::create_directory_symlink(target, link, ec);
  if (ec) fs::create_symlink(target, link, ec);
  if (ec) fprintf(stderr, "cannot link %s: %s\n", link.c_str(), ec.message().c_str());
}
}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mkfixture DIR\n");
    return 2;
  }
  Dir = argv[1];
  for (const char *sub : {"pcx", "pal", "pel", "txt"}) fs::create_directories(Dir + "/" + sub);
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
  set_color_depth(8);
  set_color_conversion(COLORCONV_NONE);

  BasicColours(true);
  WritePalette("farben2.pal", 0, 31);
  BasicColours(false);
  WritePalette("farben1.pal", 0, 31);
  VentilatorColours();
  WritePalette("9.pal", 64, 255);

  BITMAP *pic = create_bitmap_ex(8, 800, 480);
  PanelPicture(pic);
  SpriteFrames(pic);
  SavePicture("9.pcx", pic);
  destroy_bitmap(pic);

  // A bare picture for ventilator '3', whose panel sits on the large screen.
  WritePalette("3.pal", 64, 255);
  pic = create_bitmap_ex(8, 520, 420);
  for (int y = 0; y < 420; y++) hline(pic, 0, y, 519, 66 + y * 12 / 420);
  rect(pic, 0, 0, 510, 399, 81);
  SavePicture("3.pcx", pic);
  destroy_bitmap(pic);

  const struct {
    const char *file;
    int w, h, kind;
  } cursors[] = {{"hand.pcx", 22, 25, 0}, {"spritze.pcx", 20, 20, 1}, {"pfeil.pcx", 16, 16, 2}};
  for (const auto &c : cursors) {
    BITMAP *b = Cursor(c.w, c.h, c.kind);
    SavePicture(c.file, b);
    destroy_bitmap(b);
  }

  const struct {
    const char *picture, *palette;
    int w, h;
  } pictures[] = {
      {"modelle.pcx", "modell.pal", 384, 238}, {"modellg.pcx", "modell.pal", 384, 238},
      {"kolpa.pcx", "kolpa.pal", 64, 84},      {"tuvix.pcx", "tuvix.pal", 64, 84},
      {"popup.pcx", "popup.pal", 160, 56},     {"untersch.pcx", "untersch.pal", 96, 28},
  };
  int seed = 0;
  for (const auto &p : pictures) {
    seed++;
    Ramp(32, 63, 20 * seed % 255, 40, 200 - 25 * seed, 255, 230 - 10 * seed, 120 + 20 * seed);
    WritePalette(p.palette, 32, 63);
    BITMAP *b = SmallPicture(p.w, p.h, seed);
    SavePicture(p.picture, b);
    destroy_bitmap(b);
  }

  WriteText("pel/9e.pel", PanelFile(false));
  WriteText("pel/9g.pel", PanelFile(true));
  WriteText("txt/9.ftx", FrontTexts);
  // Fonts, language files and teaching texts are the program's own, not copies.
  Link(Dir + "/fnt", "../../../../res/fnt");
  Link(Dir + "/txt/e.lan", "../../../../../res/txt/e.lan");
  Link(Dir + "/txt/g.lan", "../../../../../res/txt/g.lan");
  Link(Dir + "/txt/e.txt", "../../../../../res/txt/e.txt");
  Link(Dir + "/txt/g.txt", "../../../../../res/txt/g.txt");
  return 0;
}
