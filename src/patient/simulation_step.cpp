// The simulation step and the patient's own breathing. Every quantity the
// trainee sees of the patient comes out of these steps; simulated time moves
// only in whole steps of the lung model's step length.
#include "simulation_step.h"
#include "print_registry.h"

#include <algorithm>
#include <cmath>

#include "lung.h"
#include "measurement.h"
#include "timing.h"
#include "util.h"

void (*VentilatorStepSlot)() = nullptr;
ValueArray *CurveSamples = nullptr;
int VentPhase = 0;
int VentStepFlag = 0;
float CurveSweepLength = 0;

namespace {
constexpr float PI = 3.14159265f;
// Resuscitation: 80 compressions per minute, 8.377 rad/s.
constexpr float COMPRESSION_RATE = 8.377f;

float Param(int n) { return PatientParameters[n].value; }

// The single breath of the "breath" push button, the repeated breaths of
// spontaneous breathing, and the muscle pressure that results, mbar.
void PatientEffort() {
  float inspTime = Param(ParSpontInspTime);
  // A press during an inspiration is consumed without effect.
  if (Param(ParBreath) != 0) {
    PatientParameters[ParBreath].value = 0;
    if (BreathTime() > inspTime) BreathRestart();
  }
  bool spontaneous = Param(ParSpontaneous) != 0;
  if (spontaneous && BreathTime() >= inspTime + Param(ParSpontExpTime)) BreathRestart();

  float level = Param(ParSpontInspPressure);
  if (spontaneous && level < 0) {
    // A near-square wave between -1 and +1: chest compressions.
    float s = (2 / PI) * atanf(100 * sinf(COMPRESSION_RATE * SimTime()));
    if (level > -1) MusclePressure = 30 * s + 30;  // 0..60 mbar
    else MusclePressure = 40 * s + 40 - 20;        // -20..60 mbar
    return;
  }
  // A raised-cosine pull that reaches -level at half the inspiration time
  // and returns to 0 at its end.
  float t = BreathTime();
  if (t > inspTime) MusclePressure = 0;
  else MusclePressure = -level * powf((1 - cosf(2 * PI * t / inspTime)) / 2, 0.9f);
}
}  // namespace

void RunDueSteps() {
  float dt = Lung.StepLength;
  // Before the first DeriveLungModel there is no step length, and a step of
  // 0 would never bring the clock's lag down.
  if (!(dt > 0)) return;
  // The clock keeps simulated time in double, so every due step brings the
  // lag down by dt and the loop ends after at most a simulated second of
  // steps, however long the program has run.
  while (SimStepDue(dt)) {
    SimulationStep();
    CycleUpdate();
  }
}

void SimulationStep() {
  MeasureStep(RespPressure, RespFlow);
  if (VentilatorStepSlot) VentilatorStepSlot();
  PatientEffort();
  RecordSample();  // the state before the lung moves on
  AdvanceLung();
}

// The state before this step's network solve; P1..P5 are the node
// pressures, mbar.
void RecordSample() {
  ValueArray &s = *CurveSamples;
  s.NextRow();
  const LungModel &lung = Lung;
  float p1 = lung.PleuralPressure, p2 = lung.AlveolarPressureLeft, p3 = lung.AlveolarPressureRight;
  float p4 = lung.TubeTipPressure, p5 = lung.YPiecePressure;
  float t = SimTime();
  float volumeLeft = (p2 - p1) * lung.ComplianceLeft;
  float volumeRight = (p3 - p1) * lung.ComplianceRight;
  float flowLeft = (p4 - p2) / lung.ResistanceLeft;
  float flowRight = (p4 - p3) / lung.ResistanceRight;
  float leakTip = p4 / lung.LeakResistanceTip;
  float leakY = p5 / lung.LeakResistanceY;
  float transpulmonary = (p2 + p3) / 2 - p1;
  s.Set(0, t);
  s.Set(1, FloatRemainder(t, CurveSweepLength + 0.0000001f));
  s.Set(2, CycleTime());
  s.Set(3, (float)VentPhase);
  s.Set(4, volumeLeft);
  s.Set(5, volumeRight);
  s.Set(6, volumeLeft + volumeRight);
  s.Set(7, volumeLeft - volumeRight);
  s.Set(8, p5 * lung.TubingCompliance);
  s.Set(9, flowLeft);
  s.Set(10, flowRight);
  s.Set(11, flowLeft + flowRight);
  s.Set(12, (p3 - p2) / (lung.ResistanceLeft + lung.ResistanceRight));  // pendelluft
  s.Set(13, leakTip);
  s.Set(14, leakY);
  s.Set(15, leakTip + leakY);
  s.Set(16, (p5 - p4) / std::max(lung.TubeResistance, 0.01f));
  s.Set(17, RespFlow);
  s.Set(18, p2);
  s.Set(19, p3);
  s.Set(20, (p2 + p3) / 2);
  s.Set(21, p4);
  s.Set(22, p4 - p5);
  s.Set(23, p5);
  s.Set(24, p1);
  s.Set(25, transpulmonary);
  s.Set(26, RespPressure);
  s.Set(27, (float)MeasPhase);
  s.Set(28, MeasMeanPressure);
  s.Set(29, MeasMinuteVolumeExp);
  s.Set(30, MeasMinuteVolumeInsp);
  s.Set(31, MeasVolumeSinceInsp);
  s.Set(32, MeasBreathTime);
  s.Set(33, MeasPlateauPressure);
  s.Set(34, MeasEndExpPressure);
  s.Set(35, MeasPeakPressure);
  s.Set(36, MeasTidalVolumeExp);
  s.Set(37, MeasTidalVolumeInsp);
  s.Set(38, MeasFrequency);
  s.Set(39, MeasResistance);
  s.Set(40, MeasCompliance);
  s.Set(41, MeasEndInspFlow);
  s.Set(42, MeasEndExpFlow);
  s.Set(43, RespPressure * RespFlow);                 // power at the ventilator
  s.Set(44, transpulmonary * (flowLeft + flowRight));  // power into the lungs
  // Time within the present resuscitation cycle, 0..0.75 s.
  s.Set(45, FloatRemainder(t * COMPRESSION_RATE, 6.2831855f) * 0.11937447773665989f);
  s.Set(46, t - MeasBreathTime);  // time of the last inspiration start
  s.Set(47, (float)VentStepFlag);
}

void WriteCurveSamples(FILE *file) {
  const ValueArray &s = *CurveSamples;
  for (int i = 1; i <= s.Rows(); i++) {
    int row = (s.CurrentRow() + i) % s.Rows();
    for (int c = 0; c < s.columns; c++) fprintf(file, c ? " %g" : "%g", s.Get(row, c));
    fputc('\n', file);
  }
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue SimStepValues[] = {
    {"VentPhase", [] { return (double)VentPhase; }, nullptr},
    {"VentStepFlag", [] { return (double)VentStepFlag; }, nullptr},
};
INSPECT_TABLE(SimStepValues);
}  // namespace
