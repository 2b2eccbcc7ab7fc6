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
} V;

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
} D;

// The window is brought up to date at most this often, ms (a display's
// 60 frames a second).
constexpr int PRESENT_MS = 16;
// Height a window leaves free on the desktop: its title bar, a task bar.
constexpr int WINDOW_ROOM = 64;

// The mouse is the device's in a window unless a script has taken it.
bool DeviceMouse() { return !Platform.headless && (!Platform.scriptInput || !V.scriptMoved); }

// A device coordinate in the program's screen.
int ToProgram(int v, int offset, int size) {
  v -= offset;
  return v < 0 ? 0 : v / D.scale >= size ? size - 1 : v / D.scale;
}

// Copies the program's screen rectangle into the window, enlarged. The
// enlarging happens in memory: the window driver then takes the rectangle
// as one piece instead of a full-width update for every row written.
void StretchOut(BITMAP *from, int x, int y, int w, int h) {
  int s = D.scale;
  if (s == 1) {
    blit(from, screen, x, y, D.offX + x, D.offY + y, w, h);
    return;
  }
  stretch_blit(from, D.big, x, y, w, h, x * s, y * s, w * s, h * s);
  blit(D.big, screen, x * s, y * s, D.offX + x * s, D.offY + y * s, w * s, h * s);
}

// The library's pointer over the window while a dialog runs: the picture
// where it was is put back, then it is drawn where the mouse is.
void DrawDialogPointer() {
  int s = D.scale;
  if (D.pointerW > 0) {
    int x = (D.pointerX - D.offX) / s, y = (D.pointerY - D.offY) / s;
    int w = D.pointerW / s + 2, h = D.pointerH / s + 2;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (x + w > D.shown->w) w = D.shown->w - x;
    if (y + h > D.shown->h) h = D.shown->h - y;
    if (w > 0 && h > 0) StretchOut(D.shown, x, y, w, h);
    D.pointerW = 0;
  }
  if (!D.dialogPointer || !mouse_sprite) return;
  D.pointerX = mouse_x - mouse_x_focus * s;
  D.pointerY = mouse_y - mouse_y_focus * s;
  D.pointerW = mouse_sprite->w * s;
  D.pointerH = mouse_sprite->h * s;
  stretch_sprite(screen, mouse_sprite, D.pointerX, D.pointerY, D.pointerW, D.pointerH);
}

