// The pause holds of the two Servo models. An inspiratory hold begins where
// an inspiration (or its pause) would end, an expiratory hold where a
// time-cycled breath would begin, each only while its control asks for it.
// While a hold runs the outlet stays closed at PEEP and the phase stays as
// it was; it ends when the control lets go or after its limit, and then the
// cycle clock is put back where the hold began, so that the hold does not
// count in the breath timing: expiration follows the inspiratory hold, the
// breath (requested as PHASE_INSPIRATION) the expiratory one. A hold that
// has ended begins again only once both controls have let go.
// Units: time s, pressure mbar.
#pragma once

namespace breath {

// HoldState: kept in the model's state record, shown by its print names.
constexpr int HOLD_ENDED = -1;  // a hold ended: waits until both controls let go
constexpr int HOLD_EXP = 0;
constexpr int HOLD_IDLE = 1;
constexpr int HOLD_INSP = 2;

constexpr float INSP_HOLD_LIMIT = 5;  // s
constexpr float EXP_HOLD_LIMIT = 30;  // s

// What the hold controls ask for in the present step: the 900C's two keys,
// the 300's spring switch at "Insp." or "Exp.".
struct HoldControls {
  bool insp;
  bool exp;
};

// A model's pause hold, on the HoldState and HoldStart of its state record.
struct PauseHold {
  int &state;    // HOLD_*
  float &start;  // cycle time at which the hold began, s

  // The end of an inspiration (or its pause): an inspiratory hold, else
  // expiration.
  void EndInspiration(HoldControls controls, float peep);
  // A time-cycled breath: the cycle clock restarts at 0, and the breath
  // begins in `phase`, or an expiratory hold.
  void StartBreath(HoldControls controls, float peep, int phase);
  // A running hold's step: true while it runs (the model's step ends there).
  bool Step(HoldControls controls, float peep);
};

}  // namespace breath
