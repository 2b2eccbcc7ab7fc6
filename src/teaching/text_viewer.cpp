// The hypertext viewer. ShowText draws the window row by row from the
// loaded text: each byte is a glyph of the current style or a markup byte
// that changes the style, opens a heading, a link or a live field, or draws
// a strip of a picture. Every cell remembers what was drawn into it, so that
// a blank over a blank is never drawn again and scrolling through sparse text
// is cheap. Links and live fields become link elements from ElementCount on;
// live fields are redrawn only when their parameter changes.
#include "text_viewer.h"

#include <allegro.h>

#include <cstdio>
#include <cstring>

#include "info_line.h"
#include "print_registry.h"
#include "teaching_text.h"
#include "lung.h"
#include "run_state.h"
#include "input_poll.h"
#include "cursor.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

BITMAP *TextBitmap = nullptr;
int TextColumns = 0;
int TextWindowLines = 0;
int TextTop = -1;
char CurrentAnchor[PAGE_NAME];

namespace {
// Text styles: font styles of the panel file.
constexpr int STYLE_NORMAL = 4;  // grey on black
constexpr int STYLE_RED = 5;
constexpr int STYLE_ANCHOR = 6;  // blue headings
constexpr int STYLE_LINK = 7;    // green
constexpr int STYLE_YELLOW = 8;
constexpr int STYLE_FIELD = 10;  // live fields, green on colour 13
constexpr int BORDER = 2;        // px between TextWindow's edge and the cells
constexpr int START_PAGE = 39;   // language line of the start page
constexpr int LAST_WINDOW = 70000;

struct Viewer {
  char shownAnchor[PAGE_NAME] = "";  // CurrentAnchor when the window was drawn
  unsigned char screenChars[SCREEN_COLUMNS][SCREEN_ROWS];
  int anchorStartColumn = -1, anchorEndColumn = -1, anchorRow = -1;
  char history[HISTORY_SIZE][PAGE_NAME];
  int historyCurrent = 0, historyOldest = 0, historyNewest = 0;
} View;

void CopyName(char *to, const char *from) { snprintf(to, PAGE_NAME, "%s", from); }

// -------------------------------------------------------------- link elements
void DropLinkElements() {
  for (int e = ElementCount; e < HitCount && e < MAX_ELEMENTS; e++) {
    if (ElementTable[e].area) destroy_bitmap(ElementTable[e].area);
    ElementTable[e].area = nullptr;
  }
  HitCount = ElementCount;
}

// A new link element over cells first .. first + cells - 1 of row r. The
// element table has room for 300; links beyond it are shown but not live.
PanelElement *NewLinkElement(int r, int first, int cells, int style, const char *name) {
  if (HitCount >= MAX_ELEMENTS || cells <= 0) return nullptr;
  BITMAP *area = create_sub_bitmap(TextBitmap, first * TextCellW, r * TextCellH, cells * TextCellW, TextCellH);
  if (!area) return nullptr;
  PanelElement &e = ElementTable[HitCount++];
  e.area = area;
  e.style = style;
  snprintf(e.name, sizeof e.name, "%s", name);
  return &e;
}

// The patient parameter a live field names: the last of equal names.
int FieldParameter(const char *name) {
  int k = -1;
  for (int p = 0; p < PARAMETER_COUNT; p++)
    if (!strcmp(name, PatientParameters[p].name)) k = p;
  return k;
}

// ------------------------------------------------------------------ drawing
struct Row {
  BITMAP *bitmap;
  int r;         // row of the window
  int p;         // next byte of the text
  int style;
  int linkStart;
  char linkText[LINK_NAME];
  int linkLength;
  char heading[ANCHOR_NAME];
  int headingLength;
};

void Glyph(Row &w, int c, int b) {
  BITMAP *g = StyleTable[w.style].frames[b];
  if (g) blit(g, w.bitmap, 0, 0, c * TextCellW, 0, TextCellW, TextCellH);
  View.screenChars[c][w.r] = (unsigned char)b;
}

// The byte at p, or -1 beyond the loaded text (the row ends there).
int ByteAt(int p) { return p >= 0 && p < TextLength ? TextBuffer[p] : -1; }

void Heading(Row &w, int c) {
  if (w.style != STYLE_ANCHOR) {
    w.style = STYLE_ANCHOR;
    if (View.anchorStartColumn < 0) View.anchorStartColumn = c;
    w.headingLength = 0;
    return;
  }
  w.style = STYLE_NORMAL;
  w.heading[w.headingLength] = 0;
  if (View.anchorRow < 0) {
    if (!strcmp(w.heading, CurrentAnchor)) {
      View.anchorEndColumn = c;
      View.anchorRow = w.r;
    } else {
      View.anchorStartColumn = -1;
    }
  }
}

void Link(Row &w, int c) {
  if (w.style != STYLE_LINK) {
    w.style = STYLE_LINK;
    w.linkStart = c;
    w.linkLength = 0;
    return;
  }
  w.style = STYLE_NORMAL;
  w.linkText[w.linkLength] = 0;
  NewLinkElement(w.r, w.linkStart, c - w.linkStart, NO_STYLE, w.linkText);
}

// A live field at column c; returns the cells it covers.
int Field(Row &w, int c) {
  char name[LINK_NAME];
  int n = 0;
  for (int b; (b = ByteAt(w.p)) >= 0 && b != FIELD_MARK && b != '\n'; w.p++)
    if (n < LINK_NAME - 1) name[n++] = (char)b;
  name[n] = 0;
  if (ByteAt(w.p) == FIELD_MARK) w.p++;
  int attribute = ByteAt(w.p);
  if (attribute >= 0 && attribute != '\n') w.p++;
  int k = FieldParameter(name);
  if (k < 0) FatalError("Hyperobject does not exist: %s", name);
  int cells = PatientParameters[k].width;
  if (cells > TextColumns - c) cells = TextColumns - c;
  if (PanelElement *e = NewLinkElement(w.r, c, cells, k, name)) e->precision = attribute;
  for (int i = 0; i < cells; i++) View.screenChars[c + i][w.r] = RESERVED_CELL;
  return cells;
}

// A strip of a small picture at column c; the cells after it are reserved
// by the text.
void Picture(Row &w, int c, int *picture) {
  int d1 = ByteAt(w.p), d2 = ByteAt(w.p + 1), letter = ByteAt(w.p + 2);
  if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9' || letter < 'A' || letter > 'Z') return;
  w.p += 3;
  int n = (d1 - '0') * 10 + (d2 - '0');
  if (FirstPictureStyle < 0 || n >= PictureCount || FirstPictureStyle + n >= StyleCount) return;
  CurrentPicturePalette = n;
  if (n != *picture) {
    *picture = n;
    BlankPictureColours();
  }
  BITMAP *pic = StyleTable[FirstPictureStyle + n].frames[0];
  if (pic) blit(pic, w.bitmap, 0, (letter - 'A') * TextCellH, c * TextCellW, 0, pic->w, TextCellH);
}

void DrawRow(int r, int line, int *picture) {
  Row w{};
  w.bitmap = create_sub_bitmap(TextBitmap, 0, r * TextCellH, TextBitmap->w, TextCellH);
  if (!w.bitmap) return;
  w.r = r;
  w.p = line < LineCount ? LineStarts[line] : TextLength;
  w.style = STYLE_NORMAL;
  HideCursorOver(w.bitmap);
  PlatformAcquireScreen();
  bool ended = false;
  int c = 0;
  while (c < TextColumns) {
    if (ended) {
      if (View.screenChars[c][r] != ' ') Glyph(w, c, ' ');
      c++;
      continue;
    }
    int b = ByteAt(w.p++);
    if (b < 0 || b == '\n') {
      ended = true;
    } else if (b == PAGE_BREAK) {
    } else if (b == RED_MARK) {
      w.style = w.style == STYLE_RED ? STYLE_NORMAL : STYLE_RED;
    } else if (b == YELLOW_MARK) {
      w.style = w.style == STYLE_YELLOW ? STYLE_NORMAL : STYLE_YELLOW;
    } else if (b == ANCHOR_MARK) {
      Heading(w, c);
    } else if (b == LINK_MARK) {
      Link(w, c);
    } else if (b == FIELD_MARK) {
      c += Field(w, c);
    } else if (b == RESERVED_CELL) {
      View.screenChars[c++][r] = RESERVED_CELL;
    } else if (b == PICTURE_MARK) {
      Picture(w, c, picture);
    } else {
      if (w.style == STYLE_LINK && w.linkLength < LINK_NAME - 1) w.linkText[w.linkLength++] = (char)b;
      if (w.style == STYLE_ANCHOR && w.headingLength < ANCHOR_NAME - 1) w.heading[w.headingLength++] = (char)b;
      if (View.screenChars[c][r] != ' ' || b != ' ') Glyph(w, c, b);
      c++;
    }
  }
  PlatformReleaseScreen();
  EndCursorHide();
  destroy_bitmap(w.bitmap);
}

void UpdateLiveField(int e) {
  PanelElement &el = ElementTable[e];
  int k = el.style;
  if (k < 0 || k >= PARAMETER_COUNT || !el.area) return;
  PatientParameter &p = PatientParameters[k];
  if (p.value == p.shownValue) return;
  char text[64];
  FormatParameter(k, text, sizeof text);
  int cells = el.area->w / TextCellW;
  HideCursorOver(el.area);
  PlatformAcquireScreen();
  for (int i = 0; i < cells && text[i]; i++)
    if (BITMAP *g = StyleTable[STYLE_FIELD].frames[(unsigned char)text[i]])
      blit(g, el.area, 0, 0, i * TextCellW, 0, TextCellW, TextCellH);
  PlatformReleaseScreen();
  EndCursorHide();
  p.shownValue = p.value;
}

// Where the history's names go on the info line.
int InfoPage() { return PageOfLine(TextTop); }
const char *InfoBack() { return HistoryPeekBack(); }
const char *InfoForward() { return HistoryPeekForward(); }

void ShowHistoryEntry(const char *name) { ShowText(AnchorLine(name) - 1, false); }
}  // namespace

