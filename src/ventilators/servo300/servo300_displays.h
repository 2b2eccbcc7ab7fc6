// What the Servo Ventilator 300 shows: fourteen numeric displays, the
// eight-character message display, the mode, setting and alarm LEDs, the two
// pairs of LED bar graphs, and the alarm system behind them (alarms raised in
// a frame, info memories, the alarm keys' explanations, the reset switch).
// Everything runs inside the model's UpdateFrame; RaiseAlarm is also called
// from its simulation step.
#pragma once

namespace servo300 {

// First step of a frame: displays, LEDs, bar graphs and the review window,
// showing the values of the previous frame.
void DisplayFrame();
// The alarm conditions of the settings and measurements (frame step 11).
void DetectAlarms();
// A status code (0-3, 5) or an alarm code for this frame.
void RaiseAlarm(int code);
// Raised in this frame or the previous one.
bool AlarmActive(int category);
// Alarms and info memories cleared; the message display starts afresh.
void ResetAlarms();
// The status of the mode: lamp test and stand-by texts (frame step 13).
void StatusFrame();
// Reset switch, alarm keys, alarm and info LEDs, latching, the message
// display (frame step 15).
void AlarmFrame();

// The text of a message code as the message display shows it, before
// padding; the format comes from the language lines.
void MessageText(int code, char *text, int size);

}  // namespace servo300
