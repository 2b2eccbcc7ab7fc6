// The panel fixture of tests/fixtures/panel/res (written by tools/mkfixture):
// a ventilator '9' panel with the 900C's element order and one element of
// every kind, loaded on the headless screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "panel.h"
#include "registry.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"
#include "language_lines.h"

namespace panelfixture {

inline std::string ResDir() { return std::string(PULMO_SOURCE_DIR) + "/tests/fixtures/panel/res"; }

// Element numbers of the fixture panel.
enum {
  FRONT_PANEL = 0,
  KEY_INSP_HOLD = 1,
  SWITCH_INFANTS = 5,
  SWITCH_LOCK_MV = 8,
  KNOB_O2_LOW = 9,
  KNOB_BREATHS = 11,    // 5-30-120: a power-law scale
  KNOB_INSP_TIME = 19,  // 0-5, step 0.1
  KNOB_MODE = 21,       // triangular pointer, 0-7, 210 to -30 degrees
  KNOB_MV = 23,         // free-turning: knurl follows the value
  LED_POWER = 24,
  DIGITS = 39,
  NEEDLE_MV = 40,
  NEEDLE_PRESSURE = 41,
  DRUM = 42,
  NEON = 43,
  BAR_ART2 = 44,
  BAR_ART1 = 45,
  AMBER = 46,
  PANEL_ELEMENTS = 47,
};

// Headless screen, the fixture's resources, English language lines.
inline void Start() {
  static bool started = false;
  if (!started) {
    Platform.headless = true;
    ASSERT_EQ(PlatformStartup(nullptr), nullptr);
    ASSERT_TRUE(LoadResources(ResDir().c_str()));
    atexit([] { FreeResources(); });  // the pictures, for the leak checker
    started = true;
  }
  UseVentilator('9');
  LanguageCode = 'e';
  LoadLanguage();
}

// The panel picture on the screen, every element at its start state.
inline void PaintPanel() {
  blit(StyleTable[STYLE_PANEL].frames[0], PanelArea, 0, 0, 0, 0, PanelArea->w, PanelArea->h);
}

}  // namespace panelfixture
