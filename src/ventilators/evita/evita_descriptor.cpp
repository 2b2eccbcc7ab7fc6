// The EVITA-2 as the program sees it: its row of the registry.
#include "evita.h"
#include "ventilator.h"

extern const Ventilator Evita2Ventilator = {
    'e',
    "Draeger EVITA-2",
    {800, 0, 0, nullptr},  // 800 x 600, the panel at the bottom
    nullptr,
    0,  // its knobs turn freely; its settings are chosen on its screen
    -1,
    -1,
    evita::GetSetting,
    evita::ResetVentilator,
    evita::UpdateFrame,
    evita::AfterEvents,
    evita::VentilatorStep,
};
