// The parts a ventilator panel is built from. Each Add...Style renders the
// sprite frames of one look into the sheet and writes the style record
// that cuts them; each Place... draws that part into the panel picture the
// way the program will show it at its start value.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "sheet.h"

// Light falls from the upper left, slightly from the front.
constexpr double LIGHT_X = -0.45, LIGHT_Y = 0.55, LIGHT_Z = 0.70;

// ---- knobs ----------------------------------------------------------------
struct KnobLook {
  int radius;         // outer radius of the turning cap, pixels
  int skirt;          // width of the knurled skirt
  int ridges;         // knurl ridges per turn
  int frames;         // frames per ridge period
  Rgba cap, skirtColour;
  int pointerColour;  // palette index, 0 none; the line's outer half uses +1
  int pointerRadius, pointerLength;
};
struct KnobStyle {
  KnobLook look;
  int type = 0;      // 'k' type number
  int x = 0, y = 0;  // first frame in the sheet
  int size = 0;      // frame width and height
  int faceTicks = 0; // graduation marks on the cap's face, turning with it
};
// Frames in rows of columns (0: one row); faceTicks marks around the face,
// one per knurl ridge or a divisor of them, so that the graduation seems
// to turn on smoothly from frame to frame (a free-turning knob's scale).
KnobStyle AddKnobStyle(Sheet &s, const KnobLook &look, const char *comment, int columns = 0,
                       int faceTicks = 0);
// The frame the program shows for a pointer angle (degrees).
int KnobFrameForAngle(const KnobStyle &k, double angle);
// Draws the knob's shadow and frame at centre (cx, cy); with pointer, the
// pointer at that angle as the program draws it.
void PlaceKnob(Sheet &s, const KnobStyle &k, int cx, int cy, int frame, bool pointer,
               double angle);

// Knob scale position of a value (0 at from, 1 at to; mean at 0.5).
double ScalePosition(double from, double mean, double to, double x);
struct ScaleMark {
  double value;
  const char *label;  // nullptr: a tick only
};
struct ScaleLook {
  double tickInner, tickOuter, majorOuter;  // radii of the tick marks
  double labelRadius;                       // centre of the numbers
  int font;                                 // PIXFONT_...
  Rgba ink;
};
// Scale marks every tick from from to to, numbered every label; the
// numbers' texts are kept in texts (a deque never moves them).
std::vector<ScaleMark> LinearMarks(double from, double to, double tick, double label,
                                   std::deque<std::string> &texts);
// Ticks and numbers around a knob or dial centred at (cx, cy).
void DrawScale(Sheet &s, double cx, double cy, double angle1, double angle2, double from,
               double mean, double to, const std::vector<ScaleMark> &marks,
               const ScaleLook &look);

// A knob element: its scale, the knob at its start value, and the fields
// of its 'K' record (angles in degrees; mean is the value at mid-travel).
struct KnobSpec {
  const KnobStyle *style;
  const ScaleLook *scale;
  int x, y;  // centre
  double angle1, angle2, from, mean, to, step, start;
  int readout;
};
std::string PlaceKnobElement(Sheet &s, const KnobSpec &k, const std::vector<ScaleMark> &marks);

// ---- LEDs, keys, switches --------------------------------------------------
struct LedLook {
  Rgba lit, unlit;
  double lens, bezel;  // radii, pixels
};
struct LedStyle {
  LedLook look;
  int type = 0, x = 0, y = 0, size = 0;
};
LedStyle AddLedStyle(Sheet &s, const LedLook &look, const char *comment);
void PlaceLed(Sheet &s, const LedStyle &l, int cx, int cy, int frame);
// An LED element centred at (x, y), unlit; returns its 'L' record fields.
std::string PlaceLedElement(Sheet &s, const LedStyle &l, int x, int y, int readout);

// Symbols printed on a key's cap.
enum KeyLegend { KEY_PLAIN, KEY_UP, KEY_DOWN, KEY_SUN, KEY_BELL_OFF };
struct KeyLook {
  int w, h;  // frame size, recess included
  Rgba cap;
  KeyLegend legend = KEY_PLAIN;
};
struct KeyStyle {
  KeyLook look;
  bool toggle = false;  // a lever switch, not a key
  int type = 0, x = 0, y = 0, w = 0, h = 0;
};
// Frames 0 raised, 1 pressed.
KeyStyle AddKeyStyle(Sheet &s, const KeyLook &look, const char *comment);
// Toggle switch with its lever down (frame 0) and up (frame 1).
KeyStyle AddSwitchStyle(Sheet &s, int w, int h, const char *comment);
void PlaceKey(Sheet &s, const KeyStyle &k, int x, int y, int frame);
// A key (one position) or switch (two) with its top left corner at (x, y),
// raised; returns its 'S' record fields.
std::string PlaceKeyElement(Sheet &s, const KeyStyle &k, int x, int y, int positions,
                            int readout);

// A lever switch that the program turns like a knob ('k' style, no
// pointer): three frames, the lever to the right (frame 0), pointing at the
// viewer (1) and to the left (2). With angle1 60 and angle2 300 a knob
// element shows frame 2 for its lowest value, 1 for the middle, 0 for the
// highest, changing frame half-way between them.
struct LeverStyle {
  int type = 0, x = 0, y = 0, w = 0, h = 0;
};
LeverStyle AddLeverStyle(Sheet &s, int w, int h, const char *comment);
void PlaceLever(Sheet &s, const LeverStyle &l, int cx, int cy, int frame);

// Paints a rendered frame onto the panel picture with its top left corner
// at (x, y), as the program shows it, and frees the frame.
void PaintOnPanel(Sheet &s, cairo_surface_t *frame, double x, double y);

// ---- panel fields ------------------------------------------------------------
// A rounded field with a subtle vertical gradient and an engraved outline.
void DrawField(Sheet &s, double x, double y, double w, double h, double radius, const Rgba &top,
               const Rgba &bottom);
// The panel's area in the housing colour and on it, margin px in, the
// front plate: a field from top to bottom.
void DrawHousing(Sheet &s, const Rgba &housing, int margin, double radius, const Rgba &top,
                 const Rgba &bottom);
// A section's title band across the top of its field (x, y, w): h px high,
// 2 px in from the field's edges, in the section's colour, lighter above.
void DrawTitleBand(Sheet &s, int x, int y, int w, int h, const Rgba &colour);
void DrawEngravedLine(Sheet &s, double x1, double y1, double x2, double y2);
