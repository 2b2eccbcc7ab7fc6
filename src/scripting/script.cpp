// Scripted runs. A script is read whole at start; its commands run at the
// program's poll points, so every loop of the program (main loop, press and
// drag loops, menus) sees the script's input exactly as it would see a
// trainee's. Each poll is one 10 ms tick of the virtual clock when headless.
#include "script.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fields.h"
#include "palette.h"
#include "platform.h"
#include "input_poll.h"
#include "run_state.h"
#include "timing.h"
#include "util.h"
#include "print_registry.h"
#include "registry.h"         // ventilators: the codes of "start"
#include "script_panel.h"     // panel engine: mouse gestures, set
#include "lung.h"             // patient: outputs, node pressures, parameters
#include "measurement.h"      // patient: measured values
#include "simulation_step.h"  // patient: VentPhase, the sample record
#include "curves.h"           // curves: preset, trigger, freeze

bool (*SelectionShownSlot)() = nullptr;
void (*EndRunSlot)() = nullptr;

namespace {
constexpr int TICK_MS = 10;  // one poll of a headless run

struct Script {
  std::string file;
  std::vector<std::string> lines;
  int next = 0;           // index of the next line to run
  int current = 0;        // 1-based number of the line running now
  bool active = false;
  int waitUntil = -1;     // virtual ms; polls idle until then
  bool startPending = false;
  char ventilator = 0, language = 0;
} Runner;

std::vector<std::string> Split(const std::string &line) {
  return ScriptWords(line, ScriptFailLine);
}

// Values of param and set: finite, and far inside the float range, so
// that the clamps and steps behind them see a number they can order.
constexpr double VALUE_LIMIT = 1e6;

void Print(const std::string &name) {
  std::string value;
  if (InspectFind(name.c_str(), value)) {
    printf("%s %s\n", name.c_str(), value.c_str());
    return;
  }
  std::string hint;
  for (const std::string &near : InspectNearest(name.c_str(), 3)) hint += (hint.empty() ? "" : ", ") + near;
  ScriptError("unknown name: %s (nearest: %s)", name.c_str(), hint.c_str());
}

void DumpScreen(const std::string &file) {
  if (!Screen) ScriptError("no screen to dump yet");
  PALETTE pal;
  PlatformGetPalette(pal);
  if (save_bitmap(file.c_str(), Screen, pal) != 0) ScriptError("could not write %s", file.c_str());
}

// ------------------------------------------------------------------ keys
struct KeyName {
  const char *name;
  int scancode;
  int ascii;  // character of the key without modifiers; 0 for none
};
const KeyName Keys[] = {
    {"F1", KEY_F1, 0}, {"F2", KEY_F2, 0}, {"F3", KEY_F3, 0}, {"F4", KEY_F4, 0},
    {"F5", KEY_F5, 0}, {"F6", KEY_F6, 0}, {"F7", KEY_F7, 0}, {"F8", KEY_F8, 0},
    {"F9", KEY_F9, 0}, {"F10", KEY_F10, 0}, {"F11", KEY_F11, 0}, {"F12", KEY_F12, 0},
    {"ESC", KEY_ESC, 27}, {"ENTER", KEY_ENTER, 13}, {"SPACE", KEY_SPACE, ' '},
    {"TAB", KEY_TAB, 9}, {"BACKSPACE", KEY_BACKSPACE, 8}, {"INSERT", KEY_INSERT, 0},
    {"DEL", KEY_DEL, 127}, {"HOME", KEY_HOME, 0}, {"END", KEY_END, 0},
    {"PGUP", KEY_PGUP, 0}, {"PGDN", KEY_PGDN, 0}, {"LEFT", KEY_LEFT, 0},
    {"RIGHT", KEY_RIGHT, 0}, {"UP", KEY_UP, 0}, {"DOWN", KEY_DOWN, 0},
    {"MINUS", KEY_MINUS, '-'}, {"EQUALS", KEY_EQUALS, '='}, {"PLUS_PAD", KEY_PLUS_PAD, '+'},
    {"MINUS_PAD", KEY_MINUS_PAD, '-'}, {"ASTERISK", KEY_ASTERISK, '*'},
    {"SLASH", KEY_SLASH, '/'}, {"STOP", KEY_STOP, '.'}, {"COMMA", KEY_COMMA, ','},
    {"ENTER_PAD", KEY_ENTER_PAD, 13},
    {"PLUS", KEY_EQUALS, '+'},  // commands: history forward
};

// Key codes as readkey delivers them: scan code * 256 + character. Alt
// combinations deliver no character, control ones the control code.
int KeyCode(const std::string &keyName) {
  std::string name = keyName;
  bool alt = false, ctrl = false, shift = false;
  for (;;) {
    size_t plus = name.find('+');
    if (plus == std::string::npos || plus == 0 || plus + 1 >= name.size()) break;
    std::string mod = name.substr(0, plus);
    for (char &c : mod) c = (char)tolower((unsigned char)c);
    if (mod == "alt") alt = true;
    else if (mod == "ctrl") ctrl = true;
    else if (mod == "shift") shift = true;
    else break;
    name = name.substr(plus + 1);
  }
  int scancode = 0, ascii = 0;
  if (name.size() == 1) {
    char c = name[0];
    if (isalpha((unsigned char)c)) {
      scancode = KEY_A + (tolower((unsigned char)c) - 'a');
      ascii = shift || isupper((unsigned char)c) ? toupper((unsigned char)c) : c;
    } else if (isdigit((unsigned char)c)) {
      scancode = KEY_0 + (c - '0');
      ascii = c;
    } else {
      scancode = KEY_SPACE;  // punctuation: the character matters, not the key
      ascii = (unsigned char)c;
    }
  } else {
    std::string upper = name;
    for (char &c : upper) c = (char)toupper((unsigned char)c);
    for (const KeyName &k : Keys)
      if (upper == k.name) {
        scancode = k.scancode;
        ascii = k.ascii;
      }
    if (!scancode) ScriptError("unknown key: %s", keyName.c_str());
  }
  if (alt) ascii = 0;
  else if (ctrl && isalpha(ascii)) ascii = tolower(ascii) - 'a' + 1;
  return scancode << 8 | (ascii & 0xFF);
}

// ------------------------------------------------------------- commands
// Runs one line. Returns true when the command used up this poll (input
// was given to the program, or a wait began).
bool RunLine(const std::vector<std::string> &w) {
  const std::string &cmd = w[0];
  auto need = [&](size_t n) {
    if (w.size() < n + 1) ScriptError("%s needs %zu argument(s)", cmd.c_str(), n);
  };
  // selection screen: "select" shows the real one; the lines after it
  // choose on it with click, move, key and wait
  if ((cmd == "select" || cmd == "start") && SelectionShownSlot && SelectionShownSlot())
    ScriptError("the selection screen is open: choose on it with click or key");
  if (cmd == "select") {
    Runner.ventilator = 0;
    Runner.language = 0;
    Runner.startPending = true;
    return true;
  }
  if (cmd == "start") {
    need(2);
    char r = w[1][0], l = w[2][0];
    if (w[1].size() != 1 || !IsVentilatorCode(r)) ScriptError("unknown ventilator: %s", w[1].c_str());
    if (w[2].size() != 1 || !strchr("eg", l)) ScriptError("unknown language: %s", w[2].c_str());
    Runner.ventilator = r;
    Runner.language = l;
    Runner.startPending = true;
    return true;
  }
  if (cmd == "wait") {
    need(1);
    Runner.waitUntil = PlatformMilliseconds() + ScriptDurationMs(w[1], "wait");
    return true;
  }
  if (cmd == "key") {
    need(1);
    for (size_t i = 1; i < w.size(); i++) PlatformPushKey(KeyCode(w[i]));
    return true;
  }
  if (cmd == "print") {
    need(1);
    for (size_t i = 1; i < w.size(); i++) Print(w[i]);
    fflush(stdout);
    return false;
  }
  if (cmd == "dump-screen") {
    need(1);
    DumpScreen(w[1]);
    return false;
  }
  if (cmd == "quit") {
    fflush(stdout);
    exit(0);
  }
  // panel engine: move, press, release, click, drag, hold, wheel, set
  if (int given = ScriptPanelCommand(w); given >= 0) return given == 1;
  // patient: a parameter as its live field would set it; the sample record
  if (cmd == "param") {
    need(2);
    int k = FindParameter(w[1].c_str());
    if (k < 0) ScriptError("unknown patient parameter: %s", w[1].c_str());
    SetParameterValue(k, (float)ScriptNumber(w[2], -VALUE_LIMIT, VALUE_LIMIT, "value"));
    return false;
  }
  if (cmd == "dump-curves") {
    need(1);
    FILE *f = CurveSamples ? fopen(w[1].c_str(), "w") : nullptr;
    if (!f) ScriptError("could not write %s", w[1].c_str());
    WriteCurveSamples(f);
    fclose(f);
    return false;
  }
  ScriptError("unknown command: %s", cmd.c_str());
}

// What can be checked of a line before the program runs: the number of a
// known command's arguments, its numbers and keys. Names of elements and
// parameters need the running program and are checked when the line runs.
void CheckLine(const std::vector<std::string> &w) {
  const std::string &cmd = w[0];
  auto need = [&](size_t n) {
    if (w.size() < n + 1) ScriptError("%s needs %zu argument(s)", cmd.c_str(), n);
  };
  if (cmd == "select" || cmd == "quit") return;
  if (cmd == "start") {
    need(2);
    if (w[1].size() != 1 || !IsVentilatorCode(w[1][0])) ScriptError("unknown ventilator: %s", w[1].c_str());
    if (w[2].size() != 1 || !strchr("eg", w[2][0])) ScriptError("unknown language: %s", w[2].c_str());
  } else if (cmd == "wait") {
    need(1);
    ScriptDurationMs(w[1], "wait");
  } else if (cmd == "key") {
    need(1);
    for (size_t i = 1; i < w.size(); i++) KeyCode(w[i]);
  } else if (cmd == "print" || cmd == "dump-screen" || cmd == "dump-curves") {
    need(1);
  } else if (cmd == "param") {
    need(2);
    ScriptNumber(w[2], -VALUE_LIMIT, VALUE_LIMIT, "value");
  } else {
    // Panel commands; any other command is checked when it runs.
    ScriptPanelCheck(w);
  }
}

// Runs lines until one uses up the poll or the script ends.
void RunUntilInput() {
  while (Runner.next < (int)Runner.lines.size()) {
    Runner.current = Runner.next + 1;
    std::vector<std::string> words = Split(Runner.lines[Runner.next++]);
    if (words.empty()) continue;
    if (RunLine(words)) return;
  }
  // The end of a script ends the program as a closed window would.
  fflush(stdout);
  exit(0);
}
}  // namespace

