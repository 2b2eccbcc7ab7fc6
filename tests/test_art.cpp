// The generated art: committed files match what the generator makes now,
// pictures keep to their colour ranges, the 900C panel files carry the
// model's 43 elements, and every frame and element lies where it may.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "basic.h"
#include "generate.h"
#include "outfiles.h"

namespace fs = std::filesystem;

namespace {
const fs::path Res = fs::path(PULMO_SOURCE_DIR) / "res";

// Everything the generator owns, relative to res/.
const char *const GeneratedFiles[] = {
    "pal/farben1.pal", "pal/farben2.pal", "pcx/hand.pcx", "pcx/spritze.pcx", "pcx/pfeil.pcx",
    "pcx/9.pcx",       "pal/9.pal",       "pel/9e.pel",   "pel/9g.pel",      "txt/9.ftx",
};

Bytes ReadBytes(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

IndexedPicture ReadPicture(const char *name) {
  IndexedPicture pic;
  unsigned char pal[256][3];
  EXPECT_TRUE(DecodePcx(ReadBytes(Res / "pcx" / name), pic, pal)) << name;
  return pic;
}

// A panel file read the way the program reads it: data lines only, the
// record letter first, fields separated by white space.
struct Record {
  char letter;
  std::vector<std::string> fields;  // after the letter
  double Num(size_t i) const { return std::atof(fields.at(i).c_str()); }
  int Int(size_t i) const { return std::atoi(fields.at(i).c_str()); }
};

std::vector<Record> ReadPanelFile(const char *name) {
  Bytes b = ReadBytes(Res / "pel" / name);
  std::string text(b.begin(), b.end());
  std::vector<Record> records;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    size_t comment = line.find("//");
    if (comment != std::string::npos) line.resize(comment);
    Record r{line[0], {}};
    char *save = nullptr;
    for (char *t = strtok_r(&line[1], " ", &save); t; t = strtok_r(nullptr, " ", &save))
      r.fields.push_back(t);
    records.push_back(r);
  }
  return records;
}

std::vector<Record> Elements(const std::vector<Record> &all) {
  std::vector<Record> out;
  for (const Record &r : all)
    if (r.letter >= 'A' && r.letter <= 'Z') out.push_back(r);
  return out;
}

// The n-th style record (from 1) of a letter, as element records name it.
const Record *FindStyle(const std::vector<Record> &all, char letter, int n) {
  for (const Record &r : all)
    if (r.letter == letter && --n == 0) return &r;
  return nullptr;
}

// WCAG contrast ratio of two colours of a palette.
double Contrast(const Palette &pal, int a, int b) {
  auto lum = [&](int i) {
    double c[3];
    for (int k = 0; k < 3; k++) {
      double v = pal.rgb[i][k] / 255.0;
      c[k] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  };
  double la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

TEST(Art, CommittedFilesAreWhatTheGeneratorMakes) {
  char pattern[] = "pulmo-art-XXXXXX";  // in the process's own folder
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path tmp = pattern;
  for (const char *dir : {"pal", "pcx", "pel", "txt"}) fs::create_directory(tmp / dir);
  std::string failure;
  ASSERT_TRUE(GenerateArt(tmp.string(), failure)) << failure;
  for (const char *file : GeneratedFiles)
    EXPECT_TRUE(ReadBytes(tmp / file) == ReadBytes(Res / file))
        << "res/" << file << " is stale: run tools/artgen res from the build directory";
  fs::remove_all(tmp);
}

TEST(Art, PicturesKeepToTheirColourRanges) {
  IndexedPicture panel = ReadPicture("9.pcx");
  EXPECT_EQ(panel.w, 800);
  EXPECT_EQ(panel.h, 533);
  int stray = 0;
  for (unsigned char c : panel.pixels) stray += c >= 32 && c < 64;
  EXPECT_EQ(stray, 0) << "pixels in the small pictures' colours 32-63";
  for (const CursorShape &c : CursorShapes) {
    IndexedPicture pic = ReadPicture(c.file);
    EXPECT_EQ(pic.w, c.w) << c.file;
    EXPECT_EQ(pic.h, c.h) << c.file;
    int outside = 0;
    for (unsigned char p : pic.pixels) outside += p >= 32;
    EXPECT_EQ(outside, 0) << c.file << " uses colours beyond the basic ones";
    // The hot spot is a drawn pixel: the tip of what the trainee points with.
    EXPECT_NE(pic.pixels[c.hotY * pic.w + c.hotX], 0) << c.file;
  }
}

TEST(Art, PaletteObjectsDeclareTheirRanges) {
  struct Case {
    const char *file;
    int first, last;
  };
  for (Case c : {Case{"farben1.pal", 0, 31}, Case{"farben2.pal", 32, 63}, Case{"9.pal", 64, 255}}) {
    Bytes b = ReadBytes(Res / "pal" / c.file);
    ASSERT_GE(b.size(), 2u) << c.file;
    EXPECT_EQ(b[0], c.first) << c.file;
    EXPECT_EQ(b[1], c.last) << c.file;
    EXPECT_EQ(b.size(), 2u + 3 * (c.last - c.first + 1)) << c.file;
  }
}

// The colours the program draws with are readable where it draws them.
TEST(Art, BasicColoursReadOnTheirBackgrounds) {
  Palette normal, alternative;
  BasicPalette(normal, false);
  BasicPalette(alternative, true);
  struct Case {
    int fg, bg;
    double min;
    const char *use;
  };
  const Case cases[] = {
      {COL_TEXT, COL_BACKGROUND, 4.5, "text window"},
      {COL_RED, COL_BACKGROUND, 4.5, "red text"},
      {COL_BLUE, COL_BACKGROUND, 4.5, "anchors"},
      {COL_GREEN, COL_BACKGROUND, 4.5, "links, button labels"},
      {COL_YELLOW, COL_BACKGROUND, 4.5, "yellow text, step marker"},
      {COL_CYAN, COL_BACKGROUND, 4.5, "cyan text, step marker"},
      {COL_GREEN, COL_LIVE_FIELD, 4.5, "live fields"},
      {COL_MENU_FRAME, COL_MENU_BOX, 4.5, "popup entries"},
      {COL_YELLOW, COL_MENU_FRAME, 4.5, "popup highlight"},
      {COL_CYAN, COL_MENU_FRAME, 4.5, "popup title"},
      {COL_CURVE1, COL_BACKGROUND, 4.5, "curve 1"},
      {COL_CURVE1 + 2, COL_BACKGROUND, 4.5, "curve 2"},
      {COL_CURVE1 + 4, COL_BACKGROUND, 4.5, "curve 3"},
      {COL_ZERO, COL_BACKGROUND, 3, "zero lines"},
      {COL_GRID, COL_BACKGROUND, 1.5, "grid"},
      {COL_FRAME, COL_BACKGROUND, 3, "window frames"},
  };
  for (const Case &c : cases) {
    EXPECT_GE(Contrast(normal, c.fg, c.bg), c.min) << c.use;
    EXPECT_GE(Contrast(alternative, c.fg, c.bg), c.min) << c.use << " (alternative)";
  }
  // The info line's text over either background (over an element or not,
  // button held or not) and the blinking frozen curves in both phases.
  for (const Palette *text : {&normal, &alternative})
    for (const Palette *line : {&normal, &alternative}) {
      Palette mix = *line;
      for (int k = 0; k < 3; k++) mix.rgb[COL_INFO_TEXT][k] = text->rgb[COL_INFO_TEXT][k];
      EXPECT_GE(Contrast(mix, COL_INFO_TEXT, COL_INFO_LINE), 4.5);
    }
  for (int frozen : {17, 19, 21}) {
    EXPECT_GE(Contrast(normal, frozen, COL_BACKGROUND), 2.0) << frozen;
    EXPECT_GE(Contrast(alternative, frozen, COL_BACKGROUND), 2.0) << frozen;
  }
  // The alternatives differ exactly where the program switches palettes.
  for (int i = 0; i < 32; i++) {
    bool differs = std::memcmp(normal.rgb[i], alternative.rgb[i], 3) != 0;
    bool switched = i == 5 || i == 6 || i == 12 || i == 17 || i == 19 || i == 21;
    EXPECT_EQ(differs, switched) << "basic colour " << i;
  }
}

// Part of the model's contract: element numbers, kinds, ranges and start
// values that the 900C model reads.
TEST(Art, Panel900CListsTheModelsElements) {
  struct Expect {
    int index;
    char letter;
    const char *name;
    double from, to, step, start;  // knobs; NAN where not checked
  };
  const double N = NAN;
  const Expect table[] = {
      {0, 'A', "Front_Panel", N, N, N, N},
      {1, 'S', "Key_insp._Pause_Hold", N, N, N, N},
      {2, 'S', "Key_exp._Pause_Hold", N, N, N, N},
      {3, 'S', "Key_Gas_Change", N, N, N, N},
      {4, 'S', "Key_Alarm_off", N, N, N, N},
      {5, 'S', "Switch_Infants/Adults", N, N, N, N},
      {6, 'S', "Switch_Flow_Curve", N, N, N, N},
      {7, 'S', "Switch_SIMV_Range", N, N, N, N},
      {8, 'S', "Switch_lock_MV", N, N, N, N},
      {9, 'K', "Knob_lower_O\xFD_Alarm_Limit", 20, 100, 1, 30},
      {10, 'K', "Knob_upper_O\xFD_Alarm_Limit", 20, 100, 1, 50},
      {11, 'K', "Knob_Breaths/min", 5, 120, 1, 12},
      {12, 'K', "Knob_lower_MV_Alarm_Limit", 0, 40, 0.5, 6},
      {13, 'K', "Knob_upper_MV_Alarm_Limit", 0, 40, 0.5, 9},
      {14, 'K', "Knob_Trig._Sensitivity", -20, -0.5, 0.25, -2},
      {15, 'K', "Knob_upper_Press._Limit", 16, 120, 1, 38},
      {16, 'K', "Knob_SIMV_Breaths/min", 4, 40, 0.5, 4},
      {17, 'K', "Knob_PEEP", -10, 50, 0.5, 0},
      {18, 'K', "Knob_insp._Press._Level", 0, 100, 1, 0},
      {19, 'K', "Knob_Insp._Time", 0, 5, 0.1, 1},
      {20, 'K', "Knob_Pause_Time", 0, 4, 0.1, 2},
      {21, 'K', "Knob_Mode_of_Ventilation", 0, 7, 0.1, 3},
      {22, 'K', "Knob_Parameters", 0, 7, 0.1, 6},
      {23, 'K', "Knob_insp._MV", 0.01, 40, 0.002, 7.5},
      {24, 'L', "LED_Power_on", N, N, N, N},
      {25, 'L', "LED_exp._MV_Alarm", N, N, N, N},
      {26, 'L', "LED_Apnea_Alarm", N, N, N, N},
      {27, 'L', "LED_Gas_Supply_Alarm", N, N, N, N},
      {28, 'L', "LED_upper_Press._Limit", N, N, N, N},
      {29, 'L', "LED_O\xFD_Alarm", N, N, N, N},
      {30, 'L', "LED_set_MV_Alarm", N, N, N, N},
      {31, 'L', "LED_Trigger", N, N, N, N},
      {32, 'L', "LED_SIMV_low_Rate", N, N, N, N},
      {33, 'L', "LED_SIMV_high_Rate", N, N, N, N},
      {34, 'L', "LED_Press._Support", N, N, N, N},
      {35, 'L', "LED_CPAP", N, N, N, N},
      {36, 'L', "LED_Manual", N, N, N, N},
      {37, 'L', "LED_Infants", N, N, N, N},
      {38, 'L', "LED_set_O\xFD_Alarm", N, N, N, N},
      {39, 'D', "Digital_Display", N, N, N, N},
      {40, 'Z', "Pointer_exp._MV", N, N, N, N},
      {41, 'Z', "Pointer_Airway_Pressure", N, N, N, N},
      {42, 'R', "MV_Scale", N, N, N, N},
  };
  std::vector<Record> english = Elements(ReadPanelFile("9e.pel"));
  std::vector<Record> german = Elements(ReadPanelFile("9g.pel"));
  ASSERT_EQ(english.size(), 43u);
  ASSERT_EQ(german.size(), 43u);
  for (const Expect &e : table) {
    const Record &r = english[e.index];
    EXPECT_EQ(r.letter, e.letter) << e.name;
    EXPECT_EQ(r.fields.back(), e.name) << "element " << e.index;
    // Same record in German but for the name.
    std::vector<std::string> a = r.fields, b = german[e.index].fields;
    a.pop_back();
    b.pop_back();
    EXPECT_EQ(german[e.index].letter, r.letter) << e.name;
    EXPECT_EQ(a, b) << e.name;
    if (e.letter == 'K') {  // K type x y angle1 angle2 from mean to step start readout
      EXPECT_DOUBLE_EQ(r.Num(5), e.from) << e.name;
      EXPECT_DOUBLE_EQ(r.Num(7), e.to) << e.name;
      EXPECT_DOUBLE_EQ(r.Num(8), e.step) << e.name;
      EXPECT_DOUBLE_EQ(r.Num(9), e.start) << e.name;
    }
    if (e.letter == 'S') {  // S type x y dx dy modes: one for keys, two for switches
      EXPECT_EQ(r.Int(5), e.index <= 4 ? 1 : 2) << e.name;
    }
  }
  // The locked knob turns by relative motion only (angle1 0, mean 4711).
  EXPECT_DOUBLE_EQ(english[23].Num(3), 0);
  EXPECT_DOUBLE_EQ(english[23].Num(6), 4711);
  // Element 0 is the panel itself; clicking it opens the respirator menu,
  // the command named by language line 38.
  for (const char *lan : {"e.lan", "g.lan"}) {
    Bytes b = ReadBytes(Res / "txt" / lan);
    std::string text(b.begin(), b.end()), line;
    int n = -1;
    for (size_t at = 0; at < text.size() && n < 38;) {
      size_t end = text.find("\r\n", at);
      line = text.substr(at, end - at);
      at = end + 2;
      if (line.find_first_not_of(' ') != std::string::npos) n++;
    }
    for (char &c : line)
      if (c == ' ') c = '_';
    const std::vector<Record> &file = lan[0] == 'e' ? english : german;
    EXPECT_EQ(file[0].fields.back(), line) << lan;
  }
}

TEST(Art, FramesAndElementsLieInsideThePicture) {
  for (const char *file : {"9e.pel", "9g.pel"}) {
    std::vector<Record> all = ReadPanelFile(file);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].letter, 'a') << "the first style record makes the panel area";
    const int panelW = all[0].Int(2), panelH = all[0].Int(3);
    EXPECT_EQ(panelW, 800);
    EXPECT_EQ(panelH, 324);
    for (size_t i = 1; i < all.size(); i++) {
      const Record &r = all[i];
      if (!std::strchr("adklrs", r.letter)) continue;
      int x = r.Int(0), y = r.Int(1), dx = r.Int(2), dy = r.Int(3), mx = r.Int(4),
          my = r.Int(5), zx = r.Int(6), zy = r.Int(7);
      std::string what = std::string(1, r.letter) + " " + r.fields[0] + " " + r.fields[1];
      EXPECT_GE(y, panelH) << what << ": frames are cut below the panel";
      EXPECT_LE(x + zx * (dx + 1) - 1, 800) << what;
      EXPECT_LE(y + zy * (dy + 1) - 1, 533) << what;
      EXPECT_TRUE(mx >= 0 && mx < dx && my >= 0 && my < dy) << what << ": hot spot";
      if (r.letter == 'k') {
        // The pointer stays inside the frame, so drawing the next frame
        // erases the old pointer.
        int rad = r.Int(9), len = r.Int(10);
        EXPECT_LE(rad + len - 1, mx) << what;
      }
    }
    for (const Record &e : Elements(all)) {
      const std::string &name = e.fields.back();
      int x = 0, y = 0, w = 0, h = 0;
      char styleLetter = static_cast<char>(e.letter - 'A' + 'a');
      const Record *style = e.letter == 'A' ? nullptr : FindStyle(all, styleLetter, e.Int(0));
      if (e.letter != 'A') {
        ASSERT_NE(style, nullptr) << name << " names a missing style";
      }
      switch (e.letter) {
        case 'A': x = e.Int(0), y = e.Int(1), w = e.Int(2), h = e.Int(3); break;
        case 'S': x = e.Int(1), y = e.Int(2), w = e.Int(3), h = e.Int(4); break;
        case 'D': x = e.Int(2), y = e.Int(3), w = e.Int(4), h = e.Int(5); break;
        case 'Z':
        case 'R': x = e.Int(1), y = e.Int(2), w = e.Int(3), h = e.Int(4); break;
        case 'K':
        case 'L':  // centred on the style's hot spot, the size of its frame
          x = e.Int(1) - style->Int(4), y = e.Int(2) - style->Int(5);
          w = style->Int(2), h = style->Int(3);
          break;
      }
      EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= panelW && y + h <= panelH) << name;
      if (e.letter == 'S') {  // keys and switches show their frames at the area's size
        EXPECT_TRUE(w == style->Int(2) && h == style->Int(3)) << name;
      }
      if (e.letter == 'D') {
        // Four digits at pitch 22 from (3, 3), points beside them, all inside.
        const Record *point = FindStyle(all, 'd', e.Int(1));
        ASSERT_NE(point, nullptr);
        int dw = style->Int(2), dh = style->Int(3), pw = point->Int(2), ph = point->Int(3);
        EXPECT_LE(3 + 3 * 22 + dw, w);
        EXPECT_LE(3 + dh, h);
        EXPECT_LE(3 * 22 + dw + 1 + pw, w);
        EXPECT_GE(h - ph - 2, 0);
      }
      if (e.letter == 'R') {  // wheels at px - 22, px - 11 (4 wide) and px (8 wide)
        int px = e.Int(5), py = e.Int(6);
        EXPECT_TRUE(px >= 22 && px + 8 <= w && py >= 0 && py + 13 <= h) << name;
        EXPECT_GE(style->Int(3), 100 + 13) << "the strip holds 0-9 and 0 again";
      }
    }
  }
}

