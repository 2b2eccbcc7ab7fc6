// A run of one ventilator on its fixture panel, for the tests of a
// ventilator model. Once per process the run is started as the program
// starts one (language lines, panel, Initialize, teaching text, cursor), on
// a res/ tree the test writes; before every test the program's own Reset(2)
// puts it back at its start. The model runs with the real lung, measurement
// and clocks; a pass is a main-loop pass of 10 ms on the virtual clock.
// A test file adds what is its own: the step it records, the patient it
// wants, its helpers.
#pragma once

#include <gtest/gtest.h>

#include <allegro.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cursor.h"
#include "language_lines.h"
#include "lung.h"
#include "main_loop.h"
#include "panel.h"
#include "panel_file.h"
#include "platform.h"
#include "registry.h"
#include "resources.h"
#include "run_state.h"
#include "simulation_step.h"
#include "text_viewer.h"
#include "timing.h"
#include "uitest.h"

// The res/ tree of one ventilator's fixture: its panel file and the size of
// its picture; what every tree holds is written by WriteFixtureTree.
struct VentilatorFixtureTree {
  char code;                       // the ventilator
  const char *panelFile;           // relative to the source tree
  int pictureW, pictureH;          // px
  int elementCount;                // the model's elements, all in the panel file
  std::vector<std::string> extra;  // more files copied from res/, relative to it
};

class VentilatorTest : public testing::Test {
 protected:
  // The run started as RunProgram starts one, before the first test of
  // the suite. The res/ tree is written once per process (ctest runs the
  // cases of a file in processes side by side, each with a tree of its
  // own); the run is started anew at every repetition of the suite, since
  // a test of another suite may have set up a screen of its own, and the
  // panel's areas lie in the screen it was cut from.
  static void StartRun(const VentilatorFixtureTree &tree) {
    static bool loaded = false;
    if (!loaded) {
      uitest::StartHeadless();  // the panel then sets the screen size of its layout
      std::string dir = std::filesystem::current_path() /
                        ("res-" + std::string(1, tree.code) + "-" + std::to_string(getpid()));
      WriteFixtureTree(dir, tree);
      ASSERT_TRUE(LoadResources(dir.c_str()));
      loaded = true;
    } else {
      // The start patient of the first run, not the one the last test left.
      RestoreParameterDefaults();
    }
    LanguageCode = 'e';
    TimingInit();
    LoadLanguage();
    UseVentilator(tree.code);  // the panel's layout, before the panel
    ConfScreen();
    ASSERT_EQ(FirstPseudoElement, tree.elementCount);
    Initialize();
    // The patient now becomes the one every Reset returns to.
    TextInit();
    SetCursorShape(StyleTable[STYLE_HAND].frames[0], StyleTable[STYLE_HAND].hotX[0],
                   StyleTable[STYLE_HAND].hotY[0]);
  }

  // The program's reset of the run; the input comes from no test.
  static void ResetRun() {
    PlatformPollHook = nullptr;
    Reset(2);
    // Reset leaves two things of the last step before it for the next step
    // to read first: the flow and pressure at the ventilator (LungReset
    // empties the lungs, not these), which the measurement reads, and the
    // breath phase, which the breath generator reads (the EVITA-2's reset
    // sets none). A test begun after one that ended in an inspiration would
    // measure a breath start that never was (the breath detector then waits
    // in its pause for an expiration, and a later breath goes unseen), or
    // the EVITA-2 would go on to give that breath whole. The tests start
    // each case from a lung at rest with no breath under way.
    RespFlow = RespPressure = 0;  // l/s, mbar
    VentPhase = VentStepFlag = 0;
  }

  static void Param(int parameter, float value) {
    PatientParameters[parameter].value = value;
    DeriveLungModel();
  }
  // A knob or switch position as the element stores it.
  static void Put(int element, float value) { ElementTable[element].value = value; }

  // One main-loop pass of the model: the frame, the steps now due, the
  // detents, 10 ms.
  static void Pass() {
    CurrentVentilator->UpdateFrame();
    RunDueSteps();
    CurrentVentilator->AfterEvents();
    PlatformAdvanceVirtualClock(10);
  }
  static void RunFor(float seconds) {
    float end = SimTime() + seconds;
    while (SimTime() < end) Pass();
  }
  // Passes until done() holds, at most `seconds`; whether it came true.
  static bool RunUntil(const std::function<bool()> &done, float seconds) {
    float end = SimTime() + seconds;
    while (!done()) {
      if (SimTime() >= end) return false;
      Pass();
    }
    return true;
  }

 private:
  // What the fixture panel and the start of a run need: the English and
  // German language lines, the English teaching text (Reset opens its start
  // page), the curve window's font, the tiny font of the panel's styles,
  // grey palettes and a picture whose pixels are (x + y) mod 256.
  static void WriteFixtureTree(const std::string &dir, const VentilatorFixtureTree &tree) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    for (const char *sub : {"txt", "pal", "fnt", "pcx", "pel"})
      fs::create_directories(dir + "/" + sub);
    std::vector<std::string> files = {"txt/e.lan", "txt/g.lan", "txt/e.txt", "fnt/ev06x09n.fnt"};
    files.insert(files.end(), tree.extra.begin(), tree.extra.end());
    for (const std::string &f : files) fs::copy_file(PULMO_SOURCE_DIR "/res/" + f, dir + "/" + f);
    std::string code(1, tree.code);
    fs::copy_file(std::string(PULMO_SOURCE_DIR "/") + tree.panelFile,
                  dir + "/pel/" + code + "e.pel");
    std::string palette(2 + 3 * 256, 0);
    palette[1] = (char)255;
    for (int i = 0; i < 3 * 256; i++) palette[2 + i] = (char)(i / 12);
    for (const std::string &name : {std::string("farben1"), std::string("farben2"), code})
      std::ofstream(dir + "/pal/" + name + ".pal", std::ios::binary) << palette;
    std::ofstream(dir + "/fnt/font.fnt", std::ios::binary) << uitest::TinyFontFile();
    BITMAP *picture = create_bitmap_ex(8, tree.pictureW, tree.pictureH);
    for (int y = 0; y < picture->h; y++)
      for (int x = 0; x < picture->w; x++) putpixel(picture, x, y, (x + y) & 255);
    PALETTE pal = {};
    save_bitmap((dir + "/pcx/" + code + ".pcx").c_str(), picture, pal);
    destroy_bitmap(picture);
  }
};
