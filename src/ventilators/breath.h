// What the breath generators of the ventilator models share: the outlet
// resistances they drive the lung with, the VentPhase codes they set (the
// curve samples record them in column 3 and the print name VentPhase shows
// them, so each value stays as it is), and the timing constants both Servo
// models keep.
// A model names here only what means the same in it; what differs (the
// EVITA-2's ASB phases 8 and 9, each model's support-end rule) stays in the
// model.
// Units: resistance mbar/(l/s), time s, percentages 0-100.
#pragma once

namespace breath {

// Outlet resistances, the third argument of SetLungDrive.
constexpr float OPEN = 0.2f;        // the pressure source reaches the patient
constexpr float CLOSED = 50000.0f;  // valves shut: only the flow source counts
constexpr float EXP_OPEN = 2.0f;    // expiratory valve open to PEEP

// VentPhase codes of every model.
constexpr int PHASE_EXPIRATION = 2;
constexpr int PHASE_PAUSE = 4;        // the pause after a volume breath's flow
constexpr int PHASE_INSPIRATION = 6;

// The two Servo models' SIMV breaths. In their SIMV modes PHASE_INSPIRATION
// is a breath request, which the SIMV step answers with one of these (or
// with expiration).
constexpr int PHASE_SUPPORTED = 8;  // pressure-supported breath
constexpr int PHASE_MANDATORY = 9;  // the mandatory breath of the SIMV cycle

// Both Servo models: inspiration and pause together take at most this much
// of the cycle (the pause gives way), so expiration keeps at least 20 %.
constexpr float MAX_INSP_PAUSE_PERCENT = 80;
// s past the pause: where a Servo model puts the cycle clock to begin a
// full expiration, as after a mode change.
constexpr float EXPIRATION_START = 0.001f;

}  // namespace breath
