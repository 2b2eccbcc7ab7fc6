// The selection screen: the picture BG_PCX in the colours of BG_PAL, the
// main dialog (ventilator, language, keyboard button, Start) and the
// keyboard dialog, run by the library's dialog manager with objects of our
// own that draw in the program's menu font: lists whose chosen entry is a
// bright bar, buttons, labels, and the keyboard dialog on a panel like the
// picture's dialog band. The layouts come from the configurations packed
// in "keyboard.dat" beside the program; the chosen one is stored in the
// trainee's settings.
#include "selection.h"
#include "print_registry.h"
#include "registry.h"

#include <allegro.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs.h"
#include "palette.h"
#include "panel.h"
#include "panel_file.h"
#include "platform.h"
#include "resources.h"
#include "run_state.h"
#include "text_drawing.h"
#include "util.h"

namespace {
// ------------------------------------------------------------ choices
// Language list entries and their codes, in list order (the ventilators'
// come from the registry).
struct Choice {
  const char *text;
  char code;
};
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
} KeyboardLayouts;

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
  if (KeyboardLayouts.count >= MAX_LAYOUTS) KeyboardLayouts.count = MAX_LAYOUTS - 1;
  CopyText(KeyboardLayouts.files[KeyboardLayouts.count], file, LAYOUT_FILE);
  CopyText(KeyboardLayouts.names[KeyboardLayouts.count], name, LAYOUT_NAME);
  KeyboardLayouts.count++;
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
  memcpy(file, KeyboardLayouts.files[i], LAYOUT_FILE);
  memcpy(KeyboardLayouts.files[i], KeyboardLayouts.files[j], LAYOUT_FILE);
  memcpy(KeyboardLayouts.files[j], file, LAYOUT_FILE);
  memcpy(name, KeyboardLayouts.names[i], LAYOUT_NAME);
  memcpy(KeyboardLayouts.names[i], KeyboardLayouts.names[j], LAYOUT_NAME);
  memcpy(KeyboardLayouts.names[j], name, LAYOUT_NAME);
}

// By display name, case-insensitive; equal names keep their order.
void SortLayouts() {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < KeyboardLayouts.count; i++)
      if (strcasecmp(KeyboardLayouts.names[i], KeyboardLayouts.names[i + 1]) > 0) {
        Swap(i, i + 1);
        swapped = true;
      }
  }
}

void DetermineLayouts() {
  const char *configured = get_config_string("system", "keyboard", "");
  CopyText(KeyboardLayouts.current, configured && !AllBlank(configured) ? configured : "us", LAYOUT_FILE);
  if (!KeyboardLayouts.built) {
    KeyboardLayouts.built = true;
    ReadLayouts();
    SortLayouts();
  }
  KeyboardLayouts.currentIndex = -1;
  for (int i = 0; i < KeyboardLayouts.count && KeyboardLayouts.currentIndex < 0; i++)
    if (strcasecmp(KeyboardLayouts.files[i], KeyboardLayouts.current) == 0) KeyboardLayouts.currentIndex = i;
  if (KeyboardLayouts.currentIndex < 0) {
    printf("Warning: current keyboard, (%s), not found in keyboard.dat\n", KeyboardLayouts.current);
    fflush(stdout);
    AddLayout(KeyboardLayouts.current, KeyboardLayouts.current);
    KeyboardLayouts.currentIndex = KeyboardLayouts.count - 1;
  }
}

// ------------------------------------------------------------- objects
// Colours of BG_PAL that the dialogs draw with (fixed entries of the
// picture's palette).
constexpr int COLOUR_DARK = 1;     // panel ground; text on a bright bar
constexpr int COLOUR_FRAME = 126;  // frames, like the dialog band's edge
constexpr int COLOUR_BAR = 158;    // the chosen entry, a pressed button
constexpr int COLOUR_FOCUS = 212;  // the frame of the object with the focus

// List rows, px: the menu font (9 px) with room above and below. The rows
// begin 2 px below the list's top edge.
constexpr int ROW_PX = 12;
constexpr int LIST_MARGIN = 2;

// A list's entries: d->dp is a function (index, size) as for the library's
// lists; d1 the chosen entry, d2 the first row shown.
typedef char *(*ListEntries)(int index, int *size);

int ListSize(DIALOG *d) {
  int n = 0;
  ((ListEntries)d->dp)(-1, &n);
  return n;
}
int ListRows(DIALOG *d) { return (d->h - 2 * LIST_MARGIN) / ROW_PX; }

void Frame(BITMAP *b, DIALOG *d) {
  rect(b, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1,
       d->flags & D_GOTFOCUS ? COLOUR_FOCUS : COLOUR_FRAME);
}

