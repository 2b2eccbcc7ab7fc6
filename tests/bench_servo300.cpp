// Cost of a simulation step with each Servo model driving the lung: the
// measurement, the model's VentilatorStep, the patient's effort and the
// network step, on the models' fixture panels (the frames that read the
// knobs run outside the timing, once per 84 steps). Also counts
// the allocations made while stepping, which must stay 0.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "allocation_counter.h"
#include "elements.h"
#include "registry.h"
#include "lung.h"
#include "measurement.h"
#include "panel.h"
#include "panel_file.h"
#include "platform.h"
#include "resources.h"
#include "servo300.h"
#include "servo900.h"
#include "run_state.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "uitest.h"
#include "util.h"

namespace {
// One res/ tree with both fixture panels, their palettes and pictures.
void LoadFixtures() {
  static bool loaded = false;
  if (loaded) return;
  Platform.headless = true;
  Platform.scriptInput = true;
  PlatformStartup(nullptr);
  namespace fs = std::filesystem;
  std::string dir = fs::current_path() / ("res-bench-servo-" + std::to_string(getpid()));
  fs::remove_all(dir);
  for (const char *sub : {"txt", "pal", "fnt", "pcx", "pel"}) fs::create_directories(dir + "/" + sub);
  fs::copy_file(PULMO_SOURCE_DIR "/res/txt/e.lan", dir + "/txt/e.lan");
  fs::copy_file(PULMO_SOURCE_DIR "/tests/fixtures/servo300/3e.pel", dir + "/pel/3e.pel");
  fs::copy_file(PULMO_SOURCE_DIR "/tests/fixtures/servo900/9e.pel", dir + "/pel/9e.pel");
  std::string palette(2 + 3 * 256, 0);
  palette[1] = (char)255;
  for (const char *name : {"farben1", "farben2", "3", "9"})
    std::ofstream(dir + "/pal/" + name + ".pal", std::ios::binary) << palette;
  std::ofstream(dir + "/fnt/font.fnt", std::ios::binary) << uitest::TinyFontFile();
  PALETTE pal = {};
  for (const char *name : {"3", "9"}) {
    BITMAP *picture = create_bitmap_ex(8, 800, 640);
    clear_to_color(picture, 1);
    save_bitmap((dir + "/pcx/" + name + ".pcx").c_str(), picture, pal);
    destroy_bitmap(picture);
  }
  LoadResources(dir.c_str());
  LanguageCode = 'e';
  LoadLanguage();
  static ValueArray samples(SAMPLE_ROWS, SAMPLE_COLUMNS);
  CurveSamples = &samples;
  loaded = true;
}

struct Model {
  char code;
  void (*reset)();
  void (*frame)();
  void (*step)();
  int modeKnob;
};
const Model Servo300 = {'3', servo300::ResetVentilator, servo300::UpdateFrame, servo300::VentilatorStep,
                        servo300::KNOB_MODE};
const Model Servo900 = {'9', servo900::ResetVentilator, servo900::UpdateFrame, servo900::VentilatorStep,
                        servo900::KNOB_MODE};

void SetUpModel(const Model &m, float mode) {
  LoadFixtures();
  static bool configured = false;
  if (configured) UnConfScreen();
  UseVentilator(m.code);
  ConfScreen();
  configured = true;
  VentilatorStepSlot = m.step;
  CurveSamples->Clear();
  TimingInit();
  PatientParameters[ParSpontaneous].value = 1;  // an effort every sixth second
  InitLungModel();
  LungReset();
  MeasurementReset(Lung.StepLength);
  ResetElements();
  m.reset();
  SetValue(m.modeKnob, mode, 0);
  m.frame();
}

// Each iteration: half a second of real time worth of steps (the frame
// before it, which reads the knobs, is not timed).
void RunModel(benchmark::State &state, const Model &m, float mode) {
  SetUpModel(m, mode);
  long steps = 0;
  Allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.frame();
    PlatformAdvanceVirtualClock(500);  // 0.7 s of steps at the speed of 1.4
    state.ResumeTiming();
    int row = CurveSamples->CurrentRow();
    Counting = true;
    RunDueSteps();
    Counting = false;
    steps += (CurveSamples->CurrentRow() - row + SAMPLE_ROWS) % SAMPLE_ROWS;
  }
  state.SetItemsProcessed(steps);
  state.counters["allocs_per_step"] = steps ? (double)Allocations / steps : 0;
  benchmark::DoNotOptimize(RespFlow);
}

void BM_Servo900VolumeControl(benchmark::State &state) { RunModel(state, Servo900, servo900::MODE_VOLUME_CONTROL); }
void BM_Servo300VolumeControl(benchmark::State &state) { RunModel(state, Servo300, servo300::MODE_VOLUME_CONTROL); }
void BM_Servo300Prvc(benchmark::State &state) { RunModel(state, Servo300, servo300::MODE_PRVC); }
void BM_Servo900Simv(benchmark::State &state) { RunModel(state, Servo900, servo900::MODE_SIMV_SUPPORT); }
void BM_Servo300Simv(benchmark::State &state) { RunModel(state, Servo300, servo300::MODE_SIMV_VC); }
// A fixed count of iterations (about 1400 s of simulated and 1000 s of
// virtual real time each): the float clocks must keep resolving a step.
BENCHMARK(BM_Servo900VolumeControl)->Iterations(2000);
BENCHMARK(BM_Servo300VolumeControl)->Iterations(2000);
BENCHMARK(BM_Servo300Prvc)->Iterations(2000);
BENCHMARK(BM_Servo900Simv)->Iterations(2000);
BENCHMARK(BM_Servo300Simv)->Iterations(2000);
}  // namespace

BENCHMARK_MAIN();
