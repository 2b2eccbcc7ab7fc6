// Text output with the raw fonts, the font styles of the panel file, the
// front texts and the painting of the whole screen.
#include "textout.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "elements.h"
#include "fields.h"
#include "mouse.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"
#include "resources.h"
#include "shell.h"
#include "sprache.h"
#include "textobj.h"
#include "util.h"

RawFont UiFont;

void SelectUiFont() { UiFont = LoadRawFont("EV06X09N_FNT"); }

int FontHeight(const RawFont &font) { return font.height; }

int DrawGlyph(BITMAP *b, const RawFont &font, int x, int y, int c, int fg, int bg) {
  c &= 255;
  int w = GlyphWidth(font, c);
  // The glyph rows hold bytesPerRow * 8 columns; a width table entry wider
  // than that draws no more than the font has.
  int columns = w - 1;
  if (columns > font.bytesPerRow * 8) columns = font.bytesPerRow * 8;
  for (int r = 0; r < font.height; r++) {
    const unsigned char *row = GlyphRow(font, c, r);
    for (int k = 0; k < columns; k++) {
      bool set = row[k >> 3] & (0x80 >> (k & 7));
      if (set && fg >= 0) putpixel(b, x + k, y + r, fg);
      else if (!set && bg >= 0) putpixel(b, x + k, y + r, bg);
    }
  }
  return w;
}

namespace {
constexpr int FORMAT_BUFFER = 1024;  // bytes of a formatted text
constexpr int STYLED_BUFFER = 512;   // bytes of a PrintStyled text

int WidthOf(const RawFont &font, int spaceGap, const char *text) {
  int w = 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    w += GlyphWidth(font, *p);
    if (*p == ' ') w += spaceGap;
  }
  return w;
}
}  // namespace

int TextWidth(const RawFont &font, int spaceGap, const char *format, ...) {
  char text[FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return WidthOf(font, spaceGap, text);
}

int TextOutAligned(BITMAP *b, const RawFont &font, int x, int y, int fg, int bg, char spacing,
                   char hAlign, char vAlign, int charGap, int spaceGap, const char *format, ...) {
  char text[FORMAT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  int n = (int)strlen(text);
  bool proportional = spacing == 'p';
  int width = proportional ? WidthOf(font, spaceGap, text) + charGap * (n - 1)
                           : charGap * (n - 1) + font.cellWidth * n;
  if (hAlign == 'r') x -= width;
  else if (hAlign == 'z') x -= width / 2;
  if (vAlign == 'u') y -= font.height;
  else if (vAlign == 'z') y -= font.height / 2;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    int w = DrawGlyph(b, font, x, y, *p, fg, bg);
    int o = x + w - 1;  // the glyph's blank column
    int t = proportional ? charGap + 1 + (*p == ' ' ? spaceGap : 0)
                         : charGap + font.cellWidth - w + 1;
    if (bg >= 0 && t > 0) rectfill(b, o, y, o + t - 1, y + font.height - 1, bg);
    x = o + t;
  }
  return x;
}

void RenderFontStyle(int style, const RawFont &font, int fg, int bg, char mode, int margin) {
  PanelStyle &s = StyleTable[style];
  int w = font.cellWidth + 2 * margin, h = font.height + 2 * margin;
  // The glow's lit mask has a border of one unlit pixel all round, so that
  // every pixel of the cell has eight neighbours in it.
  std::vector<unsigned char> lit;
  const int W = w + 2;
  auto Lit = [W](int x, int y) { return (size_t)(y + 1) * W + x + 1; };
  // Glow colour by lit neighbours and neighbours inside the cell.
  int glow[9][9] = {};
  for (int count = 1; count <= 8; count++)
    for (int total = 1; total <= 8; total++)
      glow[count][total] = (int)(bg + count * count * 0.8 * (fg - bg) / (total * total));
  for (int c = 0; c < 256; c++) {
    BITMAP *g = create_bitmap_ex(8, w, h);
    if (!g) FatalError("out of memory for the glyphs of font style %i", style);
    clear_to_color(g, bg);
    // The glyph's unset pixels are bg already.
    // (a glyph is drawn one column narrower than its advance)
    int drawn = DrawGlyph(g, font, margin, margin, c, fg, -1) - 1;
    s.frames[c] = g;
    s.hotX[c] = 0;
    s.hotY[c] = 0;
    if (mode != 'n' || fg == bg) continue;  // fg on fg has no glow
    // Neon glow: a pixel next to lit ones takes a colour from the palette
    // gradient between bg and fg, growing with the square of the share of
    // lit neighbours, at most 80 % of the way to fg (the table above). The
    // pixels in fg are kept in a mask rather than read back; a glow pixel
    // that comes out as fg (fg just below bg) counts as lit for the pixels
    // after it, as it would on the glyph itself.
    //
    // Every pixel is fg or bg, and one without a lit neighbour stays bg, so
    // only the box around the lit pixels is worked through (a glyph with a
    // margin is mostly empty, and most of the 256 glyphs of a font are
    // blank). A glow pixel that comes out lit widens the box by its
    // neighbours after it in the order of the walk (columns, then rows).
    // Lit pixels lie where the glyph was drawn, within the margin.
    lit.assign((size_t)W * (h + 2), 0);
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    int right = margin + drawn < w ? margin + drawn : w, bottom = margin + font.height;
    for (int y = margin; y < bottom; y++)
      for (int x = margin; x < right; x++)
        if ((lit[Lit(x, y)] = g->line[y][x] == fg)) {
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          if (y > y1) y1 = y;
        }
    if (x1 < 0) continue;  // a blank glyph has no glow
    x0--, x1++, y0--, y1++;
    for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < w; x++)
      for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < h; y++) {
        unsigned char *p = &lit[Lit(x, y)];
        if (*p) continue;
        int count = p[-W - 1] + p[-W] + p[-W + 1] + p[-1] + p[1] + p[W - 1] + p[W] + p[W + 1];
        if (!count) continue;
        // Neighbours inside the cell: 8, 5 on an edge, 3 in a corner.
        int total = ((x > 0) + (x < w - 1) + 1) * ((y > 0) + (y < h - 1) + 1) - 1;
        int colour = glow[count][total];
        g->line[y][x] = (unsigned char)colour;
        if ((*p = colour == fg)) {
          if (x + 1 > x1) x1 = x + 1;
          if (y - 1 < y0) y0 = y - 1;
          if (y + 1 > y1) y1 = y + 1;
        }
      }
  }
}

