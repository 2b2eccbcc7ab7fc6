// The outer loop (selection, set-up of a run, main loop, back to
// selection), one main-loop pass, the per-pass background work DoFrame, the
// input poll, and the reset of a running simulation.
#include "shell.h"

#include <unistd.h>

#include <cstdlib>

#include "palette.h"
#include "platform.h"
#include "resources.h"
#include "script.h"
#include "timing.h"
#include "util.h"

char RespiratorCode = '9';
char LanguageCode = 'e';
int EventFlags = 0;
int MouseX = 0, MouseY = 0;
int LastKey = 0;
int EventTime = 0;
int OperatingMode = 2;
int HoverElement = -1;
int LeaveRequest = 0;
bool DeveloperMode = false;
RespiratorHookTable RespiratorHooks = {};

namespace {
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
  if (EventFlags) EventTime = ClockCentiseconds(0);
}

void PollModes() {
  PollInput();
}

void DoFrame() {
  if (RespiratorHooks.UpdateFrame) RespiratorHooks.UpdateFrame();
}

void Initialize() {
  OperatingMode = 2;
}

void Reset(int mode) {
  OperatingMode = mode;
  SimClockReset();
  if (RespiratorHooks.LungReset) RespiratorHooks.LungReset();
  if (RespiratorHooks.ResetRespirator) RespiratorHooks.ResetRespirator();
  Brightness = 0;
  ApplyPalette(0, 256);
  SimStepDue(0);
  MouseX = ScreenW / 2;
  MouseY = ScreenH / 2;
  PlatformPositionMouse(MouseX, MouseY);
}

void SwitchRespirator(int n) {
  LeaveRequest = n;
}

bool MainLoopPass() {
  DoFrame();
  PollModes();
  if (RespiratorHooks.AfterEvents) RespiratorHooks.AfterEvents();
  if (!EventFlags) PlatformIdle();
  return LeaveRequest != 1;
}

namespace {
// Closing the window ends the program at once: nothing is saved, nothing
// is asked. Called from the library's own thread, so no cleanup runs.
void CloseHook() { _exit(0); }

void SwitchIn() {
}
void SwitchOut() {}

void StartupFailure(const char *message) {
  PlatformFatalMessage(message);
  exit(1);
}

// The choice of ventilator and language. A script names it with "start";
// a plain run starts the Servo Ventilator 900C in English.
bool ChooseRun() {
  if (ScriptActive()) return ScriptAwaitStart(&RespiratorCode, &LanguageCode);
  RespiratorCode = '9';
  LanguageCode = 'e';
  return true;
}
}  // namespace

int RunProgram(const char *resourceDir) {
  if (const char *failure = PlatformStartup(CloseHook)) StartupFailure(failure);
  TimingInit();
  if (!LoadResources(resourceDir)) {
    if (resourceDir) StartupFailure("ERROR loading resources from the res/ tree given");
    StartupFailure("ERROR loading res.dat");
  }
  for (;;) {
    if (!ChooseRun()) return 0;
    DeveloperMode = getenv("PULMO_PROG") != nullptr;
    TimingInit();
    if (!PlatformSetGfxMode(800, 600))
      FatalError("Could not switch to Graphics Mode\n%s\n", PlatformError());
    Initialize();
    Reset(2);
    PlatformDisplaySwitchCallbacks(SwitchIn, SwitchOut);
    while (MainLoopPass()) {
    }
    LeaveRequest = 0;
  }
}
