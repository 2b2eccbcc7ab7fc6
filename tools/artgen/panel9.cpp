// The Servo Ventilator 900C panel: a light instrument panel, 800 x 324,
// with two pointer instruments, a four-digit display and its parameter
// selector, the mode selector and the setting knobs in colour-coded
// sections. The tables below are the whole description: they draw the
// picture, cut the frames and write the panel files and front texts.
#include "panel9.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "basic.h"
#include "instruments.h"
#include "parts.h"
#include "sheet.h"

namespace {
// Paints the 900C front from coordinate tables and builds one text record per element along the
// way, so the picture and the panel files come from the same numbers. WritePanel is the entry: it
// fills a Build with a blank sheet, registers the part styles, paints the housing, runs Layout and
// hands the sheet and the records to WritePanelFiles. The small helpers share that Build: they
// draw into its sheet and store the returned record under the element's number. Styles have to
// exist before Layout runs, because the records quote their type numbers. The picture is 533 rows
// high and the panel takes 324 of them, which leaves 209 rows for the frames.
constexpr int PANEL_W = 800, PANEL_H = 324, PICTURE_H = 533;
// Sizes both the name table and the record list, and a position in either is the element number. A
// name table with a row too few would still compile and end in null names, so change this constant
// and the table together.
constexpr int ELEMENTS = 43;

// Palette entries with fixed meanings.
constexpr int SHROUD = 81;   // the needle never paints this colour
constexpr int NEEDLE = 92;   // needle colour
constexpr int POINTER = 248; // knob pointer line, 249 its outer half
constexpr int INK_BLACK = 250, INK_WHITE = 251, INK_RED = 252, INK_BLUE = 253;

// Front-text colour codes.
enum { TEXT_BLACK = 1, TEXT_WHITE = 2, TEXT_RED = 3, TEXT_BLUE = 4 };

// Readout kinds of the info line.
enum { RO_NAME = 0, RO_ONOFF = 1, RO_PERCENT = 2, RO_LMIN = 3, RO_PERMIN = 4, RO_MBAR = 8 };

// The two ends of the vertical shading. Section mixes its own colour into both, so a change here
// also shifts the ground of every section.
const Rgba PANEL_TOP = Rgb8(222, 220, 212), PANEL_BOTTOM = Rgb8(204, 202, 194);
const Rgba HOUSING = Rgb8(64, 66, 70);
const Rgba INK = Rgb8(22, 22, 26);

// Section colours: volume, pressure, timing, alarms, display, mode.
const Rgba VOLUME = Rgb8(224, 184, 80), PRESSURE = Rgb8(108, 144, 200),
           TIMING = Rgb8(124, 172, 120), ALARM = Rgb8(214, 100, 80),
           DISPLAY = Rgb8(150, 160, 176), MODE = Rgb8(92, 96, 104);

// Sets the entries with fixed meanings first and then lays colour ramps from entry 64 upward. The
// order matters: the ramps hold 107 colours in all, and a run of that length from 64 passes over
// SHROUD (81) and NEEDLE (92).
void DesignPalette(Palette &pal) {
  SetColour(pal, SHROUD, Rgb8(52, 54, 60), false);
  SetColour(pal, NEEDLE, Rgb8(14, 14, 16), false);
  SetColour(pal, POINTER, Rgb8(246, 246, 240), false);
  SetColour(pal, POINTER + 1, Rgb8(214, 214, 208), false);
  SetColour(pal, INK_BLACK, INK, true);
  SetColour(pal, INK_WHITE, Rgb8(250, 250, 246), true);
  SetColour(pal, INK_RED, Rgb8(176, 28, 24), true);
  SetColour(pal, INK_BLUE, Rgb8(24, 52, 120), true);
  int next = 64;
  AddRamp(pal, next, Rgb8(8, 8, 10), Rgb8(96, 96, 100), 12);       // knobs, bezels
  AddRamp(pal, next, Rgb8(104, 104, 108), Rgb8(252, 252, 250), 16);  // metal, dial faces
  AddRamp(pal, next, Rgb8(150, 148, 140), Rgb8(238, 236, 228), 14);  // housing
  // Each section colour gets eight steps, from a darkened tone to one mixed half with white, so
  // that title bands, tinted fields and their shading find near matches in the palette.
  AddRamp(pal, next, Scale(VOLUME, 0.55), Mix(VOLUME, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Scale(PRESSURE, 0.5), Mix(PRESSURE, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Scale(TIMING, 0.5), Mix(TIMING, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Scale(ALARM, 0.55), Mix(ALARM, {1, 1, 1, 1}, 0.5), 8);
  AddRamp(pal, next, Rgb8(30, 8, 8), Rgb8(255, 96, 72), 10);         // red LEDs, digits
  AddRamp(pal, next, Rgb8(255, 150, 120), Rgb8(255, 240, 226), 3);
  AddRamp(pal, next, Rgb8(10, 36, 12), Rgb8(110, 255, 120), 8);      // green LEDs
  AddRamp(pal, next, Rgb8(180, 255, 180), Rgb8(236, 255, 230), 2);
  AddRamp(pal, next, Rgb8(44, 36, 8), Rgb8(255, 226, 80), 8);        // yellow LEDs
  AddRamp(pal, next, Rgb8(255, 240, 160), Rgb8(255, 252, 226), 2);
}

// ---- the parts' looks --------------------------------------------------------------

const Rgba KNOB_CAP = Rgb8(50, 52, 56), KNOB_SKIRT = Rgb8(62, 64, 68);
// The first number is the radius, from which Selector measures its leader lines. POINTER is a
// palette index, not a colour, and DesignPalette sets it together with the entry after it.
const KnobLook SMALL_KNOB = {10, 3, 24, 4, KNOB_CAP, KNOB_SKIRT, POINTER, 2, 7};
const KnobLook MEDIUM_KNOB = {14, 4, 30, 4, KNOB_CAP, KNOB_SKIRT, POINTER, 3, 10};
const KnobLook LARGE_KNOB = {18, 4, 36, 4, KNOB_CAP, KNOB_SKIRT, POINTER, 4, 13};
// This knob turns without end stops, so no angle on it stands for a value. Its three pointer
// numbers are therefore 0, and Layout places it with a frame number instead of an angle.
const KnobLook VOLUME_KNOB = {22, 5, 40, 6, KNOB_CAP, KNOB_SKIRT, 0, 0, 0};

// Each scale begins 2.5 px outside the knob it belongs to: 12.5 for the radius of 10, 16.5 for 14.
// When a knob's radius changes, its scale has to move with it.
const ScaleLook SMALL_SCALE = {12.5, 14.5, 15.5, 17, PIXFONT_SMALL, INK};
const ScaleLook MEDIUM_SCALE = {16.5, 18.5, 20, 22.5, PIXFONT_SMALL, INK};
const ScaleLook LARGE_SCALE = {20.5, 23, 25, 26.5, PIXFONT_SMALL, INK};

const LedLook RED_LED = {Rgb8(255, 52, 36), Rgb8(92, 20, 18), 3.3, 5.6};
const LedLook GREEN_LED = {Rgb8(60, 240, 70), Rgb8(24, 70, 28), 3.3, 5.6};
const LedLook YELLOW_LED = {Rgb8(255, 206, 40), Rgb8(96, 78, 20), 3.3, 5.6};

// ---- the elements ------------------------------------------------------------------

// Element names in the order the model numbers them (0-42).
const Bilingual ElementNames[ELEMENTS] = {
    {"Front_Panel", "Frontplatte"},
    {"Key_insp._Pause_Hold", "Taste_Insp.-Pause_halten"},
    {"Key_exp._Pause_Hold", "Taste_Exsp.-Pause_halten"},
    {"Key_Gas_Change", "Taste_Gaswechsel"},
    {"Key_Alarm_off", "Taste_Alarm_aus"},
    {"Switch_Infants/Adults", "Schalter_Kinder/Erwachsene"},
    {"Switch_Flow_Curve", "Schalter_Flowkurve"},
    {"Switch_SIMV_Range", "Schalter_SIMV-Bereich"},
    {"Switch_lock_MV", "Schalter_AMV-Sperre"},
    {"Knob_lower_O²_Alarm_Limit", "Knopf_untere_O²-Alarmgrenze"},
    {"Knob_upper_O²_Alarm_Limit", "Knopf_obere_O²-Alarmgrenze"},
    {"Knob_Breaths/min", "Knopf_Atemfrequenz"},
    {"Knob_lower_MV_Alarm_Limit", "Knopf_untere_AMV-Alarmgrenze"},
    {"Knob_upper_MV_Alarm_Limit", "Knopf_obere_AMV-Alarmgrenze"},
    {"Knob_Trig._Sensitivity", "Knopf_Triggerempfindlichkeit"},
    {"Knob_upper_Press._Limit", "Knopf_obere_Druckgrenze"},
    {"Knob_SIMV_Breaths/min", "Knopf_SIMV-Frequenz"},
    {"Knob_PEEP", "Knopf_PEEP"},
    {"Knob_insp._Press._Level", "Knopf_Insp.-Druckniveau"},
    {"Knob_Insp._Time", "Knopf_Insp.-Zeit"},
    {"Knob_Pause_Time", "Knopf_Pausenzeit"},
    {"Knob_Mode_of_Ventilation", "Knopf_Beatmungsform"},
    {"Knob_Parameters", "Knopf_Parameterwahl"},
    {"Knob_insp._MV", "Knopf_Insp.-AMV"},
    {"LED_Power_on", "LED_Netz_ein"},
    {"LED_exp._MV_Alarm", "LED_Exsp.-AMV-Alarm"},
    {"LED_Apnea_Alarm", "LED_Apnoe-Alarm"},
    {"LED_Gas_Supply_Alarm", "LED_Gasversorgungsalarm"},
    {"LED_upper_Press._Limit", "LED_obere_Druckgrenze"},
    {"LED_O²_Alarm", "LED_O²-Alarm"},
    {"LED_set_MV_Alarm", "LED_AMV-Alarmgrenze_aus"},
    {"LED_Trigger", "LED_Trigger"},
    {"LED_SIMV_low_Rate", "LED_SIMV_niedrige_Frequenz"},
    {"LED_SIMV_high_Rate", "LED_SIMV_hohe_Frequenz"},
    {"LED_Press._Support", "LED_Druckunterstützung"},
    {"LED_CPAP", "LED_CPAP"},
    {"LED_Manual", "LED_Manuell"},
    {"LED_Infants", "LED_Kinder"},
    {"LED_set_O²_Alarm", "LED_O²-Alarmgrenze_aus"},
    {"Digital_Display", "Digitalanzeige"},
    {"Pointer_exp._MV", "Zeiger_Exsp.-AMV"},
    {"Pointer_Airway_Pressure", "Zeiger_Atemwegsdruck"},
    {"MV_Scale", "AMV-Skala"},
};

// The panel under construction and the styles every element refers to.
struct Build {
  Sheet sheet;
  // One record per element, indexed by element number. Layout fills each of the 43 slots exactly
  // once; a new element needs its own slot, since writing to a number already in use replaces the
  // other element's record without notice.
  std::vector<std::string> fields = std::vector<std::string>(ELEMENTS);
  std::deque<std::string> scaleTexts;  // the marks' numbers; a deque never moves them
  KnobStyle small, medium, large, volume;
  LedStyle red, green, yellow;
  KeyStyle greyKey, yellowKey, blueKey, lever;
  DigitStyles digits;
  DrumStyle drum;
  int needleType = 0;
};

// The defaults give black text in font 1, centred on x. With 'l' the text starts at x and with 'r'
// it ends there. Callers pass a null german where both languages print the same text, such as
// l/min or CPAP.
void Label(Build &b, int x, int y, const char *english, const char *german, int font = 1,
           int colour = TEXT_BLACK, char h = 'z', char v = 'o') {
  AddBilingualLabel(b.sheet, x, y, english, german, font, colour, h, v);
}

// A knob, LED or key and the element number its record goes to.
struct KnobAt {
  // Index into Build::fields. It is not checked against ELEMENTS, so it must lie between 0 and 42.
  int element;
  KnobSpec k;
};

void Knob(Build &b, const KnobAt &k, const std::vector<ScaleMark> &marks) {
  // Drawing the knob and making its record happen in one call from one KnobSpec, so the drawn
  // scale and the range in the panel file cannot drift apart.
  b.fields[k.element] = PlaceKnobElement(b.sheet, k.k, marks);
}

void Led(Build &b, int element, const LedStyle &style, int x, int y) {
  b.fields[element] = PlaceLedElement(b.sheet, style, x, y, RO_ONOFF);
}

// Keys (one position) and switches (two), (x, y) the top left corner.
void Key(Build &b, int element, const KeyStyle &style, int x, int y, int positions) {
  b.fields[element] = PlaceKeyElement(b.sheet, style, x, y, positions, RO_ONOFF);
}

// ---- drawing -------------------------------------------------------------------------

struct SectionSpec {
  int x, y, w, h;
  Rgba colour;
  const char *english, *german;
  int textColour;
};

void Section(Build &b, const SectionSpec &c) {
  // Only 10 to 12 percent of the section colour goes into the ground, which keeps the dark labels
  // readable. The full colour appears only in the 12 px title band.
  Rgba top = Mix(PANEL_TOP, c.colour, 0.10), bottom = Mix(PANEL_BOTTOM, c.colour, 0.12);
  DrawField(b.sheet, c.x, c.y, c.w, c.h, 6, top, bottom);
  DrawTitleBand(b.sheet, c.x, c.y, c.w, 12, c.colour);
  if (c.english) Label(b, c.x + c.w / 2, c.y + 4, c.english, c.german, 1, c.textColour);
}

// Registers every part style once and keeps the handles in the Build. Layout reads type numbers
// such as b.drum.type and b.needleType from them while it formats records, so calling it first
// would write types that are not yet set.
void MakeStyles(Build &b) {
  Sheet &s = b.sheet;
  AddCommonStyles(s);
  b.volume = AddKnobStyle(s, VOLUME_KNOB, "knob, free turning (preset minute volume)");
  b.large = AddKnobStyle(s, LARGE_KNOB, "knob, large (selectors)");
  b.medium = AddKnobStyle(s, MEDIUM_KNOB, "knob, medium");
  b.small = AddKnobStyle(s, SMALL_KNOB, "knob, small (alarm limits)");
  b.digits = AddDigitStyles(s, 15, 24);
  b.red = AddLedStyle(s, RED_LED, "red");
  b.green = AddLedStyle(s, GREEN_LED, "green");
  b.yellow = AddLedStyle(s, YELLOW_LED, "yellow");
  b.greyKey = AddKeyStyle(s, {26, 18, Rgb8(200, 200, 196)}, "key, grey");
  b.yellowKey = AddKeyStyle(s, {26, 18, Rgb8(236, 196, 60)}, "key, yellow");
  b.blueKey = AddKeyStyle(s, {26, 18, Rgb8(96, 136, 200)}, "key, blue");
  b.lever = AddSwitchStyle(s, 16, 30, "toggle switch, lever down and up");
  b.drum = AddDrumStyle(s);
  // Needles have no frames to cut here, so the style is a bare text line and only its number is
  // kept for the records that Dial writes.
  b.needleType = AddStyle(s, "z                          // needle instruments");
}
}  // namespace


// ---- the layout ----------------------------------------------------------------------

// Leader-line selector: ticks on the knob, labels in a column to its right.
void Selector(Build &b, const KnobAt &at, const Bilingual *labels, int positions, int labelX,
              int labelTop, int pitch) {
  // The pointer aims at the first and the last label: the end angles are
  // those of the leader lines' ends, whole degrees, so that a trainee
  // reads the chosen label straight off the pointer.
  KnobSpec k = at.k;
  // Horizontal distance from the knob's centre to the end of a leader line, which stops 3 px short
  // of the label. For the parameter selector this is 548 - 3 - 514.5 = 30.5.
  double aimX = labelX - 3 - (k.x + 0.5);
  // The 3.5 aims at the middle of a label row. For the parameter selector the first row lies 106.5
  // - 71.5 = 35 px above the centre, and atan2(35, 30.5) is 48.9 degrees, rounded to 49. The last
  // of the eight rows lies 35 px below and gives -49.
  k.angle1 = std::round(std::atan2(k.y + 0.5 - (labelTop + 3.5), aimX) * 180 / M_PI);
  k.angle2 = std::round(
      std::atan2(k.y + 0.5 - (labelTop + (positions - 1) * pitch + 3.5), aimX) * 180 / M_PI);
  // The record is formatted here and not by PlaceKnobElement, because the angles have only just
  // been worked out and there is no ring scale to draw. The two zeros that callers pass as angles
  // are never used.
  b.fields[at.element] = Format("K %i %i %i %g %g %g %g %g %g %g %i", k.style->type, k.x, k.y,
                          k.angle1, k.angle2, k.from, k.mean, k.to, k.step, k.start, k.readout);
  cairo_t *cr = cairo_create(b.sheet.image);
  SetSource(cr, INK);
  cairo_set_line_width(cr, 1);
  double cx = k.x + 0.5, cy = k.y + 0.5, r0 = k.style->look.radius + 2.5, r1 = r0 + 5;
  for (int i = 0; i < positions; i++) {
    // Spreads the positions evenly between the two end angles: with 49 and -49 and eight positions
    // the step is -14 degrees, so position 6 lies at -35. The division needs at least two
    // positions.
    double th = (k.angle1 + i * (k.angle2 - k.angle1) / (positions - 1)) * M_PI / 180;
    // The sine is subtracted because image rows count downward while angles count upward.
    double ex = cx + r1 * std::cos(th), ey = cy - r1 * std::sin(th);
    double ly = labelTop + i * pitch + 3.5;
    // Each leader is one stroke in two parts: a radial tick from 2.5 to 7.5 px outside the knob,
    // then a slanted line to its label. The tick shows the exact angle even where the slanted part
    // runs steeply.
    cairo_move_to(cr, cx + r0 * std::cos(th), cy - r0 * std::sin(th));
    cairo_line_to(cr, ex, ey);
    cairo_line_to(cr, labelX - 3, ly);
    cairo_stroke(cr);
    Label(b, labelX, labelTop + i * pitch, labels[i].english, labels[i].german, 1, TEXT_BLACK,
          'l', 'o');
  }
  cairo_destroy(cr);
  // Turns the start value into an angle with the same end angles as the record, so the knob in the
  // picture points at the label the program starts with.
  double angle = k.angle1 + ScalePosition(k.from, k.mean, k.to, k.start) * (k.angle2 - k.angle1);
  PlaceKnob(b.sheet, *k.style, k.x, k.y, KnobFrameForAngle(*k.style, angle), true, angle);
}

// Detent knob: a numbered mark at each whole position.
std::vector<ScaleMark> DetentMarks(const char *const *texts, int n) {
  // The value of a mark is its index, not the number printed beside it. On the inspiration time
  // knob the text 33 belongs to value 2, and turning that into 33 percent is left to the reader of
  // the knob's value.
  std::vector<ScaleMark> marks;
  for (int i = 0; i < n; i++) marks.push_back({static_cast<double>(i), texts[i]});
  return marks;
}

// A needle instrument whose window's top left corner is (x, y).
void Dial(Build &b, int element, int x, int y, double from, double to, double tick,
          double label, double step, int readout) {
  // Fills in the look of the instrument, has it drawn, and then writes the record from the same
  // fields, so the needle turns about the point the face was drawn for.
  DialLook d;
  d.faceX = x;
  d.faceY = y;
  d.faceW = 146;
  // The pivot sits in the middle of the 146 px face, 73 px from its left edge. Layout relies on
  // this when it centres the unit labels by hand: 16 + 73 = 89 and 252 + 73 = 325.
  d.pivotX = x + d.faceW / 2;
  d.pivotY = y + 97;
  // The needle sweeps 90 degrees, evenly to both sides of the vertical. On the 0 to 40 l/min
  // instrument 20 therefore stands straight up, at 90 degrees.
  d.angle1 = 135;
  d.angle2 = 45;
  d.from = from;
  d.to = to;
  // The printed numbers are made on the fly, so their strings are kept in b.scaleTexts, which
  // lives as long as the Build; the marks only point to them.
  d.marks = LinearMarks(from, to, tick, label, b.scaleTexts);
  d.plateColour = SHROUD;
  PlaceDial(b.sheet, d);
  // The window height is the pivot's offset plus 1, here 98, so that the pivot's own row is still
  // inside. The two values after it give the pivot relative to the window's corner, not to the
  // panel.
  b.fields[element] = Format("Z %i %i %i %i %i %i %i %g %g %g %g %g %i", b.needleType, x, y, d.faceW,
                        d.pivotY - y + 1, d.pivotX - x, d.pivotY - y, d.angle1, d.angle2, step,
                        from, to, readout);
}

// The flow shapes beside the flow-curve switch: constant, and
// accelerating-decelerating.
void FlowPictograms(Build &b, int x, int yUp, int yDown) {
  cairo_t *cr = cairo_create(b.sheet.image);
  SetSource(cr, INK);
  cairo_set_line_width(cr, 1.2);
  // The shape at yUp is the accelerating-decelerating one: it climbs for 9 px, falls off slightly
  // until 14 px and then drops to the base line. The rectangle for constant flow belongs at yDown.
  cairo_move_to(cr, x, yUp + 8);
  cairo_line_to(cr, x + 9, yUp);
  cairo_line_to(cr, x + 14, yUp + 3);
  cairo_line_to(cr, x + 14, yUp + 8);
  cairo_stroke(cr);
  // The half pixels put the edges on pixel centres, which keeps a thin cairo line from smearing
  // over two rows.
  cairo_rectangle(cr, x + 0.5, yDown + 1.5, 13, 6);
  cairo_stroke(cr);
  cairo_destroy(cr);
}

void Layout(Build &b) {
  // Two rows of fields with 4 px between neighbours: the first ends at 8 + 232 = 240 and the next
  // begins at 244. They are painted before anything else in Layout, since a field painted later
  // would cover the parts on it.
  static const SectionSpec Sections[] = {
      {8, 8, 232, 140, VOLUME, "EXP. MINUTE VOLUME", "EXSP. MINUTENVOLUMEN", TEXT_BLACK},
      {244, 8, 230, 140, PRESSURE, "AIRWAY PRESSURE", "ATEMWEGSDRUCK", TEXT_WHITE},
      {478, 8, 218, 140, DISPLAY, "DIGITAL DISPLAY", "DIGITALANZEIGE", TEXT_BLACK},
      {700, 8, 92, 140, ALARM, "O2 CONC.", "O2-KONZ.", TEXT_WHITE},
      {8, 152, 130, 164, VOLUME, "PRESET INSP. MIN. VOL.", "INSP. MINUTENVOL.", TEXT_BLACK},
      {142, 152, 150, 164, TIMING, "FREQUENCY", "FREQUENZ", TEXT_BLACK},
      {296, 152, 150, 164, TIMING, "RESPIRATORY CYCLE", "ATEMZYKLUS", TEXT_BLACK},
      {450, 152, 160, 164, PRESSURE, "PRESSURE", "DRUCK", TEXT_WHITE},
      {614, 152, 178, 164, MODE, "MODE OF VENTILATION", "BEATMUNGSFORM", TEXT_WHITE},
  };
  for (const SectionSpec &c : Sections) Section(b, c);
  b.fields[0] = Format("A 0 0 %i %i 0 0 0 %i", PANEL_W, PANEL_H, RO_NAME);
  std::deque<std::string> &t = b.scaleTexts;

  // Expired minute volume: instrument and alarm limits.
  Dial(b, 40, 16, 26, 0, 40, 1, 10, 0.01, RO_LMIN);
  Label(b, 89, 107, "l/min", nullptr, 1, TEXT_WHITE);
  Label(b, 202, 24, "UPPER LIMIT", "OBERE GRENZE");
  // The angles 225 and -45 give the usual sweep of 270 degrees with the gap at the bottom. The
  // values that follow are from, mean, to, step and start; a mean of 20 between 0 and 40 puts 20
  // at the top.
  Knob(b, {13, &b.small, &SMALL_SCALE, 202, 58, 225, -45, 0, 20, 40, 0.5, 9, RO_LMIN},
       LinearMarks(0, 40, 5, 10, t));
  Label(b, 202, 86, "LOWER LIMIT", "UNTERE GRENZE");
  Knob(b, {12, &b.small, &SMALL_SCALE, 202, 118, 225, -45, 0, 20, 40, 0.5, 6, RO_LMIN},
       LinearMarks(0, 40, 5, 10, t));
  Led(b, 25, b.red, 26, 138);
  Label(b, 35, 135, "ALARM", nullptr, 1, TEXT_BLACK, 'l', 'o');
  Led(b, 30, b.yellow, 90, 138);
  Label(b, 99, 135, "LIMIT OFF", "GRENZE AUS", 1, TEXT_BLACK, 'l', 'o');

  // Airway pressure: instrument and upper pressure limit.
  Dial(b, 41, 252, 26, -20, 120, 5, 20, 0.1, RO_MBAR);
  Label(b, 325, 107, "cmH2O", nullptr, 1, TEXT_WHITE);
  Label(b, 436, 24, "UPPER", "OBERE");
  Label(b, 436, 32, "PRESS. LIMIT", "DRUCKGRENZE");
  // The knob's range begins at 16 but the first mark is at 20, so the scale starts a little way in
  // from the left stop. The mean of 68 is the middle of 16 to 120 and keeps the scale even.
  Knob(b, {15, &b.medium, &MEDIUM_SCALE, 436, 72, 225, -45, 16, 68, 120, 1, 38, RO_MBAR},
       LinearMarks(20, 120, 10, 20, t));
  Led(b, 28, b.red, 436, 116);
  Label(b, 436, 125, "ALARM", nullptr);

  // Digital display, its parameter selector, general alarms.
  b.fields[39] = Format("D %i %i 490 30 92 30 -9999 9999 1 0 %i", b.digits.digitType,
                   b.digits.pointType, RO_NAME);
  PlaceDigitWindow(b.sheet, b.digits, 490, 30, 92, 30);
  static const Bilingual Parameters[8] = {
      {"MEAN AIRWAY PRESS. cmH2O", "MITTL. ATEMWEGSDRUCK cmH2O"},
      {"PAUSE PRESS. cmH2O", "PLATEAUDRUCK cmH2O"},
      {"PEAK PRESS. cmH2O", "SPITZENDRUCK cmH2O"},
      {"EXP. MIN. VOL. l/min", "EXSP. MINUTENVOL. l/min"},
      {"EXP. TIDAL VOL. ml", "EXSP. ATEMZUGVOL. ml"},
      {"INSP. TIDAL VOL. ml", "INSP. ATEMZUGVOL. ml"},
      {"O2 CONC. %", "O2-KONZ. %"},
      {"BREATHS/min", "ATEMFREQUENZ /min"},
  };
  // Eight positions, so the values run from 0 to 7 with 3.5 in the middle. The start value 6
  // selects the seventh row, the oxygen concentration.
  Selector(b, {22, &b.large, nullptr, 514, 106, 0, 0, 0, 3.5, 7, 0.1, 6, RO_NAME},
           Parameters, 8, 548, 68, 10);
  Led(b, 26, b.red, 598, 33);
  Label(b, 607, 30, "APNEA", "APNOE", 1, TEXT_BLACK, 'l', 'o');
  Led(b, 27, b.red, 598, 50);
  Label(b, 607, 47, "GAS SUPPLY", "GASVERSORG.", 1, TEXT_BLACK, 'l', 'o');
  Key(b, 4, b.yellowKey, 666, 24, 1);
  Label(b, 679, 45, "ALARM", nullptr);
  Label(b, 679, 53, "OFF", "AUS");

  // Oxygen alarm limits.
  Label(b, 730, 24, "UPPER", "OBERE");
  Knob(b, {10, &b.small, &SMALL_SCALE, 730, 58, 225, -45, 20, 60, 100, 1, 50, RO_PERCENT},
       LinearMarks(20, 100, 10, 40, t));
  Label(b, 730, 86, "LOWER", "UNTERE");
  Knob(b, {9, &b.small, &SMALL_SCALE, 730, 118, 225, -45, 20, 60, 100, 1, 30, RO_PERCENT},
       LinearMarks(20, 100, 10, 40, t));
  Led(b, 29, b.red, 774, 46);
  Label(b, 774, 55, "ALARM", nullptr);
  Led(b, 38, b.yellow, 774, 106);
  Label(b, 774, 115, "LIMIT", "GRENZE");
  Label(b, 774, 123, "OFF", "AUS");

  // Preset inspiratory minute volume: drum, free-turning knob, lock;
  // patient range.
  b.fields[42] = Format("R %i 48 176 30 13 22 0 0 0 0.01 0.4 40 %i", b.drum.type, RO_LMIN);
  PlaceDrum(b.sheet, b.drum, 48, 176, 22, 0, 7.5);
  Label(b, 84, 179, "l/min", nullptr, 1, TEXT_BLACK, 'l', 'o');
  b.fields[23] = Format("K %i 63 224 0 0 0.01 4711 40 0.002 7.5 %i", b.volume.type, RO_LMIN);
  // One frame stands for 0.006 l/min, three of the knob's steps of 0.002, and the remainder wraps
  // the count into the frames there are. No pointer is drawn, hence false and an angle of 0.
  PlaceKnob(b.sheet, b.volume, 63, 224, static_cast<int>(7.5 / 0.006) % VOLUME_KNOB.frames,
            false, 0);
  Label(b, 120, 198, "LOCK", "SPERRE");
  // The last argument is the number of positions: 2 makes the part a switch that stays where it is
  // put, while the push keys pass 1.
  Key(b, 8, b.lever, 112, 207, 2);
  Label(b, 64, 262, "INFANTS", "KINDER");
  Key(b, 5, b.lever, 56, 271, 2);
  Label(b, 64, 304, "ADULTS", "ERWACHS.");
  Led(b, 37, b.yellow, 92, 280);

  // Breath frequencies and the SIMV range.
  Label(b, 182, 170, "BREATHS/min", "ATEMFREQ./min");
  static const char *const BreathLabels[] = {"5", "10", "20", "30", "60", "120"};
  static const double BreathValues[] = {5, 10, 20, 30, 60, 120};
  std::vector<ScaleMark> breaths;
  // The loop counts here and in the lists below are written by hand and must match both the label
  // and the value array, which run in parallel.
  for (int i = 0; i < 6; i++) breaths.push_back({BreathValues[i], BreathLabels[i]});
  for (double v : {15, 40, 50, 80, 100}) breaths.push_back({v, nullptr});
  // The mean of 30 is far from the middle of 5 to 120, so the scale is uneven and gives the low
  // rates more room. That is why its marks are listed singly and do not come from LinearMarks.
  Knob(b, {11, &b.medium, &MEDIUM_SCALE, 182, 212, 225, -45, 5, 30, 120, 1, 12, RO_PERMIN},
       breaths);
  Label(b, 256, 170, "SIMV b/min", "SIMV /min");
  static const char *const SimvLabels[] = {"4", "6", "10", "20", "40"};
  static const double SimvValues[] = {4, 6, 10, 20, 40};
  std::vector<ScaleMark> simv;
  for (int i = 0; i < 5; i++) simv.push_back({SimvValues[i], SimvLabels[i]});
  simv.push_back({8, nullptr});
  simv.push_back({15, nullptr});
  simv.push_back({30, nullptr});
  Knob(b, {16, &b.medium, &MEDIUM_SCALE, 256, 212, 225, -45, 4, 12, 40, 0.5, 4, RO_PERMIN},
       simv);
  // The numbers on the knob, 4 to 40, are those of the high range. The low range of 0.4 to 4 is a
  // tenth of them, and the two LEDs beside the lever name the ranges.
  Label(b, 256, 252, "SIMV RANGE", "SIMV-BEREICH");
  Key(b, 7, b.lever, 248, 262, 2);
  Led(b, 32, b.green, 228, 268);
  Label(b, 220, 265, "0.4-4", nullptr, 1, TEXT_BLACK, 'r', 'o');
  Led(b, 33, b.green, 228, 284);
  Label(b, 220, 281, "4-40", nullptr, 1, TEXT_BLACK, 'r', 'o');

  // Inspiration and pause time, flow pattern, pause holds.
  static const char *const InspLabels[] = {"20", "25", "33", "50", "67", "80"};
  static const char *const PauseLabels[] = {"0", "5", "10", "20", "30"};
  Label(b, 334, 170, "INSP. TIME %", "INSP.-ZEIT %");
  // Here the sweep is 240 degrees, from 210 to -30, so the six marks lie 48 degrees apart; the
  // five of the pause time knob lie 60 apart. The start value 1 points at 25 percent.
  Knob(b, {19, &b.medium, &MEDIUM_SCALE, 334, 212, 210, -30, 0, 2.5, 5, 0.1, 1, RO_PERCENT},
       DetentMarks(InspLabels, 6));
  Label(b, 408, 170, "PAUSE TIME %", "PAUSENZEIT %");
  Knob(b, {20, &b.medium, &MEDIUM_SCALE, 408, 212, 210, -30, 0, 2, 4, 0.1, 2, RO_PERCENT},
       DetentMarks(PauseLabels, 5));
  Label(b, 334, 252, "INSP. FLOW", "INSP.-FLOW");
  Key(b, 6, b.lever, 326, 262, 2);
  FlowPictograms(b, 347, 265, 283);
  Label(b, 410, 252, "PAUSE HOLD", "PAUSE HALTEN");
  Key(b, 1, b.greyKey, 382, 262, 1);
  Label(b, 395, 283, "INSP.", nullptr);
  Key(b, 2, b.greyKey, 412, 262, 1);
  Label(b, 425, 283, "EXP.", "EXSP.");

  // Pressures: PEEP, pressure level, trigger.
  Label(b, 488, 170, "PEEP cmH2O", nullptr);
  Knob(b, {17, &b.medium, &MEDIUM_SCALE, 488, 212, 225, -45, -10, 20, 50, 0.5, 0, RO_MBAR},
       LinearMarks(-10, 50, 5, 10, t));
  Label(b, 572, 166, "INSP. PRESS.", "INSP.-DRUCK");
  Label(b, 572, 174, "ABOVE PEEP", "ÜBER PEEP");
  Knob(b, {18, &b.medium, &MEDIUM_SCALE, 572, 212, 225, -45, 0, 50, 100, 1, 0, RO_MBAR},
       LinearMarks(0, 100, 10, 20, t));
  // The two lines are separate labels, and each language breaks its text in its own place: the
  // German word is divided after TRIGGER-. Changing one line means reading both.
  Label(b, 530, 238, "TRIG. SENS.", "TRIGGER-");
  Label(b, 530, 246, "BELOW PEEP", "EMPF.");
  static const char *const TrigLabels[] = {"-20", "-10", "-5", "-3", "-2", "-1"};
  static const double TrigValues[] = {-20, -10, -5, -3, -2, -1};
  std::vector<ScaleMark> trig;
  for (int i = 0; i < 6; i++) trig.push_back({TrigValues[i], TrigLabels[i]});
  trig.push_back({-15, nullptr});
  trig.push_back({-0.5, nullptr});
  // The values rise from -20 at the left stop to -0.5 at the right, so turning clockwise asks for
  // less effort from the patient.
  Knob(b, {14, &b.medium, &MEDIUM_SCALE, 530, 288, 225, -45, -20, -5, -0.5, 0.25, -2, RO_MBAR},
       trig);
  Led(b, 31, b.green, 586, 288);
  Label(b, 586, 297, "TRIG.", nullptr);

  // Mode of ventilation.
  static const Bilingual Modes[8] = {
      {"PRESS. SUPPORT", "DRUCKUNTERST."},      {"PRESS. CONTR.", "DRUCKKONTR."},
      {"VOL. CONTR. + SIGH", "VOL.-KONTR. + SEUFZER"}, {"VOL. CONTR.", "VOL.-KONTR."},
      {"SIMV + PRESS. SUPP.", "SIMV + DRUCKUNTERST."}, {"SIMV", nullptr},
      {"CPAP", nullptr},                        {"MAN.", nullptr},
  };
  // Same offsets between knob and labels as the parameter selector, so the end angles are again 49
  // and -49. The start value 3 selects the fourth row, VOL. CONTR.
  Selector(b, {21, &b.large, nullptr, 642, 220, 0, 0, 0, 3.5, 7, 0.1, 3, RO_NAME}, Modes, 8,
           676, 182, 10);
  Led(b, 34, b.green, 780, 186);
  // The CPAP and MAN. rows are 10 px apart and an LED is 13 px: each sits
  // 2 px off its row's middle, so that the two do not overlap.
  Led(b, 35, b.green, 780, 244);
  Led(b, 36, b.yellow, 780, 258);
  Key(b, 3, b.blueKey, 628, 270, 1);
  Label(b, 641, 291, "GAS", nullptr, 1, TEXT_WHITE);
  Label(b, 641, 299, "CHANGE", "WECHSEL", 1, TEXT_WHITE);
  Led(b, 24, b.green, 778, 276);
  Label(b, 768, 273, "POWER", "NETZ", 1, TEXT_WHITE, 'r', 'o');
  Label(b, 786, 300, "SERVO VENTILATOR 900 C", nullptr, 1, TEXT_WHITE, 'r', 'o');
}

namespace {
// The registry's code of the Servo Ventilator 900C: its files are named by it.
constexpr char CODE = '9';
// The palette goes along as a function, and WritePanel itself never calls it.
const PanelFiles Files = {CODE, "Servo Ventilator 900C", "900C", DesignPalette};

// Runs the steps in their required order and passes on the result of WritePanelFiles, with failure
// handed through to it. The Build is local, so each call starts from an empty sheet.
bool WritePanel(const std::string &resDir, std::string &failure) {
  Build b;
  InitSheet(b.sheet, PANEL_W, PICTURE_H, PANEL_W, PANEL_H);
  // Connects the text codes that Label uses with the ink entries 250 to 253. A new text colour
  // needs a code, an ink entry in DesignPalette and a pair here.
  b.sheet.colourCodes = {{TEXT_BLACK, INK_BLACK}, {TEXT_WHITE, INK_WHITE},
                         {TEXT_RED, INK_RED}, {TEXT_BLUE, INK_BLUE}};
  // The housing comes after the styles but before the layout, because it paints the whole front on
  // which the sections are then laid.
  MakeStyles(b);
  DrawHousing(b.sheet, HOUSING, 3, 9, PANEL_TOP, PANEL_BOTTOM);
  Layout(b);
  return WritePanelFiles(b.sheet, b.fields, ElementNames, Files, resDir, failure);
}
}  // namespace

// A const object at namespace scope is local to its source unless it is declared extern, and other
// sources reach the panel through this name.
extern const PanelArt Servo900Art = {CODE, WritePanel};
