// The selection screen shown before every run: a picture with a small
// dialog in which the trainee chooses the ventilator, the language and, if
// needed, the keyboard layout. Choosing a layout stores it in the trainee's
// settings and ends the program, because a layout takes effect only at the
// next start; cancelling the layout returns to the choice and stores nothing.
#pragma once

// Runs the selection screen; on return VentilatorCode and LanguageCode are
// set and the screen is black. The list selections persist between calls.
void SelectVentilator();

// For scripted runs: whether the screen is up, and the entries the two lists
// show selected now (0-based).
bool SelectionOpen();
int VentilatorChoice();
int LanguageChoice();
