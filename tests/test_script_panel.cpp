// Scripted runs on the fixture panel: the mouse gestures of a script operate
// keys, switches and knobs as a trainee's hand would, through the real main
// loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "panelfixture.h"
#include "scripted.h"
#include "uitest.h"

namespace {
ScriptResult RunOnFixture(const std::string &name, const std::string &script) {
  return RunScript(name, script, "--res " + panelfixture::ResDir());
}

float Value(ScriptResult &r, const std::string &name) {
  EXPECT_TRUE(r.values.count(name)) << name << " not printed";
  return r.values.count(name) ? std::stof(r.values[name]) : -99999.0f;
}
}  // namespace

TEST(ScriptedPanel, EveryKindOfElementOperatedByTheMouse) {
  std::remove("panel-e2e.pcx");
  ScriptResult r = RunOnFixture("panel-e2e",
                                "start 9 e\n"
                                "wait 0.2\n"
                                "press Key_Gas_Change\n"
                                "wait 0.5\n"
                                "print Key_Gas_Change\n"
                                "release\n"
                                "wait 0.1\n"
                                "click Key_Alarm_off\n"
                                "hold Key_exp._Pause_Hold 0.3\n"
                                "click Switch_Infants/Adults\n"
                                "click Switch_Flow_Curve\n"
                                "click Switch_Flow_Curve\n"
                                "drag Knob_PEEP -60\n"
                                "print MouseX MouseY\n"
                                "drag Knob_Mode_of_Ventilation 200\n"
                                "drag Knob_insp._MV 25\n"
                                "click Switch_lock_MV\n"
                                "drag Knob_Breaths/min 30 40\n"
                                "click LED_Power_on\n"
                                "click Digital_Display\n"
                                "click Neon_Display\n"
                                "click Infos\n"
                                "click 400 100\n"
                                "click 100 100\n"
                                "move Knob_insp._MV\n"
                                "drag Knob_insp._MV 25\n"
                                "wait 0.2\n"
                                "print Key_Gas_Change Key_Alarm_off Key_exp._Pause_Hold\n"
                                "print Switch_Infants/Adults Switch_Flow_Curve Switch_lock_MV\n"
                                "print Knob_PEEP Knob_Mode_of_Ventilation Knob_insp._MV MV_Scale\n"
                                "dump-screen panel-e2e.pcx\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Keys are 1 while held and 0 after; switches toggle once per click.
  EXPECT_EQ(r.out.find("Key_Gas_Change 1\n") != std::string::npos, true) << r.out;
  EXPECT_EQ(Value(r, "Key_Gas_Change"), 0);
  EXPECT_EQ(Value(r, "Key_Alarm_off"), 0);
  EXPECT_EQ(Value(r, "Key_exp._Pause_Hold"), 0);
  EXPECT_EQ(Value(r, "Switch_Infants/Adults"), 1);
  EXPECT_EQ(Value(r, "Switch_Flow_Curve"), 0);
  EXPECT_EQ(Value(r, "Switch_lock_MV"), 1);
  // Absolute knobs: the press puts the mouse at the value's place on the
  // screen's width (799 px for the whole range). PEEP, -10 to 50 from 0:
  // x 133, 60 px left is 73 px, -4.52, in steps of 0.5 toward zero -4.5.
  EXPECT_FLOAT_EQ(Value(r, "Knob_PEEP"), -4.5f);
  // Mode, 0 to 7 from 3: x 342 + 200 = 542 px, 4.7; the ventilator then
  // lets the rotary switch settle on a whole position.
  EXPECT_GT(Value(r, "Knob_Mode_of_Ventilation"), 4.6f);
  // The free knob turned 25 steps of 0.002 while unlocked, then was locked:
  // the second drag did nothing. Its drum shows the value in hundredths.
  EXPECT_NEAR(Value(r, "Knob_insp._MV"), 7.5f + 0.05f, 1e-4);
  EXPECT_NEAR(Value(r, "MV_Scale"), 7.55f, 1e-4);
  // After the drag the mouse is back on the knob's centre (456, 185 of the
  // panel, whose top is at 600 - 324).
  EXPECT_EQ(Value(r, "MouseX"), 456);
  EXPECT_EQ(Value(r, "MouseY"), 185 + 276);
  std::ifstream shot("panel-e2e.pcx", std::ios::binary);
  EXPECT_EQ(shot.get(), 10) << "screen dump written";
}

TEST(ScriptedPanel, PanelClickOpensTheMenuAndSimulatedTimeWaits) {
  std::remove("panel-menu.pcx");
  ScriptResult r = RunOnFixture("panel-menu",
                                "start 9 e\n"
                                "wait 0.5\n"
                                "print SimTime RealTime\n"
                                "click Front_Panel\n"  // the ventilator menu
                                "wait 5\n"
                                "dump-screen panel-menu.pcx\n"
                                "key ESC\n"
                                "wait 0.05\n"
                                "print SimTime RealTime\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  float sim[2], real[2];
  ASSERT_EQ(sscanf(r.out.c_str(), "SimTime %f\nRealTime %f\nSimTime %f\nRealTime %f", &sim[0],
                   &real[0], &sim[1], &real[1]),
            4)
      << r.out;
  // Real time ran 5 s and a few polls; simulated time only for the polls
  // outside the menu (at most 1.4 times as fast). Had the 5 s counted, the
  // clock would have dropped them but still caught up 0.2 s at once.
  EXPECT_GT(real[1] - real[0], 5.05f);
  EXPECT_LT(sim[1] - sim[0], 0.15f) << "the 5 s with the menu open must not count";
  // The menu box: opened at the middle of Front_Panel (400, 587), it keeps
  // 10 px from the bottom edge; its frame row is colour 24.
  uitest::StartHeadless();
  PALETTE pal;
  BITMAP *shot = load_pcx("panel-menu.pcx", pal);
  ASSERT_TRUE(shot);
  int frameRow = -1;
  for (int y = 400; y < 600 && frameRow < 0; y++)
    if (getpixel(shot, 390, y) == 24 && getpixel(shot, 440, y) == 24 && getpixel(shot, 389, y) != 24)
      frameRow = y;
  EXPECT_GT(frameRow, 400) << "no menu box on the screen";
  if (frameRow > 0) {
    int bottom = frameRow;
    while (bottom + 1 < 600 && getpixel(shot, 390, bottom + 1) == 24) bottom++;
    EXPECT_EQ(bottom, 600 - 10 - 1) << "10 px kept free below the box";
  }
  destroy_bitmap(shot);
}

TEST(ScriptedPanel, SetAndPrintElementsByName) {
  ScriptResult r = RunOnFixture("panel-set",
                                "start 9 e\n"
                                "set Knob_PEEP 5.25\n"   // quantised to steps of 0.5
                                "set \"Knob PEEP\" 70\n"  // clamped; a blank for '_'
                                "print Knob_PEEP\n"
                                "set Switch_lock_MV 1\n"
                                "print Switch_lock_MV\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "Knob_PEEP"), 50);
  EXPECT_EQ(Value(r, "Switch_lock_MV"), 1);
}

TEST(ScriptedPanel, MistakesNameTheLine) {
  struct Case {
    const char *script, *message;
  };
  const Case cases[] = {
      {"start 9 e\nclick Knob_Nothing\n", "line 2: no element named Knob_Nothing"},
      {"start 9 e\nwait 1\ndrag Knob_PEEP\n", "line 3: drag needs a movement"},
      {"start 9 e\nhold Key_Alarm_off -1\n", "line 2: negative hold"},
      {"start 9 e\nset Knob_PEEP lots\n", "line 2: not a number: lots"},
      {"click Knob_PEEP\n", "line 1: click needs a running ventilator"},
      {"start 9 e\nmove\n", "line 2: move needs an element name or x y"},
  };
  int i = 0;
  for (const Case &c : cases) {
    ScriptResult r = RunOnFixture("panel-error" + std::to_string(i++), c.script);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
