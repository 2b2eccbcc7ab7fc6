// Cost of one simulation step: measurement, a ventilator's step (a fixed
// pressure-controlled drive through SetLungDrive), the patient's effort,
// the network step and the sample record. (That a step allocates nothing
// is a test of test_simulation_step.)
#include <benchmark/benchmark.h>

#include "lung.h"
#include "measurement.h"
#include "platform.h"
#include "simulation_step.h"
#include "timing.h"
#include "util.h"

namespace {
// Pressure control counted in steps, so that it cycles even where the
// clock stands: 4 s cycles of 1 s at 20 mbar, then PEEP 5 mbar.
void PressureControl() {
  static int step = 0;
  bool inspiration = step++ % 480 < 120;
  VentPhase = inspiration ? 6 : 2;
  SetLungDrive(inspiration ? 20 : 5, 0, inspiration ? 0.2f : 2);
}

void SetUpPatient(float frequency, float speed) {
  static ValueArray samples(SAMPLE_ROWS, SAMPLE_COLUMNS);
  Platform.headless = true;
  CurveSamples = &samples;
  samples.Clear();
  VentilatorStepSlot = PressureControl;
  TimingInit();
  PatientParameters[ParSpontaneous].value = 1;  // an effort in every sixth second
  PatientParameters[ParSamplingFrequency].value = frequency;
  PatientParameters[ParSimulationSpeed].value = speed;
  InitLungModel();
  LungReset();
  MeasurementReset(Lung.StepLength);
}

// The step alone, the clock standing still.
void BM_SimulationStep(benchmark::State &state) {
  SetUpPatient(120, 1.4f);
  for (auto _ : state) {
    SimulationStep();
    CycleUpdate();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(RespFlow);
}
BENCHMARK(BM_SimulationStep);

// Frames of 10 ms at 500 steps/s and speed 20: 100 steps a frame, paced by
// the clock as in the program. A fixed count of frames (4000 simulated
// seconds): the float clock must keep resolving a step of 2 ms.
void BM_RunDueSteps(benchmark::State &state) {
  SetUpPatient(500, 20);
  long steps = 0;
  for (auto _ : state) {
    int row = CurveSamples->CurrentRow();
    PlatformAdvanceVirtualClock(10);
    RunDueSteps();
    steps += (CurveSamples->CurrentRow() - row + SAMPLE_ROWS) % SAMPLE_ROWS;
  }
  state.SetItemsProcessed(steps);
  benchmark::DoNotOptimize(RespFlow);
}
BENCHMARK(BM_RunDueSteps)->Iterations(20000);
}  // namespace

BENCHMARK_MAIN();
