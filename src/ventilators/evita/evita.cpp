// EVITA-2: settings from the ten knobs, the mode from the mode keys and the
// menu, and the breath generator that drives the lung once per simulation
// step. A VentPhase machine on the cycle clock: time-cycled breaths restart
// the clock at 0, the IMV modes keep a second clock (LastMandatoryTime)
// whose periods give the mandatory breaths, and pressure-supported (ASB)
// breaths run on the time since their trigger. The frame pipeline calls the
// menu (evita_menu) and the screen (evita_screen) at their places.
#include "evita.h"
#include "print_registry.h"

#include <algorithm>
#include <cmath>

#include "elements.h"
#include "lung.h"
#include "measurement.h"
#include "run_state.h"
#include "simulation_step.h"
#include "timing.h"

namespace evita {

EvitaState State;

namespace {

// The outlet resistances every model drives the lung with (breath.h).
using breath::CLOSED;
using breath::EXP_OPEN;
using breath::OPEN;

constexpr float MODE_CONFIRM_TIME = 2.5f;  // s a mode key is held to change the mode
constexpr float LAMP_TEST_TIME = 1.5f;     // s Key_Reset_Check is held for the lamp test
constexpr float ASSIST_TRIGGER = 0.7f;     // mbar below PEEP: an assisted IPPV breath
constexpr float PRESSURE_LIMIT_MARGIN = 1; // mbar below Pmax: the limit is reached
constexpr float ASB_LONGEST = 4;           // s an ASB breath lasts at most
constexpr float SPONT_ONLY_TIME = 5;       // s after an IMV period began: triggers give ASB
constexpr float APRV_RISE_TIME = 0.064f;   // s
constexpr float SHORTEST_RISE = 0.01f;     // s
constexpr float SLOWEST_FLOW = 0.001f;     // l/s
constexpr float O2_FLUSH_TIME = 180;       // s of 100 % O2 after the key

// Per patient type (0 adult, 1 paediatric): the breath volume that
// triggers, l, and the part of its peak flow at which an ASB breath ends.
const float VolumeTrigger[] = {0.025f, 0.012f};
const float AsbEndFlow[] = {0.25f, 0.06f};
constexpr int PATIENT_TYPES = 2;
static_assert(sizeof VolumeTrigger / sizeof VolumeTrigger[0] == PATIENT_TYPES);
static_assert(sizeof AsbEndFlow / sizeof AsbEndFlow[0] == PATIENT_TYPES);

int Patient() { return std::clamp(State.PatientType, 0, PATIENT_TYPES - 1); }

// The mode keys in the order a press is looked at, with the group each
// previews (Key_Menu_mode adds the menu's radio group, Key_Main_page is
// not held for a mode).
struct ModeKey {
  int key;
  int group;
};
const ModeKey ModeKeys[] = {
    {KEY_IPPV, GROUP_IPPV},
    {KEY_BIPAP, GROUP_BIPAP},
    {KEY_SIMV, GROUP_SIMV},
    {KEY_ASB_SPONT, GROUP_ASB_SPONT},
    {KEY_MENU_MODE, GROUP_BIPAP_SIMV},
    {KEY_MAIN_PAGE, GROUP_MAIN_PAGE},
};
constexpr int HELD_MODE_KEYS = 5;  // the first five choose a mode when held
static_assert(sizeof ModeKeys / sizeof ModeKeys[0] == HELD_MODE_KEYS + 1);

// Knob LEDs 61-72 by mode: which settings the mode uses. Column 0 is the
// lamp test, then modes 0-15. Apnoea ventilation (13) uses what CPPV uses.
constexpr int KNOB_LEDS = 12;
const bool KnobLedTable[KNOB_LEDS][MODE_COUNT + 1] = {
    // test 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1},  // 61 insp. O2
    {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},  // 62 insp. flow
    {1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1},  // 63 frequency
    {1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1},  // 64 Ti:Te
    {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0},  // 65 pressure increase
    {1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1},  // 66 tidal volume
    {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},  // 67 pmax
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},  // 68 pinsp
    {1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0},  // 69 IMV frequency
    {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},  // 70 PEEP
    {1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},  // 71 CPAP
    {1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0},  // 72 pressure ASB
};
constexpr float PEEP_BLINK_ABOVE = 20;  // mbar: the PEEP and CPAP LEDs blink above it

bool Pressed(int key) { return GetPrecision(key) != 0 && GetValue(key) != 0; }

float MenuSetting(int number) { return (float)State.MenuValues[number].Current; }

// ----------------------------------------------------------------- frame

// Step 6: the mode keys. A press previews the key's group (its LED
// blinks, its status menu shows); holding one of the five mode keys for
// 2.5 s makes the group the mode.
void ModeKeysStep() {
  State.LedGroup = State.ModeGroup;
  int old = State.PreviewGroup;
  State.PreviewGroup = 0;
  for (const ModeKey &k : ModeKeys)
    if (Pressed(k.key))
      State.PreviewGroup = k.key == KEY_MENU_MODE ? k.group + State.MenuFlags[RADIO_MODES] : k.group;
  if (State.PreviewGroup == 0) State.PreviewGroup = old;
  else if (State.PreviewGroup == old) State.CurvesPage = !State.CurvesPage;
  else State.CurvesPage = false;

  State.ModeSteady = true;
  bool confirmed = false;
  for (int i = 0; i < HELD_MODE_KEYS; i++) {
    if (GetSetting(ModeKeys[i].key) == 0) continue;
    State.ModeSteady = false;
    State.LedGroup = State.PreviewGroup;
    if (TimeSincePressed(ModeKeys[i].key) > MODE_CONFIRM_TIME) confirmed = true;
  }
  if (confirmed) {
    if (State.PreviewGroup >= GROUP_IPPV && State.PreviewGroup <= GROUP_MMV) State.ModeGroup = State.PreviewGroup;
    State.ModeSteady = true;
    if (State.ApnoeaVentilation) State.ApnoeaClock = SimTime();  // a confirmed mode ends it
    State.ApnoeaVentilation = false;
  }
}

// Step 8: the mode from the confirmed group, with the PEEP and ASB
// pressure of the previous frame.
int ModeOfGroup() {
  switch (State.ModeGroup) {
    case GROUP_IPPV:
      return (State.MenuFlags[FLAG_TRIGGER_IPPV] ? MODE_IPPV_ASSIST : MODE_IPPV) + (State.Peep > 0 ? 1 : 0);
    case GROUP_BIPAP:
      return MODE_BIPAP;
    case GROUP_SIMV:
      return MODE_SIMV;
    case GROUP_ASB_SPONT:
      if (State.AsbPressure <= 0) return MODE_CPAP;
      return State.Peep <= 0 ? MODE_ASB : MODE_CPAP_ASB;
    case GROUP_BIPAP_SIMV:
      return MODE_BIPAP_SIMV;
    case GROUP_BIPAP_APRV:
      return MODE_BIPAP_APRV;
    case GROUP_MMV:
      return State.AsbPressure <= 0 ? MODE_MMV : MODE_MMV_ASB;
    default:
      return State.Mode;
  }
}

// Apnoea ventilation, switched on in the menu: in the spontaneous modes
// (CPAP, CPAP/ASB, ASB) the machine takes over with volume breaths after
// the apnoea time without a breath, until a mode is confirmed, Reset is
// pressed or the switch is turned off.
bool SpontaneousMode(int mode) { return mode == MODE_CPAP_ASB || mode == MODE_CPAP || mode == MODE_ASB; }

void ApnoeaStep(int groupMode) {
  float apnoeaTime = MenuSetting(VALUE_APNOEA_TIME);
  if (!State.MenuFlags[FLAG_APNOEA_VENT] || !SpontaneousMode(groupMode) || Pressed(KEY_RESET_CHECK)) {
    if (State.ApnoeaVentilation) State.ApnoeaClock = SimTime();
    State.ApnoeaVentilation = false;
    return;
  }
  if (!State.ApnoeaVentilation && MeasBreathTime > apnoeaTime && SimTime() - State.ApnoeaClock > apnoeaTime) {
    State.ApnoeaVentilation = true;
    VentPhase = PHASE_EXPIRATION;
    CycleRestart(State.CyclePeriod);  // the first breath at once
  }
}

// Step 9: the mode LEDs; a previewed, not yet confirmed group blinks.
void ModeLeds() {
  const int leds[] = {LED_KEY_IPPV, LED_KEY_BIPAP, LED_KEY_SIMV, LED_KEY_ASB_SPONT, LED_KEY_MENU_MODE};
  bool shown = State.ModeSteady || State.ModeBlink;
  for (int i = 0; i < 5; i++) {
    bool group = i < 4 ? State.LedGroup == i + 1 : State.LedGroup >= GROUP_BIPAP_SIMV;
    SetValueInt(leds[i], group && shown, 0);
  }
}

// The 100 % O2 key (its LED lit) gives pure oxygen, as before suctioning,
// for at most three minutes; then its LED goes out and the knob's O2 is
// mixed again.
void O2Flush() {
  if (GetValue(LED_100_O2) == 0) {
    State.O2FlushStart = -1;
    return;
  }
  if (State.O2FlushStart < 0) State.O2FlushStart = SimTime();
  if (SimTime() - State.O2FlushStart > O2_FLUSH_TIME) {
    SetValueInt(LED_100_O2, 0, 0);
    State.O2FlushStart = -1;
    return;
  }
  State.O2Percent = 100;
}

// Step 13: the settings from the knobs.
void ReadSettings() {
  State.InspFlow = GetSetting(KNOB_INSP_FLOW) * (1 / 60.0f);
  if (State.InspFlow <= SLOWEST_FLOW) State.InspFlow = SLOWEST_FLOW;
  State.Pmax = GetSetting(KNOB_PMAX);
  State.Frequency = GetSetting(KNOB_FREQUENCY);
  State.IERatio = GetSetting(KNOB_IE);
  State.TidalVolumeSet = GetSetting(KNOB_TIDAL_VOLUME);
  State.Peep = GetSetting(KNOB_PEEP);
  if (State.Pmax < State.Peep) State.Peep = State.Pmax;
  State.BasePressure = State.Peep;

  State.MinuteVolumeSet = State.Frequency * State.TidalVolumeSet;
  State.CyclePeriod = 60 / State.Frequency;
  State.FlowTime = State.TidalVolumeSet / State.InspFlow;
  State.InspTime = State.CyclePeriod * State.IERatio / (State.IERatio + 1);
  if (State.InspTime < State.FlowTime) State.FlowTime = State.InspTime;

  State.RiseTime = std::max(GetSetting(KNOB_PRESSURE_INCREASE), SHORTEST_RISE);
  if (State.RiseTime >= State.InspTime) State.RiseTime = State.InspTime;

  State.MeasuredO2Percent = LungO2Fraction * 100;
  State.O2Percent = GetSetting(KNOB_O2);
  O2Flush();
  InspiredO2Fraction = State.O2Percent * 0.01f;

  State.ImvFrequency = GetSetting(KNOB_IMV_FREQUENCY);
  State.ImvPeriod = 60 / State.ImvFrequency;
  State.AsbPressure = GetSetting(KNOB_ASB);
  State.MmvMinuteVolume = State.TidalVolumeSet * State.ImvFrequency;
}

// Step 14: BIPAP-APRV takes its levels and times from the menu.
void AprvOverrides() {
  State.Pmax = MenuSetting(VALUE_P_HIGH);
  State.BasePressure = MenuSetting(VALUE_P_LOW);
  State.InspTime = State.FlowTime = MenuSetting(VALUE_T_HIGH);
  State.CyclePeriod = MenuSetting(VALUE_T_HIGH) + MenuSetting(VALUE_T_LOW);
  State.RiseTime = APRV_RISE_TIME;
}

// ------------------------------------------------------------------ step
// Each operation compares with the settings of the last frame; t is the
// cycle time, now the simulated time.

void NewBreath() {
  CycleRestart(0);
  VentPhase = PHASE_INSPIRATION;
}

// Constant-flow inspiration; once the pressure reaches the limit it is
// held there for the rest of the flow phase.
void VolumeFlow(float t) {
  if (RespPressure >= State.Pmax - PRESSURE_LIMIT_MARGIN) State.PressureLimitHit = true;
  if (State.PressureLimitHit) SetLungDrive(State.Pmax, 0, OPEN);
  else SetLungDrive(0, State.InspFlow, CLOSED);
  if (t >= State.FlowTime) VentPhase = PHASE_PAUSE;
}

// Both valves shut; a breath cut by the limit keeps filling at the limit
// pressure while it is short of the set volume.
void Pause(float t) {
  if (State.PressureLimitHit && MeasVolumeSinceInsp < State.TidalVolumeSet) SetLungDrive(State.Pmax, 0, OPEN);
  else SetLungDrive(State.Peep, 0, CLOSED);
  if (t >= State.InspTime) VentPhase = PHASE_EXPIRATION;
}

// The upper pressure level of BIPAP, reached by a ramp of RiseTime.
void PressureHigh(float t) {
  float p = State.BasePressure + t * (State.Pmax - State.BasePressure) / State.RiseTime;
  SetLungDrive(std::min(p, State.Pmax), 0, OPEN);
  if (t >= State.InspTime) VentPhase = PHASE_EXPIRATION;
}

// The ASB level; a setting below the base pressure supports nothing.
float AsbLevel() { return std::max(State.AsbPressure, State.BasePressure); }

void AsbEnd() {
  if (RespFlow <= 0 || RespFlow <= AsbEndFlow[Patient()] * State.PeakInspFlow) VentPhase = PHASE_EXPIRATION;
}

void AsbRise(float now) {
  State.PeakInspFlow = std::max(State.PeakInspFlow, RespFlow);
  float since = now - State.LastTriggerTime;
  if (since >= State.RiseTime) {
    VentPhase = PHASE_ASB_PLATEAU;
  } else {
    float p = State.BasePressure + (AsbLevel() - State.BasePressure) * since / State.RiseTime;
    SetLungDrive(p, 0, OPEN);
  }
  AsbEnd();
}

void AsbPlateau(float now) {
  SetLungDrive(AsbLevel(), 0, OPEN);
  if (now - State.LastTriggerTime > ASB_LONGEST) VentPhase = PHASE_EXPIRATION;
  AsbEnd();
}

void StartAsb(float now) {
  VentPhase = PHASE_ASB_RISE;
  State.LastTriggerTime = now;
}

// The flow trigger fires when the patient's inspiratory flow crosses the
// level; it is armed again once the flow has fallen below it, so the tail
// of a supported breath does not trigger the next one.
bool FlowTriggered() {
  if (State.FlowTriggerLevel == 0) return false;
  bool above = RespFlow * 60 > State.FlowTriggerLevel;
  bool fires = above && State.FlowTriggerArmed;
  State.FlowTriggerArmed = !above;
  return fires;
}

// The patient trigger of the spontaneous modes: a breath volume or the
// flow trigger. The volume trigger fires once per effort: it is armed again
// only in a later step, once the breath volume is back below the
// threshold (a flow trigger fires below it, and re-arming in the same step
// would trigger again on the volume of the supported breath).
bool PatientTrigger(float now) {
  float threshold = VolumeTrigger[Patient()];
  bool volume = State.TriggerArmed && MeasVolumeSinceInsp > threshold;
  bool flow = FlowTriggered();
  bool fired = volume || flow;
  if (fired) {
    StartAsb(now);
    State.TriggerArmed = false;
  } else if (MeasVolumeSinceInsp <= threshold) {
    State.TriggerArmed = true;
  }
  return fired;
}

// A new IMV period gives its mandatory breath.
void ImvStart(float now) {
  if (now - State.LastMandatoryTime > State.ImvPeriod) {
    State.LastMandatoryTime = now;
    NewBreath();
  }
}

// A mandatory breath that runs into the next IMV period restarts it.
void ImvClock(float now) {
  if (now - State.LastMandatoryTime > State.ImvPeriod) State.LastMandatoryTime = now;
}

// Only the flow trigger counts. In the first 5 s of an IMV period a
// trigger gives an ASB breath; later it gives the mandatory breath of the
// next period early, synchronised with the patient. That breath counts for
// the next period, which begins where it would have begun: one mandatory
// breath per period, and the triggers until the next window are ASB.
void SimvTrigger(float now) {
  if (!FlowTriggered()) return;
  if (now - SPONT_ONLY_TIME <= State.LastMandatoryTime) {
    StartAsb(now);
  } else {
    State.LastMandatoryTime += State.ImvPeriod;
    NewBreath();
  }
}

void SimvFlag(float now) { VentStepFlag = now - SPONT_ONLY_TIME > State.LastMandatoryTime ? 1 : 0; }

// ------------------------------------------------------ steps per mode

// The breaths several modes run: each runs its phase and is true when
// VentPhase was one of its own, false (having done nothing) otherwise.

// A volume breath: the flow phase, then the pause.
bool VolumeBreath(float t) {
  if (VentPhase == PHASE_INSPIRATION) VolumeFlow(t);
  else if (VentPhase == PHASE_PAUSE) Pause(t);
  else return false;
  return true;
}

// An ASB breath: the pressure rise, then the plateau.
bool AsbBreath(float now) {
  if (VentPhase == PHASE_ASB_RISE) AsbRise(now);
  else if (VentPhase == PHASE_ASB_PLATEAU) AsbPlateau(now);
  else return false;
  return true;
}

// Between the breaths of the spontaneous modes: the patient breathes at
// PEEP, a trigger starts an ASB breath.
void SpontaneousBreathing(float now) {
  State.PeakInspFlow = 0;
  SetLungDrive(State.Peep, 0, EXP_OPEN);
  PatientTrigger(now);
}

// Between the mandatory breaths of the IMV modes: the base `pressure` with
// the outlet open, then the mandatory breath of a new IMV period or what a
// flow trigger gives (SimvTrigger).
void ImvExpiration(float pressure, float now) {
  SetLungDrive(pressure, 0, EXP_OPEN);
  State.PeakInspFlow = 0;
  ImvStart(now);
  if (VentPhase != PHASE_INSPIRATION) SimvTrigger(now);
}

// IPPV and CPPV, assisted or not, and apnoea ventilation.
void IppvStep(float t, float) {
  if (VolumeBreath(t)) return;
  // The expiratory valve lets gas out, never in.
  SetLungDrive(State.Peep, 0, RespFlow <= 0 ? EXP_OPEN : CLOSED);
  State.PressureLimitHit = false;
  if (t >= State.CyclePeriod) NewBreath();
}

// CPAP/ASB and ASB.
void AsbStep(float, float now) {
  if (!AsbBreath(now)) SpontaneousBreathing(now);
}

// MMV and MMV/ASB: the patient breathes with ASB; while the expiratory
// minute volume stays short of VT x fIMV, a volume breath is given once
// per IMV period (and replaces a trigger of the same step).
void MmvStep(float t, float now) {
  if (VolumeBreath(t) || AsbBreath(now)) return;
  State.PressureLimitHit = false;
  SpontaneousBreathing(now);
  if (State.MmvMinuteVolume > MeasMinuteVolumeExp && now - State.LastMandatoryTime > State.ImvPeriod) {
    State.LastMandatoryTime = now;
    NewBreath();
  }
}

// BIPAP and BIPAP-APRV: two pressure levels, the patient breathes on both.
void BipapStep(float t, float) {
  if (VentPhase == PHASE_PAUSE || VentPhase == PHASE_INSPIRATION) {
    PressureHigh(t);
    return;
  }
  SetLungDrive(State.BasePressure, 0, EXP_OPEN);
  if (t >= State.CyclePeriod) NewBreath();
}

// SIMV: mandatory volume breaths, ASB breaths between them.
void SimvStep(float t, float now) {
  SimvFlag(now);
  if (VolumeBreath(t)) {
    ImvClock(now);
  } else if (!AsbBreath(now)) {
    State.PressureLimitHit = false;
    ImvExpiration(State.Peep, now);
  }
}

// CPAP alone; the resuscitation patterns of the patient model need the
// outlet closed.
void CpapStep(float, float) {
  float spontaneous = PatientParameters[ParSpontaneous].value;
  float pattern = PatientParameters[ParSpontInspPressure].value;
  bool resuscitation = spontaneous != 0 && ((pattern >= -0.5f && pattern < 0) ||
                                            (pattern >= -1.5f && pattern < -1));
  SetLungDrive(State.BasePressure, 0, resuscitation ? CLOSED : EXP_OPEN);
}

// BIPAP-SIMV: the mandatory breaths are the upper pressure level (a pause
// phase left by another mode counts as expiration here).
void BipapSimvStep(float t, float now) {
  SimvFlag(now);
  if (VentPhase == PHASE_INSPIRATION) {
    PressureHigh(t);
    ImvClock(now);
  } else if (!AsbBreath(now)) {
    ImvExpiration(State.BasePressure, now);
  }
}

// The breath generator of each mode; SB and ILV are never chosen and
// leave the outlet as it is.
using ModeStep = void (*)(float t, float now);
const ModeStep ModeSteps[] = {
    IppvStep,       // 0 IPPV
    IppvStep,       // 1 CPPV
    AsbStep,        // 2 CPAP/ASB
    MmvStep,        // 3 MMV/ASB
    BipapStep,      // 4 BIPAP
    SimvStep,       // 5 SIMV
    CpapStep,       // 6 CPAP
    AsbStep,        // 7 ASB
    BipapSimvStep,  // 8 BIPAP-SIMV
    BipapStep,      // 9 BIPAP-APRV
    MmvStep,        // 10 MMV
    nullptr,        // 11 SB
    nullptr,        // 12 ILV
    IppvStep,       // 13 apnoea ventilation
    IppvStep,       // 14 IPPV/Assist
    IppvStep,       // 15 CPPV/Assist
};
static_assert(sizeof ModeSteps / sizeof ModeSteps[0] == MODE_COUNT);
}  // namespace

