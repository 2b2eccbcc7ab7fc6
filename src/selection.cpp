// The selection screen: the picture BG_PCX in the colours of BG_PAL, the
// main dialog (ventilator, language, keyboard button, Start) and the
// keyboard dialog, both of the library's standard objects. The layouts
// come from the configurations packed in "keyboard.dat" beside the program.
#include "selection.h"
#include "namedvalues.h"

#include <allegro.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"
#include "resources.h"
#include "shell.h"
#include "util.h"

namespace {
// ------------------------------------------------------------ choices
// Ventilator list entries and their codes, in list order.
struct Choice {
  const char *text;
  char code;
};
const Choice Ventilators[] = {
    {"Siemens SERVO 900 C", '9'},  // 0
    {"Siemens SERVO 300 A", '3'},  // 1
    {"Draeger EVITA-2", 'e'},      // 2
};
static_assert(sizeof Ventilators / sizeof Ventilators[0] == 3);
const Choice Languages[] = {
    {"Deutsch / German", 'g'},    // 0
    {"English / Englisch", 'e'},  // 1
};
static_assert(sizeof Languages / sizeof Languages[0] == 2);

// --------------------------------------------------- keyboard layouts
constexpr int MAX_LAYOUTS = 64;
constexpr int LAYOUT_NAME = 64;   // display names, terminator included
constexpr int LAYOUT_FILE = 256;  // layout file names, terminator included

struct Layouts {
  char files[MAX_LAYOUTS][LAYOUT_FILE];  // LayoutFiles: "us", "de", ...
  char names[MAX_LAYOUTS][LAYOUT_NAME];  // LayoutNames: "keyboard_name" entries
  int count;
  bool built;
  char current[LAYOUT_FILE];  // CurrentLayout: as configured
  int currentIndex;
} L;

bool Open = false;  // the selection screen is up

// Copies at most size - 1 bytes and always terminates.
void CopyText(char *to, const char *from, int size) {
  int i = 0;
  for (; i < size - 1 && from[i]; i++) to[i] = from[i];
  to[i] = 0;
}

bool AllBlank(const char *s) {
  for (; *s; s++)
    if (!isspace((unsigned char)*s)) return false;
  return true;
}

// A full list gives its last place to the newcomer, so that the configured
// layout always has an entry.
void AddLayout(const char *file, const char *name) {
  if (L.count >= MAX_LAYOUTS) L.count = MAX_LAYOUTS - 1;
  CopyText(L.files[L.count], file, LAYOUT_FILE);
  CopyText(L.names[L.count], name, LAYOUT_NAME);
  L.count++;
}

// Every object "XX_CFG" of keyboard.dat is a layout: file name "xx", display
// name its keyboard_name entry.
void ReadLayouts() {
  // Beside the program, from whatever folder it was started (the library's
  // own search looks in the working directory when headless).
  char path[1024];
  PlatformFileBesideProgram("keyboard.dat", path, sizeof path);
  DATAFILE *dat = load_datafile(path);
  if (!dat) FatalError("Error reading keyboard.dat (%s)\n", path);
  for (DATAFILE *d = dat; d->type != DAT_END; d++) {
    const char *object = get_datafile_property(d, DAT_NAME);
    size_t n = strlen(object);
    if (n <= 4 || strcmp(object + n - 4, "_CFG") != 0) continue;
    char file[LAYOUT_FILE];
    CopyText(file, object, (int)(n - 4 + 1 < LAYOUT_FILE ? n - 4 + 1 : LAYOUT_FILE));
    for (char *p = file; *p; p++) *p = (char)tolower((unsigned char)*p);
    char config[1200];
    snprintf(config, sizeof config, "%s#%s", path, object);
    push_config_state();
    set_config_file(config);
    char name[LAYOUT_NAME];
    CopyText(name, get_config_string(nullptr, "keyboard_name", file), LAYOUT_NAME);
    pop_config_state();
    AddLayout(file, name);
  }
  unload_datafile(dat);
}

void Swap(int i, int j) {
  char file[LAYOUT_FILE], name[LAYOUT_NAME];
  memcpy(file, L.files[i], LAYOUT_FILE);
  memcpy(L.files[i], L.files[j], LAYOUT_FILE);
  memcpy(L.files[j], file, LAYOUT_FILE);
  memcpy(name, L.names[i], LAYOUT_NAME);
  memcpy(L.names[i], L.names[j], LAYOUT_NAME);
  memcpy(L.names[j], name, LAYOUT_NAME);
}

// By display name, case-insensitive; equal names keep their order.
void SortLayouts() {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < L.count; i++)
      if (strcasecmp(L.names[i], L.names[i + 1]) > 0) {
        Swap(i, i + 1);
        swapped = true;
      }
  }
}

