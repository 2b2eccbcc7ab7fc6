// The panel description file: one text object per ventilator and language
// ("9E_PEL", ...). Lower-case records describe looks (styles: sprite frames
// cut from the ventilator picture, fonts, cursors, pictures), upper-case
// records place elements on the panel. ConfScreen reads it into the two
// tables, cuts the screen into its regions and appends the pseudo-elements
// for them. The files are data an author edits, so nothing here writes past a
// table: a record that cannot be used ends the program with a message naming
// the object and line, one that can be cut is cut with a note on stderr.
#include "panel_file.h"

#include "panel.h"

#include <allegro.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "elements.h"
#include "fields.h"
#include "run_state.h"
#include "font_styles.h"
#include "cursor.h"
#include "palette.h"
#include "platform.h"
#include "raw_font.h"
#include "resources.h"
#include "language_lines.h"
#include "text_objects.h"
#include "util.h"

namespace {
// Pseudo-elements behind the panel elements: five over the text window,
// the text window itself, the curve window, the news window, the info line,
// then the eight buttons.
constexpr int PSEUDO_ELEMENTS = TEXT_REGION_ELEMENTS + 4 + BUTTON_COUNT;
constexpr int LINE_LIMIT = 100;  // bytes per line read, terminator included
constexpr int INFO_LINE_H = 18;  // px, also the button strip
constexpr int WINDOW_TOP = 19;   // px, windows begin one row below the info line
constexpr int SIDE_W = 489;      // px, text window and button strip

// Language lines that name the pseudo-elements, in the order they are appended.
const int PseudoNameLines[] = {30, 31, 32, 33, 34, 29, 35, 36, 37};
static_assert(sizeof PseudoNameLines / sizeof PseudoNameLines[0] == TEXT_REGION_ELEMENTS + 4);

// Named objects the records refer to.
struct NamedFont {
  const char *name;
  const char *object;
};
const NamedFont Fonts[] = {
    {"font", "FONT_FNT"},
    {"f07x09na", "F07X09NA_FNT"},
    {"ev06x09n", "EV06X09N_FNT"},
    {"evkleinn", "EVKLEINN_FNT"},
};
static_assert(sizeof Fonts / sizeof Fonts[0] == 4);

const NamedFont Cursors[] = {
    {"hand", "HAND_PCX"},
    {"spritze", "SPRITZE_PCX"},
    {"pfeil", "PFEIL_PCX"},
};
static_assert(sizeof Cursors / sizeof Cursors[0] == 3);

struct NamedPicture {
  const char *name;
  const char *picture;
  const char *palette;
};
const NamedPicture Pictures[] = {
    {"modelle", "MODELLE_PCX", "MODELL_PAL"},
    {"modellg", "MODELLG_PCX", "MODELL_PAL"},
    {"kolpa", "KOLPA_PCX", "KOLPA_PAL"},
    {"tuvix", "TUVIX_PCX", "TUVIX_PAL"},
    {"popup", "POPUP_PCX", "POPUP_PAL"},
    {"untersch", "UNTERSCH_PCX", "UNTERSCH_PAL"},
};
static_assert(sizeof Pictures / sizeof Pictures[0] == 6);

// What the reader knows while it works through one panel file.
struct Reader {
  const char *object;        // for messages
  const unsigned char *bytes;
  int size;
  int line;                  // line number of the record being handled
  int counted;               // bytes whose line feeds are counted
  int lineFeeds;             // line feeds among them
  BITMAP *picture;           // the ventilator picture
  int originX;               // px, CurrentPanelLayout.originX
  bool haveFont;
  RawFont font;              // font of the last 'f' record
} Reading;

bool Configured = false;  // the tables hold bitmaps that UnConfScreen frees

[[noreturn]] void Refuse(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Refuse(const char *format, ...) {
  char reason[300];
  va_list args;
  va_start(args, format);
  vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  FatalError("panel file %s line %i: %s", Reading.object, Reading.line, reason);
}

void Note(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char *format, ...) {
  char reason[300];
  va_list args;
  va_start(args, format);
  vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  fprintf(stderr, "panel file %s line %i: %s\n", Reading.object, Reading.line, reason);
}

// Line number of the line ReadDataLine just returned: one more than the
// line feeds before its end. The position only grows, so count on from the
// last call.
int LineNumberNow() {
  int end = Position();
  for (; Reading.counted < end - 1; Reading.counted++)
    if (Reading.bytes[Reading.counted] == '\n') Reading.lineFeeds++;
  return Reading.lineFeeds + 1;
}

// The checked reader of one record's fields; its messages name the object,
// the line, the record and the field.
FieldReader Fields(char letter, const char *line) {
  char record[16];
  snprintf(record, sizeof record, "'%c' record", letter);
  return FieldReader("panel file", Reading.object, Reading.line, record, line);
}

// Picture and screen positions, sizes and counts of frames.
constexpr int C = COORD_LIMIT;
// Settings of elements: scale ends, steps, start values, angles.
constexpr float VALUE_LIMIT = 1e6f;
constexpr int READOUT_LIMIT = 99;

// ---------------------------------------------------------------- styles

PanelStyle &NewStyle(char kind) {
  if (StyleCount >= MAX_STYLES) Refuse("more than %i style records", MAX_STYLES);
  PanelStyle &s = StyleTable[StyleCount++];
  s.kind = kind;
  return s;
}

// zx x zy frames of dx x dy from the picture, a one-pixel gap between them.
void CutFrames(PanelStyle &s, int x, int y, int dx, int dy, int mx, int my, int zx, int zy) {
  BITMAP *pic = Reading.picture;
  if (dx < 1 || dy < 1 || zx < 1 || zy < 1)
    Refuse("empty frames (%i x %i, %i x %i of them)", dx, dy, zx, zy);
  if (dx > pic->w || dy > pic->h)
    Refuse("frame %i x %i is larger than the picture (%i x %i)", dx, dy, pic->w, pic->h);
  long long n = (long long)zx * zy;
  if (n > MAX_FRAMES) {
    Note("%lld frames, only the first %i are kept", n, MAX_FRAMES);
    n = MAX_FRAMES;
  }
  bool cut = false;
  for (int i = 0; i < n; i++) {
    int fx = x + (i % zx) * (dx + 1), fy = y + (i / zx) * (dy + 1);
    bool inside = fx >= 0 && fy >= 0 && fx + dx <= pic->w && fy + dy <= pic->h;
    bool overlaps = fx < pic->w && fy < pic->h && fx + dx > 0 && fy + dy > 0;
    // A frame beyond the picture would be blank: the grid of the record
    // is wrong (its count, pitch or start). Refused rather than made, also
    // because each such frame takes memory of its own for nothing.
    if (!overlaps)
      Refuse("frame %i (%i, %i, %i x %i) lies outside the picture (%i x %i)", i, fx, fy, dx, dy,
             pic->w, pic->h);
    cut |= !inside;
    BITMAP *f = create_bitmap_ex(8, dx, dy);
    if (!f) FatalError("out of memory for the frames of panel file %s", Reading.object);
    // A frame inside the picture is wholly covered by the blit; one that
    // reaches outside it keeps colour 0 where the blit clips.
    if (!inside) clear_to_color(f, 0);
    blit(pic, f, fx, fy, 0, 0, dx, dy);
    s.frames[i] = f;
    s.hotX[i] = mx;
    s.hotY[i] = my;
  }
  if (cut) Note("frames reach outside the picture (%i x %i), cut", pic->w, pic->h);
  s.frameCount = (int)n;
}

// The first style record: the panel picture and the panel area.
void MakePanelArea(int x, int y, int dx, int dy) {
  BITMAP *pic = Reading.picture;
  if (dx < 1 || dy < 1 || x < 0 || y < 0 || x + dx > pic->w || y + dy > pic->h)
    Refuse("panel rectangle (%i, %i, %i x %i) is not inside the picture (%i x %i)", x, y, dx,
           dy, pic->w, pic->h);
  // Origin 0: the panel at the bottom, full width, with room for the
  // windows above it (at least one row). Else below the info line, with the
  // windows to its right.
  int sx = Reading.originX;
  int sy = Reading.originX ? WINDOW_TOP : ScreenH - dy;
  int freeW = Reading.originX ? ScreenW - sx - 1 - SIDE_W : ScreenW;
  int freeH = Reading.originX ? ScreenH - sy : ScreenH - WINDOW_TOP - 2;
  if (dx > freeW || dy > freeH)
    Refuse("panel %i x %i leaves no room for the windows on a %i x %i screen", dx, dy, ScreenW,
           ScreenH);
  PanelStyle &s = NewStyle('a');
  s.frames[0] = create_bitmap_ex(8, dx, dy);
  if (!s.frames[0]) FatalError("out of memory for the panel picture");
  blit(pic, s.frames[0], x, y, 0, 0, dx, dy);
  s.frameCount = 1;
  PanelArea = create_sub_bitmap(Screen, sx, sy, dx, dy);
}

void FontStyle(const char *line) {
  FieldReader r = Fields('f', line);
  r.Need(5);
  char name[80] = "";
  r.Word("font", name, sizeof name);
  int fg = r.Int("foreground", -C, C), bg = r.Int("background", -C, C);
  char mode = r.Letter("mode");
  int margin = r.Int("margin", -C, C);
  for (const NamedFont &f : Fonts)
    if (strcmp(name, f.name) == 0) {
      Reading.font = LoadRawFont(f.object);
      Reading.haveFont = true;
    }
  if (!Reading.haveFont) Refuse("font style with the unknown font \"%s\" and no font before it", name);
  if (margin < 0 || margin > 16) Refuse("font margin %i outside 0..16", margin);
  if (fg < 0 || fg > 255 || bg < 0 || bg > 255) Refuse("font colours %i, %i outside 0..255", fg, bg);
  PanelStyle &s = NewStyle('f');
  RenderFontStyle(StyleCount - 1, Reading.font, fg, bg, mode, margin);
  s.frameCount = MAX_FRAMES;
}

void CursorStyle(const char *line) {
  FieldReader r = Fields('m', line);
  r.Need(3);
  int mx = r.Int("hot x", -C, C), my = r.Int("hot y", -C, C);
  char name[80] = "";
  r.Word("cursor", name, sizeof name);
  PanelStyle &s = NewStyle('m');
  for (const NamedFont &c : Cursors)
    if (strcmp(name, c.name) == 0) s.frames[0] = ResourceBitmap(c.object);
  // A cursor style without a picture shows no cursor; an author checking a
  // panel wants to hear of it.
  if (!s.frames[0] && DeveloperMode) Note("cursor style with the unknown cursor \"%s\"", name);
  // The hot spot lies on the cursor picture, so that drawing around it
  // stays near the mouse.
  if (s.frames[0] && (mx < 0 || my < 0 || mx >= s.frames[0]->w || my >= s.frames[0]->h))
    Refuse("cursor hot spot (%i, %i) outside its %i x %i picture", mx, my, s.frames[0]->w,
           s.frames[0]->h);
  s.hotX[0] = mx;
  s.hotY[0] = my;
  s.frameCount = 1;
}

void PictureStyle(const char *line) {
  FieldReader r = Fields('b', line);
  r.Need(1);
  char name[80] = "";
  r.Word("picture", name, sizeof name);
  PanelStyle &s = NewStyle('b');
  if (FirstPictureStyle < 0) FirstPictureStyle = StyleCount - 1;
  s.frameCount = 1;
  for (const NamedPicture &p : Pictures)
    if (strcmp(name, p.name) == 0) {
      if (SLOT_PICTURES + PictureCount >= SLOT_SELECTION)
        Refuse("more than %i pictures with a palette", SLOT_SELECTION - SLOT_PICTURES);
      s.frames[0] = ResourceBitmap(p.picture);
      LoadPaletteSlice(p.palette, SLOT_PICTURES + PictureCount);
      PictureCount++;
    }
  // A picture style without a picture keeps its place in the numbering and
  // shows nothing; an author checking a panel wants to hear of it.
  if (!s.frames[0] && DeveloperMode) Note("picture style with the unknown picture \"%s\"", name);
}

void StyleRecord(char kind, const char *line) {
  if (StyleCount == 0 && kind != 'a') Refuse("the first style record must be 'a', the panel area");
  switch (kind) {
    case 'f': FontStyle(line); return;
    case 'm': CursorStyle(line); return;
    case 'b': PictureStyle(line); return;
    case 'p':
    case 'z': NewStyle(kind).frameCount = 1; return;
    default: break;
  }
  FieldReader r = Fields(kind, line);
  r.Need(kind == 'k' ? 14 : kind == 'a' && StyleCount == 0 ? 4 : 8);
  int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
  int dx = r.Int("width", -C, C), dy = r.Int("height", -C, C);
  if (StyleCount == 0) {
    MakePanelArea(x, y, dx, dy);
    return;
  }
  int mx = r.Int("hot x", -C, C), my = r.Int("hot y", -C, C);
  int zx = r.Int("frames across", -C, C), zy = r.Int("frames down", -C, C);
  PanelStyle &s = NewStyle(kind);
  CutFrames(s, x, y, dx, dy, mx, my, zx, zy);
  if (kind == 'k') {
    s.pointerColour = r.Int("pointer colour", 0, 255);
    s.pointerRadius = r.Int("pointer radius", 0, 400);
    s.pointerLength = r.Int("pointer length", 0, 400);
    s.pointerHalfAngle = r.Int("pointer half-angle", 0, 89);
    s.knurlRepeats = r.Int("knurl repeats", 0, 360);
    s.knurlOffset = r.Int("knurl offset", -MAX_FRAMES, MAX_FRAMES);
    if (s.pointerRadius + s.pointerLength > 400)
      Refuse("knob pointer radius %i and length %i outside 0..400 px", s.pointerRadius,
             s.pointerLength);
  }
}

// -------------------------------------------------------------- elements

PanelElement &NewElement() {
  if (ElementCount >= MAX_ELEMENTS - PSEUDO_ELEMENTS)
    Refuse("more than %i element records", MAX_ELEMENTS - PSEUDO_ELEMENTS);
  return ElementTable[ElementCount++];
}

int StyleOfType(char letter, int type) {
  if (type < 1) Refuse("'%c' record with type number %i; types count from 1", letter, type);
  int style = FindStyle(letter, type);
  if (style < 0) Refuse("'%c' record with type number %i; there is no '%c' style %i", letter, type,
                        tolower(letter), type);
  return style;
}

// The element's area at (x, y) of the panel area, w x h, as a sub-bitmap of
// the screen. Cut to the screen: on the right and bottom plainly; on the
// left and top only where the element draws around a hot spot, which then
// moves with the cut.
void PlaceArea(PanelElement &e, char letter, int x, int y, int w, int h, bool hasHotSpot) {
  if (w < 1 || h < 1) Refuse("'%c' element with an empty area (%i x %i)", letter, w, h);
  int sx = PanelArea->x_ofs + x, sy = PanelArea->y_ofs + y;
  if (sx >= ScreenW || sy >= ScreenH || sx + w <= 0 || sy + h <= 0)
    Refuse("'%c' element at (%i, %i) lies outside the screen", letter, x, y);
  bool cut = false;
  if (sx < 0 || sy < 0) {
    if (!hasHotSpot) Refuse("'%c' element at (%i, %i) begins outside the screen", letter, x, y);
    if (sx < 0) {
      e.hotX += sx;
      w += sx;
      sx = 0;
    }
    if (sy < 0) {
      e.hotY += sy;
      h += sy;
      sy = 0;
    }
    cut = true;
  }
  if (sx + w > ScreenW) w = ScreenW - sx, cut = true;
  if (sy + h > ScreenH) h = ScreenH - sy, cut = true;
  if (cut) Note("'%c' element reaches outside the screen, cut to %i x %i", letter, w, h);
  e.area = create_sub_bitmap(Screen, sx, sy, w, h);
}

void ElementRecord(char letter, const char *line) {
  if (StyleCount == 0) Refuse("element record before the panel area ('a' record)");
  FieldReader r = Fields(letter, line);
  static const int FieldCounts[] = {9, 9, 12, 9, 12, 11, 8, 14, 14};
  r.Need(FieldCounts[strchr("ASKLDFPRZ", letter) - "ASKLDFPRZ"]);
  const float V = VALUE_LIMIT;
  auto Type = [&] { return StyleOfType(letter, r.Int("type", -C, C)); };
  PanelElement &e = NewElement();
  switch (letter) {
    case 'A': {
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      int dx = r.Int("width", -C, C), dy = r.Int("height", -C, C);
      e.from = r.Float("from", -V, V), e.to = r.Float("to", -V, V), e.start = r.Float("start", -V, V);
      e.style = NO_STYLE;
      PlaceArea(e, 'A', x, y, dx, dy, false);
      break;
    }
    case 'S': {
      e.style = Type();
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      int dx = r.Int("width", -C, C), dy = r.Int("height", -C, C);
      e.aux = r.Int("positions", -C, C);
      e.from = 0, e.to = 1, e.step = 1, e.start = r.Float("start", -V, V);
      PlaceArea(e, 'S', x, y, dx, dy, false);
      break;
    }
    case 'K': {
      e.style = Type();
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      e.angle1 = r.Float("angle 1", -3600, 3600), e.angle2 = r.Float("angle 2", -3600, 3600);
      e.from = r.Float("from", -V, V), e.mean = r.Float("mean", -V, V), e.to = r.Float("to", -V, V);
      e.step = r.Float("step", 0, V, true);
      e.start = r.Float("start", -V, V);
      if (e.to < e.from) Refuse("knob from %g above its to %g", e.from, e.to);
      const PanelStyle &s = StyleTable[e.style];
      int w = 1, h = 1;
      int rad = s.pointerRadius + s.pointerLength - 1;
      if (rad > s.hotX[0]) {
        e.hotX = e.hotY = rad;
        w = h = 2 * rad + 1;
      } else {
        e.hotX = s.hotX[0], e.hotY = s.hotY[0];
        w = s.frames[0]->w, h = s.frames[0]->h;
      }
      PlaceArea(e, 'K', x - e.hotX, y - e.hotY, w, h, true);
      e.aux = 0;
      break;
    }
    case 'L': {
      e.style = Type();
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      e.from = r.Float("from", -V, V), e.to = r.Float("to", -V, V);
      e.step = r.Float("step", 0, V), e.start = r.Float("start", -V, V);
      const PanelStyle &s = StyleTable[e.style];
      e.hotX = s.hotX[0], e.hotY = s.hotY[0];
      PlaceArea(e, 'L', x - e.hotX, y - e.hotY, s.frames[0]->w, s.frames[0]->h, true);
      break;
    }
    case 'D': {
      e.style = Type();
      int point = r.Int("point type", -C, C);
      e.aux = StyleOfType('D', point);
      e.param1 = point;
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      int dx = r.Int("width", -C, C), dy = r.Int("height", -C, C);
      e.from = r.Float("from", -V, V), e.to = r.Float("to", -V, V);
      e.step = r.Float("step", 0, V), e.start = r.Float("start", -V, V);
      PlaceArea(e, 'D', x, y, dx, dy, false);
      break;
    }
    case 'F': {
      e.style = Type();
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      int columns = r.Int("columns", -C, C), lines = r.Int("lines", -C, C);
      int marginX = r.Int("margin x", 0, 1000), marginY = r.Int("margin y", 0, 1000);
      int gapX = r.Int("gap x", 0, 1000), gapY = r.Int("gap y", 0, 1000);
      if (columns < 1 || lines < 1) Refuse("text display of %i columns and %i lines", columns, lines);
      if (columns > TEXT_LENGTH - 1) {
        Note("text display of %i columns, cut to %i", columns, TEXT_LENGTH - 1);
        columns = TEXT_LENGTH - 1;
      }
      if (lines > 100) Refuse("text display of %i lines", lines);
      int cw = 0, ch = 0;
      if (StyleTable[e.style].frames[0])
        cw = StyleTable[e.style].frames[0]->w, ch = StyleTable[e.style].frames[0]->h;
      // At most 79 cells of at most 64 px and 1000 px gaps: far below the
      // int limit.
      int w = columns * cw + (columns - 1) * gapX + 2 * marginX;
      int h = lines * ch + (lines - 1) * gapY + 2 * marginY;
      e.hotX = marginX, e.hotY = marginY;
      e.param1 = columns, e.param2 = lines, e.param3 = gapX, e.param4 = gapY;
      PlaceArea(e, 'F', x, y, w > 0 ? w : 1, h > 0 ? h : 1, false);
      break;
    }
    case 'P': {
      e.style = Type();
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      int dx = r.Int("width", -C, C), dy = r.Int("height", -C, C);
      e.param1 = r.Int("colours", -C, C);
      e.from = 0, e.to = (float)((dy - 1) / 2), e.step = 1;
      PlaceArea(e, 'P', x, y, dx, dy, false);
      break;
    }
    case 'R':
    case 'Z': {
      e.style = Type();
      int x = r.Int("x", -C, C), y = r.Int("y", -C, C);
      int dx = r.Int("width", -C, C), dy = r.Int("height", -C, C);
      e.hotX = r.Int("pivot x", -C, C), e.hotY = r.Int("pivot y", -C, C);
      e.angle1 = r.Float("angle 1", -3600, 3600), e.angle2 = r.Float("angle 2", -3600, 3600);
      e.step = r.Float("step", 0, V);
      e.from = r.Float("from", -V, V), e.to = r.Float("to", -V, V);
      PlaceArea(e, letter, x, y, dx, dy, true);
      break;
    }
  }
  e.readout = r.Int("readout", 0, READOUT_LIMIT);
  char name[NAME_LENGTH] = "";
  r.Word("name", name, sizeof name);
  for (int i = 0; i < ElementCount - 1; i++)
    if (strcmp(ElementTable[i].name, name) == 0) Refuse("a second element named %s", name);
  memcpy(e.name, name, sizeof e.name);
}

// ----------------------------------------------------- regions and pseudo-elements

void Region(BITMAP *&region, int x, int y, int w, int h) {
  region = create_sub_bitmap(Screen, x, y, w, h);
  if (!region) FatalError("out of memory for the screen regions");
}

void CutRegions() {
  int W = PanelArea->w, H = PanelArea->h;
  if (Reading.originX) {
    int o = Reading.originX;
    int curveTop = WINDOW_TOP + CurrentPanelLayout.sideTextH + 1;
    Region(InfoLine, o, 0, W, INFO_LINE_H);
    Region(NewsWindow, o, WINDOW_TOP, 0, 0);
    Region(ButtonStrip, o + W + 1, 0, SIDE_W, INFO_LINE_H);
    Region(TextWindow, o + W + 1, WINDOW_TOP, SIDE_W, CurrentPanelLayout.sideTextH);
    Region(CurveWindow, o + W + 1, curveTop, SIDE_W, ScreenH - curveTop);
  } else {
    int h = ScreenH - H - WINDOW_TOP - 1;  // one row between the windows and the panel
    Region(InfoLine, 0, 0, ScreenW - SIDE_W - 2, INFO_LINE_H);
    Region(NewsWindow, 0, WINDOW_TOP, 0, 0);
    Region(ButtonStrip, ScreenW - SIDE_W - 1, 0, SIDE_W, INFO_LINE_H);
    Region(TextWindow, ScreenW - SIDE_W - 1, WINDOW_TOP, SIDE_W, h);
    Region(CurveWindow, 0, WINDOW_TOP, ScreenW - SIDE_W - 2, h);
  }
}

void AppendPseudo(BITMAP *region, int style, int nameLine, int x, int w) {
  PanelElement &e = ElementTable[ElementCount++];
  e.area = create_sub_bitmap(Screen, region->x_ofs + x, region->y_ofs, w, region->h);
  e.style = style;
  snprintf(e.name, sizeof e.name, "%s", LanguageLine(nameLine));
}

void AppendPseudoElements() {
  FirstPseudoElement = ElementCount;
  for (int i = 0; i < TEXT_REGION_ELEMENTS; i++)
    AppendPseudo(TextWindow, STYLE_REGION, PseudoNameLines[i], 0, TextWindow->w);
  TextElement = ElementCount;
  AppendPseudo(TextWindow, STYLE_REGION, PseudoNameLines[5], 0, TextWindow->w);
  CurveElement = ElementCount;
  AppendPseudo(CurveWindow, STYLE_REGION, PseudoNameLines[6], 0, CurveWindow->w);
  AppendPseudo(NewsWindow, STYLE_REGION, PseudoNameLines[7], 0, NewsWindow->w);
  AppendPseudo(InfoLine, STYLE_REGION, PseudoNameLines[8], 0, InfoLine->w);
  FirstButtonElement = ElementCount;
  int w = ButtonStrip->w;
  for (int i = 0; i < BUTTON_COUNT; i++) {
    int x0 = (w + 1) * i / BUTTON_COUNT, x1 = (w + 1) * (i + 1) / BUTTON_COUNT;
    AppendPseudo(ButtonStrip, STYLE_BUTTON, 8 + i, x0, x1 - x0 - 1);
  }
}

void ClearTables() {
  memset(StyleTable, 0, sizeof StyleTable);
  memset(ElementTable, 0, sizeof ElementTable);
  for (PanelElement &e : ElementTable) e.value = NOT_DRAWN;
  StyleCount = ElementCount = HitCount = PictureCount = 0;
  FirstPictureStyle = -1;
  FirstPseudoElement = TextElement = CurveElement = FirstButtonElement = 0;
  TextCellW = TextCellH = 0;
  Brightness = 0;
  CurrentPicturePalette = 0;
}

void ReadRecords() {
  char line[LINE_LIMIT];
  while (ReadDataLine(line, sizeof line) >= 0) {
    Reading.line = LineNumberNow();
    if (LineWasCut()) Refuse("line longer than %i bytes", LINE_LIMIT - 2);
    char c = line[0];
    if (c && strchr("adfklmbprsz", c)) StyleRecord(c, line + 1);
    else if (c && strchr("ASKLDFPRZ", c)) ElementRecord(c, line + 1);
  }
  Reading.line = LineNumberNow();
  if (StyleCount == 0) Refuse("no panel area ('a' record)");
}

void BuildPanel(const char *object, const unsigned char *bytes, int size) {
  if (Configured) UnConfScreen();
  ClearTables();
  char code = VentilatorCode;
  SetResolution(CurrentPanelLayout.screenW);
  char picture[16], palette[16];
  snprintf(picture, sizeof picture, "%c_PCX", toupper(code));
  snprintf(palette, sizeof palette, "%c_PAL", toupper(code));
  LoadPaletteSlice("FARBEN1_PAL", SLOT_BASIC);
  LoadPaletteSlice("FARBEN2_PAL", SLOT_ALTERNATIVE);
  LoadPaletteSlice(palette, SLOT_VENTILATOR);
  PlatformSetPaletteRange(black_palette, 0, 255);

  Reading = Reader{};
  Reading.object = object;
  Reading.bytes = bytes;
  Reading.size = size;
  Reading.picture = ResourceBitmap(picture);
  Reading.originX = CurrentPanelLayout.originX;
  Configured = true;
  OpenTextBytes(bytes, size);
  ReadRecords();

  const PanelStyle *font = StyleCount > STYLE_FIRST_FONT ? &StyleTable[STYLE_FIRST_FONT] : nullptr;
  if (!font || font->kind != 'f' || !font->frames[0])
    Refuse("style %i must be a font style ('f' record), the text window's font", STYLE_FIRST_FONT);
  TextCellW = font->frames[0]->w;
  TextCellH = font->frames[0]->h;

  CutRegions();
  AppendPseudoElements();
  HitCount = ElementCount;
  for (int i = 0; i < ElementCount; i++)
    for (char *p = ElementTable[i].name; *p; p++)
      if (*p == '_') *p = ' ';
  ForgetDrawnPanel();
}
}  // namespace

void SetResolution(int width) {
  int height = width == 800 ? 600 : width == 1024 ? 768 : 0;
  if (!height) FatalError("Graphics Resolution x=%i", width);
  if (Screen && ScreenW == width && ScreenH == height) return;
  if (!PlatformSetGfxMode(width, height))
    FatalError("Could not switch to Graphics Mode\n%s\n", PlatformError());
}

void ConfScreen() {
  char object[16];
  snprintf(object, sizeof object, "%c%c_PEL", toupper(VentilatorCode), toupper(LanguageCode));
  int size = 0;
  const unsigned char *bytes = ResourceData(object, &size);
  BuildPanel(object, bytes, size);
}

void ConfScreenText(const char *records) {
  BuildPanel("(text)", (const unsigned char *)records, (int)strlen(records));
}

void UnConfScreen() {
  for (int i = 0; i < StyleCount; i++) {
    PanelStyle &s = StyleTable[i];
    bool ownFrames = s.kind != 'm' && s.kind != 'b';
    for (int f = 0; f < MAX_FRAMES; f++) {
      if (ownFrames && s.frames[f]) destroy_bitmap(s.frames[f]);
      s.frames[f] = nullptr;
    }
  }
  // The teaching text's link elements behind the panel's go as well.
  int n = HitCount > ElementCount ? HitCount : ElementCount;
  for (int i = 0; i < n && i < MAX_ELEMENTS; i++) {
    if (ElementTable[i].area) destroy_bitmap(ElementTable[i].area);
    ElementTable[i].area = nullptr;
  }
  HitCount = ElementCount;
  BITMAP **regions[] = {&PanelArea, &InfoLine, &NewsWindow, &ButtonStrip, &TextWindow, &CurveWindow};
  for (BITMAP **r : regions) {
    if (*r) destroy_bitmap(*r);
    *r = nullptr;
  }
  // The hover state of the mouse refers to the elements just freed.
  ForgetMouseOver();
  HoverElement = -1;
  Configured = false;
}
