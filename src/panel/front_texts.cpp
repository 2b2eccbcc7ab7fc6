// Front texts: three sections of a text object (colour codes, texts,
// straight lines), each line checked, drawn onto the panel area.
#include "front_texts.h"

#include <allegro.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "fields.h"
#include "panel.h"
#include "raw_font.h"
#include "resources.h"
#include "run_state.h"
#include "text_drawing.h"
#include "text_objects.h"
#include "util.h"

// ------------------------------------------------------------ front texts
namespace {
constexpr int FRONT_LINE = 100;      // bytes per line read, terminator included
constexpr int FRONT_COLOURS = 256;   // colour codes 0-255
const char *const FrontFonts[3] = {"SV05X07_FNT", "SV07X09_FNT", "SV07X12_FNT"};
static_assert(sizeof FrontFonts / sizeof FrontFonts[0] == 3, "front text fonts 1-3");

struct FrontReader {
  const char *object;
  const unsigned char *bytes;
  int size;
  int colours[FRONT_COLOURS];
  bool defined[FRONT_COLOURS];
  char line[FRONT_LINE];
  // Line feeds counted so far, before byte `counted`.
  int counted, lineFeeds;
};

// Line number (from 1) of the line ReadDataLine returned last: the line
// feeds before its last consumed byte. The position only grows, so count on
// from the last call (counting from the start each time made a text of many
// lines quadratic).
int LineNumber(FrontReader &r) {
  int end = Position() - 1;
  for (; r.counted < end && r.counted < r.size; r.counted++)
    if (r.bytes[r.counted] == '\n') r.lineFeeds++;
  return r.lineFeeds + 1;
}

[[noreturn]] void Refuse(FrontReader &r, const char *why) {
  FatalError("front text %s line %i: %s: \"%s\"", r.object, LineNumber(r), why, r.line);
}

FieldReader Fields(FrontReader &r, const char *record) {
  return FieldReader("front text", r.object, LineNumber(r), record, r.line);
}

int Colour(FrontReader &r, int code) {
  if (code < 0 || code >= FRONT_COLOURS || !r.defined[code]) Refuse(r, "undefined colour code");
  return r.colours[code];
}

void ColourLine(FrontReader &r) {
  FieldReader f = Fields(r, "colour line");
  if (f.Count() < 2) Refuse(r, "expected: code colour");
  int code = f.Int("code", -COORD_LIMIT, COORD_LIMIT);
  int value = f.Int("colour", -COORD_LIMIT, COORD_LIMIT);
  if (code < 0 || code >= FRONT_COLOURS) Refuse(r, "colour code outside 0-255");
  if (value < 0 || value > 255) Refuse(r, "colour outside 0-255");
  r.colours[code] = value;
  r.defined[code] = true;
}

void TextLine(FrontReader &r, const RawFont *fonts) {
  FieldReader f = Fields(r, "text line");
  if (f.Count() < 8) Refuse(r, "expected: language x y colour font hAlign vAlign text");
  char language = f.Letter("language");
  int x = f.Int("x", -COORD_LIMIT, COORD_LIMIT), y = f.Int("y", -COORD_LIMIT, COORD_LIMIT);
  int colour = f.Int("colour", -COORD_LIMIT, COORD_LIMIT);
  int font = f.Int("font", -COORD_LIMIT, COORD_LIMIT);
  if (font < 1 || font > 3) Refuse(r, "font must be 1, 2 or 3");
  int fg = Colour(r, colour);
  char hAlign = f.Letter("hAlign"), vAlign = f.Letter("vAlign");
  if (!strchr("lzr", hAlign)) f.Refuse("text line, field hAlign: '%c' is none of l z r", hAlign);
  if (!strchr("ozu", vAlign)) f.Refuse("text line, field vAlign: '%c' is none of o z u", vAlign);
  char text[FRONT_LINE];
  f.Word("text", text, sizeof text);
  if (language != '*' && language != LanguageCode) return;
  // The text has no blanks of its own; byte 250 stands for one.
  for (char *p = text; *p; p++)
    if ((unsigned char)*p == 250) *p = ' ';
  TextOutAligned(PanelArea, fonts[font - 1], x, y, fg, -1, 'p', hAlign, vAlign, 0, 0, "%s", text);
}

void StraightLine(FrontReader &r) {
  FieldReader f = Fields(r, "straight line");
  if (f.Count() < 6) Refuse(r, "expected: language x1 y1 x2 y2 colour");
  char language = f.Letter("language");
  const int C = COORD_LIMIT;
  int x1 = f.Int("x1", -C, C), y1 = f.Int("y1", -C, C);
  int x2 = f.Int("x2", -C, C), y2 = f.Int("y2", -C, C);
  int c = Colour(r, f.Int("colour", -COORD_LIMIT, COORD_LIMIT));
  if (language == LanguageCode) line(PanelArea, x1, y1, x2, y2, c);
}

// The next data line; a line too long for the buffer is refused.
int NextLine(FrontReader &r) {
  int more = ReadDataLine(r.line, FRONT_LINE);
  if (more >= 0 && LineWasCut()) Refuse(r, "line longer than 98 bytes");
  return more;
}
}  // namespace

void DrawFrontTexts() {
  // "9_FTX": the ventilator's code, in capitals.
  char object[8];
  snprintf(object, sizeof object, "%c_FTX", toupper(VentilatorCode));
  int size = 0;
  const unsigned char *bytes = ResourceData(object, &size);
  DrawFrontText(object, bytes, size);
}

void DrawFrontText(const char *object, const unsigned char *bytes, int size) {
  FrontReader r{};
  r.object = object;
  r.bytes = bytes;
  r.size = size;
  RawFont fonts[3];
  for (int i = 0; i < 3; i++) fonts[i] = LoadRawFont(FrontFonts[i]);
  OpenTextBytes(bytes, size);
  // Three sections, each ended by a comment line: colour codes, texts,
  // lines.
  int more = NextLine(r);
  if (more < 0) return;
  do {
    ColourLine(r);
  } while ((more = NextLine(r)) == 0);
  if (more < 0) return;
  do {
    TextLine(r, fonts);
  } while ((more = NextLine(r)) == 0);
  if (more < 0) return;
  do {
    StraightLine(r);
  } while (NextLine(r) == 0);
}
