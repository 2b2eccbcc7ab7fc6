// The library's dialogs on the platform. The dialog manager reads the mouse
// through its gui_mouse_* hooks, which here read the platform; the button
// hook is also where a dialog loop polls, because the library's own loops
// (a list or button following a held button, alert's wait for release) call
// nothing else of ours.
//
// Headless there is no display and no timer: while a dialog runs the
// library's screen is the platform's memory Screen (the dialog manager
// acquires it around every drawing), a stand-in display driver tells its
// size (alerts centre on it), and a stand-in timer runs the dialog
// manager's double-click clock on the virtual clock.
#include "gui.h"

#include <thread>

#include "platform.h"

namespace {
constexpr long TICKS_PER_SECOND = 1193181;  // the library's timer unit
constexpr int TIMER_SLOTS = 8;

struct TimerProc {
  void (*proc)();
  long speed;     // ticks
  long long due;  // ticks of the virtual clock
};

struct Gui {
  bool hooked = false;
  std::thread::id mainThread;
  int lastButtons = 0;
  // A press is answered twice without a poll in between: the dialog
  // manager sees it and sends the click, and the clicked object's own loop
  // must still find the button down, however short the press was.
  bool holdPress = false;
  bool inTimer = false;
  TimerProc procs[TIMER_SLOTS] = {};
  GFX_DRIVER display = {};
  BITMAP *savedScreen = nullptr;
  GFX_DRIVER *savedDriver = nullptr;
} G;

long long VirtualTicks() { return (long long)PlatformMilliseconds() * TICKS_PER_SECOND / 1000; }

// ------------------------------------------------ stand-in timer (headless)
int TimerInit() { return 0; }
void TimerExit() {}

int TimerInstall(void (*proc)(), long speed) {
  for (TimerProc &t : G.procs)
    if (t.proc == proc) {
      t.speed = speed;
      return 0;
    }
  for (TimerProc &t : G.procs)
    if (!t.proc) {
      t = {proc, speed > 0 ? speed : 1, VirtualTicks() + speed};
      return 0;
    }
  return -1;
}

void TimerRemove(void (*proc)()) {
  for (TimerProc &t : G.procs)
    if (t.proc == proc) t = {};
}

void TimerRest(unsigned int, void (*)()) {}

TIMER_DRIVER VirtualTimer = {
    0, "virtual", "virtual clock", "virtual",
    TimerInit, TimerExit, TimerInstall, TimerRemove,
    nullptr, nullptr, nullptr, nullptr, TimerRest};

void RunDueTimers() {
  long long now = VirtualTicks();
  G.inTimer = true;
  for (TimerProc &t : G.procs)
    while (t.proc && t.due <= now) {
      t.proc();
      t.due += t.speed;
    }
  G.inTimer = false;
}

// --------------------------------------------------------- input hooks
int KeyPressedHook() { return PlatformKeyPressed(); }
int ReadKeyHook() { return PlatformReadKey(); }

void Poll() {
  PlatformPoll();
  if (Platform.headless) {
    RunDueTimers();
  } else if (Platform.scriptInput) {
    // The window reads its keys from the keyboard driver; a script's keys
    // are typed into the library's key buffer.
    while (PlatformKeyPressed()) {
      int k = PlatformReadKey();
      simulate_ukeypress(k & 0xFF, k >> 8 & 0xFF);
    }
  }
  PlatformIdle();
}

int MouseX() { return PlatformMouseX(); }
int MouseY() { return PlatformMouseY(); }
int MouseZ() { return 0; }

int MouseB() {
  // The library's timer thread asks too (double clicks); only the program's
  // own thread polls.
  if (G.inTimer || std::this_thread::get_id() != G.mainThread) return PlatformMouseB();
  if (G.holdPress) G.holdPress = false;
  else Poll();
  int b = PlatformMouseB();
  if (b & ~G.lastButtons) G.holdPress = true;
  G.lastButtons = b;
  return b;
}

void Begin() {
  if (!G.hooked) {
    G.hooked = true;
    G.mainThread = std::this_thread::get_id();
    if (Platform.headless) {
      if (!timer_driver) timer_driver = &VirtualTimer;
      install_keyboard_hooks(KeyPressedHook, ReadKeyHook);
    }
  }
  gui_mouse_x = MouseX;
  gui_mouse_y = MouseY;
  gui_mouse_z = MouseZ;
  gui_mouse_b = MouseB;
  gui_set_screen(Screen);
  G.lastButtons = PlatformMouseB();
  G.holdPress = false;
  if (Platform.headless) {
    G.savedScreen = screen;
    G.savedDriver = gfx_driver;
    G.display.w = ScreenW;
    G.display.h = ScreenH;
    screen = Screen;
    gfx_driver = &G.display;
  }
}

void End() {
  if (Platform.headless) {
    screen = G.savedScreen;
    gfx_driver = G.savedDriver;
  }
}
}  // namespace

int GuiDialog(DIALOG *dialog, int focusObject) {
  Begin();
  int result = do_dialog(dialog, focusObject);
  End();
  return result;
}

int GuiAlert(const char *s1, const char *s2, const char *s3, const char *b1, const char *b2,
             int c1, int c2) {
  Begin();
  int result = alert(s1, s2, s3, b1, b2, c1, c2);
  End();
  return result;
}