// Brings the window up to date with the program's screen: only the rows
// that changed since the last time, each band of them from its leftmost to
// its rightmost changed column.
void Present(bool force) {
  if (!D.ownScreen || !Screen || !D.shown) return;
  int now = PlatformMilliseconds();
  if (!force && now - D.lastPresent < PRESENT_MS) return;
  D.lastPresent = now;
  int w = Screen->w, h = Screen->h;
  bool drawn = false, acquired = false;
  auto acquire = [&] {
    if (!acquired) acquire_screen();
    acquired = true;
  };
  if (D.paletteChanged) {
    D.paletteChanged = false;
    acquire();
    set_palette_range(V.palette, 0, PAL_SIZE - 1, 0);
  }
  for (int y = 0; y < h;) {
    if (!memcmp(Screen->line[y], D.shown->line[y], w)) {
      y++;
      continue;
    }
    int top = y, left = w, right = -1;
    for (; y < h; y++) {
      const unsigned char *a = Screen->line[y], *b = D.shown->line[y];
      if (!memcmp(a, b, w)) break;
      int l = 0, r = w - 1;
      while (a[l] == b[l]) l++;
      while (a[r] == b[r]) r--;
      if (l < left) left = l;
      if (r > right) right = r;
    }
    acquire();
    blit(Screen, D.shown, left, top, left, top, right - left + 1, y - top);
    StretchOut(D.shown, left, top, right - left + 1, y - top);
    drawn = true;
  }
  if (D.dialogPointer || D.pointerW > 0) {
    if (drawn || mouse_x - mouse_x_focus * D.scale != D.pointerX ||
        mouse_y - mouse_y_focus * D.scale != D.pointerY || !D.dialogPointer) {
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
  if (allegro_init() != 0) {
    static char message[512];
    snprintf(message, sizeof message,
             "cannot open the X display \"%.200s\" that DISPLAY names (no X server runs there, "
             "or it refuses this program); start one, set DISPLAY to a display that runs, or "
             "run without a display: pulmo --script FILE --headless",
             display);
    return message;
  }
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
    V.error = allegro_error;
    return false;
  }
  show_mouse(nullptr);  // the program draws its own cursor
  if (D.ownScreen && Screen) destroy_bitmap(Screen);
  if (D.shown) destroy_bitmap(D.shown);
  if (D.big) destroy_bitmap(D.big);
  D = Device{};
  D.scale = scale;
  D.offX = (SCREEN_W - w * scale) / 2;
  D.offY = (SCREEN_H - h * scale) / 2;
  D.lastZ = mouse_z;
  Screen = screen;
  if (scale != 1 || D.offX != 0 || D.offY != 0) {
    // The program draws into its own screen; Present enlarges what changed.
    Screen = create_bitmap_ex(8, w, h);
    D.shown = create_bitmap_ex(8, w, h);
    if (scale > 1) D.big = create_bitmap_ex(8, w * scale, h * scale);
    if (!Screen || !D.shown || (scale > 1 && !D.big)) {
      V.error = "out of memory for the screen bitmap";
      return false;
    }
    D.ownScreen = true;
    clear_to_color(Screen, 0);
    clear_to_color(D.shown, 0);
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

int PlatformScale() { return Platform.headless ? 1 : D.scale; }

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
  if (D.ownScreen) D.paletteChanged = true;
  else if (!Platform.headless) set_palette_range(pal, from, to, 0);
}

void PlatformGetPalette(RGB *pal) { memcpy(pal, V.palette, sizeof(PALETTE)); }

// A screen of the program's own (headless, scaled) needs no lock.
void PlatformAcquireScreen() {
  if (!Platform.headless && !D.ownScreen) acquire_screen();
}
void PlatformReleaseScreen() {
  if (!Platform.headless && !D.ownScreen) release_screen();
}

void PlatformPoll() {
  if (!Platform.headless) Present(false);
  if (R.close && R.closeHook) R.closeHook();
  if (Platform.scriptInput && PlatformPollHook) PlatformPollHook();
}

int PlatformMouseX() { return DeviceMouse() ? ToProgram(mouse_x, D.offX, ScreenW) : V.mouseX; }
int PlatformMouseY() { return DeviceMouse() ? ToProgram(mouse_y, D.offY, ScreenH) : V.mouseY; }
int PlatformMouseB() { return DeviceMouse() ? mouse_b : V.mouseB; }

void PlatformPositionMouse(int x, int y) {
  x = OnScreen(x, ScreenW);
  y = OnScreen(y, ScreenH);
  V.mouseX = x;
  V.mouseY = y;
  // The middle of the pixel's square in the window, so that it maps back.
  if (DeviceMouse()) position_mouse(D.offX + x * D.scale + D.scale / 2, D.offY + y * D.scale + D.scale / 2);
}

int PlatformTakeWheel(bool *shift) {
  // A script's notches, and in a window the device's wheel as well.
  int notches = V.wheel;
  *shift = V.wheelShift;
  V.wheel = 0;
  if (!Platform.headless) {
    int device = mouse_z - D.lastZ;
    D.lastZ = mouse_z;
    if (device) *shift = (key_shifts & KB_SHIFT_FLAG) != 0;
    notches += device;
  }
  return notches;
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
  int savedW = 0, savedH = 0, savedCapabilities = 0;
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
  } else if (D.ownScreen) {
    // On a scaled window the dialog manager centres on the program's screen,
    // and the library's pointer is drawn into the window by Present rather
    // than into the program's screen at the window's coordinates.
    G.savedW = gfx_driver->w;
    G.savedH = gfx_driver->h;
    G.savedCapabilities = gfx_capabilities;
    gfx_driver->w = ScreenW;
    gfx_driver->h = ScreenH;
    gfx_capabilities |= GFX_HW_CURSOR;
    D.dialogPointer = true;
  }
}

void End() {
  if (Platform.headless) {
    screen = G.savedScreen;
    gfx_driver = G.savedDriver;
  } else if (D.dialogPointer) {
    gfx_driver->w = G.savedW;
    gfx_driver->h = G.savedH;
    gfx_capabilities = G.savedCapabilities;
    D.dialogPointer = false;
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
  if (!*text || text[strlen(text) - 1] != '\n') fputc('\n', stderr);
  fflush(stderr);
  if (!Platform.headless && V.started && getenv("DISPLAY")) allegro_message("%s", text);
}

void PlatformSetVirtualMouse(int x, int y, int buttons) {
  V.scriptMoved = true;
  V.mouseX = OnScreen(x, ScreenW);
  V.mouseY = OnScreen(y, ScreenH);
  V.mouseB = buttons;
}

void PlatformPushKey(int key) { V.keys.push_back(key); }

void PlatformAddVirtualWheel(int notches, bool shift) {
  V.wheel += notches;
  V.wheelShift = shift;
}

double PlatformResidentKB() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return (double)resident * (double)sysconf(_SC_PAGESIZE) / 1024.0;
}