void DrawList(DIALOG *d) {
  BITMAP *b = gui_get_screen();
  int n = ListSize(d), rows = ListRows(d);
  rectfill(b, d->x + 1, d->y + 1, d->x + d->w - 2, d->y + d->h - 2, d->bg);
  Frame(b, d);
  for (int r = 0; r < rows && d->d2 + r < n; r++) {
    int i = d->d2 + r, y = d->y + LIST_MARGIN + r * ROW_PX;
    bool chosen = i == d->d1;
    if (chosen) rectfill(b, d->x + 2, y, d->x + d->w - 3, y + ROW_PX - 1, COLOUR_BAR);
    BITMAP *row = create_sub_bitmap(b, d->x + 2, y, d->w - 4, ROW_PX);
    if (!row) continue;
    TextOutAligned(row, UiFont, 4, (ROW_PX - FontHeight(UiFont)) / 2, chosen ? COLOUR_DARK : d->fg, -1,
                   'p', 'l', 'o', 0, 3, "%s", ((ListEntries)d->dp)(i, nullptr));
    destroy_bitmap(row);
  }
}

// Chooses entry i (clamped) and scrolls it into view; true when it changed.
bool ChooseEntry(DIALOG *d, int i) {
  int n = ListSize(d), rows = ListRows(d);
  if (n <= 0) return false;
  i = i < 0 ? 0 : i >= n ? n - 1 : i;
  int top = d->d2;
  if (i < top) top = i;
  if (i >= top + rows) top = i - rows + 1;
  bool changed = i != d->d1 || top != d->d2;
  d->d1 = i;
  d->d2 = top;
  return changed;
}

int EntryUnderMouse(DIALOG *d) {
  int y = gui_mouse_y() - d->y - LIST_MARGIN;
  return y < 0 ? d->d2 - 1 : d->d2 + y / ROW_PX;
}

int ListProc(int msg, DIALOG *d, int c) {
  switch (msg) {
    case MSG_START:
      ChooseEntry(d, d->d1);
      return D_O_K;
    case MSG_DRAW:
      DrawList(d);
      return D_O_K;
    case MSG_WANTFOCUS:
      return D_WANTFOCUS;
    case MSG_CLICK:
      // The entry under the pointer is chosen at once, however short the
      // click; held, the choice follows the pointer.
      do {
        if (ChooseEntry(d, EntryUnderMouse(d))) object_message(d, MSG_DRAW, 0);
      } while (gui_mouse_b());
      return D_O_K;
    case MSG_DCLICK:
      return (d->flags & D_EXIT) && EntryUnderMouse(d) == d->d1 ? D_CLOSE : D_O_K;
    case MSG_KEY:
      return d->flags & D_EXIT ? D_CLOSE : D_O_K;
    case MSG_WHEEL:
      if (ChooseEntry(d, d->d1 - c)) object_message(d, MSG_DRAW, 0);
      return D_O_K;
    case MSG_CHAR: {
      int to;
      switch (c >> 8) {
        case KEY_UP: to = d->d1 - 1; break;
        case KEY_DOWN: to = d->d1 + 1; break;
        case KEY_HOME: to = 0; break;
        case KEY_END: to = ListSize(d) - 1; break;
        case KEY_PGUP: to = d->d1 - ListRows(d) + 1; break;
        case KEY_PGDN: to = d->d1 + ListRows(d) - 1; break;
        default: return D_O_K;
      }
      if (ChooseEntry(d, to)) object_message(d, MSG_DRAW, 0);
      return D_USED_CHAR;
    }
    default:
      return D_O_K;
  }
}

bool MouseOver(DIALOG *d) {
  int x = gui_mouse_x(), y = gui_mouse_y();
  return x >= d->x && x < d->x + d->w && y >= d->y && y < d->y + d->h;
}

