// Device and headless backends behind one interface (see platform.h).
#include "platform.h"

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
  int wheel = 0;             // notches the script turned, not yet taken
  bool wheelShift = false;
  bool scriptMoved = false;  // the script has moved the mouse
  PALETTE palette;
  bool started = false;
  const char *error = "";
} HeadlessState;

bool DeviceInput() { return !Platform.headless && !Platform.scriptInput; }

// The window's picture: the program's screen enlarged by scale at (offX,
// offY) of the device's screen. While the program draws into the device's
// screen itself (scale 1 in a window) there is no own screen.
struct Device {
  int scale = 1, offX = 0, offY = 0;
  bool ownScreen = false;     // Screen is a memory bitmap shown by Present
  BITMAP *shown = nullptr;    // what the window shows, at the program's size
  BITMAP *big = nullptr;      // the same enlarged (scale 2 and more)
  int lastPresent = -1000;    // ms
  int lastZ = 0;              // mouse_z when the wheel was last taken
  // The window driver redraws the whole window for every palette change;
  // the changes of one frame go to it at once.
  bool paletteChanged = false;
  // The library's pointer while one of its dialogs runs on a scaled screen:
  // drawn into the window by Present, over the rectangle it covers there.
  bool dialogPointer = false;
  int pointerX = 0, pointerY = 0, pointerW = 0, pointerH = 0;  // window px
} DeviceScreen;

// The window is brought up to date at most this often, ms (a display's
// 60 frames a second).
constexpr int PRESENT_MS = 16;
// Height a window leaves free on the desktop: its title bar, a task bar.
constexpr int WINDOW_ROOM = 64;

// The mouse is the device's in a window unless a script has taken it.
bool DeviceMouse() { return !Platform.headless && (!Platform.scriptInput || !HeadlessState.scriptMoved); }

// A device coordinate in the program's screen.
int ToProgram(int v, int offset, int size) {
  v -= offset;
  return v < 0 ? 0 : v / DeviceScreen.scale >= size ? size - 1 : v / DeviceScreen.scale;
}

// Copies the program's screen rectangle into the window, enlarged. The
// enlarging happens in memory: the window driver then takes the rectangle
// as one piece instead of a full-width update for every row written.
void StretchOut(BITMAP *from, int x, int y, int w, int h) {
  int s = DeviceScreen.scale;
  if (s == 1) {
    blit(from, screen, x, y, DeviceScreen.offX + x, DeviceScreen.offY + y, w, h);
    return;
  }
  stretch_blit(from, DeviceScreen.big, x, y, w, h, x * s, y * s, w * s, h * s);
  blit(DeviceScreen.big, screen, x * s, y * s, DeviceScreen.offX + x * s, DeviceScreen.offY + y * s, w * s, h * s);
}

// The library's pointer over the window while a dialog runs: the picture
// where it was is put back, then it is drawn where the mouse is.
void DrawDialogPointer() {
  int s = DeviceScreen.scale;
  if (DeviceScreen.pointerW > 0) {
    int x = (DeviceScreen.pointerX - DeviceScreen.offX) / s, y = (DeviceScreen.pointerY - DeviceScreen.offY) / s;
    int w = DeviceScreen.pointerW / s + 2, h = DeviceScreen.pointerH / s + 2;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (x + w > DeviceScreen.shown->w) w = DeviceScreen.shown->w - x;
    if (y + h > DeviceScreen.shown->h) h = DeviceScreen.shown->h - y;
    if (w > 0 && h > 0) StretchOut(DeviceScreen.shown, x, y, w, h);
    DeviceScreen.pointerW = 0;
  }
  if (!DeviceScreen.dialogPointer || !mouse_sprite) return;
  DeviceScreen.pointerX = mouse_x - mouse_x_focus * s;
  DeviceScreen.pointerY = mouse_y - mouse_y_focus * s;
  DeviceScreen.pointerW = mouse_sprite->w * s;
  DeviceScreen.pointerH = mouse_sprite->h * s;
  stretch_sprite(screen, mouse_sprite, DeviceScreen.pointerX, DeviceScreen.pointerY, DeviceScreen.pointerW, DeviceScreen.pointerH);
}

