// The panel description: the style table (how things look: sprite frames cut
// from the ventilator picture, font glyph bitmaps, cursors, pictures), the
// element table (the knobs, keys, LEDs and displays on the panel, numbered in
// the order of the panel file, then the screen-region and button
// pseudo-elements) and the fixed regions of the screen. Built by ConfScreen
// (panel_file.h) from the ventilator's panel file ("9E_PEL", ...), freed by
// UnConfScreen.
#pragma once

struct BITMAP;

constexpr int MAX_STYLES = 300;
constexpr int MAX_ELEMENTS = 300;
constexpr int MAX_FRAMES = 256;       // frames of one style
constexpr int SAVED_PIXELS = 80;      // pixels under a triangular knob pointer
constexpr int NAME_LENGTH = 80;       // element names, terminator included
constexpr int TEXT_LENGTH = 80;       // remembered display text or bar bits

// Style numbers every panel file has at these places.
constexpr int STYLE_PANEL = 0;        // the panel picture
constexpr int STYLE_HAND = 1;         // cursors: hand, syringe, arrow
constexpr int STYLE_SYRINGE = 2;
constexpr int STYLE_ARROW = 3;
constexpr int STYLE_FIRST_FONT = 4;   // 4-11: the eight text fonts

// Element style markers besides a StyleTable index.
constexpr int NO_STYLE = -1;
constexpr int STYLE_BUTTON = -1234;   // a button of the button strip
constexpr int STYLE_REGION = -1235;   // a screen-region pseudo-element

// Precision sentinels of SetValue for digit and text displays.
constexpr int BLANK = -4711;          // blank digits / blank text
constexpr int DASHES = -4712;         // minus in every digit / '-' in every column
constexpr int SEGMENT_12 = -4713;     // glyph 12 in every digit
constexpr int ALL_POINTS = -4714;     // every decimal point lit

// Value marks that no clamped value equals, so that the next SetValue draws.
constexpr float NOT_DRAWN = -47114712.0f;  // after ConfScreen and ResetElements
constexpr float TEXT_SHOWN = -4719.0f;     // after SetText
// A knob mean of this value marks a knob turned by relative mouse motion.
constexpr float RELATIVE_KNOB = 4711.0f;

struct PanelStyle {
  BITMAP *frames[MAX_FRAMES];  // sprite frames, glyph bitmaps or one picture
  int hotX[MAX_FRAMES];        // hot spot of each frame, px
  int hotY[MAX_FRAMES];
  char kind;                   // record letter: a d f k l m b p r s z
  int frameCount;
  // Knob styles only.
  int pointerColour;           // 0: no pointer
  int pointerRadius;           // start of the pointer from the centre, px
  int pointerLength;           // px
  int pointerHalfAngle;        // degrees; 0: a line pointer
  int knurlRepeats;            // knurl pattern repeats per full turn
  int knurlOffset;             // frames that align the knurl with the pointer
};

struct PanelElement {
  BITMAP *area;     // sub-bitmap of the screen: where it is drawn and hit
  int style;        // StyleTable index, NO_STYLE, STYLE_BUTTON, STYLE_REGION;
                    // link elements of the text: a patient parameter index
  int param1, param2, param3, param4;  // D: point type; F: columns, lines,
                                       // gapX, gapY; P: colour scheme
  int hotX, hotY;   // K, L: reference point in the area; F: margins;
                    // R, Z: pivot; TextElement: mouse offset from the middle
  float angle1, angle2;  // K, Z: degrees belonging to from and to
  float from, mean, to, step, start;
  float value;
  float pressTime;  // ProgramSeconds when a push button was last pressed
  int precision;    // of the last SetValue; link elements: the link attribute
  int aux;          // S: positions; D: style of the decimal point;
                    // K: number of saved pointer pixels
  int savedX[SAVED_PIXELS], savedY[SAVED_PIXELS], savedColour[SAVED_PIXELS];
  char text[TEXT_LENGTH];  // F: text shown; P: bit string shown
  int readout;      // readout format of the info line
  char name[NAME_LENGTH];  // '_' of the panel file replaced by ' '
};

extern PanelStyle StyleTable[MAX_STYLES];
extern PanelElement ElementTable[MAX_ELEMENTS];
extern int StyleCount;
extern int ElementCount;      // panel elements and pseudo-elements
extern int HitCount;          // elements the hit test sees (link elements included)

// Screen regions, sub-bitmaps of Screen.
extern BITMAP *PanelArea, *InfoLine, *NewsWindow, *ButtonStrip, *TextWindow, *CurveWindow;

extern int FirstPictureStyle;  // style of the first 'b' record, -1 if none
extern int PictureCount;       // pictures with a palette slot
extern int TextCellW, TextCellH;  // glyph bitmap size of style 4, px
extern int FirstPseudoElement;
extern int TextElement;
extern int CurveElement;
extern int FirstButtonElement;  // eight buttons from here
constexpr int BUTTON_COUNT = 8;
constexpr int TEXT_REGION_ELEMENTS = 5;  // scroll pseudo-elements over the text window

// What a panel needs to know of its ventilator, filled in from the
// ventilator's descriptor before ConfScreen builds the panel.
struct DigitGeometry {
  int digits;  // digits of a display
  int pitch;   // px from one digit to the next
  int x0, y0;  // px, the first digit from the area's top left corner
  int px, py;  // px, a decimal point right of its digit, above the area's bottom
};
struct PanelLayout {
  int screenW;   // 800 (an 800 x 600 screen) or 1024 (1024 x 768), px
  int originX;   // 0: the panel at the bottom, full width, the windows above
                 // it; else the panel below the info line this far from the
                 // left edge, the windows to its right, px
  int sideTextH; // windows at the side: the text window's height, px
  const DigitGeometry *digits;  // every digit display on this grid; nullptr:
                                // as many digits as fit, on the style's width
};
// An 800 x 600 screen with the panel at the bottom: the layout before a
// ventilator is chosen, and of a code no ventilator has.
constexpr PanelLayout DEFAULT_PANEL_LAYOUT = {800, 0, 0, nullptr};
extern PanelLayout CurrentPanelLayout;

// Index of the n-th (from 1) style whose kind is the lower case of letter;
// -1 when there are fewer.
int FindStyle(char letter, int n);
// Element whose name is name, '_' and ' ' taken as equal; -1 if none.
int FindElement(const char *name);