// A button: d->dp its text, fg/bg its colours; pressed it shows the bar.
int ButtonProc(int msg, DIALOG *d, int) {
  switch (msg) {
    case MSG_DRAW: {
      BITMAP *b = gui_get_screen();
      bool pressed = d->flags & D_SELECTED;
      rectfill(b, d->x + 1, d->y + 1, d->x + d->w - 2, d->y + d->h - 2, pressed ? COLOUR_BAR : d->bg);
      Frame(b, d);
      BITMAP *face = create_sub_bitmap(b, d->x, d->y, d->w, d->h);
      if (face) {
        TextOutAligned(face, UiFont, d->w / 2, (d->h - FontHeight(UiFont)) / 2,
                       pressed ? COLOUR_DARK : d->fg, -1, 'p', 'z', 'o', 0, 3, "%s", (const char *)d->dp);
        destroy_bitmap(face);
      }
      return D_O_K;
    }
    case MSG_WANTFOCUS:
      return D_WANTFOCUS;
    case MSG_KEY:
      return d->flags & D_EXIT ? D_CLOSE : D_O_K;
    case MSG_CLICK: {
      // Pressed while the pointer is on it; a release on it (or a click
      // too short to follow) closes the dialog.
      do {
        int now = MouseOver(d) ? D_SELECTED : 0;
        if ((d->flags & D_SELECTED) != now) {
          d->flags ^= D_SELECTED;
          object_message(d, MSG_DRAW, 0);
        }
      } while (gui_mouse_b());
      bool chosen = MouseOver(d);
      if (d->flags & D_SELECTED) {
        d->flags &= ~D_SELECTED;
        object_message(d, MSG_DRAW, 0);
      }
      return chosen && (d->flags & D_EXIT) ? D_CLOSE : D_O_K;
    }
    default:
      return D_O_K;
  }
}

// A line of text, centred in its box, on the panel's ground.
int LabelProc(int msg, DIALOG *d, int) {
  if (msg != MSG_DRAW) return D_O_K;
  BITMAP *b = gui_get_screen();
  rectfill(b, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, d->bg);
  BITMAP *line = create_sub_bitmap(b, d->x, d->y, d->w, d->h);
  if (line) {
    TextOutAligned(line, UiFont, d->w / 2, (d->h - FontHeight(UiFont)) / 2, d->fg, -1, 'p', 'z', 'o',
                   0, 3, "%s", (const char *)d->dp);
    destroy_bitmap(line);
  }
  return D_O_K;
}

// ------------------------------------------------------------- dialogs
char *VentilatorEntry(int index, int *size) {
  if (index < 0) {
    *size = VentilatorCount;
    return nullptr;
  }
  return (char *)VentilatorRegistry[index]->listName;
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
    *size = KeyboardLayouts.count;
    return nullptr;
  }
  return KeyboardLayouts.names[index];
}

char KeyboardButtonText[LAYOUT_NAME + 32];

// The picture's dialog band: x 26..437, y 496..587.
enum { MAIN_VENTILATOR, MAIN_LANGUAGE, MAIN_KEYBOARD, MAIN_START };

// Kept for the whole program: the lists show the last choices again.
DIALOG MainDialog[] = {
    // proc     x    y    w    h   fg   bg  key flags  d1 d2 dp
    {ListProc, 40, 506, 184, VentilatorCount * ROW_PX + 4, 212, 0, 0, D_EXIT, 1, 0, (void *)VentilatorEntry, nullptr, nullptr},
    {ListProc, 240, 506, 184, 2 * ROW_PX + 4, 212, 0, 0, D_EXIT, 1, 0, (void *)LanguageEntry, nullptr, nullptr},
    {ButtonProc, 40, 558, 264, 18, 212, 126, 0, D_EXIT, 0, 0, KeyboardButtonText, nullptr, nullptr},
    {ButtonProc, 320, 558, 104, 18, 212, 0, 0, D_EXIT, 0, 0, (void *)"Start", nullptr, nullptr},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
};
static_assert(sizeof MainDialog / sizeof MainDialog[0] == 5);

// On a panel of its own over the lower left of the picture.
constexpr int PANEL_X = 25, PANEL_Y = 392, PANEL_W = 415, PANEL_H = 198;
constexpr int MAX_LAYOUT_ROWS = 14;  // more layouts scroll
enum { KEYBOARD_LIST, KEYBOARD_OK, KEYBOARD_CANCEL };