// Brings the window up to date with the program's screen: only the rows
// that changed since the last time, each band of them from its leftmost to
// its rightmost changed column.
void Present(bool force) {
  if (!DeviceScreen.ownScreen || !Screen || !DeviceScreen.shown) return;
  int now = PlatformMilliseconds();
  if (!force && now - DeviceScreen.lastPresent < PRESENT_MS) return;
  DeviceScreen.lastPresent = now;
  int w = Screen->w, h = Screen->h;
  bool drawn = false, acquired = false;
  auto acquire = [&] {
    if (!acquired) acquire_screen();
    acquired = true;
  };
  if (DeviceScreen.paletteChanged) {
    DeviceScreen.paletteChanged = false;
    acquire();
    set_palette_range(HeadlessState.palette, 0, PAL_SIZE - 1, 0);
  }
  for (int y = 0; y < h;) {
    if (!memcmp(Screen->line[y], DeviceScreen.shown->line[y], w)) {
      y++;
      continue;
    }
    int top = y, left = w, right = -1;
    for (; y < h; y++) {
      const unsigned char *a = Screen->line[y], *b = DeviceScreen.shown->line[y];
      if (!memcmp(a, b, w)) break;
      int l = 0, r = w - 1;
      while (a[l] == b[l]) l++;
      while (a[r] == b[r]) r--;
      if (l < left) left = l;
      if (r > right) right = r;
    }
    acquire();
    blit(Screen, DeviceScreen.shown, left, top, left, top, right - left + 1, y - top);
    StretchOut(DeviceScreen.shown, left, top, right - left + 1, y - top);
    drawn = true;
  }
  if (DeviceScreen.dialogPointer || DeviceScreen.pointerW > 0) {
    if (drawn || mouse_x - mouse_x_focus * DeviceScreen.scale != DeviceScreen.pointerX ||
        mouse_y - mouse_y_focus * DeviceScreen.scale != DeviceScreen.pointerY || !DeviceScreen.dialogPointer) {
      acquire();
      DrawDialogPointer();
    }
  }
  if (acquired) release_screen();
}
// The library calls the close button and display-switch callbacks from its
// own thread, at any moment, even while the program is ending. They only
// raise a flag; the program's thread acts on it at its next poll.
struct Requests {
  std::atomic<bool> close{false};
  std::atomic<bool> switchedIn{false};
  void (*closeHook)() = nullptr;  // run on the program's thread
} Pending;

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

void CloseButton() { Pending.close = true; }
void SwitchedIn() { Pending.switchedIn = true; }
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
    memset(HeadlessState.palette, 0, sizeof HeadlessState.palette);
    HeadlessState.started = true;
    UseSettings();
    return nullptr;
  }
  // Allegro's X11 driver crashes when no display is reachable; say so first.
  const char *display = getenv("DISPLAY");
  if (!display || !*display)
    return "no X display found (DISPLAY is not set); to run without a display use "
           "pulmo --script FILE --headless";
  if (allegro_init() != 0) {
    static char message[512];
    snprintf(message, sizeof message,
             "cannot open the X display \"%.200s\" that DISPLAY names (no X server runs there, "
             "or it refuses this program); start one, set DISPLAY to a display that runs, or "
             "run without a display: pulmo --script FILE --headless",
             display);
    return message;
  }
  HeadlessState.started = true;
  UseSettings();  // before the keyboard, which reads its layout there
  if (install_timer() != 0) return "could not install timer";
  if (install_keyboard() != 0) return "could not install keyboard handler";
  if (install_mouse() < 0) return "mouse or mouse driver not found";
  Pending.closeHook = closeHook;
  if (closeHook) set_close_button_callback(CloseButton);
  return nullptr;
}

