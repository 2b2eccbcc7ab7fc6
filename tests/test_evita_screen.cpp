// The EVITA-2's screen and indicators in scripted runs of the whole program
// with its real panel: the curve page after a reset, menus opened and values
// changed with the panel's own keys (and what that does to ventilation), the
// time base, the measured-value pages, the lamp test, the minute-volume
// alarm limits, and one picture of the screen per language compared with a
// stored one.
#include <gtest/gtest.h>

#include <allegro.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripted.h"
#include "uitest.h"

namespace {
// The screen of the EVITA-2 on the 800 x 600 screen: the panel (800 x 360)
// stands at the bottom, the screen element at (20, 20) in it.
constexpr int EVITA_SCREEN_X = 20, EVITA_SCREEN_Y = 240 + 20, EVITA_SCREEN_W = 129, EVITA_SCREEN_H = 170;
constexpr int AREA_X = EVITA_SCREEN_X + 16, AREA_Y = EVITA_SCREEN_Y + 27;  // curve area

double Value(const ScriptResult &r, const std::string &name) {
  auto it = r.values.find(name);
  EXPECT_NE(it, r.values.end()) << name << " not printed\n" << r.out << r.err;
  return it == r.values.end() ? NAN : std::atof(it->second.c_str());
}

// Every "name value" line of a name, in order (for values sampled often).
std::vector<double> Series(const ScriptResult &r, const std::string &name) {
  std::vector<double> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(name + " ", 0) == 0) out.push_back(std::atof(line.c_str() + name.size() + 1));
  return out;
}

std::string Repeat(const std::string &line, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += line + "\n";
  return s;
}

BITMAP *LoadPicture(const std::string &file, RGB *pal = nullptr) {
  PALETTE ignored;
  return load_pcx(file.c_str(), pal ? pal : ignored);
}

// The menu keys that open the main menu, go to "ventilation modes", choose
// BIPAP-APRV there and set P high 20, P low 5, T high 3 s and T low 3 s.
const char *const AprvMenuKeys =
    "click Key_Main_page\n"
    "click Key_Menu_down\n"  // ventilation modes
    "click Key_Enter\n"
    "click Key_Menu_down\nclick Key_Menu_down\n"  // BIPAP-APRV
    "click Key_Enter\n"                           // radio group, opens the BIPAP-APRV menu
    "click Key_Menu_down\nclick Key_Enter\n"      // P high 15 -> 20
    "click Key_Menu_up\nclick Key_Menu_up\nclick Key_Menu_up\nclick Key_Menu_up\nclick Key_Menu_up\n"
    "click Key_Enter\n"
    "click Key_Menu_down\nclick Key_Enter\nclick Key_Menu_up\nclick Key_Enter\n"  // P low 4 -> 5
    "click Key_Menu_down\nclick Key_Enter\n"  // T high 2 -> 3
    "click Key_Menu_up\nclick Key_Menu_up\nclick Key_Menu_up\nclick Key_Menu_up\nclick Key_Menu_up\n"
    "click Key_Enter\n"
    "click Key_Menu_down\nclick Key_Enter\n"  // T low 4 -> 3
    "click Key_Menu_down\nclick Key_Menu_down\nclick Key_Menu_down\nclick Key_Menu_down\nclick Key_Menu_down\n"
    "click Key_Enter\n";
}  // namespace

