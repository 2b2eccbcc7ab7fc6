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
Servo300State &S = State;

// Outlet resistances, mbar/(l/s).
constexpr float OPEN = 0.2f;        // the pressure source reaches the patient
constexpr float CLOSED = 50000.0f;  // valves shut: only the flow source counts
constexpr float EXP_OPEN = 2.0f;    // expiratory valve open to PEEP

constexpr float MAX_INSP_PAUSE_PERCENT = 80;
constexpr float EXPIRATION_START = 0.001f;  // s past the pause: the cycle clock in expiration
// A supported breath ends when its flow falls to this part of its peak, or
// when it has lasted this part of the cycle; a supported breath in SIMV also
// when the pressure overshoots its level by this much (mbar): the patient
// breathes out against it.
constexpr float SUPPORT_END_FLOW = 0.05f;
constexpr float SUPPORT_END_TIME = 0.8f;
constexpr float SUPPORT_END_PRESSURE = 20;
constexpr float TRIGGER_ARM_TIME = 1;  // s
constexpr float INSP_HOLD_LIMIT = 5;   // s
constexpr float EXP_HOLD_LIMIT = 30;   // s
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
float PrvcCeiling() { return std::max(S.UpperPressureLimit - PRVC_LIMIT_MARGIN - S.Peep, 0.0f); }

// ------------------------------------------------------------------ frame

void ReadSettings() {
  S.CmvFrequency = GetSetting(KNOB_CMV_FREQ);
  S.SimvFrequency = GetSetting(KNOB_SIMV_FREQ);
  S.MinuteVolumeSet = GetSetting(KNOB_VOLUME);
  S.InspTimePercent = GetSetting(KNOB_INSP_TIME);
  // The mode of the previous frame decides whether the pause counts.
  S.PauseTimePercent = InTable(PauseUsed, S.Mode) ? GetSetting(KNOB_PAUSE_TIME) : 0;
  S.RiseTimePercent = GetSetting(KNOB_RISE_TIME);
  S.Peep = GetSetting(KNOB_PEEP);
  S.MeasuredO2Percent = LungO2Fraction * 100;
}

// Turning the switch to "O2 breath" starts 20 breaths (at most a minute) of
// 100 % oxygen; turning it there again while they run ends them.
void OxygenBreaths() {
  if (Switch(SWITCH_O2_BREATH) == 2 && !S.SwitchLatch) {
    if (MeasBreathCount - S.O2BreathStartCount > O2_BREATHS) {
      S.O2BreathStartCount = MeasBreathCount;
      S.O2BreathStartTime = SimTime();
    } else {
      S.O2BreathStartCount -= 100;
    }
    S.SwitchLatch = true;
  }
  InspiredO2Fraction = O2BreathsRunning() ? 1.0f : GetSetting(KNOB_O2) * 0.01f;
}

void ReadMode() {
  S.PreviousMode = S.Mode;
  S.Mode = (int)GetSetting(KNOB_MODE);
  // The apnea back-up of volume support runs PRVC with a standing apnea
  // alarm until Reset, or until the trainee selects another mode.
  if (S.Mode == MODE_VOLUME_SUPPORT && AlarmActive(ALARM_APNEA)) S.BackupActive = true;
  if (S.BackupActive && S.Mode != MODE_VOLUME_SUPPORT) S.BackupActive = false;
  if (S.BackupActive) {
    S.Mode = MODE_PRVC;
    RaiseAlarm(MSG_APNEA);
  }
  S.PatientType = std::clamp((int)GetSetting(KNOB_PATIENT_TYPE), 0, 2);
  S.AutomodeSwitch = Switch(SWITCH_AUTOMODE);
}