void ScriptError(const char *format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
#ifdef PULMO_FUZZ
  snprintf(LastErrorMessage, sizeof LastErrorMessage, "line %i: %s", Runner.current, message);
  throw ErrorExit{2};
#endif
  fprintf(stderr, "%s line %i: %s\n", Runner.file.c_str(), Runner.current, message);
  fflush(stdout);
  exit(2);
}

void ScriptFailLine(const char *message) { ScriptError("%s", message); }

double ScriptNumber(const std::string &word, double lo, double hi, const char *what,
                    ScriptFail fail) {
  char message[512];
  double v = 0;
  const char *why = "";
  if (!ParseFiniteFloat(word.c_str(), &v, &why)) {
    snprintf(message, sizeof message, "%s: %s", why, word.c_str());
    fail(message);
  }
  if (v < lo || v > hi) {
    snprintf(message, sizeof message, "%s %s outside %g..%g", what, word.c_str(), lo, hi);
    fail(message);
  }
  return v;
}

bool LooksLikeNumber(const std::string &word) {
  if (word.empty()) return false;
  char *end = nullptr;
  strtod(word.c_str(), &end);
  return !*end;
}

int ScriptDurationMs(const std::string &word, const char *what) {
  double seconds = ScriptNumber(word, -1e300, 1e300, what);
  if (seconds < 0) ScriptError("negative %s", what);
  if (seconds > SCRIPT_MAX_SECONDS)
    ScriptError("%s of %s s is longer than 24 hours (86400 s)", what, word.c_str());
  int ms = (int)(seconds * 1000.0 + 0.5);
  // The virtual clock counts milliseconds in an int: about 24 days.
  if (PlatformMilliseconds() > INT_MAX - ms - 1000)
    ScriptError("%s would run the clock past %i days", what, INT_MAX / 86400000);
  return ms;
}

