// The panel description file: one text object per ventilator and language
// ("9E_PEL", ...). Lower-case records describe looks (styles: sprite frames
// cut from the ventilator picture, fonts, cursors, pictures), upper-case
// records place elements on the panel. ConfScreen reads it into the two
// tables, cuts the screen into its regions and appends the pseudo-elements
// for them. The files are data an author edits, so nothing here writes past a
// table: a record that cannot be used ends the program with a message naming
// the object and line, one that can be cut is cut with a note on stderr.
#include "panel.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "elements.h"
#include "palette.h"
#include "platform.h"
#include "rawfont.h"
#include "resources.h"
#include "shell.h"
#include "sprache.h"
#include "textobj.h"
#include "textout.h"
#include "util.h"

// Both tables are filled in file order, and the indices matter: elements refer to styles by index,
// and the hit test walks ElementTable from the end, so a later element covers an earlier one.
PanelStyle StyleTable[MAX_STYLES];
PanelElement ElementTable[MAX_ELEMENTS];
int StyleCount = 0;
// ElementCount covers the panel and its pseudo-elements. HitCount starts equal to it and can grow
// past it when the teaching text adds link elements behind them, so code that frees or hit-tests
// must use HitCount.
int ElementCount = 0;
int HitCount = 0;
// Sub-bitmaps of Screen that share its pixels, so drawing into one draws on the screen. They are
// valid from CutRegions (PanelArea from the first style record) until UnConfScreen, which sets
// them back to null.
BITMAP *PanelArea = nullptr, *InfoLine = nullptr, *NewsWindow = nullptr, *ButtonStrip = nullptr,
       *TextWindow = nullptr, *CurveWindow = nullptr;
int FirstPictureStyle = -1;
int PictureCount = 0;
int TextCellW = 0, TextCellH = 0;
// Elements below this index come from the file's records. From it on they are appended ones, which
// ActivateElement treats differently: the text window pages, and the others run their name or act
// as a link.
int FirstPseudoElement = 0;
int TextElement = 0;
int CurveElement = 0;
int FirstButtonElement = 0;

namespace {
// Pseudo-elements behind the panel elements: five over the text window,
// the text window itself, the curve window, the news window, the info line,
// then the eight buttons.
constexpr int PSEUDO_ELEMENTS = TEXT_REGION_ELEMENTS + 4 + BUTTON_COUNT;
constexpr int LINE_LIMIT = 100;  // bytes per line read, terminator included
constexpr int INFO_LINE_H = 18;  // px, also the button strip
constexpr int WINDOW_TOP = 19;   // px, windows begin one row below the info line
constexpr int SIDE_W = 489;      // px, text window and button strip
constexpr int TEXT_H_3 = 256;    // px, text window of ventilator '3'
constexpr int ORIGIN_3 = 23;     // px, ventilator '3': panel origin offset

// Language lines that name the pseudo-elements, in the order they are appended.
const int PseudoNameLines[] = {30, 31, 32, 33, 34, 29, 35, 36, 37};
// A region element added without its language line stops the build here instead of reading past
// the array in AppendPseudoElements.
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

// Unlike a cursor, a picture brings its own palette. Two pictures may share one, as modelle and
// modellg do, and each still takes its own palette slot.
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
  int originX;               // px, ventilator '3' has its panel moved right
  bool haveFont;
  RawFont font;              // font of the last 'f' record
} Rd;

// Set before the first record is read, because from then on the tables may own bitmaps.
// ClearTables wipes those pointers, so UnConfScreen has to run first whenever this is true.
bool Configured = false;  // the tables hold bitmaps that UnConfScreen frees

