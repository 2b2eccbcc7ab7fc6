// Display parts of a panel: seven-segment digits with decimal points, the
// rolling drum scale, and needle instruments. Like the parts of parts.h,
// each Add...Style renders frames and writes their style record, each
// Place... draws into the panel.
#pragma once

#include <string>
#include <vector>

#include "parts.h"

struct DigitStyles {
  int digitType = 0, pointType = 0;
  int digitW = 0, digitH = 0, pointW = 0, pointH = 0;
  int x = 0, y = 0;            // digit frame 0 in the sheet
  int pointX = 0, pointY = 0;  // point frame 0
};
// Seven-segment digits 0-9, blank, minus, the low bar; decimal point off/on.
DigitStyles AddDigitStyles(Sheet &s, int digitW, int digitH);
// The Servo Ventilator 900C's four-digit window (pitch 22, offsets 3, 3, 1, 2),
// showing blanks; (x, y, w, h) is the element's area.
void PlaceDigitWindow(Sheet &s, const DigitStyles &d, int x, int y, int w, int h);

// A row of digits at pitch digit width + point width from the area's left
// edge, each digit's point in the column right of it: the layout the
// program uses for every panel but the 900C's. Draws the bezel and the
// blank digits and returns the 'D' record's fields for values from..to.
std::string PlaceDigitRow(Sheet &s, const DigitStyles &d, int x, int y, int digits, int from,
                          int to, int readout);

struct DrumStyle {
  int type = 0, x = 0, y = 0;
};
// A strip of digits 10 rows apart for three rolling wheels.
DrumStyle AddDrumStyle(Sheet &s);
// The drum window for a value, wheels placed left of and at (px, py) of
// the area at (x, y).
void PlaceDrum(Sheet &s, const DrumStyle &d, int x, int y, int px, int py, double value);

struct DialLook {
  int faceX, faceY, faceW;  // the scale window
  int pivotX, pivotY;       // the needle's pivot, below the window
  double angle1, angle2, from, to;
  std::vector<ScaleMark> marks;
  int plateColour;          // reserved colour the needle never paints over
};
// A needle instrument: an off-white scale window and below it, down to the
// pivot, a flat plate in plateColour that the needle emerges from. The
// element area is (faceX, faceY, faceW, pivotY - faceY + 1).
constexpr int DIAL_PLATE = 27;  // plate height above the pivot, pixels
void PlaceDial(Sheet &s, const DialLook &d);
