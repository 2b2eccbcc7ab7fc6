// Device and headless backends behind one interface (see platform.h).
#include "platform.h"
#include "inspect.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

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
}  // namespace

bool PlatformIsHeadless() { return Platform.headless; }

const char *PlatformStartup(void (*closeHook)()) {
  if (Platform.headless) {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return "could not init Allegro";
    set_color_depth(8);
    memset(V.palette, 0, sizeof V.palette);
    V.started = true;
    return nullptr;
  }
  // Allegro's X11 driver crashes when no display is reachable; say so first.
  const char *display = getenv("DISPLAY");
  if (!display || !*display)
    return "no X display found (DISPLAY is not set); to run without a display use "
           "pulmo --script FILE --headless";
  if (allegro_init() != 0) return "could not init Allegro";
  V.started = true;
  if (install_timer() != 0) return "could not install timer";
  if (install_keyboard() != 0) return "could not install keyboard handler";
  if (install_mouse() < 0) return "mouse or mouse driver not found";
  if (closeHook) set_close_button_callback(closeHook);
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

void PlatformDisplaySwitchCallbacks(void (*in)(), void (*out)()) {
  if (Platform.headless) return;
  set_display_switch_callback(SWITCH_IN, in);
  set_display_switch_callback(SWITCH_OUT, out);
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
  if (Platform.scriptInput && PlatformPollHook) PlatformPollHook();
}

int PlatformMouseX() { return DeviceInput() ? mouse_x : V.mouseX; }
int PlatformMouseY() { return DeviceInput() ? mouse_y : V.mouseY; }
int PlatformMouseB() { return DeviceInput() ? mouse_b : V.mouseB; }

void PlatformPositionMouse(int x, int y) {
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

void PlatformFatalMessage(const char *text) {
  fputs(text, stderr);
  fflush(stderr);
  if (!Platform.headless && V.started && getenv("DISPLAY")) allegro_message("%s", text);
}

void PlatformSetVirtualMouse(int x, int y, int buttons) {
  V.mouseX = x;
  V.mouseY = y;
  V.mouseB = buttons;
}

void PlatformPushKey(int key) { V.keys.push_back(key); }

// ------------------------------------------------------------ print names
namespace {
const InspectValue PlatformValues[] = {
    {"ScreenW", [] { return (double)ScreenW; }, nullptr},
    {"ScreenH", [] { return (double)ScreenH; }, nullptr},
};
INSPECT_TABLE(PlatformValues);
}  // namespace
