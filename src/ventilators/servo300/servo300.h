// The Servo Ventilator 300 (ventilator '3'): its knobs and spring switches
// turned into settings, its modes (pressure and volume control, pressure-
// regulated volume control, volume support with its apnea back-up, both SIMV
// modes, pressure support / CPAP), triggering, automode, pause hold, oxygen
// and start breaths, and the breath generator that drives the lung once per
// simulation step. What the panel shows of it (numeric displays, LEDs, bar
// graphs, the alarm system and the message display) is servo300_displays.
// Units: pressure mbar (the panel says cm H2O, the numbers are the same),
// flow l/s, volume ml where named so, time s, frequencies breaths/min,
// percentages 0-100.
#pragma once

#include "breath.h"
#include "pause_hold.h"

namespace servo300 {

// Element numbers: the order of the element records in the panel files 3e
// and 3g, which list the same 107 elements (element 0 is the panel area).
enum Element {
  KEY_PRVC = 1,  // mode label keys: 1 while pressed (the review window)
  KEY_VOLUME_CONTROL = 2,
  KEY_PRESSURE_CONTROL = 3,
  KEY_STAND_BY = 4,
  KEY_VENT_OFF = 5,
  KEY_VOLUME_SUPPORT = 6,
  KEY_SIMV_VC = 7,
  KEY_SIMV_PC = 8,
  KEY_PRESSURE_SUPPORT = 9,
  KEY_OPTIONAL = 10,
  KEY_ALARM_FIRST = 11,  // alarm key of category c: 11 + c
  KNOB_PATIENT_TYPE = 19,  // 0 neonate, 1 pediatric, 2 adult
  KNOB_UPPER_PRESS_LIMIT = 20,  // mbar, absolute
  KNOB_PC_LEVEL = 21,           // mbar above PEEP
  KNOB_PS_LEVEL = 22,           // mbar above PEEP
  KNOB_PEEP = 23,
  KNOB_TRIG_SENSITIVITY = 24,   // < 0 mbar below PEEP, >= 0 flow triggering
  KNOB_MODE = 25,
  KNOB_CMV_FREQ = 26,           // b/min
  KNOB_INSP_TIME = 27,          // % of the cycle
  KNOB_PAUSE_TIME = 28,
  KNOB_RISE_TIME = 29,
  KNOB_SIMV_FREQ = 30,          // b/min
  KNOB_VOLUME = 31,             // minute volume l/min, free-turning
  KNOB_UPPER_MV_ALARM = 32,     // l/min (x 0.1 for a neonate)
  KNOB_LOWER_MV_ALARM = 33,
  KNOB_O2 = 34,                 // %
  SWITCH_O2_BREATH = 35,        // spring switch: 2 oxygen breaths, 0 start breath
  SWITCH_RESET = 36,            // spring switch: 2 reset, 0 "2 min"
  SWITCH_PAUSE_HOLD = 37,       // spring switch: 2 inspiratory, 0 expiratory hold
  SWITCH_AUTOMODE = 38,         // 0 off, 1 on
  LED_ADULT = 39,
  LED_PEDIATRIC = 40,
  LED_NEONATE = 41,
  LED_SET_UPPER_PRESS_LIMIT = 42,
  LED_SET_PC_LEVEL = 43,
  LED_SET_PS_LEVEL = 44,
  LED_SET_PEEP = 45,
  LED_SET_TRIGGER = 46,
  LED_MAINS = 47,
  LED_PRVC = 48,  // mode LEDs 48-57
  LED_VOLUME_CONTROL = 49,
  LED_PRESSURE_CONTROL = 50,
  LED_STAND_BY = 51,
  LED_VENT_OFF = 52,
  LED_VOLUME_SUPPORT = 53,
  LED_SIMV_VC = 54,
  LED_SIMV_PC = 55,
  LED_PRESSURE_SUPPORT = 56,
  LED_OPTIONAL = 57,
  LED_SET_CMV_FREQ = 58,
  LED_SET_INSP_TIME = 59,
  LED_SET_PAUSE_TIME = 60,
  LED_SET_RISE_TIME = 61,
  LED_SET_SIMV_FREQ = 62,
  LED_SET_VOLUME = 63,
  LED_SET_ALARM_LIMITS = 64,
  LED_NEONATE_TENTH = 65,
  LED_O2_CONC = 66,
  LED_O2_BREATH = 67,
  LED_ALARM_FIRST = 68,  // alarm LED of category c: 68 + 2c, info LED 69 + 2c
  LED_AUTOMODE_ON = 84,
  LED_AUTOMODE_SUPPORT = 85,
  DISPLAY_PEAK_PRESSURE = 86,  // four-character text displays 86-99
  DISPLAY_MEAN_PRESSURE = 87,
  DISPLAY_PAUSE_PRESSURE = 88,
  DISPLAY_END_EXP_PRESSURE = 89,
  DISPLAY_MEASURED_FREQ = 90,
  DISPLAY_SET_FREQ = 91,
  DISPLAY_INSP_PERIOD = 92,
  DISPLAY_INSP_FLOW = 93,
  DISPLAY_TIDAL_VOLUME = 94,
  DISPLAY_MINUTE_VOLUME = 95,
  DISPLAY_INSP_TIDAL_VOLUME = 96,
  DISPLAY_EXP_TIDAL_VOLUME = 97,
  DISPLAY_EXP_MINUTE_VOLUME = 98,
  DISPLAY_O2 = 99,
  DISPLAY_MESSAGE = 100,  // eight characters
  BAR_PRESSURE_INSP = 101,  // 121 segments, -20..100 mbar
  BAR_PRESSURE_EXP = 102,
  BAR_VOLUME_LOW_LEFT = 103,  // 81 segments, 0-2 l/min
  BAR_VOLUME_LOW_RIGHT = 104,
  BAR_VOLUME_HIGH_LEFT = 105,  // 81 segments, 0-20 l/min
  BAR_VOLUME_HIGH_RIGHT = 106,
  ELEMENT_COUNT = 107,
};

// Modes: the whole positions of the mode knob; also the column of every
// per-mode table.
enum Mode {
  MODE_VENT_OFF = 0,
  MODE_STAND_BY = 1,
  MODE_PRESSURE_CONTROL = 2,
  MODE_VOLUME_CONTROL = 3,
  MODE_PRVC = 4,
  MODE_VOLUME_SUPPORT = 5,
  MODE_SIMV_VC = 6,
  MODE_SIMV_PC = 7,
  MODE_PRESSURE_SUPPORT = 8,
  MODE_OPTIONAL = 9,  // beyond the knob's end
  MODE_COUNT = 10,
};

constexpr int PATIENT_NEONATE = 0;
constexpr int PATIENT_PEDIATRIC = 1;
constexpr int PATIENT_ADULT = 2;

// The outlet resistances, the VentPhase codes and the pause hold this model
// shares with the other Servo model (breath.h, pause_hold.h). VentPhase as
// this model uses it: PHASE_EXPIRATION, PHASE_PAUSE, PHASE_INSPIRATION (in
// the SIMV modes a breath request), PHASE_SUPPORTED and PHASE_MANDATORY (a
// volume or pressure breath); HoldState: HOLD_INSP, HOLD_IDLE and HOLD_EXP
// are also the pause-hold switch's positions, and HOLD_ENDED waits for its
// return to the middle.
using namespace breath;

// Alarm categories: each has a key (11 + c), an alarm LED and an info LED.
constexpr int ALARM_AIRWAY_PRESSURE = 0;
constexpr int ALARM_O2 = 1;
constexpr int ALARM_CO2 = 2;
constexpr int ALARM_EXP_MINUTE_VOLUME = 3;
constexpr int ALARM_APNEA = 4;
constexpr int ALARM_GAS_SUPPLY = 5;
constexpr int ALARM_BATTERY = 6;
constexpr int ALARM_TECHNICAL = 7;
constexpr int ALARM_CATEGORIES = 8;

// Message codes of the message display; 0-3 and 5 are also the status codes
// of the mode (off, lamp test, language, stand-by, ventilating).
enum MessageCode {
  MSG_BLANK = 0,
  MSG_TEST = 1,
  MSG_LANGUAGE = 2,
  MSG_STAND_BY = 3,
  MSG_NO_MESSAGE = 4,
  MSG_O2 = 5,
  MSG_PRESSURE_HIGH = 6,
  MSG_O2_DECIMAL = 7,
  MSG_CO2_TRANSDUCER = 8,
  MSG_MV_HIGH = 9,
  MSG_MV_LOW = 10,
  MSG_O2_HIGH = 11,
  MSG_O2_LOW = 12,
  MSG_APNEA_DELAY = 13,
  MSG_APNEA = 14,
  MSG_GAS_SUPPLY = 15,
  MSG_BATTERY = 16,
  MSG_OVERRANGE_PEDIATRIC = 17,
  MSG_OVERRANGE_ADULT = 18,
  MESSAGE_CODES = 19,
};

struct AlarmSlot {
  bool active;        // raised in this frame
  bool activeBefore;  // raised in the previous frame
  bool infoLatched;   // the info memory holds infoCode
  int code;           // last code raised
  int infoCode;
  float onsetTime;    // real time, s
};

constexpr int MARQUEE_SIZE = 128;  // a language line of 99 characters and 2 x 8 blanks

// Everything the model keeps. The settings are read from the knobs in every
// frame; ResetVentilator brings the rest to its start values.
struct Servo300State {
  int Mode;          // mode in force; -1 after a reset until the first frame
  int PreviousMode;
  int ControlMode;   // what the breath generator runs (automode changes it)
  int PatientType;
  bool BackupActive;  // volume support's apnea back-up runs PRVC
  bool LampTest;
  float CmvFrequency, SimvFrequency;  // b/min
  float MinuteVolumeSet;  // l/min; in SIMV (Vol. Contr.) the SIMV share
  float TidalVolumeSet;   // ml
  float InspTimePercent, PauseTimePercent, RiseTimePercent;
  bool PauseClipped;      // inspiration + pause were over 80 %
  bool SimvFreqTooHigh;   // SIMV frequency not below the CMV frequency
  float CyclePeriod, SimvPeriod;  // s
  float InspTime, PauseTime, InspPauseTime, ExpTime, RiseTime;  // s
  float IERatio;          // (inspiration + pause) / expiration
  float InspFlow;         // l/s, volume breath after the ramp
  float RampFlow;         // l/s, volume breath at the present cycle time
  float Peep;             // mbar
  float PressureControlLevel, PressureSupportLevel;  // mbar, absolute
  float UpperPressureLimit;  // mbar
  float TriggerLevel;     // mbar (pressure triggering) or l/min (flow triggering)
  bool FlowTriggering;
  float PrvcLevel;        // mbar above PEEP, the adapted level of modes 4 and 5
  int PrvcState;          // -1 first breath after a mode change, 0 ready, 1 adapted
  float MeasuredO2Percent;
  float TriggerSlope, TriggerOffset;  // flow trigger l/min per knob unit, at 0
  float ApneaDelay, AutomodeDelay;    // s
  int O2BreathStartCount;  // MeasBreathCount at the start of the oxygen breaths
  float O2BreathStartTime; // sim time, s
  bool SwitchLatch;       // the O2 breath / start breath switch acted
  int HoldState;          // HOLD_*
  float HoldStart;        // cycle time at which the hold began, s
  bool TriggerArmed;      // expiratory flow seen in this expiration, or a second of it
  float ExpirationStart;  // sim time at which the present expiration began, s
  int TriggeredBreaths;   // patient-triggered breaths since a machine breath
  float LastTriggerTime;  // sim time, s
  float ModeChangeTime;   // real time, s
  bool PressureLimitHit;  // the upper limit ended the last inspiration
  bool PressureAlarm;     // ... and the breaths since: the alarm stands until one ends normally
  float PeakInspFlow;     // l/s, of the present inspiration
  float SimvCycleStart;   // sim time, s
  int SimvMandatory;      // 0 the mandatory breath of this SIMV cycle is owed, -1 given
  int AutomodeSwitch;
  bool AutomodeActive;
  // Displays, alarms and messages (servo300_displays).
  AlarmSlot Alarms[ALARM_CATEGORIES];
  int AlarmStatus;        // status code of the mode: 0, 1, 2, 3 or 5
  int MessageRequest;
  int ShownCode;          // code composed last; -1 after ResetAlarms
  char LastMessageText[MARQUEE_SIZE];
  char MarqueeText[MARQUEE_SIZE];
  int MarqueeLength;      // of the unpadded text
  int MarqueePosition;    // first shown character, -1 none yet
  int MarqueeState;       // -1 new text, 0 scrolling, 1 shown completely
  float MarqueeStart;     // real time, s
  bool VolumeOverrange;
  float ReviewStart, ReviewArmTime;  // sim time, s
  bool Settled;           // the review window is closed
};
extern Servo300State State;

// The five ventilator hooks of ventilator '3'.
float GetSetting(int index);
void ResetVentilator();
void UpdateFrame();
void AfterEvents();
void VentilatorStep();

// The oxygen-breath switch's 100 % O2 is running (at most 20 breaths or 60 s).
bool O2BreathsRunning();

}  // namespace servo300
