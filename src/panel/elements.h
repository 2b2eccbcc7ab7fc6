// Element operations: the only way the ventilator models, the readouts and
// the text viewer change what the panel shows. Each element keeps its value
// and the precision it was last set with, and redraws itself only when one of
// them changed.
#pragma once

// Clamps to from..to, quantises to step and redraws when the value or the
// precision changed. Precision: decimals of a display, or a sentinel of
// panel.h (BLANK, DASHES, SEGMENT_12, ALL_POINTS). Numbers at or beyond
// ElementCount are link elements of the teaching text: they set the patient
// parameter the link names.
void SetValue(int element, float value, int precision);
void SetValueInt(int element, int value, int precision);
float GetValue(int element);
int GetPrecision(int element);
// Seconds since the push button was pressed; -1 while it is released.
float TimeSincePressed(int element);
// One step (at most 1.5 steps) toward target; target BLANK means the nearest
// whole number, where a rotary switch comes to rest.
void StepTowards(int element, int target);
// Knobs, LEDs and keys back to their start values; every display redraws on
// its next change.
void ResetElements();
// Text displays ('f', right-aligned to the columns) and bars ('p', a bit
// string, most significant bit first, bit 0 the bottom segment).
void SetText(int element, const char *text);
void PrintText(int element, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Knob scale: a power law through (from, 0), (mean, 0.5), (to, 1).
float ValueToPosition(int element, float value);
float PositionToValue(int element, float t);
float ValueToAngle(int element, float value);  // degrees


// Forgets the drum wheels and needles drawn on a previous panel, so that
// nothing of it is put back; ConfScreen calls it for every new panel.
void ForgetDrawnPanel();
