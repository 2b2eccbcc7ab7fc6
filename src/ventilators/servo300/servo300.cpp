// Servo Ventilator 300: settings from the knobs, the mode logic between the
// knobs and the breath generator (pressure-regulated volume adaptation,
// volume support's apnea back-up, automode, oxygen and start breaths), and
// the breath generator itself. A VentPhase machine driven by the cycle
// clock: a time-cycled breath starts when the cycle clock passes the cycle
// period and restarts it at 0, a patient trigger restarts it early, pause
// holds freeze it (the clock is put back where the hold began), and the SIMV
// modes keep a second clock, the SIMV cycle, whose first cycle period is the
// window in which a patient's trigger is answered by the mandatory breath.
#include "servo300.h"
#include "print_registry.h"

#include <algorithm>
#include <cstdio>

#include "elements.h"
#include "lung.h"
#include "measurement.h"
#include "panel.h"
#include "servo300_displays.h"
#include "simulation_step.h"
#include "timing.h"

namespace servo300 {

Servo300State State;

namespace {

// A supported breath ends when its flow falls to this part of its peak, or
// when it has lasted this part of the cycle; a supported breath in SIMV also
// when the pressure overshoots its level by this much (mbar): the patient
// breathes out against it.
constexpr float SUPPORT_END_FLOW = 0.05f;
constexpr float SUPPORT_END_TIME = 0.8f;
constexpr float SUPPORT_END_PRESSURE = 20;
constexpr float TRIGGER_ARM_TIME = 1;  // s
// Pressure-regulated volume: the first breath after a mode change is given
// at this level above PEEP; the level changes by at most MAX_STEP per breath
// and stays MARGIN below the upper pressure limit.
constexpr float PRVC_START_LEVEL = 5;   // mbar
constexpr float PRVC_MAX_STEP = 3;      // mbar
constexpr float PRVC_LIMIT_MARGIN = 5;  // mbar
// The level that a measured volume is scaled from; at 0 mbar a proportional
// controller could never rise again.
constexpr float PRVC_MIN_BASIS = 1;     // mbar
constexpr float VS_MAX_VOLUME_FACTOR = 1.5f;  // volume support: at most 1.5 x VT
constexpr int O2_BREATHS = 20;          // breaths of 100 % O2 after the switch
constexpr float O2_BREATH_TIME = 60;    // s at most
constexpr float NEONATE_LOWER_MV_FACTOR = 0.09924433249370276f;  // 3.94 / 39.7: 0.3-40 -> 0.06-4 l/min

// By patient type: neonate, pediatric, adult.
struct PatientConstants {
  float triggerSlope;   // l/min per knob unit
  float triggerOffset;  // l/min at knob 0
  float apneaDelay;     // s
  float automodeDelay;  // s
};
const PatientConstants PatientTable[] = {
    {-0.65f, 2.0f, 10, 5},   // 0 neonate
    {-0.70f, 1.0f, 15, 8},   // 1 pediatric
    {-0.66f, 0.5f, 20, 12},  // 2 adult
};
static_assert(sizeof PatientTable / sizeof PatientTable[0] == 3);

// The pause-time knob counts only in the modes with volume breaths.
const bool PauseUsed[MODE_COUNT] = {false, false, false, true, false, false, true, false, false, false};
// Under automode the generator runs the support mode of a controlled mode
// once the patient triggers: pressure control -> pressure support, volume
// control and PRVC -> volume support.
const int AutomodeSupport[MODE_COUNT] = {0, 1, 8, 5, 5, 5, 6, 7, 8, 9};

bool InTable(const bool (&table)[MODE_COUNT], int mode) { return mode >= 0 && mode < MODE_COUNT && table[mode]; }

int Rounded(float v) { return (int)(v + 0.5f); }
int Switch(int element) { return (int)GetSetting(element); }
bool Ventilating(int mode) { return mode >= MODE_PRESSURE_CONTROL && mode <= MODE_PRESSURE_SUPPORT; }
bool Simv(int mode) { return mode == MODE_SIMV_VC || mode == MODE_SIMV_PC; }
bool Inspiring(int phase) {
  return phase == PHASE_INSPIRATION || phase == PHASE_SUPPORTED || phase == PHASE_MANDATORY;
}
// The highest PRVC level above PEEP that the upper limit allows.
float PrvcCeiling() { return std::max(State.UpperPressureLimit - PRVC_LIMIT_MARGIN - State.Peep, 0.0f); }

// ------------------------------------------------------------------ frame

void ReadSettings() {
  State.CmvFrequency = GetSetting(KNOB_CMV_FREQ);
  State.SimvFrequency = GetSetting(KNOB_SIMV_FREQ);
  State.MinuteVolumeSet = GetSetting(KNOB_VOLUME);
  State.InspTimePercent = GetSetting(KNOB_INSP_TIME);
  // The mode of the previous frame decides whether the pause counts.
  State.PauseTimePercent = InTable(PauseUsed, State.Mode) ? GetSetting(KNOB_PAUSE_TIME) : 0;
  State.RiseTimePercent = GetSetting(KNOB_RISE_TIME);
  State.Peep = GetSetting(KNOB_PEEP);
  State.MeasuredO2Percent = LungO2Fraction * 100;
}

// Turning the switch to "O2 breath" starts 20 breaths (at most a minute) of
// 100 % oxygen; turning it there again while they run ends them.
void OxygenBreaths() {
  if (Switch(SWITCH_O2_BREATH) == 2 && !State.SwitchLatch) {
    if (MeasBreathCount - State.O2BreathStartCount > O2_BREATHS) {
      State.O2BreathStartCount = MeasBreathCount;
      State.O2BreathStartTime = SimTime();
    } else {
      State.O2BreathStartCount -= 100;
    }
    State.SwitchLatch = true;
  }
  InspiredO2Fraction = O2BreathsRunning() ? 1.0f : GetSetting(KNOB_O2) * 0.01f;
}

void ReadMode() {
  State.PreviousMode = State.Mode;
  State.Mode = (int)GetSetting(KNOB_MODE);
  // The apnea back-up of volume support runs PRVC with a standing apnea
  // alarm until Reset, or until the trainee selects another mode.
  if (State.Mode == MODE_VOLUME_SUPPORT && AlarmActive(ALARM_APNEA)) State.BackupActive = true;
  if (State.BackupActive && State.Mode != MODE_VOLUME_SUPPORT) State.BackupActive = false;
  if (State.BackupActive) {
    State.Mode = MODE_PRVC;
    RaiseAlarm(MSG_APNEA);
  }
  State.PatientType = std::clamp((int)GetSetting(KNOB_PATIENT_TYPE), 0, 2);
  State.AutomodeSwitch = Switch(SWITCH_AUTOMODE);
}

// The knob ranges keep every divisor positive: CMV at least 5 b/min, SIMV at
// least 0.5 b/min, expiration at least 20 % of the cycle, and InspTime -
// RiseTime / 2 at least 5 % of it.
void DeriveTimes() {
  State.PauseClipped = State.InspTimePercent + State.PauseTimePercent > MAX_INSP_PAUSE_PERCENT;
  if (State.PauseClipped) State.PauseTimePercent = MAX_INSP_PAUSE_PERCENT - State.InspTimePercent;
  State.SimvFreqTooHigh = State.SimvFrequency >= State.CmvFrequency;
  State.TidalVolumeSet = State.MinuteVolumeSet * 1000 / State.CmvFrequency;
  if (State.Mode == MODE_SIMV_VC) State.MinuteVolumeSet = State.MinuteVolumeSet * State.SimvFrequency / State.CmvFrequency;
  State.SimvPeriod = 60 / State.SimvFrequency;
  State.CyclePeriod = 60 / State.CmvFrequency;
  State.InspTime = State.InspTimePercent * State.CyclePeriod * 0.01f;
  State.PauseTime = State.CyclePeriod * State.PauseTimePercent * 0.01f;
  State.InspPauseTime = State.InspTime + State.PauseTime;
  State.ExpTime = State.CyclePeriod - State.InspPauseTime;
  State.RiseTime = State.CyclePeriod * State.RiseTimePercent * 0.01f;
  // The ramp of RiseTime and the plateau after it deliver the tidal volume
  // within InspTime.
  State.InspFlow = State.TidalVolumeSet * 0.001f / (State.InspTime - 0.5f * State.RiseTime);
  State.PressureControlLevel = GetSetting(KNOB_PC_LEVEL) + State.Peep;
  State.PressureSupportLevel = GetSetting(KNOB_PS_LEVEL) + State.Peep;
  State.UpperPressureLimit = GetSetting(KNOB_UPPER_PRESS_LIMIT);
  State.IERatio = State.InspPauseTime / State.ExpTime;
}

// Negative knob values are a pressure trigger below PEEP; from 0 on a flow
// trigger, whose level turns negative at the knob's upper end, so that any
// flow then triggers.
void TriggerAndPatient() {
  float x = GetSetting(KNOB_TRIG_SENSITIVITY);
  const PatientConstants &p = PatientTable[State.PatientType];
  State.TriggerSlope = p.triggerSlope;
  State.TriggerOffset = p.triggerOffset;
  State.ApneaDelay = p.apneaDelay;
  State.AutomodeDelay = p.automodeDelay;
  State.FlowTriggering = x >= 0;
  State.TriggerLevel = State.FlowTriggering ? x * State.TriggerSlope + State.TriggerOffset : State.Peep + x;
}

void ModeChange() {
  State.PrvcLevel = std::min(PRVC_START_LEVEL, PrvcCeiling());
  State.PrvcState = -1;
  State.PressureAlarm = false;
  VentPhase = PHASE_EXPIRATION;
  State.ExpirationStart = SimTime();
  CycleRestart(State.InspPauseTime + EXPIRATION_START);
  MeasBreathTime = 0;
  State.ModeChangeTime = RealTime();
  if (!State.BackupActive) ResetAlarms();
}

// The start-breath side of the switch gives one breath at once per turn.
void StartBreathSwitch() {
  int position = Switch(SWITCH_O2_BREATH);
  if (position == 1 && State.SwitchLatch) State.SwitchLatch = false;
  if (position == 0 && !State.SwitchLatch) {
    CycleRestart(0);
    State.SimvCycleStart = SimTime();
    State.SimvMandatory = 0;
    VentPhase = PHASE_INSPIRATION;
    State.SwitchLatch = true;
  }
}

// Breath by breath, at the start of each measured inspiration, the level is
// scaled by set over measured volume of the breath before. The first breath
// after a mode change is not adapted.
void AdaptPrvc() {
  // The first breath keeps -1 through the expiration before it.
  if (MeasPhase != 6) {
    if (State.PrvcState == 1) State.PrvcState = 0;
    return;
  }
  if (State.PrvcState == -1) {
    State.PrvcState = 1;
    return;
  }
  if (State.PrvcState != 0) return;
  float p = State.PrvcLevel;
  float target = State.TidalVolumeSet;  // ml
  if (State.ControlMode == MODE_VOLUME_SUPPORT) {
    float byMinuteVolume = MeasFrequency > 0 ? State.MinuteVolumeSet * 1000 / MeasFrequency : 1e30f;
    target = std::min(byMinuteVolume, VS_MAX_VOLUME_FACTOR * State.TidalVolumeSet);
  }
  float measured = std::max(MeasTidalVolumeInsp * 1000, 0.00001f);
  float level = target * std::max(p, PRVC_MIN_BASIS) / measured;
  level = std::min(level, p + PRVC_MAX_STEP);
  level = std::max(level, p - PRVC_MAX_STEP);
  level = std::min(level, State.UpperPressureLimit - PRVC_LIMIT_MARGIN - State.Peep);
  State.PrvcLevel = std::max(level, 0.0f);
  State.PrvcState = 1;
}

// Two patient-triggered breaths in a row switch a controlled mode to its
// support mode; no breath for AutomodeDelay switches it back.
void Automode() {
  if (State.AutomodeSwitch == 0) {
    State.AutomodeActive = false;
  } else if (State.AutomodeActive) {
    if (MeasBreathTime >= State.AutomodeDelay) {
      State.AutomodeActive = false;
      State.TriggeredBreaths = 0;
    }
  } else if (State.TriggeredBreaths > 1) {
    State.AutomodeActive = true;
  }
  State.ControlMode = State.Mode;
  if (State.AutomodeActive && State.Mode >= 0 && State.Mode < MODE_COUNT) State.ControlMode = AutomodeSupport[State.Mode];
}

// ------------------------------------------------------------------- step

float Ramp(float target) {
  if (State.RiseTime == 0 || CycleTime() >= State.RiseTime) return target;
  return State.Peep + CycleTime() * (target - State.Peep) / State.RiseTime;
}

// A phase of t seconds ends at the first step that begins at or after t
// (CycleReached), so a phase lasts its whole steps and the rate is exact.

// The pause holds (pause_hold.h) on the spring switch: "Insp." and "Exp."
// are the positions HOLD_INSP and HOLD_EXP.
PauseHold Hold{State.HoldState, State.HoldStart};
HoldControls HoldSwitch() {
  int position = Switch(SWITCH_PAUSE_HOLD);
  return {position == HOLD_INSP, position == HOLD_EXP};
}

// The end of an inspiration (or its pause): expiration, or an inspiratory
// hold while the switch stands at "Insp.".
void EndInspiration() {
  State.PressureAlarm = false;  // a breath that ended normally
  Hold.EndInspiration(HoldSwitch(), State.Peep);
}

// A machine breath begins in `phase`, or an expiratory hold while the
// switch stands at "Exp."; after the hold the breath is requested.
void StartInspiration(int phase) {
  State.TriggeredBreaths = 0;
  Hold.StartBreath(HoldSwitch(), State.Peep, phase);
}

// The expiratory valve does not let gas flow back into the patient under
// pressure triggering, so that a patient's effort lowers the pressure.
void Expiration(bool timeCycled) {
  float resistance = RespFlow <= 0 || State.FlowTriggering ? EXP_OPEN : CLOSED;
  SetLungDrive(State.Peep, 0, resistance);
  if (timeCycled && CycleReached(State.CyclePeriod)) StartInspiration(PHASE_INSPIRATION);
}

// Flow-cycled: the flow fell to 5 % of its peak, or the breath lasted 80 %
// of the cycle.
bool SupportEnded() {
  return CycleReached(SUPPORT_END_TIME * State.CyclePeriod) ||
         (State.PeakInspFlow > 0 && RespFlow <= SUPPORT_END_FLOW * State.PeakInspFlow);
}

void OffStep() { SetLungDrive(0, 0, CLOSED); }

void PressureBreath(float level) {
  if (VentPhase == PHASE_INSPIRATION) {
    SetLungDrive(Ramp(level), 0, OPEN);
    if (CycleReached(State.InspTime)) EndInspiration();
  } else {
    Expiration(true);
  }
}

void PressureControlStep() { PressureBreath(State.PressureControlLevel); }
void PrvcStep() { PressureBreath(std::min(State.PrvcLevel, PrvcCeiling()) + State.Peep); }

void VolumeControlStep() {
  switch (VentPhase) {
    case PHASE_INSPIRATION:
      SetLungDrive(0, State.RampFlow, CLOSED);
      if (CycleReached(State.InspTime)) VentPhase = PHASE_PAUSE;
      break;
    case PHASE_PAUSE:
      SetLungDrive(State.Peep, 0, CLOSED);
      if (CycleReached(State.InspPauseTime)) EndInspiration();
      break;
    default: Expiration(true); break;
  }
}

// Modes 5 and 8: breaths only on a trigger, flow-cycled.
void SupportedBreath(float level) {
  if (VentPhase == PHASE_INSPIRATION) {
    SetLungDrive(Ramp(level), 0, OPEN);
    if (SupportEnded()) EndInspiration();
  } else {
    Expiration(false);
  }
}

void VolumeSupportStep() { SupportedBreath(std::min(State.PrvcLevel, PrvcCeiling()) + State.Peep); }
void PressureSupportStep() { SupportedBreath(State.PressureSupportLevel); }

// Modes 6 and 7. One mandatory breath per SIMV cycle: the first request
// inside the cycle gets it, every later request a pressure-supported
// breath; when the window (the first cycle period) is over and the breath
// is still owed, the machine gives it. It counts as given from its start,
// so a breath cut by the pressure limit is not repeated, and one that runs
// into the next SIMV cycle does not take that cycle's breath.
void SimvStep() {
  bool window = SimTime() - State.SimvCycleStart < State.CyclePeriod;
  VentStepFlag = window ? 0 : 1;
  bool volume = State.ControlMode == MODE_SIMV_VC;
  switch (VentPhase) {
    case PHASE_INSPIRATION:  // no drive in this step: the previous one stays
      VentPhase = State.SimvMandatory == 0 ? PHASE_MANDATORY : PHASE_SUPPORTED;
      if (VentPhase == PHASE_MANDATORY) State.SimvMandatory = -1;
      return;
    case PHASE_MANDATORY:
      if (volume) SetLungDrive(0, State.RampFlow, CLOSED);
      else SetLungDrive(Ramp(State.PressureControlLevel), 0, OPEN);
      if (CycleReached(State.InspTime)) {
        if (volume) VentPhase = PHASE_PAUSE;
        else EndInspiration();
      }
      return;
    case PHASE_PAUSE:  // of the mandatory volume breath
      SetLungDrive(State.Peep, 0, CLOSED);
      if (CycleReached(State.InspPauseTime)) EndInspiration();
      return;
    case PHASE_SUPPORTED:
      SetLungDrive(Ramp(State.PressureSupportLevel), 0, OPEN);
      if (SupportEnded() || RespPressure > State.PressureSupportLevel + SUPPORT_END_PRESSURE) EndInspiration();
      return;
    default: break;
  }
  Expiration(false);
  if (!window && State.SimvMandatory == 0) {
    StartInspiration(PHASE_MANDATORY);
    if (VentPhase == PHASE_MANDATORY) State.SimvMandatory = -1;
  }
}

// The breath generator of each mode.
using ModeStep = void (*)();
const ModeStep ModeSteps[MODE_COUNT] = {
    OffStep,              // 0 Ventilator off
    OffStep,              // 1 Stand by
    PressureControlStep,  // 2 Pressure Control
    VolumeControlStep,    // 3 Volume Control
    PrvcStep,             // 4 Pressure Reg. Volume Control
    VolumeSupportStep,    // 5 Volume Support
    SimvStep,             // 6 SIMV (Vol. Contr.) + Pressure Support
    SimvStep,             // 7 SIMV (Press. Contr.) + Pressure Support
    PressureSupportStep,  // 8 Pressure Support / CPAP
    OffStep,              // 9 Optional
};

// The SIMV cycle lasts at least one cycle period, so that a SIMV frequency
// set at or above the CMV frequency still gives a mandatory breath in every
// cycle. A mandatory breath still owed when its cycle ends (the patient
// held the machine in a breath or a hold past the window) is given then.
void SimvCycle() {
  float length = std::max(State.SimvPeriod, State.CyclePeriod);
  if (SimTime() - State.SimvCycleStart <= length) return;
  bool owed = Simv(State.ControlMode) && State.SimvMandatory == 0 && VentPhase == PHASE_EXPIRATION;
  State.SimvCycleStart = SimTime();
  State.SimvMandatory = 0;
  if (owed) StartInspiration(PHASE_MANDATORY);
}

// A trigger is armed by expiratory flow, or after a second of an expiration
// without any while no trigger condition stands: a patient at rest after
// the ventilator was off has no expiratory flow, and a pressure kept below
// the trigger level (a PEEP raised with no breath yet) must not trigger.
void Trigger() {
  if (VentPhase != PHASE_EXPIRATION) {
    State.TriggerArmed = false;
    State.ExpirationStart = SimTime();
    return;
  }
  bool triggered = State.FlowTriggering ? RespFlow * 60 > State.TriggerLevel : State.TriggerLevel > RespPressure;
  if (RespFlow < 0 || (SimTime() - State.ExpirationStart >= TRIGGER_ARM_TIME && !triggered)) State.TriggerArmed = true;
  if (!State.TriggerArmed || !Ventilating(State.ControlMode) || !triggered) return;
  CycleRestart(0);
  VentPhase = PHASE_INSPIRATION;
  State.LastTriggerTime = SimTime();
  State.TriggeredBreaths++;
  State.TriggerArmed = false;
}
}  // namespace

// ------------------------------------------------------------------ hooks

bool O2BreathsRunning() {
  return MeasBreathCount - State.O2BreathStartCount <= O2_BREATHS && SimTime() - State.O2BreathStartTime < O2_BREATH_TIME;
}

float GetSetting(int index) {
  float v = GetValue(index);
  switch (index) {
    case KNOB_PATIENT_TYPE:
    case KNOB_MODE:
    case SWITCH_O2_BREATH:
    case SWITCH_RESET:
    case SWITCH_PAUSE_HOLD:
    case SWITCH_AUTOMODE: return (float)Rounded(v);
    case KNOB_UPPER_MV_ALARM:  // the neonate's scale reads 0-6 l/min
      return State.PatientType == PATIENT_NEONATE ? v * 0.1f : v;
    case KNOB_LOWER_MV_ALARM:  // and 0.06-4 l/min
      return State.PatientType == PATIENT_NEONATE ? (v - 0.3f) * NEONATE_LOWER_MV_FACTOR + 0.06f : v;
    default: return v;
  }
}

void UpdateFrame() {
  DisplayFrame();
  ReadSettings();
  OxygenBreaths();
  ReadMode();
  DeriveTimes();
  TriggerAndPatient();
  if (State.Mode != State.PreviousMode) ModeChange();
  StartBreathSwitch();
  DetectAlarms();
  AdaptPrvc();
  StatusFrame();
  Automode();
  AlarmFrame();
}

void VentilatorStep() {
  if (Hold.Step(HoldSwitch(), State.Peep)) return;
  SimvCycle();
  // The first steps of a breath only charge the tubing: their flow spike is
  // no flow to the patient and would end a supported breath at once if it
  // counted as the peak.
  if (!Inspiring(VentPhase)) State.PeakInspFlow = 0;
  else if (CycleTime() > 1.5f * Lung.StepLength) State.PeakInspFlow = std::max(State.PeakInspFlow, RespFlow);
  Trigger();
  if (RespPressure >= State.UpperPressureLimit && VentPhase != PHASE_EXPIRATION) {
    RaiseAlarm(MSG_PRESSURE_HIGH);
    State.PressureLimitHit = true;
    State.PressureAlarm = true;
    VentPhase = PHASE_EXPIRATION;
  }
  if (Inspiring(VentPhase)) State.PressureLimitHit = false;
  State.RampFlow = CycleTime() >= State.RiseTime ? State.InspFlow : CycleTime() * State.InspFlow / State.RiseTime;
  VentStepFlag = -1;
  if (State.ControlMode >= 0 && State.ControlMode < MODE_COUNT) ModeSteps[State.ControlMode]();
}

// The patient-type, mode and automode knobs settle on whole positions; the
// three spring switches return to the middle.
void AfterEvents() {
  StepTowards(KNOB_PATIENT_TYPE, BLANK);
  StepTowards(KNOB_MODE, BLANK);
  StepTowards(SWITCH_AUTOMODE, BLANK);
  StepTowards(SWITCH_O2_BREATH, 1);
  StepTowards(SWITCH_RESET, 1);
  StepTowards(SWITCH_PAUSE_HOLD, 1);
}

void ResetVentilator() {
  State = Servo300State{};  // what is not set here the first frame computes
  State.LastTriggerTime = SimTime() - 100;
  State.Mode = -1;  // the first frame then sets the mode up as a mode change
  State.PreviousMode = -1;
  State.ControlMode = -1;
  State.PatientType = PATIENT_ADULT;
  State.O2BreathStartCount = -100;
  State.O2BreathStartTime = SimTime() - 100;
  State.HoldState = HOLD_IDLE;
  State.ModeChangeTime = RealTime();
  State.PrvcState = -1;
  State.PrvcLevel = PRVC_START_LEVEL;
  State.SimvCycleStart = SimTime();
  State.ExpirationStart = SimTime();
  State.ReviewStart = State.ReviewArmTime = SimTime() - 100;
  State.SimvMandatory = 0;
  SetValueInt(LED_MAINS, 1, 0);
  ResetAlarms();
}

}  // namespace servo300

