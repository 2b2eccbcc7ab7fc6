// Reading the teaching-text sources: UTF-8 lines with plain markers (see
// README.md) become lines of the program's code page 437 bytes, with what
// each line holds (anchors, links, live fields, its width on the screen and
// the condition it stands under) noted for the checks.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "cp437.h"
#include "registry.h"
#include "teaching_text.h"
#include "textc.h"

namespace {
// Letters written in their Greek form that code page 437 has under the
// German ones: beta as sharp s, mu as micro.
struct Alias {
  uint32_t codePoint;
  int byte;
};
const Alias Aliases[] = {
    {0x03B2, 0xE1},  // Greek beta -> ß
    {0x03BC, 0xE6},  // Greek mu -> µ
};

// The byte a source character is written as; -1 when it has none. Only the
// printable half counts: 0x00-0x1F are the code page's graphic characters
// in place of control codes, which the program's texts never hold.
int Cp437Of(uint32_t codePoint) {
  // Any result below 0x20 counts as none, be it a graphic character or a negative "not found", and
  // the aliases get a try before the character is given up. Beta (U+03B2) thus becomes 0xE1 if the
  // code page itself offers no printable byte for it.
  int b = UnicodeToCp437(codePoint);
  if (b >= 0x20) return b;
  for (const Alias &a : Aliases)
    if (a.codePoint == codePoint) return a.byte;
  return -1;
}

// Bytes the program's format uses for itself: never written as text.
struct Reserved {
  int byte;
  const char *why;
};
const Reserved ReservedBytes[] = {
    {'\\', "the backslash starts a command of the program's format"},
    {PAGE_BREAK, "it is the page break"},
    {ANCHOR_MARK, "it is the anchor mark (write \"degrees\")"},
    {LINK_MARK, "it is the link mark"},
    {FIELD_MARK, "it is the live-field mark"},
    {RESERVED_CELL, "it is the picture cell mark"},
    {PICTURE_MARK, "it is the picture mark"},
    {RED_MARK, "it is the red mark (write \"about\" or ~)"},
    {YELLOW_MARK, "it is the yellow mark"},
};

// ------------------------------------------------------------------- faults
std::set<std::string> Printed;
// Counts distinct messages, not occurrences: Fault adds to it only when the text is new in
// Printed.
int Faults = 0;

// The reason a byte may not be written as text, or null when it is free. Encode uses the result
// both as the test and as the wording of the fault.
const char *Why(int byte) {
  for (const Reserved &r : ReservedBytes)
    if (r.byte == byte) return r.why;
  return nullptr;
}

// ------------------------------------------------------------------ reading
struct Reader {
  std::string tree;
  // Borrowed from the caller of ReadSource and only read here; it must outlive the Reader.
  const SourceContext *context;
  std::vector<TextLine> out;
  // The condition of the open @if block, both 0 outside any block. They belong to the Reader and
  // not to a file, so lines of an @include inside a block carry its condition too.
  char blockKind = 0, blockCode = 0;
  Place blockAt;
  // Files open at this moment, the root included; ReadFile raises it on entry and must lower it on
  // every way out.
  int depth = 0;
};

// The code page 437 form of a UTF-8 text; faults name the place.
std::string Encode(const std::string &utf8, const Place &at) {
  // A refused character is reported and left out, and the rest is still converted, so one run
  // shows all faults of a text. The result has one byte for each accepted character, which is why
  // callers may take its size as the width in columns.
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    uint32_t cp = NextUtf8(utf8, &i);
    std::string shown = utf8.substr(start, i - start);
    if (cp == MALFORMED_UTF8) {
      Fault(at, "malformed UTF-8");
      continue;
    }
    int b = Cp437Of(cp);
    if (b < 0) {
      Fault(at, "character %s (U+%04X) has no code page 437 form", shown.c_str(), (unsigned)cp);
      continue;
    }
    if (const char *why = Why(b)) {
      Fault(at, "character %s cannot be written: %s", shown.c_str(), why);
      continue;
    }
    if (b < 0x20 || b == 0xFF) {
      Fault(at, "control character U+%04X", (unsigned)cp);
      continue;
    }
    out += (char)b;
  }
  return out;
}

// Names are compared as code page bytes, since Marker passes the encoded name. The index is also
// used for parameterWidths, so both lists must keep the same order.
int ParameterIndex(const SourceContext &c, const std::string &name) {
  for (size_t k = 0; k < c.parameterNames.size(); k++)
    if (c.parameterNames[k] == name) return (int)k;
  return -1;
}

// Rounds up, so that a partly filled last cell still counts: if cells were 8 wide, a picture of 20
// pixels would take (20 + 7) / 8 = 3.
int PictureCells(const Picture &p) { return (p.width + CELL_WIDTH - 1) / CELL_WIDTH; }
int PictureStrips(const Picture &p) { return (p.height + CELL_HEIGHT - 1) / CELL_HEIGHT; }

