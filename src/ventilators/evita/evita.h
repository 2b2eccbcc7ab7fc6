// The EVITA-2 (ventilator 'e'): one state record shared by its three
// modules. evita turns the ten knobs into settings, chooses the mode from
// the mode keys and the menu, and runs the breath generator; evita_menu reads
// the menu file and runs the menu pages of the ventilator's screen (its
// switches, radio groups and set values are read here); evita_screen draws
// the curve page, the status lines, the measured values, the displays, the
// alarm limits and the key LEDs.
// Units: pressure mbar, flow l/s, volume l, time s, frequencies /min,
// O2 in percent on the panel.
#pragma once

#include "breath.h"

namespace evita {

// Element numbers: the order of the element records in the panel files ee
// and eg, which list the same 78 elements.
enum Element {
  FRONT_PANEL = 0,
  MAIN_SCREEN = 1,              // area; its bitmap is the ventilator's screen
  MEASURED_VALUES_DISPLAY = 2,  // area; two text lines
  KEY_IPPV = 3,                 // mode keys, 1 while held
  KEY_BIPAP = 4,
  KEY_SIMV = 5,
  KEY_ASB_SPONT = 6,
  KEY_MENU_MODE = 7,            // the mode chosen in the menu
  KEY_MENU_DOWN = 8,
  KEY_MENU_UP = 9,
  KEY_MENU_ENTER = 10,          // not KEY_ENTER: the library has a key of that name
  KEY_MAIN_PAGE = 11,
  KEY_LIGHT = 12,
  KEY_O2_MONITORING = 13,
  KEY_UPPER_LIMIT_DOWN = 14,    // minute-volume alarm limits
  KEY_UPPER_LIMIT_UP = 15,
  KEY_LOWER_LIMIT_DOWN = 16,
  KEY_LOWER_LIMIT_UP = 17,
  KEY_PAW = 18,                 // measured-value pages
  KEY_T_VT_F_R_C = 19,
  KEY_SPONT = 20,
  KEY_MENU_SELECT = 21,
  KEY_RESET_CHECK = 22,         // lamp test when held
  KEY_ALARM_OFF = 23,
  KEY_O2_CALIBRATION = 24,
  KEY_FLOW_ZERO = 25,
  KEY_100_O2 = 26,
  KEY_INSP_HOLD = 27,
  KEY_FREEZE = 28,
  KEY_NEBULIZER = 29,
  KEY_SELECT_SCREEN = 30,       // pressure or flow curve
  KNOB_O2 = 31,                 // %, 21-100
  KNOB_INSP_FLOW = 32,          // raw 0-11 -> 6-120 l/min
  KNOB_FREQUENCY = 33,          // raw 0-320 -> 2-100 /min
  KNOB_IE = 34,                 // raw -5..5 -> Ti/Te 1/6..6
  KNOB_PRESSURE_INCREASE = 35,  // s, 0-2
  KNOB_TIDAL_VOLUME = 36,       // raw 0-320 -> 0.04-2.0 l
  KNOB_PMAX = 37,               // mbar, 0-100: pmax / pinsp
  KNOB_IMV_FREQUENCY = 38,      // raw 0-9 -> 0.5-60 /min
  KNOB_PEEP = 39,               // mbar, 0-35: PEEP / CPAP
  KNOB_ASB = 40,                // raw 0-7 -> 0-80 mbar
  LED_KEY_IPPV = 41,            // mode LEDs
  LED_KEY_BIPAP = 42,
  LED_KEY_SIMV = 43,
  LED_KEY_ASB_SPONT = 44,
  LED_KEY_MENU_MODE = 45,
  LED_ASSIST = 46,
  LED_O2_CALIBRATION = 47,
  LED_FLOW_ZERO = 48,
  LED_100_O2 = 49,
  LED_INSP_HOLD = 50,
  LED_FREEZE = 51,
  LED_NEBULIZER = 52,
  LED_PAW = 53,
  LED_FLOW = 54,
  LED_O2_MONITORING = 55,
  LED_KEY_PAW = 56,
  LED_KEY_T_VT_F_R_C = 57,
  LED_KEY_SPONT = 58,
  LED_MENU_SELECT = 59,
  LED_ALARM_OFF = 60,
  LED_O2 = 61,                  // knob LEDs: the settings the mode uses
  LED_INSP_FLOW = 62,
  LED_FREQUENCY = 63,
  LED_IE = 64,
  LED_PRESSURE_INCREASE = 65,
  LED_TIDAL_VOLUME = 66,
  LED_PMAX = 67,
  LED_PINSP = 68,
  LED_IMV_FREQUENCY = 69,
  LED_PEEP = 70,
  LED_CPAP = 71,
  LED_ASB = 72,
  LED_ALARM = 73,               // minute-volume alarm
  DISPLAY_O2 = 74,              // 7-segment displays
  DISPLAY_EXP_MV = 75,
  DISPLAY_MV_UPPER_LIMIT = 76,
  DISPLAY_MV_LOWER_LIMIT = 77,
  ELEMENT_COUNT = 78,
};

// Mode: what the breath generator runs; also the language line 207 + Mode
// of its name and the column of the knob LED table.
enum Mode {
  MODE_IPPV = 0,
  MODE_CPPV = 1,           // IPPV with PEEP
  MODE_CPAP_ASB = 2,
  MODE_MMV_ASB = 3,
  MODE_BIPAP = 4,
  MODE_SIMV = 5,
  MODE_CPAP = 6,
  MODE_ASB = 7,            // CPAP/ASB without PEEP
  MODE_BIPAP_SIMV = 8,
  MODE_BIPAP_APRV = 9,
  MODE_MMV = 10,           // MMV without ASB
  MODE_SB = 11,            // 11 and 12: names only, never chosen
  MODE_ILV = 12,
  MODE_APNOEA_VENT = 13,   // apnoea ventilation, started by the machine
  MODE_IPPV_ASSIST = 14,   // IPPV with the pressure trigger
  MODE_CPPV_ASSIST = 15,
  MODE_COUNT = 16,
};

// Mode groups, chosen by the mode keys (ModeGroup, PreviewGroup, LedGroup).
constexpr int GROUP_IPPV = 1;
constexpr int GROUP_BIPAP = 2;
constexpr int GROUP_SIMV = 3;
constexpr int GROUP_ASB_SPONT = 4;
constexpr int GROUP_BIPAP_SIMV = 5;  // Key_Menu_mode, radio group 8 at 0, 1, 2
constexpr int GROUP_BIPAP_APRV = 6;
constexpr int GROUP_MMV = 7;
constexpr int GROUP_MAIN_PAGE = 8;   // Key_Main_page: the main menu, not a mode

// VentPhase as this model uses it; any other value counts as expiration.
// The first three are every model's (breath.h): PHASE_PAUSE the pause of a
// volume breath, PHASE_INSPIRATION the flow phase of a volume breath or the
// pressure phase of BIPAP.
using breath::PHASE_EXPIRATION;
using breath::PHASE_PAUSE;
using breath::PHASE_INSPIRATION;
constexpr int PHASE_ASB_PLATEAU = 8;
constexpr int PHASE_ASB_RISE = 9;

// The menu's switches and radio groups (MenuFlags).
enum MenuFlag {
  FLAG_APNOEA_VENT = 0,
  FLAG_FLOW_TRIGGER = 1,       // start value 1
  FLAG_TACHYPNOEA = 2,
  FLAG_INTRINSIC_PEEP = 3,
  FLAG_OCCLUSION = 4,
  FLAG_SIGH = 5,
  FLAG_TRIGGER_IPPV = 6,       // modes 14, 15
  FLAG_VOLUME_MONITORING = 7,
  RADIO_MODES = 8,             // 0 BIPAP-SIMV, 1 BIPAP-APRV, 2 MMV
  RADIO_ILV = 9,
  RADIO_PATIENTS = 10,         // 0 adults, 1 paediatric
  MENU_FLAG_COUNT = 11,
};

// The set values the menus edit (MenuValues).
enum MenuValueNumber {
  VALUE_SIGH_PEEP = 0,       // mbar
  VALUE_FLOW_TRIGGER = 1,    // l/min
  VALUE_TACHY_FREQUENCY = 2, // /min
  VALUE_TACHY_TIME = 3,      // s, shown as m:ss
  VALUE_APNOEA_TIME = 4,     // s
  VALUE_P_HIGH = 5,          // BIPAP-APRV, mbar
  VALUE_P_LOW = 6,
  VALUE_T_HIGH = 7,          // s
  VALUE_T_LOW = 8,
  VALUE_APRV_FREQUENCY = 9,  // derived, /min
  VALUE_APRV_IE = 10,        // derived, I:E as 1:x
  VALUE_VT_FIMV = 11,        // derived, l/min
  MENU_VALUE_COUNT = 12,
};

struct MenuValue {
  double Default, Minimum, Maximum, Step, Current;
  int Width, Decimals;
};

constexpr int MENU_ITEMS = 400;
constexpr int MENU_TEXT = 80;
constexpr int BACK_STACK = 16;

struct MenuItem {
  char kind;      // record letter: m t z k j l r s v w b n a
  int column;     // x = 6 x column, px
  int row;        // y = row x RowHeight + RowOffset, px
  int number;     // menu, switch, group or value number; b: bar length, px
  int ordinal;    // l, r: place among the radio buttons of its menu; s: -1; b: value
  int link;       // value whose editing inverts this item too, -1 for none
  char text[MENU_TEXT];
};

struct BackEntry {
  int cursor;
  int menuStart;  // index of the m record
};

constexpr int MEAS_LINE = 80;
constexpr int STATUS_LINES = 3;
constexpr int CURVE_COLUMNS = 150;

// Everything the EVITA-2 keeps. The settings are derived from the knobs and
// the menu in every frame; ResetVentilator brings the rest to its start
// values.
struct EvitaState {
  // ---- modes and settings (evita)
  int Mode;               // executed mode; reset MODE_IPPV
  int ModeGroup;          // confirmed group 1-7; -1 after a reset until the first frame
  int PreviewGroup;       // group of the last mode-key press, 1-8
  int LedGroup;           // group the mode LEDs show
  bool ModeSteady;        // no mode key held (a previewed group blinks)
  int PatientType;        // 0 adult, 1 paediatric
  int FlowTriggerLevel;   // l/min, 0 = flow trigger off
  float InspFlow;         // l/s
  float Pmax;             // mbar: pressure limit (volume breaths), pinsp (BIPAP), P high (APRV)
  float Frequency;        // /min
  float IERatio;          // Ti/Te
  float TidalVolumeSet;   // l
  float Peep;             // mbar, at most Pmax
  float BasePressure;     // mbar: PEEP, P low in BIPAP-APRV
  float MinuteVolumeSet;  // l/min, Frequency x TidalVolumeSet
  float MmvMinuteVolume;  // l/min, TidalVolumeSet x ImvFrequency: what MMV guarantees
  float CyclePeriod;      // s
  float FlowTime;         // s, flow phase of a volume breath
  float InspTime;         // s, flow phase + pause
  float RiseTime;         // s, pressure rise of BIPAP and ASB breaths
  float ImvFrequency;     // /min
  float ImvPeriod;        // s
  float AsbPressure;      // mbar, absolute target of an ASB breath
  float O2Percent;        // % the mixer delivers
  float O2FlushStart;     // sim time the 100 % O2 key was lit, s; -1 while it is not
  float MeasuredO2Percent;
  float LastMandatoryTime;  // sim time the last IMV period began, s
  float LastTriggerTime;    // sim time of the last ASB trigger, s
  float AssistTime;         // sim time of the last patient-triggered IPPV breath, s
  float PeakInspFlow;       // l/s, highest flow of the running ASB breath
  bool PressureLimitHit;    // the running volume breath reached Pmax - 1
  bool TriggerArmed;        // the volume trigger may fire
  bool FlowTriggerArmed;    // the flow fell below the flow trigger since it last fired
  bool ApnoeaVentilation;   // the machine ventilates an apnoeic patient (mode 13)
  float ApnoeaClock;        // sim time from which an apnoea is counted, s
  bool AlarmBlink;          // blink phases, real time
  bool ModeBlink;
  bool CurvesPage;          // the screen shows curves (true) or a menu page

