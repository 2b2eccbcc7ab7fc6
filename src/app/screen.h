// The whole screen of a simulation run.
#pragma once

// Paints the whole screen of a simulation run: panel, front texts, knobs,
// keys and LEDs at their start values, the button strip and the frames.
void DrawScreen();
