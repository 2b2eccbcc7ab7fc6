// The registry: a row per ventilator. Adding a ventilator is its folder,
// its descriptor and a row here (and its art and resources).
#include "registry.h"

#include <cstring>

#include "info_line.h"
#include "run_state.h"
#include "simulation_step.h"

// The descriptors, each defined in its ventilator's folder.
extern const Ventilator Servo900Ventilator;
extern const Ventilator Servo300Ventilator;
extern const Ventilator Evita2Ventilator;

const Ventilator *const VentilatorRegistry[] = {
    &Servo900Ventilator,  // Servo Ventilator 900C
    &Servo300Ventilator,  // Servo Ventilator 300
    &Evita2Ventilator,    // EVITA-2
};
const int VentilatorCount = (int)(sizeof VentilatorRegistry / sizeof VentilatorRegistry[0]);

const Ventilator *CurrentVentilator = nullptr;

const Ventilator *FindVentilator(char code) {
  for (const Ventilator *v : VentilatorRegistry)
    if (code && v->code == code) return v;
  return nullptr;
}

bool IsVentilatorCode(char code) { return FindVentilator(code) != nullptr; }

const char *VentilatorCodes() {
  static char codes[sizeof VentilatorRegistry / sizeof VentilatorRegistry[0] + 1];
  for (int i = 0; i < VentilatorCount; i++) codes[i] = VentilatorRegistry[i]->code;
  return codes;
}

void UseVentilator(char code) {
  VentilatorCode = code;
  CurrentVentilator = FindVentilator(code);
  // A ventilator without a row runs with empty slots, never with those of
  // the ventilator of the previous run.
  const Ventilator *v = CurrentVentilator;
  CurrentPanelLayout = v ? v->panel : DEFAULT_PANEL_LAYOUT;
  VentilatorStepSlot = v ? v->Step : nullptr;
  SettingSlot = v ? v->GetSetting : nullptr;
}
