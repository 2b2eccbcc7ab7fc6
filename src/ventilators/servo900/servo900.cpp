// Servo Ventilator 900C: settings from the knobs and the breath generator.
// A VentPhase machine driven by the cycle clock: a time-cycled breath starts
// when the cycle clock passes the cycle period and restarts it at 0, a
// patient trigger restarts it early, pause holds freeze it (the clock is put
// back where the hold began), and the SIMV modes keep a second clock, the
// SIMV cycle, whose first cycle period is the mandatory window.
#include "servo900.h"
#include "print_registry.h"

#include <algorithm>

#include "elements.h"
#include "lung.h"
#include "measurement.h"
#include "panel.h"
#include "servo900_displays.h"
#include "simulation_step.h"
#include "timing.h"

namespace servo900 {

Servo900State State;

namespace {
Servo900State &S = State;

// Outlet resistances, mbar/(l/s).
constexpr float OPEN = 0.2f;        // the pressure source reaches the patient
constexpr float CLOSED = 50000.0f;  // valves shut: only the flow source counts
constexpr float EXP_OPEN = 2.0f;    // expiratory valve open to PEEP

constexpr float GAS_CHANGE_PRESSURE = 20;  // mbar, while the gas change key is held
constexpr float MAX_INSP_PAUSE_PERCENT = 80;
constexpr float EXPIRATION_START = 0.001f;  // s past the pause: the cycle clock in expiration
// A supported breath ends when its flow falls below this part of its peak,
// when it has lasted this part of the cycle, or when the pressure
// overshoots the level by this much (mbar).
constexpr float SUPPORT_END_FLOW = 0.25f;
constexpr float SUPPORT_END_TIME = 0.8f;
constexpr float SUPPORT_END_PRESSURE = 3;
// Mode 2: the breath with SighCount % SIGH_PERIOD == SIGH_AT is a sigh.
constexpr int SIGH_PERIOD = 100;
constexpr int SIGH_AT = 2;

// Inspiration and pause time, % of the cycle, by the knob's whole position.
const float InspTimeTable[] = {20, 25, 33, 50, 67, 80};
static_assert(sizeof InspTimeTable / sizeof InspTimeTable[0] == 6);
const float PauseTimeTable[] = {0, 5, 10, 20, 30};
static_assert(sizeof PauseTimeTable / sizeof PauseTimeTable[0] == 5);

// A knob position rounded to the nearest whole number, halves up.
float Rounded(float v) { return (float)(int)(v + 0.5f); }

// The table entry of a rounded knob position; a knob that a panel file
// lets turn past the table reads its last entry.
template <int N>
float TableEntry(const float (&table)[N], float v) {
  int i = std::clamp((int)(v + 0.5f), 0, N - 1);
  return table[i];
}

bool Pressed(int key) { return GetValue(key) != 0; }

// ------------------------------------------------------------------ frame

void ReadSettings() {
  S.CmvFrequency = GetSetting(KNOB_BREATHS_MIN);
  S.SimvFrequency = GetSetting(KNOB_SIMV_BREATHS_MIN);
  S.MinuteVolumeSet = GetSetting(KNOB_INSP_MV);
  S.InspTimePercent = GetSetting(KNOB_INSP_TIME);
  S.PauseTimePercent = GetSetting(KNOB_PAUSE_TIME);
  S.Peep = GetSetting(KNOB_PEEP);
  if (S.InspTimePercent + S.PauseTimePercent > MAX_INSP_PAUSE_PERCENT)
    S.PauseTimePercent = MAX_INSP_PAUSE_PERCENT - S.InspTimePercent;
  S.PreviousMode = S.Mode;
  S.Mode = (int)GetSetting(KNOB_MODE);
  S.PatientType = (int)GetSetting(SWITCH_INFANTS_ADULTS);
}

// The knob ranges keep every divisor positive: at least 5 b/min, SIMV at
// least 0.4 b/min, inspiration at least 20 % and expiration at least 20 %
// of the cycle.
void DeriveTimes() {
  S.SimvPeriod = 60 / S.SimvFrequency;
  S.TidalVolumeSet = S.MinuteVolumeSet * 1000 / S.CmvFrequency;
  S.CyclePeriod = 60 / S.CmvFrequency;
  S.InspTime = S.CyclePeriod * S.InspTimePercent * 0.01f;
  S.PauseTime = S.CyclePeriod * S.PauseTimePercent * 0.01f;
  S.InspPauseTime = S.InspTime + S.PauseTime;
  S.ExpTime = S.CyclePeriod - S.InspPauseTime;
  S.ConstantFlow = S.TidalVolumeSet * 0.001f / S.InspTime;
}

// The flow of a volume breath at cycle time t, l/s. Constant, or rising
// linearly to 5/3 of the constant flow at two thirds of the inspiration and
// falling back to it at its end; both give the tidal volume in InspTime.
float FlowCurve(float t) {
  if (GetValue(SWITCH_FLOW_CURVE) == 0) return S.ConstantFlow;
  if (t <= 2 * S.InspTime * 0.33333334f) return t * 5 * S.ConstantFlow / (2 * S.InspTime);
  if (t <= S.InspTime) return 3 * S.ConstantFlow - t * 2 * S.ConstantFlow / S.InspTime;
  return 0;
}

void ModeChange() {
  VentPhase = PHASE_EXPIRATION;
  CycleRestart(S.InspPauseTime + EXPIRATION_START);
  MeasBreathTime = 0;
  S.ModeChangeTime = RealTime();
  S.SighCount = 0;
}

// ------------------------------------------------------------------- step

void Expiration() { SetLungDrive(S.Peep, 0, RespFlow > 0 ? CLOSED : EXP_OPEN); }

bool SupportEnded() {
  return RespFlow < SUPPORT_END_FLOW * S.PeakInspFlow ||
         CycleReached(SUPPORT_END_TIME * S.CyclePeriod) ||
         RespPressure >= S.PressureControlLevel + SUPPORT_END_PRESSURE;
}

// The end of an inspiration (or its pause): expiration, or an inspiratory
// hold while its key is pressed. The phase stays during the hold.
void EndInspiration() {
  if (Pressed(KEY_INSP_PAUSE_HOLD) && S.HoldState != HOLD_ENDED) {
    SetLungDrive(S.Peep, 0, CLOSED);
    S.HoldStart = CycleTime();
    S.HoldState = HOLD_INSP;
  } else {
    VentPhase = PHASE_EXPIRATION;
  }
}

// A time-cycled breath begins, or an expiratory hold while its key is pressed.
void StartInspiration() {
  CycleRestart(0);
  if (Pressed(KEY_EXP_PAUSE_HOLD) && S.HoldState != HOLD_ENDED) {
    SetLungDrive(S.Peep, 0, CLOSED);
    S.HoldStart = CycleTime();
    S.HoldState = HOLD_EXP;
  } else {
    VentPhase = PHASE_INSPIRATION;
  }
}

// Pause holds: the outlet stays closed while the key is held, at most
// `limit` seconds; then the cycle clock is put back where the hold began,
// so the hold does not count in the breath timing.
struct Hold {
  int state;       // HoldState while it runs
  int key;
  float limit;     // s
  int phaseAfter;  // VentPhase when it ends
};
const Hold Holds[] = {
    {HOLD_INSP, KEY_INSP_PAUSE_HOLD, 5, PHASE_EXPIRATION},  // inspiratory: then expiration
    {HOLD_EXP, KEY_EXP_PAUSE_HOLD, 30, PHASE_INSPIRATION},  // expiratory: then the breath
};
static_assert(sizeof Holds / sizeof Holds[0] == 2);

// True while a hold runs: the step ends there.
bool HoldStep() {
  if (S.HoldState == HOLD_ENDED && !Pressed(KEY_INSP_PAUSE_HOLD) && !Pressed(KEY_EXP_PAUSE_HOLD))
    S.HoldState = HOLD_IDLE;
  for (const Hold &h : Holds) {
    if (S.HoldState != h.state) continue;
    if (Pressed(h.key) && CycleTime() - S.HoldStart <= h.limit) {
      SetLungDrive(S.Peep, 0, CLOSED);
      return true;
    }
    S.HoldState = HOLD_ENDED;
    VentPhase = h.phaseAfter;
    CycleRestart(S.HoldStart);
  }
  return false;
}

// Modes 0 and 6: breaths only on a trigger, ended by SupportEnded.
void SupportedBreath(float level) {
  if (VentPhase == PHASE_INSPIRATION) {
    SetLungDrive(level, 0, OPEN);
    if (SupportEnded()) EndInspiration();
  } else {
    Expiration();
  }
}

void PressureSupportStep() { SupportedBreath(S.PressureControlLevel); }
void CpapStep() { SupportedBreath(S.Peep); }

void PressureControlStep() {
  if (VentPhase == PHASE_INSPIRATION) {
    SetLungDrive(S.PressureControlLevel, 0, OPEN);
    if (CycleReached(S.InspTime)) EndInspiration();
  } else {
    Expiration();
    if (CycleReached(S.CyclePeriod)) StartInspiration();
  }
}

// Volume breath with pause; a sigh adds InspTime to the end of the
// inspiration, of the pause and of the cycle.
void VolumeBreath(bool sigh, bool countCycles) {
  float extra = sigh ? S.InspTime : 0;
  switch (VentPhase) {
    case PHASE_INSPIRATION:
      SetLungDrive(0, S.CurveFlow, CLOSED);
      if (CycleReached(S.InspTime + extra)) VentPhase = PHASE_PAUSE;
      break;
    case PHASE_PAUSE:
      SetLungDrive(S.Peep, 0, CLOSED);
      if (CycleReached(S.InspPauseTime + extra)) EndInspiration();
      break;
    default:
      Expiration();
      if (CycleReached(S.CyclePeriod + extra)) {
        if (countCycles) S.SighCount++;
        StartInspiration();
      }
      break;
  }
}

void VolumeSighStep() { VolumeBreath(S.SighCount % SIGH_PERIOD == SIGH_AT, true); }
void VolumeControlStep() { VolumeBreath(false, false); }

// ------------------------------------------------------------------ SIMV
// The SIMV cycle (60 / SIMV rate) begins with the mandatory window (one
// cycle period, 60 / CMV rate). The rule every SIMV mode keeps: ONE
// MANDATORY BREATH PER SIMV CYCLE.
//   - SimvMandatory is SIMV_OWED at the start of each SIMV cycle.
//   - A breath request (patient trigger, end of an expiratory hold) while
//     the breath is owed becomes the mandatory breath, inside the window
//     or after it, and from its start the breath counts as given
//     (SIMV_GIVEN), so that one running over into the next SIMV cycle
//     does not count there.
//   - Any later request in the same cycle is no mandatory breath: it is
//     pressure-supported where the mode supports, otherwise the patient
//     breathes spontaneously through the open valve.
//   - When the window is over and the breath is still owed, the machine
//     gives it at once.
// Counting the window alone would give every request inside it a
// mandatory breath: a patient breathing at 20/min with SIMV 4/min and CMV
// 12/min would get two per cycle, twice the set rate. The window ends a
// step before the SIMV cycle at the latest: with the SIMV rate set at or
// above the CMV rate it would otherwise never end, and a patient who does
// not breathe would get no breath at all.
constexpr int SIMV_OWED = 0;
constexpr int SIMV_GIVEN = -1;         // given, the window still running
constexpr int SIMV_GIVEN_WINDOW_OVER = 1;

// Whether the SIMV cycle has run t seconds, counted like the cycle clock:
// the step that began the SIMV cycle is its first.
bool SimvReached(float t) {
  return SimTime() - S.SimvCycleStart > t - 0.5f * Lung.StepLength;
}

// A new SIMV cycle once the last has run its period; in every mode, so
// that a change into SIMV finds a cycle running.
void SimvCycle() {
  if (SimvReached(S.SimvPeriod)) {
    S.SimvCycleStart = SimTime();
    S.SimvMandatory = SIMV_OWED;
  }
}

// The mandatory breath of this SIMV cycle begins.
void StartMandatoryBreath() {
  VentPhase = PHASE_MANDATORY;
  S.SimvMandatory = SIMV_GIVEN;
}

// The breath a request gets.
void AnswerRequest(bool support) {
  if (S.SimvMandatory == SIMV_OWED) StartMandatoryBreath();
  else VentPhase = support ? PHASE_SUPPORTED : PHASE_EXPIRATION;
}

// Modes 4 and 5: mandatory volume breaths (no pause), and between them
// pressure-supported breaths (mode 4) or spontaneous breathing (mode 5).
void SimvBreath(bool support) {
  bool window = !SimvReached(std::min(S.CyclePeriod, S.SimvPeriod - Lung.StepLength));
  VentStepFlag = window ? 0 : 1;
  switch (VentPhase) {
    case PHASE_INSPIRATION:  // a request; no drive in this step: the previous one stays
      AnswerRequest(support);
      return;
    case PHASE_MANDATORY:
      SetLungDrive(0, S.CurveFlow, CLOSED);
      if (CycleReached(S.InspTime)) EndInspiration();
      return;
    case PHASE_SUPPORTED:
      if (!support) break;
      SetLungDrive(S.PressureControlLevel, 0, OPEN);
      if (SupportEnded()) EndInspiration();
      return;
    default:
      break;
  }
  // Mode 5 keeps the valve open to the patient's breath once the window is over.
  if (support || window) Expiration();
  else SetLungDrive(S.Peep, 0, EXP_OPEN);
  if (window) return;
  if (S.SimvMandatory == SIMV_GIVEN) S.SimvMandatory = SIMV_GIVEN_WINDOW_OVER;
  if (S.SimvMandatory == SIMV_OWED) {  // the window passed without a request
    StartMandatoryBreath();
    CycleRestart(0);
  }
}

void SimvSupportStep() { SimvBreath(true); }
void SimvStep() { SimvBreath(false); }

// The outlet open to 0 mbar: the trainee ventilates by hand.
void ManualStep() { SetLungDrive(0, 0, EXP_OPEN); }

// The breath generator of each mode.
using ModeStep = void (*)();
const ModeStep ModeSteps[] = {
    PressureSupportStep,  // 0 PRESS. SUPPORT
    PressureControlStep,  // 1 PRESS. CONTR.
    VolumeSighStep,       // 2 VOL. CONTR. + SIGH
    VolumeControlStep,    // 3 VOL. CONTR.
    SimvSupportStep,      // 4 SIMV + PRESS. SUPPORT
    SimvStep,             // 5 SIMV
    CpapStep,             // 6 CPAP
    ManualStep,           // 7 MAN.
};
static_assert(sizeof ModeSteps / sizeof ModeSteps[0] == MODE_COUNT);
}  // namespace

// ------------------------------------------------------------------ hooks

float GetSetting(int index) {
  float v = GetValue(index);
  switch (index) {
    case KNOB_LOWER_MV_LIMIT:
    case KNOB_UPPER_MV_LIMIT:  // the infants' scale reads 0-4 l/min
      return S.PatientType == 1 ? v * 0.1f : v;
    case KNOB_SIMV_BREATHS_MIN:  // low rate range 0.4-4 b/min
      return GetValue(SWITCH_SIMV_RANGE) != 0 ? v * 0.1f : v;
    case KNOB_PEEP:  // the knob turns below 0, the PEEP valve does not
      return v < 0 ? 0 : v;
    case KNOB_INSP_TIME: return TableEntry(InspTimeTable, v);
    case KNOB_PAUSE_TIME: return TableEntry(PauseTimeTable, v);
    case KNOB_MODE:
    case KNOB_PARAMETERS: return Rounded(v);
    default: return v;
  }
}

void UpdateFrame() {
  InstrumentFrame();
  ReadSettings();
  DeriveTimes();
  S.CurveFlow = FlowCurve(CycleTime());
  S.PressureControlLevel = GetSetting(KNOB_INSP_PRESS_LEVEL) + S.Peep;
  S.UpperPressureLimit = GetSetting(KNOB_UPPER_PRESS_LIMIT);
  S.IERatio = S.InspPauseTime / S.ExpTime;
  S.TriggerLevel = GetSetting(KNOB_TRIG_SENSITIVITY) + S.Peep;
  S.LowerMvLimit = GetSetting(KNOB_LOWER_MV_LIMIT);
  S.UpperMvLimit = GetSetting(KNOB_UPPER_MV_LIMIT);
  S.LowerO2Limit = GetSetting(KNOB_LOWER_O2_LIMIT);
  S.UpperO2Limit = GetSetting(KNOB_UPPER_O2_LIMIT);
  if (S.Mode != S.PreviousMode) ModeChange();
  AlarmLeds();
}

void VentilatorStep() {
  // Pressure triggering, in expiration only; no arming by expiratory flow.
  if (VentPhase == PHASE_EXPIRATION && S.TriggerLevel > RespPressure) {
    CycleRestart(0);
    VentPhase = PHASE_INSPIRATION;
    S.LastTriggerTime = SimTime();
  }
  SimvCycle();
  // The first steps of a breath mostly charge the tubing: their flow spike
  // is no flow to the patient and would end a supported breath at once if
  // it counted as the peak. RespFlow is the flow of the step before, and
  // the cycle clock reads k steps in the (k + 1)-th step of the breath: the
  // peak counts from the flow of its third step on.
  if (VentPhase != PHASE_INSPIRATION) S.PeakInspFlow = 0;
  else if (CycleTime() > 2.5f * Lung.StepLength) S.PeakInspFlow = std::max(S.PeakInspFlow, RespFlow);
  if (HoldStep()) return;
  // The upper pressure limit cuts the breath short in any phase and puts
  // the cycle at the start of a full expiration.
  if (RespPressure >= S.UpperPressureLimit) {
    CycleRestart(S.InspPauseTime + EXPIRATION_START);
    VentPhase = PHASE_EXPIRATION;
  }
  // Gas change: the new mixture is flushed through at 20 mbar while the
  // breath cycle stands still at 0.
  if (Pressed(KEY_GAS_CHANGE)) {
    SetLungDrive(GAS_CHANGE_PRESSURE, 0, OPEN);
    CycleRestart(0);
    return;
  }
  VentStepFlag = -1;
  if (S.Mode >= 0 && S.Mode < MODE_COUNT) ModeSteps[S.Mode]();
}

// The inspiration-time, pause-time, mode and parameter knobs settle on
// whole positions.
void AfterEvents() {
  StepTowards(KNOB_INSP_TIME, BLANK);
  StepTowards(KNOB_PAUSE_TIME, BLANK);
  StepTowards(KNOB_MODE, BLANK);
  StepTowards(KNOB_PARAMETERS, BLANK);
}

void ResetVentilator() {
  S = Servo900State{};  // what is not set here the first frame computes
  S.LastTriggerTime = SimTime() - 100;
  S.Mode = -1;  // the first frame then sets the mode up as a mode change
  SetValueInt(LED_POWER_ON, 1, 0);
  SetValue(MV_SCALE, GetSetting(KNOB_INSP_MV), 0);
  SetValueInt(LED_GAS_SUPPLY_ALARM, 0, 0);
  S.MeasuredO2Percent = 33;  // this model has no oxygen setting
  S.HoldState = HOLD_IDLE;
  S.ModeChangeTime = RealTime();
  S.SimvCycleStart = SimTime();
  S.SimvMandatory = SIMV_OWED;
}

}  // namespace servo900

