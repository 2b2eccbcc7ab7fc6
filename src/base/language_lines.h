// The language lines: every short text the trainee reads (button labels,
// command and window names, curve and parameter names, units, catalogue
// names, ventilator messages, menu entries), one per line of the language
// file of the chosen language. Other modules address them by line number.
#pragma once

constexpr int LANGUAGE_SLOTS = 298;      // slots of LanguageLines
constexpr int LANGUAGE_SLOT_SIZE = 100;  // bytes per slot, terminator included
// Lines every language file has: the highest line number the program
// addresses, plus one. A shorter file is refused, not shown as blanks.
constexpr int LANGUAGE_LINES_NEEDED = 278;

// Slot n holds language line n, the n-th non-empty line of the file counted
// from 0; slots beyond the last line are empty.
extern char LanguageLines[LANGUAGE_SLOTS][LANGUAGE_SLOT_SIZE];
extern int LanguageLineCount;  // lines loaded by the last LoadLanguage
extern char DecimalSeparator;  // '.' in English, ',' in German

// Fills LanguageLines and DecimalSeparator for LanguageCode. Runs at the
// start of every simulation run, before ConfScreen names its buttons.
void LoadLanguage();
// The same from the bytes of a language file named object (for tools).
void LoadLanguageBytes(const char *object, const unsigned char *bytes, int size);

// Language line n; an empty text for a number outside the table.
const char *LanguageLine(int n);