DIALOG KeyboardDialog[] = {
    // proc      x    y    w    h   fg   bg  key flags  d1 d2 dp
    {ListProc, 40, 404, 176, MAX_LAYOUT_ROWS * ROW_PX + 4, 212, 0, 0, D_EXIT, 0, 0, (void *)LayoutEntry, nullptr, nullptr},
    {ButtonProc, 236, 530, 188, 18, 212, 126, 0, D_EXIT, 0, 0, (void *)"  OK  ", nullptr, nullptr},
    {ButtonProc, 236, 556, 188, 18, 212, 0, 0, D_EXIT, 0, 0, (void *)"Cancel", nullptr, nullptr},
    {LabelProc, 236, 420, 188, 12, 158, 24, 0, 0, 0, 0, (void *)"   Please specify your     ", nullptr, nullptr},
    {LabelProc, 236, 432, 188, 12, 158, 24, 0, 0, 0, 0, (void *)"     keyboard layout!      ", nullptr, nullptr},
    {LabelProc, 236, 456, 188, 12, 158, 24, 0, 0, 0, 0, (void *)">>>  After that PULMO   <<<", nullptr, nullptr},
    {LabelProc, 236, 468, 188, 12, 158, 24, 0, 0, 0, 0, (void *)">>> has to be restarted <<<", nullptr, nullptr},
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

// The keyboard dialog's ground: a dark panel with the band's edge and
// rounded corners.
void DrawPanel() {
  PlatformAcquireScreen();
  int x2 = PANEL_X + PANEL_W - 1, y2 = PANEL_Y + PANEL_H - 1;
  rectfill(Screen, PANEL_X + 1, PANEL_Y + 1, x2 - 1, y2 - 1, COLOUR_DARK);
  hline(Screen, PANEL_X + 3, PANEL_Y, x2 - 3, COLOUR_FRAME);
  hline(Screen, PANEL_X + 3, y2, x2 - 3, COLOUR_FRAME);
  vline(Screen, PANEL_X, PANEL_Y + 3, y2 - 3, COLOUR_FRAME);
  vline(Screen, x2, PANEL_Y + 3, y2 - 3, COLOUR_FRAME);
  const int corner[][2] = {{1, 2}, {2, 1}};  // the rounding, from each corner inwards
  for (const auto &k : corner) {
    putpixel(Screen, PANEL_X + k[0], PANEL_Y + k[1], COLOUR_FRAME);
    putpixel(Screen, x2 - k[0], PANEL_Y + k[1], COLOUR_FRAME);
    putpixel(Screen, PANEL_X + k[0], y2 - k[1], COLOUR_FRAME);
    putpixel(Screen, x2 - k[0], y2 - k[1], COLOUR_FRAME);
  }
  PlatformReleaseScreen();
}

// Stores the chosen layout in the trainee's settings; it takes effect at
// the next start, so the program ends. Cancel (or Esc) returns to the
// selection screen and stores nothing.
void ChooseLayout() {
  DrawPanel();
  int rows = KeyboardLayouts.count < MAX_LAYOUT_ROWS ? KeyboardLayouts.count : MAX_LAYOUT_ROWS;
  KeyboardDialog[KEYBOARD_LIST].h = (rows > 0 ? rows : 1) * ROW_PX + 2 * LIST_MARGIN;
  KeyboardDialog[KEYBOARD_LIST].d1 = KeyboardLayouts.currentIndex;
  KeyboardDialog[KEYBOARD_LIST].d2 = 0;
  PlatformClearKeyBuffer();
  WaitForButtonsUp();
  int ended = GuiDialog(KeyboardDialog, -1);
  if (ended != KEYBOARD_OK && ended != KEYBOARD_LIST) return;
  int chosen = KeyboardDialog[KEYBOARD_LIST].d1;
  if (chosen >= 0 && chosen < KeyboardLayouts.count) set_config_string("system", "keyboard", KeyboardLayouts.files[chosen]);
  if (!PlatformSaveSettings())
    fprintf(stderr, "Could not store the keyboard layout in %s\n",
            *PlatformSettingsFile() ? PlatformSettingsFile() : "a settings folder (no home folder)");
  fflush(stdout);
  exit(0);
}
}  // namespace

void SelectVentilator() {
  DetermineLayouts();
  SetResolution(800);
  ShowPicture();
  if (!UiFont.widths) SelectUiFont();
  snprintf(KeyboardButtonText, sizeof KeyboardButtonText, "Keyboard Mapping: %s",
           KeyboardLayouts.names[KeyboardLayouts.currentIndex]);
  Open = true;
  for (;;) {
    PlatformClearKeyBuffer();
    WaitForButtonsUp();
    if (GuiDialog(MainDialog, -1) != MAIN_KEYBOARD) break;
    ChooseLayout();  // returns when cancelled: the picture again, unchanged
    PlatformAcquireScreen();
    blit(ResourceBitmap("BG_PCX"), Screen, 0, 0, 0, 0, ScreenW, ScreenH);
    PlatformReleaseScreen();
  }
  Open = false;
  set_mouse_sprite(nullptr);
  PlatformAcquireScreen();
  PlatformSetPaletteRange(black_palette, 0, 255);
  clear_to_color(Screen, 1);
  PlatformReleaseScreen();
  VentilatorCode = VentilatorRegistry[VentilatorChoice()]->code;
  LanguageCode = Languages[LanguageChoice()].code;
}

bool SelectionOpen() { return Open; }

int VentilatorChoice() {
  int d1 = MainDialog[MAIN_VENTILATOR].d1;
  return d1 >= 0 && d1 < VentilatorCount ? d1 : 0;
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
    {"KeyboardLayout", nullptr, [] { return (const char *)KeyboardLayouts.current; }},
};
INSPECT_TABLE(SelectionValues);
}  // namespace
