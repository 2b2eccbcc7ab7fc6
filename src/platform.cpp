// Device and headless backends behind one interface (see platform.h).
#include "platform.h"
#include "namedvalues.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

BITMAP *Screen = nullptr;
int ScreenW = 0, ScreenH = 0;
PlatformSettings Platform;
void (*PlatformPollHook)() = nullptr;

namespace {
struct Virtual {
  int ms = 0;  // virtual clock
  int mouseX = 0, mouseY = 0, mouseB = 0;
  std::deque<int> keys;
  PALETTE palette;
  bool started = false;
  const char *error = "";
} V;

bool DeviceInput() { return !Platform.headless && !Platform.scriptInput; }

// The library calls the close button and display-switch callbacks from its
// own thread, at any moment, even while the program is ending. They only
// raise a flag; the program's thread acts on it at its next poll.
struct Requests {
  std::atomic<bool> close{false};
  std::atomic<bool> switchedIn{false};
  void (*closeHook)() = nullptr;  // run on the program's thread
} R;

// The trainee's settings live in the user's configuration directory,
// never beside the program (an installed program's folder is not the
// trainee's to write): $XDG_CONFIG_HOME/pulmo, else ~/.config/pulmo.
constexpr const char *SETTINGS_FILE = "pulmo.cfg";
char SettingsPath[4096];  // "" when there is no home to keep them in

void FindSettingsPath() {
  const char *xdg = getenv("XDG_CONFIG_HOME");
  const char *home = getenv("HOME");
  if ((!home || !*home) && getpwuid(getuid())) home = getpwuid(getuid())->pw_dir;
  SettingsPath[0] = 0;
  // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
  if (xdg && xdg[0] == '/')
    snprintf(SettingsPath, sizeof SettingsPath, "%s/pulmo/%s", xdg, SETTINGS_FILE);
  else if (home && *home)
    snprintf(SettingsPath, sizeof SettingsPath, "%s/.config/pulmo/%s", home, SETTINGS_FILE);
}

// Reads go to the settings first, and every setting the program writes
// lands there.
void UseSettings() {
  FindSettingsPath();
  if (SettingsPath[0]) override_config_file(SettingsPath);
}

// mkdir -p of the folders above the settings file.
bool MakeSettingsFolders() {
  char dir[sizeof SettingsPath];
  snprintf(dir, sizeof dir, "%s", SettingsPath);
  for (char *p = dir + 1; *p; p++) {
    if (*p != '/') continue;
    *p = 0;
    if (mkdir(dir, 0755) != 0 && errno != EEXIST) return false;
    *p = '/';
  }
  return true;
}

void CloseButton() { R.close = true; }
void SwitchedIn() { R.switchedIn = true; }
void SwitchedOut() {}

// A mouse never leaves the screen; a script's far-off point is kept on it,
// as the device's driver keeps the real one.
int OnScreen(int v, int size) { return size <= 0 ? v : v < 0 ? 0 : v >= size ? size - 1 : v; }
}  // namespace

bool PlatformIsHeadless() { return Platform.headless; }

const char *PlatformStartup(void (*closeHook)()) {
  if (Platform.headless) {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return "could not init Allegro";
    set_color_depth(8);
    memset(V.palette, 0, sizeof V.palette);
    V.started = true;
    UseSettings();
    return nullptr;
  }
  // Allegro's X11 driver crashes when no display is reachable; say so first.
  const char *display = getenv("DISPLAY");
  if (!display || !*display)
    return "no X display found (DISPLAY is not set); to run without a display use "
           "pulmo --script FILE --headless";
  if (allegro_init() != 0) return "could not init Allegro";
  V.started = true;
  UseSettings();  // before the keyboard, which reads its layout there
  if (install_timer() != 0) return "could not install timer";
  if (install_keyboard() != 0) return "could not install keyboard handler";
  if (install_mouse() < 0) return "mouse or mouse driver not found";
  R.closeHook = closeHook;
  if (closeHook) set_close_button_callback(CloseButton);
  return nullptr;
}

bool PlatformSetGfxMode(int w, int h) {
  if (Platform.headless) {
    if (Screen) destroy_bitmap(Screen);
    Screen = create_bitmap_ex(8, w, h);
    if (!Screen) {
      V.error = "out of memory for the screen bitmap";
      return false;
    }
    clear_to_color(Screen, 0);
    ScreenW = w;
    ScreenH = h;
    return true;
  }
  set_color_depth(8);
  int card = Platform.fullScreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
  if (set_gfx_mode(card, w, h, 0, 0) != 0) {
    V.error = allegro_error;
    return false;
  }
  show_mouse(nullptr);  // the program draws its own cursor
  Screen = screen;
  ScreenW = w;
  ScreenH = h;
  set_window_title("PULMO");
  return true;
}

const char *PlatformError() { return V.error; }

void PlatformTextMode() {
  if (!Platform.headless && V.started) set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
  Screen = Platform.headless ? Screen : nullptr;
}

void PlatformDisplaySwitchCallbacks() {
  static bool registered = false;
  if (Platform.headless || registered) return;
  registered = true;
  set_display_switch_callback(SWITCH_IN, SwitchedIn);
  set_display_switch_callback(SWITCH_OUT, SwitchedOut);
}