bool PlatformSetGfxMode(int w, int h) {
  if (Platform.headless) {
    if (Screen) destroy_bitmap(Screen);
    Screen = create_bitmap_ex(8, w, h);
    if (!Screen) {
      HeadlessState.error = "out of memory for the screen bitmap";
      return false;
    }
    clear_to_color(Screen, 0);
    ScreenW = w;
    ScreenH = h;
    return true;
  }
  set_color_depth(8);
  bool full = Platform.fullScreen;
  int desktopW = 0, desktopH = 0;
  if (get_desktop_resolution(&desktopW, &desktopH) != 0) desktopW = desktopH = 0;
  int scale = Platform.scale > 0 ? Platform.scale : PlatformChooseScale(desktopW, desktopH, w, h, full);
  // Full screen takes the desktop's own mode and centres the picture on
  // black; where that mode cannot be had, one of the picture's size.
  int card = full ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
  bool desktopMode = full && desktopW >= w * scale && desktopH >= h * scale &&
                     set_gfx_mode(card, desktopW, desktopH, 0, 0) == 0;
  if (!desktopMode && set_gfx_mode(card, w * scale, h * scale, 0, 0) != 0) {
    HeadlessState.error = allegro_error;
    return false;
  }
  show_mouse(nullptr);  // the program draws its own cursor
  if (DeviceScreen.ownScreen && Screen) destroy_bitmap(Screen);
  if (DeviceScreen.shown) destroy_bitmap(DeviceScreen.shown);
  if (DeviceScreen.big) destroy_bitmap(DeviceScreen.big);
  DeviceScreen = Device{};
  DeviceScreen.scale = scale;
  DeviceScreen.offX = (SCREEN_W - w * scale) / 2;
  DeviceScreen.offY = (SCREEN_H - h * scale) / 2;
  DeviceScreen.lastZ = mouse_z;
  Screen = screen;
  if (scale != 1 || DeviceScreen.offX != 0 || DeviceScreen.offY != 0) {
    // The program draws into its own screen; Present enlarges what changed.
    Screen = create_bitmap_ex(8, w, h);
    DeviceScreen.shown = create_bitmap_ex(8, w, h);
    if (scale > 1) DeviceScreen.big = create_bitmap_ex(8, w * scale, h * scale);
    if (!Screen || !DeviceScreen.shown || (scale > 1 && !DeviceScreen.big)) {
      HeadlessState.error = "out of memory for the screen bitmap";
      return false;
    }
    DeviceScreen.ownScreen = true;
    clear_to_color(Screen, 0);
    clear_to_color(DeviceScreen.shown, 0);
    clear_to_color(screen, 0);
  }
  ScreenW = w;
  ScreenH = h;
  set_window_title("PULMO");
  return true;
}

int PlatformChooseScale(int desktopW, int desktopH, int w, int h, bool fullScreen) {
  int room = fullScreen ? 0 : WINDOW_ROOM;
  int scale = 1;
  for (int s = 2; s <= MAX_AUTO_SCALE; s++)
    if (w * s <= desktopW && h * s + room <= desktopH) scale = s;
  return scale;
}

int PlatformScale() { return Platform.headless ? 1 : DeviceScreen.scale; }

const char *PlatformError() { return HeadlessState.error; }

void PlatformTextMode() {
  if (!Platform.headless && HeadlessState.started) set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
  Screen = Platform.headless ? Screen : nullptr;
}

void PlatformDisplaySwitchCallbacks() {
  static bool registered = false;
  if (Platform.headless || registered) return;
  registered = true;
  set_display_switch_callback(SWITCH_IN, SwitchedIn);
  set_display_switch_callback(SWITCH_OUT, SwitchedOut);
}

bool PlatformTakeSwitchIn() { return Pending.switchedIn.exchange(false); }

const char *PlatformSettingsFile() { return SettingsPath; }

