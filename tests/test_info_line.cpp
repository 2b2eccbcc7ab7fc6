// The info line: the text of every readout kind, of the teaching text's
// elements and live fields, the fitting of long texts, the idle text, the
// centring in the strip, and redrawing only on a change.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "info_line.h"
#include "scripted.h"
#include "lung.h"
#include "panel.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"
#include "text_drawing.h"
#include "font_styles.h"
#include "cursor.h"
#include "language_lines.h"

namespace {
// The test's element table: 0 the panel area, 1-4 panel elements, 5 the
// text window, 6-13 the button strip, then live fields and links.
constexpr int KNOB = 1, TWIN = 2, OTHER = 3, TEXT = 5, BUTTONS = 6, FIELD = 14;
constexpr int INFO_STYLE = 11;
constexpr int INK = 5, STRIP = 12;  // glyph and info-line colours

float Setting = 0;  // what GetSetting answers for every element
float GetSettingStub(int) { return Setting; }
int Page() { return 7; }
const char *Back() { return "Lung model"; }
const char *Forward() { return "Alarms"; }

class InfoLineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = [] {
      Platform.headless = true;
      Platform.scriptInput = true;
      if (PlatformStartup(nullptr)) return false;
      if (!LoadResources(PULMO_SOURCE_DIR "/res")) return false;
      atexit(FreeResources);  // before the resource table itself goes
      return true;
    }();
    ASSERT_TRUE(started);
  }

  void SetUp() override {
    if (!Screen || ScreenW != 800) {
      ASSERT_TRUE(PlatformSetGfxMode(800, 600));
    }
    clear_to_color(Screen, 0);
    Language('e');
    SelectUiFont();
    memset(ElementTable, 0, sizeof ElementTable);
    StyleCount = INFO_STYLE + 1;
    RenderFontStyle(INFO_STYLE, UiFont, INK, STRIP, 'x', 1);
    TextCellW = StyleTable[INFO_STYLE].frames[0]->w;
    TextCellH = StyleTable[INFO_STYLE].frames[0]->h;
    Strip(309);
    Name(0, "Front Panel");
    TextElement = TEXT;
    Name(TEXT, "Text Window");
    FirstButtonElement = BUTTONS;
    for (int i = 0; i < 8; i++) Name(BUTTONS + i, LanguageLine(8 + i));
    ElementCount = FIELD;
    HitCount = FIELD + 4;
    SettingSlot = GetSettingStub;
    InfoTextPage = Page;
    InfoPeekBack = Back;
    InfoPeekForward = Forward;
    ForgetInfoText();
  }

  void TearDown() override {
    for (BITMAP *&f : StyleTable[INFO_STYLE].frames) {
      if (f) destroy_bitmap(f);
      f = nullptr;
    }
    if (InfoLine) destroy_bitmap(InfoLine);
    InfoLine = nullptr;
    InfoTextPage = nullptr;
    InfoPeekBack = InfoPeekForward = nullptr;
  }

  static void Language(char code) {
    LanguageCode = code;
    LoadLanguage();
  }
  static void Strip(int width) {
    if (InfoLine) destroy_bitmap(InfoLine);
    InfoLine = create_sub_bitmap(Screen, 0, 0, width, 18);
  }
  static void Name(int e, const char *name) {
    snprintf(ElementTable[e].name, sizeof ElementTable[e].name, "%s", name);
  }
  static std::string Text(int e) {
    char text[200];
    InfoTextOf(e, text, sizeof text);
    return text;
  }
  // Columns of InfoLine that hold glyph ink.
  static void InkColumns(int *first, int *last) {
    *first = -1, *last = -1;
    for (int x = 0; x < InfoLine->w; x++)
      for (int y = 0; y < InfoLine->h; y++)
        if (getpixel(InfoLine, x, y) == INK) {
          if (*first < 0) *first = x;
          *last = x;
        }
  }
};
}  // namespace

