// The EVITA-2 panel files as the program reads them: both languages load,
// list the same elements in the same order, and every element's style is
// of its kind with the frames its drawing needs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "panel.h"
#include "panel_file.h"
#include "registry.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"
#include "language_lines.h"

namespace {
constexpr int ELEMENTS = 78;

struct Loaded {
  char kind[ELEMENTS];  // style kind, 'A' for an area without style
  char name[ELEMENTS][NAME_LENGTH];
};

// ConfScreen for the EVITA-2 in one language; the tables' gist.
Loaded Load(char language) {
  static bool started = false;
  if (!started) {
    Platform.headless = true;
    EXPECT_EQ(PlatformStartup(nullptr), nullptr);
    EXPECT_TRUE(LoadResources(PULMO_SOURCE_DIR "/res"));
    atexit([] { FreeResources(); });
    started = true;
  }
  UseVentilator('e');
  LanguageCode = language;
  LoadLanguage();
  ConfScreen();
  Loaded l{};
  for (int i = 0; i < ELEMENTS && i < ElementCount; i++) {
    const PanelElement &e = ElementTable[i];
    l.kind[i] = e.style >= 0 ? StyleTable[e.style].kind : 'A';
    std::memcpy(l.name[i], e.name, NAME_LENGTH);
  }
  return l;
}
}  // namespace

TEST(EvitaPanel, BothLanguagesLoadTheSameElements) {
  Loaded english = Load('e');
  EXPECT_EQ(FirstPseudoElement, ELEMENTS);
  EXPECT_EQ(ScreenW, 800);
  EXPECT_EQ(ScreenH, 600);
  EXPECT_EQ(PanelArea->h, 360);
  // The screen and the measured-value display sit where the model draws.
  EXPECT_EQ(ElementTable[1].area->w, 129);
  EXPECT_EQ(ElementTable[1].area->h, 170);
  // The font styles the model prints with.
  EXPECT_EQ(StyleTable[12].kind, 'f');
  EXPECT_EQ(StyleTable[12].frames['A']->w, 6);
  EXPECT_EQ(StyleTable[12].frames['A']->h, 9);
  EXPECT_EQ(StyleTable[14].kind, 'f');
  EXPECT_EQ(StyleTable[14].frames['A']->w, 4);
  UnConfScreen();
  Loaded german = Load('g');
  EXPECT_EQ(FirstPseudoElement, ELEMENTS);
  for (int i = 0; i < ELEMENTS; i++) {
    EXPECT_EQ(german.kind[i], english.kind[i]) << "element " << i;
    EXPECT_NE(german.name[i][0], 0) << "element " << i;
  }
  EXPECT_STREQ(english.name[26], "Key 100\xFB O\xFD");
  EXPECT_STREQ(german.name[0], "Frontplatte");
  UnConfScreen();
}

// Areas 0-2, keys 3-30, knobs 31-40, LEDs 41-73, digit displays 74-77,
// each with the frames its kind draws: keys raised and pressed at the
// area's size, LEDs unlit and lit, digits 0-9, blank, minus and glyph 12
// with a two-frame point style, knobs with a pointer that stays inside the
// frame.
TEST(EvitaPanel, EveryElementsStyleFitsItsKind) {
  for (char language : {'e', 'g'}) {
    Loaded l = Load(language);
    for (int i = 0; i < ELEMENTS; i++) {
      const PanelElement &e = ElementTable[i];
      char want = i <= 2 ? 'A' : i <= 30 ? 's' : i <= 40 ? 'k' : i <= 73 ? 'l' : 'd';
      ASSERT_EQ(l.kind[i], want) << language << " element " << i << " " << e.name;
      if (want == 'A') continue;
      const PanelStyle &s = StyleTable[e.style];
      ASSERT_NE(s.frames[0], nullptr) << e.name;
      switch (want) {
        case 's':
          EXPECT_EQ(e.aux, 1) << e.name;
          EXPECT_EQ(s.frameCount, 2) << e.name;
          EXPECT_EQ(s.frames[0]->w, e.area->w) << e.name;
          EXPECT_EQ(s.frames[0]->h, e.area->h) << e.name;
          break;
        case 'l':
          EXPECT_EQ(s.frameCount, 2) << e.name;
          EXPECT_EQ(e.to, 1) << e.name;
          break;
        case 'k':
          EXPECT_GT(s.pointerColour, 0) << e.name;
          EXPECT_LE(s.pointerRadius + s.pointerLength - 1, s.hotX[0]) << e.name;
          EXPECT_EQ(e.area->w, s.frames[0]->w) << e.name;
          EXPECT_LT(e.from, e.to) << e.name;
          EXPECT_TRUE(e.start >= e.from && e.start <= e.to) << e.name;
          break;
        case 'd': {
          EXPECT_EQ(s.frameCount, 13) << e.name;
          ASSERT_TRUE(e.aux >= 0 && e.aux < StyleCount) << e.name;
          const PanelStyle &point = StyleTable[e.aux];
          EXPECT_EQ(point.kind, 'd') << e.name;
          EXPECT_EQ(point.frameCount, 2) << e.name;
          int pitch = s.frames[0]->w + point.frames[0]->w;
          EXPECT_EQ(e.area->w / pitch, i <= 75 ? 3 : 2) << e.name << ": digits";
          EXPECT_EQ(e.area->h, s.frames[0]->h) << e.name;
          break;
        }
      }
    }
    UnConfScreen();
  }
}