TEST(EvitaScreen, CurvePageAfterAResetWithItsLimitLines) {
  ScriptResult r = RunScript("curvepage",
                             "start e e\nwait 8\n"
                             "print Evita.CurvesPage Evita.ScreenCurve Evita.TimeBase Evita.PixelsPerSecond "
                             "Evita.StatusLine2 LED_Paw LED_Flow Evita.PmaxDrawn\nprint Evita.TiTeLine\n"
                             "dump-screen curvepage.pcx\n"
                             "set Knob_pmax/pinsp 35\nwait 0.5\nprint Evita.PmaxDrawn\ndump-screen pmax35.pcx\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "Evita.CurvesPage"), 1);
  EXPECT_EQ(Value(r, "Evita.ScreenCurve"), 0);
  EXPECT_EQ(Value(r, "Evita.TimeBase"), 2);  // 6 s across, ticks every 2 s
  EXPECT_NEAR(Value(r, "Evita.PixelsPerSecond"), 112.0 / 6, 1e-3);
  EXPECT_EQ(r.values["Evita.StatusLine2"], "CPPV            adult");
  EXPECT_EQ(Value(r, "LED_Paw"), 1);
  EXPECT_EQ(Value(r, "LED_Flow"), 0);
  EXPECT_EQ(Series(r, "Evita.PmaxDrawn"), (std::vector<double>{25, 35}));
  // Ti 2.211 s, Te 5.526 - 2.211 s, truncated to tenths.
  EXPECT_NE(r.out.find("Evita.TiTeLine  Ti:  2.2s Te:  3.3s \n"), std::string::npos) << r.out;
  // CPPV with pmax 25: a dotted line at 25 mbar (y 75 of the curve area),
  // a dashed line 10 mbar above it, across the inner columns.
  uitest::StartHeadless();
  BITMAP *b = LoadPicture("curvepage.pcx");
  ASSERT_TRUE(b);
  int dotted = 0, dashed = 0;
  for (int x = 1; x < 111; x++) {
    dotted += getpixel(b, AREA_X + x, AREA_Y + 75) == 128 + x % 2;
    dashed += getpixel(b, AREA_X + x, AREA_Y + 65) == (x % 4 == 0 ? 128 : 129);
  }
  EXPECT_GE(dotted, 105);
  EXPECT_GE(dashed, 105);
  destroy_bitmap(b);
  // pmax turned to 35: the lines move up 10 px at once, the old dotted line
  // is gone (the curve stays below it).
  b = LoadPicture("pmax35.pcx");
  ASSERT_TRUE(b);
  int moved = 0, left = 0;
  for (int x = 1; x < 111; x++) {
    moved += getpixel(b, AREA_X + x, AREA_Y + 65) == 128 + x % 2;
    left += getpixel(b, AREA_X + x, AREA_Y + 75) == 129;
  }
  EXPECT_GE(moved, 105);
  EXPECT_LE(left, 5);
  destroy_bitmap(b);
}

TEST(EvitaScreen, FlowCurveAndTimeBaseFollowTheKeysAndTheFrequency) {
  ScriptResult r = RunScript("flowcurve",
                             "start e e\nwait 3\nclick Key_Select_screen\nwait 1\n"
                             "print Evita.ScreenCurve LED_Paw LED_Flow\n"
                             "set Knob_Frequency 200\nwait 0.5\nprint Evita.TimeBase\n"
                             "wait 1.5\nprint Evita.TimeBase\nprint Evita.PixelsPerSecond\n"
                             "click Key_Select_screen\nwait 0.5\nprint Evita.ScreenCurve\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<double> curve = Series(r, "Evita.ScreenCurve"), base = Series(r, "Evita.TimeBase");
  ASSERT_EQ(curve.size(), 2u);
  EXPECT_EQ(curve[0], 1);
  EXPECT_EQ(curve[1], 0);
  EXPECT_EQ(Value(r, "LED_Flow"), 1);
  EXPECT_EQ(Value(r, "LED_Paw"), 0);
  // 40 /min: a cycle of 1.5 s, time base 7 (2 s across) one simulated
  // second after the change.
  ASSERT_EQ(base.size(), 2u);
  EXPECT_EQ(base[0], 2);
  EXPECT_EQ(base[1], 7);
  EXPECT_NEAR(Value(r, "Evita.PixelsPerSecond"), 56, 1e-3);
}

// A script opens the main menu, walks to BIPAP-APRV, sets its four values
// with the menu keys and confirms the menu mode: the pressure then swings
// between 20 and 5 mbar, 3 s each.
TEST(EvitaScreen, BipapAprvValuesSetInTheMenuShapeThePressure) {
  std::string script = std::string("start e e\nwait 2\n") + AprvMenuKeys +
                       "print Evita.Radio.Modes Evita.Value.PHigh Evita.Value.PLow Evita.Value.THigh "
                       "Evita.Value.TLow Evita.Value.AprvFrequency Evita.Value.AprvIE Evita.BackDepth\n"
                       "hold Key_Menu_mode 3\nwait 15\n"
                       "print Evita.Mode Evita.Pmax Evita.BasePressure Evita.CyclePeriod Evita.InspTime\n"
                       "dump-curves aprv.dat\n";
  ScriptResult r = RunScript("aprv", script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "Evita.Radio.Modes"), 1);
  EXPECT_EQ(Value(r, "Evita.BackDepth"), 2);  // main menu -> modes -> BIPAP-APRV
  EXPECT_NEAR(Value(r, "Evita.Value.PHigh"), 20, 1e-6);
  EXPECT_NEAR(Value(r, "Evita.Value.PLow"), 5, 1e-6);
  EXPECT_NEAR(Value(r, "Evita.Value.THigh"), 3, 1e-6);
  EXPECT_NEAR(Value(r, "Evita.Value.TLow"), 3, 1e-6);
  EXPECT_NEAR(Value(r, "Evita.Value.AprvFrequency"), 10, 1e-6);
  EXPECT_NEAR(Value(r, "Evita.Value.AprvIE"), 1, 1e-6);
  EXPECT_EQ(Value(r, "Evita.Mode"), 9);
  EXPECT_NEAR(Value(r, "Evita.Pmax"), 20, 1e-4);
  EXPECT_NEAR(Value(r, "Evita.BasePressure"), 5, 1e-4);
  EXPECT_NEAR(Value(r, "Evita.CyclePeriod"), 6, 1e-4);
  EXPECT_NEAR(Value(r, "Evita.InspTime"), 3, 1e-4);
  // The pressure at the ventilator (column 26) over the last 6 s: half the
  // time near 20 mbar, half near 5.
  std::ifstream in("aprv.dat");
  std::vector<std::pair<double, double>> rows;  // time, pressure
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::vector<double> v;
    double x;
    while (s >> x) v.push_back(x);
    if (v.size() > 26 && v[0] > 0) rows.push_back({v[0], v[26]});
  }
  ASSERT_GT(rows.size(), 100u);
  double end = rows.back().first, high = 0, low = 0, top = -100, bottom = 100;
  for (const auto &[t, p] : rows) {
    if (t < end - 6) continue;
    if (p > 12.5) high++;
    else low++;
    top = std::max(top, p);
    bottom = std::min(bottom, p);
  }
  EXPECT_NEAR(high / (high + low), 0.5, 0.08);
  EXPECT_NEAR(top, 20, 1);
  EXPECT_NEAR(bottom, 5, 1);
}