// {@NNL}: one strip of picture NN.
void PictureStrip(Reader &r, TextLine &line, const std::string &arg) {
  const auto &pictures = r.context->pictures;
  // The length is tested first, as the tests after it index three characters.
  if (arg.size() != 3 || !isdigit((unsigned char)arg[0]) || !isdigit((unsigned char)arg[1]) ||
      arg[2] < 'A' || arg[2] > 'Z') {
    Fault(line.at, "picture strip {@%s}: write two digits and a strip letter, as {@00A}", arg.c_str());
    return;
  }
  int n = (arg[0] - '0') * 10 + (arg[1] - '0');
  if (n >= (int)pictures.size() || pictures[n].width == 0) {
    Fault(line.at, "picture %02i: the panel file has no such picture", n);
    return;
  }
  const Picture &p = pictures[n];
  // A letter past the last strip is reported, but the line is still built, so its width can be
  // checked as well. With 3 strips the last letter is 'A' + 2 = C.
  if (arg[2] - 'A' >= PictureStrips(p))
    Fault(line.at, "picture %02i (%s) has strips A to %c only", n, p.name.c_str(),
          'A' + PictureStrips(p) - 1);
  line.bytes += (char)PICTURE_MARK;
  line.bytes += arg;
  // One reserved cell stands for each column the strip covers. Only these count as width: a strip
  // 3 cells wide adds 1 + 3 + 3 = 7 bytes but 3 columns.
  line.bytes.append(PictureCells(p), (char)RESERVED_CELL);
  line.width += PictureCells(p);
}

// One marker {xname}.
void Marker(Reader &r, TextLine &line, char kind, const std::string &arg) {
  const SourceContext &c = *r.context;
  if (kind == '@') {
    PictureStrip(r, line, arg);
    return;
  }
  std::string text = arg, counterpart;
  if (kind == '#') {
    // Only the first bar splits: {#Lunge|Lung} gives the anchor Lunge with the counterpart Lung.
    // The counterpart is noted for the checks and never written to the line's bytes.
    size_t bar = arg.find('|');
    if (bar != std::string::npos) {
      text = arg.substr(0, bar);
      counterpart = Encode(arg.substr(bar + 1), line.at);
      if (c.language != 'g') Fault(line.at, "{#Name|Counterpart} belongs in the German text only");
      if (counterpart.empty()) Fault(line.at, "anchor %s: empty counterpart after |", text.c_str());
    }
  }
  std::string name = Encode(text, line.at);
  // Also reached when Encode refused every character of the name. Returning here keeps front() and
  // back() below from being called on an empty string.
  if (name.empty()) {
    Fault(line.at, "empty marker {%c}", kind);
    return;
  }
  if ((kind == '#' || kind == '>') && (name.front() == ' ' || name.back() == ' '))
    Fault(line.at, "{%c%s}: no blank at the start or end of a name", kind, text.c_str());
  if (kind == '#') {
    if (name.size() > ANCHOR_NAME - 1)
      Fault(line.at, "anchor %s: %zu bytes, at most %i", text.c_str(), name.size(), ANCHOR_NAME - 1);
    line.anchors.push_back({name, counterpart});
    // The marks take bytes but no columns, so the width grows by the name alone; links and the
    // colour marks follow the same rule.
    line.bytes += (char)ANCHOR_MARK + name + (char)ANCHOR_MARK;
    line.width += (int)name.size();
  } else if (kind == '>') {
    if (name.size() > ANCHOR_NAME - 1)
      Fault(line.at, "link %s: %zu bytes, longer than any anchor", text.c_str(), name.size());
    line.links.push_back(name);
    line.bytes += (char)LINK_MARK + name + (char)LINK_MARK;
    line.width += (int)name.size();
  } else if (kind == '=') {
    int k = ParameterIndex(c, name);
    if (k < 0) {
      Fault(line.at, "live field {=%s}: no patient parameter of this name in the language file", text.c_str());
      return;
    }
    line.fields.push_back(name);
    line.bytes += (char)FIELD_MARK + name + (char)FIELD_MARK + 's';
    // The screen shows the parameter's value and not its name, so the width comes from the
    // language file's entry.
    line.width += c.parameterWidths[k];
  } else {  // '!' red, '~' yellow
    char mark = (char)(kind == '!' ? RED_MARK : YELLOW_MARK);
    line.bytes += mark + name + mark;
    line.width += (int)name.size();
  }
}

