// Commands and command keys: the table of command numbers and their
// actions, the two key tables (keys with a character, keys by scan code)
// with the developer's extra keys, page-number entry, the curve and
// ventilator menus and the quit question.
#include "commands.h"
#include "print_registry.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs.h"
#include "text_viewer.h"
#include "curves.h"
#include "lung.h"
#include "run_state.h"
#include "input_poll.h"
#include "main_loop.h"
#include "cursor.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"
#include "popup.h"
#include "screen_dump.h"
#include "language_lines.h"
#include "timing.h"

namespace {
// Command numbers: the language lines of their labels.
enum Command {
  CMD_FIRST = 29,
  CMD_LINE_DOWN = 31,
  CMD_LINE_UP = 32,
  CMD_WINDOW_DOWN = 33,
  CMD_WINDOW_UP = 34,
  CMD_CURVE_MENU = 35,
  CMD_VENTILATOR_MENU = 38,
  CMD_INFOS = 39,
  CMD_CONTENTS = 40,
  CMD_MODEL = 41,
  CMD_HELP = 42,
  CMD_TABLE = 43,
  CMD_BACKWARD = 44,
  CMD_FORWARD = 45,
  CMD_END = 46,
  CMD_SCREEN_DUMP = 47,
  CMD_RESET = 48,
  CMD_BRIGHTNESS = 49,
  CMD_PAGE_UP = 51,
  CMD_PAGE_DOWN = 52,
  CMD_START_OF_TEXT = 53,
  CMD_END_OF_TEXT = 54,
  CMD_SCHEME = 55,
  CMD_CURVE_REFRESH = 56,
  CMD_BREATH = 57,
  CMD_SPONTANEOUS = 58,
  CMD_CURVE_PLOT = 59,
  CMD_DEMO_RUN = 60,
  CMD_MOUSE_RECORD = 61,
  CMD_FREEZE = 62,
  CMD_TRIGGER = 63,
  CMD_PEDIATRIC = 64,
  CMD_CHANGE_VENTILATOR = 65,
  CMD_LAST = 65,
  NO_COMMAND = -1,
};

constexpr int SCHEME_COLOUR = 4;   // outlines of the "Scheme" command
constexpr int QUIT_QUESTION = 17;  // language lines of the quit question
constexpr int QUIT_YES = 21, QUIT_NO = 22, QUIT_YES_KEY = 23, QUIT_NO_KEY = 24;
constexpr int ALERT_FG = 8, ALERT_BG = 24;  // basic colours of the alert box
// Page numbers stop growing here; the viewer clamps to its pages anyway.
constexpr int MAX_PAGE_NUMBER = 99999;

struct Commands {
  bool numberEntry = false;  // between two F9 presses
  int number = 0;            // page number typed so far
} Handler;

// ------------------------------------------------------------- actions
void Quit() {
  bool cursor = CursorShown();
  if (cursor) HideCursor();
  PauseBegin();
  gui_fg_color = ALERT_FG;
  gui_bg_color = ALERT_BG;
  int answer = GuiAlert(nullptr, LanguageLine(QUIT_QUESTION), nullptr, LanguageLine(QUIT_YES),
                        LanguageLine(QUIT_NO), LanguageLine(QUIT_YES_KEY)[0],
                        LanguageLine(QUIT_NO_KEY)[0]);
  if (answer == 1) {
    fflush(stdout);
    exit(0);
  }
  PauseEnd();
  if (cursor) ShowCursor(MouseX, MouseY);
}

// A blank hot key chosen on a title or separator: nothing was chosen.
constexpr int MENU_BLANK = ' ' * 257 - 24576;

void MenuResult(int k) {
  if (k != MENU_BLANK) HandleKey(k);
}

void CurveMenu() {
  constexpr int N = 18;
  const char *labels[N];
  for (int i = 0; i < N; i++) labels[i] = LanguageLine(251 + i);
  int states[N] = {};
  int radio = Curves.CurveType + 2;  // the current preset's entry
  if (radio >= 0 && radio < N) states[radio] = 1;
  states[15] = Curves.Frozen;
  states[16] = Curves.Trigger;
  states[17] = (int)PatientParameters[ParPediatricMode].value;
  MenuResult(PopupMenu(labels, "  0123456789a rftm", "t-rrrrrrrrrrr-jsss", states));
}

void VentilatorMenu() {
  // Line 276 ("popup window") is not offered.
  const int lines[] = {269, 270, 271, 272, 273, 274, 275, 277};
  constexpr int N = sizeof lines / sizeof lines[0];
  static_assert(N == 8);
  const char *labels[N];
  for (int i = 0; i < N; i++) labels[i] = LanguageLine(lines[i]);
  const int states[N] = {};
  MenuResult(PopupMenu(labels, "  x dhn ", "t-j-jjjj", states));
}

void ScreenDump() { ScreenDumpCommand(); }
void ResetRun() { Reset(2); }
void DemoRun() { Reset(3); }
void MouseRecord() { Reset(1); }

void NextBrightness() {
  Brightness = (Brightness + 1) % TINT_LEVELS;
  PlatformAcquireScreen();
  ApplyPalette(0, 256);
  PlatformReleaseScreen();
}

// Outlines every element and screen region with its hot spot.
void Scheme() {
  for (int i = 0; i < ElementCount; i++) {
    const PanelElement &e = ElementTable[i];
    BITMAP *area = e.area;
    if (!area) continue;
    HideCursorOver(area);
    PlatformAcquireScreen();
    rect(area, 0, 0, area->w - 1, area->h - 1, SCHEME_COLOUR);
    putpixel(area, e.hotX, e.hotY, SCHEME_COLOUR);
    PlatformReleaseScreen();
    EndCursorHide();
  }
}

void Breath() { PatientParameters[ParBreath].value = 1; }

void Toggle(int parameter) {
  PatientParameter &p = PatientParameters[parameter];
  p.value = 1 - p.value;
}

void Spontaneous() { Toggle(ParSpontaneous); }

void Pediatric() {
  Toggle(ParPediatricMode);
  DeriveLungModel();
}

void ChangeVentilator() { SwitchVentilator(1); }

// Teaching text: scrolling by lines and by four fifths of the window,
// turning pages, the start and the end of the text (clamped by the viewer).
int WindowStep() { return 4 * TextWindowLines / 5; }
void LineDown() { ShowText(TextTop + 1, false); }
void LineUp() { ShowText(TextTop - 1, false); }
void WindowDown() { ShowText(TextTop + WindowStep(), false); }
void WindowUp() { ShowText(TextTop - WindowStep(), false); }
void PageUp() { TurnPage(-1); }
void PageDown() { TurnPage(+1); }
void StartOfText() { ShowText(0, false); }
void EndOfText() { ShowText(70000, false); }

struct CommandRow {
  int command;
  void (*action)();
};
const CommandRow CommandTable[] = {
    {CMD_LINE_DOWN, LineDown},                 // 31 Line Down
    {CMD_LINE_UP, LineUp},                     // 32 Line Upwards
    {CMD_WINDOW_DOWN, WindowDown},             // 33 Page Downwards
    {CMD_WINDOW_UP, WindowUp},                 // 34 Page Up (by window)
    {CMD_CURVE_MENU, CurveMenu},               // 35 Curve Window
    {CMD_VENTILATOR_MENU, VentilatorMenu},     // 38 Front Panel
    {CMD_BACKWARD, TextBackward},              // 44 Backward (history)
    {CMD_FORWARD, TextForward},                // 45 Forward (history)
    {CMD_END, Quit},                           // 46 End
    {CMD_SCREEN_DUMP, ScreenDump},             // 47 Screen Dump
    {CMD_RESET, ResetRun},                     // 48 Reset
    {CMD_BRIGHTNESS, NextBrightness},          // 49 Brightness
    {CMD_PAGE_UP, PageUp},                     // 51 Page Up
    {CMD_PAGE_DOWN, PageDown},                 // 52 Page Down
    {CMD_START_OF_TEXT, StartOfText},          // 53 Start of Text
    {CMD_END_OF_TEXT, EndOfText},              // 54 End of Text
    {CMD_SCHEME, Scheme},                      // 55 Scheme
    {CMD_CURVE_REFRESH, RefreshCurves},        // 56 Curve Refresh
    {CMD_BREATH, Breath},                      // 57 Breath
    {CMD_SPONTANEOUS, Spontaneous},            // 58 Spont. Breathing
    {CMD_CURVE_PLOT, DumpCurveSamples},        // 59 Curve Plot
    {CMD_DEMO_RUN, DemoRun},                   // 60 Demo Run
    {CMD_MOUSE_RECORD, MouseRecord},           // 61 Mouse Record
    {CMD_FREEZE, FreezeCurves},                // 62 Freeze
    {CMD_TRIGGER, ToggleCurveTrigger},         // 63 Trigger
    {CMD_PEDIATRIC, Pediatric},                // 64 Pediatric Mode
    {CMD_CHANGE_VENTILATOR, ChangeVentilator}, // 65 Change Respirator
};
static_assert(sizeof CommandTable / sizeof CommandTable[0] == 27);

// ---------------------------------------------------------------- keys
struct KeyRow {
  int character;  // the key's character; 0 for a key without one
  int scanCode;   // a key without a character: its scan code
  int command;    // NO_COMMAND: the row selects a curve preset
  int curveType;  // preset selected, -1 for none
};

// Keys with a character (the digits are handled before: page number or
// curve preset).
const KeyRow CharacterKeys[] = {
    {'a', 0, NO_COMMAND, 10},              // curve preset 10
    {' ', 0, CMD_BREATH, -1},              // one breath
    {'+', 0, CMD_FORWARD, -1},             // history forward
    {'-', 0, CMD_BACKWARD, -1},            // history backward
    {'d', 0, CMD_DEMO_RUN, -1},            // demonstration replay
    {'f', 0, CMD_FREEZE, -1},              // freeze curves
    {'h', 0, CMD_BRIGHTNESS, -1},          // brightness
    {'k', 0, CMD_CURVE_MENU, -1},          // curve menu
    {'m', 0, CMD_PEDIATRIC, -1},           // pediatric mode
    {'n', 0, CMD_RESET, -1},               // reset
    {'r', 0, CMD_CURVE_REFRESH, -1},       // refresh curves
    {'s', 0, CMD_SPONTANEOUS, -1},         // spontaneous breathing
    {'t', 0, CMD_TRIGGER, -1},             // curve trigger
    {'x', 0, CMD_CHANGE_VENTILATOR, -1},   // change ventilator
};
static_assert(sizeof CharacterKeys / sizeof CharacterKeys[0] == 14);

// Keys without a character, by scan code; letters come this way with Alt.
// F9 (page-number entry) is handled before.
static_assert(KEY_C == 3 && KEY_Z == 26 && KEY_F9 == 55 && KEY_HOME == 78 && KEY_DOWN == 85);
const KeyRow ScanKeys[] = {
    {0, KEY_C, CMD_CONTENTS, -1},          // Alt-C  page "Contents"
    {0, KEY_E, CMD_END, -1},               // Alt-E  quit
    {0, KEY_H, CMD_HELP, -1},              // Alt-H  page "Help"
    {0, KEY_I, CMD_INFOS, -1},             // Alt-I  page "Infos"
    {0, KEY_M, CMD_MODEL, -1},             // Alt-M  page "Model"
    {0, KEY_P, CMD_CURVE_PLOT, -1},        // Alt-P  curve plot
    {0, KEY_S, CMD_SCREEN_DUMP, -1},       // Alt-S  screen dump
    {0, KEY_T, CMD_TABLE, -1},             // Alt-T  page "Table"
    {0, KEY_V, CMD_FORWARD, -1},           // Alt-V  history forward
    {0, KEY_Z, CMD_BACKWARD, -1},          // Alt-Z  history backward
    {0, KEY_HOME, CMD_START_OF_TEXT, -1},  // Home   start of text
    {0, KEY_END, CMD_END_OF_TEXT, -1},     // End    end of text
    {0, KEY_PGUP, CMD_PAGE_UP, -1},        // Page Up    previous page
    {0, KEY_UP, CMD_PAGE_UP, -1},          // cursor up  previous page
    {0, KEY_PGDN, CMD_PAGE_DOWN, -1},      // Page Down  next page
    {0, KEY_DOWN, CMD_PAGE_DOWN, -1},      // cursor down next page
};
static_assert(sizeof ScanKeys / sizeof ScanKeys[0] == 16);

// Developer mode: compared after the tables above with the same key.
static_assert(KEY_D == 4 && KEY_0 == 27 && KEY_3 == 30);
const KeyRow DeveloperKeys[] = {
    {'U', 0, CMD_SCHEME, -1},              // outline the elements
    {0, KEY_D, CMD_MOUSE_RECORD, -1},      // Alt-D  start recording
    {0, KEY_0, NO_COMMAND, 10},            // Alt-0  curve preset 10
    {0, KEY_1, NO_COMMAND, 11},            // Alt-1  curve preset 11
    {0, KEY_2, NO_COMMAND, 12},            // Alt-2  curve preset 12
    {0, KEY_3, NO_COMMAND, 13},            // Alt-3  curve preset 13
};
static_assert(sizeof DeveloperKeys / sizeof DeveloperKeys[0] == 6);

bool Matches(const KeyRow &row, int character, int scanCode) {
  if (row.character) return character == row.character;
  return character == 0 && scanCode == row.scanCode;
}

void Run(const KeyRow &row) {
  if (row.command != NO_COMMAND) RunCommand(row.command);
  else Curves.CurveType = row.curveType;
}

template <size_t N>
void RunFirstMatch(const KeyRow (&table)[N], int character, int scanCode) {
  for (const KeyRow &row : table)
    if (Matches(row, character, scanCode)) {
      Run(row);
      return;
    }
}

void Digit(int digit) {
  if (!Handler.numberEntry) {
    Curves.CurveType = digit;
    return;
  }
  if (Handler.number <= (MAX_PAGE_NUMBER - digit) / 10) Handler.number = Handler.number * 10 + digit;
}

void PageNumberKey() {
  if (!Handler.numberEntry) {
    Handler.numberEntry = true;
    Handler.number = 0;
    return;
  }
  Handler.numberEntry = false;
  GoToPage(Handler.number);
}
}  // namespace

