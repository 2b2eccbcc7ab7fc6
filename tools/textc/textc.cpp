// textc: compiles the teaching-text sources (texts/e.txt.src,
// texts/g.txt.src and their @include files) into the program's text objects
// res/txt/e.txt and res/txt/g.txt, and checks them as the program will see
// them, for every ventilator and run mode: pages and lines fit the window,
// links lead somewhere, every panel element, patient parameter, button and
// page command has its anchor, English and German anchors pair up, and the
// program's loader takes the whole text into its tables.
//
//   textc [--check] [--force] [TREE]
//
// --check writes nothing and fails when the compiled files differ from what
// the sources give; --force writes them despite faults (to look at a draft).
// TREE is the top of the source tree, "." by default.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "cp437.h"
#include "teaching_text.h"
#include "registry.h"
#include "lung.h"
#include "run_state.h"
#include "textc.h"

namespace {
constexpr const char *MODES = "up";
constexpr int LINE_PARAMETERS = 98;
// Language lines that must be anchors: the start page, the pages the
// buttons and page commands open, and the names of the screen regions and
// buttons a right click can reach.
const int RequiredLines[] = {39, 40, 41, 42, 43, 8, 9, 10, 11, 12, 13, 14, 15, 29, 30, 35, 36, 37, 50};
// Language lines that name the same thing in both languages, searched in
// this order for a German anchor's English counterpart.
const int PairedLines[][2] = {{8, 15}, {29, 65}, {98, 115}};
constexpr int FIRST_COMMAND = 29, LAST_COMMAND = 65;

std::string Tree = ".";

std::string ReadFileBytes(const std::string &path, bool *ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = (bool)in;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The non-empty lines of a code page 437 text with CR LF ends.
std::vector<std::string> Lines(const std::string &bytes) {
  std::vector<std::string> out;
  std::string line;
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!line.empty()) out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// ------------------------------------------------------------------ panels
struct Panel {
  char ventilator, language;
  std::string file;
  std::vector<std::string> elements;  // names as the program shows them
  std::vector<std::string> pictures;  // 'b' records in order
};

// Fields before the name of each element record.
int FieldsBeforeName(char letter) {
  switch (letter) {
    case 'A': case 'S': case 'L': return 8;
    case 'K': case 'D': return 11;
    case 'P': return 7;
    case 'F': return 10;
    case 'R': case 'Z': return 13;
  }
  return -1;
}

std::vector<Panel> ReadPanels() {
  std::vector<Panel> panels;
  std::string dir = Tree + "/res/pel";
  DIR *d = opendir(dir.c_str());
  if (!d) return panels;
  std::vector<std::string> names;
  while (dirent *e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    if (name.size() != 6 || name.substr(2) != ".pel" || !IsVentilatorCode(name[0]) ||
        !strchr("eg", name[1]))
      continue;
    Panel p{name[0], name[1], "res/pel/" + name, {}, {}};
    bool ok;
    for (const std::string &line : Lines(ReadFileBytes(dir + "/" + name, &ok))) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string s; words >> s;) w.push_back(s);
      if (w.empty() || w[0].size() != 1) continue;
      char c = w[0][0];
      if (c == 'b' && w.size() > 1) p.pictures.push_back(w[1]);
      int n = FieldsBeforeName(c);
      if (n < 0 || (int)w.size() <= n + 1) continue;
      std::string element = w[n + 1];
      std::replace(element.begin(), element.end(), '_', ' ');
      p.elements.push_back(element);
    }
    panels.push_back(p);
  }
  return panels;
}

// Width and height of a PCX picture from its header; 0 x 0 when unreadable.
Picture PictureOf(const std::string &name) {
  Picture p{name, 0, 0};
  std::ifstream in(Tree + "/res/pcx/" + name + ".pcx", std::ios::binary);
  unsigned char h[12];
  if (!in.read((char *)h, sizeof h) || h[0] != 0x0A) return p;
  p.width = (h[8] | h[9] << 8) - (h[4] | h[5] << 8) + 1;
  p.height = (h[10] | h[11] << 8) - (h[6] | h[7] << 8) + 1;
  return p;
}

// ---------------------------------------------------------------- languages
struct Text {
  char language;
  std::string root;                  // texts/e.txt.src
  std::string output;                // res/txt/e.txt
  std::vector<std::string> lan;      // language lines
  std::vector<TextLine> lines;
  std::string compiled;
};

std::string Line(const Text &t, int n) { return n < (int)t.lan.size() ? t.lan[n] : ""; }

bool Holds(char kind, char code, char ventilator, char mode, char language) {
  if (!kind) return true;
  return kind == 'r' ? code == ventilator : kind == 'm' ? code == mode : code == language;
}

