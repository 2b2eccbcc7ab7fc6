// The hypertext viewer: the teaching text in the text window beside the
// panel, one window of lines at a time, in the eight text styles of the
// panel file. Headings are anchors; links and live fields of the patient
// parameters become link elements behind the panel's own elements, so that
// the hit test, the info line and the activation treat them like panel
// elements. Keeps a ring of the pages opened, turns pages, scrolls by lines
// and redraws only what changed.
#pragma once

struct BITMAP;

constexpr int SCREEN_COLUMNS = 100;  // ScreenChars: cells a window can have
constexpr int SCREEN_ROWS = 42;
constexpr int PAGE_NAME = 80;        // CurrentAnchor, history entries
constexpr int HISTORY_SIZE = 6;

extern BITMAP *TextBitmap;      // the cells of TextWindow, inside its 2 px border
extern int TextColumns;         // cells per row
extern int TextWindowLines;     // rows
extern int TextTop;             // text line in the first row; -1 when none is shown
extern char CurrentAnchor[PAGE_NAME];  // page last opened by OpenTextPage

// Lays out the text window and loads the teaching text; at the start of
// every run, after DrawScreen.
void TextInit();
// Draws the window from text line first (clamped to the text); force
// redraws even when the window already shows that line.
void ShowText(int first, bool force);
// Shows the page of anchor name, records it in the history and, in normal
// operation, puts the mouse on the heading. An unknown name does nothing.
void OpenTextPage(const char *name);
// Line of the first anchor of that name; -1 if none.
int AnchorLine(const char *name);
int PageOfLine(int line);
int FirstLineOfPage(int page);
void GoToPage(int page);   // clamped to the pages there are
void TurnPage(int delta);
// Live fields show their parameter's present value; every pass.
void UpdateLiveFields();

// The history of pages opened: a ring of six names.
void HistoryReset();
void HistoryPush(const char *name);
const char *HistoryStepBack();
const char *HistoryStepForward();
const char *HistoryPeekBack();
const char *HistoryPeekForward();
// "Backward" and "Forward": one step in the history, then the window shows
// that page's anchor in its second row.
void TextBackward();
void TextForward();