void RunCommand(int c) {
  for (const CommandRow &row : CommandTable)
    if (row.command == c) {
      row.action();
      return;
    }
  OpenTextPage(LanguageLine(c));
}

void HandleKey(int k) {
  if (k == POPUP_NO_KEY) {
    RunCommand(CMD_END);
    return;
  }
  int character = k & 0xFF, scanCode = k >> 8 & 0xFF;
  if (character >= '0' && character <= '9') Digit(character - '0');
  else if (character) RunFirstMatch(CharacterKeys, character, scanCode);
  else if (scanCode == KEY_F9) PageNumberKey();
  else RunFirstMatch(ScanKeys, character, scanCode);
  if (DeveloperMode) RunFirstMatch(DeveloperKeys, character, scanCode);
}

void RunNamedCommand(const char *name) {
  for (int c = CMD_FIRST; c <= CMD_LAST; c++)
    if (strcmp(name, LanguageLine(c)) == 0) {
      RunCommand(c);
      return;
    }
  OpenTextPage(name);
}

void ResetCommands() {
  Handler.numberEntry = false;
  Handler.number = 0;
}

bool NumberEntryOn() { return Handler.numberEntry; }
int EnteredNumber() { return Handler.number; }

// ------------------------------------------------------------ print names
namespace {
const InspectValue CommandValues[] = {
    {"NumberEntry", [] { return (double)NumberEntryOn(); }, nullptr},
    {"EnteredNumber", [] { return (double)EnteredNumber(); }, nullptr},
};
INSPECT_TABLE(CommandValues);
}  // namespace
