// Breath measurement: watches pressure and flow at the ventilator outlet
// step by step, finds the phases of each breath from the flow alone, and
// keeps the measured values every ventilator model shows. Units: pressure
// mbar, flow l/s, volume l, time s.
#pragma once

// Detected phase: 7 inspiration starts (one step), 6 inspiration, 3
// inspiration ends (one step), 4 pause, 1 expiration starts (one step), 2
// expiration and waiting for the next inspiration.
extern int MeasPhase;
extern int MeasBreathCount;         // inspiration starts since the last reset
extern float MeasBreathTime;        // time since the last inspiration start, s
extern float MeasMeanPressure;      // running mean, mbar
extern float MeasMinuteVolumeExp;   // l/min, once per breath
extern float MeasMinuteVolumeInsp;  // l/min, every step
extern float MeasVolumeSinceInsp;   // volume since the inspiration start, l
extern float MeasPlateauPressure;   // last pressure of the pause, mbar
extern float MeasEndExpPressure;    // last pressure of the expiration (PEEP), mbar
extern float MeasPeakPressure;      // held peak, mbar
extern float MeasTidalVolumeExp;    // last complete expiration, l
extern float MeasTidalVolumeInsp;   // last complete inspiration with its pause, l
extern float MeasFrequency;         // breaths per minute, smoothed
extern float MeasResistance;        // (peak - plateau) / end-inspiratory flow, mbar/(l/s)
extern float MeasCompliance;        // mean tidal volume / (plateau - PEEP), ml/mbar
extern float MeasPeakFlow;          // highest flow of the last inspiration, l/s
extern float MeasEndInspFlow;       // last flow of the inspiration phase, l/s
extern float MeasEndExpFlow;        // last flow of the expiration phase, l/s

// One step with the ventilator's pressure and flow of the previous step.
void MeasureStep(float pressure, float flow);
// Phase 2, everything else 0; dt is the step length, s.
void MeasurementReset(float dt);