// ----------------------------------------------------------------- hooks

// Piecewise-linear scales: the knobs turn finely where small settings need
// it. The factors 8/55 and 2/21 are 32-bit floats.
float GetSetting(int index) {
  float r = GetValue(index);
  switch (index) {
    case KNOB_INSP_FLOW:  // l/min
      if (r < 2) return r + 6;
      if (r < 3) return 2 * r + 4;
      if (r < 5) return 5 * r - 5;
      if (r < 7) return 10 * r - 30;
      return 20 * r - 100;
    case KNOB_FREQUENCY:  // /min
      if (r < 55) return r * (8 / 55.0f) + 2;
      if (r < 160) return (r - 55) * (2 / 21.0f) + 10;
      return (r - 160) * 0.5f + 20;
    case KNOB_IE:  // Ti/Te
      return r < 0 ? 1 / (1 - r) : r + 1;
    case KNOB_TIDAL_VOLUME:  // l
      if (r < 90) return (float)(r / 1500.0 + 0.04);
      if (r < 260) return (float)((r - 90) * 0.9 / 170 + 0.1);
      return (float)((r - 260) / 60.0 + 1);
    case KNOB_IMV_FREQUENCY:  // /min
      if (r < 0.5f) return 0.5f;
      if (r < 2) return r;
      if (r < 6) return 2 * r - 2;
      if (r < 7) return 10 * r - 50;
      return 20 * r - 120;
    case KNOB_ASB:  // mbar
      if (r < 2) return 5 * r;
      if (r < 5) return 10 * r - 10;
      return 20 * r - 60;
    case DISPLAY_O2:  // the number shown, decimals taken back (l/min, %)
    case DISPLAY_EXP_MV:
    case DISPLAY_MV_UPPER_LIMIT:
    case DISPLAY_MV_LOWER_LIMIT:
      for (int p = GetPrecision(index); p > 0; p--) r *= 0.1f;
      return r;
    default:
      return r;
  }
}

