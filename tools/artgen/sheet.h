// A ventilator picture under construction: the panel, the sprite frames
// packed below it (or beside it), and the records that describe both —
// the panel file's style and element records and the front texts. Whatever draws a
// frame also writes the record that cuts it, so the two cannot disagree.
#pragma once

#include <string>
#include <vector>

#include "outfiles.h"
#include "quantise.h"
#include "raster.h"

struct StyleRecord {
  std::string english, german;  // identical but for the lung-model picture
};

struct ElementRecord {
  std::string fields;  // the record up to the name, e.g. "K 2 120 80 225 -45 ..."
  std::string english, german;  // names, '_' for blanks, UTF-8
};

// One front text: language 'e', 'g' or '*'; font 1-3; alignments as the
// front-text format has them ('l' 'z' 'r', 'o' 'z' 'u').
struct FrontLabel {
  char language;
  int x, y, colour, font;
  char hAlign, vAlign;
  std::string text;  // UTF-8, blanks allowed
};

struct Sheet {
  int width = 0, height = 0;    // the whole picture
  int panelW = 0, panelH = 0;   // the panel at its top
  cairo_surface_t *image = nullptr;  // colour picture, opaque
  std::vector<int> forced;      // palette index forced per pixel, -1 none
  int shelfX = 0, shelfY = 0, shelfH = 0;  // frame packing below the panel
  int shelfLeft = 0;            // where a new shelf starts (right of a side panel)
  int letterCount[26] = {};     // style records so far per letter
  std::vector<StyleRecord> styles;
  std::vector<ElementRecord> elements;
  std::vector<FrontLabel> labels;
  std::vector<std::pair<int, int>> colourCodes;  // front-text colour code, palette index
  std::string failure;          // first error met, empty when none
};

void InitSheet(Sheet &s, int width, int height, int panelW, int panelH);
// The same for a picture whose frames are packed to the right of the panel,
// which fills the picture's height.
void InitSheetBeside(Sheet &s, int width, int height, int panelW, int panelH);
void FreeSheet(Sheet &s);

// Where a block of zx x zy frames of dx x dy pixels goes (one pixel between
// frames, as the style records cut them).
struct FrameBlock {
  int x, y;
};
FrameBlock PlaceFrames(Sheet &s, int dx, int dy, int zx, int zy);
// Copies a rendered frame to (x, y): pixels less than half covered become
// transparent (index 0); the others are composited over backing.
void PutFrame(Sheet &s, int x, int y, cairo_surface_t *frame, const Rgba &backing);
// Forces one pixel of the picture to a palette index.
void ForceIndex(Sheet &s, int x, int y, int index);

// Appends a style record; returns its type number (1 for the first record
// of its letter), as element records name it.
int AddStyle(Sheet &s, const std::string &english, const std::string &german);
int AddStyle(Sheet &s, const std::string &record);
void AddElement(Sheet &s, const std::string &fields, const std::string &english,
                const std::string &german);
void AddLabel(Sheet &s, char language, int x, int y, int colour, int font, char hAlign,
              char vAlign, const std::string &text);
// One label for both languages ('*') when german is null or the same as
// english, else one per language.
void AddBilingualLabel(Sheet &s, int x, int y, const char *english, const char *german, int font,
                       int colour, char hAlign, char vAlign);

// The records shared by every panel file: panel area, the three cursors,
// the eight text-window fonts (styles 4-11), the panel's own font records
// (from style 12 on, such as a ventilator screen's fonts) and the five
// illustrations.
void AddCommonStyles(Sheet &s, const std::vector<std::string> &ownFonts = {});

// A text in both languages (an element's name, a label), UTF-8.
struct Bilingual {
  const char *english, *german;
};

// A ventilator's art: the code of its row in the program's registry, which
// names its files, and what draws its panel and writes them.
struct PanelArt {
  char code;
  bool (*write)(const std::string &resDir, std::string &failure);
};

// How a panel's files are named and titled.
struct PanelFiles {
  char code;                     // C of the file names below
  const char *title;             // "Servo Ventilator 900C": the files' title lines
  const char *name;              // "900C": the panel in messages
  void (*design)(Palette &pal);  // the panel's own entries of 64-255
};
// Finishes a panel: an element record per entry of fields, named by names
// (a field left empty is an element without a place: an error); the basic
// colours 0-31 with the panel's own; the picture quantised into 64-255;
// then its five files under resDir: pcx/C.pcx, pal/C.pal (64-255),
// pel/Ce.pel and pel/Cg.pel (English, German) and txt/C.ftx. Frees the
// sheet. False with a reason.
bool WritePanelFiles(Sheet &s, const std::vector<std::string> &fields, const Bilingual *names,
                     const PanelFiles &files, const std::string &resDir, std::string &failure);

// Panel file text of one language ('e' or 'g'), code page 437, CR LF.
bool PanelFileText(const Sheet &s, char language, const std::string &title, std::string &out);
// Front-text file, both languages.
bool FrontTextFile(const Sheet &s, const std::string &title, std::string &out);
// The picture quantised into pal[first..last], after the palette's empty
// entries there were filled from it. Forced pixels keep their index.
IndexedPicture QuantiseSheet(const Sheet &s, Palette &pal, int first, int last);
