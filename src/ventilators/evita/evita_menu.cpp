// EVITA-2 screen menus: the menu-file reader, the set values and the menu
// engine. A menu is the run of records from its m record to the next one;
// the cursor counts only the selectable records (z r s j k l v). Jump items
// push the menu they leave onto a small back-stack, back items pop it, and
// the back item of a top menu hands the screen back to the curve page.

#include "evita_menu.h"

#include <allegro.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "evita_screen.h"
#include "elements.h"
#include "print_registry.h"
#include "font_styles.h"
#include "cursor.h"
#include "panel.h"
#include "resources.h"
#include "language_lines.h"
#include "timing.h"

namespace evita {

namespace {

// The set values: default, minimum, maximum, step, current, display width
// and decimals. Values 9-11 are derived by the program and only shown.
const MenuValue ValueDefaults[] = {
    {10, 1, 35, 1, 10, 2, 0},       // 0 sigh, intermittent PEEP, mbar
    {5, 1, 15, 1, 5, 2, 0},         // 1 flow trigger, l/min
    {30, 5, 120, 1, 30, 3, 0},      // 2 tachypnoea monitoring, frequency /min
    {180, 15, 600, 5, 180, 5, 0},   // 3 tachypnoea monitoring, alarm time s (m:ss)
    {30, 15, 60, 1, 30, 2, 0},      // 4 apnoea time, s
    {15, 0, 80, 1, 15, 2, 0},       // 5 BIPAP-APRV P high, mbar
    {4, 0, 35, 1, 4, 2, 0},         // 6 BIPAP-APRV P low, mbar
    {2, 0.2, 60, 0.2, 2, 4, 1},     // 7 BIPAP-APRV T high, s
    {4, 0.2, 60, 0.2, 4, 4, 1},     // 8 BIPAP-APRV T low, s
    {10, 0, 99, 0.1, 10, 4, 1},     // 9 BIPAP-APRV frequency /min, derived
    {2, 0.1, 10, 0.1, 2, 4, 1},     // 10 BIPAP-APRV I:E as 1:x, derived
    {4, 0, 80, 0.1, 4, 5, 2},       // 11 VT x fIMV l/min, derived
};
static_assert(sizeof ValueDefaults / sizeof ValueDefaults[0] == MENU_VALUE_COUNT);

// Menu opened by each mode group (PreviewGroup 1-8): the status menus and,
// for Key_Main_page, the main menu.
const int StatusMenu[] = {-1, 13, 14, 15, 16, 17, 18, 19, 0};
static_assert(sizeof StatusMenu / sizeof StatusMenu[0] == GROUP_MAIN_PAGE + 1);

constexpr unsigned char JUMP_MARK = 0xFE;
constexpr unsigned char BLANK_MARK = 0x7F;
constexpr unsigned char SEPARATOR = 0xDC;
constexpr float MENU_TIMEOUT = 30;     // s of real time without a menu action
constexpr float REPEAT_DELAY = 2;      // s a key is held before it repeats
constexpr float REPEAT_INTERVAL = 0.25f;

bool Selectable(char kind) { return kind && std::strchr("zrsjklv", kind); }

// ------------------------------------------------------------------ reader

struct Reader {
  const char *object;
  int line;
  std::vector<std::string> *messages;
  void Say(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    if (!messages) return;
    char text[200];
    int n = snprintf(text, sizeof text, "menu %s line %i: ", object, line);
    va_list args;
    va_start(args, format);
    vsnprintf(text + n, sizeof text - n, format, args);
    va_end(args);
    messages->push_back(text);
  }
};

// Range of the number field of each kind: switch, group or value number,
// bar length, menu number.
bool NumberInRange(Reader &r, char kind, int number, int extra) {
  switch (kind) {
    case 'j': case 's':
      if (number >= 0 && number < RADIO_MODES) return true;
      r.Say("switch %i outside 0-%i: record refused", number, RADIO_MODES - 1);
      return false;
    case 'l': case 'r':
      if (number >= 0 && number < MENU_FLAG_COUNT) return true;
      r.Say("radio group %i outside 0-%i: record refused", number, MENU_FLAG_COUNT - 1);
      return false;
    case 'v': case 'w':
      if (number >= 0 && number < MENU_VALUE_COUNT) return true;
      r.Say("value %i outside 0-%i: record refused", number, MENU_VALUE_COUNT - 1);
      return false;
    case 'b':
      if (number < 2 || number > MENU_COLUMNS * MENU_COLUMN_WIDTH) {
        r.Say("bar length %i outside 2-%i: record refused", number, MENU_COLUMNS * MENU_COLUMN_WIDTH);
        return false;
      }
      if (extra < 0 || extra >= MENU_VALUE_COUNT) {
        r.Say("value %i outside 0-%i: record refused", extra, MENU_VALUE_COUNT - 1);
        return false;
      }
      return true;
    case 'm':
      if (number >= 0) return true;
      r.Say("menu number %i is negative: record refused", number);
      return false;
  }
  return true;
}

// The text of an item: the value link prefix "<n>" or "<nn>" taken off,
// blank marks turned into blanks, cut to the item's text field.
void SetItemText(Reader &r, MenuItem &item, const char *word) {
  item.link = -1;
  const char *p = word;
  if (p[0] == '<') {
    bool one = p[1] >= '0' && p[1] <= '9' && p[2] == '>';
    bool two = p[1] >= '0' && p[1] <= '9' && p[2] >= '0' && p[2] <= '9' && p[3] == '>';
    if (one) item.link = p[1] - '0', p += 3;
    else if (two) item.link = (p[1] - '0') * 10 + (p[2] - '0'), p += 4;
    else r.Say("\"%.20s\" begins with '<' but has no value link \"<n>\": taken as text", word);
  }
  size_t n = strlen(p);
  if (n > MENU_TEXT - 1) {
    r.Say("text of %zu bytes cut to %i", n, MENU_TEXT - 1);
    n = MENU_TEXT - 1;
  }
  memcpy(item.text, p, n);
  item.text[n] = 0;
  for (char *c = item.text; *c; c++)
    if ((unsigned char)*c == BLANK_MARK) *c = ' ';
}

// One record line into item; false when the record is refused.
bool ParseRecord(Reader &r, const char *line, MenuItem &item, int &radio) {
  char kind = line[0];
  char word[MENU_LINE] = "";
  int column = 0, row = 0, number = 0, extra = 0, n = 0;
  item = MenuItem{};
  item.kind = kind;
  item.ordinal = 0;
  switch (kind) {
    case 'm': case 'j': case 'l': case 'r': case 's':
      n = sscanf(line, "%*c %i %i %119s %i", &column, &row, word, &number);
      if (n < 4) { r.Say("'%c' record needs column, row, text and number: refused", kind); return false; }
      break;
    case 't': case 'z': case 'k':
      n = sscanf(line, "%*c %i %i %119s", &column, &row, word);
      if (n < 3) { r.Say("'%c' record needs column, row and text: refused", kind); return false; }
      break;
    case 'v': case 'w':
      n = sscanf(line, "%*c %i %i %i", &column, &row, &number);
      if (n < 3) { r.Say("'%c' record needs column, row and value number: refused", kind); return false; }
      break;
    case 'b':
      n = sscanf(line, "%*c %i %i %i %i", &column, &row, &number, &extra);
      if (n < 4) { r.Say("'b' record needs column, row, length and value number: refused"); return false; }
      break;
    case 'n': case 'a':
      n = sscanf(line, "%*c %119s", word);
      if (n < 1) { r.Say("'%c' record needs a text: refused", kind); return false; }
      SetItemText(r, item, word);
      return true;
  }
  if (column < 0 || column >= MENU_COLUMNS || row < 0 || row > MENU_MAX_ROW) {
    r.Say("position %i,%i outside columns 0-%i, rows 0-%i: record refused", column, row,
          MENU_COLUMNS - 1, MENU_MAX_ROW);
    return false;
  }
  if (!NumberInRange(r, kind, number, extra)) return false;
  item.column = column;
  item.row = row;
  item.number = number;
  item.link = -1;
  if (kind == 'm') radio = -1;
  if (kind == 'l' || kind == 'r') item.ordinal = ++radio;
  if (kind == 's') item.ordinal = -1;
  if (kind == 'b') item.ordinal = extra;
  if (word[0]) SetItemText(r, item, word);
  return true;
}

// Menu records whose title is name, the jump mark ignored; -1 if none.
int FindMenuByName(const char *name) {
  char wanted[MENU_TEXT];
  snprintf(wanted, sizeof wanted, "%s", name);
  size_t n = strlen(wanted);
  if (n > 0 && (unsigned char)wanted[n - 1] == JUMP_MARK) wanted[n - 1] = 0;
  int found = -1;
  for (int i = 0; i < State.MenuItemCount; i++)
    if (State.MenuItems[i].kind == 'm' && strcmp(State.MenuItems[i].text, wanted) == 0) found = i;
  return found;
}

void ResetMenuSettings() {
  for (int &f : State.MenuFlags) f = 0;
  State.MenuFlags[FLAG_FLOW_TRIGGER] = 1;
  double vtFimv = State.MenuValues[VALUE_VT_FIMV].Current;
  for (int i = 0; i < MENU_VALUE_COUNT; i++) State.MenuValues[i] = ValueDefaults[i];
  // The derived VT x fIMV is recomputed on a menu page; until then it keeps
  // what it showed (its default before the first reset).
  if (vtFimv > 0) State.MenuValues[VALUE_VT_FIMV].Current = vtFimv;
}

// The derived APRV values from T high and T low.
void DeriveAprvValues() {
  MenuValue *v = State.MenuValues;
  double high = v[VALUE_T_HIGH].Current, low = v[VALUE_T_LOW].Current;
  v[VALUE_APRV_IE].Current = low / high;
  v[VALUE_APRV_FREQUENCY].Current = 60 / (low + high);
}

// ------------------------------------------------------------------ layout

int PixelY(int row) { return row * State.RowHeight + State.RowOffset; }

void LayOut() {
  State.MenuEnd = State.MenuItemCount;
  int highest = 0;
  State.SelectableCount = 0;
  if (State.MenuFirst >= 0) {
    for (int i = State.MenuFirst + 1; i < State.MenuItemCount; i++)
      if (State.MenuItems[i].kind == 'm') {
        State.MenuEnd = i;
        break;
      }
    for (int i = State.MenuFirst; i < State.MenuEnd; i++) {
      highest = std::max(highest, State.MenuItems[i].row);
      if (Selectable(State.MenuItems[i].kind)) State.SelectableCount++;
    }
  } else {
    State.MenuEnd = -1;
  }
  State.MenuRows = highest + 1;
  State.RowHeight = 14;
  State.RowOffset = -18;  // row 3 at y 24
  BITMAP *screen = EvitaScreenBitmap();
  int height = screen ? screen->h : 170;
  if (highest > 11) {
    // Squeeze the rows so that row 3 stays at y 24 and the last row ends
    // on the screen (highest row 15 on 170 px: 11 px a row).
    State.RowHeight = (height - 24) / (highest - 2);
    State.RowOffset = 24 - 3 * State.RowHeight;
  }
  if (State.MenuCursor < 0 || State.MenuCursor >= std::max(State.SelectableCount, 1)) State.MenuCursor = 0;
  State.EditMode = false;
  if (screen) {
    HideCursorOver(screen);
    clear_to_color(screen, SCREEN_BACKGROUND);
    EndCursorHide();
  }
  for (auto &line : State.StatusLinesShown) line[0] = 1;  // redraw whatever they held
  StatusLines(true);
  DrawMenu(0);
  State.ShownPreviewGroup = State.PreviewGroup;
  State.ShownScreenCurve = State.ScreenCurve;
  State.ShownCurvesPage = State.CurvesPage;
}

void Print(BITMAP *b, int x, int y, bool inverted, const char *text) {
  PrintStyled(b, x, y, inverted ? STYLE_SCREEN_INVERTED : STYLE_SCREEN, "%s", text);
}

void DrawBar(BITMAP *b, const MenuItem &item, int x, int y) {
  const MenuValue &v = State.MenuValues[item.ordinal];
  int length = item.number;
  rect(b, x, y + 2, x + length, y + 7, SCREEN_FOREGROUND);
  double span = v.Maximum - v.Minimum;
  int n = span > 0 ? (int)((v.Current - v.Minimum) * (length - 1) / span) : 0;
  n = std::clamp(n, 0, length - 1);
  if (n > 0) rectfill(b, x + 1, y + 3, x + n, y + 6, SCREEN_FOREGROUND);
  if (n + 1 <= length - 1) rectfill(b, x + n + 1, y + 3, x + length - 1, y + 6, SCREEN_BACKGROUND);
}

void FormatValue(char *text, int n, int number) {
  const MenuValue &v = State.MenuValues[number];
  if (number == VALUE_TACHY_TIME) {
    int seconds = (int)v.Current;
    snprintf(text, n, "%2i:%02i", seconds / 60, seconds % 60);
  } else {
    snprintf(text, n, "%*.*f", v.Width, v.Decimals, v.Current);
    // The language's decimal sign, as on the scales beside the bars.
    for (char *c = text; *c; c++)
      if (*c == '.') *c = DecimalSeparator;
  }
}

void DrawItem(BITMAP *b, const MenuItem &item, bool lit) {
  int x = item.column * MENU_COLUMN_WIDTH, y = PixelY(item.row);
  if (item.kind == 'b') {
    DrawBar(b, item, x, y);
    return;
  }
  vline(b, x - 1, y, y + 8, lit ? SCREEN_FOREGROUND : SCREEN_BACKGROUND);
  char text[MENU_TEXT + 8];
  switch (item.kind) {
    case 'j': case 's': case 'l': case 'r': {
      bool on = item.kind == 'j' || item.kind == 's' ? State.MenuFlags[item.number] != 0
                                                     : State.MenuFlags[item.number] == item.ordinal;
      Print(b, 0, y, false, on ? "\xB2\xB3" : "\xB0\xB3");
      Print(b, x, y, lit, item.text);
      break;
    }
    case 'v': case 'w':
      FormatValue(text, sizeof text, item.number);
      Print(b, x, y, lit, text);
      break;
    default:
      Print(b, x, y, lit, item.text);
  }
}

// Pushes the shown menu and its cursor; a full stack forgets its oldest
// entry, so that deep nesting never writes past it.
void PushBack() {
  if (State.BackDepth < 0) State.BackDepth = 0;
  if (State.BackDepth >= BACK_STACK) {
    std::memmove(State.BackStack, State.BackStack + 1, (BACK_STACK - 1) * sizeof State.BackStack[0]);
    State.BackDepth = BACK_STACK - 1;
  }
  State.BackStack[State.BackDepth++] = {State.MenuCursor, State.MenuFirst};
}
}  // namespace

// ------------------------------------------------------------------ public

int ParseMenuBuffer(const unsigned char *bytes, int size, const char *object,
                    std::vector<std::string> *messages) {
  Reader r{object, 0, messages};
  State.MenuItemCount = 0;
  int radio = 0;
  bool full = false;
  for (int at = 0; at < size;) {
    r.line++;
    int end = at;
    while (end < size && bytes[end] != '\n') end++;
    char line[MENU_LINE];
    int n = 0, content = 0;
    for (int i = at; i < end && bytes[i] != 0; i++) {  // a zero byte ends the line
      if (bytes[i] == '\r') continue;
      if (n < MENU_LINE - 1) line[n++] = (char)bytes[i];
      content++;
    }
    line[n] = 0;
    at = end + 1;
    if (n == 0 || !std::strchr("mtzkjlrsvwbna", line[0])) continue;
    if (content > n) r.Say("line of %i bytes cut to %i", content, MENU_LINE - 1);
    if (State.MenuItemCount >= MENU_ITEMS) {
      if (!full) r.Say("more than %i records: this and every later record refused", MENU_ITEMS);
      full = true;
      continue;
    }
    if (ParseRecord(r, line, State.MenuItems[State.MenuItemCount], radio)) State.MenuItemCount++;
  }
  // Jump items must name a menu of the file.
  for (int i = 0; i < State.MenuItemCount; i++) {
    const MenuItem &item = State.MenuItems[i];
    if (std::strchr("jkl", item.kind) && FindMenuByName(item.text) < 0 && messages) {
      char text[200];
      snprintf(text, sizeof text, "menu %s: jump item \"%s\" names no menu", object, item.text);
      messages->push_back(text);
    }
  }
  ResetMenuSettings();
  State.MenuFirst = -1;
  for (int i = 0; i < State.MenuItemCount && State.MenuFirst < 0; i++)
    if (State.MenuItems[i].kind == 'm') State.MenuFirst = i;
  State.MenuEnd = State.MenuFirst;
  State.MenuCursor = 0;
  State.BackDepth = 0;
  State.SelectableCount = 0;
  State.EditMode = false;
  return State.MenuItemCount;
}

void LoadMenuFile(const char *object) {
  int size = 0;
  const unsigned char *bytes = ResourceData(object, &size);
  std::vector<std::string> messages;
  ParseMenuBuffer(bytes, size, object, &messages);
  for (const std::string &m : messages) fprintf(stderr, "%s\n", m.c_str());
}

BITMAP *EvitaScreenBitmap() {
  return MAIN_SCREEN < ElementCount ? ElementTable[MAIN_SCREEN].area : nullptr;
}

int FindMenu(int number) {
  for (int i = 0; i < State.MenuItemCount; i++)
    if (State.MenuItems[i].kind == 'm' && State.MenuItems[i].number == number) return i;
  return -1;
}

int ShownMenuNumber() {
  return State.MenuFirst >= 0 && State.MenuFirst < State.MenuItemCount ? State.MenuItems[State.MenuFirst].number : -1;
}

void OpenMenuByNumber(int number, int cursor) {
  State.MenuCursor = cursor;
  // The last menu of that number, as a later menu of the file overrides.
  for (int i = 0; i < State.MenuItemCount; i++)
    if (State.MenuItems[i].kind == 'm' && State.MenuItems[i].number == number) State.MenuFirst = i;
  State.BackDepth = 0;
  LayOut();
}

void OpenMenuByName(const char *name, int cursor) {
  State.MenuLastActivity = RealTime();
  State.MenuCursor = cursor;
  int found = FindMenuByName(name);
  if (found >= 0) State.MenuFirst = found;
  LayOut();
}

int CursorItem() {
  if (State.MenuFirst < 0) return -1;
  int j = 0;
  for (int i = State.MenuFirst; i < State.MenuEnd; i++) {
    if (!Selectable(State.MenuItems[i].kind)) continue;
    if (j++ == State.MenuCursor) return i;
  }
  return -1;
}

void DrawMenu(int direction) {
  if (State.SelectableCount != 0) {
    if (direction == 1) State.MenuCursor = (State.MenuCursor + 1) % State.SelectableCount;
    if (direction == -1) State.MenuCursor = (State.MenuCursor + State.SelectableCount - 1) % State.SelectableCount;
  }
  BITMAP *b = EvitaScreenBitmap();
  if (!b || State.MenuFirst < 0) return;
  HideCursorOver(b);
  char separator[MENU_COLUMNS + 1];
  memset(separator, SEPARATOR, MENU_COLUMNS);
  separator[MENU_COLUMNS] = 0;
  Print(b, 0, PixelY(3), false, separator);
  int cursorItem = CursorItem();
  int linked = cursorItem >= 0 && State.MenuItems[cursorItem].kind == 'v' ? State.MenuItems[cursorItem].number : -1;
  for (int i = State.MenuFirst; i < State.MenuEnd; i++) {
    const MenuItem &item = State.MenuItems[i];
    // The title and the line under it are never lit by the cursor, but a
    // back item right under the title is.
    bool atCursor = i == cursorItem && (i >= State.MenuFirst + 2 || item.kind == 'z');
    bool lit = atCursor || (State.EditMode && linked >= 0 && item.link == linked);
    DrawItem(b, item, lit);
  }
  EndCursorHide();
}

void MenuKey(int action) {
  State.MenuLastActivity = RealTime();
  if (action != 0 && !State.EditMode) {
    DrawMenu(action);
    return;
  }
  int i = CursorItem();
  if (i < 0) return;
  const MenuItem item = State.MenuItems[i];  // a copy: opening a menu moves on
  switch (item.kind) {
    case 'l':
      State.MenuFlags[item.number] = item.ordinal;
      [[fallthrough]];
    case 'j': case 'k':
      PushBack();
      OpenMenuByName(item.text, 0);
      break;
    case 'r':
      State.MenuFlags[item.number] = item.ordinal;
      DrawMenu(0);
      break;
    case 's':
      State.MenuFlags[item.number] = 1 - (State.MenuFlags[item.number] != 0);
      DrawMenu(0);
      break;
    case 'v': {
      MenuValue &v = State.MenuValues[item.number];
      if (action == 0) State.EditMode = !State.EditMode;
      // Key_Menu_down lowers the value, Key_Menu_up raises it.
      if (action == 1) v.Current = std::max(v.Current - v.Step, v.Minimum);
      if (action == -1) v.Current = std::min(v.Current + v.Step, v.Maximum);
      if (action != 0) DeriveAprvValues();
      DrawMenu(0);
      break;
    }
    case 'z':
      State.BackDepth = std::max(State.BackDepth - 1, -1);
      if (State.BackDepth >= 0) {
        const BackEntry e = State.BackStack[State.BackDepth];
        State.MenuLastActivity = RealTime();
        State.MenuCursor = e.cursor;
        if (e.menuStart >= 0 && e.menuStart < State.MenuItemCount) State.MenuFirst = e.menuStart;
        LayOut();
      }
      break;
  }
}

bool KeyRepeat(int key) {
  if (GetPrecision(key) != 0 && GetValue(key) != 0) return true;  // the frame of the press
  float held = TimeSincePressed(key);
  if (held < 0) return false;
  if (held <= REPEAT_DELAY) {
    State.RepeatTime = 0;
    return false;
  }
  if ((int)(held / REPEAT_INTERVAL) != (int)(State.RepeatTime / REPEAT_INTERVAL)) {
    State.RepeatTime = held;
    return true;
  }
  return false;
}

void MenuPageStep() {
  if (State.CurvesPage) {
    State.MenuLastActivity = RealTime();
    return;
  }
  // The status menu of a newly previewed group (step 7 of the frame).
  if (State.PreviewGroup >= 1 && State.PreviewGroup <= GROUP_MAIN_PAGE &&
      (State.PreviewGroup != State.ShownPreviewGroup || State.ShownCurvesPage != State.CurvesPage))
    OpenMenuByNumber(StatusMenu[State.PreviewGroup], 0);
  if (KeyRepeat(KEY_MENU_UP)) MenuKey(-1);
  if (KeyRepeat(KEY_MENU_DOWN)) MenuKey(1);
  if (GetPrecision(KEY_MENU_ENTER) != 0 && GetValue(KEY_MENU_ENTER) != 0) MenuKey(0);
  MenuValue *v = State.MenuValues;
  State.PatientType = State.MenuFlags[RADIO_PATIENTS];
  State.FlowTriggerLevel = (int)v[VALUE_FLOW_TRIGGER].Current * State.MenuFlags[FLAG_FLOW_TRIGGER];
  DeriveAprvValues();
  v[VALUE_VT_FIMV].Current = State.TidalVolumeSet * State.ImvFrequency;
  if (v[VALUE_P_LOW].Current >= v[VALUE_P_HIGH].Current) v[VALUE_P_LOW].Current = v[VALUE_P_HIGH].Current;
  if (RealTime() > State.MenuLastActivity + MENU_TIMEOUT) State.CurvesPage = true;
}

}  // namespace evita