// SIMV counts only the flow trigger: with it on, the patient's own breaths
// start supported or synchronised breaths; switched off in the status menu
// that the SIMV key opens, none does.
TEST(EvitaScreen, FlowTriggerSwitchedInTheMenuDecidesTriggering) {
  auto run = [](bool off) {
    // A patient breathing every 3 s with IMV every 6 s: most of the
    // patient's breaths fall within 5 s of the start of an IMV period, where
    // the flow trigger starts an ASB breath.
    std::string script =
        "start e e\nparam ParSpontaneous 1\nparam ParSpontExpTime 1.5\nwait 1\nhold Key_SIMV 3\nwait 0.2\n";
    if (off) script += "click Key_Menu_down\nclick Key_Enter\nwait 0.2\n";  // the flowtrigger switch
    script += "print Evita.Mode Evita.Menu Evita.FlowTriggerLevel Evita.Flag.FlowTrigger Evita.ImvPeriod\n"
              "wait 30\nprint Evita.LastTriggerTime SimTime\n";
    return RunScript(off ? "simvoff" : "simvon", script);
  };
  ScriptResult on = run(false), off = run(true);
  ASSERT_EQ(on.exitCode, 0) << on.err;
  ASSERT_EQ(off.exitCode, 0) << off.err;
  EXPECT_EQ(Value(on, "Evita.Mode"), 5);
  EXPECT_EQ(Value(on, "Evita.Menu"), 15);  // status SIMV
  EXPECT_EQ(Value(on, "Evita.FlowTriggerLevel"), 5);
  EXPECT_NEAR(Value(on, "Evita.ImvPeriod"), 6, 1e-4);
  EXPECT_EQ(Value(off, "Evita.Flag.FlowTrigger"), 0);
  EXPECT_EQ(Value(off, "Evita.FlowTriggerLevel"), 0);
  EXPECT_GT(Value(on, "Evita.LastTriggerTime"), Value(on, "SimTime") - 8) << "no flow trigger with it on";
  EXPECT_LT(Value(off, "Evita.LastTriggerTime"), Value(off, "SimTime") - 30) << "a flow trigger with it off";
}

