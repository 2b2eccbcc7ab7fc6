// The EVITA-2 panel: a light grey front, 800 x 360, with the dark monitor
// field (screen, measured-value display and their keys), the mode and menu
// keys, the alarm field with its seven-segment displays, and the ten
// setting knobs in a row along the bottom, each with the LED that says
// whether the mode uses it. The tables below are the whole description:
// they draw the picture, cut the frames and write the panel files and
// front texts.
#include "panelE.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "basic.h"
#include "instruments.h"
#include "parts.h"
#include "sheet.h"

namespace {
// Builds the EVITA-2 front in one pass: WritePanel prepares a Build, registers the part styles,
// paints the housing and lets Layout place the four areas of the panel, after which
// WritePanelFiles receives the sheet and the records. Each helper draws a part and stores its text
// record under the number from the Element enum, which follows the order of the name table. The
// setting knobs work in raw values, so a group of inverse conversions finds where a printed number
// belongs on a scale. EvitaKnobMarks uses the same scale tables without drawing anything. The
// picture has 441 rows, 81 more than the panel, for the frames.
constexpr int PANEL_W = 800, PANEL_H = 360, PICTURE_H = 441;
// Length of the name table and of the record list. The assertion after the Element enum ties it to
// the last element number.
constexpr int ELEMENTS = 78;
// The upper fields start at row 8 and so end at 258; the knob field begins at 264. Making them
// taller needs a matching shift in SettingKnobs, where the rows are written as plain numbers.
constexpr int TOP_H = 250;  // the fields above the knobs

// Palette entries with fixed meanings. The program draws the screen and
// the measured-value display in 128 (background) and 129 (text, curves);
// the light key copies the bright pair 130/131 into them.
constexpr int SCREEN_BG = 128, SCREEN_FG = 129, BRIGHT_BG = 130, BRIGHT_FG = 131;
constexpr int POINTER = 248;  // knob pointer line, 249 its outer half
constexpr int INK_BLACK = 250, INK_WHITE = 251, INK_GREY = 252, INK_BLUE = 253;

// Front-text colour codes.
enum { TEXT_BLACK = 1, TEXT_WHITE = 2, TEXT_GREY = 3, TEXT_BLUE = 4 };

// Readout kinds of the info line.
enum {
  RO_NAME = 0, RO_ONOFF = 1, RO_PERCENT = 2, RO_LMIN = 3, RO_PERMIN = 4, RO_RATIO = 5,
  RO_SEC = 6, RO_LITRE = 7, RO_MBAR = 8
};

const Rgba PANEL_TOP = Rgb8(214, 214, 208), PANEL_BOTTOM = Rgb8(196, 196, 190);
const Rgba HOUSING = Rgb8(70, 72, 76);
const Rgba MONITOR = Rgb8(58, 62, 66);
const Rgba INK = Rgb8(24, 26, 30);
const Rgba INK_ON_DARK = Rgb8(232, 234, 230);

// Section tints: modes and menu, alarms, settings.
const Rgba NEUTRAL = Rgb8(200, 200, 196);
const Rgba MODES = Rgb8(120, 146, 176), ALARMS = Rgb8(200, 120, 96), SETTINGS = Rgb8(150, 170, 150);

// Sets the fixed entries and then lays two groups of ramps around the four screen entries, which
// the program changes or draws with at run time and which no ramp may therefore use.
void DesignPalette(Palette &pal) {
  SetColour(pal, SCREEN_BG, Rgb8(6, 22, 12), false);
  SetColour(pal, SCREEN_FG, Rgb8(60, 196, 96), false);
  SetColour(pal, BRIGHT_BG, Rgb8(10, 34, 18), false);
  SetColour(pal, BRIGHT_FG, Rgb8(150, 255, 170), false);
  SetColour(pal, POINTER, Rgb8(246, 246, 240), false);
  SetColour(pal, POINTER + 1, Rgb8(214, 214, 208), false);
  SetColour(pal, INK_BLACK, INK, true);
  SetColour(pal, INK_WHITE, INK_ON_DARK, true);
  SetColour(pal, INK_GREY, Rgb8(96, 98, 104), true);
  SetColour(pal, INK_BLUE, Rgb8(28, 60, 120), true);
  // The first group has 12 + 16 + 14 + 8 + 8 = 58 colours and so ends at 121, short of the screen
  // entries that begin at 128. A further ramp of more than six colours would run into them.
  int next = 64;
  AddRamp(pal, next, Rgb8(8, 8, 10), Rgb8(96, 96, 100), 12);        // knobs, bezels
  AddRamp(pal, next, Rgb8(104, 104, 108), Rgb8(252, 252, 250), 16);  // keys, metal
  AddRamp(pal, next, Rgb8(150, 150, 146), Rgb8(232, 232, 226), 14);  // housing
  AddRamp(pal, next, Scale(MODES, 0.55), Mix(MODES, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Scale(ALARMS, 0.55), Mix(ALARMS, {1, 1, 1, 1}, 0.5), 8);
  // Jumps over 128 to 131. The 41 colours that follow end at 172, well below the pointer and ink
  // entries from 248 on.
  next = 132;
  AddRamp(pal, next, Scale(SETTINGS, 0.55), Mix(SETTINGS, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Rgb8(30, 8, 8), Rgb8(255, 96, 72), 10);         // red LEDs, digits
  AddRamp(pal, next, Rgb8(255, 150, 120), Rgb8(255, 240, 226), 3);
  AddRamp(pal, next, Rgb8(10, 36, 12), Rgb8(110, 255, 120), 8);      // green LEDs
  AddRamp(pal, next, Rgb8(180, 255, 180), Rgb8(236, 255, 230), 2);
  AddRamp(pal, next, Rgb8(44, 36, 8), Rgb8(255, 226, 80), 8);        // yellow LEDs
  AddRamp(pal, next, Rgb8(255, 240, 160), Rgb8(255, 252, 226), 2);
}

// ---- the parts' looks --------------------------------------------------------------

const Rgba KNOB_CAP = Rgb8(52, 54, 58), KNOB_SKIRT = Rgb8(64, 66, 70);
// One look serves all ten setting knobs. The radius of 15 goes with the scale below, which starts
// 2.5 px further out at 17.5.
const KnobLook SETTING_KNOB = {15, 4, 30, 4, KNOB_CAP, KNOB_SKIRT, POINTER, 3, 11};
const ScaleLook SETTING_SCALE = {17.5, 19.5, 21, 23, PIXFONT_SMALL, INK};

const LedLook GREEN_LED = {Rgb8(60, 240, 70), Rgb8(24, 70, 28), 3.0, 5.0};
const LedLook YELLOW_LED = {Rgb8(255, 206, 40), Rgb8(96, 78, 20), 3.0, 5.0};
const LedLook RED_LED = {Rgb8(255, 52, 36), Rgb8(92, 20, 18), 3.0, 5.0};

// ---- the elements ------------------------------------------------------------------

// Element names in the order the model numbers them (0-77); German as the
// German device is labelled.
const Bilingual ElementNames[ELEMENTS] = {
    {"Front_Panel", "Frontplatte"},
    {"Main_Screen", "Bildschirm"},
    {"Measured_values_display", "Meßwertanzeige"},
    {"Key_IPPV", "Taste_IPPV"},
    {"Key_BIPAP", "Taste_BIPAP"},
    {"Key_SIMV", "Taste_SIMV"},
    {"Key_ASB-Spont.", "Taste_ASB-Spont."},
    {"Key_Menu_mode", "Taste_Menü-Beatmungsform"},
    {"Key_Menu_down", "Taste_Menü_abwärts"},
    {"Key_Menu_up", "Taste_Menü_aufwärts"},
    {"Key_Enter", "Taste_Bestätigen"},
    {"Key_Main_page", "Taste_Hauptseite"},
    {"Key_Light", "Taste_Licht"},
    {"Key_O²-monitoring", "Taste_O²-Überwachung"},
    {"Key_upper_alarm_limit_down", "Taste_obere_Alarmgrenze_ab"},
    {"Key_upper_alarm_limit_up", "Taste_obere_Alarmgrenze_auf"},
    {"Key_lower_alarm_limit_down", "Taste_untere_Alarmgrenze_ab"},
    {"Key_lower_alarm_limit_up", "Taste_untere_Alarmgrenze_auf"},
    {"Key_Paw", "Taste_Paw"},
    {"Key_T,Vt,f,R,C", "Taste_T,Vt,f,R,C"},
    {"Key_Spont.", "Taste_Spont."},
    {"Key_Menu_select", "Taste_Menüwahl"},
    {"Key_Reset_Check", "Taste_Reset_Lampentest"},
    {"Key_Alarm_off", "Taste_Alarmton_aus"},
    {"Key_O²-sensor_calibration", "Taste_O²-Sensor-Kalibrierung"},
    {"Key_flow_sensor_zero_adj.", "Taste_Flowsensor-Nullabgleich"},
    {"Key_100√_O²", "Taste_100√_O²"},
    {"Key_man.-Insp.-hold", "Taste_man._Insp.-Halten"},
    {"Key_Freeze_screen", "Taste_Standbild"},
    {"Key_Nebulizer", "Taste_Vernebler"},
    {"Key_Select_screen", "Taste_Kurvenwahl"},
    {"Knob_insp._O²-conc.", "Knopf_insp._O²-Konz."},
    {"Knob_insp._flow", "Knopf_insp._Flow"},
    {"Knob_Frequency", "Knopf_Frequenz"},
    {"Knob_Ti:Te", "Knopf_Ti:Te"},
    {"Knob_Pressure_increase", "Knopf_Druckanstieg"},
    {"Knob_Tidal_volume", "Knopf_Atemhubvolumen"},
    {"Knob_pmax/pinsp", "Knopf_pmax/pinsp"},
    {"Knob_IMV-frequency", "Knopf_IMV-Frequenz"},
    {"Knob_PEEP/CPAP", "Knopf_PEEP/CPAP"},
    {"Knob_Pressure_ASB", "Knopf_Druck_ASB"},
    {"LED_Key_IPPV", "LED_Taste_IPPV"},
    {"LED_Key_BIPAP", "LED_Taste_BIPAP"},
    {"LED_Key_SIMV", "LED_Taste_SIMV"},
    {"LED_Key_ASB-Spont.", "LED_Taste_ASB-Spont."},
    {"LED_Key_Menu_mode", "LED_Taste_Menü-Beatmungsform"},
    {"LED_Assist", "LED_Assist"},
    {"LED_Key_O²-sensor_calibration", "LED_Taste_O²-Sensor-Kalibrierung"},
    {"LED_Key_flow_sensor_zero_adj.", "LED_Taste_Flowsensor-Nullabgleich"},
    {"LED_Key_100√_O²", "LED_Taste_100√_O²"},
    {"LED_Key_man.-Insp.-hold", "LED_Taste_man._Insp.-Halten"},
    {"LED_Key_Freeze_screen", "LED_Taste_Standbild"},
    {"LED_Key_Nebulizer", "LED_Taste_Vernebler"},
    {"LED_Paw", "LED_Paw"},
    {"LED_Flow", "LED_Flow"},
    {"LED_Key_O²-monitoring", "LED_Taste_O²-Überwachung"},
    {"LED_Key_Paw", "LED_Taste_Paw"},
    {"LED_Key_T,Vt,f,R,C", "LED_Taste_T,Vt,f,R,C"},
    {"LED_Key_Spont.", "LED_Taste_Spont."},
    {"LED_Menu_select", "LED_Menüwahl"},
    {"LED_Alarm_off", "LED_Alarmton_aus"},
    {"LED_insp._O²-conc.", "LED_insp._O²-Konz."},
    {"LED_insp._flow", "LED_insp._Flow"},
    {"LED_Frequency", "LED_Frequenz"},
    {"LED_Ti:Te", "LED_Ti:Te"},
    {"LED_Pressure_increase", "LED_Druckanstieg"},
    {"LED_Tidal_volume", "LED_Atemhubvolumen"},
    {"LED_pmax", "LED_pmax"},
    {"LED_pinsp", "LED_pinsp"},
    {"LED_IMV-frequency", "LED_IMV-Frequenz"},
    {"LED_PEEP", "LED_PEEP"},
    {"LED_CPAP", "LED_CPAP"},
    {"LED_Pressure_ASB", "LED_Druck_ASB"},
    {"LED_Alarm", "LED_Alarm"},
    {"Display_O²-Concentration", "Anzeige_O²-Konzentration"},
    {"Display_Exp._minute_volume", "Anzeige_exsp._Minutenvolumen"},
    {"Display_MV_upper_alarm_limit", "Anzeige_MV_obere_Alarmgrenze"},
    {"Display_MV_lower_alarm_limit", "Anzeige_MV_untere_Alarmgrenze"},
};

// Element numbers the layout places.
enum Element {
  // The order is that of ElementNames and of the model's numbering, and the values follow from it.
  // Inserting a name in the middle shifts all later numbers, so both lists must change at the same
  // place.
  FRONT_PANEL = 0, MAIN_SCREEN, MEASURED_VALUES,
  KEY_IPPV, KEY_BIPAP, KEY_SIMV, KEY_ASB, KEY_MENU_MODE,
  KEY_MENU_DOWN, KEY_MENU_UP, KEY_ENTER, KEY_MAIN_PAGE, KEY_LIGHT, KEY_O2_MONITORING,
  KEY_UPPER_DOWN, KEY_UPPER_UP, KEY_LOWER_DOWN, KEY_LOWER_UP,
  KEY_PAW, KEY_TVTFRC, KEY_SPONT, KEY_MENU_SELECT, KEY_RESET_CHECK,
  KEY_ALARM_OFF, KEY_O2_CAL, KEY_FLOW_ZERO, KEY_100_O2, KEY_INSP_HOLD, KEY_FREEZE,
  KEY_NEBULIZER, KEY_SELECT_SCREEN,
  KNOB_O2, KNOB_FLOW, KNOB_FREQUENCY, KNOB_TI_TE, KNOB_RISE, KNOB_VT, KNOB_PMAX, KNOB_IMV,
  KNOB_PEEP, KNOB_ASB,
  LED_IPPV, LED_BIPAP, LED_SIMV, LED_ASB, LED_MENU_MODE, LED_ASSIST,
  LED_O2_CAL, LED_FLOW_ZERO, LED_100_O2, LED_INSP_HOLD, LED_FREEZE, LED_NEBULIZER,
  LED_PAW, LED_FLOW, LED_O2_MONITORING, LED_KEY_PAW, LED_KEY_TVTFRC, LED_KEY_SPONT,
  LED_MENU_SELECT, LED_ALARM_OFF,
  LED_KNOB_O2, LED_KNOB_FLOW, LED_KNOB_FREQUENCY, LED_KNOB_TI_TE, LED_KNOB_RISE, LED_KNOB_VT,
  LED_PMAX, LED_PINSP, LED_KNOB_IMV, LED_PEEP, LED_CPAP, LED_KNOB_ASB,
  LED_ALARM,
  DISPLAY_O2, DISPLAY_MV, DISPLAY_UPPER, DISPLAY_LOWER,
};
// Catches an enum that has become longer or shorter than the table. It does not notice two entries
// that have changed places.
static_assert(DISPLAY_LOWER + 1 == ELEMENTS);

// The panel under construction and the styles every element refers to.
struct Build {
  Sheet sheet;
  // One record per element number. The four area functions together with Layout fill all 78 slots,
  // each once.
  std::vector<std::string> fields = std::vector<std::string>(ELEMENTS);
  // Keeps the number texts that LinearMarks makes, since the marks hold only pointers to them.
  // Adding to the end of a deque leaves the existing strings where they are, which a vector would
  // not promise.
  std::deque<std::string> scaleTexts;
  KnobStyle knob;
  LedStyle green, yellow, red;
  KeyStyle greyKey, modeKey, alarmKey, upKey, downKey, lightKey;
  DigitStyles bigDigits, smallDigits;
};

// The colour comes before the alignment here and the font is last, because most labels on this
// panel change only the colour. A null german is passed where both languages share the text.
void Label(Build &b, int x, int y, const char *english, const char *german = nullptr,
           int colour = TEXT_BLACK, char h = 'z', char v = 'o', int font = 1) {
  AddBilingualLabel(b.sheet, x, y, english, german, font, colour, h, v);
}

void Led(Build &b, int element, const LedStyle &style, int x, int y) {
  // LEDs are read out as on or off, whatever their colour; the style decides only the look and the
  // type number in the record.
  b.fields[element] = PlaceLedElement(b.sheet, style, x, y, RO_ONOFF);
}

void Key(Build &b, int element, const KeyStyle &style, int x, int y) {
  // The 1 is the number of positions: this panel has push keys only and no toggle switches.
  b.fields[element] = PlaceKeyElement(b.sheet, style, x, y, 1, RO_ONOFF);
}

// An area element: a rectangle with a name only.
void Area(Build &b, int element, int x, int y, int w, int h) {
  // The three zeros and the readout kind RO_NAME leave the element with nothing but its rectangle
  // and its name. Nothing is drawn here, so the caller has to paint the same rectangle itself.
  b.fields[element] = Format("A %i %i %i %i 0 0 0 %i", x, y, w, h, RO_NAME);
}

// ---- drawing -------------------------------------------------------------------------

// A panel field lightly tinted by its section's colour, with an engraved
// edge and an optional title.
void Section(Build &b, int x, int y, int w, int h, const Rgba &colour, const char *english,
             const char *german) {
  // The section colour is only a tint of 12 to 14 percent, so neighbouring fields stay close in
  // tone and the black lettering keeps its contrast.
  Rgba top = Mix(PANEL_TOP, colour, 0.12), bottom = Mix(PANEL_BOTTOM, colour, 0.14);
  DrawField(b.sheet, x, y, w, h, 6, top, bottom);
  if (english) Label(b, x + w / 2, y + 4, english, german, TEXT_GREY);
}

// A dark recessed window (screen, display) with a light lower edge.
void Window(Build &b, int x, int y, int w, int h, int index) {
  cairo_t *cr = cairo_create(b.sheet.image);
  // The frame reaches 5 px beyond the given rectangle on every side. The rectangle itself is the
  // usable area, which is why the Area records take the same numbers without any correction.
  RoundedRect(cr, x - 5, y - 5, w + 10, h + 10, 3);
  SetSource(cr, Rgb8(24, 26, 28));
  cairo_fill(cr);
  // A thin white line at 18 percent opacity, half a pixel inside the edge of the frame, so that it
  // falls on pixel centres and reads as a faint highlight.
  RoundedRect(cr, x - 4.5, y - 4.5, w + 9, h + 9, 3);
  SetSource(cr, {1, 1, 1, 0.18});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) {
      BlendPixel(b.sheet.image, x + i, y + j, Rgb8(6, 22, 12));
      // Fixes the palette entry pixel by pixel and does not leave it to colour matching. The light
      // key works by changing entry 128, so a pixel matched to a similar dark entry would stay
      // dark when the screen brightens. The colour blended in just before is the one DesignPalette
      // gives that entry.
      ForceIndex(b.sheet, x + i, y + j, index);
    }
}

void MakeStyles(Build &b) {
  Sheet &s = b.sheet;
  // The numbers in these font lines are SCREEN_FG and SCREEN_BG written out, swapped for inverted
  // text. They do not follow the constants and must be edited with them.
  AddCommonStyles(s, {"f ev06x09n 129 128 x 0     // screen: normal text",
                      "f ev06x09n 128 129 x 0     // screen: inverted",
                      "f evkleinn 129 128 x 0     // screen: small"});
  b.knob = AddKnobStyle(s, SETTING_KNOB, "knob, setting");
  b.bigDigits = AddDigitStyles(s, 14, 24);
  b.smallDigits = AddDigitStyles(s, 10, 17);
  b.green = AddLedStyle(s, GREEN_LED, "green");
  b.yellow = AddLedStyle(s, YELLOW_LED, "yellow");
  b.red = AddLedStyle(s, RED_LED, "red");
  // All small keys share 26 x 16 px, and the layout counts on it: half the width, 13, centres
  // labels and LEDs over a key. Only the mode keys are larger, with 17 as their half width.
  b.greyKey = AddKeyStyle(s, {26, 16, Rgb8(206, 206, 202)}, "key, grey");
  b.modeKey = AddKeyStyle(s, {34, 20, Rgb8(214, 220, 228)}, "key, mode");
  b.alarmKey = AddKeyStyle(s, {26, 16, Rgb8(236, 196, 60), KEY_BELL_OFF}, "key, alarm off");
  b.upKey = AddKeyStyle(s, {26, 16, Rgb8(206, 206, 202), KEY_UP}, "key, up");
  b.downKey = AddKeyStyle(s, {26, 16, Rgb8(206, 206, 202), KEY_DOWN}, "key, down");
  b.lightKey = AddKeyStyle(s, {26, 16, Rgb8(206, 206, 202), KEY_SUN}, "key, light");
}
}  // namespace

// ---- the layout ----------------------------------------------------------------------

namespace {
// Scale positions of the knobs: the raw knob value that gives a setting in
// converted units (the inverse of the model's piecewise conversions).
double Same(double v) { return v; }
// Five straight pieces that meet at their ends, so the scale has no jumps: 8 L/min gives 2 from
// either side, 10 gives 3, 20 gives 5 and 40 gives 7. The ends 6 and 120 L/min give 0 and 11, the
// knob's range. The start value 7 therefore means 40 L/min.
double FlowRaw(double lmin) {
  if (lmin <= 8) return lmin - 6;
  if (lmin <= 10) return (lmin - 4) / 2;
  if (lmin <= 20) return (lmin + 5) / 5;
  if (lmin <= 40) return (lmin + 30) / 10;
  return (lmin + 100) / 20;
}
// The pieces meet at 10/min, which gives 55, and at 20/min, which gives 160. The ends 2 and
// 100/min give 0 and 320. Low rates get far more travel: 10 to 20 takes 105 raw steps, 20 to 30
// only 20.
double FrequencyRaw(double f) {
  if (f <= 10) return (f - 2) * 55 / 8;
  if (f <= 20) return (f - 10) * 21 / 2 + 55;
  return (f - 20) * 2 + 160;
}
// From 0.04 L at 0 to 2 L at 320, with joints at 0.1 L (90) and 1 L (260). Over half of the travel
// lies between 0.1 and 1 L, and 0.5 L comes out at about 166.
double VolumeRaw(double l) {
  if (l <= 0.1) return (l - 0.04) * 1500;
  if (l <= 1) return (l - 0.1) * 170 / 0.9 + 90;
  return (l - 1) * 60 + 260;
}
// Up to 2/min the raw value is the rate itself. The joints are 2 at 2/min, 6 at 10/min and 7 at
// 20/min, and 60/min reaches the end of the range at 9. The knob's start value 6 is thus 10/min.
double ImvRaw(double f) {
  if (f <= 2) return f;
  if (f <= 10) return (f + 2) / 2;
  if (f <= 20) return (f + 50) / 10;
  return (f + 120) / 20;
}
// The slope changes at 10 mbar, which gives 2, and at 40 mbar, which gives 5; 80 mbar gives 7, the
// knob's upper end. When a bound changes, the pieces on both sides must still agree there.
double AsbRaw(double p) {
  if (p <= 10) return p / 5;
  if (p <= 40) return (p + 10) / 10;
  return (p + 60) / 20;
}

// Marks at converted values: labelled ones and plain ticks.
std::vector<ScaleMark> ConvertedMarks(double (*raw)(double), const std::vector<const char *> &labels,
                                      const std::vector<double> &ticks) {
  std::vector<ScaleMark> marks;
  // The printed text is also the value: atof reads it and raw turns it into a knob position, so
  // the flow label 20 lands at 5. The labels must be plain numbers, since atof stops at the first
  // character that does not fit and gives 0 for text without a number.
  for (const char *l : labels) marks.push_back({raw(std::atof(l)), l});
  for (double t : ticks) marks.push_back({raw(t), nullptr});
  return marks;
}

// One row per knob. The range, the step and the start value are raw knob values, while unit and
// name describe the converted quantity that the scale prints.
struct SettingKnob {
  // A knob with -1 must have its own branch in SettingKnobs, because the general branch uses this
  // number directly as an index into the records.
  int element, led;  // the knob's LED; -1 where two LEDs share it
  const char *english, *german;  // name over the knob
  const char *unit;
  double from, to, step, start;
  int readout;
};

// The order is that on the panel from left to right, and the position in the table decides the
// place. The names are null for the pmax and PEEP knobs, where each of the two LEDs carries a name
// of its own.
const SettingKnob Knobs[10] = {
    {KNOB_O2, LED_KNOB_O2, "insp. O2", "insp. O2", "Vol.%", 21, 100, 0.5, 30, RO_PERCENT},
    {KNOB_FLOW, LED_KNOB_FLOW, "insp. Flow", "insp. Flow", "L/min", 0, 11, 0.02, 7, RO_LMIN},
    {KNOB_FREQUENCY, LED_KNOB_FREQUENCY, "Frequency", "Frequenz", "1/min", 0, 320, 1, 64,
     RO_PERMIN},
    {KNOB_TI_TE, LED_KNOB_TI_TE, "Ti:Te", nullptr, "", -5, 5, 0.02, -0.5, RO_RATIO},
    {KNOB_RISE, LED_KNOB_RISE, "Press. incr.", "Druckanstieg", "s", 0, 2, 0.01, 0.5, RO_SEC},
    {KNOB_VT, LED_KNOB_VT, "Tidal vol.", "Atemhubvol.", "L", 0, 320, 1, 190, RO_LITRE},
    {KNOB_PMAX, -1, nullptr, nullptr, "mbar", 0, 100, 0.5, 25, RO_MBAR},
    {KNOB_IMV, LED_KNOB_IMV, "IMV freq.", "IMV-Frequenz", "1/min", 0, 9, 0.02, 6, RO_PERMIN},
    {KNOB_PEEP, -1, nullptr, nullptr, "mbar", 0, 35, 0.5, 3, RO_MBAR},
    {KNOB_ASB, LED_KNOB_ASB, "Press. ASB", "Druck ASB", "mbar", 0, 7, 0.02, 0, RO_MBAR},
};

// Picks the scale of one knob, with all mark values in raw units. Only LinearMarks adds to
// b.scaleTexts; the other marks point to string literals. An element that is not a setting knob
// gets an empty scale.
std::vector<ScaleMark> KnobMarks(Build &b, int element) {
  std::deque<std::string> &t = b.scaleTexts;
  switch (element) {
    case KNOB_O2: return ConvertedMarks(Same, {"21", "40", "60", "80", "100"}, {30, 50, 70, 90});
    // The labels are in L/min and land unevenly: 6, 10, 20, 40, 80 and 120 become 0, 3, 5, 7, 9
    // and 11.
    case KNOB_FLOW: return ConvertedMarks(FlowRaw, {"6", "10", "20", "40", "80", "120"}, {8, 15, 30, 60, 100});
    case KNOB_FREQUENCY:
      return ConvertedMarks(FrequencyRaw, {"2", "10", "20", "40", "60", "100"}, {5, 15, 30, 50, 80});
    case KNOB_TI_TE: {
      // Ratios are not plain numbers, so they cannot go through ConvertedMarks and their raw
      // values are written out. The larger part of the ratio is the distance from the middle plus
      // 1: -2 is 1:3 and 5 is 6:1.
      std::vector<ScaleMark> m = {{-5, "1:6"}, {-2, "1:3"}, {0, "1:1"}, {2, "3:1"}, {5, "6:1"}};
      for (int r : {-4, -3, -1, 1, 3, 4}) m.push_back({static_cast<double>(r), nullptr});
      return m;
    }
    // Where the raw value is already the setting, the scale is even and the numbers are made by
    // LinearMarks: a tick every 0.25 s, a number every 0.5 s.
    case KNOB_RISE: return LinearMarks(0, 2, 0.25, 0.5, t);
    case KNOB_VT:
      return ConvertedMarks(VolumeRaw, {"0.04", "0.2", "0.5", "1", "2"}, {0.1, 0.3, 0.4, 0.6, 0.7, 0.8, 0.9, 1.5});
    case KNOB_PMAX: return LinearMarks(0, 100, 10, 20, t);
    case KNOB_IMV: return ConvertedMarks(ImvRaw, {"0.5", "2", "5", "10", "20", "60"}, {1, 40});
    case KNOB_PEEP: return LinearMarks(0, 35, 5, 10, t);
    case KNOB_ASB: return ConvertedMarks(AsbRaw, {"0", "10", "20", "40", "80"}, {5, 30, 60});
  }
  return {};
}

// A key with its LED to the left and its name to the right; (x, y) is the
// key's top left corner.
void KeyWithLed(Build &b, int key, int led, const LedStyle &ledStyle, int x, int y,
                const char *english, const char *german, int colour = TEXT_BLACK) {
  // The LED sits 8 px to the left of the key and 8 px down, half the key's height. The label
  // starts at 31, which is the key's width of 26 plus a gap of 5.
  Led(b, led, ledStyle, x - 8, y + 8);
  Key(b, key, b.greyKey, x, y);
  Label(b, x + 31, y + 5, english, german, colour, 'l');
}

// The monitor field: screen, measured values and their keys.
void Monitor(Build &b) {
  Sheet &s = b.sheet;
  DrawField(s, 8, 8, 238, TOP_H, 6, Mix(MONITOR, {1, 1, 1, 1}, 0.08), MONITOR);
  // Window paints the rectangle and Area records it for the program, so both calls must get the
  // same numbers. The display below follows the same pattern.
  Window(b, 20, 20, 129, 170, SCREEN_BG);
  Area(b, MAIN_SCREEN, 20, 20, 129, 170);
  Window(b, 20, 202, 146, 20, SCREEN_BG);
  Area(b, MEASURED_VALUES, 20, 202, 146, 20);
  // Keys of the measured-value pages under the display.
  struct PageKey {
    int key, led;
    const char *english, *german;
  };
  const PageKey pages[4] = {{KEY_PAW, LED_KEY_PAW, "Paw", nullptr},
                            {KEY_TVTFRC, LED_KEY_TVTFRC, "T,Vt,f,R,C", nullptr},
                            {KEY_SPONT, LED_KEY_SPONT, "Spont.", nullptr},
                            {KEY_MENU_SELECT, LED_MENU_SELECT, "Menu", "Menü"}};
  for (int i = 0; i < 4; i++) {
    // Each page takes 56 px: the LED at 5, the key from 13 to 39 and the name centred under it at
    // 26. The fourth key thus ends at 225, inside the field's edge at 246.
    int x = 18 + i * 56;
    Led(b, pages[i].led, b.green, x + 5, 239);
    Key(b, pages[i].key, b.greyKey, x + 13, 231);
    Label(b, x + 26, 249, pages[i].english, pages[i].german, TEXT_WHITE);
  }
  // Screen keys beside the screen.
  Label(b, 202, 22, "Light", "Licht", TEXT_WHITE);
  Key(b, KEY_LIGHT, b.lightKey, 189, 31);
  Label(b, 202, 70, "Curve", "Kurve", TEXT_WHITE);
  Key(b, KEY_SELECT_SCREEN, b.greyKey, 189, 79);
  Led(b, LED_PAW, b.green, 176, 105);
  Label(b, 184, 102, "Paw", nullptr, TEXT_WHITE, 'l');
  Led(b, LED_FLOW, b.green, 207, 105);
  Label(b, 215, 102, "Flow", nullptr, TEXT_WHITE, 'l');
  Label(b, 202, 136, "Freeze", "Standbild", TEXT_WHITE);
  Key(b, KEY_FREEZE, b.greyKey, 189, 145);
  Led(b, LED_FREEZE, b.yellow, 226, 153);
}

// Mode keys, menu keys and the service keys.
void Modes(Build &b) {
  Section(b, 252, 8, 226, TOP_H, MODES, "VENTILATION MODE", "BEATMUNGSFORM");
  struct ModeKey {
    int key, led;
    const char *english, *german;
  };
  const ModeKey modes[5] = {{KEY_IPPV, LED_IPPV, "IPPV", nullptr},
                            {KEY_BIPAP, LED_BIPAP, "BIPAP", nullptr},
                            {KEY_SIMV, LED_SIMV, "SIMV", nullptr},
                            {KEY_ASB, LED_ASB, "ASB/Spont.", nullptr},
                            {KEY_MENU_MODE, LED_MENU_MODE, "Menu", "Menü"}};
  for (int i = 0; i < 5; i++) {
    // The keys are 34 px wide and 42 apart, so 8 px stay free between them. Adding 17 gives the
    // middle of a key, where its LED and its name are centred.
    int x = 263 + i * 42;
    Led(b, modes[i].led, b.green, x + 17, 32);
    Key(b, modes[i].key, b.modeKey, x, 40);
    Label(b, x + 17, 63, modes[i].english, modes[i].german);
  }
  Led(b, LED_ASSIST, b.yellow, 280, 82);
  Label(b, 288, 79, "Assist", nullptr, TEXT_BLACK, 'l');

  Section(b, 260, 98, 210, 64, MODES, "MENU", "MENÜ");
  struct MenuKey {
    int key;
    const char *english, *german;
  };
  const MenuKey menu[4] = {{KEY_MENU_UP, "up", "auf"},
                           {KEY_MENU_DOWN, "down", "ab"},
                           {KEY_ENTER, "Enter", "Bestät."},
                           {KEY_MAIN_PAGE, "Main page", "Hauptseite"}};
  // Runs parallel to the menu table above: the first two keys carry arrows, the others are plain.
  // Reordering one list without the other would put an arrow on the wrong key.
  const KeyStyle *menuStyles[4] = {&b.upKey, &b.downKey, &b.greyKey, &b.greyKey};
  for (int i = 0; i < 4; i++) {
    int x = 274 + i * 48;
    Key(b, menu[i].key, *menuStyles[i], x, 118);
    Label(b, x + 13, 138, menu[i].english, menu[i].german);
  }

  struct ServiceKey {
    int key, led;
    const char *english1, *english2, *german1, *german2;
  };
  const ServiceKey service[3] = {
      {KEY_FLOW_ZERO, LED_FLOW_ZERO, "Flow sensor", "zero", "Flowsensor", "Nullabgleich"},
      {KEY_INSP_HOLD, LED_INSP_HOLD, "man. Insp.", "hold", "man. Insp.", "halten"},
      {KEY_NEBULIZER, LED_NEBULIZER, "Nebulizer", nullptr, "Medikamenten-", "vernebler"},
  };
  for (int i = 0; i < 3; i++) {
    // Here x is the middle of the key, not its left edge as in the two loops above, so the key
    // itself is placed 13 px to the left.
    int x = 295 + i * 70;
    Led(b, service[i].led, b.yellow, x, 186);
    Key(b, service[i].key, b.greyKey, x - 13, 194);
    Label(b, x, 213, service[i].english1, service[i].german1);
    // The second line may exist in one language only. Nebulizer fits on one line while the German
    // word is divided over two, so in that case the lower half is added as a German label alone.
    if (service[i].english2) Label(b, x, 221, service[i].english2, service[i].german2);
    else AddLabel(b.sheet, 'g', x, 221, TEXT_BLACK, 1, 'z', 'o', service[i].german2);
  }
}

// Oxygen and minute volume displays, the alarm limits and alarm keys.
void Alarms(Build &b) {
  // This field is only the ground for the three smaller ones that follow, so it has to be painted
  // before them. With null titles Section writes no heading.
  Section(b, 484, 8, 308, TOP_H, NEUTRAL, nullptr, nullptr);
  // O2 concentration with its keys.
  Section(b, 490, 14, 120, 148, NEUTRAL, nullptr, nullptr);
  Label(b, 550, 22, "insp. O2 Vol.%", nullptr);
  // Three large digits for values from 0 to 999, read out in percent. PlaceDigitRow draws the
  // display and returns its record, so position and range are stated once.
  b.fields[DISPLAY_O2] = PlaceDigitRow(b.sheet, b.bigDigits, 523, 36, 3, 0, 999, RO_PERCENT);
  KeyWithLed(b, KEY_O2_MONITORING, LED_O2_MONITORING, b.yellow, 508, 80, "O2 monit.",
             "O2-Überw.");
  KeyWithLed(b, KEY_O2_CAL, LED_O2_CAL, b.yellow, 508, 106, "O2 calibr.", "O2-Kalibr.");
  KeyWithLed(b, KEY_100_O2, LED_100_O2, b.yellow, 508, 132, "100 % O2", nullptr);
  // Expired minute volume with its alarm limits.
  Section(b, 616, 14, 170, 148, NEUTRAL, nullptr, nullptr);
  Label(b, 701, 22, "exp. MV L/min", "exsp. AMV L/min");
  // Same digits as the oxygen display, but the info line gives only the name, as it does for the
  // two limit displays.
  b.fields[DISPLAY_MV] = PlaceDigitRow(b.sheet, b.bigDigits, 674, 36, 3, 0, 999, RO_NAME);
  Led(b, LED_ALARM, b.red, 756, 44);
  Label(b, 756, 53, "Alarm", nullptr);
  Label(b, 701, 74, "MV alarm limits", "AMV-Alarmgrenzen");
  // The limits have two small digits each and so end at 99. Their keys stand to the right with
  // down before up, the reverse of the menu keys.
  b.fields[DISPLAY_UPPER] = PlaceDigitRow(b.sheet, b.smallDigits, 662, 88, 2, 0, 99, RO_NAME);
  Label(b, 654, 92, "upper", "obere", TEXT_BLACK, 'r');
  Key(b, KEY_UPPER_DOWN, b.downKey, 702, 88);
  Key(b, KEY_UPPER_UP, b.upKey, 734, 88);
  b.fields[DISPLAY_LOWER] = PlaceDigitRow(b.sheet, b.smallDigits, 662, 118, 2, 0, 99, RO_NAME);
  Label(b, 654, 122, "lower", "untere", TEXT_BLACK, 'r');
  Key(b, KEY_LOWER_DOWN, b.downKey, 702, 118);
  Key(b, KEY_LOWER_UP, b.upKey, 734, 118);
  // Alarm off, reset and lamp test.
  Section(b, 490, 168, 210, 78, ALARMS, "ALARM", nullptr);
  Label(b, 545, 186, "Alarm off", "Alarmton aus");
  Key(b, KEY_ALARM_OFF, b.alarmKey, 532, 196);
  Led(b, LED_ALARM_OFF, b.yellow, 568, 204);
  Label(b, 645, 186, "Reset/Check", "Reset/Test");
  Key(b, KEY_RESET_CHECK, b.greyKey, 632, 196);
  Label(b, 645, 216, "hold: lamp test", "halten: Lampentest", TEXT_GREY);
  Label(b, 784, 226, "EVITA 2", nullptr, TEXT_GREY, 'r', 'o', 3);
}

// The ten setting knobs along the bottom, each with its LED(s).
void SettingKnobs(Build &b) {
  Section(b, 8, 264, 784, 90, SETTINGS, nullptr, nullptr);
  for (int i = 0; i < 10; i++) {
    const SettingKnob &k = Knobs[i];
    // The knobs are 78 px apart, so the centres run from 48 to 48 + 9 * 78 = 750 and the outer
    // scales stay inside the field, which spans 8 to 792.
    int cx = 48 + i * 78, ledY = 276, cy = 322;
    // Two knobs serve two settings each, and one LED per setting shows which of them applies. The
    // pair stands 14 px to either side of the centre and replaces the knob's own name.
    if (k.element == KNOB_PMAX) {
      Led(b, LED_PMAX, b.green, cx - 14, ledY);
      Label(b, cx - 14, ledY + 7, "pmax", nullptr);
      Led(b, LED_PINSP, b.green, cx + 14, ledY);
      Label(b, cx + 14, ledY + 7, "pinsp", nullptr);
    } else if (k.element == KNOB_PEEP) {
      Led(b, LED_PEEP, b.green, cx - 14, ledY);
      Label(b, cx - 14, ledY + 7, "PEEP", nullptr);
      Led(b, LED_CPAP, b.green, cx + 14, ledY);
      Label(b, cx + 14, ledY + 7, "CPAP", nullptr);
    } else {
      Led(b, k.led, b.green, cx, ledY);
      Label(b, cx, ledY + 7, k.english, k.german);
    }
    // Taking the middle as the mean makes the scale even in raw values. All unevenness in the
    // printed numbers comes from the conversions behind KnobMarks.
    double mean = (k.from + k.to) / 2;
    b.fields[k.element] = PlaceKnobElement(
        b.sheet, {&b.knob, &SETTING_SCALE, cx, cy, 225, -45, k.from, mean, k.to, k.step, k.start,
                  k.readout},
        KnobMarks(b, k.element));
    // Ti:Te has an empty unit and gets no text. The test reads the first character, so the unit in
    // the table may be empty but not null.
    if (*k.unit) Label(b, cx, cy + 22, k.unit, nullptr, TEXT_GREY);
  }
}

// The areas do not overlap, and each function paints its own background before its parts. Element
// 0 covers the whole panel and gives a name to places without a part.
void Layout(Build &b) {
  b.fields[FRONT_PANEL] = Format("A 0 0 %i %i 0 0 0 %i", PANEL_W, PANEL_H, RO_NAME);
  Monitor(b);
  Modes(b);
  Alarms(b);
  SettingKnobs(b);
}
}  // namespace

// Lists the printed numbers of all ten scales as element, raw knob value and text, for example the
// flow knob with 5 and 20. Plain ticks have no text and are left out. Nothing is drawn: the Build
// serves KnobMarks only as a place for its number texts, and no sheet or style is set up.
std::vector<PrintedMark> EvitaKnobMarks() {
  Build b;
  std::vector<PrintedMark> out;
  for (const SettingKnob &k : Knobs)
    for (const ScaleMark &m : KnobMarks(b, k.element))
      if (m.label) out.push_back({k.element, m.value, m.label});
  return out;
}

namespace {
// The registry's code of the EVITA-2: its files are named by it.
constexpr char CODE = 'e';
// DesignPalette is passed as a function here and is called nowhere else in this source.
const PanelFiles Files = {CODE, "EVITA-2", "EVITA-2", DesignPalette};

// The order is fixed: the sheet first, then the styles whose type numbers the records quote, then
// the housing, over which Layout paints its fields. The result and any failure text come from
// WritePanelFiles.
bool WritePanel(const std::string &resDir, std::string &failure) {
  Build b;
  InitSheet(b.sheet, PANEL_W, PICTURE_H, PANEL_W, PANEL_H);
  // Translates the four text codes into the ink entries 250 to 253 that DesignPalette fills. Code
  // 3 is grey here, so the codes have a meaning only within one panel.
  b.sheet.colourCodes = {{TEXT_BLACK, INK_BLACK}, {TEXT_WHITE, INK_WHITE},
                         {TEXT_GREY, INK_GREY}, {TEXT_BLUE, INK_BLUE}};
  MakeStyles(b);
  DrawHousing(b.sheet, HOUSING, 2, 9, PANEL_TOP, PANEL_BOTTOM);
  Layout(b);
  return WritePanelFiles(b.sheet, b.fields, ElementNames, Files, resDir, failure);
}
}  // namespace

// The extern gives the constant a name that other sources can link to; a plain const at namespace
// scope would stay local.
extern const PanelArt Evita2Art = {CODE, WritePanel};
