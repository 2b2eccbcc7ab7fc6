// Servo Ventilator 900C displays: expired minute volume and airway pressure
// on two needle instruments, one measured quantity on the four-digit
// display, and the LEDs. The digital display keeps whole numbers and lights
// a decimal point, so a value is shown scaled and truncated (a mean
// pressure of 12.37 mbar shows 12.3).
#include "servo900_displays.h"

#include <algorithm>

#include "elements.h"
#include "lung.h"
#include "measurement.h"
#include "servo900.h"
#include "timing.h"

namespace servo900 {
namespace {
constexpr int PATIENT_TYPES = 2;  // 0 adults, 1 infants
// The infants' minute volume is shown ten times larger, so that the 0-40
// scales read 0-4 l/min.
int InfantScale(int patientType) { return patientType * 9 + 1; }

constexpr float APNEA_TIME = 15;  // s without a breath
constexpr float TRIGGER_SHOWN = 1;  // s the trigger LED stays lit
constexpr float MV_SCALE_END = 40;  // l/min, upper end of the minute-volume scales
constexpr float O2_SCALE_START = 20, O2_SCALE_END = 100;  // %, ends of the O2 limit knobs

// The digital display by the parameter knob's position: the quantity, its
// scale to the displayed whole number and the decimals shown, per patient
// type (adults, infants).
struct DisplayRow {
  const float *quantity;
  float scale[PATIENT_TYPES];
  int decimals[PATIENT_TYPES];
};
const DisplayRow DigitalDisplay[] = {
    {&MeasMeanPressure, {10, 10}, {1, 1}},         // 0 MEAN AIRWAY PRESS. cmH2O
    {&MeasPlateauPressure, {10, 10}, {1, 1}},      // 1 PAUSE PRESS cmH2O
    {&MeasPeakPressure, {10, 10}, {1, 1}},         // 2 PEAK PRESS. cmH2O
    {&MeasMinuteVolumeExp, {10, 100}, {1, 2}},     // 3 EXP. MIN. VOL. l/min
    {&MeasTidalVolumeExp, {1000, 1000}, {0, 0}},   // 4 EXP. TIDAL VOL. ml
    {&MeasTidalVolumeInsp, {1000, 1000}, {0, 0}},  // 5 INSP. TIDAL VOL. ml
    {&State.MeasuredO2Percent, {10, 10}, {1, 1}},  // 6 O2 CONC. %
    {&MeasFrequency, {10, 10}, {1, 1}},            // 7 BREATHS /min
};
constexpr int DISPLAY_POSITIONS = 8;
static_assert(sizeof DigitalDisplay / sizeof DigitalDisplay[0] == DISPLAY_POSITIONS);

// The mode LEDs lit in each mode.
const int ModeLedElements[] = {LED_PRESS_SUPPORT, LED_CPAP, LED_MANUAL};
constexpr int MODE_LEDS = sizeof ModeLedElements / sizeof ModeLedElements[0];
const bool ModeLeds[][MODE_LEDS] = {
    // Press. Support, CPAP, Manual
    {true, false, false},   // 0 PRESS. SUPPORT
    {false, false, false},  // 1 PRESS. CONTR.
    {false, false, false},  // 2 VOL. CONTR. + SIGH
    {false, false, false},  // 3 VOL. CONTR.
    {false, false, false},  // 4 SIMV + PRESS. SUPPORT
    {false, false, false},  // 5 SIMV
    {false, true, false},   // 6 CPAP
    {false, false, true},   // 7 MAN.
};
static_assert(sizeof ModeLeds / sizeof ModeLeds[0] == MODE_COUNT);

// The conditions behind the blinking LEDs.
struct Alarms {
  bool pressure;    // the peak pressure reached the upper limit
  bool limitOffMv;  // a minute-volume limit stands at the end of its scale
  bool mv;          // expired minute volume outside its limits
  bool limitOffO2;  // an O2 limit stands at the end of its scale
  bool o2;          // O2 concentration outside its limits
  bool apnea;       // no breath for APNEA_TIME
};
struct AlarmLed {
  int element;
  bool Alarms::*condition;
};
const AlarmLed AlarmLedTable[] = {
    {LED_O2_ALARM, &Alarms::o2},                  // 29
    {LED_SET_O2_ALARM, &Alarms::limitOffO2},      // 38
    {LED_EXP_MV_ALARM, &Alarms::mv},              // 25
    {LED_SET_MV_ALARM, &Alarms::limitOffMv},      // 30
    {LED_UPPER_PRESS_LIMIT, &Alarms::pressure},   // 28
    {LED_APNEA_ALARM, &Alarms::apnea},            // 26
};
static_assert(sizeof AlarmLedTable / sizeof AlarmLedTable[0] == 6);

Alarms FindAlarms() {
  float e = MeasMinuteVolumeExp;
  Alarms a;
  a.pressure = State.UpperPressureLimit <= MeasPeakPressure;
  a.limitOffMv = State.LowerMvLimit == 0 || InfantScale(State.PatientType) * State.UpperMvLimit == MV_SCALE_END;
  a.mv = e < State.LowerMvLimit || e > State.UpperMvLimit;
  if (a.mv) a.limitOffMv = false;
  a.limitOffO2 = State.LowerO2Limit == O2_SCALE_START || State.UpperO2Limit == O2_SCALE_END;
  a.o2 = State.MeasuredO2Percent < State.LowerO2Limit || State.MeasuredO2Percent > State.UpperO2Limit;
  if (a.o2) a.limitOffO2 = false;
  a.apnea = MeasBreathTime > APNEA_TIME;
  if (a.apnea) a.mv = false;
  return a;
}
}  // namespace

void InstrumentFrame() {
  int patient = std::clamp(State.PatientType, 0, PATIENT_TYPES - 1);
  SetValueInt(LED_INFANTS, State.PatientType, 0);
  SetValue(LED_SIMV_LOW_RATE, GetSetting(SWITCH_SIMV_RANGE), 0);
  SetValue(LED_SIMV_HIGH_RATE, 1 - GetSetting(SWITCH_SIMV_RANGE), 0);
  // Mode is -1 in the first frame after a reset: no mode LED then.
  for (int i = 0; i < MODE_LEDS; i++)
    SetValueInt(ModeLedElements[i], State.Mode >= 0 && State.Mode < MODE_COUNT && ModeLeds[State.Mode][i], 0);

  SetValue(POINTER_EXP_MV, InfantScale(State.PatientType) * MeasMinuteVolumeExp, 0);
  SetValue(POINTER_AIRWAY_PRESSURE, UpstreamPressure, 0);

  int position = std::clamp((int)GetSetting(KNOB_PARAMETERS), 0, DISPLAY_POSITIONS - 1);
  const DisplayRow &row = DigitalDisplay[position];
  SetValue(DIGITAL_DISPLAY, *row.quantity * row.scale[patient], row.decimals[patient]);
}

void AlarmLeds() {
  Alarms a = FindAlarms();
  // On for 0.24 s in every 0.5 s of real time.
  bool blink = ProgramCentiseconds() % 50 > 25;
  for (const AlarmLed &led : AlarmLedTable) SetValueInt(led.element, a.*led.condition && blink, 0);
  SetValueInt(LED_TRIGGER, SimTime() - State.LastTriggerTime < TRIGGER_SHOWN, 0);
}

}  // namespace servo900
