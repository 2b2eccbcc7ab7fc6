// The Servo Ventilator 300 panel: 511 x 640, upright, the sprite frames in
// the picture's right-hand 176 columns. Monitoring on top (airway pressure
// and expired minute volume as LED bar graphs with their displays, the
// alarm field with the message display), below it the settings in
// colour-coded fields: patient range and pressures, the mode selector with
// the lever switches, the respiratory pattern with the free-turning volume
// knob, the O2 concentration. The tables and calls below are the whole
// description: they draw the picture, cut the frames and write the panel
// files and front texts.
#include "panel3.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "basic.h"
#include "instruments.h"
#include "parts.h"
#include "sheet.h"

namespace {
constexpr int PANEL_W = 511, PANEL_H = 640, PICTURE_W = 688, PICTURE_H = 640;
// Sizes both ElementNames and Build::fields, which share one numbering. A new element needs a
// name, a number in the enum below and this count raised together.
constexpr int ELEMENTS = 107;

// Palette entries the program draws with itself.
constexpr int BAR_UNLIT = 94;   // unlit bar segment
// DesignPalette fills six entries from here, so the glass index is the lit index plus 5. The font
// styles in MakeStyles pass both ends of that range.
constexpr int GREEN_LIT = 124;  // lit bar segment; green glow 124 (lit) .. 129 (dark glass)
constexpr int GREEN_GLASS = 129;
constexpr int YELLOW_LIT = 130; // bar colour of "art" 2 between 60 and 80
constexpr int RED_LIT = 136;    // red glow 136 (lit) .. 141 (dark glass)
constexpr int RED_GLASS = 141;
constexpr int POINTER = 248;    // knob pointer line, 249 its outer half
constexpr int INK_BLACK = 250, INK_WHITE = 251, INK_RED = 252, INK_BLUE = 253;

// Front-text colour codes.
enum { TEXT_BLACK = 1, TEXT_WHITE = 2, TEXT_RED = 3, TEXT_BLUE = 4 };

// Readout kinds of the info line.
enum { RO_NAME = 0, RO_ONOFF = 1, RO_PERCENT = 2, RO_LMIN = 3, RO_PERMIN = 4, RO_MBAR = 8 };

const Rgba HOUSING = Rgb8(58, 62, 70);
const Rgba PANEL_TOP = Rgb8(226, 226, 220), PANEL_BOTTOM = Rgb8(208, 208, 202);
const Rgba INK = Rgb8(22, 22, 26);

// Field colours: monitoring, pressure, pattern, volume, alarms, mode, O2.
const Rgba MONITOR = Rgb8(70, 74, 82), PRESSURE = Rgb8(96, 138, 196),
           PATTERN = Rgb8(112, 168, 118), VOLUME = Rgb8(226, 186, 76),
           ALARM = Rgb8(210, 92, 72), MODE = Rgb8(84, 88, 98), OXYGEN = Rgb8(232, 232, 228);

// Sets the entries with fixed indexes first, then the colour ramps. WritePanelFiles receives this
// function through Files.
void DesignPalette(Palette &pal) {
  SetColour(pal, BAR_UNLIT, Rgb8(30, 44, 32), false);
  for (int i = 0; i < 6; i++) {  // glow gradients, lit to dark glass
    // t goes from 0 at the lit end to 1 at the dark glass in steps of 0.2. The exponent 0.8
    // darkens the first steps faster: the entry after the lit one is already mixed 28 percent
    // toward the glass.
    double t = i / 5.0;
    SetColour(pal, GREEN_LIT + i, Mix(Rgb8(150, 255, 120), Rgb8(8, 22, 10), std::pow(t, 0.8)), false);
    SetColour(pal, RED_LIT + i, Mix(Rgb8(255, 120, 64), Rgb8(30, 6, 4), std::pow(t, 0.8)), false);
  }
  SetColour(pal, YELLOW_LIT, Rgb8(255, 214, 60), false);
  SetColour(pal, POINTER, Rgb8(246, 246, 240), false);
  SetColour(pal, POINTER + 1, Rgb8(214, 214, 208), false);
  SetColour(pal, INK_BLACK, INK, true);
  SetColour(pal, INK_WHITE, Rgb8(250, 250, 246), true);
  SetColour(pal, INK_RED, Rgb8(176, 28, 24), true);
  SetColour(pal, INK_BLUE, Rgb8(24, 52, 120), true);
  // The ramps ask for 105 colours counting on from 64, a stretch that also holds the fixed entries
  // 94, 124-130 and 136-141. Keep the calls that set those before the ramps.
  int next = 64;
  AddRamp(pal, next, Rgb8(8, 8, 10), Rgb8(96, 96, 100), 12);        // knobs, bezels
  AddRamp(pal, next, Rgb8(104, 104, 108), Rgb8(252, 252, 250), 16);  // metal, plates
  AddRamp(pal, next, Rgb8(150, 150, 144), Rgb8(240, 240, 234), 14);  // panel
  AddRamp(pal, next, Scale(VOLUME, 0.55), Mix(VOLUME, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Scale(PRESSURE, 0.5), Mix(PRESSURE, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Scale(PATTERN, 0.5), Mix(PATTERN, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Scale(ALARM, 0.55), Mix(ALARM, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Rgb8(30, 8, 8), Rgb8(255, 96, 72), 8);         // red LEDs
  AddRamp(pal, next, Rgb8(255, 150, 120), Rgb8(255, 240, 226), 3);
  AddRamp(pal, next, Rgb8(10, 36, 12), Rgb8(110, 255, 120), 8);     // green LEDs
  AddRamp(pal, next, Rgb8(180, 255, 180), Rgb8(236, 255, 230), 2);
  AddRamp(pal, next, Rgb8(44, 36, 8), Rgb8(255, 226, 80), 8);       // yellow LEDs
  AddRamp(pal, next, Rgb8(255, 240, 160), Rgb8(255, 252, 226), 2);
}

// ---- the parts' looks ------------------------------------------------------------

const Rgba KNOB_CAP = Rgb8(50, 52, 56), KNOB_SKIRT = Rgb8(62, 64, 68);
const KnobLook SMALL_KNOB = {10, 3, 24, 4, KNOB_CAP, KNOB_SKIRT, POINTER, 2, 7};
const KnobLook MEDIUM_KNOB = {11, 3, 26, 4, KNOB_CAP, KNOB_SKIRT, POINTER, 2, 8};
const KnobLook LARGE_KNOB = {16, 4, 32, 4, KNOB_CAP, KNOB_SKIRT, POINTER, 3, 12};
// The pointer fields are 0 because this knob has no pointer line; Pattern passes false for it to
// PlaceKnob and its graduated cap shows the turning instead.
const KnobLook VOLUME_KNOB = {20, 4, 40, 6, KNOB_CAP, KNOB_SKIRT, 0, 0, 0};

const ScaleLook SMALL_SCALE = {12.5, 14.5, 15.5, 17.5, PIXFONT_SMALL, INK};
const ScaleLook MEDIUM_SCALE = {13.5, 15.5, 16.5, 18.5, PIXFONT_SMALL, INK};

const LedLook RED_LED = {Rgb8(255, 52, 36), Rgb8(92, 20, 18), 3.0, 5.0};
const LedLook GREEN_LED = {Rgb8(60, 240, 70), Rgb8(24, 70, 28), 3.0, 5.0};
const LedLook YELLOW_LED = {Rgb8(255, 206, 40), Rgb8(96, 78, 20), 3.0, 5.0};

// ---- the elements ------------------------------------------------------------------

// Element names in the order the model numbers them (0-106).
const Bilingual ElementNames[ELEMENTS] = {
    {"Front_Panel", "Frontplatte"},
    {"Key_Pressure_Reg.,_Volume_Control", "Taste_Druckreg._Volumenkontrolle"},
    {"Key_Volume_Control", "Taste_Volumenkontrolle"},
    {"Key_Pressure_Control", "Taste_Druckkontrolle"},
    {"Key_Stand_by", "Taste_Bereitschaft"},
    {"Key_Vent._off,_Battery_charging", "Taste_Beatmung_aus,_Batterie_lädt"},
    {"Key_Volume_Support", "Taste_Volumenunterstützung"},
    {"Key_SIMV(Vol.Contr.)+Pressure_Support", "Taste_SIMV(Vol.-Kontr.)+Druckunterstützung"},
    {"Key_SIMV(Press.Contr.)+Pressure_Support", "Taste_SIMV(Druckkontr.)+Druckunterstützung"},
    {"Key_Pressure_Support/CPAP", "Taste_Druckunterstützung/CPAP"},
    {"Key_Optional", "Taste_Option"},
    {"Key_Airway_pressure", "Taste_Atemwegsdruck"},
    {"Key_O²-concentration", "Taste_O²-Konzentration"},
    {"Key_CO²-concentration", "Taste_CO²-Konzentration"},
    {"Key_Exp._minute_volume", "Taste_Exsp._Minutenvolumen"},
    {"Key_Apnea", "Taste_Apnoe"},
    {"Key_Gas_supply", "Taste_Gasversorgung"},
    {"Key_Battery", "Taste_Batterie"},
    {"Key_Technical", "Taste_Technischer_Fehler"},
    {"Knob_Patient_type", "Knopf_Patientenbereich"},
    {"Knob_Upper_press._limit", "Knopf_obere_Druckgrenze"},
    {"Knob_Press.Contr._Level_above_PEEP", "Knopf_Druckkontr.-Niveau_über_PEEP"},
    {"Knob_Press.Supp._Level_above_PEEP", "Knopf_Druckunterst.-Niveau_über_PEEP"},
    {"Knob_PEEP", "Knopf_PEEP"},
    {"Knob_Trig._sensitivity", "Knopf_Triggerempfindlichkeit"},
    {"Knob_Ventilation_mode", "Knopf_Beatmungsform"},
    {"Knob_CMV_freq.", "Knopf_CMV-Frequenz"},
    {"Knob_Insp._time", "Knopf_Insp.-Zeit"},
    {"Knob_Pause_time", "Knopf_Pausenzeit"},
    {"Knob_Insp._rise_time", "Knopf_Insp.-Anstiegszeit"},
    {"Knob_SIMV_freq.", "Knopf_SIMV-Frequenz"},
    {"Knob_Volume", "Knopf_Volumen"},
    {"Knob_Upper_alarm_limit", "Knopf_obere_Alarmgrenze"},
    {"Knob_Lower_alarm_limit", "Knopf_untere_Alarmgrenze"},
    {"Knob_O²-concentration", "Knopf_O²-Konzentration"},
    {"Knob_O²-Breath", "Schalter_O²-Atemzüge/Startatemzug"},
    {"Knob_Reset/2_min", "Schalter_Rückstellen/2_min"},
    {"Knob_Pause_hold", "Schalter_Pause_halten"},
    {"Knob_Automode", "Schalter_Automode"},
    {"LED_Adult", "LED_Erwachsene"},
    {"LED_Pediatric", "LED_Kinder"},
    {"LED_Neonate", "LED_Neugeborene"},
    {"LED_set_Upper_press._limit", "LED_Einst._obere_Druckgrenze"},
    {"LED_set_Pressure_Control_Level", "LED_Einst._Druckkontr.-Niveau"},
    {"LED_set_Pressure_Support_Level", "LED_Einst._Druckunterst.-Niveau"},
    {"LED_set_PEEP", "LED_Einst._PEEP"},
    {"LED_set_Trig._sensitivity", "LED_Einst._Triggerempfindlichkeit"},
    {"LED_Mains", "LED_Netz"},
    {"LED_Pressure_Reg.,_Volume_Control", "LED_Druckreg._Volumenkontrolle"},
    {"LED_Volume_Control", "LED_Volumenkontrolle"},
    {"LED_Pressure_Control", "LED_Druckkontrolle"},
    {"LED_Stand_by", "LED_Bereitschaft"},
    {"LED_Vent._off,_Battery_charging", "LED_Beatmung_aus,_Batterie_lädt"},
    {"LED_Volume_Support", "LED_Volumenunterstützung"},
    {"LED_SIMV(Vol.Contr.)+Pressure_Support", "LED_SIMV(Vol.-Kontr.)+Druckunterstützung"},
    {"LED_SIMV(Press.Contr.)+Pressure_Support", "LED_SIMV(Druckkontr.)+Druckunterstützung"},
    {"LED_Pressure_Support/CPAP", "LED_Druckunterstützung/CPAP"},
    {"LED_Optional", "LED_Option"},
    {"LED_set_CMV_freq.", "LED_Einst._CMV-Frequenz"},
    {"LED_set_Insp._time", "LED_Einst._Insp.-Zeit"},
    {"LED_set_Pause_time", "LED_Einst._Pausenzeit"},
    {"LED_set_Insp._rise_time", "LED_Einst._Insp.-Anstiegszeit"},
    {"LED_set_SIMV-freq.", "LED_Einst._SIMV-Frequenz"},
    {"LED_set_Volume", "LED_Einst._Volumen"},
    {"LED_set_Alarm_limits", "LED_Einst._Alarmgrenzen"},
    {"LED_Neonate_1/10", "LED_Neugeborene_1/10"},
    {"LED_O²-concentration", "LED_O²-Konzentration"},
    {"LED_Oxygen_breath_running", "LED_O²-Atemzüge_laufen"},
    {"LED_Alarm_Airway_pressure", "LED_Alarm_Atemwegsdruck"},
    {"LED_Info_Airway_pressure", "LED_Info_Atemwegsdruck"},
    {"LED_Alarm_O²-concentration", "LED_Alarm_O²-Konzentration"},
    {"LED_Info_O²-concentration", "LED_Info_O²-Konzentration"},
    {"LED_Alarm_CO²-concentration", "LED_Alarm_CO²-Konzentration"},
    {"LED_Info_CO²-concentration", "LED_Info_CO²-Konzentration"},
    {"LED_Alarm_Exp._minute_volume", "LED_Alarm_Exsp._Minutenvolumen"},
    {"LED_Info_Exp._minute_volume", "LED_Info_Exsp._Minutenvolumen"},
    {"LED_Alarm_Apnea", "LED_Alarm_Apnoe"},
    {"LED_Info_Apnea", "LED_Info_Apnoe"},
    {"LED_Alarm_Gas_supply", "LED_Alarm_Gasversorgung"},
    {"LED_Info_Gas_supply", "LED_Info_Gasversorgung"},
    {"LED_Alarm_Battery", "LED_Alarm_Batterie"},
    {"LED_Info_Battery", "LED_Info_Batterie"},
    {"LED_Alarm_Technical", "LED_Alarm_Technischer_Fehler"},
    {"LED_Info_Technical", "LED_Info_Technischer_Fehler"},
    {"LED_Automode_On", "LED_Automode_ein"},
    {"LED_Automode_Support", "LED_Automode_Unterstützung"},
    {"Display_Peak_pressure", "Anzeige_Spitzendruck"},
    {"Display_Mean_pressure", "Anzeige_Mitteldruck"},
    {"Display_Pause_pressure", "Anzeige_Pausendruck"},
    {"Display_End_exp._pressure", "Anzeige_endexsp._Druck"},
    {"Display_Measured_frequency", "Anzeige_gemessene_Frequenz"},
    {"Display_Set_frequency", "Anzeige_eingestellte_Frequenz"},
    {"Display_Insp._period", "Anzeige_Insp.-Dauer"},
    {"Display_Insp._flow", "Anzeige_Insp.-Flow"},
    {"Display_Tidal_volume", "Anzeige_Atemzugvolumen"},
    {"Display_Minute_volume", "Anzeige_Minutenvolumen"},
    {"Display_Insp._tidal_volume", "Anzeige_insp._Atemzugvolumen"},
    {"Display_Exp._tidal_volume", "Anzeige_exsp._Atemzugvolumen"},
    {"Display_Exp._minute_volume", "Anzeige_exsp._Minutenvolumen"},
    {"Display_O²-concentration", "Anzeige_O²-Konzentration"},
    {"Display_Alarms_and_Messages", "Anzeige_Alarme_und_Meldungen"},
    {"Bar_disp._pressure_insp.", "Balken_Druck_insp."},
    {"Bar_disp._pressure_exp.", "Balken_Druck_exsp."},
    {"Bar_disp._volume_0-2_l_(left)", "Balken_Volumen_0-2_l_(links)"},
    {"Bar_disp._volume_0-2_l_(right)", "Balken_Volumen_0-2_l_(rechts)"},
    {"Bar_disp._volume_0-20_l_(left)", "Balken_Volumen_0-20_l_(links)"},
    {"Bar_disp._volume_0-20_l_(right)", "Balken_Volumen_0-20_l_(rechts)"},
};

// Element numbers the layout places.
enum {
  // These numbers index ElementNames and Build::fields, so their order must follow the name table.
  // A wrong number would put a record under another element's name.
  KEY_MODE_FIRST = 1,   // 1-10: the mode labels, in LED order
  KEY_ALARM_FIRST = 11, // 11-18: the alarm keys by category
  // Counts on from 19 without gaps to SWITCH_AUTOMODE = 38, which an assertion below checks.
  KNOB_PATIENT = 19, KNOB_UPPER_PRESSURE, KNOB_PC_LEVEL, KNOB_PS_LEVEL, KNOB_PEEP, KNOB_TRIGGER,
  KNOB_MODE, KNOB_CMV, KNOB_INSP_TIME, KNOB_PAUSE_TIME, KNOB_RISE_TIME, KNOB_SIMV, KNOB_VOLUME,
  KNOB_UPPER_ALARM, KNOB_LOWER_ALARM, KNOB_O2, SWITCH_O2_BREATH, SWITCH_RESET, SWITCH_PAUSE_HOLD,
  SWITCH_AUTOMODE,
  // Pressures adds the row number of its knob table, 0-4, to LED_SET_PRESSURE_FIRST, so that table
  // must keep the LEDs' order.
  LED_ADULT = 39, LED_PEDIATRIC, LED_NEONATE, LED_SET_PRESSURE_FIRST,  // 42-46
  LED_MAINS = 47, LED_MODE_FIRST = 48,  // 48-57 in the label keys' order
  // Pattern's knob table is in screen order instead, with SIMV second, and therefore gives each
  // LED's offset itself.
  LED_SET_PATTERN_FIRST = 58,           // 58-63: CMV, insp., pause, rise, SIMV, volume
  LED_SET_ALARM_LIMITS = 64, LED_NEONATE_TENTH, LED_O2, LED_O2_BREATHS,
  // c is the row in Monitoring's category list: the battery is c = 6, so its LEDs are 80 and 81.
  LED_ALARM_FIRST = 68,                 // 68 + 2c alarm, 69 + 2c info
  LED_AUTOMODE_ON = 84, LED_AUTOMODE_SUPPORT,
  DISPLAY_PEAK = 86, DISPLAY_MEAN, DISPLAY_PAUSE, DISPLAY_END_EXP, DISPLAY_MEAS_FREQ,
  DISPLAY_SET_FREQ, DISPLAY_INSP_PERIOD, DISPLAY_INSP_FLOW, DISPLAY_TIDAL_VOLUME,
  DISPLAY_MINUTE_VOLUME, DISPLAY_INSP_VT, DISPLAY_EXP_VT, DISPLAY_EXP_MV, DISPLAY_O2,
  DISPLAY_MESSAGES,
  BAR_PRESSURE_INSP = 101, BAR_PRESSURE_EXP, BAR_VOLUME_2_LEFT, BAR_VOLUME_2_RIGHT,
  BAR_VOLUME_20_LEFT, BAR_VOLUME_20_RIGHT,
};
// A name or number inserted in the middle of a counted run shifts those after it; these checks
// stop the build when the ends no longer fit.
static_assert(BAR_VOLUME_20_RIGHT == ELEMENTS - 1);
static_assert(SWITCH_AUTOMODE == 38 && DISPLAY_MESSAGES == 100);

// The panel under construction and the styles every element refers to.
struct Build {
  // The picture with its style records. The drawing functions below paint into it directly, so
  // what is drawn later covers what was drawn before.
  Sheet sheet;
  // One record per element, at the element's number. The layout functions fill them in whatever
  // order suits the drawing, and WritePanel hands the whole list on at the end.
  std::vector<std::string> fields = std::vector<std::string>(ELEMENTS);
  // Owns the number texts that LinearMarks makes, while the marks hold plain pointers. A deque
  // leaves its elements in place when it grows at the end; a vector could move them and leave the
  // pointers of earlier marks dangling.
  std::deque<std::string> scaleTexts;
  // MakeStyles fills in these styles, so it must run before an element is placed: both the records
  // and the drawing use them.
  KnobStyle small, medium, large, volume;
  LeverStyle lever;
  LedStyle red, green, yellow;
  KeyStyle alarmKey;
  int labelKeyType = 0;    // 's' style of the mode labels: nothing drawn
  int digitFont = 0;       // 'f' style of the numeric displays
  int messageFont = 0;     // 'f' style of the message display
  int barType = 0;         // 'p' style of the bar graphs
};

void Label(Build &b, int x, int y, const char *english, const char *german, int font = 1,
           int colour = TEXT_BLACK, char h = 'z', char v = 'o') {
  AddBilingualLabel(b.sheet, x, y, english, german, font, colour, h, v);
}

// What Knob needs to write the record and draw the matching picture. from, mean and to together
// describe the scale for ScalePosition; a null scale means that no scale is printed, as for the
// two selectors.
struct KnobSpec {
  int element;
  const KnobStyle *style;
  const ScaleLook *scale;
  int x, y;
  double angle1, angle2, from, mean, to, step, start;
  int readout;
};

// Writes the text record alone. The same start value determines the frame that Knob paints, so the
// picture and the program's first state agree.
void KnobRecord(Build &b, const KnobSpec &k, int type) {
  b.fields[k.element] = Format("K %i %i %i %g %g %g %g %g %g %g %i", type, k.x, k.y, k.angle1,
                               k.angle2, k.from, k.mean, k.to, k.step, k.start, k.readout);
}

// Turns the start value into degrees between the two end angles. A position of 0.25 on a knob from
// 225 to -45 degrees gives 225 - 67.5 = 157.5.
double StartAngle(const KnobSpec &k) {
  return k.angle1 + ScalePosition(k.from, k.mean, k.to, k.start) * (k.angle2 - k.angle1);
}

// Writes the record, prints the scale and then paints the knob over it, turned to its start value.
// Anything that belongs under the knob, such as selector lines, has to be drawn before this call.
void Knob(Build &b, const KnobSpec &k, const std::vector<ScaleMark> &marks) {
  KnobRecord(b, k, k.style->type);
  if (k.scale)
    DrawScale(b.sheet, k.x + 0.5, k.y + 0.5, k.angle1, k.angle2, k.from, k.mean, k.to, marks,
              *k.scale);
  // The angle selects the nearest prepared frame and is also passed on as it is, for the pointer
  // line.
  double angle = StartAngle(k);
  PlaceKnob(b.sheet, *k.style, k.x, k.y, KnobFrameForAngle(*k.style, angle), true, angle);
}

// Marks at given values, numbered with the given texts (nullptr: a tick).
std::vector<ScaleMark> Marks(std::initializer_list<ScaleMark> marks) { return marks; }

// Registers the LED and paints it with frame 0, the unlit one, so the panel picture shows the LEDs
// dark.
void Led(Build &b, int element, const LedStyle &style, int x, int y) {
  b.fields[element] = Format("L %i %i %i 0 1 1 0 %i", style.type, x, y, RO_ONOFF);
  PlaceLed(b.sheet, style, x, y, 0);
}

// A lever switch turned like a knob: left the lowest value, right the
// highest, the middle between them.
void Lever(Build &b, int element, int x, int y, double to, double step, double start,
           int readout) {
  // The range starts at 0 and its mean is half of to, which puts the middle position exactly
  // between the ends. The angles 60 and 300 are the same for the four levers.
  b.fields[element] = Format("K %i %i %i 60 300 0 %g %g %g %g %i", b.lever.type, x, y, to / 2,
                             to, step, start, readout);
  // The frames lie in the order right, middle, left. A start of 0 takes frame 2 and a start equal
  // to to takes frame 0; the three-way switches start at 1 of 2 and so get frame 1.
  PlaceLever(b.sheet, b.lever, x, y, start == 0 ? 2 : start == to ? 0 : 1);
}

// A text display: a recessed window of dark glass in the font's background
// colour, with the glyphs' margin inside it.
void TextDisplay(Build &b, int element, int font, int glass, int x, int y, int columns,
                 int cellW, int cellH) {
  const int margin = 3;
  // Four columns of 10 x 16 cells give a window of 46 x 22 pixels, and the message display's eight
  // columns give 86 x 22. The record holds columns and margin rather than this size, so keep the
  // two in step.
  int w = columns * cellW + 2 * margin, h = cellH + 2 * margin;
  b.fields[element] = Format("F %i %i %i %i 1 %i %i 0 0 %i", font, x, y, columns, margin,
                             margin, RO_NAME);
  cairo_t *cr = cairo_create(b.sheet.image);
  RoundedRect(cr, x - 3, y - 3, w + 6, h + 6, 3);
  SetSource(cr, Rgb8(40, 42, 46));
  cairo_fill(cr);
  RoundedRect(cr, x - 2.5, y - 2.5, w + 5, h + 5, 2.5);
  SetSource(cr, {1, 1, 1, 0.22});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // The glass gets its palette index directly instead of a colour to be matched. It must be the
  // font's own background index, or cells written later would stand out from the margin.
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) ForceIndex(b.sheet, i, j, glass);
}

// An LED bar: a dark strip with a 3 x 1 segment on every second row.
void Bar(Build &b, int element, int x, int y, int h) {
  // The bar is 5 pixels wide: a 3-pixel segment with a dark column on either side. Element,
  // position and height go into the record, and the loops below draw the bar with no segment lit.
  b.fields[element] = Format("P %i %i %i 5 %i 0 %i", b.barType, x, y, h, RO_NAME);
  // n is the number of the topmost segment, counted from 0 at the bottom. A height of 243 gives n
  // = 120, hence 121 segments, and 163 gives n = 80.
  int n = (h - 1) / 2 - 1;
  // The whole strip is first set to index 0, so the rows between the segments remain black.
  for (int j = 0; j < h; j++)
    for (int i = 0; i < 5; i++) ForceIndex(b.sheet, x + i, y + j, 0);
  // Segment 0 is the lowest. In a bar 243 high it lies at y + 241 and segment 120 at y + 1, with a
  // dark row above and below. SegmentRow repeats this formula for the scales, so change both
  // together.
  for (int s = 0; s <= n; s++)
    for (int i = 1; i <= 3; i++) ForceIndex(b.sheet, x + i, y + 2 * (n - s) + 1, BAR_UNLIT);
}

// Two bars side by side (7 px apart) in one recessed bezel.
void BarPair(Build &b, int left, int right, int x, int y, int h) {
  cairo_t *cr = cairo_create(b.sheet.image);
  // Two 5-pixel bars at a distance of 7 take 12 columns, and the 3-pixel rim on each side makes
  // 18.
  RoundedRect(cr, x - 3, y - 3, 18, h + 6, 2.5);
  SetSource(cr, Rgb8(40, 42, 46));
  cairo_fill(cr);
  RoundedRect(cr, x - 2.5, y - 2.5, 17, h + 5, 2);
  SetSource(cr, {1, 1, 1, 0.22});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // The bars follow the bezel because its fill covers their area.
  Bar(b, left, x, y, h);
  Bar(b, right, x + 7, y, h);
}

// The screen row of segment s of a bar whose area begins at y.
int SegmentRow(int y, int h, int s) { return y + 2 * ((h - 1) / 2 - 1 - s) + 1; }

// A bar scale: ticks beside the bar, numbers beyond them; side -1 left.
void BarScale(Build &b, int x, int y, int h, int side, double from, double perSegment,
              double tick, double label, double to) {
  cairo_t *cr = cairo_create(b.sheet.image);
  SetSource(cr, INK);
  cairo_set_line_width(cr, 1);
  // v is summed up in steps and may end slightly above to; the extra half tick keeps the last mark
  // from being lost.
  for (double v = from; v <= to + tick / 2; v += tick) {
    // Converts a value to its segment, so ticks line up with the segment that stands for them. On
    // the pressure scale 40 is (40 + 20) / 1 = segment 60, the middle one.
    int s = static_cast<int>(std::lround((v - from) / perSegment));
    double yy = SegmentRow(y, h, s) + 0.5;
    double r = std::fmod(std::fabs(v - from), label);
    // Multiples of label, counted from from, get a long tick and a number. The remainder may come
    // out just below label instead of 0 because of rounding, hence the second test. With tick 0.25
    // and label 0.5, the value 0.75 leaves 0.25 and stays minor.
    bool major = r < tick / 2 || label - r < tick / 2;
    double len = major ? 4 : 2;
    cairo_move_to(cr, side < 0 ? x - 1 : x + 1, yy);
    cairo_line_to(cr, side < 0 ? x - 1 - len : x + 1 + len, yy);
    cairo_stroke(cr);
    if (major) {
      // Rounding to hundredths keeps the summing error out of the printed number.
      std::string t = Format("%g", std::round(v * 100) / 100);
      int w = PixelTextWidth(PIXFONT_SMALL, t.c_str());
      // Numbers on the left are aligned by their right edge, which needs the text width; those on
      // the right simply start 7 pixels from x.
      PixelText(b.sheet.image, PIXFONT_SMALL, side < 0 ? x - 7 - w : x + 7, SegmentRow(y, h, s) - 2,
                t.c_str(), INK);
    }
  }
  cairo_destroy(cr);
}

// ---- drawing -------------------------------------------------------------------------

struct SectionSpec {
  // One coloured field of the panel. A tint of 0.06 leaves the panel colour almost unchanged,
  // while 0.85 gives nearly the full field colour, on which the fields use white text.
  int x, y, w, h;
  Rgba colour;
  const char *english, *german;
  int textColour;
  double tint;  // how much of the colour the field takes
};

// Paints the field, its title band and the title, in that order. It covers whatever was there, so
// each layout function calls it before placing elements in the field.
void Section(Build &b, const SectionSpec &c) {
  Rgba top = Mix(PANEL_TOP, c.colour, c.tint), bottom = Mix(PANEL_BOTTOM, c.colour, c.tint * 1.2);
  DrawField(b.sheet, c.x, c.y, c.w, c.h, 5, top, bottom);
  DrawTitleBand(b.sheet, c.x, c.y, c.w, 11, c.colour);
  if (c.english) Label(b, c.x + c.w / 2, c.y + 3, c.english, c.german, 2, c.textColour);
}

// Renders the shared frames and collects the style numbers that the element records refer to. The
// layout functions read them from Build, so this comes before them in WritePanel.
void MakeStyles(Build &b) {
  Sheet &s = b.sheet;
  AddCommonStyles(s);
  b.volume = AddKnobStyle(s, VOLUME_KNOB, "knob, free turning (volume), turning scale", 3, 40);
  b.large = AddKnobStyle(s, LARGE_KNOB, "knob, large (mode selector)");
  b.medium = AddKnobStyle(s, MEDIUM_KNOB, "knob, medium");
  b.small = AddKnobStyle(s, SMALL_KNOB, "knob, small");
  // Lever picks its frame by this order: 0 right, 1 middle, 2 left.
  b.lever = AddLeverStyle(s, 27, 15, "lever switch: right, middle, left");
  b.red = AddLedStyle(s, RED_LED, "red");
  b.green = AddLedStyle(s, GREEN_LED, "green");
  b.yellow = AddLedStyle(s, YELLOW_LED, "yellow");
  b.alarmKey = AddKeyStyle(s, {17, 15, Rgb8(206, 206, 200)}, "key, alarm category");
  // The mode labels have no frames to show: ModeSelector draws their text on the panel and gives
  // the size of each key in its own record.
  b.labelKeyType = AddStyle(s, "s 0 0 1 1 0 0 1 1               // mode labels: keys drawn on the panel");
  // The two indexes are the lit and the glass end of the red glow. TextDisplay fills the window
  // with the same glass index.
  b.digitFont = AddStyle(s, Format("f font %i %i n 1            // numeric displays, red glow",
                                   RED_LIT, RED_GLASS));
  b.messageFont = AddStyle(s, Format("f font %i %i n 1            // message display, green glow",
                                     GREEN_LIT, GREEN_GLASS));
  b.barType = AddStyle(s, "p                          // LED bar graphs");
}

// Glyph cells of the display font (8 x 14, one pixel of glow around it).
constexpr int DIGIT_W = 10, DIGIT_H = 16, MESSAGE_W = 10, MESSAGE_H = 16;

// A window for four characters, 46 pixels wide, so x + 23 centres the caption above it. With a
// null English text no caption is drawn, which the set values in Pattern use to put theirs below.
void NumericDisplay(Build &b, int element, int x, int y, const char *english,
                    const char *german) {
  TextDisplay(b, element, b.digitFont, RED_GLASS, x, y, 4, DIGIT_W, DIGIT_H);
  if (english) Label(b, x + 23, y - 11, english, german);
}

// ---- the layout ----------------------------------------------------------------------

void Monitoring(Build &b) {
  static const SectionSpec Sections[] = {
      {5, 5, 147, 264, PRESSURE, "AIRWAY PRESS. cmH2O", "ATEMWEGSDRUCK cmH2O", TEXT_WHITE, 0.06},
      {155, 5, 198, 264, VOLUME, "EXP. MINUTE VOLUME", "EXSP. MINUTENVOLUMEN", TEXT_BLACK, 0.08},
      {356, 5, 150, 264, ALARM, "ALARMS", "ALARME", TEXT_WHITE, 0.06},
  };
  // The fields come first because they would cover the bars, displays and knobs placed in them
  // below.
  for (const SectionSpec &c : Sections) Section(b, c);

  // Airway pressure: the bar pair from -20 to 100, the four pressures.
  const int py = 22, ph = 243;
  // The height follows from the scale: -20 to 100 in steps of 1 needs 121 segments, and 2 x 121 +
  // 1 = 243 rows. Changing the range, the step or ph alone would shift the scale against the bar.
  BarPair(b, BAR_PRESSURE_INSP, BAR_PRESSURE_EXP, 40, py, ph);
  BarScale(b, 36, py, ph, -1, -20, 1, 10, 20, 100);
  Label(b, 59, py + 1, "INSP.", nullptr, 1, TEXT_BLACK, 'l', 'o');
  Label(b, 59, py + 9, "EXP.", "EXSP.", 1, TEXT_BLACK, 'l', 'o');
  NumericDisplay(b, DISPLAY_PEAK, 90, 40, "PEAK", "SPITZE");
  NumericDisplay(b, DISPLAY_MEAN, 90, 96, "MEAN", "MITTEL");
  NumericDisplay(b, DISPLAY_PAUSE, 90, 152, "PAUSE", nullptr);
  NumericDisplay(b, DISPLAY_END_EXP, 90, 208, "END EXP.", "ENDEXSP.");

  // Expired minute volume: two bar pairs, the alarm limits, four displays.
  const int vy = 34, vh = 163;
  Label(b, 193, 23, "0-2", nullptr);
  // Both pairs have 81 segments for 80 steps, hence 2 x 81 + 1 = 163 rows. A step is 0.025 on the
  // 0-2 scale and 0.25 on the 0-20 scale, so the two share one height.
  BarPair(b, BAR_VOLUME_2_LEFT, BAR_VOLUME_2_RIGHT, 188, vy, vh);
  BarScale(b, 184, vy, vh, -1, 0, 0.025, 0.25, 0.5, 2);
  Label(b, 229, 23, "0-20", nullptr);
  BarPair(b, BAR_VOLUME_20_LEFT, BAR_VOLUME_20_RIGHT, 224, vy, vh);
  BarScale(b, 240, vy, vh, 1, 0, 0.25, 2.5, 5, 20);
  Label(b, 214, vy + vh + 5, "L/min", nullptr);
  // The marks below point into this deque, which lives in Build and so outlasts the drawing.
  std::deque<std::string> &t = b.scaleTexts;
  Label(b, 180, 212, "UPPER", "OBERE");
  Knob(b, {KNOB_UPPER_ALARM, &b.small, &SMALL_SCALE, 180, 245, 225, -45, 0, 30, 60, 0.1, 15,
           RO_LMIN},
       LinearMarks(0, 60, 5, 20, t));
  Label(b, 236, 212, "LOWER", "UNTERE");
  Knob(b, {KNOB_LOWER_ALARM, &b.small, &SMALL_SCALE, 236, 245, 225, -45, 0.3, 20.15, 40, 0.1, 5,
           RO_LMIN},
       Marks({{0.3, nullptr}, {10, "10"}, {20, "20"}, {30, "30"}, {40, "40"}}));
  Led(b, LED_SET_ALARM_LIMITS, b.green, 272, 232);
  Label(b, 280, 229, "LIMITS", "GRENZEN", 1, TEXT_BLACK, 'l', 'o');
  Led(b, LED_NEONATE_TENTH, b.yellow, 272, 250);
  Label(b, 280, 247, "NEO. 1/10", "NEUG. 1/10", 1, TEXT_BLACK, 'l', 'o');
  NumericDisplay(b, DISPLAY_INSP_VT, 298, 36, "INSP. VT mL", "INSP. VT mL");
  NumericDisplay(b, DISPLAY_EXP_VT, 298, 84, "EXP. VT mL", "EXSP. VT mL");
  NumericDisplay(b, DISPLAY_EXP_MV, 298, 132, "L/min", nullptr);
  NumericDisplay(b, DISPLAY_MEAS_FREQ, 298, 180, "b/min", "/min");

  // Alarms: the message display, eight categories with key, alarm LED,
  // info LED.
  TextDisplay(b, DISPLAY_MESSAGES, b.messageFont, GREEN_GLASS, 388, 22, 8, MESSAGE_W,
              MESSAGE_H);
  static const Bilingual Categories[8] = {
      {"AIRWAY PRESS.", "ATEMWEGSDRUCK"}, {"O2 CONC.", "O2-KONZ."},
      {"CO2 CONC.", "CO2-KONZ."},         {"EXP. MIN. VOL.", "EXSP. AMV"},
      {"APNEA", "APNOE"},                 {"GAS SUPPLY", "GASVERSORG."},
      {"BATTERY", "BATTERIE"},            {"TECHNICAL", "TECHN. FEHLER"},
  };
  Label(b, 391, 52, "ALARM", nullptr);
  Label(b, 409, 59, "INFO", nullptr);
  // Each category takes a row 25 pixels high. The last one begins at 68 + 7 x 25 = 243 and its key
  // ends at 258, inside the field, which reaches to 269.
  for (int c = 0; c < 8; c++) {
    int y = 68 + c * 25;
    // The area of 17 x 15 is also the size given to the alarm key style in MakeStyles; change both
    // together. The LEDs sit at y + 7, the middle row of the key.
    b.fields[KEY_ALARM_FIRST + c] =
        Format("S %i %i %i %i %i 1 0 %i", b.alarmKey.type, 361, y, 17, 15, RO_NAME);
    PlaceKey(b.sheet, b.alarmKey, 361, y, 0);
    Led(b, LED_ALARM_FIRST + 2 * c, b.red, 391, y + 7);
    Led(b, LED_ALARM_FIRST + 2 * c + 1, b.yellow, 409, y + 7);
    Label(b, 419, y + 4, Categories[c].english, Categories[c].german, 1, TEXT_BLACK, 'l', 'o');
  }
}

void Pressures(Build &b) {
  static const SectionSpec Sections[] = {
      {5, 272, 112, 94, MODE, "PATIENT RANGE", "PATIENTENBEREICH", TEXT_WHITE, 0.85},
      {120, 272, 386, 94, PRESSURE, "PRESSURE cmH2O", "DRUCK cmH2O", TEXT_WHITE, 0.10},
  };
  for (const SectionSpec &c : Sections) Section(b, c);
  std::deque<std::string> &t = b.scaleTexts;

  // Patient range: a three-position selector pointing at its LEDs.
  KnobSpec patient{KNOB_PATIENT, &b.medium, nullptr, 30, 326, -37, 37, 0, 1, 2, 0.1, 2, RO_NAME};
  // In the order of the knob's values: 0 neonate, 1 pediatric, 2 adult. The knob starts at 2.
  static const Bilingual Ranges[3] = {
      {"NEONATE", "NEUGEB."}, {"PEDIATRIC", "KINDER"}, {"ADULT", "ERWACHS."}};
  // The LED numbers run the other way, adult first, so they are listed instead of counted up.
  const int ledOf[3] = {LED_NEONATE, LED_PEDIATRIC, LED_ADULT};
  cairo_t *cr = cairo_create(b.sheet.image);
  SetSource(cr, Rgb8(236, 236, 230));
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 3; i++) {
    // The lines point at -37, 0 and 37 degrees, the knob's angles for the values 0, 1 and 2. The
    // sine is subtracted because screen rows grow downward.
    double th = (-37 + 37 * i) * M_PI / 180;
    cairo_move_to(cr, 30.5 + 14 * std::cos(th), 326.5 - 14 * std::sin(th));
    cairo_line_to(cr, 30.5 + 20 * std::cos(th), 326.5 - 20 * std::sin(th));
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  for (int i = 0; i < 3; i++) {
    // The neonate LED is the lowest, at 346, and the adult one the highest, at 306, matching the
    // directions of the three lines.
    int y = 346 - 20 * i;
    Led(b, ledOf[i], b.green, 54, y);
    Label(b, 62, y - 3, Ranges[i].english, Ranges[i].german, 1, TEXT_WHITE, 'l', 'o');
  }
  Knob(b, patient, {});

  // One row per pressure knob. The captions have two lines, and an empty second one, as for PEEP,
  // is skipped in the loop.
  struct PressureKnob {
    int element;
    const char *english1, *english2, *german1, *german2;
    double angle1, from, mean, to, step, start;
    std::vector<ScaleMark> marks;
  };
  // The rows are in element order, which is also the order of the LEDs from LED_SET_PRESSURE_FIRST
  // on. The first number after the captions is the angle of the lowest value; the other end is -45
  // degrees for the five knobs.
  const PressureKnob knobs[5] = {
      {KNOB_UPPER_PRESSURE, "UPPER PRESS.", "LIMIT", "OBERE", "DRUCKGRENZE", 225, 16, 60, 120, 0.5,
       40, LinearMarks(20, 120, 10, 20, t)},
      {KNOB_PC_LEVEL, "PRESS. CONTR.", "ABOVE PEEP", "DRUCKKONTR.", "ÜBER PEEP", 225, 0, 35, 100,
       0.5, 15, LinearMarks(0, 100, 10, 20, t)},
      {KNOB_PS_LEVEL, "PRESS. SUPP.", "ABOVE PEEP", "DRUCKUNTERST.", "ÜBER PEEP", 225, 0, 35, 100,
       0.5, 0, LinearMarks(0, 100, 10, 20, t)},
      {KNOB_PEEP, "PEEP", "", "PEEP", "", 225, 0, 15, 50, 0.1, 0, LinearMarks(0, 50, 5, 10, t)},
      {KNOB_TRIGGER, "TRIG. SENS.", "BELOW PEEP", "TRIGGER", "UNTER PEEP", 225, -17, -4, 2, 0.02,
       -2,
       Marks({{-17, "-17"}, {-10, "-10"}, {-5, "-5"}, {-3, nullptr}, {-2, "-2"}, {-1, nullptr},
              {0, "0"}, {1, nullptr}, {2, nullptr}})},
  };
  for (int i = 0; i < 5; i++) {
    const PressureKnob &p = knobs[i];
    // The centres are 77 pixels apart: 158, 235, 312, 389 and 466.
    int cx = 158 + 77 * i, cy = 342;
    Label(b, cx, 288, p.english1, p.german1);
    if (*p.english2) Label(b, cx, 296, p.english2, p.german2);
    Led(b, LED_SET_PRESSURE_FIRST + i, b.green, cx, 310);
    if (p.element == KNOB_TRIGGER) {
      // Above 0 the knob sets flow triggering: a green arc marks that part.
      double a0 = 225 + ScalePosition(p.from, p.mean, p.to, 0) * (-45 - 225);
      cairo_t *cr = cairo_create(b.sheet.image);
      cairo_set_line_width(cr, 2.5);
      SetSource(cr, Rgb8(40, 150, 60));
      // The arc starts at the mark for 0 and runs clockwise to the end of the scale. Knob angles
      // grow the other way round from Cairo's, so a0 is negated and the end at -45 degrees becomes
      // 45.
      cairo_arc(cr, cx + 0.5, cy + 0.5, 15, -a0 * M_PI / 180, 45 * M_PI / 180);
      cairo_stroke(cr);
      cairo_destroy(cr);
      Label(b, cx + 12, cy + 15, "FLOW", nullptr, 1, TEXT_BLACK, 'l', 'o');
    }
    Knob(b, {p.element, &b.medium, &MEDIUM_SCALE, cx, cy, p.angle1, -45, p.from, p.mean, p.to,
             p.step, p.start, RO_MBAR},
         p.marks);
  }
}

void ModeSelector(Build &b) {
  Section(b, {5, 369, 320, 134, MODE, "MODE", "BEATMUNGSFORM", TEXT_WHITE, 0.85});
  // Ten positions 30 degrees apart; the knob turns through 0-8, position 9
  // lies beyond its end.
  static const Bilingual Modes[10][2] = {
      {{"VENT. OFF,", "BEATMUNG AUS,"}, {"BATTERY CHARGING", "BATTERIE LÄDT"}},
      {{"STAND BY", "BEREIT"}, {"", ""}},
      {{"PRESSURE", "DRUCK-"}, {"CONTROL", "KONTROLLE"}},
      {{"VOLUME", "VOLUMEN-"}, {"CONTROL", "KONTROLLE"}},
      {{"PRESSURE REG.", "DRUCKREG."}, {"VOLUME CONTROL", "VOLUMENKONTR."}},
      {{"VOLUME", "VOLUMEN-"}, {"SUPPORT", "UNTERSTÜTZUNG"}},
      {{"SIMV (VOL. CONTR.)", "SIMV (VOL.-KONTR.)"}, {"+ PRESS. SUPPORT", "+ DRUCKUNTERST."}},
      {{"SIMV (PRESS. CONTR.)", "SIMV (DRUCKKONTR.)"}, {"+ PRESS. SUPPORT", "+ DRUCKUNTERST."}},
      {{"PRESS. SUPPORT", "DRUCKUNTERST."}, {"CPAP", "CPAP"}},
      {{"OPTIONAL", "OPTION"}, {"", ""}},
  };
  // The label keys and LEDs of the positions, in element order.
  static const int KeyOfPosition[10] = {5, 4, 3, 2, 1, 6, 7, 8, 9, 10};
  // Each LED number is the key number of the same position plus 47. Both lists run backward for
  // the first five positions because the elements are numbered from position 4 down to 0, then
  // onward from 5.
  static const int LedOfPosition[10] = {52, 51, 50, 49, 48, 53, 54, 55, 56, 57};
  const int cx = 165, cy = 445;
  KnobSpec k{KNOB_MODE, &b.large, nullptr, cx, cy, 225, -15, 0, 4, 8, 0.1, 0, RO_NAME};
  cairo_t *cr = cairo_create(b.sheet.image);
  SetSource(cr, Rgb8(236, 236, 230));
  cairo_set_line_width(cr, 1);
  for (int p = 0; p < 10; p++) {
    // The positions follow the knob clockwise: 0-4 climb the left side and 5-9 descend the right.
    // So position 0 is in the bottom left row, 4 and 5 share the top row and 9 is at the bottom
    // right.
    bool left = p < 5;
    int row = left ? 4 - p : p - 5;
    int y = 386 + row * 23;
    // Position 0 points to 225 degrees and position 8 to 225 - 240 = -15, the end angle in the
    // knob's record. Changing the spacing here means changing that angle too.
    double th = (225 - 30 * p) * M_PI / 180;
    double r0 = 19, r1 = 25;
    double ex = cx + 0.5 + r1 * std::cos(th), ey = cy + 0.5 - r1 * std::sin(th);
    int textX = left ? 121 : 209;
    // A short line leads straight out from the knob, then bends toward the caption and stops 3
    // pixels before it.
    cairo_move_to(cr, cx + 0.5 + r0 * std::cos(th), cy + 0.5 - r0 * std::sin(th));
    cairo_line_to(cr, ex, ey);
    cairo_line_to(cr, left ? textX + 3 : textX - 3, y + 3.5);
    cairo_stroke(cr);
    char h = left ? 'r' : 'l';
    Label(b, textX, y, Modes[p][0].english, Modes[p][0].german, 1, TEXT_WHITE, h, 'o');
    if (*Modes[p][1].english)
      Label(b, textX, y + 8, Modes[p][1].english, Modes[p][1].german, 1, TEXT_WHITE, h, 'o');
    int keyX = left ? 22 : 205;
    // The key covers both caption lines, which are 8 rows apart: it starts 2 rows above the text
    // and is 18 high. Left keys span columns 22 to 123 and so include the right-aligned text that
    // ends at 121.
    b.fields[KeyOfPosition[p]] =
        Format("S %i %i %i 102 18 0 0 %i", b.labelKeyType, keyX, y - 2, RO_NAME);
    // Yellow marks the two positions without ventilation, off and stand by; the others are green.
    Led(b, LedOfPosition[p], p == 1 || p == 0 ? b.yellow : b.green, left ? 14 : 316, y + 6);
  }
  cairo_destroy(cr);
  Knob(b, k, {});
}

void Switches(Build &b) {
  Section(b, {328, 369, 178, 134, MODE, "FUNCTIONS", "FUNKTIONEN", TEXT_WHITE, 0.85});
  // Captions and range of one lever. left belongs to the value 0 and right to the value to, as
  // Lever draws them.
  struct SwitchRow {
    int element;
    const char *caption, *captionG, *left, *leftG, *right, *rightG;
    double to, step;
  };
  // Three switches have the values 0, 1 and 2 and rest in the middle. Automode has only off and
  // on, so its range is 0 to 1, and with half the step it covers its range in the same 20 steps.
  const SwitchRow rows[4] = {
      {SWITCH_O2_BREATH, "", "", "START BR.", "STARTATEMZ.", "O2 BREATHS", "O2-ATEMZ.", 2, 0.1},
      {SWITCH_RESET, "ALARM", "ALARM", "2 MIN", "2 MIN", "RESET", "RÜCKST.", 2, 0.1},
      {SWITCH_PAUSE_HOLD, "PAUSE HOLD", "PAUSE HALTEN", "EXP.", "EXSP.", "INSP.", "INSP.", 2, 0.1},
      {SWITCH_AUTOMODE, "AUTOMODE", "AUTOMODE", "OFF", "AUS", "ON", "EIN", 1, 0.05},
  };
  for (int i = 0; i < 4; i++) {
    const SwitchRow &r = rows[i];
    int cx = 404, cy = 398 + 29 * i;
    if (*r.caption) Label(b, cx, cy - 16, r.caption, r.captionG, 1, TEXT_WHITE);
    Label(b, cx - 18, cy - 3, r.left, r.leftG, 1, TEXT_WHITE, 'r', 'o');
    Label(b, cx + 18, cy - 3, r.right, r.rightG, 1, TEXT_WHITE, 'l', 'o');
    // Automode starts at 0, the left position, and is read out as on or off; the others start at 1
    // and show only their name.
    Lever(b, r.element, cx, cy, r.to, r.step, r.element == SWITCH_AUTOMODE ? 0 : 1,
          r.element == SWITCH_AUTOMODE ? RO_ONOFF : RO_NAME);
  }
  Led(b, LED_O2_BREATHS, b.yellow, 494, 398);
  // These two LEDs share the row of the Automode lever, 398 + 3 x 29 = 485.
  Led(b, LED_AUTOMODE_ON, b.green, 452, 485);
  Led(b, LED_AUTOMODE_SUPPORT, b.yellow, 494, 485);
  Label(b, 502, 469, "SUPPORT", "UNTERST.", 1, TEXT_WHITE, 'r', 'o');
}

void Pattern(Build &b) {
  Section(b, {5, 506, 400, 129, PATTERN, "RESPIRATORY PATTERN", "ATEMMUSTER", TEXT_BLACK, 0.10});
  Section(b, {408, 506, 98, 129, OXYGEN, "O2 CONC. %", "O2-KONZ. %", TEXT_BLACK, 0.05});
  std::deque<std::string> &t = b.scaleTexts;

  // Set values above the knobs that make them.
  NumericDisplay(b, DISPLAY_SET_FREQ, 41, 524, nullptr, nullptr);
  // Captions in this row are centred at the display's x + 23, half its width of 46; move the two
  // together.
  Label(b, 64, 551, "b/min", "/min");
  NumericDisplay(b, DISPLAY_INSP_PERIOD, 161, 524, nullptr, nullptr);
  Label(b, 184, 551, "TI+TP s", nullptr);
  NumericDisplay(b, DISPLAY_INSP_FLOW, 245, 524, nullptr, nullptr);
  Label(b, 268, 551, "FLOW L/s", nullptr);
  NumericDisplay(b, DISPLAY_TIDAL_VOLUME, 302, 524, nullptr, nullptr);
  Label(b, 325, 551, "VT mL", nullptr);
  NumericDisplay(b, DISPLAY_MINUTE_VOLUME, 353, 524, nullptr, nullptr);
  Label(b, 376, 551, "MV L/min", "AMV L/min");

  // Like the pressure knobs, but each row carries its own LED number, centre and readout, because
  // neither the spacing nor the element order is regular here.
  struct PatternKnob {
    int element, led, cx;
    const char *english, *german;
    double from, mean, to, step, start;
    int readout;
    std::vector<ScaleMark> marks;
  };
  const PatternKnob knobs[5] = {
      {KNOB_CMV, LED_SET_PATTERN_FIRST, 34, "CMV FREQ.", "CMV-FREQ.", 5, 30, 150, 0.2, 12,
       RO_PERMIN,
       Marks({{5, "5"}, {10, nullptr}, {20, "20"}, {30, nullptr}, {40, "40"}, {60, nullptr},
              {80, "80"}, {100, nullptr}, {150, "150"}})},
      {KNOB_SIMV, LED_SET_PATTERN_FIRST + 4, 94, "SIMV FREQ.", "SIMV-FREQ.", 0.5, 8, 40, 0.1, 5,
       RO_PERMIN,
       Marks({{0.5, nullptr}, {2, "2"}, {4, nullptr}, {6, "6"}, {10, nullptr}, {15, "15"},
              {20, nullptr}, {30, nullptr}, {40, "40"}})},
      {KNOB_INSP_TIME, LED_SET_PATTERN_FIRST + 1, 154, "INSP. TIME", "INSP.-ZEIT", 10, 45, 80, 0.5,
       25, RO_PERCENT, LinearMarks(10, 80, 5, 10, t)},
      {KNOB_PAUSE_TIME, LED_SET_PATTERN_FIRST + 2, 214, "PAUSE TIME", "PAUSENZEIT", 0, 15, 30, 0.1,
       10, RO_PERCENT, LinearMarks(0, 30, 5, 10, t)},
      {KNOB_RISE_TIME, LED_SET_PATTERN_FIRST + 3, 268, "INSP. RISE", "ANSTIEG", 0, 5, 10, 0.1, 5,
       RO_PERCENT, LinearMarks(0, 10, 1, 5, t)},
  };
  for (const PatternKnob &p : knobs) {
    Label(b, p.cx, 561, p.english, p.german);
    Led(b, p.led, b.green, p.cx - 6, 577);
    // The unit printed beside the LED follows from the readout kind, so a row needs no unit of its
    // own: percent for the three time knobs, a rate for the two frequencies.
    Label(b, p.cx + 2, 574, p.readout == RO_PERCENT ? "%" : "b/min", p.readout == RO_PERCENT ? "%" : "/min",
          1, TEXT_BLACK, 'l', 'o');
    Knob(b, {p.element, &b.small, &SMALL_SCALE, p.cx, 608, 225, -45, p.from, p.mean, p.to, p.step,
             p.start, p.readout},
         p.marks);
  }

  // The volume knob turns freely; its graduated cap turns with it.
  Label(b, 352, 561, "VOLUME", "VOLUMEN");
  Label(b, 332, 574, "L/min", nullptr, 1, TEXT_BLACK, 'l', 'o');
  Led(b, LED_SET_PATTERN_FIRST + 5, b.green, 324, 577);
  // This record is written directly instead of through Knob, since there is no scale to print and
  // no pointer angle to work out. Its start value 7.5 appears again in the PlaceKnob call below.
  b.fields[KNOB_VOLUME] =
      Format("K %i 352 604 225 -45 0.2 4711 60 0.002 7.5 %i", b.volume.type, RO_LMIN);
  // A fixed index beside the knob, against which its graduation turns.
  cairo_t *cr = cairo_create(b.sheet.image);
  // A small triangle whose tip points right, at row 604.5, the middle of the knob's centre row.
  cairo_move_to(cr, 324.5, 601);
  cairo_line_to(cr, 324.5, 608);
  cairo_line_to(cr, 328.5, 604.5);
  cairo_close_path(cr);
  SetSource(cr, INK);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The frame matches the start value: 0.006 L/min, three of the record's 0.002 steps, turns the
  // cap by one frame, and the remainder brings the count back into the available frames. A new
  // start value or step must be changed here as well.
  PlaceKnob(b.sheet, b.volume, 352, 604,
            static_cast<int>(7.5 / 0.006) % VOLUME_KNOB.frames, false, 0);

  // O2 concentration: knob, set value, LED; the mains LED in the corner.
  Knob(b, {KNOB_O2, &b.medium, &MEDIUM_SCALE, 436, 596, 225, -45, 21, 60.5, 100, 0.5, 30,
           RO_PERCENT},
       Marks({{21, "21"}, {30, nullptr}, {40, "40"}, {50, nullptr}, {60, "60"}, {70, nullptr},
              {80, "80"}, {90, nullptr}, {100, "100"}}));
  NumericDisplay(b, DISPLAY_O2, 454, 526, nullptr, nullptr);
  Led(b, LED_O2, b.green, 462, 564);
  Label(b, 470, 561, "SET", "EINST.", 1, TEXT_BLACK, 'l', 'o');
  Led(b, LED_MAINS, b.green, 468, 622);
  Label(b, 476, 619, "MAINS", "NETZ", 1, TEXT_BLACK, 'l', 'o');
}

// The registry's code of the Servo Ventilator 300: its files are named by it.
constexpr char CODE = '3';
// Ties the panel's code and names to DesignPalette, which is passed as a function for
// WritePanelFiles to use.
const PanelFiles Files = {CODE, "Servo Ventilator 300", "Servo 300", DesignPalette};

// Builds the panel from an empty sheet: styles, housing, fields with their elements, then the
// files. The drawing steps report no errors; the result and the reason in failure come from
// WritePanelFiles.
bool WritePanel(const std::string &resDir, std::string &failure) {
  Build b;
  InitSheetBeside(b.sheet, PICTURE_W, PICTURE_H, PANEL_W, PANEL_H);
  // Maps the text codes used by the labels to the ink entries that DesignPalette sets.
  b.sheet.colourCodes = {{TEXT_BLACK, INK_BLACK}, {TEXT_WHITE, INK_WHITE},
                         {TEXT_RED, INK_RED}, {TEXT_BLUE, INK_BLUE}};
  MakeStyles(b);
  // The housing is the ground for everything else and would cover fields drawn before it.
  DrawHousing(b.sheet, HOUSING, 2, 8, PANEL_TOP, PANEL_BOTTOM);
  // Element 0 is the front panel itself, and its area is the full 511 x 640 pixels.
  b.fields[0] = Format("A 0 0 %i %i 0 0 0 %i", PANEL_W, PANEL_H, RO_NAME);
  Monitoring(b);
  Pressures(b);
  ModeSelector(b);
  Switches(b);
  Pattern(b);
  return WritePanelFiles(b.sheet, b.fields, ElementNames, Files, resDir, failure);
}
}  // namespace

// A const object at namespace scope is visible only in its own source file unless declared extern.
// The art generator's table needs its address from outside, and looks it up by CODE.
extern const PanelArt Servo300Art = {CODE, WritePanel};