// ------------------------------------------------------------------- layout
void TextInit() {
  TextColumns = (TextWindow->w - 2 * BORDER) / TextCellW;
  TextWindowLines = (TextWindow->h - 2 * BORDER) / TextCellH;
  // ScreenChars has room for 100 x 42 cells; a larger window shows that many.
  if (TextColumns > SCREEN_COLUMNS) TextColumns = SCREEN_COLUMNS;
  if (TextWindowLines > SCREEN_ROWS) TextWindowLines = SCREEN_ROWS;
  TextTop = -1;
  // The previous run's bitmap went with its window; the struct is freed here.
  if (TextBitmap) destroy_bitmap(TextBitmap);
  TextBitmap = create_sub_bitmap(TextWindow, BORDER, BORDER, TextColumns * TextCellW,
                                 TextWindowLines * TextCellH);
  if (!TextBitmap) FatalError("out of memory for the text window");
  memset(View.screenChars, ' ', sizeof View.screenChars);
  LoadText(TextWindowLines);
  View.shownAnchor[0] = 0;
  InfoTextPage = InfoPage;
  InfoPeekBack = InfoBack;
  InfoPeekForward = InfoForward;
}

void ShowText(int first, bool force) {
  if (!TextBitmap) return;
  if (strcmp(View.shownAnchor, CurrentAnchor)) {
    CopyName(View.shownAnchor, CurrentAnchor);
    TextTop = -1;  // a new page is always drawn
  }
  if (first > LineCount - TextWindowLines - 1) first = LineCount - TextWindowLines - 1;
  if (first < 0) first = 0;
  if (first == TextTop && !force) return;
  TextTop = first;
  for (PatientParameter &p : PatientParameters) p.shownValue = p.value + 1000;
  PauseBegin();
  DropLinkElements();
  int picture = CurrentPicturePalette;
  View.anchorStartColumn = -1;
  View.anchorRow = -1;
  for (int r = 0; r < TextWindowLines; r++) DrawRow(r, first + r, &picture);
  PlatformAcquireScreen();
  ApplyPalette(32, 32);
  PlatformReleaseScreen();
  UpdateLiveFields();
  PauseEnd();
}