// ------------------------------------------------------------ print names
namespace servo300 {
namespace {
#define NUMBER(field) {"Servo300." #field, [] { return (double)State.field; }, nullptr}
const InspectValue Servo300Values[] = {
    NUMBER(Mode), NUMBER(PreviousMode), NUMBER(ControlMode), NUMBER(PatientType),
    NUMBER(BackupActive), NUMBER(LampTest), NUMBER(CmvFrequency), NUMBER(SimvFrequency),
    NUMBER(MinuteVolumeSet), NUMBER(TidalVolumeSet), NUMBER(InspTimePercent),
    NUMBER(PauseTimePercent), NUMBER(RiseTimePercent), NUMBER(PauseClipped),
    NUMBER(SimvFreqTooHigh), NUMBER(CyclePeriod), NUMBER(SimvPeriod), NUMBER(InspTime),
    NUMBER(PauseTime), NUMBER(InspPauseTime), NUMBER(ExpTime), NUMBER(RiseTime), NUMBER(IERatio),
    NUMBER(InspFlow), NUMBER(RampFlow), NUMBER(Peep), NUMBER(PressureControlLevel),
    NUMBER(PressureSupportLevel), NUMBER(UpperPressureLimit), NUMBER(TriggerLevel),
    NUMBER(FlowTriggering), NUMBER(PrvcLevel), NUMBER(PrvcState), NUMBER(MeasuredO2Percent),
    NUMBER(ApneaDelay), NUMBER(AutomodeDelay), NUMBER(O2BreathStartCount),
    NUMBER(O2BreathStartTime), NUMBER(SwitchLatch), NUMBER(HoldState), NUMBER(HoldStart),
    NUMBER(TriggerArmed), NUMBER(TriggeredBreaths), NUMBER(LastTriggerTime),
    NUMBER(ModeChangeTime), NUMBER(PressureLimitHit), NUMBER(PeakInspFlow),
    NUMBER(SimvCycleStart), NUMBER(SimvMandatory), NUMBER(AutomodeSwitch),
    NUMBER(AutomodeActive), NUMBER(AlarmStatus), NUMBER(MessageRequest), NUMBER(ShownCode),
    NUMBER(MarqueePosition), NUMBER(MarqueeState), NUMBER(VolumeOverrange), NUMBER(ReviewStart),
    NUMBER(ReviewArmTime), NUMBER(Settled),
    {"Servo300.MarqueeText", nullptr, [] { return (const char *)State.MarqueeText; }},
    {"Servo300.LastMessageText", nullptr, [] { return (const char *)State.LastMessageText; }},
};
#undef NUMBER
INSPECT_TABLE(Servo300Values);

// The alarm slots by category: Servo300.Alarm3.infoLatched and so on.
bool FindAlarmValue(const char *name, std::string &value) {
  int c;
  char field[32];
  if (sscanf(name, "Servo300.Alarm%d.%31s", &c, field) != 2 || c < 0 || c >= ALARM_CATEGORIES) return false;
  const AlarmSlot &a = State.Alarms[c];
  double v;
  std::string f = field;
  if (f == "active") v = a.active;
  else if (f == "activeBefore") v = a.activeBefore;
  else if (f == "infoLatched") v = a.infoLatched;
  else if (f == "code") v = a.code;
  else if (f == "infoCode") v = a.infoCode;
  else if (f == "onsetTime") v = a.onsetTime;
  else return false;
  char text[32];
  snprintf(text, sizeof text, "%g", v);
  value = text;
  return true;
}
void AlarmNames(std::vector<std::string> &out) {
  for (int c = 0; c < ALARM_CATEGORIES; c++)
    for (const char *f : {"active", "activeBefore", "infoLatched", "code", "infoCode", "onsetTime"})
      out.push_back("Servo300.Alarm" + std::to_string(c) + "." + f);
}
INSPECT_LOOKUP(FindAlarmValue, AlarmNames);
}  // namespace
}  // namespace servo300