TEST(EvitaScreen, MeasuredValuePagesFollowTheirKeys) {
  ScriptResult r = RunScript("measpages",
                             "start e e\nwait 8\nprint Evita.MeasPage Evita.MeasLine1 Evita.MeasLine2\n"
                             "click Key_T,Vt,f,R,C\nwait 0.1\nprint Evita.MeasPage Evita.MeasLine1 LED_Key_T,Vt,f,R,C\n"
                             "click Key_T,Vt,f,R,C\nwait 0.1\nprint Evita.MeasPage Evita.MeasLine1\n"
                             "click Key_Paw\nwait 0.1\nprint Evita.MeasPage\n"
                             "click Key_Menu_select\nwait 0.1\nprint Evita.MeasPage LED_Menu_select LED_Key_Paw "
                             "Evita.MeasLine1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Series(r, "Evita.MeasPage"), (std::vector<double>{0, 1, 5, 0, 3}));
  std::vector<std::string> first;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("Evita.MeasLine1 ", 0) == 0) first.push_back(line.substr(16));
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], "P: Max  Plat PEEP  Mean");
  EXPECT_EQ(first[1], "Temp   VTe   f    R    C");
  EXPECT_EQ(first[2], "Exp. Tidal Volume   [ml]");
  EXPECT_EQ(first[3], first[0]) << "page 3 keeps what was shown";
  // Page 0 of CPPV: peak, plateau, PEEP 3, mean, whole mbar.
  int peak = 0, plateau = 0, peep = 0, mean = 0;
  ASSERT_EQ(sscanf(r.values["Evita.MeasLine2"].c_str(), "%d %d %d %d", &peak, &plateau, &peep, &mean), 4);
  EXPECT_EQ(peep, 3);
  EXPECT_GT(peak, plateau);
  EXPECT_EQ(Value(r, "LED_Menu_select"), 1);
  EXPECT_EQ(Value(r, "LED_Key_Paw"), 0);
}