bool PlatformSaveSettings() {
  if (!SettingsPath[0] || !MakeSettingsFolders()) return false;
  override_config_file(SettingsPath);  // writes the settings back, then reads them again
  return access(SettingsPath, R_OK) == 0;
}

void PlatformSetPaletteRange(const RGB *pal, int from, int to) {
  for (int i = from; i <= to; i++) HeadlessState.palette[i] = pal[i];
  if (DeviceScreen.ownScreen) DeviceScreen.paletteChanged = true;
  else if (!Platform.headless) set_palette_range(pal, from, to, 0);
}

void PlatformGetPalette(RGB *pal) { memcpy(pal, HeadlessState.palette, sizeof(PALETTE)); }

// A screen of the program's own (headless, scaled) needs no lock.
void PlatformAcquireScreen() {
  if (!Platform.headless && !DeviceScreen.ownScreen) acquire_screen();
}
void PlatformReleaseScreen() {
  if (!Platform.headless && !DeviceScreen.ownScreen) release_screen();
}

void PlatformPoll() {
  if (!Platform.headless) Present(false);
  if (Pending.close && Pending.closeHook) Pending.closeHook();
  if (Platform.scriptInput && PlatformPollHook) PlatformPollHook();
}

int PlatformMouseX() { return DeviceMouse() ? ToProgram(mouse_x, DeviceScreen.offX, ScreenW) : HeadlessState.mouseX; }
int PlatformMouseY() { return DeviceMouse() ? ToProgram(mouse_y, DeviceScreen.offY, ScreenH) : HeadlessState.mouseY; }
int PlatformMouseB() { return DeviceMouse() ? mouse_b : HeadlessState.mouseB; }

void PlatformPositionMouse(int x, int y) {
  x = OnScreen(x, ScreenW);
  y = OnScreen(y, ScreenH);
  HeadlessState.mouseX = x;
  HeadlessState.mouseY = y;
  // The middle of the pixel's square in the window, so that it maps back.
  if (DeviceMouse()) position_mouse(DeviceScreen.offX + x * DeviceScreen.scale + DeviceScreen.scale / 2, DeviceScreen.offY + y * DeviceScreen.scale + DeviceScreen.scale / 2);
}

int PlatformTakeWheel(bool *shift) {
  // A script's notches, and in a window the device's wheel as well.
  int notches = HeadlessState.wheel;
  *shift = HeadlessState.wheelShift;
  HeadlessState.wheel = 0;
  if (!Platform.headless) {
    int device = mouse_z - DeviceScreen.lastZ;
    DeviceScreen.lastZ = mouse_z;
    if (device) *shift = (key_shifts & KB_SHIFT_FLAG) != 0;
    notches += device;
  }
  return notches;
}

bool PlatformKeyPressed() { return DeviceInput() ? keypressed() != 0 : !HeadlessState.keys.empty(); }

int PlatformReadKey() {
  if (DeviceInput()) return readkey();
  if (HeadlessState.keys.empty()) return 0;
  int k = HeadlessState.keys.front();
  HeadlessState.keys.pop_front();
  return k;
}

void PlatformClearKeyBuffer() {
  if (DeviceInput()) clear_keybuf();
  HeadlessState.keys.clear();
}

int PlatformMilliseconds() {
  if (Platform.headless) return HeadlessState.ms;
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return (int)duration_cast<milliseconds>(steady_clock::now() - start).count();
}

void PlatformAdvanceVirtualClock(int ms) { HeadlessState.ms += ms; }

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
  int savedW = 0, savedH = 0, savedCapabilities = 0;
} DialogHooks;

long long VirtualTicks() { return (long long)PlatformMilliseconds() * TICKS_PER_SECOND / 1000; }

// ------------------------------------------------ stand-in timer (headless)
int TimerInit() { return 0; }
void TimerExit() {}