// The knob ranges keep every divisor positive: CMV at least 5 b/min, SIMV at
// least 0.5 b/min, expiration at least 20 % of the cycle, and InspTime -
// RiseTime / 2 at least 5 % of it.
void DeriveTimes() {
  S.PauseClipped = S.InspTimePercent + S.PauseTimePercent > MAX_INSP_PAUSE_PERCENT;
  if (S.PauseClipped) S.PauseTimePercent = MAX_INSP_PAUSE_PERCENT - S.InspTimePercent;
  S.SimvFreqTooHigh = S.SimvFrequency >= S.CmvFrequency;
  S.TidalVolumeSet = S.MinuteVolumeSet * 1000 / S.CmvFrequency;
  if (S.Mode == MODE_SIMV_VC) S.MinuteVolumeSet = S.MinuteVolumeSet * S.SimvFrequency / S.CmvFrequency;
  S.SimvPeriod = 60 / S.SimvFrequency;
  S.CyclePeriod = 60 / S.CmvFrequency;
  S.InspTime = S.InspTimePercent * S.CyclePeriod * 0.01f;
  S.PauseTime = S.CyclePeriod * S.PauseTimePercent * 0.01f;
  S.InspPauseTime = S.InspTime + S.PauseTime;
  S.ExpTime = S.CyclePeriod - S.InspPauseTime;
  S.RiseTime = S.CyclePeriod * S.RiseTimePercent * 0.01f;
  // The ramp of RiseTime and the plateau after it deliver the tidal volume
  // within InspTime.
  S.InspFlow = S.TidalVolumeSet * 0.001f / (S.InspTime - 0.5f * S.RiseTime);
  S.PressureControlLevel = GetSetting(KNOB_PC_LEVEL) + S.Peep;
  S.PressureSupportLevel = GetSetting(KNOB_PS_LEVEL) + S.Peep;
  S.UpperPressureLimit = GetSetting(KNOB_UPPER_PRESS_LIMIT);
  S.IERatio = S.InspPauseTime / S.ExpTime;
}

// Negative knob values are a pressure trigger below PEEP; from 0 on a flow
// trigger, whose level turns negative at the knob's upper end, so that any
// flow then triggers.
void TriggerAndPatient() {
  float x = GetSetting(KNOB_TRIG_SENSITIVITY);
  const PatientConstants &p = PatientTable[S.PatientType];
  S.TriggerSlope = p.triggerSlope;
  S.TriggerOffset = p.triggerOffset;
  S.ApneaDelay = p.apneaDelay;
  S.AutomodeDelay = p.automodeDelay;
  S.FlowTriggering = x >= 0;
  S.TriggerLevel = S.FlowTriggering ? x * S.TriggerSlope + S.TriggerOffset : S.Peep + x;
}

void ModeChange() {
  S.PrvcLevel = std::min(PRVC_START_LEVEL, PrvcCeiling());
  S.PrvcState = -1;
  S.PressureAlarm = false;
  VentPhase = PHASE_EXPIRATION;
  S.ExpirationStart = SimTime();
  CycleRestart(S.InspPauseTime + EXPIRATION_START);
  MeasBreathTime = 0;
  S.ModeChangeTime = RealTime();
  if (!S.BackupActive) ResetAlarms();
}

// The start-breath side of the switch gives one breath at once per turn.
void StartBreathSwitch() {
  int position = Switch(SWITCH_O2_BREATH);
  if (position == 1 && S.SwitchLatch) S.SwitchLatch = false;
  if (position == 0 && !S.SwitchLatch) {
    CycleRestart(0);
    S.SimvCycleStart = SimTime();
    S.SimvMandatory = 0;
    VentPhase = PHASE_INSPIRATION;
    S.SwitchLatch = true;
  }
}

// Breath by breath, at the start of each measured inspiration, the level is
// scaled by set over measured volume of the breath before. The first breath
// after a mode change is not adapted.
void AdaptPrvc() {
  // The first breath keeps -1 through the expiration before it.
  if (MeasPhase != 6) {
    if (S.PrvcState == 1) S.PrvcState = 0;
    return;
  }
  if (S.PrvcState == -1) {
    S.PrvcState = 1;
    return;
  }
  if (S.PrvcState != 0) return;
  float p = S.PrvcLevel;
  float target = S.TidalVolumeSet;  // ml
  if (S.ControlMode == MODE_VOLUME_SUPPORT) {
    float byMinuteVolume = MeasFrequency > 0 ? S.MinuteVolumeSet * 1000 / MeasFrequency : 1e30f;
    target = std::min(byMinuteVolume, VS_MAX_VOLUME_FACTOR * S.TidalVolumeSet);
  }
  float measured = std::max(MeasTidalVolumeInsp * 1000, 0.00001f);
  float level = target * std::max(p, PRVC_MIN_BASIS) / measured;
  level = std::min(level, p + PRVC_MAX_STEP);
  level = std::max(level, p - PRVC_MAX_STEP);
  level = std::min(level, S.UpperPressureLimit - PRVC_LIMIT_MARGIN - S.Peep);
  S.PrvcLevel = std::max(level, 0.0f);
  S.PrvcState = 1;
}

