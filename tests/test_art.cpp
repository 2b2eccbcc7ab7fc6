// The generated art: committed files match what the generator makes now,
// pictures keep to their colour ranges, the 900C, Servo 300 and EVITA-2
// panel files carry their models' elements, the EVITA-2 screen colours and knob scales
// agree with what the program draws and computes, and every frame and
// element lies where it may.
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
#include "evita.h"
#include "generate.h"
#include "outfiles.h"
#include "panel.h"
#include "panelE.h"
#include "scripted.h"

namespace fs = std::filesystem;

namespace {
const fs::path Res = fs::path(PULMO_SOURCE_DIR) / "res";

// Everything the generator owns, relative to res/.
const char *const GeneratedFiles[] = {
    "pal/farben1.pal", "pal/farben2.pal", "pcx/hand.pcx", "pcx/spritze.pcx", "pcx/pfeil.pcx",
    "pcx/9.pcx",       "pal/9.pal",       "pel/9e.pel",   "pel/9g.pel",      "txt/9.ftx",
    "pcx/3.pcx",       "pal/3.pal",       "pel/3e.pel",   "pel/3g.pel",      "txt/3.ftx",
    "pcx/e.pcx",       "pal/e.pal",       "pel/ee.pel",   "pel/eg.pel",      "txt/e.ftx",
};

// The ventilator pictures: panel on top, frames below.
struct PanelPicture {
  const char *picture, *english, *german;
  int width, panelH, height;
};
const PanelPicture Panels[] = {
    {"9.pcx", "9e.pel", "9g.pel", 800, 324, 533},
    {"e.pcx", "ee.pel", "eg.pel", 800, 360, 441},
    {"3.pcx", "3e.pel", "3g.pel", 688, 640, 640},  // frames to the right of the panel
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

// Where an element record lies on the panel: its drawing and hit area.
struct Area {
  int x, y, w, h;
  std::string name;
};
Area ElementArea(const Record &e, const Record *style) {
  Area a{0, 0, 0, 0, e.fields.back()};
  switch (e.letter) {
    case 'A': a = {e.Int(0), e.Int(1), e.Int(2), e.Int(3), a.name}; break;
    case 'D': a = {e.Int(2), e.Int(3), e.Int(4), e.Int(5), a.name}; break;
    case 'P':
    case 'S':
    case 'Z':
    case 'R': a = {e.Int(1), e.Int(2), e.Int(3), e.Int(4), a.name}; break;
    case 'K':
    case 'L':  // centred on the style's hot spot, the size of its frame
      a = {e.Int(1) - style->Int(4), e.Int(2) - style->Int(5), style->Int(2), style->Int(3), a.name};
      break;
  }
  return a;
}

// A click reaches the element under the mouse, and no element is drawn
// over another: no two areas of operable or displaying elements overlap.
void ExpectNoOverlap(const char *file, const std::vector<Area> &areas) {
  for (size_t i = 0; i < areas.size(); i++)
    for (size_t j = i + 1; j < areas.size(); j++) {
      const Area &u = areas[i], &v = areas[j];
      bool overlap = u.x < v.x + v.w && v.x < u.x + u.w && u.y < v.y + v.h && v.y < u.y + u.h;
      EXPECT_FALSE(overlap) << file << ": " << u.name << " and " << v.name << " overlap";
    }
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
  for (const PanelPicture &p : Panels) {
    IndexedPicture panel = ReadPicture(p.picture);
    EXPECT_EQ(panel.w, p.width) << p.picture;
    EXPECT_EQ(panel.h, p.height) << p.picture;
    int stray = 0;
    for (unsigned char c : panel.pixels) stray += c >= 32 && c < 64;
    EXPECT_EQ(stray, 0) << p.picture << ": pixels in the small pictures' colours 32-63";
  }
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
  for (Case c : {Case{"farben1.pal", 0, 31}, Case{"farben2.pal", 32, 63}, Case{"9.pal", 64, 255},
                 Case{"3.pal", 64, 255}, Case{"e.pal", 64, 255}}) {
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
  // Element 0 is the panel itself; clicking it opens the ventilator menu,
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

// The EVITA-2 model's contract: 78 elements in its order, kinds, the knobs'
// raw ranges, steps and start values; the German file the same records.
TEST(Art, PanelEvitaListsTheModelsElements) {
  const char *const keys[28] = {
      "Key_IPPV", "Key_BIPAP", "Key_SIMV", "Key_ASB-Spont.", "Key_Menu_mode", "Key_Menu_down",
      "Key_Menu_up", "Key_Enter", "Key_Main_page", "Key_Light", "Key_O\xFD-monitoring",
      "Key_upper_alarm_limit_down", "Key_upper_alarm_limit_up", "Key_lower_alarm_limit_down",
      "Key_lower_alarm_limit_up", "Key_Paw", "Key_T,Vt,f,R,C", "Key_Spont.", "Key_Menu_select",
      "Key_Reset_Check", "Key_Alarm_off", "Key_O\xFD-sensor_calibration",
      "Key_flow_sensor_zero_adj.", "Key_100\xFB_O\xFD", "Key_man.-Insp.-hold",
      "Key_Freeze_screen", "Key_Nebulizer", "Key_Select_screen"};
  struct KnobCase {
    const char *name;
    double from, to, step, start;
  };
  const KnobCase knobs[10] = {
      {"Knob_insp._O\xFD-conc.", 21, 100, 0.5, 30}, {"Knob_insp._flow", 0, 11, 0.02, 7},
      {"Knob_Frequency", 0, 320, 1, 64},            {"Knob_Ti:Te", -5, 5, 0.02, -0.5},
      {"Knob_Pressure_increase", 0, 2, 0.01, 0.5},  {"Knob_Tidal_volume", 0, 320, 1, 190},
      {"Knob_pmax/pinsp", 0, 100, 0.5, 25},         {"Knob_IMV-frequency", 0, 9, 0.02, 6},
      {"Knob_PEEP/CPAP", 0, 35, 0.5, 3},            {"Knob_Pressure_ASB", 0, 7, 0.02, 0}};
  const char *const leds[33] = {
      "LED_Key_IPPV", "LED_Key_BIPAP", "LED_Key_SIMV", "LED_Key_ASB-Spont.",
      "LED_Key_Menu_mode", "LED_Assist", "LED_Key_O\xFD-sensor_calibration",
      "LED_Key_flow_sensor_zero_adj.", "LED_Key_100\xFB_O\xFD", "LED_Key_man.-Insp.-hold",
      "LED_Key_Freeze_screen", "LED_Key_Nebulizer", "LED_Paw", "LED_Flow",
      "LED_Key_O\xFD-monitoring", "LED_Key_Paw", "LED_Key_T,Vt,f,R,C", "LED_Key_Spont.",
      "LED_Menu_select", "LED_Alarm_off", "LED_insp._O\xFD-conc.", "LED_insp._flow",
      "LED_Frequency", "LED_Ti:Te", "LED_Pressure_increase", "LED_Tidal_volume", "LED_pmax",
      "LED_pinsp", "LED_IMV-frequency", "LED_PEEP", "LED_CPAP", "LED_Pressure_ASB",
      "LED_Alarm"};
  const char *const displays[4] = {"Display_O\xFD-Concentration", "Display_Exp._minute_volume",
                                   "Display_MV_upper_alarm_limit",
                                   "Display_MV_lower_alarm_limit"};
  std::vector<Record> english = Elements(ReadPanelFile("ee.pel"));
  std::vector<Record> german = Elements(ReadPanelFile("eg.pel"));
  ASSERT_EQ(english.size(), 78u);
  ASSERT_EQ(german.size(), 78u);
  auto expect = [&](int i, char letter, const char *name) {
    EXPECT_EQ(english[i].letter, letter) << name;
    EXPECT_EQ(english[i].fields.back(), name) << "element " << i;
    std::vector<std::string> a = english[i].fields, b = german[i].fields;
    a.pop_back();
    b.pop_back();
    EXPECT_EQ(german[i].letter, english[i].letter) << name;
    EXPECT_EQ(a, b) << name << ": the German record differs but for the name";
  };
  expect(0, 'A', "Front_Panel");
  expect(1, 'A', "Main_Screen");
  expect(2, 'A', "Measured_values_display");
  for (int i = 0; i < 28; i++) {
    expect(3 + i, 'S', keys[i]);
    EXPECT_EQ(english[3 + i].Int(5), 1) << keys[i] << ": a push key has one position";
  }
  for (int i = 0; i < 10; i++) {  // K type x y angle1 angle2 from mean to step start readout
    const KnobCase &k = knobs[i];
    const Record &r = english[31 + i];
    expect(31 + i, 'K', k.name);
    EXPECT_DOUBLE_EQ(r.Num(5), k.from) << k.name;
    EXPECT_DOUBLE_EQ(r.Num(6), (k.from + k.to) / 2) << k.name << ": a linear knob";
    EXPECT_DOUBLE_EQ(r.Num(7), k.to) << k.name;
    EXPECT_DOUBLE_EQ(r.Num(8), k.step) << k.name;
    EXPECT_DOUBLE_EQ(r.Num(9), k.start) << k.name;
  }
  for (int i = 0; i < 33; i++) expect(41 + i, 'L', leds[i]);
  for (int i = 0; i < 4; i++) expect(74 + i, 'D', displays[i]);
  // The screen the model draws into: 129 x 170; two 24-column lines of the
  // 6 x 9 font below it.
  EXPECT_EQ(english[1].Int(2), 129);
  EXPECT_EQ(english[1].Int(3), 170);
  EXPECT_GE(english[2].Int(2), 24 * 6);
  EXPECT_GE(english[2].Int(3), 19);
  EXPECT_EQ(german[0].fields.back(), "Frontplatte");
  // Styles 12-14 are the screen's fonts: normal, inverted, small.
  std::vector<Record> all = ReadPanelFile("ee.pel");
  const std::vector<std::string> fonts[3] = {
      {"ev06x09n", "129", "128"}, {"ev06x09n", "128", "129"}, {"evkleinn", "129", "128"}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(all[12 + i].letter, 'f');
    EXPECT_EQ(std::vector<std::string>(all[12 + i].fields.begin(), all[12 + i].fields.begin() + 3),
              fonts[i]) << "style " << 12 + i;
  }
}

// The EVITA-2 screen and measured-value display are drawn in 128 on 129's
// text; the light key copies 130/131 into them. Both pairs read, the bright
// one is brighter, and the picture shows both windows in 128 so that they
// switch with the key.
TEST(Art, EvitaScreenColours) {
  Bytes b = ReadBytes(Res / "pal" / "e.pal");
  ASSERT_EQ(b.size(), 2u + 3 * 192);
  Palette pal;
  for (int i = 64; i < 256; i++)
    for (int k = 0; k < 3; k++) pal.rgb[i][k] = b[2 + 3 * (i - 64) + k];
  EXPECT_GE(Contrast(pal, 129, 128), 7.0) << "normal pair";
  EXPECT_GE(Contrast(pal, 131, 130), 7.0) << "bright pair";
  auto sum = [&](int i) { return pal.rgb[i][0] + pal.rgb[i][1] + pal.rgb[i][2]; };
  EXPECT_GT(sum(131), sum(129));
  EXPECT_GE(sum(130), sum(128));
  EXPECT_GT(pal.rgb[129][1], pal.rgb[129][0]) << "a green screen";
  IndexedPicture pic = ReadPicture("e.pcx");
  std::vector<Record> elements = Elements(ReadPanelFile("ee.pel"));
  for (int e : {1, 2}) {
    const Record &r = elements[e];
    int x = r.Int(0), y = r.Int(1), w = r.Int(2), h = r.Int(3), other = 0;
    for (int j = 0; j < h; j++)
      for (int i = 0; i < w; i++) other += pic.pixels[(y + j) * pic.w + x + i] != 128;
    EXPECT_EQ(other, 0) << r.fields.back();
  }
}

// The numbers printed around the EVITA-2 knobs are what the model makes of
// the knob at that place: its setting in converted units, within 1 %.
TEST(Art, EvitaScalesShowTheModelsSettings) {
  std::vector<PrintedMark> marks = EvitaKnobMarks();
  ASSERT_GE(marks.size(), 40u);
  ElementCount = 41;  // GetValue reads the knobs 31-40 from the table
  for (const PrintedMark &m : marks) {
    PanelElement &e = ElementTable[m.element];
    e.value = static_cast<float>(m.raw);
    double printed = std::atof(m.label.c_str());
    size_t colon = m.label.find(':');
    if (colon != std::string::npos)  // Ti:Te as a ratio
      printed /= std::atof(m.label.c_str() + colon + 1);
    EXPECT_NEAR(evita::GetSetting(m.element), printed, 0.01 * printed + 1e-6)
        << "knob " << m.element << " mark " << m.label << " at raw " << m.raw;
  }
  ElementCount = 0;
}

// The Servo 300 model's contract: 107 elements in its order, the same
// records in both languages, each element of the kind its number stands
// for, with the settings' ranges and start values.
// The 900C's two selectors: at either end of its travel the pointer aims at
// the label of that position (the front text's left edge, mid-height), not
// past it.
TEST(Art, Panel900CSelectorsAimAtTheirEndLabels) {
  Bytes b = ReadBytes(Res / "txt" / "9.ftx");
  std::string ftx(b.begin(), b.end());
  // Front-text line "e|* X Y FONT COLOUR H V TEXT" of an English label;
  // blanks in texts are 0xFA.
  auto labelAt = [&](const std::string &text, double &x, double &y) {
    for (size_t at = 0; at < ftx.size();) {
      size_t end = ftx.find('\n', at);
      if (end == std::string::npos) end = ftx.size();
      std::string line = ftx.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() < text.size() || line.compare(line.size() - text.size(), text.size(), text))
        continue;
      if (line[0] != 'e' && line[0] != '*') continue;
      int lx, ly;
      if (sscanf(line.c_str() + 1, "%d %d", &lx, &ly) != 2) continue;
      x = lx;
      y = ly + 3.5;  // font 1 is 7 rows high
      return true;
    }
    return false;
  };
  struct Case {
    int element;
    const char *first, *last;
  };
  const Case cases[] = {
      {21, "PRESS.\xFA" "SUPPORT", "MAN."},
      {22, "MEAN\xFA" "AIRWAY\xFA" "PRESS.\xFA" "cmH2O", "BREATHS/min"},
  };
  std::vector<Record> elements = Elements(ReadPanelFile("9e.pel"));
  for (const Case &c : cases) {
    const Record &k = elements.at(c.element);
    ASSERT_EQ(k.letter, 'K');
    double kx = k.Num(1) + 0.5, ky = k.Num(2) + 0.5;
    for (int end = 0; end < 2; end++) {
      std::string text = end ? c.last : c.first;
      SCOPED_TRACE(k.fields.back() + " at " + text);
      double lx = 0, ly = 0;
      ASSERT_TRUE(labelAt(text, lx, ly));
      double aim = std::atan2(ky - ly, lx - kx) * 180 / M_PI;
      EXPECT_NEAR(k.Num(3 + end), aim, 6);
    }
  }
}

TEST(Art, Panel300ListsTheModelsElements) {
  std::vector<Record> allE = ReadPanelFile("3e.pel"), allG = ReadPanelFile("3g.pel");
  std::vector<Record> english = Elements(allE), german = Elements(allG);
  ASSERT_EQ(english.size(), 107u);
  ASSERT_EQ(german.size(), 107u);
  // Kind by element number: 0 the panel, 1-18 keys, 19-38 knobs and lever
  // switches, 39-85 LEDs, 86-100 text displays, 101-106 bars.
  auto kind = [](int i) {
    return i == 0 ? 'A' : i <= 18 ? 'S' : i <= 38 ? 'K' : i <= 85 ? 'L' : i <= 100 ? 'F' : 'P';
  };
  for (int i = 0; i < 107; i++) {
    const Record &e = english[i], &g = german[i];
    EXPECT_EQ(e.letter, kind(i)) << "element " << i << " " << e.fields.back();
    std::vector<std::string> a = e.fields, b = g.fields;
    a.pop_back();
    b.pop_back();
    EXPECT_EQ(g.letter, e.letter) << "element " << i;
    EXPECT_EQ(a, b) << "element " << i << ": German record differs but for the name";
    EXPECT_NE(e.fields.back(), g.fields.back()) << "element " << i << " has no German name";
    if (e.letter == 'A') continue;
    // The style the element's type names exists and is of its kind.
    char letter = static_cast<char>(e.letter - 'A' + 'a');
    const Record *style = FindStyle(allE, letter, e.Int(0));
    ASSERT_NE(style, nullptr) << e.fields.back() << " names a missing '" << letter << "' style";
    if (e.letter == 'F') {  // F type x y columns lines ...: four characters, eight for messages
      EXPECT_EQ(e.Int(3), i == 100 ? 8 : 4) << e.fields.back();
      EXPECT_EQ(e.Int(4), 1) << e.fields.back();
      EXPECT_NE(style->fields.at(3), "x") << e.fields.back() << ": a glowing display font";
      int w = e.Int(3) * 10 + 2 * e.Int(5), h = 16 + 2 * e.Int(6);
      EXPECT_TRUE(e.Int(1) >= 0 && e.Int(2) >= 0 && e.Int(1) + w <= 511 && e.Int(2) + h <= 640)
          << e.fields.back();
    }
    if (e.letter == 'P') {  // P type x y dx dy art: 121 pressure segments, 81 volume segments
      EXPECT_EQ(e.Int(3), 5) << e.fields.back();
      EXPECT_EQ((e.Int(4) - 1) / 2, i <= 102 ? 121 : 81) << e.fields.back();
    }
    if (e.letter == 'S') {  // the mode labels are printed keys, the alarm keys drawn ones
      EXPECT_EQ(e.Int(5), i <= 10 ? 0 : 1) << e.fields.back();
    }
  }
  struct Knob {
    int index;
    const char *name;
    double from, to, step, start;
  };
  const Knob knobs[] = {
      {19, "Knob_Patient_type", 0, 2, 0.1, 2},
      {20, "Knob_Upper_press._limit", 16, 120, 0.5, 40},
      {21, "Knob_Press.Contr._Level_above_PEEP", 0, 100, 0.5, 15},
      {22, "Knob_Press.Supp._Level_above_PEEP", 0, 100, 0.5, 0},
      {23, "Knob_PEEP", 0, 50, 0.1, 0},
      {24, "Knob_Trig._sensitivity", -17, 2, 0.02, -2},
      {25, "Knob_Ventilation_mode", 0, 8, 0.1, 0},
      {26, "Knob_CMV_freq.", 5, 150, 0.2, 12},
      {27, "Knob_Insp._time", 10, 80, 0.5, 25},
      {28, "Knob_Pause_time", 0, 30, 0.1, 10},
      {29, "Knob_Insp._rise_time", 0, 10, 0.1, 5},
      {30, "Knob_SIMV_freq.", 0.5, 40, 0.1, 5},
      {31, "Knob_Volume", 0.2, 60, 0.002, 7.5},
      {32, "Knob_Upper_alarm_limit", 0, 60, 0.1, 15},
      {33, "Knob_Lower_alarm_limit", 0.3, 40, 0.1, 5},
      {34, "Knob_O\xFD-concentration", 21, 100, 0.5, 30},
      {35, "Knob_O\xFD-Breath", 0, 2, 0.1, 1},
      {36, "Knob_Reset/2_min", 0, 2, 0.1, 1},
      {37, "Knob_Pause_hold", 0, 2, 0.1, 1},
      {38, "Knob_Automode", 0, 1, 0.05, 0},
  };
  for (const Knob &k : knobs) {  // K type x y angle1 angle2 from mean to step start readout
    const Record &r = english[k.index];
    EXPECT_EQ(r.fields.back(), k.name) << "element " << k.index;
    EXPECT_NE(r.Num(3), 0) << k.name << ": angle 0 would lock the knob";
    EXPECT_DOUBLE_EQ(r.Num(5), k.from) << k.name;
    EXPECT_DOUBLE_EQ(r.Num(7), k.to) << k.name;
    EXPECT_DOUBLE_EQ(r.Num(8), k.step) << k.name;
    EXPECT_DOUBLE_EQ(r.Num(9), k.start) << k.name;
  }
  EXPECT_DOUBLE_EQ(english[31].Num(6), 4711) << "the volume knob turns by relative motion";
  // Names the model's other elements are known by.
  const std::map<int, const char *> named = {
      {1, "Key_Pressure_Reg.,_Volume_Control"}, {4, "Key_Stand_by"},
      {9, "Key_Pressure_Support/CPAP"},         {11, "Key_Airway_pressure"},
      {18, "Key_Technical"},                    {39, "LED_Adult"},
      {47, "LED_Mains"},                        {52, "LED_Vent._off,_Battery_charging"},
      {57, "LED_Optional"},                     {65, "LED_Neonate_1/10"},
      {67, "LED_Oxygen_breath_running"},        {85, "LED_Automode_Support"},
      {86, "Display_Peak_pressure"},            {99, "Display_O\xFD-concentration"},
      {100, "Display_Alarms_and_Messages"},     {101, "Bar_disp._pressure_insp."},
      {106, "Bar_disp._volume_0-20_l_(right)"},
  };
  for (auto &[i, name] : named) EXPECT_EQ(english[i].fields.back(), name) << "element " << i;
  EXPECT_EQ(english[0].fields.back(), "Front_Panel");
  EXPECT_EQ(german[0].fields.back(), "Frontplatte");
}

// The program reads both panel files into a 1024 x 768 screen with the
// panel at (23, 19), and every element is reachable by its name.
TEST(Art, Servo300StartsAt1024x768InBothLanguages) {
  for (const char *lang : {"e", "g"}) {
    std::string dump = std::string("s300") + lang + ".pcx";
    const char *names = lang[0] == 'e' ? "Knob_Volume Knob_Ventilation_mode LED_Mains Knob_PEEP"
                                       : "Knopf_Volumen Knopf_Beatmungsform LED_Netz Knopf_PEEP";
    ScriptResult r = RunScript(std::string("start300") + lang,
                               std::string("start 3 ") + lang + "\nwait 1\ndump-screen " + dump +
                                   "\nprint " + names + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the panel file reads without a note";
    EXPECT_EQ(r.out.substr(0, r.out.find(' ')), lang[0] == 'e' ? "Knob_Volume" : "Knopf_Volumen");
    IndexedPicture screen, panel;
    unsigned char pal[256][3];
    ASSERT_TRUE(DecodePcx(ReadBytes(dump), screen, pal)) << lang;
    EXPECT_EQ(screen.w, 1024);
    EXPECT_EQ(screen.h, 768);
    panel = ReadPicture("3.pcx");
    // The housing's corners and the edge of the field are the picture's own
    // pixels, 23 columns right and 19 rows down.
    for (auto [x, y] : {std::pair{0, 0}, {510, 0}, {0, 639}, {510, 639}, {4, 300}, {506, 300}})
      EXPECT_EQ(screen.pixels[(19 + y) * 1024 + 23 + x], panel.pixels[y * 688 + x])
          << lang << " panel pixel " << x << "," << y;
  }
  // Changing the ventilator switches the mode to 800 x 600 and back.
  ScriptResult r = RunScript("switch300", "start 3 e\nwait 0.5\nstart 9 e\nwait 0.5\n"
                                          "dump-screen to9.pcx\nstart 3 g\nwait 0.5\n"
                                          "dump-screen to3.pcx\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  IndexedPicture nine, three;
  unsigned char pal[256][3];
  ASSERT_TRUE(DecodePcx(ReadBytes("to9.pcx"), nine, pal));
  ASSERT_TRUE(DecodePcx(ReadBytes("to3.pcx"), three, pal));
  EXPECT_EQ(nine.w * 10000 + nine.h, 800 * 10000 + 600);
  EXPECT_EQ(three.w * 10000 + three.h, 1024 * 10000 + 768);
}

TEST(Art, Servo300FramesAndElementsLieInsideThePicture) {
  // The panel at the left of a 688 x 640 picture, its frames to the right.
  struct Picture {
    const char *file;
    int panelW, panelH, w, h;
  };
  for (Picture p : {Picture{"3e.pel", 511, 640, 688, 640}, Picture{"3g.pel", 511, 640, 688, 640}}) {
    const char *file = p.file;
    std::vector<Record> all = ReadPanelFile(file);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].letter, 'a') << "the first style record makes the panel area";
    const int panelW = all[0].Int(2), panelH = all[0].Int(3);
    EXPECT_EQ(panelW, p.panelW) << file;
    EXPECT_EQ(panelH, p.panelH) << file;
    for (size_t i = 1; i < all.size(); i++) {
      const Record &r = all[i];
      if (!std::strchr("adklrs", r.letter)) continue;
      int x = r.Int(0), y = r.Int(1), dx = r.Int(2), dy = r.Int(3), mx = r.Int(4),
          my = r.Int(5), zx = r.Int(6), zy = r.Int(7);
      std::string what = std::string(file) + ": " + std::string(1, r.letter) + " " +
                         r.fields[0] + " " + r.fields[1];
      if (dx == 1 && dy == 1 && zx == 1 && zy == 1) continue;  // keys drawn on the panel
      EXPECT_TRUE(y >= panelH || x > panelW) << what << ": frames are cut outside the panel";
      EXPECT_LE(x + zx * (dx + 1) - 1, p.w) << what;
      EXPECT_LE(y + zy * (dy + 1) - 1, p.h) << what;
      EXPECT_TRUE(mx >= 0 && mx < dx && my >= 0 && my < dy) << what << ": hot spot";
      if (r.letter == 'k') {
        // The pointer stays inside the frame, so drawing the next frame
        // erases the old pointer.
        int rad = r.Int(9), len = r.Int(10);
        EXPECT_LE(rad + len - 1, mx) << what;
      }
    }
    std::vector<Area> areas;  // of the operable and displaying elements
    for (const Record &e : Elements(all)) {
      const std::string &name = e.fields.back();
      char styleLetter = static_cast<char>(e.letter - 'A' + 'a');
      const Record *style = e.letter == 'A' ? nullptr : FindStyle(all, styleLetter, e.Int(0));
      if (e.letter != 'A') {
        ASSERT_NE(style, nullptr) << name << " names a missing style";
      }
      Area area = ElementArea(e, style);
      const int x = area.x, y = area.y, w = area.w, h = area.h;
      EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= panelW && y + h <= panelH) << name;
      if (e.letter != 'A' && w > 0) areas.push_back(area);
      if (e.letter == 'S' && e.Int(5) > 0) {  // drawn keys show their frames at the area's size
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
    ExpectNoOverlap(file, areas);
  }
}

// The needle paints colour 92 except over colour 81: its root must be
// hidden in 81, and 81 appears nowhere else the needle could matter.
TEST(Art, FramesAndElementsLieInsideThePicture) {
  for (const PanelPicture &p : Panels)
    for (const char *file : {p.english, p.german}) {
      if (p.picture[0] == '3') continue;  // frames beside the panel: tested below
      const bool servo900 = p.picture[0] == '9';
      std::vector<Record> all = ReadPanelFile(file);
      ASSERT_FALSE(all.empty());
      EXPECT_EQ(all[0].letter, 'a') << "the first style record makes the panel area";
      const int panelW = all[0].Int(2), panelH = all[0].Int(3);
      EXPECT_EQ(panelW, p.width) << file;
      EXPECT_EQ(panelH, p.panelH) << file;
      for (size_t i = 1; i < all.size(); i++) {
        const Record &r = all[i];
        if (!std::strchr("adklrs", r.letter)) continue;
        int x = r.Int(0), y = r.Int(1), dx = r.Int(2), dy = r.Int(3), mx = r.Int(4), my = r.Int(5),
            zx = r.Int(6), zy = r.Int(7);
        std::string what = std::string(1, r.letter) + " " + r.fields[0] + " " + r.fields[1];
        EXPECT_GE(y, panelH) << what << ": frames are cut below the panel";
        EXPECT_LE(x + zx * (dx + 1) - 1, p.width) << what;
        EXPECT_LE(y + zy * (dy + 1) - 1, p.height) << what;
        EXPECT_TRUE(mx >= 0 && mx < dx && my >= 0 && my < dy) << what << ": hot spot";
        if (r.letter == 'k') {
          // The pointer stays inside the frame, so drawing the next frame
          // erases the old pointer.
          int rad = r.Int(9), len = r.Int(10);
          EXPECT_LE(rad + len - 1, mx) << what;
        }
      }
      std::vector<Area> areas;  // of the operable and displaying elements
      for (const Record &e : Elements(all)) {
        const std::string &name = e.fields.back();
        char styleLetter = static_cast<char>(e.letter - 'A' + 'a');
        const Record *style = e.letter == 'A' ? nullptr : FindStyle(all, styleLetter, e.Int(0));
        if (e.letter != 'A') {
          ASSERT_NE(style, nullptr) << name << " names a missing style";
        }
        Area area = ElementArea(e, style);
        const int x = area.x, y = area.y, w = area.w, h = area.h;
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= panelW && y + h <= panelH) << name;
        if (e.letter != 'A' && w > 0) areas.push_back(area);
        if (e.letter == 'S') {  // keys and switches show their frames at the area's size
          EXPECT_TRUE(w == style->Int(2) && h == style->Int(3)) << name;
        }
        if (e.letter == 'D') {
          const Record *point = FindStyle(all, 'd', e.Int(1));
          ASSERT_NE(point, nullptr);
          int dw = style->Int(2), dh = style->Int(3), pw = point->Int(2), ph = point->Int(3);
          if (servo900) {
            // Four digits at pitch 22 from (3, 3), points beside them, all inside.
            EXPECT_LE(3 + 3 * 22 + dw, w);
            EXPECT_LE(3 + dh, h);
            EXPECT_LE(3 * 22 + dw + 1 + pw, w);
            EXPECT_GE(h - ph - 2, 0);
          } else {
            // As many digits as fit at pitch digit + point, no column left
            // over, the points at the bottom of the digits' height.
            EXPECT_EQ(w % (dw + pw), 0) << name;
            EXPECT_EQ(h, dh) << name;
            EXPECT_LE(ph, h) << name;
          }
        }
        if (e.letter == 'R') {  // wheels at px - 22, px - 11 (4 wide) and px (8 wide)
          int px = e.Int(5), py = e.Int(6);
          EXPECT_TRUE(px >= 22 && px + 8 <= w && py >= 0 && py + 13 <= h) << name;
          EXPECT_GE(style->Int(3), 100 + 13) << "the strip holds 0-9 and 0 again";
        }
      }
      ExpectNoOverlap(file, areas);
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
  for (const PanelPicture &p : Panels) {
    IndexedPicture pic;
    unsigned char pal[256][3];
    ASSERT_TRUE(DecodePcx(ReadBytes(Res / "pcx" / p.picture), pic, pal));
    int styles = 0;
    for (const Record &r : ReadPanelFile(p.english)) {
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
      EXPECT_GT(sum[1], sum[0] * 1.5) << p.picture << ": LED style at " << x << "," << y;
    }
    EXPECT_GE(styles, 1);
  }
}