bool KnobLedLit(int led, int mode) {
  if (led < LED_O2 || led >= LED_O2 + KNOB_LEDS || mode < -1 || mode >= MODE_COUNT) return false;
  return KnobLedTable[led - LED_O2][mode + 1];
}

void KnobLeds(int mode) {
  for (int led = LED_O2; led < LED_O2 + KNOB_LEDS; led++) {
    bool lit = KnobLedLit(led, mode);
    if (mode >= 0 && led == LED_PEEP && State.Peep > PEEP_BLINK_ABOVE) lit = lit && State.ModeBlink;
    if (mode >= 0 && led == LED_CPAP && State.BasePressure > PEEP_BLINK_ABOVE) lit = lit && State.ModeBlink;
    SetValueInt(led, lit, 0);
  }
}

void UpdateFrame() {
  PmaxLinesRefresh();
  if (TimeSincePressed(KEY_RESET_CHECK) > LAMP_TEST_TIME) {
    LampTest();
    return;
  }
  PanelIndicators();
  if (State.ModeGroup == -1) {
    State.CurvesPage = true;
    State.LedGroup = State.PreviewGroup = State.ModeGroup = GROUP_IPPV;
    State.ScreenCurve = 0;
  }
  if (State.BackDepth < 0) State.CurvesPage = true;
  ModeKeysStep();
  int mode = ModeOfGroup();
  ApnoeaStep(mode);
  State.Mode = State.ApnoeaVentilation ? MODE_APNOEA_VENT : mode;
  ModeLeds();
  KnobLeds(State.Mode);
  MenuPageStep();
  CurvePageStep();
  MeasuredValues();
  LightKey();
  Displays();
  AlarmLimitKeys();
  ReadSettings();
  if (State.Mode == MODE_BIPAP_APRV) AprvOverrides();
  TimeBaseStep();
}

