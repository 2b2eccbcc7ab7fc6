// What the EVITA-2 shows apart from its menus: the three status lines of
// its screen, the curve page (a pressure or flow curve swept across the
// screen, one column per pixel of simulated time, restarted with every
// breath), the two-line measured-value display and its eight pages, the O2
// and minute-volume displays, the minute-volume alarm limits with their keys
// and alarm LED, the key LEDs, the lamp test and the light key. The frame
// steps and ResetScreen are declared in evita.h and called by the model's
// UpdateFrame and ResetVentilator in the order given there.
#pragma once

#include "evita.h"

namespace evita {

// Curve page geometry on the 129 x 170 screen, px.
constexpr int CURVE_AREA_X = 16, CURVE_AREA_Y = 27;  // the curve area's corner
constexpr int CURVE_AREA_H = 111;
constexpr int TIME_BASES = 10;
extern const float TimeBaseSpan[TIME_BASES];  // s across the curve area
extern const float TimeBaseTick[TIME_BASES];  // s between time ticks

// The three status lines at the top of the screen (blank; mode and patient
// type; "volume not constant"), each drawn when it changed or when forced.
void StatusLines(bool force);
// Sets a minute-volume alarm limit (which 0 lower, 1 upper; l/min, kept in
// 0-40; a negative value only re-displays) and shows it: dashes at 40, the
// twelfth glyph at 0, a violated limit blinking.
void SetAlarmLimit(int which, float value);
// Draws the curve page afresh (grid, labels, pressure-limit lines) and
// starts the sweep at the present simulated time.
void DrawCurvePage();
// The time-base index for a breath cycle of this length, s.
int TimeBaseFor(float cyclePeriod);

}  // namespace evita