// Two patient-triggered breaths in a row switch a controlled mode to its
// support mode; no breath for AutomodeDelay switches it back.
void Automode() {
  if (S.AutomodeSwitch == 0) {
    S.AutomodeActive = false;
  } else if (S.AutomodeActive) {
    if (MeasBreathTime >= S.AutomodeDelay) {
      S.AutomodeActive = false;
      S.TriggeredBreaths = 0;
    }
  } else if (S.TriggeredBreaths > 1) {
    S.AutomodeActive = true;
  }
  S.ControlMode = S.Mode;
  if (S.AutomodeActive && S.Mode >= 0 && S.Mode < MODE_COUNT) S.ControlMode = AutomodeSupport[S.Mode];
}

// ------------------------------------------------------------------- step

float Ramp(float target) {
  if (S.RiseTime == 0 || CycleTime() >= S.RiseTime) return target;
  return S.Peep + CycleTime() * (target - S.Peep) / S.RiseTime;
}

// A phase of t seconds ends at the first step that begins at or after t
// (CycleReached), so a phase lasts its whole steps and the rate is exact.

// The end of an inspiration (or its pause): expiration, or an inspiratory
// hold while the switch stands at "Insp.". The phase stays during the hold.
void EndInspiration() {
  S.PressureAlarm = false;  // a breath that ended normally
  if (Switch(SWITCH_PAUSE_HOLD) == HOLD_INSP && S.HoldState != HOLD_ENDED) {
    SetLungDrive(S.Peep, 0, CLOSED);
    S.HoldStart = CycleTime();
    S.HoldState = HOLD_INSP;
  } else {
    VentPhase = PHASE_EXPIRATION;
  }
}

// A machine breath begins in `phase`, or an expiratory hold while the
// switch stands at "Exp."; after the hold the breath is requested.
void StartInspiration(int phase) {
  S.TriggeredBreaths = 0;
  CycleRestart(0);
  if (Switch(SWITCH_PAUSE_HOLD) == HOLD_EXP && S.HoldState != HOLD_ENDED) {
    SetLungDrive(S.Peep, 0, CLOSED);
    S.HoldStart = CycleTime();
    S.HoldState = HOLD_EXP;
  } else {
    VentPhase = phase;
  }
}

// The expiratory valve does not let gas flow back into the patient under
// pressure triggering, so that a patient's effort lowers the pressure.
void Expiration(bool timeCycled) {
  float resistance = RespFlow <= 0 || S.FlowTriggering ? EXP_OPEN : CLOSED;
  SetLungDrive(S.Peep, 0, resistance);
  if (timeCycled && CycleReached(S.CyclePeriod)) StartInspiration(PHASE_INSPIRATION);
}

// Flow-cycled: the flow fell to 5 % of its peak, or the breath lasted 80 %
// of the cycle.
bool SupportEnded() {
  return CycleReached(SUPPORT_END_TIME * S.CyclePeriod) ||
         (S.PeakInspFlow > 0 && RespFlow <= SUPPORT_END_FLOW * S.PeakInspFlow);
}

