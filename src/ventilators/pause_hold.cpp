// The Servo models' pause holds: see pause_hold.h.
#include "pause_hold.h"

#include "breath.h"
#include "lung.h"
#include "simulation_step.h"
#include "timing.h"

namespace breath {
namespace {
// The two holds: the state while one runs, the control that keeps it, its
// limit and the phase after it.
struct Hold {
  int state;
  bool HoldControls::*control;
  float limit;  // s
  int phaseAfter;
};
const Hold Holds[] = {
    {HOLD_INSP, &HoldControls::insp, INSP_HOLD_LIMIT, PHASE_EXPIRATION},  // then expiration
    {HOLD_EXP, &HoldControls::exp, EXP_HOLD_LIMIT, PHASE_INSPIRATION},    // then the breath
};
static_assert(sizeof Holds / sizeof Holds[0] == 2);

// A hold begins where its control asks for one, unless the last hold ended
// and the controls have not been let go since: the outlet closes at PEEP,
// and the hold starts at the present cycle time.
bool Begin(PauseHold &hold, bool asked, int state, float peep) {
  if (!asked || hold.state == HOLD_ENDED) return false;
  SetLungDrive(peep, 0, CLOSED);
  hold.start = CycleTime();
  hold.state = state;
  return true;
}
}  // namespace

void PauseHold::EndInspiration(HoldControls controls, float peep) {
  if (!Begin(*this, controls.insp, HOLD_INSP, peep)) VentPhase = PHASE_EXPIRATION;
}

void PauseHold::StartBreath(HoldControls controls, float peep, int phase) {
  CycleRestart(0);
  if (!Begin(*this, controls.exp, HOLD_EXP, peep)) VentPhase = phase;
}

bool PauseHold::Step(HoldControls controls, float peep) {
  if (state == HOLD_ENDED && !controls.insp && !controls.exp) state = HOLD_IDLE;
  for (const Hold &h : Holds) {
    if (state != h.state) continue;
    if (controls.*h.control && CycleTime() - start <= h.limit) {
      SetLungDrive(peep, 0, CLOSED);
      return true;
    }
    state = HOLD_ENDED;
    VentPhase = h.phaseAfter;
    CycleRestart(start);
  }
  return false;
}

}  // namespace breath
