// The outer loop (selection, set-up of a run, main loop, back to
// selection), one main-loop pass, the per-pass background work DoFrame, the
// input poll, and the reset of a running simulation.
#include "shell.h"
#include "namedvalues.h"

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "elements.h"
#include "evita.h"
#include "hypertext.h"
#include "infoline.h"
#include "kurven.h"
#include "lung.h"
#include "measure.h"
#include "mouse.h"
#include "palette.h"
#include "panel.h"
#include "recorder.h"
#include "platform.h"
#include "resources.h"
#include "screendump.h"
#include "script.h"
#include "selection.h"
#include "servo300.h"
#include "servo900.h"
#include "simstep.h"
#include "sprache.h"
#include "textout.h"
#include "timing.h"
#include "util.h"

char RespiratorCode = '9';
char LanguageCode = 'e';
int EventFlags = 0;
int MouseX = 0, MouseY = 0;
int LastKey = 0;
int WheelNotches = 0;
bool WheelShift = false;
int EventTime = 0;
int OperatingMode = 2;
int HoverElement = -1;
int LeaveRequest = 0;
bool DeveloperMode = false;
RespiratorHookTable RespiratorHooks = {};

namespace {
constexpr int START_PAGE = 39;  // language line: the page every reset opens
int MouseButtons = 0;  // button state stored by the previous poll

// Button bits of mouse_b and the event bits of their two edges.
struct ButtonEdge {
  int mask, down, up;
};
const ButtonEdge ButtonEdges[] = {
    {1, EV_LEFT_DOWN, EV_LEFT_UP},      // left
    {2, EV_RIGHT_DOWN, EV_RIGHT_UP},    // right
    {4, EV_MIDDLE_DOWN, EV_MIDDLE_UP},  // middle
};
}  // namespace

void PollInput() {
  PlatformPoll();
  EventFlags = 0;
  int buttons = PlatformMouseB();
  if (buttons != MouseButtons) {
    for (const ButtonEdge &b : ButtonEdges) {
      bool was = MouseButtons & b.mask, is = buttons & b.mask;
      if (!was && is) EventFlags |= b.down;
      if (was && !is) EventFlags |= b.up;
    }
    MouseButtons = buttons;
  }
  if (!EventFlags) {
    int x = PlatformMouseX(), y = PlatformMouseY();
    if (x != MouseX || y != MouseY) {
      MouseX = x;
      MouseY = y;
      EventFlags |= EV_MOVE;
    }
  }
  if (!EventFlags && PlatformKeyPressed()) {
    LastKey = PlatformReadKey();
    EventFlags |= EV_KEY;
  }
  // The wheel is an event like the others, so that it is recorded and
  // replayed, and a turn while a menu or a drag polls goes to that loop
  // (which has no use for it) rather than to the panel after it. Notches
  // of a pass with another event wait in the platform for the next.
  if (!EventFlags) {
    bool shift = false;
    if (int notches = PlatformTakeWheel(&shift)) {
      WheelNotches = notches;
      WheelShift = shift;
      EventFlags |= EV_WHEEL;
    }
  }
  if (EventFlags) EventTime = ClockCentiseconds(0);
}

void PollModes() {
  PollInput();
  if (OperatingMode == 1) RecordStep();
  else if (OperatingMode == 3) ReplayStep();
  // Every loop that waits for input polls here (main loop, menus, drags,
  // held keys): a poll without input gives the processor away for a moment.
  if (!EventFlags) PlatformIdle();
}

void DoFrame() {
  UpdateInfoLine();
  UpdateLiveFields();
  if (RespiratorHooks.UpdateFrame) RespiratorHooks.UpdateFrame();
  RunDueSteps();
  UpdateCurves();
}

namespace {
// The five slots of each ventilator model, by RespiratorCode.
struct VentilatorHooks {
  char code;
  float (*GetSetting)(int index);
  void (*ResetRespirator)();
  void (*UpdateFrame)();
  void (*AfterEvents)();
  void (*RespiratorStep)();
};
const VentilatorHooks VentilatorTable[] = {
    // ventilators
    {'9', servo900::GetSetting, servo900::ResetRespirator, servo900::UpdateFrame,
     servo900::AfterEvents, servo900::RespiratorStep},  // Servo Ventilator 900C
    {'3', servo300::GetSetting, servo300::ResetRespirator, servo300::UpdateFrame,
     servo300::AfterEvents, servo300::RespiratorStep},  // Servo Ventilator 300
    {'e', evita::GetSetting, evita::ResetRespirator, evita::UpdateFrame, evita::AfterEvents,
     evita::RespiratorStep},  // EVITA-2
};

void FillHooks() {
  // A ventilator without a row runs with empty slots, never with those of
  // the ventilator of the previous run.
  RespiratorHooks = {};
  for (const VentilatorHooks &v : VentilatorTable)
    if (v.code == RespiratorCode) {
      RespiratorHooks.GetSetting = v.GetSetting;
      RespiratorHooks.ResetRespirator = v.ResetRespirator;
      RespiratorHooks.UpdateFrame = v.UpdateFrame;
      RespiratorHooks.AfterEvents = v.AfterEvents;
      RespiratorHooks.RespiratorStep = v.RespiratorStep;
    }
  RespiratorHooks.LungStep = LungStep;
  RespiratorHooks.LungCoefficients = LungCoefficients;
  RespiratorHooks.LungReset = LungReset;
}
}  // namespace