// Pause holds: the outlet stays closed while the switch is held, at most
// the limit; then the cycle clock is put back where the hold began, so the
// hold does not count in the breath timing. True while a hold runs.
bool HoldStep() {
  int position = Switch(SWITCH_PAUSE_HOLD);
  if (S.HoldState == HOLD_ENDED && position == HOLD_IDLE) S.HoldState = HOLD_IDLE;
  struct Hold {
    int state;
    float limit;
    int phaseAfter;
  };
  static const Hold holds[] = {
      {HOLD_INSP, INSP_HOLD_LIMIT, PHASE_EXPIRATION},  // then expiration
      {HOLD_EXP, EXP_HOLD_LIMIT, PHASE_INSPIRATION},   // then the breath
  };
  for (const Hold &h : holds) {
    if (S.HoldState != h.state) continue;
    if (position == h.state && CycleTime() - S.HoldStart <= h.limit) {
      SetLungDrive(S.Peep, 0, CLOSED);
      return true;
    }
    S.HoldState = HOLD_ENDED;
    VentPhase = h.phaseAfter;
    CycleRestart(S.HoldStart);
  }
  return false;
}

void OffStep() { SetLungDrive(0, 0, CLOSED); }

void PressureBreath(float level) {
  if (VentPhase == PHASE_INSPIRATION) {
    SetLungDrive(Ramp(level), 0, OPEN);
    if (CycleReached(S.InspTime)) EndInspiration();
  } else {
    Expiration(true);
  }
}

void PressureControlStep() { PressureBreath(S.PressureControlLevel); }
void PrvcStep() { PressureBreath(std::min(S.PrvcLevel, PrvcCeiling()) + S.Peep); }

