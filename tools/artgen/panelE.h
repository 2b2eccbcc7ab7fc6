// The EVITA-2: its panel picture and sprite frames (e.pcx), palette
// (e.pal), panel files (ee.pel, eg.pel) and front texts (e.ftx).
#pragma once

#include <string>
#include <vector>

#include "sheet.h"

extern const PanelArt Evita2Art;

// A numbered mark of a setting knob's printed scale: the raw knob value
// where it is printed and the number in converted units.
struct PrintedMark {
  int element;
  double raw;
  std::string label;
};
// Every numbered mark of the ten setting knobs (Ti:Te as "a:b").
std::vector<PrintedMark> EvitaKnobMarks();