// The markers and text of one line.
void TextOf(Reader &r, TextLine &line, const std::string &s) {
  // Alternates between plain text and markers. "a {!b} c" adds "a ", then b between two red marks,
  // then " c": 7 bytes, 5 columns. A closing brace outside a marker is ordinary text.
  size_t i = 0;
  while (i < s.size()) {
    size_t brace = s.find('{', i);
    std::string plain = s.substr(i, brace == std::string::npos ? std::string::npos : brace - i);
    std::string bytes = Encode(plain, line.at);
    line.bytes += bytes;
    line.width += (int)bytes.size();
    if (brace == std::string::npos) return;
    if (brace + 1 < s.size() && s[brace + 1] == '{') {  // {{: a literal brace
      line.bytes += '{';
      line.width++;
      i = brace + 2;
      continue;
    }
    char kind = brace + 1 < s.size() ? s[brace + 1] : 0;
    // The test for 0 (a brace at the end of the line) must come first, because strchr also finds
    // the terminating zero of its string.
    if (!kind || !strchr("#>=!~@", kind)) {
      Fault(line.at, "unknown marker {%c: markers are {# {> {= {! {~ {@; write {{ for a brace", kind ? kind : ' ');
      // Reading resumes right after the brace, so the text of the unknown marker is still encoded
      // and checked as plain text.
      i = brace + 1;
      continue;
    }
    size_t close = s.find('}', brace + 2);
    size_t inner = s.find('{', brace + 2);
    if (close == std::string::npos) {
      Fault(line.at, "marker {%c not closed on its line", kind);
      return;
    }
    // Close is the first closing brace, so in {#a{!b}c} reading goes on after b} and takes "c}" as
    // plain text.
    if (inner != std::string::npos && inner < close) {
      Fault(line.at, "markers do not nest: {%c holds another {", kind);
      i = close + 1;
      continue;
    }
    Marker(r, line, kind, s.substr(brace + 2, close - brace - 2));
    i = close + 1;
  }
}

// The conditions are r with a ventilator code, m with u or p, and l with e or g. They serve @if,
// @end and the one-line form alike.
bool IsCondition(const std::string &w) {
  if (w.size() != 2) return false;
  return (w[0] == 'r' && IsVentilatorCode(w[1])) || (w[0] == 'm' && strchr("up", w[1])) ||
         (w[0] == 'l' && strchr("eg", w[1]));
}

// Declared ahead because Directive and ReadFile call each other for @include.
void ReadFile(Reader &r, const std::string &file, const Place &from);

void Directive(Reader &r, const Place &at, const std::string &s) {
  // s starts with @, which the word leaves out: "@if lg" splits into "if" and "lg". ReadFile has
  // already cut trailing blanks, so "@page " is still read as @page.
  size_t blank = s.find(' ');
  std::string word = s.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
  std::string rest = blank == std::string::npos ? "" : s.substr(blank + 1);
  TextLine line;
  line.at = at;
  line.blockKind = r.blockKind;
  line.blockCode = r.blockCode;
  if (word == "page" && rest.empty()) {
    line.kind = TextLine::PAGE;
    line.bytes = std::string(1, (char)PAGE_BREAK);
    r.out.push_back(line);
  } else if (word == "if" && IsCondition(rest)) {
    // After this fault the inner block replaces the outer one, so the outer @end will be reported
    // too.
    if (r.blockKind)
      Fault(at, "@if %s inside the block @if %c%c of line %i: blocks do not nest", rest.c_str(),
            r.blockKind, r.blockCode, r.blockAt.line);
    line.kind = TextLine::BLOCK_START;
    line.blockKind = r.blockKind = rest[0];
    line.blockCode = r.blockCode = rest[1];
    r.blockAt = at;
    r.out.push_back(line);
  } else if (word == "end" && IsCondition(rest)) {
    // An @end must name the condition of the open block. A wrong one is dropped and leaves that
    // block open.
    if (r.blockKind != rest[0] || r.blockCode != rest[1]) {
      Fault(at, "@end %s without @if %s", rest.c_str(), rest.c_str());
      return;
    }
    line.kind = TextLine::BLOCK_END;
    r.out.push_back(line);
    // Cleared only now: the BLOCK_END line took its condition from these fields above, and
    // CompileLines needs it for the end command.
    r.blockKind = r.blockCode = 0;
  } else if (IsCondition(word)) {
    line.condKind = word[0];
    line.condCode = word[1];
    TextOf(r, line, rest);
    r.out.push_back(line);
  } else if (word == "include" && !rest.empty()) {
    // Included names are relative to the including file: from "a/b.txt" the directory is "a/".
    // Without a slash, npos + 1 wraps to 0 and the directory is empty.
    std::string dir = at.file.substr(0, at.file.rfind('/') + 1);
    ReadFile(r, dir + rest, at);
  } else if (word == "picture" && rest.size() == 2 && isdigit((unsigned char)rest[0]) &&
             isdigit((unsigned char)rest[1])) {
    int n = (rest[0] - '0') * 10 + (rest[1] - '0');
    if (n >= (int)r.context->pictures.size() || r.context->pictures[n].width == 0) {
      Fault(at, "picture %s: the panel file has no such picture", rest.c_str());
      return;
    }
    // A whole picture is written as one line per strip: @picture 01 with three strips gives 01A,
    // 01B and 01C.
    for (int k = 0; k < PictureStrips(r.context->pictures[n]); k++) {
      TextLine strip = line;
      PictureStrip(r, strip, rest + (char)('A' + k));
      r.out.push_back(strip);
    }
  } else {
    Fault(at, "unknown line %s: @page, @if, @end, @r%c ..., @include, @picture (write @@ for @)",
          s.c_str(), VentilatorCodes()[0]);
  }
}

