// The outer loop (selection, set-up of a run, main loop, back to
// selection), one main-loop pass, the per-pass background work DoFrame and
// the reset of a running simulation.
#include "main_loop.h"

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "elements.h"
#include "text_viewer.h"
#include "info_line.h"
#include "curves.h"
#include "lung.h"
#include "measurement.h"
#include "run_state.h"
#include "input_poll.h"
#include "text_drawing.h"
#include "screen.h"
#include "cursor.h"
#include "panel_input.h"
#include "registry.h"
#include "palette.h"
#include "panel.h"
#include "panel_file.h"
#include "recorder.h"
#include "platform.h"
#include "resources.h"
#include "script.h"
#include "selection.h"
#include "simulation_step.h"
#include "language_lines.h"
#include "timing.h"
#include "util.h"

int LeaveRequest = 0;

namespace {
constexpr int START_PAGE = 39;  // language line: the page every reset opens

// Each poll's recording or replay, by operating mode.
void RecorderStep() {
  if (OperatingMode == 1) RecordStep();
  else if (OperatingMode == 3) ReplayStep();
}
}  // namespace

void DoFrame() {
  UpdateInfoLine();
  UpdateLiveFields();
  if (CurrentVentilator && CurrentVentilator->UpdateFrame) CurrentVentilator->UpdateFrame();
  RunDueSteps();
  UpdateCurves();
}

void Initialize() {
  InitLungModel();  // catalogues, names and units, then DeriveLungModel
  if (!CurveSamples) CurveSamples = new ValueArray(SAMPLE_ROWS, SAMPLE_COLUMNS);
  CurveSamples->Clear();
  OperatingMode = 2;
  UseVentilator(VentilatorCode);
  SelectUiFont();
  InitCurves();
  // What a press on the panel reaches: the commands, and the pass's work
  // while the button is held.
  RunNamedCommandHook = RunNamedCommand;
  RunCommandHook = RunCommand;
  FrameSlot = DoFrame;
}

void Reset(int mode) {
  ResetRecorder();
  OperatingMode = mode;
  SimClockReset();
  HistoryReset();
  ResetElements();
  RestoreParameterDefaults();
  LungReset();
  MeasurementReset(Lung.StepLength);
  if (CurrentVentilator && CurrentVentilator->Reset) CurrentVentilator->Reset();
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

void SwitchVentilator(int n) {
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
  if (CurrentVentilator && CurrentVentilator->AfterEvents) CurrentVentilator->AfterEvents();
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
    if (!ScriptAwaitStart(&VentilatorCode, &LanguageCode)) return false;
    if (VentilatorCode) return true;  // "start R L" chose; after "select" the screen does
  }
  SelectVentilator();
  return true;
}
}  // namespace

int RunProgram(const char *resourceDir) {
  if (const char *failure = PlatformStartup(CloseHook)) StartupFailure(failure);
  RecorderStepSlot = RecorderStep;
  SelectionShownSlot = SelectionOpen;
  EndRunSlot = [] { SwitchVentilator(1); };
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
    UseVentilator(VentilatorCode);  // the panel's layout, before the panel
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
