// The Servo Ventilator 300 as the program sees it: its row of the registry.
#include "servo300.h"
#include "ventilator.h"

namespace {
// The patient range and mode selectors and the spring switches.
const int DetentKnobs[] = {
    servo300::KNOB_PATIENT_TYPE, servo300::KNOB_MODE,         servo300::SWITCH_O2_BREATH,
    servo300::SWITCH_RESET,      servo300::SWITCH_PAUSE_HOLD, servo300::SWITCH_AUTOMODE,
};
}  // namespace

extern const Ventilator Servo300Ventilator = {
    '3',
    "Siemens SERVO 300 A",
    // 1024 x 768, the panel below the info line 23 px in, the text window
    // (256 px high) and the curves to its right.
    {1024, 23, 256, nullptr},
    DetentKnobs,
    (int)(sizeof DetentKnobs / sizeof DetentKnobs[0]),
    -1,
    -1,
    servo300::GetSetting,
    servo300::ResetVentilator,
    servo300::UpdateFrame,
    servo300::AfterEvents,
    servo300::VentilatorStep,
};
