// The info line. The text comes from the element under the mouse: the
// teaching text's own elements (text window, history buttons, live fields
// and links) say what they do or hold; panel elements show their setting
// in physical units by the readout kind their panel file gives them.
#include "info_line.h"
#include "print_registry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "elements.h"
#include "lung.h"
#include "font_styles.h"
#include "cursor.h"
#include "panel.h"
#include "platform.h"
#include "language_lines.h"
#include "timing.h"

float (*SettingSlot)(int element) = nullptr;
int (*InfoTextPage)() = nullptr;
const char *(*InfoPeekBack)() = nullptr;
const char *(*InfoPeekForward)() = nullptr;

namespace {
constexpr int INFO_TEXT = 200;   // bytes of an info text, terminator included
constexpr int INFO_STYLE = 11;   // panel font style of the info line
constexpr int LINE_OFF = 27, LINE_ON = 28;
constexpr int LINE_PAGE_DOWN = 33, LINE_PAGE_UP = 34;
constexpr int LINE_RESUSCITATION = 137;
constexpr int LINE_TUBE_NAMES = 138, TUBE_NAMES = 20;
constexpr int LINE_TUBING_NAMES = 158, TUBING_NAMES = 3;
constexpr int BUTTON_BACKWARD = 5, BUTTON_FORWARD = 6;  // places in the button strip

char LastInfoText[INFO_TEXT];
bool LastInfoValid = false;

// How a panel element's readout kind shows its setting.
enum ReadoutForm { NAME_ONLY, ON_OFF, NUMBER, RATIO, RAW };
struct Readout {
  ReadoutForm form;
  const char *format;  // name, value, unit
  int unitLine;        // language line of the unit, 0 for none
};
const Readout Readouts[] = {
    {NAME_ONLY, "%s", 0},          // 0 name only
    {ON_OFF, "%s: %s", 0},         // 1 key or switch
    {NUMBER, "%s: %1.0f %s", 134}, // 2 Perc.
    {NUMBER, "%s: %1.2f %s", 124}, // 3 l/min
    {NUMBER, "%s: %1.1f %s", 120}, // 4 /min
    {RATIO, "", 0},                // 5 I:E ratio
    {NUMBER, "%s: %1.2f %s", 117}, // 6 sec
    {NUMBER, "%s: %1.2f %s", 127}, // 7 l
    {NUMBER, "%s: %1.1f %s", 122}, // 8 mbar
    {RAW, "%s: %f", 0},            // 9 plain number
    {RAW, "%s: %f", 0},            // 10 plain number
    {NUMBER, "%s: %1.2f %s", 123}, // 11 l/sec
    {NUMBER, "%s: %1.2f %s", 128}, // 12 ml
    {NUMBER, "%s: %3.0f %s", 136}, // 13 (ml/s)/mbar
};
constexpr int READOUT_KINDS = 14;
static_assert(sizeof Readouts / sizeof Readouts[0] == READOUT_KINDS);

// Catalogue name of a value <= 0: entry trunc(-v) of a list of lines, kept
// inside the list for values beyond the parameter's range.
const char *CatalogueName(int firstLine, int count, float v) {
  int entry = (int)(-v);
  if (entry < 0) entry = 0;
  if (entry >= count) entry = count - 1;
  return LanguageLine(firstLine + entry);
}

// A live field or link of the teaching text.
void LinkText(const PanelElement &e, char *text, size_t size) {
  int p = e.style;
  if (p < 0 || p >= PARAMETER_COUNT) {
    snprintf(text, size, "%s", e.name);
    return;
  }
  const PatientParameter &par = PatientParameters[p];
  float v = par.value;
  if (!strcmp(par.unit, "1") || !strcmp(par.unit, "8"))
    snprintf(text, size, "%s: %s", e.name, LanguageLine((int)v == 0 ? LINE_OFF : LINE_ON));
  else if (p == ParTubeResistance && v <= 0)
    snprintf(text, size, "%s: %s", e.name, CatalogueName(LINE_TUBE_NAMES, TUBE_NAMES, v));
  else if (p == ParTubingCompliance && v <= 0)
    snprintf(text, size, "%s: %s", e.name, CatalogueName(LINE_TUBING_NAMES, TUBING_NAMES, v));
  else if (p == ParSpontInspPressure && v <= 0)
    snprintf(text, size, "%s: %s", e.name,
             LanguageLine(v > -1 ? LINE_RESUSCITATION : LINE_RESUSCITATION_2));
  else
    snprintf(text, size, "%s: %1.2f %s", e.name, v, par.unit);
}

// A panel element by its readout kind, with its setting in physical units.
void PanelText(int i, char *text, size_t size) {
  const PanelElement &e = ElementTable[i];
  int k = e.readout;
  if (k < 0 || k >= READOUT_KINDS) k = 0;
  const Readout &r = Readouts[k];
  float value = SettingSlot ? SettingSlot(i) : GetValue(i);
  switch (r.form) {
    case NAME_ONLY:
      snprintf(text, size, "%s", e.name);
      break;
    case ON_OFF:
      snprintf(text, size, r.format, e.name, LanguageLine(value >= 0.5f ? LINE_ON : LINE_OFF));
      break;
    case NUMBER:
      snprintf(text, size, r.format, e.name, value, LanguageLine(r.unitLine));
      break;
    case RATIO:
      if (value > 1) snprintf(text, size, "%s: %1.2f:1", e.name, value);
      else snprintf(text, size, "%s: 1:%1.2f", e.name, value > 0 ? 1 / value : 0.0f);
      break;
    case RAW:
      snprintf(text, size, r.format, e.name, value);
      break;
  }
}

void ElementText(int e, char *text, size_t size) {
  const PanelElement &el = ElementTable[e];
  if (e >= ElementCount) {
    LinkText(el, text, size);
  } else if (e == TextElement && TextElement > 0) {
    int page = InfoTextPage ? InfoTextPage() : 0;
    snprintf(text, size, "%s #%i: %s", el.name, page,
             LanguageLine(el.hotY > 0 ? LINE_PAGE_DOWN : LINE_PAGE_UP));
  } else if (FirstButtonElement > 0 && e == FirstButtonElement + BUTTON_BACKWARD) {
    const char *title = InfoPeekBack ? InfoPeekBack() : "";
    snprintf(text, size, "%s: %s", el.name, title ? title : "");
  } else if (FirstButtonElement > 0 && e == FirstButtonElement + BUTTON_FORWARD) {
    const char *title = InfoPeekForward ? InfoPeekForward() : "";
    snprintf(text, size, "%s: %s", el.name, title ? title : "");
  } else {
    PanelText(e, text, size);
  }
}

int InfoWidth() { return InfoLine ? InfoLine->w : 0; }

constexpr float MESSAGE_SECONDS = 4;  // long enough to read a file name
char MessageText[INFO_TEXT];
float MessageUntil = -1;  // ProgramSeconds() at which the message ends
}  // namespace