TEST_F(InfoLineTest, ReadoutKindsFormatTheSettingWithItsUnit) {
  struct Case {
    int kind;
    float setting;
    const char *text;
  };
  const Case cases[] = {
      {0, 3.3f, "Key"},
      {1, 0.5f, "Key: on"},
      {1, 0.49f, "Key: off"},
      {2, 40.4f, "Key: 40 Perc."},
      {3, 2.5f, "Key: 2.50 l/min"},
      {4, 12, "Key: 12.0 /min"},
      {5, 0.5f, "Key: 1:2.00"},  // I:E 1:2
      {5, 2, "Key: 2.00:1"},
      {5, 1, "Key: 1:1.00"},
      {6, 1.25f, "Key: 1.25 sec"},
      {7, 0.5f, "Key: 0.50 l"},
      {8, 5, "Key: 5.0 mbar"},
      {9, 1.5f, "Key: 1.500000"},
      {10, -2, "Key: -2.000000"},
      {11, -0.25f, "Key: -0.25 l/sec"},
      {12, 500, "Key: 500.00 ml"},
      {13, 12, "Key:  12 (ml/s)/mbar"},
      {14, 1, "Key"},  // kinds the panel files do not use: the name
      {-3, 1, "Key"},
  };
  Name(KNOB, "Key");
  for (const Case &c : cases) {
    ElementTable[KNOB].readout = c.kind;
    Setting = c.setting;
    EXPECT_EQ(Text(KNOB), c.text) << "kind " << c.kind << ", setting " << c.setting;
  }
  Language('g');
  ElementTable[KNOB].readout = 1;
  Setting = 1;
  EXPECT_EQ(Text(KNOB), "Key: ein");
}

TEST_F(InfoLineTest, TeachingTextElementsNameTheirPages) {
  ElementTable[TEXT].hotY = 3;  // mouse below the window's middle
  EXPECT_EQ(Text(TEXT), "Text Window #7: Page Downwards");
  ElementTable[TEXT].hotY = 0;
  EXPECT_EQ(Text(TEXT), "Text Window #7: Page Up");
  EXPECT_EQ(Text(BUTTONS + 5), "Backward: Lung model");
  EXPECT_EQ(Text(BUTTONS + 6), "Forward: Alarms");
  EXPECT_EQ(Text(BUTTONS + 0), "Infos") << "the other buttons: their names";
}

TEST_F(InfoLineTest, LiveFieldsShowTheirParameter) {
  struct Case {
    int parameter;  // -1: a plain link
    const char *name;
    float value;
    const char *text;
  };
  const Case cases[] = {
      {ParTubeResistance, "resistance et-tube", -13.5f, "resistance et-tube: ID 8.0 (Ch 34)"},
      {ParTubeResistance, "resistance et-tube", 3.2f, "resistance et-tube: 3.20 mbar/(l/s)"},
      {ParTubeResistance, "resistance et-tube", -40, "resistance et-tube: ID 11.0 (Ch 46)"},
      {ParTubingCompliance, "tubing", -1, "tubing: \"half\" tubes"},
      {ParTubingCompliance, "tubing", 2.5f, "tubing: 2.50 ml/mbar"},
      {ParSpontaneous, "spont. breathing", 1, "spont. breathing: on"},
      {ParSpontaneous, "spont. breathing", 0, "spont. breathing: off"},
      {ParBreath, "breath", 1, "breath: on"},
      {ParSpontInspPressure, "p insp", -0.5f, "p insp: Resuscitation"},
      {ParSpontInspPressure, "p insp", 0, "p insp: Resuscitation"},
      {ParSpontInspPressure, "p insp", -1.5f, "p insp: Resusc. (ACD)"},
      {ParSpontInspPressure, "p insp", 5, "p insp: 5.00 mbar"},
      // Too long for the strip: the first word goes.
      {ParSpontInspPressure, "insp. pressure spont.breath.", -0.5f,
       "pressure spont.breath.: Resuscitation"},
      {-1, "Compliance", 0, "Compliance"},
  };
  for (const Case &c : cases) {
    ElementTable[FIELD].style = c.parameter;
    Name(FIELD, c.name);
    if (c.parameter >= 0) PatientParameters[c.parameter].value = c.value;
    EXPECT_EQ(Text(FIELD), c.text) << c.name << " = " << c.value;
  }
}