// The needle paints colour 92 except over colour 81: its root must be
// hidden in 81, and 81 appears nowhere else the needle could matter.
TEST(Art, NeedlesEmergeFromTheirPlates) {
  IndexedPicture pic = ReadPicture("9.pcx");
  std::vector<Record> all = ReadPanelFile("9e.pel");
  int dials = 0;
  for (const Record &e : Elements(all)) {
    if (e.letter != 'Z') continue;
    dials++;
    int x = e.Int(1), y = e.Int(2), px = x + e.Int(5), py = y + e.Int(6);
    double a1 = e.Num(7), a2 = e.Num(8);
    for (double a : {a1, a2, (a1 + a2) / 2}) {
      double t = a * M_PI / 180;
      int dx = static_cast<int>(80 * std::cos(t)), dy = static_cast<int>(80 * std::sin(t));
      EXPECT_EQ(pic.pixels[(py - 23) * pic.w + px + dx * 23 / std::max(dy, 1)], 81)
          << e.fields.back() << " at " << a << " degrees: the needle's root shows";
      int top = std::min(dy, 80);
      EXPECT_NE(pic.pixels[(py - top) * pic.w + px + dx * top / std::max(dy, 1)], 81)
          << e.fields.back() << " at " << a << " degrees: the needle's tip is hidden";
    }
  }
  EXPECT_EQ(dials, 2);
}

TEST(Art, LitFramesAreBrighter) {
  IndexedPicture pic;
  unsigned char pal[256][3];
  ASSERT_TRUE(DecodePcx(ReadBytes(Res / "pcx" / "9.pcx"), pic, pal));
  int styles = 0;
  for (const Record &r : ReadPanelFile("9e.pel")) {
    if (r.letter != 'l') continue;
    styles++;
    int x = r.Int(0), y = r.Int(1), dx = r.Int(2), dy = r.Int(3);
    double sum[2] = {0, 0};
    for (int f = 0; f < 2; f++)
      for (int j = 0; j < dy; j++)
        for (int i = 0; i < dx; i++) {
          const unsigned char *c = pal[pic.pixels[(y + j) * pic.w + x + f * (dx + 1) + i]];
          sum[f] += c[0] + c[1] + c[2];
        }
    EXPECT_GT(sum[1], sum[0] * 1.5) << "LED style at " << x << "," << y;
  }
  EXPECT_GE(styles, 1);
}
