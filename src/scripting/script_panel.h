// The panel commands of scripted runs: the mouse gestures a trainee makes on
// panel elements (move, press, release, click, rclick, drag, hold), setting an
// element's value directly (set), and element values for print. Elements
// are named as in the panel file ('_' or blank). A gesture gives the program
// one input per poll, as a hand on the mouse would.
#pragma once

#include <string>
#include <vector>

#include "script.h"

// Runs a script line if it is a panel command: -1 it is not one, 0 done
// without input, 1 input was given (the poll is used up).
int ScriptPanelCommand(const std::vector<std::string> &words);
// Checks a panel command's arguments before the program runs (numbers,
// points, times); false when the line is no panel command.
bool ScriptPanelCheck(const std::vector<std::string> &words);
// The next input of a gesture in progress; false when there is none.
bool ScriptPanelStep();

// The point a gesture aims at on element e: its middle, else the first
// point of a 16 x 16 grid over it where the hit test finds e and no later
// element covering it. An element without an area, or covered everywhere,
// goes to fail, which must not return. The demo
// compiler aims with this too, so that a demo lands where a script would.
void ScriptAimPoint(int e, int *x, int *y, ScriptFail fail);
// The notches of "wheel N [shift]" (whole, negative turns down) and
// whether Shift is held; a malformed line goes to fail, which must not
// return. The demo compiler reads its wheel lines with this too.
int ScriptWheel(const std::vector<std::string> &w, bool *shift, ScriptFail fail);
