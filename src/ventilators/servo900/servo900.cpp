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

constexpr float GAS_CHANGE_PRESSURE = 20;  // mbar, while the gas change key is held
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
  State.CmvFrequency = GetSetting(KNOB_BREATHS_MIN);
  State.SimvFrequency = GetSetting(KNOB_SIMV_BREATHS_MIN);
  State.MinuteVolumeSet = GetSetting(KNOB_INSP_MV);
  State.InspTimePercent = GetSetting(KNOB_INSP_TIME);
  State.PauseTimePercent = GetSetting(KNOB_PAUSE_TIME);
  State.Peep = GetSetting(KNOB_PEEP);
  if (State.InspTimePercent + State.PauseTimePercent > MAX_INSP_PAUSE_PERCENT)
    State.PauseTimePercent = MAX_INSP_PAUSE_PERCENT - State.InspTimePercent;
  State.PreviousMode = State.Mode;
  State.Mode = (int)GetSetting(KNOB_MODE);
  State.PatientType = (int)GetSetting(SWITCH_INFANTS_ADULTS);
}

// The knob ranges keep every divisor positive: at least 5 b/min, SIMV at
// least 0.4 b/min, inspiration at least 20 % and expiration at least 20 %
// of the cycle.
void DeriveTimes() {
  State.SimvPeriod = 60 / State.SimvFrequency;
  State.TidalVolumeSet = State.MinuteVolumeSet * 1000 / State.CmvFrequency;
  State.CyclePeriod = 60 / State.CmvFrequency;
  State.InspTime = State.CyclePeriod * State.InspTimePercent * 0.01f;
  State.PauseTime = State.CyclePeriod * State.PauseTimePercent * 0.01f;
  State.InspPauseTime = State.InspTime + State.PauseTime;
  State.ExpTime = State.CyclePeriod - State.InspPauseTime;
  State.ConstantFlow = State.TidalVolumeSet * 0.001f / State.InspTime;
}

// The flow of a volume breath at cycle time t, l/s. Constant, or rising
// linearly to 5/3 of the constant flow at two thirds of the inspiration and
// falling back to it at its end; both give the tidal volume in InspTime.
float FlowCurve(float t) {
  if (GetValue(SWITCH_FLOW_CURVE) == 0) return State.ConstantFlow;
  if (t <= 2 * State.InspTime * 0.33333334f) return t * 5 * State.ConstantFlow / (2 * State.InspTime);
  if (t <= State.InspTime) return 3 * State.ConstantFlow - t * 2 * State.ConstantFlow / State.InspTime;
  return 0;
}

void ModeChange() {
  VentPhase = PHASE_EXPIRATION;
  CycleRestart(State.InspPauseTime + EXPIRATION_START);
  MeasBreathTime = 0;
  State.ModeChangeTime = RealTime();
  State.SighCount = 0;
}

// ------------------------------------------------------------------- step

void Expiration() { SetLungDrive(State.Peep, 0, RespFlow > 0 ? CLOSED : EXP_OPEN); }

bool SupportEnded() {
  return RespFlow < SUPPORT_END_FLOW * State.PeakInspFlow ||
         CycleReached(SUPPORT_END_TIME * State.CyclePeriod) ||
         RespPressure >= State.PressureControlLevel + SUPPORT_END_PRESSURE;
}

// The pause holds (pause_hold.h), each on its push key.
PauseHold Hold{State.HoldState, State.HoldStart};
HoldControls HoldKeys() { return {Pressed(KEY_INSP_PAUSE_HOLD), Pressed(KEY_EXP_PAUSE_HOLD)}; }

// The end of an inspiration (or its pause): expiration, or an inspiratory
// hold while its key is pressed.
void EndInspiration() { Hold.EndInspiration(HoldKeys(), State.Peep); }

// A time-cycled breath begins, or an expiratory hold while its key is pressed.
void StartInspiration() { Hold.StartBreath(HoldKeys(), State.Peep, PHASE_INSPIRATION); }

// Modes 0 and 6: breaths only on a trigger, ended by SupportEnded.
void SupportedBreath(float level) {
  if (VentPhase == PHASE_INSPIRATION) {
    SetLungDrive(level, 0, OPEN);
    if (SupportEnded()) EndInspiration();
  } else {
    Expiration();
  }
}

void PressureSupportStep() { SupportedBreath(State.PressureControlLevel); }
void CpapStep() { SupportedBreath(State.Peep); }

void PressureControlStep() {
  if (VentPhase == PHASE_INSPIRATION) {
    SetLungDrive(State.PressureControlLevel, 0, OPEN);
    if (CycleReached(State.InspTime)) EndInspiration();
  } else {
    Expiration();
    if (CycleReached(State.CyclePeriod)) StartInspiration();
  }
}

// Volume breath with pause; a sigh adds InspTime to the end of the
// inspiration, of the pause and of the cycle.
void VolumeBreath(bool sigh, bool countCycles) {
  float extra = sigh ? State.InspTime : 0;
  switch (VentPhase) {
    case PHASE_INSPIRATION:
      SetLungDrive(0, State.CurveFlow, CLOSED);
      if (CycleReached(State.InspTime + extra)) VentPhase = PHASE_PAUSE;
      break;
    case PHASE_PAUSE:
      SetLungDrive(State.Peep, 0, CLOSED);
      if (CycleReached(State.InspPauseTime + extra)) EndInspiration();
      break;
    default:
      Expiration();
      if (CycleReached(State.CyclePeriod + extra)) {
        if (countCycles) State.SighCount++;
        StartInspiration();
      }
      break;
  }
}

