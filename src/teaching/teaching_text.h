// The teaching text of a run: the text object of the chosen language
// ("E_TXT", "G_TXT") read into flat tables (the text with its markup bytes,
// where each text line and each page starts, the anchors), keeping only the
// passages of the chosen ventilator and run mode, with an alphabetical index
// of every anchor appended as pages of links. The hypertext viewer shows it.
#pragma once

// Table sizes. A text too large for them is cut where it overflowed, with a
// message naming the object and line (TextLoadProblem).
constexpr int TEXT_BYTES = 120000;
constexpr int TEXT_LINES = 10000;
constexpr int TEXT_PAGES = 1000;
constexpr int TEXT_ANCHORS = 500;     // the 26 index letters included
constexpr int INDEX_LETTERS = 26;
constexpr int ANCHOR_NAME = 50;       // anchor name and sort key, terminator included
constexpr int LINK_NAME = 80;         // link texts and field names, terminator included
constexpr int PAGE_LINES = 19;        // every page is filled up to this many lines

// Markup bytes: stored in TextBuffer, interpreted by the viewer.
constexpr unsigned char PAGE_BREAK = 0x0E;
constexpr unsigned char ANCHOR_MARK = 0xF8;   // opens and closes a heading (anchor)
constexpr unsigned char LINK_MARK = 0xF9;     // opens and closes a link
constexpr unsigned char FIELD_MARK = 0xE8;    // opens and closes a live field's parameter name
constexpr unsigned char RESERVED_CELL = 0xEA; // a cell covered by a picture
constexpr unsigned char PICTURE_MARK = 0xF0;  // + two digits and a strip letter
constexpr unsigned char RED_MARK = 0xF7;      // toggles red
constexpr unsigned char YELLOW_MARK = 0xFA;   // toggles yellow

struct Anchor {
  char name[ANCHOR_NAME];     // the heading's text
  char sortKey[ANCHOR_NAME];  // upper case, umlauts spelt out, cut to fit
  int order;                  // record j: the anchor at place j of the alphabet
  int line;                   // text line of the closing mark
};

extern unsigned char TextBuffer[TEXT_BYTES];
extern int TextLength;                 // bytes of TextBuffer in use
extern int LineStarts[TEXT_LINES];
extern int LineCount;
extern int PageStarts[TEXT_PAGES];     // position just after each page break; [0] = 0
extern int PageCount;
extern Anchor Anchors[TEXT_ANCHORS];
extern int AnchorCount;

// Reads the teaching text of LanguageCode, keeping the passages of
// VentilatorCode and the run mode (DeveloperMode), appends the index with
// pages of indexLines lines (the text window's height), sets HitCount to
// ElementCount and keeps the patient parameters as the defaults of Reset.
void LoadText(int indexLines);
// The same from the given bytes; object names them in messages.
void LoadTextBytes(const unsigned char *bytes, int size, const char *object, int indexLines);
// Why the last load was cut (object, line and table), or "" when it was not.
const char *TextLoadProblem();