// While Key_Reset_Check is held past 1.5 s every LED and display lights;
// its release switches the plain key LEDs off and ends freeze.
TEST(EvitaScreen, LampTestAndItsEnd) {
  ScriptResult r = RunScript("lamptest",
                             "start e e\nwait 2\nclick Key_Freeze_screen\nclick Key_Nebulizer\nwait 0.2\n"
                             "print Evita.Freeze LED_Key_Nebulizer LED_pinsp\n"
                             "press Key_Reset_Check\nwait 1\nprint LED_pinsp\nwait 1\n"
                             "print LED_pinsp LED_Key_BIPAP LED_Alarm LED_Alarm_off LED_Menu_select "
                             "Display_MV_upper_alarm_limit Display_Exp._minute_volume\n"
                             "release\nwait 0.2\n"
                             "print LED_pinsp LED_Key_BIPAP LED_Alarm_off LED_Key_Nebulizer Evita.Freeze "
                             "Evita.LampTestRelease Display_MV_upper_alarm_limit\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<double> pinsp = Series(r, "LED_pinsp");
  ASSERT_EQ(pinsp.size(), 4u);
  EXPECT_EQ(pinsp, (std::vector<double>{0, 0, 1, 0}));  // CPPV, held 1 s, held 2 s, released
  EXPECT_EQ(Series(r, "Evita.Freeze"), (std::vector<double>{1, 0}));
  EXPECT_EQ(Series(r, "LED_Key_Nebulizer"), (std::vector<double>{1, 0}));
  EXPECT_EQ(Series(r, "LED_Key_BIPAP"), (std::vector<double>{1, 0}));
  EXPECT_EQ(Series(r, "LED_Alarm_off"), (std::vector<double>{1, 0}));
  EXPECT_EQ(Series(r, "Display_MV_upper_alarm_limit"), (std::vector<double>{88, 12}));
  EXPECT_EQ(Value(r, "LED_Alarm"), 1);
  EXPECT_EQ(Value(r, "LED_Menu_select"), 1);
  EXPECT_EQ(Value(r, "Display_Exp._minute_volume"), 88);
  EXPECT_EQ(Value(r, "Evita.LampTestRelease"), 0);
}

// The upper limit lowered below the measured minute volume: the alarm LED
// blinks. The limits never cross and stay within 0-40 l/min.
TEST(EvitaScreen, MinuteVolumeAlarmAtItsLimits) {
  std::string script = "start e e\nwait 40\nprint MeasMinuteVolumeExp\n" +
                       Repeat("click Key_upper_alarm_limit_down", 14) +
                       "wait 0.1\nprint Evita.MvUpperLimit\n" + Repeat("wait 0.1\nprint LED_Alarm", 16) +
                       "hold Key_lower_alarm_limit_up 8\nprint Evita.MvLowerLimit Evita.MvUpperLimit\n"
                       "hold Key_upper_alarm_limit_up 14\nhold Key_lower_alarm_limit_down 14\n"
                       "print Evita.MvLowerLimit Evita.MvUpperLimit\n" +
                       Repeat("click Key_upper_alarm_limit_down", 3) + "click Key_lower_alarm_limit_up\n"
                       "wait 0.1\nprint Evita.MvLowerLimit Evita.MvUpperLimit Display_MV_lower_alarm_limit\n";
  ScriptResult r = RunScript("mvalarm", script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  double mv = Value(r, "MeasMinuteVolumeExp");
  ASSERT_GT(mv, 4.5) << "the default CPPV breathes more than the lowered limit";
  // 12 -> 11 -> 10 -> 9.5 ... -> 4: steps of 1 above 10, of 0.5 below.
  std::vector<double> upper = Series(r, "Evita.MvUpperLimit"), lower = Series(r, "Evita.MvLowerLimit");
  ASSERT_EQ(upper.size(), 4u);
  EXPECT_DOUBLE_EQ(upper[0], 4);
  std::vector<double> led = Series(r, "LED_Alarm");
  int lit = 0;
  for (double v : led) lit += v != 0;
  EXPECT_GT(lit, 2) << "the alarm LED blinks";
  EXPECT_LT(lit, (int)led.size() - 2) << "the alarm LED blinks";
  // The lower limit rises to one step below the upper one, no further.
  ASSERT_EQ(lower.size(), 3u);
  EXPECT_DOUBLE_EQ(lower[0], 3.5);
  EXPECT_DOUBLE_EQ(upper[1], 4);
  // Held long enough, both reach the ends of their range.
  EXPECT_DOUBLE_EQ(upper[2], 40);
  EXPECT_DOUBLE_EQ(lower[1], 0);
  // From 40: 39, 38, 37; the lower limit 0 -> 0.5, shown with one decimal.
  EXPECT_DOUBLE_EQ(upper[3], 37);
  EXPECT_DOUBLE_EQ(lower[2], 0.5);
  EXPECT_EQ(Value(r, "Display_MV_lower_alarm_limit"), 5);
}

// The screen with the main menu in both languages, compared with stored
// pictures: a changed font, layout or
// colour shows here. A picture that differs is written into the build's
// tests folder (screen-*-actual.pcx) to be looked at.
TEST(EvitaScreen, ScreenPicturesInBothLanguages) {
  uitest::StartHeadless();
  for (char language : {'e', 'g'}) {
    std::string lang(1, language);
    std::string mainPage = language == 'e' ? "Key_Main_page" : "Taste_Hauptseite";
    std::string script = "start e " + lang + "\nwait 1\nclick " + mainPage + "\nwait 0.5\n"
                         "dump-screen menu-" + lang + ".pcx\n";
    ScriptResult r = RunScript("screen-" + lang, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    PALETTE pal;
    BITMAP *actual = LoadPicture("menu-" + lang + ".pcx", pal);
    ASSERT_TRUE(actual);
    BITMAP *crop = create_sub_bitmap(actual, EVITA_SCREEN_X, EVITA_SCREEN_Y, EVITA_SCREEN_W, EVITA_SCREEN_H);
    std::string stored = std::string(PULMO_SOURCE_DIR) + "/tests/fixtures/evitascreen/menu-" + lang + ".pcx";
    BITMAP *expected = LoadPicture(stored);
    int differ = EVITA_SCREEN_W * EVITA_SCREEN_H;
    if (expected && expected->w == EVITA_SCREEN_W && expected->h == EVITA_SCREEN_H) {
      differ = 0;
      for (int y = 0; y < EVITA_SCREEN_H; y++)
        for (int x = 0; x < EVITA_SCREEN_W; x++) differ += getpixel(crop, x, y) != getpixel(expected, x, y);
    }
    // A few pixels may change with a status text; a moved menu, another
    // font or another colour changes hundreds.
    std::string seen = std::string(PULMO_BINARY_DIR) + "/tests/screen-" + lang + "-actual.pcx";
    EXPECT_LE(differ, EVITA_SCREEN_W * EVITA_SCREEN_H / 100) << stored << " differs from " << seen;
    if (differ > EVITA_SCREEN_W * EVITA_SCREEN_H / 100) save_bitmap(seen.c_str(), crop, pal);
    destroy_bitmap(crop);
    if (expected) destroy_bitmap(expected);
    destroy_bitmap(actual);
  }
}

// A value in edit mode follows a held menu key once at the press and after
// 2 s every 0.25 s, up to its maximum; a menu left alone for 30 s gives the
// screen back to the curve page.
TEST(EvitaScreen, MenuKeysRepeatAndAnIdleMenuCloses) {
  ScriptResult r = RunScript("menurepeat",
                             "start e e\nwait 1\nclick Key_BIPAP\nwait 0.2\n"
                             "click Key_Menu_down\nclick Key_Menu_down\nclick Key_Enter\nwait 0.1\n"
                             "print Evita.Menu Evita.EditMode Evita.MenuCursorItem\n"
                             "hold Key_Menu_up 3\nprint Evita.Value.FlowTrigger\n"
                             "hold Key_Menu_up 5\nprint Evita.Value.FlowTrigger Evita.FlowTriggerLevel\n"
                             "click Key_Enter\nwait 29\nprint Evita.CurvesPage\nwait 2\nprint Evita.CurvesPage "
                             "Evita.Mode\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Value(r, "Evita.Menu"), 14);  // status BIPAP
  EXPECT_EQ(Value(r, "Evita.EditMode"), 1);
  EXPECT_EQ(r.values["Evita.MenuCursorItem"], "value 1");
  std::vector<double> level = Series(r, "Evita.Value.FlowTrigger");
  ASSERT_EQ(level.size(), 2u);
  // 5 + 1 at the press + one each at about 2, 2.25, 2.5, 2.75 and 3 s.
  EXPECT_GE(level[0], 10);
  EXPECT_LE(level[0], 11);
  EXPECT_EQ(level[1], 15);
  EXPECT_EQ(Value(r, "Evita.FlowTriggerLevel"), 15);
  EXPECT_EQ(Series(r, "Evita.CurvesPage"), (std::vector<double>{0, 1}));
  EXPECT_EQ(Value(r, "Evita.Mode"), 1) << "a short click previews, it does not change the mode";
}

// Freeze stops the curve at the start of the next breath and keeps it; the
// freeze key again redraws the page and lets it sweep on. The light key
// switches the screen's two colours to the dimmer pair.
TEST(EvitaScreen, FreezeAndLight) {
  ScriptResult r = RunScript("freeze",
                             "start e e\nwait 3\nclick Key_Freeze_screen\nwait 7\n"
                             "print Evita.Frozen LED_Key_Freeze_screen\ndump-screen frozen1.pcx\nwait 2\n"
                             "dump-screen frozen2.pcx\nclick Key_Freeze_screen\nwait 2\n"
                             "print Evita.Frozen LED_Key_Freeze_screen\ndump-screen running.pcx\n"
                             "dump-screen light1.pcx\nclick Key_Light\nwait 0.1\nprint Evita.Light\n"
                             "dump-screen light0.pcx\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Series(r, "Evita.Frozen"), (std::vector<double>{1, 0}));
  EXPECT_EQ(Series(r, "LED_Key_Freeze_screen"), (std::vector<double>{1, 0}));
  EXPECT_EQ(Value(r, "Evita.Light"), 0);
  uitest::StartHeadless();
  // Pixels of the curve area that differ between two pictures.
  auto changed = [](const char *one, const char *two) {
    BITMAP *p = LoadPicture(one), *q = LoadPicture(two);
    int n = 0;
    for (int y = 0; y < 100; y++)
      for (int x = 1; x < 111; x++) n += getpixel(p, AREA_X + x, AREA_Y + y) != getpixel(q, AREA_X + x, AREA_Y + y);
    destroy_bitmap(p);
    destroy_bitmap(q);
    return n;
  };
  EXPECT_EQ(changed("frozen1.pcx", "frozen2.pcx"), 0) << "the frozen curve stands";
  EXPECT_GT(changed("frozen2.pcx", "running.pcx"), 50) << "the curve sweeps on";
  PALETTE bright, normal;
  BITMAP *a = LoadPicture("light1.pcx", bright), *b = LoadPicture("light0.pcx", normal);
  ASSERT_TRUE(a && b);
  destroy_bitmap(a);
  destroy_bitmap(b);
  auto sum = [](const RGB &c) { return c.r + c.g + c.b; };
  EXPECT_GT(sum(bright[129]), sum(normal[129])) << "the bright pair is brighter";
}
