// The info line: the strip at the top of the screen that names the element
// under the mouse and, where it has one, its present value with its unit (a
// knob's setting, a key's state, an I:E ratio, a patient parameter of the
// lung-model page, the teaching text's page). Rebuilt every frame, redrawn
// only when its text changes.
#pragma once

#include <cstddef>

// Language lines of the texts the info line brings of its own.
constexpr int LINE_IDLE_TEXT = 249;      // shown when the mouse is over no element
constexpr int LINE_RESUSCITATION_2 = 250; // the second resuscitation pattern
constexpr int LINE_FILE_WRITTEN = 278;    // "%s written": a dump was saved
constexpr int LINE_FILE_NOT_WRITTEN = 279; // "could not write %s"

// What the teaching-text viewer tells the info line; a null slot shows
// page 0 and empty titles.
extern int (*InfoTextPage)();               // page shown in the text window
extern const char *(*InfoPeekBack)();       // page "Backward" would open
extern const char *(*InfoPeekForward)();    // page "Forward" would open

// The value a knob stands for, as its readout shows it (the ventilator
// model's; filled by UseVentilator). Null: the element's own value.
extern float (*SettingSlot)(int element);

// The text the info line shows for element e (-1: none), fitted to the
// width of InfoLine.
void InfoTextOf(int e, char *text, size_t size);
void UpdateInfoLine();
// Prints into InfoLine, centred, with the glyph bitmaps of a panel font
// style; blanks fill the rest of the strip so the previous text vanishes.
void DrawInfoText(int style, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Shows a language line (a format with one %s, filled with text) on the
// info line for a few seconds of real time instead of the element's text:
// the answer to a command that has nothing else to show.
void ShowInfoMessage(int line, const char *text);
// Forgets the text drawn last, so that the next UpdateInfoLine draws (after
// the screen was painted afresh).
void ForgetInfoText();
