// The Servo Ventilator 300: its panel picture with the sprite frames beside
// it (3.pcx), palette (3.pal), panel files (3e.pel, 3g.pel) and front texts
// (3.ftx).
#pragma once

#include "sheet.h"

extern const PanelArt Servo300Art;
