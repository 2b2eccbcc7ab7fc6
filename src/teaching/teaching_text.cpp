// Loading the teaching text. The object is read byte by byte: a backslash
// starts a command (line join, a line or block kept only for one language,
// ventilator or run mode, or a comment), carriage returns are dropped, and
// every other byte is stored, the markup bytes included. Line and page starts
// and the anchors are noted on the way, so that the viewer later only
// indexes the tables. Every page is filled with blank lines up to 19, so a
// page shown from its first line fills the window and nothing of the next
// one shows. The alphabetical index is appended as one or more pages per
// letter. Every store is checked against its table: a text too large is cut
// at that point, with a message, rather than written past a table.
#include "teaching_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lung.h"
#include "panel.h"
#include "resources.h"
#include "run_state.h"
#include "text_objects.h"
#include "util.h"

unsigned char TextBuffer[TEXT_BYTES];
int TextLength = 0;
int LineStarts[TEXT_LINES];
int LineCount = 0;
int PageStarts[TEXT_PAGES];
int PageCount = 0;
Anchor Anchors[TEXT_ANCHORS];
int AnchorCount = 0;

namespace {
constexpr int BACKSLASH = '\\';
constexpr int LF = '\n', CR = '\r';

struct Loader {
  const char *object = "";
  int sourceLine = 1;      // line of the object being read, for messages
  int i = 0;               // next free position of TextBuffer
  int P = 0;               // first line of the page being filled
  bool anchorOpen = false;
  int anchorLength = 0;
  bool fieldOpen = false;
  int fieldLength = 0;
  bool linkOpen = false;
  int linkLength = 0;
  bool cut = false;        // a table overflowed: the rest of the object is not read
  bool full = false;       // bytes, lines or pages overflowed: nothing more is stored
  char problem[200] = "";
} TextLoad;

// ------------------------------------------------------------ guarded stores
// Each returns false once a table is full; the first overflow is reported.
void Overflow(const char *table, int size) {
  if (TextLoad.cut) return;
  TextLoad.cut = true;
  snprintf(TextLoad.problem, sizeof TextLoad.problem,
           "%s line %i: the teaching text is too large for its %s (%i); the rest is cut",
           TextLoad.object, TextLoad.sourceLine, table, size);
  fprintf(stderr, "%s\n", TextLoad.problem);
}

bool StoreByte(int b) {
  if (TextLoad.full) return false;
  if (TextLoad.i >= TEXT_BYTES) {
    Overflow("text buffer of bytes", TEXT_BYTES);
    TextLoad.full = true;
    return false;
  }
  TextBuffer[TextLoad.i++] = (unsigned char)b;
  return true;
}

bool AddLine(int start) {
  if (TextLoad.full) return false;
  if (LineCount >= TEXT_LINES) {
    Overflow("table of lines", TEXT_LINES);
    TextLoad.full = true;
    return false;
  }
  LineStarts[LineCount++] = start;
  return true;
}

bool AddPage(int start) {
  if (TextLoad.full) return false;
  if (PageCount >= TEXT_PAGES) {
    Overflow("table of pages", TEXT_PAGES);
    TextLoad.full = true;
    return false;
  }
  PageStarts[PageCount++] = start;
  return true;
}

// Filler lines that start at the page break (at position start), up to
// the page's 19 lines.
void FillPage(int start) {
  while (LineCount < TextLoad.P + PAGE_LINES && AddLine(start)) {
  }
}

// ------------------------------------------------------------------ reading
int Next() {
  int b = ReadByte();
  if (b == LF) TextLoad.sourceLine++;
  return b;
}

// Drops the rest of the line, its line feed included; false at the end.
bool DropLine() {
  for (;;) {
    int b = Next();
    if (b < 0) return false;
    if (b == LF) return true;
  }
}

bool Holds(int kind, int c) {
  switch (kind) {
    case 'l': return c == LanguageCode;
    case 'r': return c == VentilatorCode;
    case 'm': return c == (DeveloperMode ? 'p' : 'u');
  }
  return false;
}

// Drops everything up to and including the end marker backslash, 'e', kind,
// c and the byte after it; when that byte is the carriage return of the
// marker's line, its line feed goes too, so that a block left out leaves no
// line behind. False when the object ends first.
bool SkipConditionalBlock(int kind, int c) {
  int last[4] = {0, 0, 0, 0};
  for (;;) {
    int b = Next();
    if (b < 0) return false;
    last[0] = last[1];
    last[1] = last[2];
    last[2] = last[3];
    last[3] = b;
    if (last[0] == BACKSLASH && last[1] == 'e' && last[2] == kind && last[3] == c) {
      int after = Next();
      if (after == CR) {
        int lf = Next();
        if (lf >= 0 && lf != LF) UnreadByte();
      }
      return after >= 0;
    }
  }
}

// A command after a backslash. False when the object ended within it.
bool Command() {
  int b = Next();
  if (b < 0) return false;
  if (b == LF) return true;  // line join
  if (b == 'l' || b == 'r' || b == 'm') {
    int c = Next();
    if (c < 0) return false;
    return Holds(b, c) || DropLine();
  }
  if (b == 'i') {
    int kind = Next();
    if (kind < 0) return false;
    if (kind != 'l' && kind != 'r' && kind != 'm') return Next() >= 0;
    int c = Next();
    if (c < 0) return false;
    if (Holds(kind, c)) return Next() >= 0;
    return SkipConditionalBlock(kind, c);
  }
  if (b == 'e') return Next() >= 0 && Next() >= 0 && Next() >= 0;
  return DropLine();  // a comment
}

// ------------------------------------------------------------------ storing
void TooLong(const char *message) {
  if (DeveloperMode) FatalError("%s", message);
}

// Notes what the byte just stored at TextLoad.i - 1 means for anchors, fields,
// links, lines and pages.
void Note(int b) {
  int at = TextLoad.i - 1;
  if (TextLoad.anchorOpen) {
    Anchor &a = Anchors[AnchorCount];
    if (b == ANCHOR_MARK) {
      a.name[std::min(TextLoad.anchorLength, ANCHOR_NAME - 1)] = 0;
      a.line = LineCount - 1;
      AnchorCount++;
      TextLoad.anchorOpen = false;
    } else {
      // Only the first 49 bytes fit; the name ends there.
      if (TextLoad.anchorLength < ANCHOR_NAME - 1) a.name[TextLoad.anchorLength] = (char)b;
      if (++TextLoad.anchorLength == ANCHOR_NAME) TooLong("HYPERDESTs zu weit auseinander");
    }
  } else if (b == ANCHOR_MARK) {
    // The index letters keep their places at the end of the table.
    if (AnchorCount >= TEXT_ANCHORS - INDEX_LETTERS) Overflow("table of anchors", TEXT_ANCHORS);
    else TextLoad.anchorOpen = true, TextLoad.anchorLength = 0;
  }
  if (TextLoad.fieldOpen) {
    if (b == FIELD_MARK) TextLoad.fieldOpen = false;
    else if (++TextLoad.fieldLength == LINK_NAME) TooLong("HYPEROBJs zu weit auseinander");
  } else if (b == FIELD_MARK) {
    TextLoad.fieldOpen = true;
    TextLoad.fieldLength = 0;
  }
  if (TextLoad.linkOpen) {
    if (b == LINK_MARK) TextLoad.linkOpen = false;
    else if (++TextLoad.linkLength == LINK_NAME) TooLong("HYPERCHARs zu weit auseinander");
  } else if (b == LINK_MARK) {
    TextLoad.linkOpen = true;
    TextLoad.linkLength = 0;
  } else if (b == LF) {
    AddLine(at + 1);
  } else if (b == PAGE_BREAK) {
    FillPage(at);
    if (AddPage(at + 1)) TextLoad.P = LineCount;
  }
}

void ReadBody() {
  for (;;) {
    int b = Next();
    if (b < 0) return;
    if (b == BACKSLASH) {
      if (!Command()) return;
      continue;
    }
    if (b == CR) continue;
    if (!StoreByte(b)) return;
    Note(b);
    if (TextLoad.cut) return;
  }
}

// ----------------------------------------------------------------- the index
// The sort key: one leading blank skipped, umlauts and ß spelt out, letters
// in upper case; its first byte forced into 'A'..'Z'. Cut to fit its field.
void BuildSortKey(Anchor &a) {
  char *k = a.sortKey;
  int n = 0;
  auto put = [&](char c) {
    if (n < ANCHOR_NAME - 1) k[n++] = c;
  };
  const unsigned char *s = (const unsigned char *)a.name;
  if (*s == ' ') s++;
  for (; *s; s++) {
    switch (*s) {
      case 0x81: case 0x9A: put('U'); put('E'); break;  // ü Ü
      case 0x84: case 0x8E: put('A'); put('E'); break;  // ä Ä
      case 0x94: case 0x99: put('O'); put('E'); break;  // ö Ö
      case 0xE1: put('S'); put('S'); break;             // ß
      default: put(*s >= 'a' && *s <= 'z' ? (char)(*s - 'a' + 'A') : (char)*s);
    }
  }
  k[n] = 0;
  unsigned char first = (unsigned char)k[0];
  if (n == 0) k[0] = 'A', k[1] = 0;
  else if (first < 'A' || first >= 0x80) k[0] = 'A';
  else if (first > 'Z') k[0] = 'Z';
}

void BuildSortKeys() {
  int order[TEXT_ANCHORS];
  for (int a = 0; a < AnchorCount; a++) {
    BuildSortKey(Anchors[a]);
    order[a] = a;
  }
  // Byte-wise, a prefix before its longer keys; equal keys keep text order.
  std::stable_sort(order, order + AnchorCount, [](int x, int y) {
    return strcmp(Anchors[x].sortKey, Anchors[y].sortKey) < 0;
  });
  for (int a = 0; a < AnchorCount; a++) Anchors[a].order = order[a];
}

void StoreLF() {
  if (StoreByte(LF)) AddLine(TextLoad.i);
}

// Fills the page and starts the next one with a page break.
void BreakPage() {
  StoreLF();
  FillPage(TextLoad.i);
  if (StoreByte(PAGE_BREAK) && AddPage(TextLoad.i)) TextLoad.P = LineCount;
}

void StoreText(const char *s) {
  while (*s && StoreByte((unsigned char)*s)) s++;
}

void AppendIndex(int indexLines) {
  int n = AnchorCount, j = 0;
  for (char letter = 'A'; letter <= 'Z' && !TextLoad.full; letter++) {
    // A text that ends with a page break stands at the top of a new page
    // already: the index begins there, not after an empty page.
    bool fresh = letter == 'A' && TextLoad.i >= 2 && TextBuffer[TextLoad.i - 1] == LF &&
                 TextBuffer[TextLoad.i - 2] == PAGE_BREAK && LineCount == TextLoad.P + 1;
    if (!fresh) {
      BreakPage();
      StoreLF();
    }
    StoreLF();
    if (StoreByte(ANCHOR_MARK) && StoreByte(letter) && StoreByte(ANCHOR_MARK) &&
        AnchorCount < TEXT_ANCHORS) {
      Anchor &a = Anchors[AnchorCount];
      a.name[0] = a.sortKey[0] = letter;
      a.name[1] = a.sortKey[1] = 0;
      a.order = AnchorCount;
      a.line = LineCount - 1;
      AnchorCount++;
    }
    StoreLF();
    StoreLF();
    bool any = false;
    while (j < n && Anchors[Anchors[j].order].sortKey[0] == letter && !TextLoad.full) {
      if (LineCount - TextLoad.P >= indexLines - 2) {
        StoreLF();
        StoreLF();
        BreakPage();
        StoreLF();
        StoreLF();
      }
      StoreText("  ");
      StoreByte(LINK_MARK);
      StoreText(Anchors[Anchors[j].order].name);
      StoreByte(LINK_MARK);
      StoreLF();
      j++;
      any = true;
    }
    if (!any) {
      StoreText("  ---");
      StoreLF();
    }
    StoreLF();
    while (LineCount < TextLoad.P + PAGE_LINES - 1 && !TextLoad.full) StoreLF();
  }
  StoreLF();
}
}  // namespace

void LoadTextBytes(const unsigned char *bytes, int size, const char *object, int indexLines) {
  TextLoad = Loader{};
  TextLoad.object = object;
  OpenTextBytes(bytes, size);
  AnchorCount = 0;
  LineStarts[0] = 0;
  LineCount = 1;
  PageStarts[0] = 0;
  PageCount = 1;
  ReadBody();
  // An anchor never closed is not counted.
  if (TextLoad.anchorOpen) Anchors[AnchorCount].name[std::min(TextLoad.anchorLength, ANCHOR_NAME - 1)] = 0;
  BuildSortKeys();
  AppendIndex(indexLines);
  TextLength = TextLoad.i;
  HitCount = ElementCount;
  SaveParameterDefaults();
}

void LoadText(int indexLines) {
  const char *object = LanguageCode == 'e' ? "E_TXT" : "G_TXT";
  int size = 0;
  const unsigned char *bytes = nullptr;
  // A resource tree without the text (a fixture) runs with the index only.
  if (ResourceExists(object)) bytes = ResourceData(object, &size);
  else fprintf(stderr, "no teaching text %s: the text window shows only the index\n", object);
  LoadTextBytes(bytes, size, object, indexLines);
}

const char *TextLoadProblem() { return TextLoad.problem; }
