// The basic colours 0-31 that every screen shares (text window, popup menu,
// info line, curve window, cursors) and the three software cursors.
#pragma once

#include <string>

#include "quantise.h"

// Basic colours by use. 5, 6, 12, 17, 19 and 21 have a second value in the
// alternative palette: 5 and 6 switch as the mouse enters or leaves an
// element, 12 while a button is held, 17/19/21 blink frozen curves.
enum BasicColour {
  COL_TRANSPARENT = 0,  // black; transparent in sprites and cursors
  COL_BACKGROUND = 1,   // screen background, text window
  COL_FRAME = 2,        // window frames and button outlines
  COL_TEXT = 2,         // normal text (grey on the background)
  COL_LIGHT = 3,
  COL_SCHEME = 4,       // element outlines of the "Scheme" command
  COL_INFO_TEXT = 5,    // info-line text: brighter over an element
  COL_HIGHLIGHT = 6,
  COL_GREEN = 7,        // links, button labels, live-field text
  COL_YELLOW = 8,       // popup highlight text, step marker 0
  COL_RED = 9,
  COL_BLUE = 10,        // anchors
  COL_CYAN = 11,        // popup title, step marker 1
  COL_INFO_LINE = 12,   // info-line background
  COL_LIVE_FIELD = 13,  // live-field background
  COL_GRID = 14,        // curve grid, ticks, units
  COL_ZERO = 15,        // curve zero lines
  COL_CURVE1 = 16,      // 16, 18, 20 curves; 17, 19, 21 frozen curves
  COL_WHITE = 22,
  COL_DEEP_RED = 23,
  COL_MENU_FRAME = 24,  // popup frame and entry text
  COL_DARK_GREY = 25,
  COL_METAL = 26,
  COL_LIGHT_BLUE = 27,
  COL_OUTLINE = 28,     // black that is not transparent
  COL_OFF_WHITE = 29,
  COL_SHADOW = 30,
  COL_MENU_BOX = 31,    // popup background
};

struct CursorShape {
  const char *name;  // as the panel file's 'm' records name it
  const char *file;  // under res/pcx
  int w, h, hotX, hotY;
};
extern const CursorShape CursorShapes[3];  // hand, syringe, arrow

// Basic colours 0-31 (alternative = the second palette's values).
void BasicPalette(Palette &pal, bool alternative);

// Writes pal/farben1.pal, pal/farben2.pal and the three cursor pictures
// under resDir. False with a reason on failure.
bool WriteBasicArt(const std::string &resDir, std::string &failure);
