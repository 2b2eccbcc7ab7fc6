// The language lines: the shipped English and German files, and how
// LoadLanguage counts, skips and refuses lines.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "resources.h"
#include "run_state.h"
#include "language_lines.h"

namespace {
// Lines of each language file: the program's texts up to the screen
// dumps' answers on the info line (lines 278 and 279).
constexpr size_t LINES = 280;

// Allegro's own objects (pictures of the res/ tree) need the library, but
// no device: the same start the headless program makes.
void StartLibrary() {
  static bool started = install_allegro(SYSTEM_NONE, &errno, atexit) == 0;
  ASSERT_TRUE(started);
}

std::vector<std::string> Load(char language) {
  LanguageCode = language;
  LoadLanguage();
  return std::vector<std::string>(LanguageLines, LanguageLines + LanguageLineCount);
}

// Both shipped files, loaded once through the resource tree.
struct Shipped {
  std::vector<std::string> e, g;
  char separatorE = 0, separatorG = 0;
};
const Shipped &ShippedFiles() {
  static Shipped s = [] {
    Shipped r;
    StartLibrary();
    EXPECT_TRUE(LoadResources(PULMO_SOURCE_DIR "/res"));
    r.e = Load('e');
    r.separatorE = DecimalSeparator;
    r.g = Load('g');
    r.separatorG = DecimalSeparator;
    return r;
  }();
  return s;
}

// A res/ tree holding only the given language file, for the loader cases.
// Lines after a fixture's own, so that the file has the lines the program
// needs; Loaded() leaves them out.
std::string Filler() {
  std::string s = "\r\n";
  for (int i = 0; i < LANGUAGE_LINES_NEEDED; i++) s += "filler\r\n";
  return s;
}

void LoadFixture(const std::string &name, const std::string &bytes, char language = 'e',
                 bool fill = true) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(name + "-res") / "txt";
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  std::ofstream(dir / (language == 'e' ? "e.lan" : "g.lan"), std::ios::binary)
      << bytes << (fill ? Filler() : "");
  ASSERT_TRUE(LoadResources((name + "-res").c_str()));
  LanguageCode = language;
  LoadLanguage();
}

std::vector<std::string> Loaded() {
  return std::vector<std::string>(LanguageLines,
                                  LanguageLines + LanguageLineCount - LANGUAGE_LINES_NEEDED);
}

// The printf conversions of a text, in order ("%4i", "%c", ...).
std::vector<std::string> Conversions(const std::string &text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '%') continue;
    size_t j = i + 1;
    while (j < text.size() && strchr("-+ #0", text[j])) j++;
    while (j < text.size() && isdigit((unsigned char)text[j])) j++;
    if (j < text.size() && text[j] == '.')
      for (j++; j < text.size() && isdigit((unsigned char)text[j]);) j++;
    if (j < text.size() && (isalpha((unsigned char)text[j]) || text[j] == '%')) {
      found.push_back(text.substr(i, j - i + 1));
      i = j;
    }
  }
  return found;
}

}  // namespace

// ---------------------------------------------------------------------------
// The shipped files
// ---------------------------------------------------------------------------

TEST(LanguageFiles, BothHoldTheirLinesAndTheirDecimalSeparator) {
  const Shipped &s = ShippedFiles();
  EXPECT_EQ(s.e.size(), LINES);
  EXPECT_EQ(s.g.size(), LINES);
  EXPECT_EQ(s.separatorE, '.');
  EXPECT_EQ(s.separatorG, ',');
}