void DetermineLayouts() {
  const char *configured = get_config_string("system", "keyboard", "");
  CopyText(L.current, configured && !AllBlank(configured) ? configured : "us", LAYOUT_FILE);
  if (!L.built) {
    L.built = true;
    ReadLayouts();
    SortLayouts();
  }
  L.currentIndex = -1;
  for (int i = 0; i < L.count && L.currentIndex < 0; i++)
    if (strcasecmp(L.files[i], L.current) == 0) L.currentIndex = i;
  if (L.currentIndex < 0) {
    printf("Warning: current keyboard, (%s), not found in keyboard.dat\n", L.current);
    fflush(stdout);
    AddLayout(L.current, L.current);
    L.currentIndex = L.count - 1;
  }
}

// ------------------------------------------------------------- dialogs
char *VentilatorEntry(int index, int *size) {
  if (index < 0) {
    *size = 3;
    return nullptr;
  }
  return (char *)Ventilators[index].text;
}

char *LanguageEntry(int index, int *size) {
  if (index < 0) {
    *size = 2;
    return nullptr;
  }
  return (char *)Languages[index].text;
}

char *LayoutEntry(int index, int *size) {
  if (index < 0) {
    *size = L.count;
    return nullptr;
  }
  return L.names[index];
}

char KeyboardButtonText[LAYOUT_NAME + 32];

enum { MAIN_VENTILATOR, MAIN_LANGUAGE, MAIN_KEYBOARD, MAIN_START };

// Kept for the whole program: the lists show the last choices again.
DIALOG MainDialog[] = {
    // proc          x    y    w    h   fg   bg  key flags  d1 d2 dp
    {d_list_proc, 40, 510, 170, 28, 212, 0, 0, D_EXIT, 1, 0, (void *)VentilatorEntry, nullptr, nullptr},
    {d_list_proc, 260, 510, 160, 20, 212, 0, 0, D_EXIT, 1, 0, (void *)LanguageEntry, nullptr, nullptr},
    {d_button_proc, 40, 560, 260, 16, 212, 126, 0, D_EXIT, 0, 0, KeyboardButtonText, nullptr, nullptr},
    {d_button_proc, 320, 560, 100, 16, 212, 0, 0, D_EXIT, 0, 0, (void *)"Start", nullptr, nullptr},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
};
static_assert(sizeof MainDialog / sizeof MainDialog[0] == 5);

DIALOG KeyboardDialog[] = {
    // proc          x    y    w    h   fg   bg  key flags  d1 d2 dp
    {d_list_proc, 30, 410, 160, 158, 212, 0, 0, D_EXIT, 0, 0, (void *)LayoutEntry, nullptr, nullptr},
    {d_button_proc, 210, 520, 125, 16, 212, 0, 0, D_EXIT, 0, 0, (void *)"  OK  ", nullptr, nullptr},
    {d_button_proc, 210, 545, 125, 16, 212, 0, 0, D_EXIT, 0, 0, (void *)"Cancel", nullptr, nullptr},
    {d_text_proc, 210, 440, 280, 10, 158, 24, 0, 0, 0, 0, (void *)"   Please specify your     ", nullptr, nullptr},
    {d_text_proc, 210, 450, 280, 10, 158, 24, 0, 0, 0, 0, (void *)"     keyboard layout!      ", nullptr, nullptr},
    {d_text_proc, 210, 470, 280, 10, 158, 24, 0, 0, 0, 0, (void *)">>>  After that PULMO   <<<", nullptr, nullptr},
    {d_text_proc, 210, 480, 280, 10, 158, 24, 0, 0, 0, 0, (void *)">>> has to be restarted <<<", nullptr, nullptr},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
};
static_assert(sizeof KeyboardDialog / sizeof KeyboardDialog[0] == 8);