void ShowInfoMessage(int line, const char *text) {
  // The language line is the format: checked to hold one %s and nothing else.
  const char *format = LanguageLine(line);
  const char *s = strstr(format, "%s");
  if (!s || strchr(format, '%') != s || strchr(s + 2, '%'))
    snprintf(MessageText, sizeof MessageText, "%s", text);
  else
    snprintf(MessageText, sizeof MessageText, "%.*s%s%s", (int)(s - format), format, text, s + 2);
  MessageUntil = ProgramSeconds() + MESSAGE_SECONDS;
}

void InfoTextOf(int e, char *text, size_t size) {
  if (!size) return;
  text[0] = 0;
  if (e >= 0 && e < HitCount && e < MAX_ELEMENTS) ElementText(e, text, size);
  // Too long for the strip: the first word (often the element's kind,
  // "Knob", "Key") goes; the rest is cut when drawn.
  if (TextCellW > 0 && (int)strlen(text) * TextCellW > InfoWidth() - 2) {
    if (const char *blank = strchr(text, ' ')) memmove(text, blank + 1, strlen(blank + 1) + 1);
  }
  if (e <= 0) {
    snprintf(text, size, "%s", LanguageLine(LINE_IDLE_TEXT));
    if (TextCellW > 0) {
      int fit = (InfoWidth() - 2) / TextCellW;
      if (fit < 0) fit = 0;
      if ((size_t)fit < size) text[fit] = 0;
    }
  }
}

void UpdateInfoLine() {
  char text[INFO_TEXT];
  if (MessageUntil >= 0 && ProgramSeconds() < MessageUntil) snprintf(text, sizeof text, "%s", MessageText);
  else InfoTextOf(HoverElement, text, sizeof text);
  if (LastInfoValid && !strcmp(text, LastInfoText)) return;
  DrawInfoText(INFO_STYLE, "%s", text);
  snprintf(LastInfoText, sizeof LastInfoText, "%s", text);
  LastInfoValid = true;
}

void DrawInfoText(int style, const char *format, ...) {
  if (!InfoLine || TextCellW <= 0 || TextCellH <= 0) return;
  char text[INFO_TEXT];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  int w = InfoLine->w, h = InfoLine->h;
  int columns = (w - 3) / TextCellW;
  if (columns <= 0) return;
  if (columns > INFO_TEXT - 1) columns = INFO_TEXT - 1;
  int restX = (w - 3) % TextCellW, restY = (h - 3) % TextCellH;
  int n = (int)strlen(text);
  if (n > columns) n = columns;
  // Centred, and blanks over whatever stood there before.
  char line[INFO_TEXT];
  int before = (columns - n) / 2;
  memset(line, ' ', columns);
  memcpy(line + before, text, n);
  line[columns] = 0;
  HideCursorOver(InfoLine);
  PlatformAcquireScreen();
  PrintStyled(InfoLine, (restX + 1) / 2 + 1, (restY + 1) / 2 + 1, style, "%s", line);
  PlatformReleaseScreen();
  EndCursorHide();
}

void ForgetInfoText() { LastInfoValid = false; }

// ------------------------------------------------------------ print names
namespace {
const InspectValue InfoLineValues[] = {
    {"InfoText", nullptr, [] { return (const char *)(LastInfoValid ? LastInfoText : ""); }},
};
INSPECT_TABLE(InfoLineValues);
}  // namespace