// ------------------------------------------------------------ print names
namespace evita {
namespace {
// The shown menu as its title text, the item at the cursor as its text.
const char *MenuTitle() {
  return State.MenuFirst >= 0 && State.MenuFirst < State.MenuItemCount ? State.MenuItems[State.MenuFirst].text : "";
}
const char *CursorText() {
  static char text[MENU_TEXT + 16];
  int i = CursorItem();
  if (i < 0) return "";
  const MenuItem &item = State.MenuItems[i];
  if (item.kind == 'v') snprintf(text, sizeof text, "value %i", item.number);
  else snprintf(text, sizeof text, "%s", item.text);
  return text;
}
#define FLAG(n) [] { return (double)State.MenuFlags[n]; }
#define VALUE(n) [] { return State.MenuValues[n].Current; }
const InspectValue MenuValuesInspect[] = {
    {"Evita.Menu", [] { return (double)ShownMenuNumber(); }, nullptr},
    {"Evita.MenuTitle", nullptr, MenuTitle},
    {"Evita.MenuCursor", [] { return (double)State.MenuCursor; }, nullptr},
    {"Evita.MenuCursorItem", nullptr, CursorText},
    {"Evita.SelectableCount", [] { return (double)State.SelectableCount; }, nullptr},
    {"Evita.EditMode", [] { return (double)State.EditMode; }, nullptr},
    {"Evita.BackDepth", [] { return (double)State.BackDepth; }, nullptr},
    {"Evita.RowHeight", [] { return (double)State.RowHeight; }, nullptr},
    {"Evita.RowOffset", [] { return (double)State.RowOffset; }, nullptr},
    {"Evita.MenuItemCount", [] { return (double)State.MenuItemCount; }, nullptr},
    {"Evita.Flag.ApnoeaVent", FLAG(FLAG_APNOEA_VENT), nullptr},
    {"Evita.Flag.FlowTrigger", FLAG(FLAG_FLOW_TRIGGER), nullptr},
    {"Evita.Flag.Tachypnoea", FLAG(FLAG_TACHYPNOEA), nullptr},
    {"Evita.Flag.IntrinsicPeep", FLAG(FLAG_INTRINSIC_PEEP), nullptr},
    {"Evita.Flag.Occlusion", FLAG(FLAG_OCCLUSION), nullptr},
    {"Evita.Flag.Sigh", FLAG(FLAG_SIGH), nullptr},
    {"Evita.Flag.TriggerIppv", FLAG(FLAG_TRIGGER_IPPV), nullptr},
    {"Evita.Flag.VolumeMonitoring", FLAG(FLAG_VOLUME_MONITORING), nullptr},
    {"Evita.Radio.Modes", FLAG(RADIO_MODES), nullptr},
    {"Evita.Radio.Ilv", FLAG(RADIO_ILV), nullptr},
    {"Evita.Radio.Patients", FLAG(RADIO_PATIENTS), nullptr},
    {"Evita.Value.SighPeep", VALUE(VALUE_SIGH_PEEP), nullptr},
    {"Evita.Value.FlowTrigger", VALUE(VALUE_FLOW_TRIGGER), nullptr},
    {"Evita.Value.TachyFrequency", VALUE(VALUE_TACHY_FREQUENCY), nullptr},
    {"Evita.Value.TachyTime", VALUE(VALUE_TACHY_TIME), nullptr},
    {"Evita.Value.ApnoeaTime", VALUE(VALUE_APNOEA_TIME), nullptr},
    {"Evita.Value.PHigh", VALUE(VALUE_P_HIGH), nullptr},
    {"Evita.Value.PLow", VALUE(VALUE_P_LOW), nullptr},
    {"Evita.Value.THigh", VALUE(VALUE_T_HIGH), nullptr},
    {"Evita.Value.TLow", VALUE(VALUE_T_LOW), nullptr},
    {"Evita.Value.AprvFrequency", VALUE(VALUE_APRV_FREQUENCY), nullptr},
    {"Evita.Value.AprvIE", VALUE(VALUE_APRV_IE), nullptr},
    {"Evita.Value.VtFimv", VALUE(VALUE_VT_FIMV), nullptr},
};
#undef FLAG
#undef VALUE
INSPECT_TABLE(MenuValuesInspect);
}  // namespace
}  // namespace evita
