// Servo Ventilator 300 displays and alarms. Per-mode tables decide which
// numeric display shows its value and which setting LED may light; the
// bar graphs get bit strings (bit s = segment s from the bottom); the alarm
// system collects the codes raised in a frame into eight categories, latches
// an alarm that has ended into its category's info memory, and chooses the
// one text the message display scrolls.
#include "servo300_displays.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "elements.h"
#include "lung.h"
#include "measurement.h"
#include "panel.h"
#include "servo300.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

namespace servo300 {
namespace {

constexpr bool O = false, I = true;  // table entries

// DisplayEnabled[row][mode]: the numeric display shows its value, or is dark.
enum DisplayRow {
  ROW_O2, ROW_SET_FREQ, ROW_INSP_PERIOD, ROW_MINUTE_VOLUME, ROW_TIDAL_VOLUME, ROW_INSP_FLOW,
  ROW_PEAK, ROW_MEAN, ROW_PAUSE, ROW_END_EXP, ROW_INSP_VT, ROW_EXP_VT, ROW_EXP_MV, ROW_MEAS_FREQ,
  DISPLAY_ROWS,
};
const bool DisplayEnabled[DISPLAY_ROWS][MODE_COUNT] = {
    // 0  1  2  3  4  5  6  7  8  9
    {O, O, I, I, I, I, I, I, I, O},  // 0 display 99 O2
    {O, O, I, I, I, I, I, I, I, O},  // 1 display 91 set frequency
    {O, O, I, I, I, I, I, I, I, O},  // 2 display 92 insp. period
    {O, O, O, I, I, I, I, I, I, O},  // 3 display 95 minute volume
    {O, O, O, I, I, I, I, I, I, O},  // 4 display 94 tidal volume
    {O, O, O, I, O, O, I, O, O, O},  // 5 display 93 insp. flow
    {O, O, I, I, I, I, I, I, I, O},  // 6 display 86 peak pressure
    {O, O, I, I, I, I, I, I, I, O},  // 7 display 87 mean pressure
    {O, O, O, I, O, O, I, O, O, O},  // 8 display 88 pause pressure
    {O, O, I, I, I, I, I, I, I, O},  // 9 display 89 end-exp. pressure
    {O, O, I, I, I, I, I, I, I, O},  // 10 display 96 insp. tidal volume
    {O, O, I, I, I, I, I, I, I, O},  // 11 display 97 exp. tidal volume
    {O, O, I, I, I, I, I, I, I, O},  // 12 display 98 exp. minute volume
    {O, O, I, I, I, I, I, I, I, O},  // 13 display 90 measured frequency
};

// LedEnabled[row][mode]: the patient-type and setting LEDs that may light.
enum LedRow {
  LROW_PATIENT, LROW_UPPER_LIMIT, LROW_PC_LEVEL, LROW_PS_LEVEL, LROW_PEEP, LROW_TRIGGER,
  LROW_CMV_FREQ, LROW_INSP_TIME, LROW_PAUSE_TIME, LROW_RISE_TIME, LROW_SIMV_FREQ, LROW_VOLUME,
  LROW_ALARM_LIMITS, LROW_O2, LROW_O2_BREATH, LROW_AUTOMODE_ON, LROW_AUTOMODE_SUPPORT,
  LED_ROWS,
};
const bool LedEnabled[LED_ROWS][MODE_COUNT] = {
    // 0  1  2  3  4  5  6  7  8  9
    {O, O, I, I, I, I, I, I, I, O},  // 0 LEDs 39, 40, 41, 65 patient type
    {O, O, I, I, I, I, I, I, I, O},  // 1 LED 42 upper pressure limit
    {O, O, I, O, O, O, O, I, O, O},  // 2 LED 43 pressure control level
    {O, O, O, O, O, O, I, I, I, O},  // 3 LED 44 pressure support level
    {O, O, I, I, I, I, I, I, I, O},  // 4 LED 45 PEEP
    {O, O, I, I, I, I, I, I, I, O},  // 5 LED 46 trigger sensitivity
    {O, O, I, I, I, I, I, I, I, O},  // 6 LED 58 CMV frequency
    {O, O, I, I, I, I, I, I, O, O},  // 7 LED 59 insp. time
    {O, O, O, I, O, O, I, O, O, O},  // 8 LED 60 pause time
    {O, O, I, I, I, I, I, I, I, O},  // 9 LED 61 insp. rise time
    {O, O, O, O, O, O, I, I, I, O},  // 10 LED 62 SIMV frequency
    {O, O, O, I, I, I, I, O, O, O},  // 11 LED 63 volume
    {O, O, I, I, I, I, I, I, I, O},  // 12 LED 64 alarm limits
    {O, O, I, I, I, I, I, I, I, O},  // 13 LED 66 O2 concentration
    {O, O, I, I, I, I, I, I, I, O},  // 14 LED 67 oxygen breaths running
    {O, O, I, I, I, O, O, O, O, O},  // 15 LED 84 automode on
    {O, O, I, I, I, O, O, O, O, O},  // 16 LED 85 automode support
};

// Further switches by mode.
const bool Ventilating[MODE_COUNT] = {O, O, I, I, I, I, I, I, I, O};
const bool PcMark[MODE_COUNT] = {O, O, I, O, O, O, O, I, O, O};     // pressure-control level on the bar
const bool PsMark[MODE_COUNT] = {O, O, O, O, O, O, I, I, I, O};     // pressure-support level on the bar
const bool VolumeMark[MODE_COUNT] = {O, O, O, I, I, I, I, O, O, O}; // set minute volume on the bar
const bool VolumeCheck[MODE_COUNT] = {O, O, O, I, I, I, I, I, I, O};  // tidal volume against the range
const bool FlowCheck[MODE_COUNT] = {O, O, O, I, O, O, I, O, O, O};  // set flow against the range

// The label key of each mode that opens the review window.
const int ReviewKey[MODE_COUNT] = {-1, -1, KEY_PRESSURE_CONTROL, KEY_VOLUME_CONTROL, KEY_PRVC,
                                   KEY_VOLUME_SUPPORT, KEY_SIMV_VC, KEY_SIMV_PC,
                                   KEY_PRESSURE_SUPPORT, -1};

constexpr float REVIEW_TIME = 60;      // s of simulated time the window stays open
constexpr float REVIEW_ARM_TIME = 3;   // s between the Stand-by label and the mode label
constexpr float REVIEW_PERIOD = 9;     // s: values, then 1.5 s of captions
constexpr float REVIEW_CAPTIONS = 7.5f;
constexpr float ALARM_BLINK_TIME = 5;  // s an alarm LED blinks after its onset
constexpr float TRIGGER_SHOWN = 0.5f;  // s the trigger mark stays lit
constexpr float LAMP_TEST_TIME = 2;    // s of Stand-by: all LEDs
constexpr float LANGUAGE_TIME = 3;     // s of Stand-by: until then the language name
constexpr float SHORT_TEXT_TIME = 3;   // s a text of up to 8 characters counts as shown
constexpr double SCROLL_RATE = 6.0606060606060606;  // characters per second
constexpr int DISPLAY_COLUMNS = 8;
constexpr int O2_ALARM_MARGIN = 6;     // % from the set concentration
constexpr float O2_ALARM_FLOOR = 18;   // %
// The patient-type ranges: tidal volume (ml) and flow (l/min) a range serves.
constexpr float PEDIATRIC_MAX_VOLUME = 395, NEONATE_MAX_VOLUME = 39.5f;
constexpr float PEDIATRIC_MAX_FLOW = 33, NEONATE_MAX_FLOW = 13;
constexpr float GAS_SUPPLY_AIR = 5.3f, GAS_SUPPLY_O2 = 5.1f;  // bar
constexpr float BATTERY_VOLTAGE = 27.2f;  // V

// Bars: pressure s - 20 mbar on segment s (0..120); minute volume on 81 segments.
constexpr int PRESSURE_SEGMENTS = 121, PRESSURE_OFFSET = 20;
constexpr int VOLUME_SEGMENTS = 81;
constexpr float LOW_SCALE = 40, HIGH_SCALE = 4;  // segments per l/min
constexpr float LOW_SCALE_END = 2, HIGH_SCALE_END = 20;  // l/min
constexpr int MASK_BYTES = 16;  // 128 bits
struct Mask {
  unsigned char bits[MASK_BYTES + 1];  // + 1: never a text without its end
};

bool Blink, FlickerLeft, FlickerRight;

bool Enabled(const bool (&table)[MODE_COUNT]) { return State.Mode >= 0 && State.Mode < MODE_COUNT && table[State.Mode]; }
bool DisplayOn(int row) { return State.Mode >= 0 && State.Mode < MODE_COUNT && DisplayEnabled[row][State.Mode]; }
bool LedOn(int row) { return State.Mode >= 0 && State.Mode < MODE_COUNT && LedEnabled[row][State.Mode]; }

void ShowNumber(int element, float value, int decimals, int row) {
  if (DisplayOn(row)) SetValue(element, value, decimals);
  else SetValueInt(element, BLANK, BLANK);
}
void ShowCaption(int element, int row, const char *text) {
  if (DisplayOn(row)) SetText(element, text);
  else SetValueInt(element, BLANK, BLANK);
}
void ShowLed(int element, bool condition, int row) {
  SetValueInt(element, (condition && LedOn(row)) || State.LampTest, 0);
}

// Segment numbers of a quantity; values far outside every scale are cut
// before the conversion to int.
int Segment(float value, float perUnit, int offset) {
  return (int)std::clamp(value * perUnit, -1000.0f, 1000.0f) + offset;
}
void Assign(Mask &m, int segment, int segments, bool on) {
  if (segment >= 0 && segment < segments) AssignBit(m.bits, segment, on);
}

// ---------------------------------------------------------------- displays

const char *IeText(char *text, int size) {
  float ratio = State.IERatio == 0 ? 0.01f : State.IERatio;
  if ((int)(10 / ratio) == 10 || (int)(10 * ratio) == 10) snprintf(text, size, " 1:1");
  else if (ratio > 1) snprintf(text, size, "%3.1f:", ratio);
  else snprintf(text, size, ":%3.1f", 1 / ratio);
  return text;
}

void SetValueDisplays() {
  bool simv = State.Mode == MODE_SIMV_VC || State.Mode == MODE_SIMV_PC;
  if (State.Settled) {
    ShowNumber(DISPLAY_SET_FREQ, simv ? State.SimvFrequency : State.CmvFrequency, 0, ROW_SET_FREQ);
    ShowNumber(DISPLAY_INSP_PERIOD, State.InspPauseTime, 2, ROW_INSP_PERIOD);
    ShowNumber(DISPLAY_INSP_FLOW, State.InspFlow, 1, ROW_INSP_FLOW);
    return;
  }
  // The review window: cycle time, I:E and flow in l/min, with their
  // captions for 1.5 s in every 9 s.
  float r = std::fmod(SimTime() - State.ReviewStart, REVIEW_PERIOD);
  if (r >= REVIEW_CAPTIONS) {
    ShowCaption(DISPLAY_SET_FREQ, ROW_SET_FREQ, "t(s)");
    ShowCaption(DISPLAY_INSP_PERIOD, ROW_INSP_PERIOD, "I:E ");
    ShowCaption(DISPLAY_INSP_FLOW, ROW_INSP_FLOW, "/min");
    return;
  }
  float period = simv ? State.SimvPeriod : State.CyclePeriod;  // s; a SIMV period reaches 120
  ShowNumber(DISPLAY_SET_FREQ, period, period < 2 ? 2 : period < 100 ? 1 : 0, ROW_SET_FREQ);
  char ie[16];
  ShowCaption(DISPLAY_INSP_PERIOD, ROW_INSP_PERIOD, IeText(ie, sizeof ie));
  float flow = State.InspFlow * 60;  // l/min
  ShowNumber(DISPLAY_INSP_FLOW, flow, flow >= 100 ? 0 : flow < 10 ? 2 : 1, ROW_INSP_FLOW);
}

void NumericDisplays() {
  bool neonate = State.PatientType == PATIENT_NEONATE;
  ShowNumber(DISPLAY_O2, InspiredO2Fraction * 100, 0, ROW_O2);
  State.Settled = SimTime() - State.ReviewStart >= REVIEW_TIME;
  SetValueDisplays();
  ShowNumber(DISPLAY_MINUTE_VOLUME, State.MinuteVolumeSet, neonate && State.MinuteVolumeSet <= 9.99f ? 2 : 1,
             ROW_MINUTE_VOLUME);
  if (State.TidalVolumeSet > 9999 && DisplayOn(ROW_TIDAL_VOLUME)) SetValueInt(DISPLAY_TIDAL_VOLUME, 0, DASHES);
  else ShowNumber(DISPLAY_TIDAL_VOLUME, State.TidalVolumeSet, neonate && State.TidalVolumeSet <= 9.9f ? 1 : 0,
                  ROW_TIDAL_VOLUME);
  ShowNumber(DISPLAY_PEAK_PRESSURE, MeasPeakPressure, 0, ROW_PEAK);
  ShowNumber(DISPLAY_MEAN_PRESSURE, MeasMeanPressure, 0, ROW_MEAN);
  ShowNumber(DISPLAY_PAUSE_PRESSURE, MeasPlateauPressure, 0, ROW_PAUSE);
  ShowNumber(DISPLAY_END_EXP_PRESSURE, MeasEndExpPressure, 0, ROW_END_EXP);
  // Outside its range the volumes blink.
  bool dark = State.VolumeOverrange && Blink;
  const struct {
    int element;
    float ml;
    int row;
  } volumes[] = {
      {DISPLAY_INSP_TIDAL_VOLUME, MeasTidalVolumeInsp * 1000, ROW_INSP_VT},
      {DISPLAY_EXP_TIDAL_VOLUME, MeasTidalVolumeExp * 1000, ROW_EXP_VT},
  };
  for (const auto &v : volumes) {
    if (dark) SetValueInt(v.element, BLANK, BLANK);
    else ShowNumber(v.element, v.ml, neonate && v.ml <= 9.9f ? 1 : 0, v.row);
  }
  if (dark) SetValueInt(DISPLAY_EXP_MINUTE_VOLUME, BLANK, BLANK);
  else ShowNumber(DISPLAY_EXP_MINUTE_VOLUME, MeasMinuteVolumeExp,
                  neonate && MeasMinuteVolumeExp <= 9.99f ? 2 : 1, ROW_EXP_MV);
  ShowNumber(DISPLAY_MEASURED_FREQ, MeasFrequency, 0, ROW_MEAS_FREQ);
}

// ------------------------------------------------------------------- LEDs

// The mode LEDs follow the selected mode, not what automode runs; under the
// apnea back-up the PRVC LED blinks beside the steady volume-support LED.
void ModeLeds() {
  const struct {
    int element;
    bool lit;
  } leds[] = {
      {LED_VENT_OFF, State.Mode == MODE_VENT_OFF},
      {LED_STAND_BY, State.Mode == MODE_STAND_BY},
      {LED_PRESSURE_CONTROL, State.Mode == MODE_PRESSURE_CONTROL},
      {LED_VOLUME_CONTROL, State.Mode == MODE_VOLUME_CONTROL},
      {LED_PRVC, State.Mode == MODE_PRVC && (!State.BackupActive || Blink)},
      {LED_VOLUME_SUPPORT, State.Mode == MODE_VOLUME_SUPPORT || State.BackupActive},
      {LED_SIMV_VC, State.Mode == MODE_SIMV_VC},
      {LED_SIMV_PC, State.Mode == MODE_SIMV_PC},
      {LED_PRESSURE_SUPPORT, State.Mode == MODE_PRESSURE_SUPPORT},
      {LED_OPTIONAL, State.Mode == MODE_OPTIONAL},
  };
  for (const auto &l : leds) SetValueInt(l.element, l.lit || State.LampTest, 0);
}

// During the review window the timing LEDs blink; outside it a LED keeps
// blinking while its setting is out of range.
void SettingLeds() {
  bool settled = State.Settled;
  ShowLed(LED_NEONATE_TENTH, State.PatientType == PATIENT_NEONATE, LROW_PATIENT);
  ShowLed(LED_NEONATE, State.PatientType == PATIENT_NEONATE, LROW_PATIENT);
  ShowLed(LED_PEDIATRIC, State.PatientType == PATIENT_PEDIATRIC, LROW_PATIENT);
  ShowLed(LED_ADULT, State.PatientType == PATIENT_ADULT, LROW_PATIENT);
  ShowLed(LED_SET_UPPER_PRESS_LIMIT, true, LROW_UPPER_LIMIT);
  ShowLed(LED_SET_PC_LEVEL, true, LROW_PC_LEVEL);
  ShowLed(LED_SET_PS_LEVEL, true, LROW_PS_LEVEL);
  ShowLed(LED_SET_PEEP, true, LROW_PEEP);
  ShowLed(LED_SET_TRIGGER, true, LROW_TRIGGER);
  ShowLed(LED_SET_CMV_FREQ, settled || Blink, LROW_CMV_FREQ);
  ShowLed(LED_SET_INSP_TIME, (State.InspTime >= 0.08f && settled) || Blink, LROW_INSP_TIME);
  ShowLed(LED_SET_PAUSE_TIME, (!State.PauseClipped && settled) || Blink, LROW_PAUSE_TIME);
  ShowLed(LED_SET_RISE_TIME, settled || Blink, LROW_RISE_TIME);
  ShowLed(LED_SET_SIMV_FREQ, (!State.SimvFreqTooHigh && settled) || Blink, LROW_SIMV_FREQ);
  ShowLed(LED_SET_VOLUME, settled || Blink, LROW_VOLUME);
  ShowLed(LED_SET_ALARM_LIMITS, true, LROW_ALARM_LIMITS);
  ShowLed(LED_O2_CONC, true, LROW_O2);
  ShowLed(LED_O2_BREATH, O2BreathsRunning(), LROW_O2_BREATH);
  ShowLed(LED_AUTOMODE_ON, State.AutomodeSwitch != 0, LROW_AUTOMODE_ON);
  ShowLed(LED_AUTOMODE_SUPPORT, State.AutomodeActive, LROW_AUTOMODE_SUPPORT);
}

// -------------------------------------------------------------- bar graphs

int PressureSegment(float p) { return Segment(p, 1, PRESSURE_OFFSET); }

// The limit and level marks on both bars; the pressures on either side of
// the flow flicker in the left and the right bar; the two lowest segments of
// the right bar show a trigger.
void PressureBars() {
  Mask a = {}, b;
  bool ventilating = Enabled(Ventilating);
  if (ventilating) {
    const int n = PRESSURE_SEGMENTS;
    if ((int)std::min(State.UpperPressureLimit, 1000.0f) > 99) {
      Assign(a, n - 1, n, Blink);
    } else {
      int s = PressureSegment(State.UpperPressureLimit);
      Assign(a, s, n, !State.PressureLimitHit || Blink);
      Assign(a, s + 1, n, true);
    }
    if (Enabled(PcMark)) Assign(a, PressureSegment(State.PressureControlLevel), n, true);
    if (Enabled(PsMark)) Assign(a, PressureSegment(State.PressureSupportLevel), n, true);
    Assign(a, PressureSegment(State.Peep), n, true);
    if (!State.FlowTriggering) Assign(a, PressureSegment(State.TriggerLevel), n, true);
  }
  b = a;
  if (ventilating) {
    const int n = PRESSURE_SEGMENTS;
    Assign(a, PressureSegment(UpstreamPressure), n, FlickerLeft);
    Assign(b, PressureSegment(DownstreamPressure), n, FlickerRight);
    bool triggered = SimTime() - State.LastTriggerTime <= TRIGGER_SHOWN;
    Assign(b, 0, n, triggered);
    Assign(b, 1, n, triggered);
  }
  SetText(BAR_PRESSURE_INSP, (const char *)a.bits);
  SetText(BAR_PRESSURE_EXP, (const char *)b.bits);
}

// The set minute volume, both alarm limits (two segments each, blinking
// when the measured value reaches them) and the measured value flickering
// between the left and the right column, on a 0-2 and a 0-20 l/min scale.
void VolumeBars() {
  const int n = VOLUME_SEGMENTS;
  float u = GetSetting(KNOB_UPPER_MV_ALARM), l = GetSetting(KNOB_LOWER_MV_ALARM), e = MeasMinuteVolumeExp;
  bool ventilating = Enabled(Ventilating);
  bool upperMark = u > e || Blink, lowerMark = l < e || Blink;

  Mask a = {}, b = {};
  if (ventilating) {
    if (Enabled(VolumeMark) && State.MinuteVolumeSet <= LOW_SCALE_END)
      Assign(a, Segment(State.MinuteVolumeSet, LOW_SCALE, 0), n, true);
    int su = Segment(u, LOW_SCALE, 0), sl = Segment(l, LOW_SCALE, 0);
    Assign(a, su, n, upperMark);
    Assign(a, su + 1, n, upperMark);
    Assign(a, sl, n, lowerMark);
    Assign(a, sl - 1, n, lowerMark);
    b = a;
    Assign(a, Segment(e, LOW_SCALE, 0), n, FlickerLeft);
    Assign(b, Segment(e, LOW_SCALE, 0), n, FlickerRight);
  }
  SetText(BAR_VOLUME_LOW_LEFT, (const char *)a.bits);
  SetText(BAR_VOLUME_LOW_RIGHT, (const char *)b.bits);

  a = Mask{};
  b = Mask{};
  if (ventilating) {
    if (Enabled(VolumeMark) && State.MinuteVolumeSet > LOW_SCALE_END)
      Assign(a, Segment(State.MinuteVolumeSet, HIGH_SCALE, 0), n, true);
    if (u >= HIGH_SCALE_END) {
      Assign(a, n - 1, n, Blink);
    } else if (u > LOW_SCALE_END) {
      int su = Segment(u, HIGH_SCALE, 0);
      Assign(a, su, n, upperMark);
      Assign(a, su + 1, n, upperMark);
    }
    if (l > LOW_SCALE_END) {
      int sl = Segment(l, HIGH_SCALE, 0);
      Assign(a, sl, n, lowerMark);
      Assign(a, sl - 1, n, lowerMark);
    }
    b = a;
    if (e > LOW_SCALE_END) {
      Assign(a, Segment(e, HIGH_SCALE, 0), n, FlickerLeft);
      Assign(b, Segment(e, HIGH_SCALE, 0), n, FlickerRight);
    }
  }
  SetText(BAR_VOLUME_HIGH_LEFT, (const char *)a.bits);
  SetText(BAR_VOLUME_HIGH_RIGHT, (const char *)b.bits);
}

// A key counts as pressed in the first frame of its press.
bool KeyPressed(int key) { return key >= 0 && GetPrecision(key) == 1 && GetValue(key) != 0; }

// The Stand-by label, then within 3 s the label of the selected mode, opens
// the review window for 60 s; the Stand-by label closes it.
void ReviewWindow() {
  int key = State.Mode >= 0 && State.Mode < MODE_COUNT ? ReviewKey[State.Mode] : -1;
  if (KeyPressed(key) && SimTime() - State.ReviewArmTime < REVIEW_ARM_TIME) State.ReviewStart = SimTime();
  if (KeyPressed(KEY_STAND_BY)) {
    if (SimTime() - State.ReviewStart >= REVIEW_TIME) {
      State.ReviewArmTime = SimTime();
    } else {
      State.ReviewStart = SimTime() - 100;
      State.ReviewArmTime = SimTime() - 100;
    }
  }
}
}  // namespace

void DisplayFrame() {
  double now = RealTime();
  Blink = std::fmod(now, 0.5) < 0.25;
  int quarter = (int)(std::fmod(now, 0.35) * 4 * 2.857142857142857);
  FlickerLeft = quarter != 1;
  FlickerRight = quarter != 3;
  NumericDisplays();
  ModeLeds();
  SettingLeds();
  PressureBars();
  VolumeBars();
  ReviewWindow();
}

// ------------------------------------------------------------------ alarms

namespace {
// The category a code is raised into, -1 for none.
int CategoryOf(int code) {
  switch (code) {
    case MSG_PRESSURE_HIGH: return ALARM_AIRWAY_PRESSURE;
    case MSG_O2_HIGH:
    case MSG_O2_LOW: return ALARM_O2;
    case MSG_MV_HIGH:
    case MSG_MV_LOW: return ALARM_EXP_MINUTE_VOLUME;
    case MSG_APNEA: return ALARM_APNEA;
    case MSG_OVERRANGE_PEDIATRIC:
    case MSG_OVERRANGE_ADULT: return ALARM_TECHNICAL;
    default: return -1;
  }
}

// What an alarm key shows when its info memory is empty.
const int KeyExplanation[ALARM_CATEGORIES] = {
    MSG_NO_MESSAGE,      // 0 airway pressure
    MSG_O2_DECIMAL,      // 1 O2 concentration: the reading with one decimal
    MSG_CO2_TRANSDUCER,  // 2 CO2 concentration
    MSG_NO_MESSAGE,      // 3 expired minute volume
    MSG_APNEA_DELAY,     // 4 apnea: its delay for this patient type
    MSG_GAS_SUPPLY,      // 5 gas supply pressures
    MSG_BATTERY,         // 6 battery voltage
    MSG_NO_MESSAGE,      // 7 technical
};
}  // namespace

void DetectAlarms() {
  float set = InspiredO2Fraction * 100, o2 = State.MeasuredO2Percent;
  if (o2 < set - O2_ALARM_MARGIN || o2 < O2_ALARM_FLOOR) RaiseAlarm(MSG_O2_LOW);
  if (o2 > set + O2_ALARM_MARGIN) RaiseAlarm(MSG_O2_HIGH);
  float l = GetSetting(KNOB_LOWER_MV_ALARM), u = GetSetting(KNOB_UPPER_MV_ALARM), e = MeasMinuteVolumeExp;
  if (l > e) RaiseAlarm(MSG_MV_LOW);
  if (e > u) RaiseAlarm(MSG_MV_HIGH);
  if (State.Mode >= MODE_VOLUME_SUPPORT && MeasBreathTime > State.ApneaDelay) RaiseAlarm(MSG_APNEA);
  if (State.PressureAlarm) RaiseAlarm(MSG_PRESSURE_HIGH);
  // The patient-type range: a tidal volume or a flow beyond it asks for the
  // next larger range. One code per frame, the larger range first, so that
  // the category keeps its onset.
  int range = 0;
  bool adult = State.PatientType == PATIENT_ADULT, neonate = State.PatientType == PATIENT_NEONATE;
  State.VolumeOverrange = false;
  if (Enabled(VolumeCheck)) {
    if (State.TidalVolumeSet > PEDIATRIC_MAX_VOLUME && !adult) range = MSG_OVERRANGE_ADULT;
    else if (State.TidalVolumeSet > NEONATE_MAX_VOLUME && neonate) range = MSG_OVERRANGE_PEDIATRIC;
    State.VolumeOverrange = range != 0;
  }
  float peak = MeasPeakFlow * 60, setFlow = Enabled(FlowCheck) ? State.InspFlow * 60 : 0;  // l/min
  float flow = std::max(peak, setFlow);
  if (range == 0 && flow > PEDIATRIC_MAX_FLOW && !adult) range = MSG_OVERRANGE_ADULT;
  if (range == 0 && flow > NEONATE_MAX_FLOW && neonate) range = MSG_OVERRANGE_PEDIATRIC;
  if (range != 0) RaiseAlarm(range);
}

void RaiseAlarm(int code) {
  if (code == MSG_BLANK || code == MSG_TEST || code == MSG_LANGUAGE || code == MSG_STAND_BY || code == MSG_O2)
    State.AlarmStatus = code;
  int c = CategoryOf(code);
  if (c < 0 || State.AlarmStatus != MSG_O2) return;  // alarms only while ventilating
  AlarmSlot &a = State.Alarms[c];
  if (!a.activeBefore || a.code != code) a.onsetTime = RealTime();
  a.active = true;
  a.code = code;
}

bool AlarmActive(int category) {
  const AlarmSlot &a = State.Alarms[category];
  return a.active || a.activeBefore;
}

void ResetAlarms() {
  State.ShownCode = -1;
  State.MarqueeState = 1;
  for (AlarmSlot &a : State.Alarms) a.active = a.infoLatched = a.activeBefore = false;
  RaiseAlarm(MSG_BLANK);
}

void StatusFrame() {
  State.LampTest = false;
  float t = RealTime() - State.ModeChangeTime;
  if (State.Mode == MODE_VENT_OFF) {
    RaiseAlarm(MSG_BLANK);
  } else if (State.Mode == MODE_STAND_BY) {
    // Entering stand-by: lamp test with "**TEST**", the language name, then
    // "Stand by".
    if (t < LAMP_TEST_TIME) {
      RaiseAlarm(MSG_TEST);
      State.LampTest = true;
    } else if (t < LANGUAGE_TIME) {
      RaiseAlarm(MSG_LANGUAGE);
    } else {
      ResetAlarms();
      RaiseAlarm(MSG_STAND_BY);
    }
  } else {
    RaiseAlarm(MSG_O2);
  }
}

// ---------------------------------------------------------------- messages

namespace {
// The texts: entry n of the message section is language line 161 + n. An
// argument of a format: 'i' an int, 'f' a float, 'c' a character.
constexpr int MESSAGE_SECTION = 161;
struct Argument {
  char kind;
  double value;
};
struct MessageEntry {
  int entry;  // -1: the built-in blank
  int arguments;
};
const MessageEntry MessageTable[MESSAGE_CODES] = {
    {-1, 0},  // 0 blank
    {0, 0},   // 1 "**TEST**"
    {1, 0},   // 2 "ENGLISH"
    {2, 0},   // 3 "Stand by"
    {4, 0},   // 4 "No message"
    {3, 2},   // 5 "O2%4i %c": the rounded reading
    {15, 0},  // 6 "Airway pressure too high"
    {45, 2},  // 7 "O2%5.1f%c": the reading with one decimal
    {41, 0},  // 8 "CO2 transducer not connected"
    {18, 0},  // 9 "Exp minute volume too high"
    {17, 0},  // 10 "Exp minute volume too low"
    {20, 0},  // 11 "O2 conc too high"
    {19, 0},  // 12 "O2 conc too low"
    {42, 1},  // 13 "APNEA ALARM delay %is"
    {16, 0},  // 14 "APNEA ALARM"
    {43, 2},  // 15 "Air: %3.1f bar  O2: %3.1f bar"
    {44, 1},  // 16 "Internal: %4.1fV"
    {37, 0},  // 17 "Overrange: Select pediatric"
    {38, 0},  // 18 "Overrange: Select adult"
};

// printf of a format read from the language file, one conversion at a time
// and only where the conversion fits the argument's kind: a wrong or
// surplus conversion is copied as it stands instead of reading an argument
// that is not there.
void FormatMessage(char *out, int size, const char *format, const Argument *args, int count) {
  int used = 0, next = 0;
  auto put = [&](const char *piece, int n) {
    int room = size - 1 - used;
    n = std::min(n, room);
    if (n > 0) memcpy(out + used, piece, n);
    used += std::max(n, 0);
  };
  for (const char *p = format; *p;) {
    if (*p != '%') {
      put(p++, 1);
      continue;
    }
    if (p[1] == '%') {
      put("%", 1);
      p += 2;
      continue;
    }
    const char *q = p + 1;
    while (*q && strchr("-+ #0", *q)) q++;
    for (int d = 0; d < 2 && isdigit((unsigned char)*q); d++) q++;
    if (*q == '.') {
      q++;
      for (int d = 0; d < 2 && isdigit((unsigned char)*q); d++) q++;
    }
    char conversion = *q;
    const char *kinds = conversion == 'i' || conversion == 'd' ? "i"
                        : conversion == 'f' || conversion == 'e' || conversion == 'g' ? "f"
                        : conversion == 'c' ? "c" : "";
    if (!conversion || next >= count || !strchr(kinds, args[next].kind) || !*kinds) {
      put(p++, 1);  // not a conversion we can fill: the text as it stands
      continue;
    }
    char conversionText[16], piece[64];  // one conversion, e.g. "%4.1f", and its output
    snprintf(conversionText, sizeof conversionText, "%.*s", (int)(q - p + 1), p);
    const Argument &a = args[next++];
    int n = a.kind == 'f' ? snprintf(piece, sizeof piece, conversionText, a.value)
                          : snprintf(piece, sizeof piece, conversionText, (int)a.value);
    put(piece, std::clamp(n, 0, (int)sizeof piece - 1));
    p = q + 1;
  }
  out[std::min(used, size - 1)] = 0;
}
}  // namespace

void MessageText(int code, char *text, int size) {
  if (code < 0 || code >= MESSAGE_CODES || MessageTable[code].entry < 0) {
    snprintf(text, size, " ");
    return;
  }
  Argument args[2] = {};
  switch (code) {
    case MSG_O2:
      args[0] = {'i', (double)(int)(State.MeasuredO2Percent + 0.5f)};
      args[1] = {'c', '%'};
      break;
    case MSG_O2_DECIMAL:
      args[0] = {'f', State.MeasuredO2Percent};
      args[1] = {'c', '%'};
      break;
    case MSG_APNEA_DELAY: args[0] = {'i', (double)(int)State.ApneaDelay}; break;
    case MSG_GAS_SUPPLY:
      args[0] = {'f', GAS_SUPPLY_AIR};
      args[1] = {'f', GAS_SUPPLY_O2};
      break;
    case MSG_BATTERY: args[0] = {'f', BATTERY_VOLTAGE}; break;
    default: break;
  }
  FormatMessage(text, size, LanguageLine(MESSAGE_SECTION + MessageTable[code].entry), args,
                MessageTable[code].arguments);
}

namespace {
// A text stays until a different one is asked for; the O2 reading (code 5)
// does not replace a text before it has been shown completely.
void ComposeMessage() {
  if (State.MessageRequest == MSG_O2 && State.MarqueeState <= 0) {
    if (State.ShownCode != MSG_O2_DECIMAL) return;
    State.MessageRequest = MSG_O2_DECIMAL;  // the O2 key's reading keeps its decimal
  }
  char text[MARQUEE_SIZE];
  MessageText(State.MessageRequest, text, sizeof text);
  if (strcmp(text, State.LastMessageText) == 0) return;
  snprintf(State.LastMessageText, sizeof State.LastMessageText, "%s", text);
  State.ShownCode = State.MessageRequest;
  int n = (int)strlen(text);
  State.MarqueeLength = n;
  // Longer texts scroll in from the right and out to the left; shorter
  // ones stand centred.
  if (n > DISPLAY_COLUMNS) snprintf(State.MarqueeText, sizeof State.MarqueeText, "        %.*s        ", MARQUEE_SIZE - 17, text);
  else {  // n <= DISPLAY_COLUMNS: blanks, the text, eight blanks
    int pad = (DISPLAY_COLUMNS - n) / 2;
    memset(State.MarqueeText, ' ', pad);
    memcpy(State.MarqueeText + pad, text, n);
    memset(State.MarqueeText + pad + n, ' ', 8);
    State.MarqueeText[pad + n + 8] = 0;
  }
  State.MarqueeLength = std::min(n, MARQUEE_SIZE - 17);
  State.MarqueePosition = -1;
  State.MarqueeState = -1;
  State.MarqueeStart = RealTime();
}

void ScrollMessage() {
  if (State.Mode == MODE_VENT_OFF) {
    SetText(DISPLAY_MESSAGE, "        ");
    State.MarqueePosition = -1;
    return;
  }
  int n = State.MarqueeLength, position = 0;
  double elapsed = RealTime() - State.MarqueeStart;
  if (n <= DISPLAY_COLUMNS) {
    if (elapsed >= SHORT_TEXT_TIME) State.MarqueeState = 1;
  } else {
    long k = (long)(std::max(elapsed, 0.0) * SCROLL_RATE);
    position = (int)(k % (n + 2 * DISPLAY_COLUMNS));
    if (State.MarqueeState == -1 && position > 1) State.MarqueeState = 0;
    if (State.MarqueeState == 0 && position == 0) State.MarqueeState = 1;  // one full pass
  }
  if (position == State.MarqueePosition) return;
  State.MarqueePosition = position;
  SetText(DISPLAY_MESSAGE, State.MarqueeText + std::min(position, (int)strlen(State.MarqueeText)));
}
}  // namespace

void AlarmFrame() {
  // The reset switch empties the info memories and ends the apnea back-up.
  if ((int)GetSetting(SWITCH_RESET) == 2) {
    for (AlarmSlot &a : State.Alarms) a.infoLatched = false;
    if (State.BackupActive) {
      for (AlarmSlot &a : State.Alarms) a.active = a.activeBefore = false;
      State.BackupActive = false;
    }
  }
  // The highest active category speaks; a pressed alarm key shows its
  // memory or its explanation; a status other than ventilating overrides.
  State.MessageRequest = MSG_O2;
  for (const AlarmSlot &a : State.Alarms)
    if (a.active) State.MessageRequest = a.code;
  for (int c = 0; c < ALARM_CATEGORIES; c++)
    if (KeyPressed(KEY_ALARM_FIRST + c))
      State.MessageRequest = State.Alarms[c].infoLatched ? State.Alarms[c].infoCode : KeyExplanation[c];
  if (State.AlarmStatus != MSG_O2) State.MessageRequest = State.AlarmStatus;

  // An alarm LED blinks for 5 s after the onset (the apnea LED while the
  // back-up runs), then stays lit while the alarm lasts.
  double now = RealTime();
  for (int c = 0; c < ALARM_CATEGORIES; c++) {
    const AlarmSlot &a = State.Alarms[c];
    bool fresh = now - a.onsetTime < ALARM_BLINK_TIME || (c == ALARM_APNEA && State.BackupActive);
    bool lit = a.active && (!fresh || Blink);
    SetValueInt(LED_ALARM_FIRST + 2 * c, lit || State.LampTest, 0);
    SetValueInt(LED_ALARM_FIRST + 2 * c + 1, a.infoLatched || State.LampTest, 0);
  }
  // An alarm that has just ended goes into its info memory; the O2 alarm
  // never does.
  for (int c = 0; c < ALARM_CATEGORIES; c++) {
    AlarmSlot &a = State.Alarms[c];
    if (c != ALARM_O2 && !a.active && a.activeBefore) {
      a.infoLatched = true;
      a.infoCode = a.code;
    }
    a.activeBefore = a.active;
    a.active = false;
  }
  ComposeMessage();
  ScrollMessage();
}

}  // namespace servo300
