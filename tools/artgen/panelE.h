// The EVITA-2: its panel picture and sprite frames (e.pcx), palette
// (e.pal), panel files (ee.pel, eg.pel) and front texts (e.ftx).
#pragma once

#include <string>

bool WritePanelE(const std::string &resDir, std::string &failure);