// Ends the program, so callers go on after a failed check without a return of their own. A reason
// longer than 299 characters is cut.
[[noreturn]] void Refuse(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Refuse(const char *format, ...) {
  char reason[300];
  va_list args;
  va_start(args, format);
  vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  FatalError("panel file %s line %i: %s", Rd.object, Rd.line, reason);
}

// Same form of message as Refuse, but it returns: the caller has already cut the value or is about
// to, and goes on with the record.
void Note(const char *format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char *format, ...) {
  char reason[300];
  va_list args;
  va_start(args, format);
  vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  fprintf(stderr, "panel file %s line %i: %s\n", Rd.object, Rd.line, reason);
}

// Line number of the line ReadDataLine just returned: one more than the
// line feeds before its end. The position only grows, so count on from the
// last call.
int LineNumberNow() {
  // The loop stops one byte short of the position so that the line feed ending the current line is
  // not counted. After a first line "abc\n" the position is 4, bytes 0 to 2 hold no line feed, and
  // the result is 1.
  int end = Position();
  for (; Rd.counted < end - 1; Rd.counted++)
    if (Rd.bytes[Rd.counted] == '\n') Rd.lineFeeds++;
  return Rd.lineFeeds + 1;
}

void NeedFields(char letter, int got, int need) {
  // got is the result of sscanf, which is -1 when the line ends before the first field; the
  // message then says 0.
  if (got < need) Refuse("'%c' record needs %i fields, found %i", letter, need, got < 0 ? 0 : got);
}

// ---------------------------------------------------------------- styles

PanelStyle &NewStyle(char kind) {
  // The entry was zeroed by ClearTables, so frames and numbers that a record does not set stay
  // null and 0. StyleCount already includes the new style on return, which makes its index
  // StyleCount - 1.
  if (StyleCount >= MAX_STYLES) Refuse("more than %i style records", MAX_STYLES);
  PanelStyle &s = StyleTable[StyleCount++];
  s.kind = kind;
  return s;
}

// zx x zy frames of dx x dy from the picture, a one-pixel gap between them.
void CutFrames(PanelStyle &s, int x, int y, int dx, int dy, int mx, int my, int zx, int zy) {
  BITMAP *pic = Rd.picture;
  // These checks come before any bitmap is made, and with zx at least 1 the division and remainder
  // by zx below are defined.
  if (dx < 1 || dy < 1 || zx < 1 || zy < 1)
    Refuse("empty frames (%i x %i, %i x %i of them)", dx, dy, zx, zy);
  if (dx > pic->w || dy > pic->h)
    Refuse("frame %i x %i is larger than the picture (%i x %i)", dx, dy, pic->w, pic->h);
  // Multiplied as long long, since two large counts from the file could overflow an int before the
  // cap is applied. The cap is the size of the style's frame array.
  long long n = (long long)zx * zy;
  if (n > MAX_FRAMES) {
    Note("%lld frames, only the first %i are kept", n, MAX_FRAMES);
    n = MAX_FRAMES;
  }
  bool cut = false;
  for (int i = 0; i < n; i++) {
    // Frames run left to right, then down. With zx = 3 and dx = 20, frame 4 is in column 1 of row
    // 1 and starts at x + 21, y + dy + 1.
    int fx = x + (i % zx) * (dx + 1), fy = y + (i / zx) * (dy + 1);
    bool inside = fx >= 0 && fy >= 0 && fx + dx <= pic->w && fy + dy <= pic->h;
    bool overlaps = fx < pic->w && fy < pic->h && fx + dx > 0 && fy + dy > 0;
    // Only the first frame has to touch the picture, since the element sizes are taken from it. A
    // later frame may lie wholly outside and then stays filled with colour 0.
    if (i == 0 && !overlaps)
      Refuse("frame rectangle (%i, %i, %i x %i) lies outside the picture (%i x %i)", fx, fy, dx,
             dy, pic->w, pic->h);
    cut |= !inside;
    BITMAP *f = create_bitmap_ex(8, dx, dy);
    if (!f) FatalError("out of memory for the frames of panel file %s", Rd.object);
    // A new bitmap's pixels are undefined, and blit leaves those alone that have no source in the
    // picture.
    clear_to_color(f, 0);
    blit(pic, f, fx, fy, 0, 0, dx, dy);  // clips what lies outside the picture
    s.frames[i] = f;
    s.hotX[i] = mx;
    s.hotY[i] = my;
  }
  if (cut) Note("frames reach outside the picture (%i x %i), cut", pic->w, pic->h);
  s.frameCount = (int)n;
}

// The first style record: the panel picture and the panel area.
void MakePanelArea(int x, int y, int dx, int dy) {
  // Runs once per panel, for the record that finds StyleCount at 0, so the panel picture is style
  // 0. It sets PanelArea, which PlaceArea and CutRegions measure from.
  BITMAP *pic = Rd.picture;
  if (dx < 1 || dy < 1 || x < 0 || y < 0 || x + dx > pic->w || y + dy > pic->h)
    Refuse("panel rectangle (%i, %i, %i x %i) is not inside the picture (%i x %i)", x, y, dx,
           dy, pic->w, pic->h);
  // '9' and 'e': the panel at the bottom, full width, with room for the
  // windows above it (at least one row). '3': below the info line, with the
  // windows to its right.
  int sx = Rd.originX;
  int sy = Rd.originX ? WINDOW_TOP : ScreenH - dy;
  // For '3' on 1024 x 768 this allows 1024 - 23 - 1 - 489 = 511 px of width and 768 - 19 = 749 px
  // of height. For the others on 800 x 600 it allows 800 by 600 - 19 - 2 = 579, which leaves a
  // window height of 1 in CutRegions.
  int freeW = Rd.originX ? ScreenW - sx - 1 - SIDE_W : ScreenW;
  int freeH = Rd.originX ? ScreenH - sy : ScreenH - WINDOW_TOP - 2;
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
  char name[80] = "";
  int fg = 0, bg = 0, margin = 0;
  char mode = 'x';
  // The blank before %c skips white space; without it the mode would be read as the space after
  // the second colour.
  NeedFields('f', sscanf(line, "%79s %i %i %c %i", name, &fg, &bg, &mode, &margin), 5);
  // An unknown name keeps the font of the last 'f' record, so one misspelt name is fatal only when
  // no font was loaded before it.
  for (const NamedFont &f : Fonts)
    if (strcmp(name, f.name) == 0) {
      Rd.font = LoadRawFont(f.object);
      Rd.haveFont = true;
    }
  if (!Rd.haveFont) Refuse("font style with the unknown font \"%s\" and no font before it", name);
  if (margin < 0 || margin > 16) Refuse("font margin %i outside 0..16", margin);
  if (fg < 0 || fg > 255 || bg < 0 || bg > 255) Refuse("font colours %i, %i outside 0..255", fg, bg);
  PanelStyle &s = NewStyle('f');
  RenderFontStyle(StyleCount - 1, Rd.font, fg, bg, mode, margin);
  s.frameCount = MAX_FRAMES;
}

void CursorStyle(const char *line) {
  int mx = 0, my = 0;
  char name[80] = "";
  NeedFields('m', sscanf(line, "%i %i %79s", &mx, &my, name), 3);
  // The style is added even when the name matches no cursor, with a null frame, so the indices of
  // the styles after it do not shift.
  PanelStyle &s = NewStyle('m');
  for (const NamedFont &c : Cursors)
    if (strcmp(name, c.name) == 0) s.frames[0] = ResourceBitmap(c.object);
  s.hotX[0] = mx;
  s.hotY[0] = my;
  s.frameCount = 1;
}

void PictureStyle(const char *line) {
  char name[80] = "";
  NeedFields('b', sscanf(line, "%79s", name), 1);
  PanelStyle &s = NewStyle('b');
  if (FirstPictureStyle < 0) FirstPictureStyle = StyleCount - 1;
  s.frameCount = 1;
  for (const NamedPicture &p : Pictures)
    if (strcmp(name, p.name) == 0) {
      // Checked before anything is loaded: the palette slots for pictures end where SLOT_SELECTION
      // begins, and one slot more would overwrite the selection's colours.
      if (SLOT_PICTURES + PictureCount >= SLOT_SELECTION)
        Refuse("more than %i pictures with a palette", SLOT_SELECTION - SLOT_PICTURES);
      // This bitmap belongs to the resources, not to the style, which is why UnConfScreen leaves
      // the frames of 'b' and 'm' styles alone.
      s.frames[0] = ResourceBitmap(p.picture);
      LoadPaletteSlice(p.palette, SLOT_PICTURES + PictureCount);
      PictureCount++;
    }
}

void StyleRecord(char kind, const char *line) {
  // Every later record depends on the panel area: elements are placed relative to it, and style 0
  // is taken to be its picture.
  if (StyleCount == 0 && kind != 'a') Refuse("the first style record must be 'a', the panel area");
  switch (kind) {
    case 'f': FontStyle(line); return;
    case 'm': CursorStyle(line); return;
    case 'b': PictureStyle(line); return;
    case 'p':
    case 'z': NewStyle(kind).frameCount = 1; return;
    default: break;
  }
  int v[14] = {0};
  // Only the first 'a' record is the four-number panel rectangle. A later one needs eight numbers
  // and is cut into frames like 'd', 'l', 'r' and 's', while 'k' adds six for its pointer and
  // knurl.
  int need = kind == 'k' ? 14 : kind == 'a' && StyleCount == 0 ? 4 : 8;
  NeedFields(kind, sscanf(line, "%i %i %i %i %i %i %i %i %i %i %i %i %i %i", &v[0], &v[1], &v[2],
                          &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
                          &v[12], &v[13]),
             need);
  if (StyleCount == 0) {
    MakePanelArea(v[0], v[1], v[2], v[3]);
    return;
  }
  PanelStyle &s = NewStyle(kind);
  CutFrames(s, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  if (kind == 'k') {
    s.pointerColour = v[8];
    s.pointerRadius = v[9];
    s.pointerLength = v[10];
    s.pointerHalfAngle = v[11];
    s.knurlRepeats = v[12];
    s.knurlOffset = v[13];
    // The sum fixes the size of a knob's area in ElementRecord: at the limit of 400 the reach is
    // 399 px and the area 799 px square.
    if (s.pointerRadius < 0 || s.pointerLength < 0 || s.pointerRadius + s.pointerLength > 400)
      Refuse("knob pointer radius %i and length %i outside 0..400 px", s.pointerRadius,
             s.pointerLength);
  }
}

// -------------------------------------------------------------- elements

PanelElement &NewElement() {
  // Keeps room at the end of the table for the pseudo-elements, which AppendPseudo adds without a
  // check of its own.
  if (ElementCount >= MAX_ELEMENTS - PSEUDO_ELEMENTS)
    Refuse("more than %i element records", MAX_ELEMENTS - PSEUDO_ELEMENTS);
  return ElementTable[ElementCount++];
}

int StyleOfType(char letter, int type) {
  if (type < 1) Refuse("'%c' record with type number %i; types count from 1", letter, type);
  // Type n means the n-th style of the matching lower-case letter, not an index into StyleTable.
  // The result is -1 if the file has fewer, and the element then has no picture but still gets an
  // area.
  return FindStyle(letter, type);
}

// The element's area at (x, y) of the panel area, w x h, as a sub-bitmap of
// the screen. Cut to the screen: on the right and bottom plainly; on the
// left and top only where the element draws around a hot spot, which then
// moves with the cut.
void PlaceArea(PanelElement &e, char letter, int x, int y, int w, int h, bool hasHotSpot) {
  if (w < 1 || h < 1) Refuse("'%c' element with an empty area (%i x %i)", letter, w, h);
  int sx = PanelArea->x_ofs + x, sy = PanelArea->y_ofs + y;
  // After this test at least one pixel is on the screen, so w and h stay 1 or more through the
  // cuts below.
  if (sx >= ScreenW || sy >= ScreenH || sx + w <= 0 || sy + h <= 0)
    Refuse("'%c' element at (%i, %i) lies outside the screen", letter, x, y);
  bool cut = false;
  if (sx < 0 || sy < 0) {
    if (!hasHotSpot) Refuse("'%c' element at (%i, %i) begins outside the screen", letter, x, y);
    if (sx < 0) {
      // sx is negative here, so this shortens both. With sx = -5, hotX = 30 and w = 61 the result
      // is hotX = 25 and w = 56 at column 0, and the hot spot stays at screen column 25.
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
  int t = 0, x = 0, y = 0, dx = 0, dy = 0, i5 = 0, i6 = 0, i7 = 0, i8 = 0, i9 = 0, readout = 0;
  float f[7] = {0};
  char name[NAME_LENGTH] = "";
  // The slot is taken before the fields are parsed; that is harmless because a bad record ends the
  // program. Fields that a letter does not set keep the 0 from ClearTables.
  PanelElement &e = NewElement();
  switch (letter) {
    case 'A':
      NeedFields('A', sscanf(line, "%i %i %i %i %f %f %f %i %79s", &x, &y, &dx, &dy, &f[0],
                             &f[1], &f[2], &readout, name), 9);
      e.style = NO_STYLE;
      e.from = f[0], e.to = f[1], e.start = f[2];
      PlaceArea(e, 'A', x, y, dx, dy, false);
      break;
    case 'S':
      NeedFields('S', sscanf(line, "%i %i %i %i %i %i %f %i %79s", &t, &x, &y, &dx, &dy, &i5,
                             &f[0], &readout, name), 9);
      e.style = StyleOfType('S', t);
      // PressKey reads this: above 1 the key is a switch that toggles at each press, otherwise a
      // push button that is 1 only while held.
      e.aux = i5;
      e.from = 0, e.to = 1, e.step = 1, e.start = f[0];
      PlaceArea(e, 'S', x, y, dx, dy, false);
      break;
    case 'K': {
      NeedFields('K', sscanf(line, "%i %i %i %f %f %f %f %f %f %f %i %79s", &t, &x, &y, &f[0],
                             &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &readout, name), 12);
      e.style = StyleOfType('K', t);
      // The mouse code gives two of these a second meaning: angle1 = 0 marks the knob that turns
      // only while its lock switch is at 0, and RELATIVE_KNOB in mean marks one without ends,
      // turned by relative motion.
      e.angle1 = f[0], e.angle2 = f[1];
      e.from = f[2], e.mean = f[3], e.to = f[4], e.step = f[5], e.start = f[6];
      int w = 1, h = 1;
      if (e.style >= 0) {
        const PanelStyle &s = StyleTable[e.style];
        // How far the pointer reaches from the centre. If that is beyond the frame's hot spot, the
        // area becomes a square around the centre: radius 20 and length 11 give r = 30 and 61 x 61
        // px with the hot spot at (30, 30). Otherwise the frame's own size is enough.
        int r = s.pointerRadius + s.pointerLength - 1;
        if (r > s.hotX[0]) {
          e.hotX = e.hotY = r;
          w = h = 2 * r + 1;
        } else {
          e.hotX = s.hotX[0], e.hotY = s.hotY[0];
          w = s.frames[0]->w, h = s.frames[0]->h;
        }
      }
      // The record gives the position of the knob's centre, so the hot spot is subtracted to get
      // the top left corner.
      PlaceArea(e, 'K', x - e.hotX, y - e.hotY, w, h, true);
      e.aux = 0;
      break;
    }
    case 'L': {
      NeedFields('L', sscanf(line, "%i %i %i %f %f %f %f %i %79s", &t, &x, &y, &f[0], &f[1],
                             &f[2], &f[3], &readout, name), 9);
      e.style = StyleOfType('L', t);
      e.from = f[0], e.to = f[1], e.step = f[2], e.start = f[3];
      int w = 1, h = 1;
      if (e.style >= 0) {
        const PanelStyle &s = StyleTable[e.style];
        e.hotX = s.hotX[0], e.hotY = s.hotY[0];
        w = s.frames[0]->w, h = s.frames[0]->h;
      }
      PlaceArea(e, 'L', x - e.hotX, y - e.hotY, w, h, true);
      break;
    }
    case 'D':
      NeedFields('D', sscanf(line, "%i %i %i %i %i %i %f %f %f %f %i %79s", &t, &i5, &x, &y, &dx,
                             &dy, &f[0], &f[1], &f[2], &f[3], &readout, name), 12);
      e.style = StyleOfType('D', t);
      // A 'D' element uses two 'd' styles: the first type number goes to style, the second to aux
      // as an index and to param1 as the number in the file.
      e.aux = StyleOfType('D', i5);
      e.param1 = i5;
      e.from = f[0], e.to = f[1], e.step = f[2], e.start = f[3];
      PlaceArea(e, 'D', x, y, dx, dy, false);
      break;
    case 'F': {
      NeedFields('F', sscanf(line, "%i %i %i %i %i %i %i %i %i %i %79s", &t, &x, &y, &i5, &i6,
                             &i7, &i8, &i9, &dx, &readout, name), 11);
      int columns = i5, lines = i6, marginX = i7, marginY = i8, gapX = i9, gapY = dx;
      e.style = StyleOfType('F', t);
      if (columns < 1 || lines < 1) Refuse("text display of %i columns and %i lines", columns, lines);
      // One character fewer than TEXT_LENGTH leaves room for the terminator of a display line.
      if (columns > TEXT_LENGTH - 1) {
        Note("text display of %i columns, cut to %i", columns, TEXT_LENGTH - 1);
        columns = TEXT_LENGTH - 1;
      }
      if (lines > 100) Refuse("text display of %i lines", lines);
      int cw = 0, ch = 0;
      if (e.style >= 0 && StyleTable[e.style].frames[0])
        cw = StyleTable[e.style].frames[0]->w, ch = StyleTable[e.style].frames[0]->h;
      // Gaps lie between cells only, margins on both sides: 4 columns of 8 px with gap 1 and
      // margin 2 give 32 + 3 + 4 = 39 px. Negative gaps can bring this to 0 or below, hence the
      // minimum of 1 when the area is placed.
      int w = columns * cw + (columns - 1) * gapX + 2 * marginX;
      int h = lines * ch + (lines - 1) * gapY + 2 * marginY;
      e.hotX = marginX, e.hotY = marginY;
      e.param1 = columns, e.param2 = lines, e.param3 = gapX, e.param4 = gapY;
      PlaceArea(e, 'F', x, y, w > 0 ? w : 1, h > 0 ? h : 1, false);
      break;
    }
    case 'P':
      NeedFields('P', sscanf(line, "%i %i %i %i %i %i %i %79s", &t, &x, &y, &dx, &dy, &i5,
                             &readout, name), 8);
      e.style = StyleOfType('P', t);
      e.param1 = i5;
      // Half the height without the middle row, by integer division: 50 for dy = 101 and 49 for dy
      // = 100.
      e.from = 0, e.to = (float)((dy - 1) / 2), e.step = 1;
      PlaceArea(e, 'P', x, y, dx, dy, false);
      break;
    case 'R':
    case 'Z':
      NeedFields(letter, sscanf(line, "%i %i %i %i %i %i %i %f %f %f %f %f %i %79s", &t, &x, &y,
                                &dx, &dy, &i5, &i6, &f[0], &f[1], &f[2], &f[3], &f[4], &readout,
                                name), 14);
      e.style = StyleOfType(letter, t);
      e.hotX = i5, e.hotY = i6;
      e.angle1 = f[0], e.angle2 = f[1];
      e.step = f[2], e.from = f[3], e.to = f[4];
      PlaceArea(e, letter, x, y, dx, dy, true);
      break;
  }
  e.readout = readout;
  memcpy(e.name, name, sizeof e.name);
}

// ----------------------------------------------------- regions and pseudo-elements

void Region(BITMAP *&region, int x, int y, int w, int h) {
  region = create_sub_bitmap(Screen, x, y, w, h);
  if (!region) FatalError("out of memory for the screen regions");
}

void CutRegions() {
  int W = PanelArea->w, H = PanelArea->h;
  // originX is nonzero only for ventilator '3', so it also selects the layout.
  if (Rd.originX) {
    int o = Rd.originX;
    int curveTop = WINDOW_TOP + TEXT_H_3 + 1;
    Region(InfoLine, o, 0, W, INFO_LINE_H);
    // The news window has no size in either layout. Its element still takes its place in the
    // order, but the hit test cannot find it, as no x is both >= ax and < ax + 0.
    Region(NewsWindow, o, WINDOW_TOP, 0, 0);
    Region(ButtonStrip, o + W + 1, 0, SIDE_W, INFO_LINE_H);
    Region(TextWindow, o + W + 1, WINDOW_TOP, SIDE_W, TEXT_H_3);
    Region(CurveWindow, o + W + 1, curveTop, SIDE_W, ScreenH - curveTop);
  } else {
    // With a panel 300 px high on 600 rows, h is 280: the windows fill rows 19 to 298, row 299
    // stays free and the panel begins at row 300.
    int h = ScreenH - H - WINDOW_TOP - 1;  // one row between the windows and the panel
    Region(InfoLine, 0, 0, ScreenW - SIDE_W - 2, INFO_LINE_H);
    Region(NewsWindow, 0, WINDOW_TOP, 0, 0);
    Region(ButtonStrip, ScreenW - SIDE_W - 1, 0, SIDE_W, INFO_LINE_H);
    Region(TextWindow, ScreenW - SIDE_W - 1, WINDOW_TOP, SIDE_W, h);
    Region(CurveWindow, 0, WINDOW_TOP, ScreenW - SIDE_W - 2, h);
  }
}

void AppendPseudo(BITMAP *region, int style, int nameLine, int x, int w) {
  // Needs no limit check because NewElement stops early enough. The area is a sub-bitmap of its
  // own, not the region itself, so UnConfScreen can free elements and regions separately.
  PanelElement &e = ElementTable[ElementCount++];
  e.area = create_sub_bitmap(Screen, region->x_ofs + x, region->y_ofs, w, region->h);
  e.style = style;
  snprintf(e.name, sizeof e.name, "%s", LanguageLine(nameLine));
}

void AppendPseudoElements() {
  FirstPseudoElement = ElementCount;
  // These share the text window's rectangle. TextElement is appended after them with the same
  // area, so a hit test that walks backwards finds it first.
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
    // Spreads the rounding over the buttons and keeps one column free between them. For w = 489
    // and 8 buttons the first is at 0 and 60 px wide, the fourth at 183 and 61 px wide, and the
    // last ends exactly at the strip's edge.
    int x0 = (w + 1) * i / BUTTON_COUNT, x1 = (w + 1) * (i + 1) / BUTTON_COUNT;
    AppendPseudo(ButtonStrip, STYLE_BUTTON, 8 + i, x0, x1 - x0 - 1);
  }
}

void ClearTables() {
  // Drops bitmap pointers without freeing them, so the old panel must have gone through
  // UnConfScreen.
  memset(StyleTable, 0, sizeof StyleTable);
  memset(ElementTable, 0, sizeof ElementTable);
  // Zero could be a real reading, so each value starts at a marker instead.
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
    Rd.line = LineNumberNow();
    char c = line[0];
    // The test of c comes first because strchr also finds the terminating zero, and an empty line
    // would pass as a record. Lines that begin with any other letter are skipped without a note.
    if (c && strchr("adfklmbprsz", c)) StyleRecord(c, line + 1);
    else if (c && strchr("ASKLDFPRZ", c)) ElementRecord(c, line + 1);
  }
  Rd.line = LineNumberNow();
  if (StyleCount == 0) Refuse("no panel area ('a' record)");
}

void BuildPanel(const char *object, const unsigned char *bytes, int size) {
  // The old areas are sub-bitmaps of the present Screen, so they are freed before SetResolution
  // can change the mode.
  if (Configured) UnConfScreen();
  ClearTables();
  char code = RespiratorCode;
  // Comes before ReadRecords, since the record checks and areas depend on ScreenW, ScreenH and
  // Screen.
  SetResolution(code == '3' ? 1024 : 800);
  char picture[16], palette[16];
  snprintf(picture, sizeof picture, "%c_PCX", toupper(code));
  snprintf(palette, sizeof palette, "%c_PAL", toupper(code));
  LoadPaletteSlice("FARBEN1_PAL", SLOT_BASIC);
  LoadPaletteSlice("FARBEN2_PAL", SLOT_ALTERNATIVE);
  LoadPaletteSlice(palette, SLOT_VENTILATOR);
  // All 256 colours go black, matching the Brightness of 0 that ClearTables set, so the panel is
  // not seen while it is being built.
  PlatformSetPaletteRange(black_palette, 0, 255);

  Rd = Reader{};
  Rd.object = object;
  Rd.bytes = bytes;
  Rd.size = size;
  Rd.picture = ResourceBitmap(picture);
  Rd.originX = code == '3' ? ORIGIN_3 : 0;
  Configured = true;
  OpenTextBytes(bytes, size);
  ReadRecords();

  const PanelStyle *font = StyleCount > STYLE_FIRST_FONT ? &StyleTable[STYLE_FIRST_FONT] : nullptr;
  // Checked after all records are read, because the text window's font is found by its fixed
  // index; a style inserted before it in the file would shift it and is caught here.
  if (!font || font->kind != 'f' || !font->frames[0])
    Refuse("style %i must be a font style ('f' record), the text window's font", STYLE_FIRST_FONT);
  TextCellW = font->frames[0]->w;
  TextCellH = font->frames[0]->h;

  CutRegions();
  AppendPseudoElements();
  HitCount = ElementCount;
  // Record names are read with %s, which stops at a blank, so files write underscores for spaces.
  // The names from the language lines are converted too.
  for (int i = 0; i < ElementCount; i++)
    for (char *p = ElementTable[i].name; *p; p++)
      if (*p == '_') *p = ' ';
  ForgetDrawnPanel();
}
}  // namespace

void SetResolution(int width) {
  int height = width == 800 ? 600 : width == 1024 ? 768 : 0;
  if (!height) FatalError("Graphics Resolution x=%i", width);
  // An unchanged mode is left alone, so changing between ventilators of the same size does not set
  // the graphics mode again.
  if (Screen && ScreenW == width && ScreenH == height) return;
  if (!PlatformSetGfxMode(width, height))
    FatalError("Could not switch to Graphics Mode\n%s\n", PlatformError());
}

void ConfScreen() {
  char object[16];
  // Ventilator code, then language code, both in upper case: '9' and 'e' give "9E_PEL".
  snprintf(object, sizeof object, "%c%c_PEL", toupper(RespiratorCode), toupper(LanguageCode));
  int size = 0;
  const unsigned char *bytes = ResourceData(object, &size);
  BuildPanel(object, bytes, size);
}

void ConfScreenText(const char *records) {
  // Same path as a panel file, with records from memory: the picture, palette and resolution still
  // follow RespiratorCode, and messages name the object "(text)".
  BuildPanel("(text)", (const unsigned char *)records, (int)strlen(records));
}

void UnConfScreen() {
  for (int i = 0; i < StyleCount; i++) {
    PanelStyle &s = StyleTable[i];
    // Cursor and picture frames came from ResourceBitmap and are only forgotten here; the other
    // kinds hold bitmaps made for this panel.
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
    // The null makes Inside report a miss, so the entries, which keep their names and counts,
    // cannot be hit. It also lets a second call pass over them.
    ElementTable[i].area = nullptr;
  }
  HitCount = ElementCount;
  BITMAP **regions[] = {&PanelArea, &InfoLine, &NewsWindow, &ButtonStrip, &TextWindow, &CurveWindow};
  for (BITMAP **r : regions) {
    if (*r) destroy_bitmap(*r);
    *r = nullptr;
  }
  Configured = false;
}

int FindStyle(char letter, int n) {
  char kind = (char)tolower((unsigned char)letter);
  for (int i = 0; i < StyleCount; i++)
    if (StyleTable[i].kind == kind && --n == 0) return i;
  return -1;
}

int FindElement(const char *name) {
  // Searches the panel and pseudo-elements, not the text's links behind ElementCount. If a name
  // occurs twice, the first one is returned.
  for (int i = 0; i < ElementCount; i++) {
    const char *a = ElementTable[i].name, *b = name;
    while (*a && *b && (*a == *b || ((*a == ' ' || *a == '_') && (*b == ' ' || *b == '_')))) a++, b++;
    // Both strings must have ended, so a name that is only the beginning of another does not
    // match.
    if (!*a && !*b) return i;
  }
  return -1;
}