void WaitForButtonsUp() {
  while (PlatformMouseB()) {
    PlatformPoll();
    PlatformIdle();
  }
}

// Shows the picture in its own colours.
void ShowPicture() {
  PlatformAcquireScreen();
  PALETTE now;
  PlatformGetPalette(now);
  for (int i = 0; i < 256; i++) {
    PaletteCopy[i][0] = now[i].r;
    PaletteCopy[i][1] = now[i].g;
    PaletteCopy[i][2] = now[i].b;
  }
  PlatformSetPaletteRange(black_palette, 0, 255);
  blit(ResourceBitmap("BG_PCX"), Screen, 0, 0, 0, 0, ScreenW, ScreenH);
  LoadPaletteSlice("BG_PAL", SLOT_SELECTION);
  const PaletteSlot &s = PaletteSlots[SLOT_SELECTION];
  for (int i = 0; i < 256; i++) SetEntry(i, s.r[i], s.g[i], s.b[i]);
  set_mouse_sprite(ResourceBitmap("BGPFEIL_PCX"));
  PlatformReleaseScreen();
}

// The layout takes effect at the next start: store it and end the program.
[[noreturn]] void ChooseLayout() {
  PlatformAcquireScreen();
  rectfill(Screen, 10, 390, 450, 590, 1);
  PlatformReleaseScreen();
  KeyboardDialog[0].d1 = L.currentIndex;
  KeyboardDialog[0].d2 = 0;
  PlatformClearKeyBuffer();
  WaitForButtonsUp();
  GuiDialog(KeyboardDialog, -1);
  int chosen = KeyboardDialog[0].d1;
  if (chosen >= 0 && chosen < L.count) set_config_string("system", "keyboard", L.files[chosen]);
  flush_config_file();
  fflush(stdout);
  exit(0);
}
}  // namespace

void SelectRespirator() {
  DetermineLayouts();
  SetResolution(800);
  ShowPicture();
  snprintf(KeyboardButtonText, sizeof KeyboardButtonText, "Keyboard Mapping: %s",
           L.names[L.currentIndex]);
  PlatformClearKeyBuffer();
  Open = true;
  WaitForButtonsUp();
  int ended = GuiDialog(MainDialog, -1);
  if (ended == MAIN_KEYBOARD) ChooseLayout();
  Open = false;
  set_mouse_sprite(nullptr);
  PlatformAcquireScreen();
  PlatformSetPaletteRange(black_palette, 0, 255);
  clear_to_color(Screen, 1);
  PlatformReleaseScreen();
  RespiratorCode = Ventilators[VentilatorChoice()].code;
  LanguageCode = Languages[LanguageChoice()].code;
}

bool SelectionOpen() { return Open; }

int VentilatorChoice() {
  int d1 = MainDialog[MAIN_VENTILATOR].d1;
  return d1 >= 0 && d1 < 3 ? d1 : 0;
}

int LanguageChoice() {
  int d1 = MainDialog[MAIN_LANGUAGE].d1;
  return d1 >= 0 && d1 < 2 ? d1 : 0;
}

// ------------------------------------------------------------ print names
namespace {
const InspectValue SelectionValues[] = {
    {"SelectionOpen", [] { return (double)SelectionOpen(); }, nullptr},
    {"VentilatorChoice", [] { return (double)VentilatorChoice(); }, nullptr},
    {"LanguageChoice", [] { return (double)LanguageChoice(); }, nullptr},
};
INSPECT_TABLE(SelectionValues);
}  // namespace