TEST(LanguageFiles, EnglishLinesAreTheProgramsOwnTexts) {
  struct Case {
    int line;
    const char *text;
  };
  // Code page 437: 0xE6 µ, 0x84 ä, 0x81 ü, 0x8E Ä, 0xFD ², 0xFE the
  // dimensionless marker glyph.
  const Case cases[] = {
      {0, "Infos"},
      {1, "Cont."},
      {7, "End"},
      {8, "Infos"},
      {13, "Backward"},
      {15, "End"},
      {17, "Do you really want to quit PULMO ???"},
      {21, "Yes"},
      {22, "No"},
      {23, "y"},
      {24, "n"},
      {27, "off"},
      {28, "on"},
      {29, "Text Window"},
      {33, "Page Downwards"},
      {34, "Page Up"},
      {38, "Front Panel"},
      {39, "Infos"},
      {51, "Page Up"},
      {52, "Page Down"},
      {65, "Change Respirator"},
      {66, "time (continuous)"},
      {78, "flow le->ri lung (Pendelluft)"},
      {85, "pressure right lung"},
      {89, "pressure am Y-St\x81" "ck"},
      {97, "volume at respirator"},
      {98, "conductance leak. tip of et-tube"},
      {115, "Pediatric Mode"},
      {116, "msec"},
      {129, "mbar/(l/s)"},
      {132, "\xFE"},
      {133, "*"},
      {135, "Prom."},
      {136, "(ml/s)/mbar"},
      {137, "Resuscitation"},
      {138, "Abbocath ID 1.7"},
      {151, "ID 8.0 (Ch 34)"},
      {157, "ID 11.0 (Ch 46)"},
      {158, "\"normal\" tubes"},
      {160, "Ulmer System"},
      {161, "**TEST**"},
      {164, "O2%4i %c"},
      {170, "Technischer Fehlercode \xE6P R&T SIEHE GEBRAUCHSANWEISUNG/NEU STARTEN"},
      {175, "Technischer Fehlercode W\x84hlsch. Beatm.f. SIEHE GEBRAUCHSANWEISUNG/NEU STARTEN"},
      {183, "Keine Batteriekapazit\x84t \x81" "brig SIEHE GEBRAUCHSANWEISUNG"},
      {187, "SCHL\x8E" "UCHE KONTROLLIEREN"},
      {193, "O\xFD-Versorg. Druck zu gering, Luft"},
      {200, "Technischer Fehlercode Ba SIEHE GEBRAUCHSANWEISUNG"},
      {203, "APNEA ALARM delay %is"},
      {204, "Air: %3.1f bar  O2: %3.1f bar"},
      {206, "O2%5.1f%c"},
      {207, "IPPV"},
      {220, "Apneavent."},
      {222, "CPPV/Assist"},
      {224, "paed"},
      {225, "volume not constant"},
      {226, "P: Max  Plat PEEP  Mean"},
      {238, "MV               [L/min]"},
      {251, "CURVES"},
      {253, "Pressure ventilator and lungs"},
      {263, "Pressure and flow (slow)"},
      {268, "Pediatric Mode"},
      {269, "RESPIRATOR"},
      {277, "quit (Alt-E)"},
  };
  const Shipped &s = ShippedFiles();
  ASSERT_EQ(s.e.size(), LINES);
  for (const Case &c : cases) EXPECT_EQ(s.e[c.line], c.text) << "line " << c.line;
}

TEST(LanguageFiles, GermanLinesTheProgramAndItsTextsRelyOn) {
  struct Case {
    int line;
    const char *text;
  };
  const Case cases[] = {
      {17, "Wollen Sie PULMO wirklich beenden ???"},
      {21, "Ja"},
      {22, "Nein"},
      {23, "j"},
      {24, "n"},
      {29, "Textfenster"},
      {33, "Seite vor"},
      {38, "Frontplatte"},  // the name of every German panel's Front_Panel
      {40, "Inhalt"},
      {44, "Zur\x81" "ck"},
      // The Servo 300 messages as the German machine shows them.
      {161, "**TEST**"},
      {162, "DEUTSCH"},
      {163, "BEREIT"},
      {164, "O2%4i %c"},
      {165, "Keine Meldung"},
      {176, "Beatmungsdruck zu hoch"},
      {177, "APNOEALARM"},
      {178, "Exsp. Minutenvolumen zu gering"},
      {179, "Exsp. Minutenvolumen zu hoch"},
      {180, "O2-Konz. zu gering"},
      {181, "O2-Konz. zu hoch"},
      {198, "\x9A" "berbereich: KINDER w\x84hlen"},
      {199, "\x9A" "berbereich: ERWACHSENE w\x84hlen"},
      {202, "CO2 Wandler nicht angeschlossen"},
      {203, "APNOEALARM Verz\x94gerung %is"},
      {204, "Luft: %3.1f bar  O2: %3.1f bar"},
      {205, "Intern: %4.1fV"},
      {206, "O2%5.1f%c"},
  };
  const Shipped &s = ShippedFiles();
  ASSERT_EQ(s.g.size(), LINES);
  for (const Case &c : cases) EXPECT_EQ(s.g[c.line], c.text) << "line " << c.line;
}

