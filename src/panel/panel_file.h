// The panel description file: one text object per ventilator and language
// ("9E_PEL", ...), read into the tables of panel.h, the screen cut into its
// regions, the pseudo-elements appended.
#pragma once

// Sets the 800 x 600 or 1024 x 768 graphics mode, unless the screen has that
// size already.
void SetResolution(int width);

// Graphics mode, palettes and both tables from the panel file of
// VentilatorCode and LanguageCode, laid out by CurrentPanelLayout.
void ConfScreen();
// The same with the panel records given as text (fixtures and tools).
void ConfScreenText(const char *records);
// Frees every bitmap ConfScreen made.
void UnConfScreen();