// The lines a variant keeps, in order (block markers excluded).
std::vector<const TextLine *> Kept(const Text &t, char ventilator, char mode) {
  std::vector<const TextLine *> out;
  for (const TextLine &l : t.lines) {
    if (l.kind == TextLine::BLOCK_START || l.kind == TextLine::BLOCK_END) continue;
    if (!Holds(l.blockKind, l.blockCode, ventilator, mode, t.language)) continue;
    if (!Holds(l.condKind, l.condCode, ventilator, mode, t.language)) continue;
    out.push_back(&l);
  }
  return out;
}

struct AnchorAt {
  std::string counterpart;
  Place at;
};

std::string VariantName(char ventilator, char mode) {
  std::string s = std::string("ventilator ") + ventilator;
  if (mode == 'p') s += ", developer mode";
  return s;
}

// Pages, anchors and links of one variant; returns its anchors.
std::map<std::string, AnchorAt> CheckVariant(const Text &t, const std::vector<Panel> &panels,
                                             char ventilator, char mode) {
  std::vector<const TextLine *> kept = Kept(t, ventilator, mode);
  std::string variant = VariantName(ventilator, mode);
  std::map<std::string, AnchorAt> anchors;
  // Pages: at most 18 lines each.
  int count = 0;
  const TextLine *first = nullptr;
  auto endPage = [&]() {
    if (count > WINDOW_LINES)
      Fault(first->at, "page of %i lines (%s), at most %i", count, variant.c_str(), WINDOW_LINES);
    count = 0;
    first = nullptr;
  };
  for (const TextLine *l : kept) {
    if (l->kind == TextLine::PAGE) {
      endPage();
      continue;
    }
    if (!first) first = l;
    count++;
    for (const AnchorUse &a : l->anchors) {
      auto [it, added] = anchors.insert({a.name, {a.counterpart, l->at}});
      if (!added)
        Fault(l->at, "anchor %s also at line %i of %s (%s): the second never opens",
              Cp437ToUtf8(a.name).c_str(), it->second.at.line, it->second.at.file.c_str(), variant.c_str());
    }
  }
  if (first) endPage();
  // Links: an anchor, a command label or an index letter.
  for (const TextLine *l : kept)
    for (const std::string &link : l->links) {
      bool command = false;
      for (int c = FIRST_COMMAND; c <= LAST_COMMAND; c++) command |= Line(t, c) == link;
      bool letter = link.size() == 1 && link[0] >= 'A' && link[0] <= 'Z';
      if (!anchors.count(link) && !command && !letter)
        Fault(l->at, "link %s leads nowhere (%s): no anchor or command label of that name",
              Cp437ToUtf8(link).c_str(), variant.c_str());
    }
  // What the program opens by name.
  Place root{t.root, 0};
  auto need = [&](const std::string &name, const char *what) {
    if (!name.empty() && !anchors.count(name))
      Fault(root, "no anchor for %s %s (%s)", what, Cp437ToUtf8(name).c_str(), variant.c_str());
  };
  for (int n : RequiredLines) need(Line(t, n), ("language line " + std::to_string(n)).c_str());
  for (int k = 0; k < PARAMETER_COUNT; k++) need(Line(t, LINE_PARAMETERS + k), "patient parameter");
  for (const Panel &p : panels)
    if (p.ventilator == ventilator && p.language == t.language)
      for (const std::string &e : p.elements) need(e, ("element of " + p.file + ":").c_str());
  return anchors;
}

// The English name a German anchor stands for.
std::string Counterpart(const std::string &german, const AnchorAt &a, const Text &e, const Text &g,
                        const std::vector<Panel> &panels, char ventilator) {
  if (!a.counterpart.empty()) return a.counterpart;
  const Panel *pe = nullptr, *pg = nullptr;
  for (const Panel &p : panels)
    if (p.ventilator == ventilator) (p.language == 'e' ? pe : pg) = &p;
  if (pe && pg)
    for (size_t i = 0; i < pg->elements.size() && i < pe->elements.size(); i++)
      if (pg->elements[i] == german) return pe->elements[i];
  for (const auto &range : PairedLines)
    for (int n = range[0]; n <= range[1]; n++)
      if (Line(g, n) == german) return Line(e, n);
  return german;
}

void CheckCounterparts(const Text &e, const Text &g, const std::map<std::string, AnchorAt> &english,
                       const std::map<std::string, AnchorAt> &german, const std::vector<Panel> &panels,
                       char ventilator, char mode) {
  std::string variant = VariantName(ventilator, mode);
  std::set<std::string> paired;
  for (const auto &[name, at] : german) {
    std::string c = Counterpart(name, at, e, g, panels, ventilator);
    if (english.count(c)) paired.insert(c);
    else
      Fault(at.at, "German anchor %s: its English counterpart %s is no anchor (%s); write {#%s|English name}",
            Cp437ToUtf8(name).c_str(), Cp437ToUtf8(c).c_str(), variant.c_str(), Cp437ToUtf8(name).c_str());
  }
  for (const auto &[name, at] : english)
    if (!paired.count(name))
      Fault(at.at, "English anchor %s has no German counterpart (%s)", Cp437ToUtf8(name).c_str(), variant.c_str());
}