TEST_F(InfoLineTest, LongTextLosesItsFirstWordAndIdleTextIsCut) {
  struct Case {
    int width;  // of the strip, px
    int element;
    const char *name;
    std::string text;
  };
  std::string idle = LanguageLine(LINE_IDLE_TEXT);
  const Case cases[] = {
      {309, KNOB, "Knob Patient type", "Knob Patient type"},
      {120, KNOB, "Knob Patient type", "Patient type"},  // 14 columns of 8 px
      {120, KNOB, "Knob_without_any_blank", "Knob_without_any_blank"},
      {309, -1, "", idle},
      {309, 0, "", idle},  // the panel area itself
      {120, -1, "", idle.substr(0, (120 - 2) / 8)},
  };
  ElementTable[KNOB].readout = 0;
  for (const Case &c : cases) {
    Strip(c.width);
    if (c.element > 0) Name(c.element, c.name);
    EXPECT_EQ(Text(c.element), c.text) << c.width << " px, element " << c.element;
  }
  EXPECT_LE(idle.size() * TextCellW, 309u - 2) << "the idle text fits the 800 x 600 panels";
  Language('g');
  EXPECT_LE(strlen(LanguageLine(LINE_IDLE_TEXT)) * TextCellW, 309u - 2);
}

TEST_F(InfoLineTest, TextIsCentredAndOverwritesTheOldOne) {
  DrawInfoText(INFO_STYLE, "%s", "A much longer text than the next one");
  DrawInfoText(INFO_STYLE, "%s", "AB");
  int first, last;
  InkColumns(&first, &last);
  ASSERT_GE(first, 0);
  EXPECT_NEAR((first + last) / 2.0, InfoLine->w / 2.0, TextCellW) << first << ".." << last;
  EXPECT_LT(last - first, 2 * TextCellW) << "nothing of the longer text is left";
}

TEST_F(InfoLineTest, StripIsRedrawnOnlyWhenTheTextChanges) {
  Name(KNOB, "Key");
  Name(TWIN, "Key");  // another element with the same text
  Name(OTHER, "Knob");
  HoverElement = KNOB;
  UpdateInfoLine();
  putpixel(InfoLine, 10, 5, 200);  // a mark the next drawing would cover
  UpdateInfoLine();
  HoverElement = TWIN;
  UpdateInfoLine();
  EXPECT_EQ(getpixel(InfoLine, 10, 5), 200);
  HoverElement = OTHER;
  UpdateInfoLine();
  EXPECT_NE(getpixel(InfoLine, 10, 5), 200);
  // After the screen was painted anew, the same text is drawn again.
  putpixel(InfoLine, 10, 5, 200);
  ForgetInfoText();
  UpdateInfoLine();
  EXPECT_NE(getpixel(InfoLine, 10, 5), 200);
  HoverElement = -1;
}

// ---------------------------------------------------------------------------
// Scripted run
// ---------------------------------------------------------------------------

namespace {
// The colours of the info line strip of a screen picture, by pixel count.
std::map<int, int> StripColours(const char *file, int width) {
  std::map<int, int> n;
  PALETTE pal;
  BITMAP *b = load_bitmap(file, pal);
  if (!b) return n;
  for (int y = 0; y < 18; y++)
    for (int x = 0; x < width; x++) n[getpixel(b, x, y)]++;
  destroy_bitmap(b);
  return n;
}
}  // namespace

using InfoLineScript = InfoLineTest;

// In a run of the 900C the strip shows the idle text at once and the
// knob's text when the mouse is over the knob.
TEST_F(InfoLineScript, StripFollowsTheMouse) {
  ScriptResult r = RunScript("info",
                             "start 9 e\n"
                             "wait 0.2\n"
                             "dump-screen info-idle.pcx\n"
                             "move Knob_Breaths/min\n"
                             "wait 0.2\n"
                             "print HoverElement\n"
                             "dump-screen info-knob.pcx\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GE(atoi(r.values["HoverElement"].c_str()), 1);
  std::map<int, int> idle = StripColours("info-idle.pcx", 309);
  std::map<int, int> knob = StripColours("info-knob.pcx", 309);
  EXPECT_GE(idle.size(), 2u) << "the idle text is drawn";
  EXPECT_NE(idle, knob) << "the knob's text replaces it";
}