// ------------------------------------------------------------------- pages
int AnchorLine(const char *name) {
  for (int a = 0; a < AnchorCount; a++)
    if (!strcmp(Anchors[a].name, name)) return Anchors[a].line;
  return -1;
}

int PageOfLine(int line) {
  if (LineCount <= 0) return 0;
  if (line > LineCount - 1) line = LineCount - 1;
  if (line < 0) line = 0;
  int at = LineStarts[line];
  for (int p = PageCount - 1; p >= 0; p--)
    if (PageStarts[p] <= at) return p;
  return 0;
}

int FirstLineOfPage(int page) {
  if (page < 0 || page >= PageCount) return LineCount;
  for (int k = 0; k < LineCount; k++)
    if (LineStarts[k] >= PageStarts[page]) return k;
  return LineCount;
}

void GoToPage(int page) {
  if (page > PageCount - 1) page = PageCount - 1;
  if (page < 0) page = 0;
  ShowText(FirstLineOfPage(page), false);
}

void TurnPage(int delta) { GoToPage(PageOfLine(TextTop) + delta); }

void OpenTextPage(const char *name) {
  int line = AnchorLine(name);
  if (line < 0) return;
  char page[PAGE_NAME];
  CopyName(page, name);  // name may be a history entry or an element's name
  CopyName(CurrentAnchor, page);
  HistoryPush(page);
  ShowText(FirstLineOfPage(PageOfLine(line)), false);
  // The heading is not on the screen (it stands too far down its page): the
  // mouse stays where it is.
  if (OperatingMode != 2 || View.anchorRow < 0 || View.anchorStartColumn < 0) return;
  int bx = TextBitmap->x_ofs - Screen->x_ofs, by = TextBitmap->y_ofs - Screen->y_ofs;
  int x = bx + TextCellW * View.anchorStartColumn + (View.anchorEndColumn - View.anchorStartColumn) * TextCellW / 3;
  int y = by + (int)((View.anchorRow + 0.8) * TextCellH);
  if (CursorShown()) HideCursor();
  PlatformPositionMouse(x, y);
  MouseX = x;
  MouseY = y;
  ElementUnderMouse();
  ShowCursor(x, y);
}