// ------------------------------------------------------------ print names
namespace servo900 {
namespace {
const InspectValue Servo900Values[] = {
    {"Servo900.Mode", [] { return (double)State.Mode; }, nullptr},
    {"Servo900.PatientType", [] { return (double)State.PatientType; }, nullptr},
    {"Servo900.CmvFrequency", [] { return (double)State.CmvFrequency; }, nullptr},
    {"Servo900.SimvFrequency", [] { return (double)State.SimvFrequency; }, nullptr},
    {"Servo900.MinuteVolumeSet", [] { return (double)State.MinuteVolumeSet; }, nullptr},
    {"Servo900.TidalVolumeSet", [] { return (double)State.TidalVolumeSet; }, nullptr},
    {"Servo900.InspTimePercent", [] { return (double)State.InspTimePercent; }, nullptr},
    {"Servo900.PauseTimePercent", [] { return (double)State.PauseTimePercent; }, nullptr},
    {"Servo900.CyclePeriod", [] { return (double)State.CyclePeriod; }, nullptr},
    {"Servo900.SimvPeriod", [] { return (double)State.SimvPeriod; }, nullptr},
    {"Servo900.InspTime", [] { return (double)State.InspTime; }, nullptr},
    {"Servo900.PauseTime", [] { return (double)State.PauseTime; }, nullptr},
    {"Servo900.InspPauseTime", [] { return (double)State.InspPauseTime; }, nullptr},
    {"Servo900.ExpTime", [] { return (double)State.ExpTime; }, nullptr},
    {"Servo900.IERatio", [] { return (double)State.IERatio; }, nullptr},
    {"Servo900.ConstantFlow", [] { return (double)State.ConstantFlow; }, nullptr},
    {"Servo900.CurveFlow", [] { return (double)State.CurveFlow; }, nullptr},
    {"Servo900.Peep", [] { return (double)State.Peep; }, nullptr},
    {"Servo900.PressureControlLevel", [] { return (double)State.PressureControlLevel; }, nullptr},
    {"Servo900.UpperPressureLimit", [] { return (double)State.UpperPressureLimit; }, nullptr},
    {"Servo900.TriggerLevel", [] { return (double)State.TriggerLevel; }, nullptr},
    {"Servo900.HoldState", [] { return (double)State.HoldState; }, nullptr},
    {"Servo900.LastTriggerTime", [] { return (double)State.LastTriggerTime; }, nullptr},
    {"Servo900.SimvCycleStart", [] { return (double)State.SimvCycleStart; }, nullptr},
    {"Servo900.SimvMandatory", [] { return (double)State.SimvMandatory; }, nullptr},
    {"Servo900.SighCount", [] { return (double)State.SighCount; }, nullptr},
    {"Servo900.MeasuredO2Percent", [] { return (double)State.MeasuredO2Percent; }, nullptr},
};
INSPECT_TABLE(Servo900Values);
}  // namespace
}  // namespace servo900