// The EVITA-2 has no detents and no spring-loaded controls.
void AfterEvents() {}

void VentilatorStep() {
  float t = CycleTime(), now = SimTime();
  VentStepFlag = -1;
  if ((State.Mode == MODE_IPPV_ASSIST || State.Mode == MODE_CPPV_ASSIST) && State.MenuFlags[FLAG_TRIGGER_IPPV] &&
      RespPressure < State.Peep - ASSIST_TRIGGER && VentPhase == PHASE_EXPIRATION) {
    CycleRestart(0);
    t = 0;
    VentPhase = PHASE_INSPIRATION;
    State.AssistTime = now;
  }
  if (State.Mode >= 0 && State.Mode < MODE_COUNT && ModeSteps[State.Mode]) ModeSteps[State.Mode](t, now);
}

void ResetVentilator() {
  float now = SimTime();
  State.LastTriggerTime = now - 100;
  ResetScreen();
  SetValueInt(LED_KEY_IPPV, 1, 0);
  SetValueInt(LED_PAW, 1, 0);
  State.ModeGroup = -1;
  State.PreviewGroup = State.LedGroup = 0;
  State.ModeSteady = true;
  State.CurvesPage = false;
  State.Mode = MODE_IPPV;
  State.PatientType = 0;
  State.FlowTriggerLevel = 5;
  State.LastMandatoryTime = now;
  State.PeakInspFlow = 0;
  State.TriggerArmed = true;
  State.FlowTriggerArmed = true;
  State.PressureLimitHit = false;
  State.ApnoeaVentilation = false;
  State.ApnoeaClock = now;
  State.O2FlushStart = -1;
  State.AssistTime = now;
  State.MenuLastActivity = RealTime();
  LoadMenuFile(LanguageCode == 'e' ? "EVMENUE_DAT" : "EVMENUG_DAT");
  OpenMenuByNumber(12, 0);
}

}  // namespace evita

