// The Servo Ventilator 900C: its panel picture and sprite frames (9.pcx),
// palette (9.pal), panel files (9e.pel, 9g.pel) and front texts (9.ftx).
#pragma once

#include "sheet.h"

extern const PanelArt Servo900Art;