void UpdateLiveFields() {
  for (int e = ElementCount; e < HitCount && e < MAX_ELEMENTS; e++) UpdateLiveField(e);
}

// ----------------------------------------------------------------- history
void HistoryReset() {
  memset(View.history, 0, sizeof View.history);
  View.historyCurrent = View.historyOldest = View.historyNewest = 0;
  CopyName(View.history[0], LanguageLine(START_PAGE));
}

void HistoryPush(const char *name) {
  View.historyCurrent = (View.historyCurrent + 1) % HISTORY_SIZE;
  if (View.historyCurrent == View.historyOldest) View.historyOldest = (View.historyOldest + 1) % HISTORY_SIZE;
  View.historyNewest = View.historyCurrent;
  CopyName(View.history[View.historyCurrent], name);
}

const char *HistoryStepBack() {
  if (View.historyCurrent != View.historyOldest) View.historyCurrent = (View.historyCurrent + HISTORY_SIZE - 1) % HISTORY_SIZE;
  return View.history[View.historyCurrent];
}

const char *HistoryStepForward() {
  if (View.historyCurrent != View.historyNewest) View.historyCurrent = (View.historyCurrent + 1) % HISTORY_SIZE;
  return View.history[View.historyCurrent];
}

const char *HistoryPeekBack() {
  int at = View.historyCurrent != View.historyOldest ? (View.historyCurrent + HISTORY_SIZE - 1) % HISTORY_SIZE
                                               : View.historyCurrent;
  return View.history[at];
}

const char *HistoryPeekForward() {
  int at = View.historyCurrent != View.historyNewest ? (View.historyCurrent + 1) % HISTORY_SIZE : View.historyCurrent;
  return View.history[at];
}

void TextBackward() { ShowHistoryEntry(HistoryStepBack()); }
void TextForward() { ShowHistoryEntry(HistoryStepForward()); }

// ------------------------------------------------------------ print names
namespace {
const InspectValue HypertextValues[] = {
    {"CurrentAnchor", nullptr, [] { return (const char *)CurrentAnchor; }},
    {"TextTop", [] { return (double)TextTop; }, nullptr},
    {"TextPage", [] { return (double)PageOfLine(TextTop); }, nullptr},
    {"PageCount", [] { return (double)PageCount; }, nullptr},
    {"AnchorCount", [] { return (double)AnchorCount; }, nullptr},
    {"LineCount", [] { return (double)LineCount; }, nullptr},
    {"TextLength", [] { return (double)TextLength; }, nullptr},
    {"TextColumns", [] { return (double)TextColumns; }, nullptr},
    {"TextWindowLines", [] { return (double)TextWindowLines; }, nullptr},
    {"HistoryBack", nullptr, [] { return HistoryPeekBack(); }},
    {"HistoryForward", nullptr, [] { return HistoryPeekForward(); }},
    {"LinkCount", [] { return (double)(HitCount - ElementCount); }, nullptr},
};
INSPECT_TABLE(HypertextValues);
}  // namespace
