// The Servo Ventilator 900C as the program sees it: its row of the
// registry.
#include "servo900.h"
#include "ventilator.h"

namespace {
// Its digital display: four digits on a fixed 22 px pitch, 3 px in from the
// area's corner; the points 1 px right of a digit and 2 px above the
// area's bottom.
constexpr DigitGeometry Digits = {4, 22, 3, 3, 1, 2};

// The times' position tables, the mode and the parameter selector.
const int DetentKnobs[] = {
    servo900::KNOB_INSP_TIME,
    servo900::KNOB_PAUSE_TIME,
    servo900::KNOB_MODE,
    servo900::KNOB_PARAMETERS,
};
}  // namespace

extern const Ventilator Servo900Ventilator = {
    '9',
    "Siemens SERVO 900 C",
    {800, 0, 0, &Digits},  // 800 x 600, the panel at the bottom
    DetentKnobs,
    (int)(sizeof DetentKnobs / sizeof DetentKnobs[0]),
    servo900::SWITCH_LOCK_MV,
    servo900::MV_SCALE,
    servo900::GetSetting,
    servo900::ResetVentilator,
    servo900::UpdateFrame,
    servo900::AfterEvents,
    servo900::VentilatorStep,
};