TEST(LanguageFiles, LinesSharedByBothLanguagesAreIdentical) {
  const Shipped &s = ShippedFiles();
  ASSERT_EQ(s.e.size(), LINES);
  ASSERT_EQ(s.g.size(), LINES);
  // The German technical messages of the Servo 300, the same in both files;
  // the units, which the curve window and the lung model find by their
  // names; the separators of the menus.
  std::vector<int> shared;
  for (int n = 166; n <= 175; n++) shared.push_back(n);
  for (int n = 183; n <= 197; n++) shared.push_back(n);
  shared.push_back(200);
  for (int n = 116; n <= 136; n++) shared.push_back(n);
  for (int n : {252, 264, 270, 272}) shared.push_back(n);
  for (int n : shared) EXPECT_EQ(s.g[n], s.e[n]) << "line " << n;
  EXPECT_EQ(s.e[252], "-");
}

// Messages are printed with the line as the format: a German line with
// other conversions would read the wrong arguments.
TEST(LanguageFiles, PrintfConversionsAreTheSameInBothLanguages) {
  const Shipped &s = ShippedFiles();
  ASSERT_EQ(s.e.size(), s.g.size());
  for (size_t n = 0; n < s.e.size(); n++)
    EXPECT_EQ(Conversions(s.g[n]), Conversions(s.e[n])) << "line " << n;
  EXPECT_EQ(Conversions(s.e[204]), (std::vector<std::string>{"%3.1f", "%3.1f"}));
}

// A click runs the command of the first line 29-65 that equals the
// element's or link's name; any other name opens a teaching-text page. So
// among the names (buttons 8-15, commands 29-65, curve quantities,
// patient parameters, catalogues, messages, modes) the German file must
// have exactly the equalities the English one has: no name may newly
// shadow a command, and the buttons must keep running theirs.
TEST(LanguageFiles, NamesRunTheSameCommandsInBothLanguages) {
  const Shipped &s = ShippedFiles();
  ASSERT_EQ(s.e.size(), LINES);
  ASSERT_EQ(s.g.size(), LINES);
  auto isName = [](int n) {
    return (n >= 8 && n <= 15) || (n >= 27 && n <= 238);
  };
  for (int c = 29; c <= 65; c++) {
    for (int n = 0; n < (int)LINES; n++) {
      if (n == c || !isName(n)) continue;
      EXPECT_EQ(s.g[n] == s.g[c], s.e[n] == s.e[c])
          << "line " << n << " \"" << s.g[n] << "\" against command " << c << " \"" << s.g[c]
          << "\"";
    }
  }
  for (int i = 0; i < 8; i++) EXPECT_EQ(s.g[8 + i], s.g[39 + i]) << "button " << i;
}

// Where each group is shown and how much room it has there.
TEST(LanguageFiles, TextsFitWhereTheyAreShown) {
  const Shipped &s = ShippedFiles();
  for (const std::vector<std::string> *lines : {&s.e, &s.g}) {
    const std::vector<std::string> &l = *lines;
    ASSERT_EQ(l.size(), LINES);
    const char *language = lines == &s.e ? "e" : "g";
    // Button labels: 60-pixel buttons (the 489-pixel strip in eight), 8-pixel
    // text cells, 2 pixels of frame and margin on each side.
    for (int n = 0; n <= 7; n++)
      EXPECT_LE(l[n].size() * 8 + 4, 60u) << language << " line " << n;
    // Patient parameter names go into 40-byte name fields.
    for (int n = 98; n <= 115; n++) EXPECT_LT(l[n].size(), 40u) << language << " line " << n;
    // Live fields of the teaching text: switches 3 characters wide, the
    // tube field 15, the tubing field 19.
    for (int n = 27; n <= 28; n++) EXPECT_LE(l[n].size(), 3u) << language << " line " << n;
    for (int n = 138; n <= 157; n++) EXPECT_LE(l[n].size(), 15u) << language << " line " << n;
    for (int n = 158; n <= 160; n++) EXPECT_LE(l[n].size(), 19u) << language << " line " << n;
    // EVITA-2 screen, 21 cells of 6 pixels: "%-10s      %5s" with mode
    // name and patient range, "%20s" with "volume not constant"; the
    // measured-value display takes 24 characters.
    for (int n = 207; n <= 222; n++) EXPECT_LE(l[n].size(), 11u) << language << " line " << n;
    for (int n = 223; n <= 224; n++) EXPECT_LE(l[n].size(), 5u) << language << " line " << n;
    EXPECT_LE(l[225].size(), 20u) << language;
    for (int n = 226; n <= 238; n++) EXPECT_LE(l[n].size(), 24u) << language << " line " << n;
  }
}