void VolumeControlStep() {
  switch (VentPhase) {
    case PHASE_INSPIRATION:
      SetLungDrive(0, S.RampFlow, CLOSED);
      if (CycleReached(S.InspTime)) VentPhase = PHASE_PAUSE;
      break;
    case PHASE_PAUSE:
      SetLungDrive(S.Peep, 0, CLOSED);
      if (CycleReached(S.InspPauseTime)) EndInspiration();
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

void VolumeSupportStep() { SupportedBreath(std::min(S.PrvcLevel, PrvcCeiling()) + S.Peep); }
void PressureSupportStep() { SupportedBreath(S.PressureSupportLevel); }

// Modes 6 and 7. One mandatory breath per SIMV cycle: the first request
// inside the cycle gets it, every later request a pressure-supported
// breath; when the window (the first cycle period) is over and the breath
// is still owed, the machine gives it. It counts as given from its start,
// so a breath cut by the pressure limit is not repeated, and one that runs
// into the next SIMV cycle does not take that cycle's breath.
void SimvStep() {
  bool window = SimTime() - S.SimvCycleStart < S.CyclePeriod;
  VentStepFlag = window ? 0 : 1;
  bool volume = S.ControlMode == MODE_SIMV_VC;
  switch (VentPhase) {
    case PHASE_INSPIRATION:  // no drive in this step: the previous one stays
      VentPhase = S.SimvMandatory == 0 ? PHASE_MANDATORY : PHASE_SUPPORTED;
      if (VentPhase == PHASE_MANDATORY) S.SimvMandatory = -1;
      return;
    case PHASE_MANDATORY:
      if (volume) SetLungDrive(0, S.RampFlow, CLOSED);
      else SetLungDrive(Ramp(S.PressureControlLevel), 0, OPEN);
      if (CycleReached(S.InspTime)) {
        if (volume) VentPhase = PHASE_PAUSE;
        else EndInspiration();
      }
      return;
    case PHASE_PAUSE:  // of the mandatory volume breath
      SetLungDrive(S.Peep, 0, CLOSED);
      if (CycleReached(S.InspPauseTime)) EndInspiration();
      return;
    case PHASE_SUPPORTED:
      SetLungDrive(Ramp(S.PressureSupportLevel), 0, OPEN);
      if (SupportEnded() || RespPressure > S.PressureSupportLevel + SUPPORT_END_PRESSURE) EndInspiration();
      return;
    default: break;
  }
  Expiration(false);
  if (!window && S.SimvMandatory == 0) {
    StartInspiration(PHASE_MANDATORY);
    if (VentPhase == PHASE_MANDATORY) S.SimvMandatory = -1;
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
  float length = std::max(S.SimvPeriod, S.CyclePeriod);
  if (SimTime() - S.SimvCycleStart <= length) return;
  bool owed = Simv(S.ControlMode) && S.SimvMandatory == 0 && VentPhase == PHASE_EXPIRATION;
  S.SimvCycleStart = SimTime();
  S.SimvMandatory = 0;
  if (owed) StartInspiration(PHASE_MANDATORY);
}

// A trigger is armed by expiratory flow, or after a second of an expiration
// without any while no trigger condition stands: a patient at rest after
// the ventilator was off has no expiratory flow, and a pressure kept below
// the trigger level (a PEEP raised with no breath yet) must not trigger.
void Trigger() {
  if (VentPhase != PHASE_EXPIRATION) {
    S.TriggerArmed = false;
    S.ExpirationStart = SimTime();
    return;
  }
  bool triggered = S.FlowTriggering ? RespFlow * 60 > S.TriggerLevel : S.TriggerLevel > RespPressure;
  if (RespFlow < 0 || (SimTime() - S.ExpirationStart >= TRIGGER_ARM_TIME && !triggered)) S.TriggerArmed = true;
  if (!S.TriggerArmed || !Ventilating(S.ControlMode) || !triggered) return;
  CycleRestart(0);
  VentPhase = PHASE_INSPIRATION;
  S.LastTriggerTime = SimTime();
  S.TriggeredBreaths++;
  S.TriggerArmed = false;
}
}  // namespace

// ------------------------------------------------------------------ hooks

bool O2BreathsRunning() {
  return MeasBreathCount - S.O2BreathStartCount <= O2_BREATHS && SimTime() - S.O2BreathStartTime < O2_BREATH_TIME;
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
      return S.PatientType == PATIENT_NEONATE ? v * 0.1f : v;
    case KNOB_LOWER_MV_ALARM:  // and 0.06-4 l/min
      return S.PatientType == PATIENT_NEONATE ? (v - 0.3f) * NEONATE_LOWER_MV_FACTOR + 0.06f : v;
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
  if (S.Mode != S.PreviousMode) ModeChange();
  StartBreathSwitch();
  DetectAlarms();
  AdaptPrvc();
  StatusFrame();
  Automode();
  AlarmFrame();
}

void VentilatorStep() {
  if (HoldStep()) return;
  SimvCycle();
  // The first steps of a breath only charge the tubing: their flow spike is
  // no flow to the patient and would end a supported breath at once if it
  // counted as the peak.
  if (!Inspiring(VentPhase)) S.PeakInspFlow = 0;
  else if (CycleTime() > 1.5f * Lung.StepLength) S.PeakInspFlow = std::max(S.PeakInspFlow, RespFlow);
  Trigger();
  if (RespPressure >= S.UpperPressureLimit && VentPhase != PHASE_EXPIRATION) {
    RaiseAlarm(MSG_PRESSURE_HIGH);
    S.PressureLimitHit = true;
    S.PressureAlarm = true;
    VentPhase = PHASE_EXPIRATION;
  }
  if (Inspiring(VentPhase)) S.PressureLimitHit = false;
  S.RampFlow = CycleTime() >= S.RiseTime ? S.InspFlow : CycleTime() * S.InspFlow / S.RiseTime;
  VentStepFlag = -1;
  if (S.ControlMode >= 0 && S.ControlMode < MODE_COUNT) ModeSteps[S.ControlMode]();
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
  S = Servo300State{};  // what is not set here the first frame computes
  S.LastTriggerTime = SimTime() - 100;
  S.Mode = -1;  // the first frame then sets the mode up as a mode change
  S.PreviousMode = -1;
  S.ControlMode = -1;
  S.PatientType = PATIENT_ADULT;
  S.O2BreathStartCount = -100;
  S.O2BreathStartTime = SimTime() - 100;
  S.HoldState = HOLD_IDLE;
  S.ModeChangeTime = RealTime();
  S.PrvcState = -1;
  S.PrvcLevel = PRVC_START_LEVEL;
  S.SimvCycleStart = SimTime();
  S.ExpirationStart = SimTime();
  S.ReviewStart = S.ReviewArmTime = SimTime() - 100;
  S.SimvMandatory = 0;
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