int TimerInstall(void (*proc)(), long speed) {
  for (TimerProc &t : DialogHooks.procs)
    if (t.proc == proc) {
      t.speed = speed;
      return 0;
    }
  for (TimerProc &t : DialogHooks.procs)
    if (!t.proc) {
      t = {proc, speed > 0 ? speed : 1, VirtualTicks() + speed};
      return 0;
    }
  return -1;
}

void TimerRemove(void (*proc)()) {
  for (TimerProc &t : DialogHooks.procs)
    if (t.proc == proc) t = {};
}

void TimerRest(unsigned int, void (*)()) {}

TIMER_DRIVER VirtualTimer = {
    0, "virtual", "virtual clock", "virtual",
    TimerInit, TimerExit, TimerInstall, TimerRemove,
    nullptr, nullptr, nullptr, nullptr, TimerRest};

void RunDueTimers() {
  long long now = VirtualTicks();
  DialogHooks.inTimer = true;
  for (TimerProc &t : DialogHooks.procs)
    while (t.proc && t.due <= now) {
      t.proc();
      t.due += t.speed;
    }
  DialogHooks.inTimer = false;
}

// --------------------------------------------------------- input hooks
int KeyPressedHook() { return PlatformKeyPressed(); }
int ReadKeyHook() { return PlatformReadKey(); }

int MouseX() { return PlatformMouseX(); }
int MouseY() { return PlatformMouseY(); }
int MouseZ() { return 0; }

void Begin(int (*buttons)()) {
  if (!DialogHooks.hooked) {
    DialogHooks.hooked = true;
    DialogHooks.mainThread = std::this_thread::get_id();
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
    DialogHooks.savedScreen = screen;
    DialogHooks.savedDriver = gfx_driver;
    DialogHooks.display.w = ScreenW;
    DialogHooks.display.h = ScreenH;
    screen = Screen;
    gfx_driver = &DialogHooks.display;
  } else if (DeviceScreen.ownScreen) {
    // On a scaled window the dialog manager centres on the program's screen,
    // and the library's pointer is drawn into the window by Present rather
    // than into the program's screen at the window's coordinates.
    DialogHooks.savedW = gfx_driver->w;
    DialogHooks.savedH = gfx_driver->h;
    DialogHooks.savedCapabilities = gfx_capabilities;
    gfx_driver->w = ScreenW;
    gfx_driver->h = ScreenH;
    gfx_capabilities |= GFX_HW_CURSOR;
    DeviceScreen.dialogPointer = true;
  }
}

void End() {
  if (Platform.headless) {
    screen = DialogHooks.savedScreen;
    gfx_driver = DialogHooks.savedDriver;
  } else if (DeviceScreen.dialogPointer) {
    gfx_driver->w = DialogHooks.savedW;
    gfx_driver->h = DialogHooks.savedH;
    gfx_capabilities = DialogHooks.savedCapabilities;
    DeviceScreen.dialogPointer = false;
    Present(true);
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

bool PlatformOnProgramThread() { return !DialogHooks.inTimer && std::this_thread::get_id() == DialogHooks.mainThread; }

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
  if (!*text || text[strlen(text) - 1] != '\n') fputc('\n', stderr);
  fflush(stderr);
  if (!Platform.headless && HeadlessState.started && getenv("DISPLAY")) allegro_message("%s", text);
}

void PlatformSetVirtualMouse(int x, int y, int buttons) {
  HeadlessState.scriptMoved = true;
  HeadlessState.mouseX = OnScreen(x, ScreenW);
  HeadlessState.mouseY = OnScreen(y, ScreenH);
  HeadlessState.mouseB = buttons;
}

void PlatformPushKey(int key) { HeadlessState.keys.push_back(key); }

void PlatformAddVirtualWheel(int notches, bool shift) {
  HeadlessState.wheel += notches;
  HeadlessState.wheelShift = shift;
}

double PlatformResidentKB() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return (double)resident * (double)sysconf(_SC_PAGESIZE) / 1024.0;
}