TEST(LanguageFiles, HotKeysFollowTheirLabels) {
  const Shipped &s = ShippedFiles();
  for (const std::vector<std::string> *lines : {&s.e, &s.g}) {
    const std::vector<std::string> &l = *lines;
    ASSERT_EQ(l.size(), LINES);
    // The quit question's keys are the first letters of its buttons.
    EXPECT_EQ(l[23], std::string(1, (char)tolower(l[21][0])));
    EXPECT_EQ(l[24], std::string(1, (char)tolower(l[22][0])));
    // The ventilator menu's quit entry has no key of its own; its label
    // names Alt-E, the key that quits in every language.
    EXPECT_NE(l[277].find("(Alt-E)"), std::string::npos) << l[277];
  }
}

// ---------------------------------------------------------------------------
// LoadLanguage
// ---------------------------------------------------------------------------

TEST(LoadLanguage, BlankLinesBetweenLinesChangeNothing) {
  LoadFixture("plain", "one\r\ntwo\r\n#three\r\n  four\r\n");
  std::vector<std::string> plain = Loaded();
  EXPECT_EQ(plain, (std::vector<std::string>{"one", "two", "#three", "  four"}));
  LoadFixture("spaced", "\r\none\r\n\r\ntwo\r\n\r\n\r\n#three\r\n\r\n  four\r\n\r\n");
  EXPECT_EQ(Loaded(), plain);
  EXPECT_STREQ(LanguageLine(4), "filler");
}

// A line longer than a slot is refused with its line number, never read on
// as the next language line (which would shift every line after it).
TEST(LoadLanguage, LineLongerThan98BytesIsRefused) {
  std::string l98(98, 'a'), l99 = std::string(98, 'b') + "c";
  LoadFixture("long98", l98 + "\r\nend\r\n");
  EXPECT_EQ(Loaded(), (std::vector<std::string>{l98, "end"}));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LoadFixture("long", l98 + "\r\n\r\n" + l99 + "\r\nend\r\n"),
              testing::ExitedWithCode(1), "language file E_LAN line 3: longer than 98 bytes");
}

TEST(LoadLanguage, FileWithTooFewLinesIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string lines;
  for (int i = 0; i < 20; i++) lines += "line\r\n";
  EXPECT_EXIT(LoadFixture("short", lines, 'e', false), testing::ExitedWithCode(1),
              "language file E_LAN has 20 language lines; the program needs 278");
  EXPECT_EXIT(LoadFixture("empty", "", 'g', false), testing::ExitedWithCode(1),
              "language file G_LAN has 0 language lines");
}

TEST(LoadLanguage, GermanFileAndCommaForTheGermanLanguage) {
  LoadFixture("german", "Zur\x81" "ck\r\n", 'g');
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Zur\x81" "ck"}));
  EXPECT_EQ(DecimalSeparator, ',');
}

TEST(LoadLanguage, ShorterFileLeavesNoLinesOfTheLastOne) {
  LoadFixture("three", "a\r\nb\r\nc\r\n");
  LoadFixture("one", "x\r\n");
  EXPECT_EQ(LanguageLineCount, 1 + LANGUAGE_LINES_NEEDED);
  EXPECT_STREQ(LanguageLine(LANGUAGE_LINES_NEEDED), "filler");
  EXPECT_STREQ(LanguageLine(LANGUAGE_LINES_NEEDED + 1), "");
  EXPECT_STREQ(LanguageLine(-1), "");
  EXPECT_STREQ(LanguageLine(LANGUAGE_SLOTS), "");
}

TEST(LoadLanguage, At297LinesFullAndAt298Fatal) {
  std::string lines;
  for (int i = 0; i < 297; i++) lines += "line " + std::to_string(i) + "\r\n";
  LoadFixture("full", lines, 'e', false);
  EXPECT_EQ(LanguageLineCount, 297);
  EXPECT_STREQ(LanguageLine(296), "line 296");
  EXPECT_EXIT(LoadFixture("overfull", lines + "\r\none more\r\n", 'e', false),
              testing::ExitedWithCode(1), "language file E_LAN line 299: more than 297 language lines");
}
