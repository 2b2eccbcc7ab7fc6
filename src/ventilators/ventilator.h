// The ventilator interface: everything the program knows of a ventilator
// besides its own folder. Each ventilator defines one descriptor in its
// folder; the registry lists them. Nothing outside a ventilator's folder and
// the registry spells its code or its element numbers.
#pragma once

#include "panel.h"

struct Ventilator {
  char code;             // selection, scripts, recordings; resource names are
                         // made from it ("9E_PEL", "9_FTX", "9_PCX", "9E_LOG")
  const char *listName;  // its entry in the selection screen's list
  PanelLayout panel;     // screen size, panel origin, digit layout

  // Knobs that settle on whole positions (rotary and spring switches,
  // position tables): the wheel turns them a position a notch.
  const int *detentKnobs;
  int detentCount;
  // A knob without a scale that turns only while its lock switch is at 0,
  // its value shown on a drum scale; -1 for none.
  int lockSwitch, lockedKnobDrum;

  // The model's slots. GetSetting: the value a knob stands for (the info
  // line's readout); Reset: the ventilator at its start; UpdateFrame: its
  // displays, once a main-loop pass; AfterEvents: after the pass's mouse
  // events; Step: one simulation step of the ventilator, before the lung's.
  float (*GetSetting)(int element);
  void (*Reset)();
  void (*UpdateFrame)();
  void (*AfterEvents)();
  void (*Step)();
};
