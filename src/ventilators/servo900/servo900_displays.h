// What the Servo Ventilator 900C shows: the two pointer instruments, the
// digital display with its parameter selector, the mode, range and patient
// LEDs, and the alarm and limit LEDs. This panel has no alarm memory: every
// alarm LED follows its condition and blinks while it lasts. Both run inside
// the model's UpdateFrame.
#pragma once

namespace servo900 {

// First step of a frame: LEDs, pointers and digital display, showing the
// values of the previous frame.
void InstrumentFrame();
// Last step of a frame: the alarm and limit LEDs and the trigger LED.
void AlarmLeds();

}  // namespace servo900
