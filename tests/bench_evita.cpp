// Cost of one simulation step with a real ventilator model behind it: the
// EVITA-2 in CPPV, SIMV with ASB and BIPAP against the Servo Ventilator
// 900C in volume control. Each run is set up as the program sets up a run
// (panel, hooks, reset, a few frames for the settings), then the step alone
// is timed with the clock standing still: measurement, the ventilator's
// step, the patient's effort, the network step and the sample record.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

#include "elements.h"
#include "registry.h"
#include "evita.h"
#include "lung.h"
#include "panel.h"
#include "panel_file.h"
#include "platform.h"
#include "resources.h"
#include "servo900.h"
#include "run_state.h"
#include "main_loop.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

namespace {
bool Started = false;

// A run of ventilator `code`, as the outer loop starts one, and `frames`
// main-loop frames so that the settings, the mode and the breath are under
// way; setup() may turn knobs first.
void StartRun(char code, void (*setup)()) {
  if (!Started) {
    Platform.headless = true;
    Platform.scriptInput = true;
    if (PlatformStartup(nullptr) || !LoadResources(PULMO_SOURCE_DIR "/res")) abort();
    Started = true;
  }
  UseVentilator(code);
  LanguageCode = 'e';
  TimingInit();
  LoadLanguage();
  ConfScreen();
  Initialize();
  Reset(2);
  PatientParameters[ParSpontaneous].value = 1;  // an effort in every sixth second
  DeriveLungModel();
  if (setup) setup();
  for (int i = 0; i < 300; i++) {
    PlatformAdvanceVirtualClock(10);
    DoFrame();
  }
}

void TimeSteps(benchmark::State &state) {
  for (auto _ : state) {
    SimulationStep();
    CycleUpdate();
  }
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(RespFlow);
}

void BM_Servo900VolumeControl(benchmark::State &state) {
  StartRun('9', nullptr);
  TimeSteps(state);
}
BENCHMARK(BM_Servo900VolumeControl);

void BM_EvitaCppv(benchmark::State &state) {
  StartRun('e', nullptr);
  TimeSteps(state);
}
BENCHMARK(BM_EvitaCppv);

// SIMV at 20/min with 10 mbar ASB: mandatory, supported and spontaneous
// breaths, the IMV clock and both triggers in the loop.
void BM_EvitaSimvAsb(benchmark::State &state) {
  StartRun('e', [] {
    SetValue(evita::KNOB_IMV_FREQUENCY, 7, 0);
    SetValue(evita::KNOB_ASB, 2, 0);
    evita::State.ModeGroup = evita::GROUP_SIMV;
  });
  TimeSteps(state);
}
BENCHMARK(BM_EvitaSimvAsb);

void BM_EvitaBipap(benchmark::State &state) {
  StartRun('e', [] { evita::State.ModeGroup = evita::GROUP_BIPAP; });
  TimeSteps(state);
}
BENCHMARK(BM_EvitaBipap);
}  // namespace

BENCHMARK_MAIN();
