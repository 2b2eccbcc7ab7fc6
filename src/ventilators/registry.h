// The ventilators the program offers, a row each, in the selection list's
// order, and the one a run uses.
#pragma once

#include "ventilator.h"

extern const Ventilator *const VentilatorRegistry[];
extern const int VentilatorCount;

// The row of a code; nullptr for a code no ventilator has.
const Ventilator *FindVentilator(char code);
// Whether a ventilator has this code (scripts, recordings, the tools).
bool IsVentilatorCode(char code);
// Every code in list order, as a string ("93e").
const char *VentilatorCodes();

// The ventilator of the run: null until UseVentilator chose one.
extern const Ventilator *CurrentVentilator;
// Makes the ventilator of code the one in use: VentilatorCode, the panel's
// layout, and the slots through which the simulation step and the info line
// reach the model. A code without a row leaves every slot empty (the panel
// laid out as 800 x 600 with the panel at the bottom).
void UseVentilator(char code);
