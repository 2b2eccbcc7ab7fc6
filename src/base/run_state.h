// The state of the run in progress that every layer may read: which
// ventilator and language were chosen, how input is being taken (recorded,
// live or replayed), and whether the main loop is to end.
#pragma once

extern char VentilatorCode;  // the chosen ventilator's code (its registry row), 0 before
extern char LanguageCode;    // 'e' or 'g'
extern int OperatingMode;    // 1 recording, 2 normal, 3 replay
extern bool DeveloperMode;   // PULMO_PROG is set