void VolumeSighStep() { VolumeBreath(State.SighCount % SIGH_PERIOD == SIGH_AT, true); }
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
  return SimTime() - State.SimvCycleStart > t - 0.5f * Lung.StepLength;
}

// A new SIMV cycle once the last has run its period; in every mode, so
// that a change into SIMV finds a cycle running.
void SimvCycle() {
  if (SimvReached(State.SimvPeriod)) {
    State.SimvCycleStart = SimTime();
    State.SimvMandatory = SIMV_OWED;
  }
}

// The mandatory breath of this SIMV cycle begins.
void StartMandatoryBreath() {
  VentPhase = PHASE_MANDATORY;
  State.SimvMandatory = SIMV_GIVEN;
}

// The breath a request gets.
void AnswerRequest(bool support) {
  if (State.SimvMandatory == SIMV_OWED) StartMandatoryBreath();
  else VentPhase = support ? PHASE_SUPPORTED : PHASE_EXPIRATION;
}

// Modes 4 and 5: mandatory volume breaths (no pause), and between them
// pressure-supported breaths (mode 4) or spontaneous breathing (mode 5).
void SimvBreath(bool support) {
  bool window = !SimvReached(std::min(State.CyclePeriod, State.SimvPeriod - Lung.StepLength));
  VentStepFlag = window ? 0 : 1;
  switch (VentPhase) {
    case PHASE_INSPIRATION:  // a request; no drive in this step: the previous one stays
      AnswerRequest(support);
      return;
    case PHASE_MANDATORY:
      SetLungDrive(0, State.CurveFlow, CLOSED);
      if (CycleReached(State.InspTime)) EndInspiration();
      return;
    case PHASE_SUPPORTED:
      if (!support) break;
      SetLungDrive(State.PressureControlLevel, 0, OPEN);
      if (SupportEnded()) EndInspiration();
      return;
    default:
      break;
  }
  // Mode 5 keeps the valve open to the patient's breath once the window is over.
  if (support || window) Expiration();
  else SetLungDrive(State.Peep, 0, EXP_OPEN);
  if (window) return;
  if (State.SimvMandatory == SIMV_GIVEN) State.SimvMandatory = SIMV_GIVEN_WINDOW_OVER;
  if (State.SimvMandatory == SIMV_OWED) {  // the window passed without a request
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
      return State.PatientType == 1 ? v * 0.1f : v;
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
  State.CurveFlow = FlowCurve(CycleTime());
  State.PressureControlLevel = GetSetting(KNOB_INSP_PRESS_LEVEL) + State.Peep;
  State.UpperPressureLimit = GetSetting(KNOB_UPPER_PRESS_LIMIT);
  State.IERatio = State.InspPauseTime / State.ExpTime;
  State.TriggerLevel = GetSetting(KNOB_TRIG_SENSITIVITY) + State.Peep;
  State.LowerMvLimit = GetSetting(KNOB_LOWER_MV_LIMIT);
  State.UpperMvLimit = GetSetting(KNOB_UPPER_MV_LIMIT);
  State.LowerO2Limit = GetSetting(KNOB_LOWER_O2_LIMIT);
  State.UpperO2Limit = GetSetting(KNOB_UPPER_O2_LIMIT);
  if (State.Mode != State.PreviousMode) ModeChange();
  AlarmLeds();
}

void VentilatorStep() {
  // Pressure triggering, in expiration only; no arming by expiratory flow.
  if (VentPhase == PHASE_EXPIRATION && State.TriggerLevel > RespPressure) {
    CycleRestart(0);
    VentPhase = PHASE_INSPIRATION;
    State.LastTriggerTime = SimTime();
  }
  SimvCycle();
  // The first steps of a breath mostly charge the tubing: their flow spike
  // is no flow to the patient and would end a supported breath at once if
  // it counted as the peak. RespFlow is the flow of the step before, and
  // the cycle clock reads k steps in the (k + 1)-th step of the breath: the
  // peak counts from the flow of its third step on.
  if (VentPhase != PHASE_INSPIRATION) State.PeakInspFlow = 0;
  else if (CycleTime() > 2.5f * Lung.StepLength) State.PeakInspFlow = std::max(State.PeakInspFlow, RespFlow);
  if (Hold.Step(HoldKeys(), State.Peep)) return;
  // The upper pressure limit cuts the breath short in any phase and puts
  // the cycle at the start of a full expiration.
  if (RespPressure >= State.UpperPressureLimit) {
    CycleRestart(State.InspPauseTime + EXPIRATION_START);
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
  if (State.Mode >= 0 && State.Mode < MODE_COUNT) ModeSteps[State.Mode]();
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
  State = Servo900State{};  // what is not set here the first frame computes
  State.LastTriggerTime = SimTime() - 100;
  State.Mode = -1;  // the first frame then sets the mode up as a mode change
  SetValueInt(LED_POWER_ON, 1, 0);
  SetValue(MV_SCALE, GetSetting(KNOB_INSP_MV), 0);
  SetValueInt(LED_GAS_SUPPLY_ALARM, 0, 0);
  State.MeasuredO2Percent = 33;  // this model has no oxygen setting
  State.HoldState = HOLD_IDLE;
  State.ModeChangeTime = RealTime();
  State.SimvCycleStart = SimTime();
  State.SimvMandatory = SIMV_OWED;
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