void PrintStyled(BITMAP *b, int x, int y, int style, const char *format, ...) {
  if (style < 0 || style >= StyleCount || !StyleTable[style].frames[0]) return;
  char text[STYLED_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  PanelStyle &s = StyleTable[style];
  // A style on colour 0 is drawn transparent, any other opaque.
  bool opaque = getpixel(s.frames[0], 0, 0) != 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    BITMAP *g = s.frames[*p];
    if (!g) continue;
    if (opaque) blit(g, b, 0, 0, x, y, g->w, g->h);
    else draw_sprite(b, g, x, y);
    x += g->w;
  }
}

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
  const char *object = RespiratorCode == '3' ? "3_FTX" : RespiratorCode == '9' ? "9_FTX" : "E_FTX";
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

// ------------------------------------------------------------- the screen
namespace {
void Frame(BITMAP *b, int colour) {
  if (b) rect(b, 0, 0, b->w - 1, b->h - 1, colour);
}
}  // namespace

void DrawScreen() {
  // The whole screen is repainted: a cursor on it would leave its old
  // save-under behind.
  HideCursorOver(Screen);
  PlatformAcquireScreen();
  ApplyPalette(0, 256);
  clear_to_color(Screen, 1);
  if (BITMAP *panel = StyleTable[STYLE_PANEL].frames[0]) blit(panel, PanelArea, 0, 0, 0, 0, panel->w, panel->h);
  DrawFrontTexts();
  ResetElements();
  for (int i = 0; i < BUTTON_COUNT; i++) {
    BITMAP *area = ElementTable[FirstButtonElement + i].area;
    if (!area) continue;
    Frame(area, 2);
    const char *label = LanguageLine(i);
    int x = (area->w - (int)strlen(label) * TextCellW - 4) / 2 + 2;
    int y = (area->h - TextCellH - 4) / 2 + 2;
    PrintStyled(area, x, y, STYLE_FIRST_FONT + 3, "%s", label);
  }
  clear_to_color(InfoLine, 12);
  Frame(TextWindow, 2);
  Frame(CurveWindow, 2);
  Frame(InfoLine, 2);
  PlatformReleaseScreen();
  EndCursorHide();
}