  // ---- menu (evita_menu)
  int MenuFlags[MENU_FLAG_COUNT];
  MenuValue MenuValues[MENU_VALUE_COUNT];
  MenuItem MenuItems[MENU_ITEMS];
  int MenuItemCount;
  int MenuFirst, MenuEnd;   // m record of the shown menu, next m record
  int SelectableCount;
  int MenuCursor;
  int MenuRows;
  int RowHeight, RowOffset; // px
  bool EditMode;
  BackEntry BackStack[BACK_STACK];
  int BackDepth;            // -1: the top menu was left by its back item
  float MenuLastActivity;   // real time, s
  float RepeatTime;         // held time remembered by the auto-repeat, s
  // What the screen shows, remembered by the menu layout and the curve page.
  int ShownPreviewGroup;
  int ShownScreenCurve;
  bool ShownCurvesPage;

  // ---- screen, displays and indicators (evita_screen)
  int ScreenCurve;          // 0 pressure, 1 flow
  bool Freeze, Frozen;
  bool LampTestRelease;
  bool O2MonitoringOff;
  int Light;                // 1 bright screen colours
  int MeasPage;             // 0-7
  char MeasLines[2][MEAS_LINE], MeasLinesShown[2][MEAS_LINE];
  bool VolumeNotConstant;
  float MvLowerLimit, MvUpperLimit;  // l/min
  int TimeBase, NewTimeBase;
  float TimeBaseSince;      // sim time, 0 = not waiting
  float PixelsPerSecond;
  float SweepCount;
  int SweepX;
  float LastCycleSample;
  int CurveTop[CURVE_COLUMNS];
  int PmaxDrawn;
  char StatusLinesShown[STATUS_LINES][MEAS_LINE];
};
extern EvitaState State;

// ---- evita: the five ventilator hooks and the knob LEDs.
float GetSetting(int index);
void ResetVentilator();
void UpdateFrame();
void AfterEvents();
void VentilatorStep();
// LEDs 61-72 for a mode; -1 lights them all (lamp test).
void KnobLeds(int mode);
// Whether the knob LED of `led` (61-72) belongs to `mode` (the pressure-limit
// lines of the curve page follow the pmax and pinsp rows).
bool KnobLedLit(int led, int mode);

// ---- evita_menu: called from the frame and the reset.
void LoadMenuFile(const char *object);
void OpenMenuByNumber(int number, int cursor);
// Menu page: the status menu of a newly previewed group, the menu keys,
// the values that follow from the menu (PatientType, FlowTriggerLevel, P low
// at most P high), the 30-s return to the curve page. Curve page: the
// inactivity clock follows.
void MenuPageStep();

// ---- evita_screen: called from the frame and the reset, in this order.
void ResetScreen();        // the screen's part of ResetVentilator
void PmaxLinesRefresh();
void LampTest();           // the frame while Key_Reset_Check is held > 1.5 s
void PanelIndicators();
void CurvePageStep();
void MeasuredValues();
void LightKey();
void Displays();
void AlarmLimitKeys();
void TimeBaseStep();

}  // namespace evita