void ScriptLoad(const char *name, const unsigned char *bytes, size_t size) {
  Runner.file = name;
  Runner.lines.clear();
  Runner.next = 0;
  std::string line;
  for (size_t i = 0; i <= size; i++) {
    if (i < size && bytes[i] != '\n') {
      line += (char)bytes[i];
      continue;
    }
    if (i == size && line.empty()) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Runner.lines.push_back(line);
    line.clear();
  }
  for (size_t n = 0; n < Runner.lines.size(); n++) {
    Runner.current = (int)n + 1;
    for (unsigned char c : Runner.lines[n])
      if ((c < 32 && c != '\t') || c == 127) ScriptError("control byte 0x%02X in the line", c);
    std::vector<std::string> words = Split(Runner.lines[n]);
    if (!words.empty()) CheckLine(words);
  }
  Runner.current = 0;
}

bool ScriptOpen(const char *file) {
  FILE *f = fopen(file, "rb");
  if (!f) {
    fprintf(stderr, "cannot open script %s\n", file);
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  ScriptLoad(file, bytes.data(), bytes.size());
  Runner.active = true;
  PlatformPollHook = ScriptPoll;
  return true;
}

bool ScriptActive() { return Runner.active; }

bool ScriptAwaitStart(char *ventilator, char *language) {
  Runner.waitUntil = -1;
  while (!Runner.startPending) {
    if (Runner.next >= (int)Runner.lines.size()) return false;
    Runner.current = Runner.next + 1;
    std::vector<std::string> words = Split(Runner.lines[Runner.next++]);
    if (words.empty()) continue;
    const std::string &cmd = words[0];
    if (cmd != "start" && cmd != "select" && cmd != "print" && cmd != "quit")
      ScriptError("%s needs a running ventilator: start one first", cmd.c_str());
    RunLine(words);
  }
  Runner.startPending = false;
  *ventilator = Runner.ventilator;
  *language = Runner.language;
  return true;
}

void ScriptPoll() {
  if (PlatformIsHeadless()) PlatformAdvanceVirtualClock(TICK_MS);
  if (Runner.startPending) return;  // a run is being left for another
  if (ScriptPanelStep()) return;  // panel engine: a gesture in progress
  if (Runner.waitUntil >= 0 && PlatformMilliseconds() < Runner.waitUntil) return;
  Runner.waitUntil = -1;
  RunUntilInput();
  if (Runner.startPending && EndRunSlot) EndRunSlot();
}

int ScriptKeyCode(const std::string &name) { return KeyCode(name); }

std::vector<std::string> ScriptWords(const std::string &line, ScriptFail fail) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isspace((unsigned char)line[i])) i++;
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        fail("unterminated quote");
        return words;  // fail does not return
      }
      w = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && !isspace((unsigned char)line[i])) w += line[i++];
    }
    words.push_back(w);
  }
  return words;
}