void Initialize() {
  InitLungModel();  // catalogues, names and units, then DeriveLungModel
  if (!CurveSamples) CurveSamples = new ValueArray(SAMPLE_ROWS, SAMPLE_COLUMNS);
  CurveSamples->Clear();
  OperatingMode = 2;
  FillHooks();
  SelectUiFont();
  InitCurves();
}

void Reset(int mode) {
  ResetRecorder();
  OperatingMode = mode;
  SimClockReset();
  HistoryReset();
  ResetElements();
  RestoreParameterDefaults();
  if (RespiratorHooks.LungReset) RespiratorHooks.LungReset();
  MeasurementReset(Lung.StepLength);
  if (RespiratorHooks.ResetRespirator) RespiratorHooks.ResetRespirator();
  OpenTextPage(LanguageLine(START_PAGE));
  ResetCommands();
  ResetCurves();
  Brightness = 0;
  ApplyPalette(0, 256);
  SimStepDue(0);
  MouseX = ScreenW / 2;
  MouseY = ScreenH / 2;
  PlatformPositionMouse(MouseX, MouseY);
  // The cursor follows, or it would stay drawn where the start page put it.
  if (CursorShown()) {
    HideCursor();
    ShowCursor(MouseX, MouseY);
  }
}

void SwitchRespirator(int n) {
  if (n == 1) {
    if (CursorShown()) HideCursor();
    UnConfScreen();
  }
  LeaveRequest = n;
}

namespace {
void SwitchIn();
}

bool MainLoopPass() {
  if (PlatformTakeSwitchIn()) SwitchIn();
  DoFrame();
  PollModes();
  DeriveLungModel();
  if (EventFlags & EV_MOVE) {
    if (CursorShown()) HideCursor();
    HoverElement = ElementUnderMouse();
    ShowCursor(MouseX, MouseY);
  }
  if (EventFlags & EV_WHEEL) WheelAt(MouseX, MouseY, WheelNotches, WheelShift);
  // A right click explains: the page named like the element.
  if ((EventFlags & EV_RIGHT_DOWN) && HoverElement >= 0) OpenTextPage(ElementTable[HoverElement].name);
  if (EventFlags & EV_LEFT_DOWN) {
    SetPaletteColour(12, SLOT_ALTERNATIVE, 12);  // the info line shows the press
    ActivateElement(HoverElement);
    DeriveLungModel();
    SetPaletteColour(12, SLOT_BASIC, 12);
  }
  if (RespiratorHooks.AfterEvents) RespiratorHooks.AfterEvents();
  if (EventFlags & EV_KEY) {
    HandleKey(LastKey);
    DeriveLungModel();
  }
  return LeaveRequest != 1;
}

namespace {
// Closing the window ends the program at once: nothing is saved, nothing
// is asked. Called on the program's thread at its next poll, wherever it
// waits (main loop, menu, dialog, drag), so the library shuts down in order.
void CloseHook() {
  fflush(stdout);
  exit(0);
}

// Back from another window or console: everything is drawn again, by the
// main loop.
void SwitchIn() {
  bool cursor = CursorShown();
  if (cursor) HideCursor();
  DrawScreen();
  ForgetInfoText();
  ResetElements();
  ShowText(TextTop, true);
  ForceCurvePreset();
  if (cursor) ShowCursor(MouseX, MouseY);
}

void StartupFailure(const char *message) {
  PlatformFatalMessage(message);
  exit(1);
}

// The choice of ventilator and language: the selection screen, or a
// script's "start".
bool ChooseRun() {
  if (ScriptActive()) {
    if (!ScriptAwaitStart(&RespiratorCode, &LanguageCode)) return false;
    if (RespiratorCode) return true;  // "start R L" chose; after "select" the screen does
  }
  SelectRespirator();
  return true;
}
}  // namespace

int RunProgram(const char *resourceDir) {
  if (const char *failure = PlatformStartup(CloseHook)) StartupFailure(failure);
  RunNamedCommandHook = RunNamedCommand;
  RunCommandHook = RunCommand;
  TimingInit();
  if (!LoadResources(resourceDir)) {
    if (resourceDir) StartupFailure("ERROR loading resources from the res/ tree given");
    StartupFailure("ERROR loading res.dat");
  }
  for (;;) {
    if (!ChooseRun()) return 0;
    DeveloperMode = getenv("PULMO_PROG") != nullptr;
    TimingInit();
    LoadLanguage();
    ConfScreen();
    Initialize();
    DrawScreen();
    ForgetInfoText();
    // Loads the text of this ventilator and keeps the patient of the last
    // run as the one every reset of this run returns to.
    TextInit();
    SetCursorShape(StyleTable[STYLE_HAND].frames[0], StyleTable[STYLE_HAND].hotX[0],
                   StyleTable[STYLE_HAND].hotY[0]);
    Reset(2);
    PlatformDisplaySwitchCallbacks();
    PlatformTakeSwitchIn();  // the screen was just drawn whole
    while (MainLoopPass()) {
    }
    LeaveRequest = 0;
  }
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue ShellValues[] = {
    {"RespiratorCode", nullptr, [] { static char s[2]; s[0] = RespiratorCode; return (const char *)s; }},
    {"LanguageCode", nullptr, [] { static char s[2]; s[0] = LanguageCode; return (const char *)s; }},
    {"OperatingMode", [] { return (double)OperatingMode; }, nullptr},
    {"MouseX", [] { return (double)MouseX; }, nullptr},
    {"MouseY", [] { return (double)MouseY; }, nullptr},
    {"HoverElement", [] { return (double)HoverElement; }, nullptr},
};
INSPECT_TABLE(ShellValues);
}  // namespace
