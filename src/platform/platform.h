// The one module that touches devices: the screen bitmap, the hardware
// palette, mouse and keyboard, the window-close hook, display-switch
// callbacks and the clock. Two backends: the device (Allegro's drivers and
// a monotonic wall clock) and headless (a memory bitmap as the screen, a
// palette array, virtual time; input comes from a script). Every other
// module draws into Screen and reads input through these functions only.
#pragma once

#include <allegro.h>

extern BITMAP *Screen;  // what every module draws into
extern int ScreenW, ScreenH;

// Settings chosen on the command line before start-up.
struct PlatformSettings {
  bool headless = false;    // memory screen, virtual clock
  bool fullScreen = false;  // a window unless asked otherwise
  bool scriptInput = false; // mouse and keys come from a script
  int scale = 0;            // window scale factor; 0: the one that fits the desktop
};
extern PlatformSettings Platform;

// Library start-up in the program's order (library, timer, keyboard, mouse,
// close hook). Returns nullptr on success, else the message to show. The
// close hook runs on the program's thread, at the first poll after the
// window's close button was pressed.
const char *PlatformStartup(void (*closeHook)());
bool PlatformIsHeadless();

// Window scaling. The program draws into its own screen bitmap of w x h at
// every scale; the device shows it enlarged by a whole factor (the window
// is factor * w by factor * h; full screen centres the picture on black)
// and maps the mouse back. The factor chosen when none is asked for: the
// largest, up to MAX_AUTO_SCALE, whose picture fits the desktop (a window
// also leaves room for its title bar and a task bar); at least 1.
constexpr int MAX_AUTO_SCALE = 2;
constexpr int MAX_SCALE = 8;  // the largest --scale
int PlatformChooseScale(int desktopW, int desktopH, int w, int h, bool fullScreen);
int PlatformScale();  // the factor in use (1 headless)

// Graphics mode: w x h, 8-bit. False on failure (PlatformError tells why).
bool PlatformSetGfxMode(int w, int h);
const char *PlatformError();
void PlatformTextMode();
// Registers the display-switch callbacks; they only note a switch. True
// once after the display came back (the screen must be drawn again).
void PlatformDisplaySwitchCallbacks();
bool PlatformTakeSwitchIn();

// Palette: components 0..63 as Allegro keeps them.
void PlatformSetPaletteRange(const RGB *pal, int from, int to);
void PlatformGetPalette(RGB *pal);

// Screen access brackets, needed by the device for direct drawing.
void PlatformAcquireScreen();
void PlatformReleaseScreen();

// Input. PlatformPoll marks one poll point of the program (the main loop's
// input poll and every pass of a press, drag or menu loop); a script
// advances there.
void PlatformPoll();
int PlatformMouseX();
int PlatformMouseY();
int PlatformMouseB();
void PlatformPositionMouse(int x, int y);
// Mouse-wheel notches turned since the last call (positive away from the
// trainee, "up"); *shift tells whether Shift was held.
int PlatformTakeWheel(bool *shift);
bool PlatformKeyPressed();
int PlatformReadKey();
void PlatformClearKeyBuffer();

// Clock: milliseconds of a monotonic clock (virtual when headless).
int PlatformMilliseconds();
void PlatformAdvanceVirtualClock(int ms);
// Gives the processor away for a moment when a pass had nothing to do.
void PlatformIdle();

// Dialogs of the library's dialog manager (standard objects, alert) on the
// platform's screen and input, headless too. buttons answers the manager's
// question for the mouse buttons; its loops poll there.
int PlatformDoDialog(DIALOG *dialog, int focusObject, int (*buttons)());
int PlatformAlert(const char *s1, const char *s2, const char *s3, const char *b1, const char *b2,
                  int c1, int c2, int (*buttons)());
// One poll of a dialog loop: script input, the stand-in timers of a
// headless run, a script's keys typed into the library, the idle call.
void PlatformDialogPoll();
// False on the library's timer thread and inside a stand-in timer.
bool PlatformOnProgramThread();

// The trainee's settings (the library's configuration entries the program
// writes, such as the keyboard layout): $XDG_CONFIG_HOME/pulmo/pulmo.cfg or
// ~/.config/pulmo/pulmo.cfg, read at start-up before the library's own
// configuration. Save writes what was set since; false when it could not.
const char *PlatformSettingsFile();
bool PlatformSaveSettings();

// The path of a file beside the program's executable, found from any
// working directory (the keyboard layouts live there).
void PlatformFileBesideProgram(const char *name, char *path, int size);

// Resident memory of the process, kB (the soak watches it stay flat).
double PlatformResidentKB();

// Shows a fatal message to the user: a message box where there is a
// display, and standard error always.
void PlatformFatalMessage(const char *text);

// The script's side of headless input.
// In a window, a script that never moves the mouse leaves it to the
// person at the window (or a test's pointer tool); its first movement
// takes it over.
void PlatformSetVirtualMouse(int x, int y, int buttons);
void PlatformAddVirtualWheel(int notches, bool shift);
void PlatformPushKey(int key);
// The hook PlatformPoll calls when input comes from a script.
extern void (*PlatformPollHook)();