bool PlatformTakeSwitchIn() { return R.switchedIn.exchange(false); }

const char *PlatformSettingsFile() { return SettingsPath; }

bool PlatformSaveSettings() {
  if (!SettingsPath[0] || !MakeSettingsFolders()) return false;
  override_config_file(SettingsPath);  // writes the settings back, then reads them again
  return access(SettingsPath, R_OK) == 0;
}

void PlatformSetPaletteRange(const RGB *pal, int from, int to) {
  for (int i = from; i <= to; i++) V.palette[i] = pal[i];
  if (!Platform.headless) set_palette_range(pal, from, to, 0);
}

void PlatformGetPalette(RGB *pal) { memcpy(pal, V.palette, sizeof(PALETTE)); }

void PlatformAcquireScreen() {
  if (!Platform.headless) acquire_screen();
}
void PlatformReleaseScreen() {
  if (!Platform.headless) release_screen();
}

void PlatformPoll() {
  if (R.close && R.closeHook) R.closeHook();
  if (Platform.scriptInput && PlatformPollHook) PlatformPollHook();
}

int PlatformMouseX() { return DeviceInput() ? mouse_x : V.mouseX; }
int PlatformMouseY() { return DeviceInput() ? mouse_y : V.mouseY; }
int PlatformMouseB() { return DeviceInput() ? mouse_b : V.mouseB; }

void PlatformPositionMouse(int x, int y) {
  x = OnScreen(x, ScreenW);
  y = OnScreen(y, ScreenH);
  V.mouseX = x;
  V.mouseY = y;
  if (DeviceInput()) position_mouse(x, y);
}

bool PlatformKeyPressed() { return DeviceInput() ? keypressed() != 0 : !V.keys.empty(); }

int PlatformReadKey() {
  if (DeviceInput()) return readkey();
  if (V.keys.empty()) return 0;
  int k = V.keys.front();
  V.keys.pop_front();
  return k;
}

void PlatformClearKeyBuffer() {
  if (DeviceInput()) clear_keybuf();
  V.keys.clear();
}

int PlatformMilliseconds() {
  if (Platform.headless) return V.ms;
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return (int)duration_cast<milliseconds>(steady_clock::now() - start).count();
}

void PlatformAdvanceVirtualClock(int ms) { V.ms += ms; }

void PlatformIdle() {
  if (!Platform.headless) rest(1);
}

// ------------------------------------------------------------- dialogs
// The library's dialog manager reads the mouse through its gui_mouse_*
// hooks, which here read the platform; the button hook is also where a
// dialog loop polls, because the library's own loops (a list or button
// following a held button, alert's wait for release) call nothing else.
//
// Headless there is no display and no timer: while a dialog runs the
// library's screen is the platform's memory Screen (the dialog manager
// acquires it around every drawing), a stand-in display driver tells its
// size (alerts centre on it), and a stand-in timer runs the dialog
// manager's double-click clock on the virtual clock.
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

int MouseX() { return PlatformMouseX(); }
int MouseY() { return PlatformMouseY(); }
int MouseZ() { return 0; }

void Begin(int (*buttons)()) {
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
  gui_mouse_b = buttons;
  gui_set_screen(Screen);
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

int PlatformDoDialog(DIALOG *dialog, int focusObject, int (*buttons)()) {
  Begin(buttons);
  int result = do_dialog(dialog, focusObject);
  End();
  return result;
}

int PlatformAlert(const char *s1, const char *s2, const char *s3, const char *b1, const char *b2,
                  int c1, int c2, int (*buttons)()) {
  Begin(buttons);
  int result = alert(s1, s2, s3, b1, b2, c1, c2);
  End();
  return result;
}

void PlatformDialogPoll() {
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

bool PlatformOnProgramThread() { return !G.inTimer && std::this_thread::get_id() == G.mainThread; }

void PlatformFileBesideProgram(const char *name, char *path, int size) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[n > 0 ? n : 0] = 0;
  char *slash = strrchr(exe, '/');
  if (slash) slash[1] = 0;
  else snprintf(exe, sizeof exe, "./");
  snprintf(path, size, "%s%s", exe, name);
}

void PlatformFatalMessage(const char *text) {
  fputs(text, stderr);
  fflush(stderr);
  if (!Platform.headless && V.started && getenv("DISPLAY")) allegro_message("%s", text);
}

void PlatformSetVirtualMouse(int x, int y, int buttons) {
  V.mouseX = OnScreen(x, ScreenW);
  V.mouseY = OnScreen(y, ScreenH);
  V.mouseB = buttons;
}

void PlatformPushKey(int key) { V.keys.push_back(key); }

// ------------------------------------------------------------ print names
namespace {
// Resident memory of the process, kB: the soak watches it stay flat.
double ResidentKB() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return (double)resident * (double)sysconf(_SC_PAGESIZE) / 1024.0;
}

const InspectValue PlatformValues[] = {
    {"ScreenW", [] { return (double)ScreenW; }, nullptr},
    {"ScreenH", [] { return (double)ScreenH; }, nullptr},
    {"ResidentKB", ResidentKB, nullptr},
};
INSPECT_TABLE(PlatformValues);
}  // namespace