void ReadFile(Reader &r, const std::string &file, const Place &from) {
  // The root counts as the first level. The limit also ends a file that includes itself.
  if (++r.depth > 8) {
    Fault(from, "@include nested more than 8 deep");
    r.depth--;
    return;
  }
  std::ifstream in(r.tree + "/" + file, std::ios::binary);
  if (!in) {
    Fault(from, "cannot read %s", file.c_str());
    r.depth--;
    return;
  }
  std::string s;
  int number = 0;
  while (std::getline(in, s)) {
    Place at{file, ++number};
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    // A doubled sign loses its first character and the line is text, so "@@page" reads as "@page".
    // This test must come before those for a single % or @, which would take the line as a remark
    // or a directive.
    if (s.rfind("%%", 0) == 0 || s.rfind("@@", 0) == 0) s.erase(0, 1);
    else if (!s.empty() && s[0] == '%') continue;
    else if (!s.empty() && s[0] == '@') {
      Directive(r, at, s);
      continue;
    }
    // An empty source line comes through here as well and becomes an empty line of the text.
    TextLine line;
    line.at = at;
    line.blockKind = r.blockKind;
    line.blockCode = r.blockCode;
    TextOf(r, line, s);
    r.out.push_back(line);
  }
  r.depth--;
}
}  // namespace

void Fault(const Place &at, const char *format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::string where = at.file.empty() ? std::string("textc") : at.file;
  if (at.line > 0) where += ":" + std::to_string(at.line);
  std::string text = where + ": " + message;
  // The same message at the same place is printed and counted once, so a file that is read
  // repeatedly does not repeat its faults.
  if (!Printed.insert(text).second) return;
  fprintf(stdout, "%s\n", text.c_str());
  Faults++;
}

// The total since the program started; nothing resets it between sources.
int FaultCount() { return Faults; }

// Faults do not stop the reading and the lines are returned in any case, so a caller learns of
// them only through FaultCount.
std::vector<TextLine> ReadSource(const std::string &tree, const std::string &root,
                                 const SourceContext &context) {
  Reader r;
  r.tree = tree;
  r.context = &context;
  ReadFile(r, root, Place{root, 0});
  // Tested only after the root and its includes are read, since a block may start in one file and
  // end in another.
  if (r.blockKind) Fault(r.blockAt, "@if %c%c without its @end", r.blockKind, r.blockCode);
  for (const TextLine &line : r.out)
    if (line.width > WINDOW_COLUMNS)
      Fault(line.at, "%i columns, at most %i", line.width, WINDOW_COLUMNS);
  return r.out;
}

// For @if lg, Text, @end lg, Next the output is "\ilg Text" and "\elg Next", two lines for four.
std::string CompileLines(const std::vector<TextLine> &lines, const std::string &root) {
  std::string out = "\\ PULMO teaching text, made by tools/textc from " + root +
                    " and its @include files:\r\n"
                    "\\ edit those and run textc, not this file.\r\n";
  // A block's start and end commands go before the next line's text, so
  // that they take no line of their own, whether the block is kept or not.
  std::string pending;
  for (const TextLine &line : lines) {
    if (line.kind == TextLine::BLOCK_START) {
      pending += std::string("\\i") + line.blockKind + line.blockCode + ' ';
      continue;
    }
    if (line.kind == TextLine::BLOCK_END) {
      pending += std::string("\\e") + line.blockKind + line.blockCode + ' ';
      continue;
    }
    out += pending;
    pending.clear();
    // The condition stands directly before the text, with no blank: "@lg Hallo" becomes
    // "\lgHallo".
    if (line.condKind) out += std::string("\\") + line.condKind + line.condCode;
    out += line.bytes + "\r\n";
  }
  // Commands left over have no following line to stand on, so they get a last one of their own,
  // filled with a backslash remark.
  if (!pending.empty()) out += pending + "\\ end of the text\r\n";
  return out;
}
