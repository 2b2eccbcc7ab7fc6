// The shipped teaching-text chapters in scripted runs: a right click on an
// element of a panel opens the element's own page, in either language. The
// sample covers each kind of element (keys, knobs, spring switches, LEDs,
// displays, bar graphs), names with the code-page characters ² (0xFD) and
// ü (0x81), and elements that share a page with others.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "scripted.h"

namespace {

struct Chapter {
  const char *start;                  // script line choosing ventilator and language
  std::vector<std::string> elements;  // names as the panel file writes them
};

// Right-clicks every element of the chapter in one run; returns the pages
// opened (CurrentAnchor) and whether each was shown from its first line.
std::vector<std::string> OpenedPages(const std::string &name, const Chapter &c,
                                     std::vector<int> &tops) {
  std::string script = std::string(c.start) + "wait 0.3\n";
  for (const std::string &e : c.elements) script += "rclick " + e + "\nwait 0.1\nprint CurrentAnchor TextTop\n";
  ScriptResult r = RunScript(name, script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> pages;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("CurrentAnchor ", 0) == 0) pages.push_back(line.substr(14));
    if (line.rfind("TextTop ", 0) == 0) tops.push_back(std::stoi(line.substr(8)));
  }
  return pages;
}

}  // namespace

TEST(Chapters, RightClickOnServo300ElementsOpensTheirOwnPagesInEitherLanguage) {
  const Chapter chapters[] = {
      {"start 3 e\n",
       {"Knob_Volume", "Key_Pressure_Reg.,_Volume_Control", "LED_Alarm_Apnea",
        "Knob_O\xFD-Breath", "Display_Alarms_and_Messages", "Bar_disp._volume_0-20_l_(right)",
        "Knob_Trig._sensitivity", "LED_Info_Technical", "Key_Apnea", "Knob_Automode",
        "LED_Neonate_1/10", "Display_End_exp._pressure", "Knob_Ventilation_mode",
        "LED_set_Pause_time", "Bar_disp._pressure_insp."}},
      {"start 3 g\n",
       {"Knopf_Volumen", "Taste_Druckreg._Volumenkontrolle", "LED_Alarm_Apnoe",
        "Schalter_O\xFD-Atemz\x81ge/Startatemzug", "Anzeige_Alarme_und_Meldungen",
        "Balken_Volumen_0-20_l_(rechts)", "Knopf_Triggerempfindlichkeit",
        "LED_Info_Technischer_Fehler", "Taste_Apnoe", "Schalter_Automode",
        "LED_Automode_Unterst\x81tzung", "Anzeige_endexsp._Druck", "Knopf_Beatmungsform",
        "LED_Einst._Pausenzeit", "Balken_Druck_insp."}},
  };
  for (const Chapter &c : chapters) {
    std::vector<int> tops;
    std::vector<std::string> pages = OpenedPages("chapter300", c, tops);
    ASSERT_EQ(pages.size(), c.elements.size()) << c.start;
    ASSERT_EQ(tops.size(), c.elements.size()) << c.start;
    for (size_t i = 0; i < pages.size(); i++) {
      std::string anchor = c.elements[i];
      std::replace(anchor.begin(), anchor.end(), '_', ' ');
      EXPECT_EQ(pages[i], anchor) << c.start;
      // Shown from the first line of its page (pages are 19 lines apart).
      EXPECT_EQ(tops[i] % 19, 0) << anchor;
    }
  }
}

TEST(Chapters, RightClickOnEvitaElementsOpensTheirOwnPagesInEitherLanguage) {
  const Chapter chapters[] = {
      {"start e e\n",
       {"Key_IPPV", "Key_BIPAP", "Key_Reset_Check", "Key_O\xFD-sensor_calibration",
        "Knob_PEEP/CPAP", "Knob_Pressure_ASB", "LED_Key_SIMV", "LED_CPAP", "LED_Alarm",
        "Display_Exp._minute_volume", "Display_MV_lower_alarm_limit", "Main_Screen"}},
      {"start e g\n",
       {"Taste_IPPV", "Taste_BIPAP", "Taste_Reset_Lampentest", "Taste_O\xFD-Sensor-Kalibrierung",
        "Knopf_PEEP/CPAP", "Knopf_Druck_ASB", "LED_Taste_SIMV", "LED_CPAP", "LED_Alarm",
        "Anzeige_exsp._Minutenvolumen", "Anzeige_MV_untere_Alarmgrenze", "Bildschirm"}},
  };
  for (const Chapter &c : chapters) {
    std::vector<int> tops;
    std::vector<std::string> pages = OpenedPages("chapterE", c, tops);
    ASSERT_EQ(pages.size(), c.elements.size()) << c.start;
    for (size_t i = 0; i < pages.size(); i++) {
      std::string anchor = c.elements[i];
      std::replace(anchor.begin(), anchor.end(), '_', ' ');
      EXPECT_EQ(pages[i], anchor) << c.start;
    }
  }
}
