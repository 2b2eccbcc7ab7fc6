// The Servo Ventilator 900C (ventilator '9'): its knobs and switches turned
// into settings, its eight modes and the breath generator that drives the
// lung once per simulation step. What the panel shows of it (pointer
// instruments, digital display, LEDs, alarms) is servo900_displays.
// Units: pressure mbar (the panel says cmH2O, the numbers are the same),
// flow l/s, time s, frequencies breaths/min, percentages 0-100.
#pragma once

#include "breath.h"
#include "pause_hold.h"

namespace servo900 {

// Element numbers: the order of the element records in the panel files
// 9e and 9g, which list the same 43 elements.
enum Element {
  KEY_INSP_PAUSE_HOLD = 1,  // push keys: 1 while pressed
  KEY_EXP_PAUSE_HOLD = 2,
  KEY_GAS_CHANGE = 3,
  KEY_ALARM_OFF = 4,
  SWITCH_INFANTS_ADULTS = 5,  // 1 infants, 0 adults
  SWITCH_FLOW_CURVE = 6,      // 0 constant, 1 accelerating-decelerating
  SWITCH_SIMV_RANGE = 7,      // 1 low SIMV rate range (x 0.1)
  SWITCH_LOCK_MV = 8,         // 1 locks the minute-volume knob
  KNOB_LOWER_O2_LIMIT = 9,    // %
  KNOB_UPPER_O2_LIMIT = 10,
  KNOB_BREATHS_MIN = 11,      // b/min
  KNOB_LOWER_MV_LIMIT = 12,   // l/min (x 0.1 for infants)
  KNOB_UPPER_MV_LIMIT = 13,
  KNOB_TRIG_SENSITIVITY = 14, // mbar below PEEP (negative)
  KNOB_UPPER_PRESS_LIMIT = 15,
  KNOB_SIMV_BREATHS_MIN = 16,
  KNOB_PEEP = 17,
  KNOB_INSP_PRESS_LEVEL = 18, // mbar above PEEP
  KNOB_INSP_TIME = 19,        // position 0-5 of the inspiration time table
  KNOB_PAUSE_TIME = 20,       // position 0-4 of the pause time table
  KNOB_MODE = 21,
  KNOB_PARAMETERS = 22,       // quantity on the digital display
  KNOB_INSP_MV = 23,          // l/min, free-turning
  LED_POWER_ON = 24,
  LED_EXP_MV_ALARM = 25,
  LED_APNEA_ALARM = 26,
  LED_GAS_SUPPLY_ALARM = 27,
  LED_UPPER_PRESS_LIMIT = 28,
  LED_O2_ALARM = 29,
  LED_SET_MV_ALARM = 30,
  LED_TRIGGER = 31,
  LED_SIMV_LOW_RATE = 32,
  LED_SIMV_HIGH_RATE = 33,
  LED_PRESS_SUPPORT = 34,
  LED_CPAP = 35,
  LED_MANUAL = 36,
  LED_INFANTS = 37,
  LED_SET_O2_ALARM = 38,
  DIGITAL_DISPLAY = 39,
  POINTER_EXP_MV = 40,
  POINTER_AIRWAY_PRESSURE = 41,
  MV_SCALE = 42,
  ELEMENT_COUNT = 43,
};

// Modes: the whole positions of the mode knob.
enum Mode {
  MODE_PRESS_SUPPORT = 0,
  MODE_PRESS_CONTROL = 1,
  MODE_VOLUME_SIGH = 2,
  MODE_VOLUME_CONTROL = 3,
  MODE_SIMV_SUPPORT = 4,
  MODE_SIMV = 5,
  MODE_CPAP = 6,
  MODE_MANUAL = 7,
  MODE_COUNT = 8,
};

// The outlet resistances, the VentPhase codes and the pause hold this model
// shares with the other Servo model (breath.h, pause_hold.h). VentPhase as
// this model uses it: PHASE_EXPIRATION, PHASE_PAUSE, PHASE_INSPIRATION (in
// the SIMV modes a breath request), PHASE_SUPPORTED and PHASE_MANDATORY (a
// mandatory volume breath); HoldState: HOLD_ENDED waits until both hold
// keys are released.
using namespace breath;

// Everything the model keeps. The settings are read from the knobs in
// every frame; ResetVentilator brings the rest to its start values.
struct Servo900State {
  int Mode;               // -1 after a reset until the first frame
  int PreviousMode;
  int PatientType;        // 1 infants, 0 adults
  float CmvFrequency;     // b/min
  float SimvFrequency;    // b/min
  float MinuteVolumeSet;  // l/min
  float TidalVolumeSet;   // ml
  float InspTimePercent;  // % of the cycle
  float PauseTimePercent;
  float CyclePeriod;      // s
  float SimvPeriod;
  float InspTime;
  float PauseTime;
  float InspPauseTime;
  float ExpTime;
  float IERatio;          // (inspiration + pause) / expiration
  float ConstantFlow;     // l/s, the flow that gives the tidal volume in InspTime
  float CurveFlow;        // l/s, volume-breath flow at this frame's cycle time
  float Peep;             // mbar
  float PressureControlLevel;  // mbar, absolute (level knob + PEEP)
  float UpperPressureLimit;    // mbar
  float TriggerLevel;          // mbar, absolute
  float LowerMvLimit, UpperMvLimit;  // l/min
  float LowerO2Limit, UpperO2Limit;  // %
  int HoldState;          // HOLD_*
  float HoldStart;        // cycle time at which the hold began, s
  float LastTriggerTime;  // sim time, s
  float ModeChangeTime;   // real time, s
  float PeakInspFlow;     // l/s, highest flow of the present inspiration
  float SimvCycleStart;   // sim time, s
  int SimvMandatory;      // 0 owed, -1 given (from its start), 1 given and window over
  int SighCount;          // volume cycles completed in mode 2 since the mode change
  float MeasuredO2Percent;
};
extern Servo900State State;

// The five ventilator hooks of ventilator '9'.
float GetSetting(int index);
void ResetVentilator();
void UpdateFrame();
void AfterEvents();
void VentilatorStep();

}  // namespace servo900
