// The teaching-text compiler: shared pieces of its two halves, the reader of
// the UTF-8 sources (source.cpp) and the checks and output (textc.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The window the text is written for: every panel's text window.
constexpr int WINDOW_COLUMNS = 60;
constexpr int WINDOW_LINES = 18;
constexpr int CELL_WIDTH = 8;    // px of a text cell
constexpr int CELL_HEIGHT = 14;

struct Place {
  std::string file;  // as given, relative to the tree
  int line = 0;
};

// Prints "file:line: message" once per distinct message and counts it.
void Fault(const Place &at, const char *format, ...) __attribute__((format(printf, 2, 3)));
int FaultCount();

// A picture the text can show: a 'b' record of the panel file, in order.
struct Picture {
  std::string name;
  int width = 0, height = 0;  // px; 0 when its file is missing
};

// One anchor as written: its name and, in German, its English counterpart.
struct AnchorUse {
  std::string name;         // code page 437
  std::string counterpart;  // empty unless written {#Name|Counterpart}
};

// One line of the source after the markers were read.
struct TextLine {
  enum Kind { TEXT, PAGE, BLOCK_START, BLOCK_END } kind = TEXT;
  Place at;
  std::string bytes;                   // the program's bytes, without CR LF
  char condKind = 0, condCode = 0;     // "@rC text": kept only for the ventilator of code C
  char blockKind = 0, blockCode = 0;   // the @if block the line stands in
  int width = 0;                       // cells on the screen
  std::vector<AnchorUse> anchors;
  std::vector<std::string> links;      // code page 437
  std::vector<std::string> fields;     // parameter names, code page 437
};

// What the reader needs to know of the program: live-field widths by
// parameter name and the pictures by number.
struct SourceContext {
  char language = 'e';
  std::vector<std::string> parameterNames;  // code page 437, language lines 98-115
  std::vector<int> parameterWidths;
  std::vector<Picture> pictures;
};

// Reads a root file with its @include files into lines; faults go to Fault.
std::vector<TextLine> ReadSource(const std::string &tree, const std::string &root,
                                 const SourceContext &context);
// The program's text object: CR LF lines, conditions as commands, a note
// that it is made from the source.
std::string CompileLines(const std::vector<TextLine> &lines, const std::string &root);