// ------------------------------------------------------------ print names
namespace evita {
namespace {
#define EVITA_NUMBER(field) {"Evita." #field, [] { return (double)State.field; }, nullptr}
const InspectValue EvitaValues[] = {
    EVITA_NUMBER(Mode),
    EVITA_NUMBER(ModeGroup),
    EVITA_NUMBER(PreviewGroup),
    EVITA_NUMBER(LedGroup),
    EVITA_NUMBER(PatientType),
    EVITA_NUMBER(FlowTriggerLevel),
    EVITA_NUMBER(InspFlow),
    EVITA_NUMBER(Pmax),
    EVITA_NUMBER(Frequency),
    EVITA_NUMBER(IERatio),
    EVITA_NUMBER(TidalVolumeSet),
    EVITA_NUMBER(Peep),
    EVITA_NUMBER(BasePressure),
    EVITA_NUMBER(MinuteVolumeSet),
    EVITA_NUMBER(MmvMinuteVolume),
    EVITA_NUMBER(CyclePeriod),
    EVITA_NUMBER(FlowTime),
    EVITA_NUMBER(InspTime),
    EVITA_NUMBER(RiseTime),
    EVITA_NUMBER(ImvFrequency),
    EVITA_NUMBER(ImvPeriod),
    EVITA_NUMBER(AsbPressure),
    EVITA_NUMBER(O2Percent),
    EVITA_NUMBER(O2FlushStart),
    EVITA_NUMBER(MeasuredO2Percent),
    EVITA_NUMBER(LastMandatoryTime),
    EVITA_NUMBER(LastTriggerTime),
    EVITA_NUMBER(AssistTime),
    EVITA_NUMBER(PeakInspFlow),
    EVITA_NUMBER(PressureLimitHit),
    EVITA_NUMBER(TriggerArmed),
    EVITA_NUMBER(ApnoeaVentilation),
    EVITA_NUMBER(CurvesPage),
    EVITA_NUMBER(ModeSteady),
};
#undef EVITA_NUMBER
INSPECT_TABLE(EvitaValues);
}  // namespace
}  // namespace evita