// The program's own loader on the compiled text: the tables must hold it.
void LoadLikeTheProgram(const Text &t, char ventilator, char mode, size_t expectedAnchors) {
  LanguageCode = t.language;
  UseVentilator(ventilator);
  DeveloperMode = mode == 'p';
  LoadTextBytes((const unsigned char *)t.compiled.data(), (int)t.compiled.size(), t.output.c_str(),
                WINDOW_LINES);
  std::string variant = VariantName(ventilator, mode);
  if (TextLoadProblem()[0]) Fault(Place{t.output, 0}, "%s (%s)", TextLoadProblem(), variant.c_str());
  else if ((size_t)(AnchorCount - INDEX_LETTERS) != expectedAnchors)
    Fault(Place{t.output, 0}, "the program's loader finds %i anchors, the source %zu (%s)",
          AnchorCount - INDEX_LETTERS, expectedAnchors, variant.c_str());
  if (mode == 'u')
    printf("%s, %s: %i of %i bytes, %i of %i lines, %i of %i pages, %i of %i anchors\n",
           t.output.c_str(), variant.c_str(), TextLength, TEXT_BYTES, LineCount, TEXT_LINES,
           PageCount, TEXT_PAGES, AnchorCount, TEXT_ANCHORS);
}

Text ReadText(char language, const std::vector<Panel> &panels) {
  Text t;
  t.language = language;
  t.root = std::string("texts/") + language + ".txt.src";
  t.output = std::string("res/txt/") + language + ".txt";
  bool ok;
  t.lan = Lines(ReadFileBytes(Tree + "/res/txt/" + language + ".lan", &ok));
  if (!ok) Fault(Place{"res/txt/" + std::string(1, language) + ".lan", 0}, "cannot read the language file");
  SourceContext c;
  c.language = language;
  for (int k = 0; k < PARAMETER_COUNT; k++) {
    c.parameterNames.push_back(Line(t, LINE_PARAMETERS + k));
    c.parameterWidths.push_back(PatientParameters[k].width);
  }
  for (const Panel &p : panels)
    if (p.language == language) {
      for (const std::string &name : p.pictures) c.pictures.push_back(PictureOf(name));
      break;  // every panel file names the same pictures in the same order
    }
  t.lines = ReadSource(Tree, t.root, c);
  t.compiled = CompileLines(t.lines, t.root);
  return t;
}
}  // namespace

int main(int argc, char **argv) {
  bool check = false, force = false;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--check")) check = true;
    else if (!strcmp(argv[i], "--force")) force = true;
    else if (argv[i][0] == '-') {
      fprintf(stderr, "usage: textc [--check] [--force] [TREE]\n");
      return 2;
    } else Tree = argv[i];
  }
  std::vector<Panel> panels = ReadPanels();
  Text e = ReadText('e', panels), g = ReadText('g', panels);
  size_t sourceLines[2] = {e.lines.size(), g.lines.size()};
  for (const char *r = VentilatorCodes(); *r; r++)
    for (const char *m = MODES; *m; m++) {
      auto english = CheckVariant(e, panels, *r, *m);
      auto german = CheckVariant(g, panels, *r, *m);
      CheckCounterparts(e, g, english, german, panels, *r, *m);
      // A loader in developer mode stops at names that are too long; the
      // faults above name them already.
      if (*m == 'p' && FaultCount()) continue;
      LoadLikeTheProgram(e, *r, *m, english.size());
      LoadLikeTheProgram(g, *r, *m, german.size());
    }
  for (const Text *t : {&e, &g}) {
    printf("%s: %zu bytes from %zu source lines\n", t->output.c_str(), t->compiled.size(),
           sourceLines[t == &g]);
    bool ok;
    std::string committed = ReadFileBytes(Tree + "/" + t->output, &ok);
    if (check) {
      if (!ok || committed != t->compiled)
        Fault(Place{t->output, 0}, "stale: it differs from what %s gives; run textc", t->root.c_str());
    } else if (!FaultCount() || force) {
      if (!ok || committed != t->compiled) {
        std::ofstream(Tree + "/" + t->output, std::ios::binary) << t->compiled;
        printf("wrote %s\n", t->output.c_str());
      }
    }
  }
  if (FaultCount()) {
    printf("%i fault(s)%s\n", FaultCount(), check || force ? "" : "; nothing written (--force writes anyway)");
    return 1;
  }
  return 0;
}
