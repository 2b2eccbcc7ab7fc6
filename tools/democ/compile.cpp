// The compiler: a demonstration source, read as the script runner reads it,
// becomes the byte stream the recorder would have written had a trainee
// made these gestures: glides of the mouse to each target, a short pause,
// the press; knob drags as the program sees them, with the pointer put
// where the program puts it when a knob is pressed and after every
// movement of a knob turned by relative motion.
#include <allegro.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "democ.h"
#include "registry.h"
#include "elements.h"
#include "run_state.h"
#include "input_poll.h"
#include "cursor.h"
#include "panel.h"
#include "panel_file.h"
#include "platform.h"
#include "recorder.h"
#include "resources.h"
#include "script.h"
#include "script_panel.h"
#include "language_lines.h"

namespace {
// The Servo 900C's knob that turns only while its lock switch is at 0.
constexpr int LOCK_SWITCH = 8;
// Commands that open a popup menu when an element of their name is clicked.
constexpr int CMD_CURVE_MENU = 35, CMD_FRONT_MENU = 38;
// Commands a demonstration must not give: they end the replay, leave the
// run, ask to quit or write files on the trainee's disk.
const int RefusedCommands[] = {46, 47, 48, 59, 60, 61, 65};

std::string SourceFile;
int SourceLine = 0;

[[noreturn]] __attribute__((format(printf, 1, 2))) void Refuse(const char *format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  fprintf(stderr, "%s line %i: %s\n", SourceFile.c_str(), SourceLine, message);
  exit(2);
}

// Words of a line as the script runner splits them.
std::vector<std::string> Split(const std::string &line) {
  return ScriptWords(line, [](const char *message) { Refuse("%s", message); });
}

bool IsNumber(const std::string &w) {
  if (w.empty()) return false;
  char *end = nullptr;
  strtod(w.c_str(), &end);
  return !*end;
}

// Seconds of a wait, hold or directive, in ms as the script runner rounds them.
int Milliseconds(const std::string &w, double most) {
  double s = strtod(w.c_str(), nullptr);
  if (!IsNumber(w) || !std::isfinite(s) || s < 0 || s > most) Refuse("%s is no time of 0 to %g s", w.c_str(), most);
  return (int)(s * 1000.0 + 0.5);
}

char Kind(int e) {
  const PanelElement &el = ElementTable[e];
  return el.style >= 0 && el.style < StyleCount ? StyleTable[el.style].kind : 0;
}

bool NameIsLine(int e, int line) { return !strcmp(ElementTable[e].name, LanguageLine(line)); }

// The panel of a ventilator and language, every element at its start.
void LoadPanel(char ventilator, char language) {
  static char loadedR = 0, loadedL = 0;
  if (ventilator != loadedR || language != loadedL) {
    UseVentilator(ventilator);
    LanguageCode = language;
    LoadLanguage();
    ConfScreen();
    loadedR = ventilator;
    loadedL = language;
  }
  ResetElements();
}

// The point the script runner aims at.
void PointOf(int e, int *x, int *y) {
  ScriptAimPoint(e, x, y, [](const char *message) { Refuse("%s", message); });
}

int Clamp(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

class Compiler {
 public:
  Bytes Run(const std::vector<std::string> &lines);
  char ventilator = 0, language = 0;

 private:
  // Timing, ms (directives).
  int glideMs = 600, stepMs = 20, pauseMs = 150, clickMs = 100, dragMs = 600, typeMs = 200;
  long t = 0;  // now, ms since the replay started
  struct Item {
    long cs;
    unsigned char b[RECORD_ITEM_MAX];
    int n;
  };
  std::vector<Item> items;
  int glides = 0;
  // Keys the script runner still has in its buffer: it types one in each
  // poll (10 ms) without a mouse event, so a gesture right after keys
  // would let them arrive later in the script than in the replay.
  int keysQueued = 0, keysLine = 0;

  // The pointer as the program has it (after its own warps), the replay's
  // position (its last move item: what MouseX is at a button or key item)
  // and the point of the last move the main loop saw (its hit test).
  int px = 0, py = 0, rx = 0, ry = 0, hx = 0, hy = 0;
  int buttons = 0;
  // While the left button is held: how moves act.
  enum Mode { FREE, ABSOLUTE, RELATIVE } mode = FREE;
  int knob = -1;      // ABSOLUTE, RELATIVE: the knob (-1: a live field)
  int cx = 0, cy = 0; // RELATIVE: where the program puts the pointer back
  int x0 = 0, y0 = 0; // where the press began
  bool backToPress = false;  // the release puts the pointer back there
  // A popup menu is open: it takes the moves (the pointer stays free, the
  // main loop's hit test does not see them) and the next press or key.
  bool menu = false;

  void Emit(int flags, int x, int y, int key);
  void EmitRaw(const std::vector<unsigned char> &b);
  void MoveItem(int x, int y);
  void MoveEffect(int x, int y);
  void KeyEffect(int code);
  void GlideTo(int tx, int ty, int ms, bool needItem);
  void Press();
  void Release(int button);
  void RightPress();
  void Key(int code);
  void Target(const std::vector<std::string> &w, size_t at, int *x, int *y, size_t *used);
  void Line(const std::vector<std::string> &w);
  void Directive(const std::vector<std::string> &w);
  bool Relative() const { return buttons & 1 && mode == RELATIVE; }
};

void Compiler::Emit(int flags, int x, int y, int key) {
  Item it{(t + 5) / 10, {}, 0};
  if (!items.empty() && it.cs < items.back().cs) it.cs = items.back().cs;
  it.n = EncodeEvent(flags, x, y, key, it.b);
  items.push_back(it);
}

void Compiler::EmitRaw(const std::vector<unsigned char> &b) {
  RecordItem decoded;
  if (b.empty() || b.size() > RECORD_ITEM_MAX || !DecodeItem(b.data(), (int)b.size(), &decoded) ||
      decoded.delay || decoded.length != (int)b.size())
    Refuse("raw needs one event item in hexadecimal bytes");
  if (decoded.flags & (EV_LEFT_DOWN | EV_LEFT_UP))
    Refuse("raw: the left button goes with press and release");
  if (decoded.flags == EV_KEY) KeyEffect(decoded.key);
  if (decoded.flags == EV_RIGHT_DOWN) menu = false;  // closes a menu without a choice
  Item it{(t + 5) / 10, {}, (int)b.size()};
  if (!items.empty() && it.cs < items.back().cs) it.cs = items.back().cs;
  memcpy(it.b, b.data(), b.size());
  items.push_back(it);
  if (decoded.flags == EV_MOVE) MoveEffect(decoded.x, decoded.y);
}

// One move item and what the program does with it.
void Compiler::MoveItem(int x, int y) {
  Emit(EV_MOVE, x, y, 0);
  MoveEffect(x, y);
}

void Compiler::MoveEffect(int x, int y) {
  rx = x;
  ry = y;
  if (menu) {
    px = x;
    py = y;
    return;
  }
  if (!(buttons & 1)) {
    px = hx = x;
    py = hy = y;
  } else if (mode == ABSOLUTE) {
    SetValue(knob, PositionToValue(knob, (float)x / (ScreenW - 1)), 0);
    px = x;
    py = y;
  } else if (mode == RELATIVE) {
    if (knob >= 0) SetValue(knob, GetValue(knob) + (x - cx) * ElementTable[knob].step, 0);
  } else {
    px = x;
    py = y;
  }
}

double Ease(double s) { return s * s * (3 - 2 * s); }

// Moves the mouse to (tx, ty) in ms, an item every stepMs. Where the
// program puts the pointer back after every movement (a knob turned by
// relative motion, a live field) the movements add up to the distance
// from that point, as the script runner's one movement does.
void Compiler::GlideTo(int tx, int ty, int ms, bool needItem) {
  tx = Clamp(tx, ScreenW);
  ty = Clamp(ty, ScreenH);
  int n = ms > 0 ? (ms + stepMs / 2) / stepMs : 1;
  if (n < 1) n = 1;
  int advance = ms > 0 ? stepMs : 0;
  if (!needItem && rx == tx && ry == ty) return;
  if (Relative()) {
    int ox = cx, oy = cy;
    int dx = tx - ox, dy = ty - oy, doneX = 0, doneY = 0;
    if (!dx && !dy) {
      if (needItem) MoveItem(ox, oy);
      return;
    }
    for (int i = 1; i <= n; i++) {
      double u = Ease((double)i / n);
      int ax = (int)lround(dx * u), ay = (int)lround(dy * u);
      t += advance;
      if (ax == doneX && ay == doneY) continue;
      MoveItem(ox + ax - doneX, oy + ay - doneY);
      doneX = ax;
      doneY = ay;
    }
    return;
  }
  int fx = px, fy = py;
  double dist = std::hypot(tx - fx, ty - fy);
  if (dist == 0 || ms == 0) {
    t += advance;
    MoveItem(tx, ty);
    return;
  }
  // A hand's path: slow start and end, a slight bow to one side.
  double bow = std::fmin(20.0, 0.08 * dist) * (glides++ % 2 ? -1 : 1);
  double nx = -(ty - fy) / dist, ny = (tx - fx) / dist;
  int lastX = fx, lastY = fy;
  for (int i = 1; i <= n; i++) {
    double u = Ease((double)i / n), b = bow * std::sin(M_PI * u);
    int x = i == n ? tx : Clamp((int)lround(fx + (tx - fx) * u + nx * b), ScreenW);
    int y = i == n ? ty : Clamp((int)lround(fy + (ty - fy) * u + ny * b), ScreenH);
    t += advance;
    if (x == lastX && y == lastY && i < n) continue;
    MoveItem(x, y);
    lastX = x;
    lastY = y;
  }
}

// The left button goes down where the replay's mouse is; the main loop
// activates the element its last hit test found.
void Compiler::Press() {
  if (buttons & 1) Refuse("the left button is held already (release it first)");
  Emit(EV_LEFT_DOWN, 0, 0, 0);
  buttons |= 1;
  mode = FREE;
  knob = -1;
  backToPress = false;
  x0 = rx;
  y0 = ry;
  if (menu) {
    // A click on an entry chooses it, one beside the menu cancels it.
    menu = false;
    return;
  }
  int e = ElementAt(hx, hy);
  if (e < 0) return;
  const PanelElement &el = ElementTable[e];
  for (int c : RefusedCommands)
    if (NameIsLine(e, c)) Refuse("%s runs the command \"%s\", which a demonstration must not give", el.name, LanguageLine(c));
  char kind = e < FirstPseudoElement ? Kind(e) : 0;
  int middle = ScreenW / 2;
  if (kind == 'k') {
    backToPress = true;
    if (el.angle1 != 0 && el.mean != RELATIVE_KNOB) {
      mode = ABSOLUTE;
      knob = e;
      px = (int)(ValueToPosition(e, GetValue(e)) * (ScreenW - 1));
      py = y0;
    } else if (el.angle1 != 0 || (LOCK_SWITCH < ElementCount && ElementTable[LOCK_SWITCH].value == 0)) {
      mode = RELATIVE;
      knob = e;
      px = cx = middle;
      py = cy = y0;
    }
  } else if (kind == 's') {
    backToPress = true;
    if (el.aux > 1) SetValue(e, 1 - el.value, 0);
  } else if (e == TextElement) {
    // In the text window there may be a live field: it turns by relative
    // motion like a knob (elsewhere the press turns the page and moves do
    // nothing but move).
    backToPress = true;
    mode = RELATIVE;
    px = cx = middle;
    py = cy = y0;
  } else if (NameIsLine(e, CMD_CURVE_MENU) || NameIsLine(e, CMD_FRONT_MENU)) {
    menu = true;
  }
}

void Compiler::Release(int button) {
  if (!(buttons & button)) Refuse("release: no button is held");
  Emit(button == 1 ? EV_LEFT_UP : EV_RIGHT_UP, 0, 0, 0);
  buttons &= ~button;
  if (button == 1) {
    if (backToPress) {
      px = x0;
      py = y0;
    }
    mode = FREE;
    backToPress = false;
  }
}

void Compiler::RightPress() {
  Emit(EV_RIGHT_DOWN, 0, 0, 0);
  buttons |= 2;
  menu = false;  // the right button closes a menu without a choice
}

void Compiler::Key(int code) {
  KeyEffect(code);
  Emit(EV_KEY, 0, 0, code);
}

// What a key does: 'k' opens the curve menu; a key with a character,
// Enter or Esc closes an open menu.
void Compiler::KeyEffect(int code) {
  int scan = code >> 8 & 0xFF, ch = code & 0xFF;
  // Keys that end the replay or the run, ask to quit or write files.
  struct KeyCommand {
    int scan, ch, command;
  };
  const KeyCommand refused[] = {
      {-1, 'd', 60}, {-1, 'n', 48}, {-1, 'x', 65}, {KEY_E, 0, 46}, {KEY_S, 0, 47}, {KEY_P, 0, 59}, {KEY_D, 0, 61},
  };
  for (const KeyCommand &k : refused)
    if ((k.ch && ch == k.ch) || (!k.ch && !ch && scan == k.scan))
      Refuse("the key runs the command \"%s\", which a demonstration must not give", LanguageLine(k.command));
  if (menu) {
    if (ch || scan == KEY_ENTER || scan == KEY_ENTER_PAD || scan == KEY_ESC) menu = false;
  } else if (ch == 'k' && !(buttons & 1)) {
    menu = true;
  }
}

void Compiler::Target(const std::vector<std::string> &w, size_t at, int *x, int *y, size_t *used) {
  if (w.size() > at + 1 && IsNumber(w[at]) && IsNumber(w[at + 1])) {
    *x = (int)strtod(w[at].c_str(), nullptr);
    *y = (int)strtod(w[at + 1].c_str(), nullptr);
    *used = 2;
    return;
  }
  int e = FindElement(w[at].c_str());
  if (e < 0)
    Refuse("no element named %s on the panel %c%c_PEL (a link or live field of the text window: give "
           "its position as x y, or use keys)",
           w[at].c_str(), toupper(ventilator), toupper(language));
  PointOf(e, x, y);
  *used = 1;
}

void Compiler::Directive(const std::vector<std::string> &w) {
  if (w.empty()) return;
  const std::string &d = w[0];
  if (d == "raw") {
    std::vector<unsigned char> b;
    for (size_t i = 1; i < w.size(); i++) {
      char *end = nullptr;
      long v = strtol(w[i].c_str(), &end, 16);
      if (*end || v < 0 || v > 255) Refuse("raw: %s is no byte in hexadecimal", w[i].c_str());
      b.push_back((unsigned char)v);
    }
    EmitRaw(b);
    return;
  }
  struct Setting {
    const char *name;
    int *ms;
    double most;
  };
  const Setting settings[] = {{"glide", &glideMs, 60}, {"step", &stepMs, 1}, {"pause", &pauseMs, 60},
                              {"click", &clickMs, 60}, {"drag", &dragMs, 60}, {"type", &typeMs, 60}};
  for (const Setting &s : settings)
    if (d == s.name) {
      if (w.size() != 2) Refuse("#! %s needs one time in s", s.name);
      *s.ms = Milliseconds(w[1], s.most);
      if (s.ms == &stepMs && stepMs < 10) Refuse("#! step must be at least 0.01 s");
      return;
    }
  Refuse("unknown directive #! %s (glide, step, pause, click, drag, type, raw)", d.c_str());
}

void Compiler::Line(const std::vector<std::string> &w) {
  const std::string &cmd = w[0];
  int x = 0, y = 0;
  size_t used = 0;
  if (cmd == "print" || cmd == "dump-screen" || cmd == "dump-curves") return;
  if (cmd == "quit") Refuse("quit: a demonstration ends where its source ends");
  if (cmd == "param" || cmd == "set")
    Refuse("%s changes the program behind the panel's back; a replay cannot: use the panel or the text's live fields", cmd.c_str());
  if (cmd == "start" || cmd == "select") Refuse("%s: a demonstration has one start line, its first", cmd.c_str());
  if (cmd == "wait") {
    int ms = Milliseconds(w[1], SCRIPT_MAX_SECONDS);
    t += ms;
    keysQueued = ms / 10 >= keysQueued ? 0 : keysQueued - ms / 10;
    return;
  }
  if (cmd == "key") {
    keysQueued += (int)w.size() - 2;  // the first is typed in the poll of its own line
    keysLine = SourceLine;
    for (size_t i = 1; i < w.size(); i++) {
      t += typeMs;
      Key(ScriptKeyCode(w[i]));
    }
    return;
  }
  if (cmd == "release") {
    Release(1);
    return;
  }
  if (keysQueued > 0 && glideMs > 0)
    Refuse("wait at least %d.%02d s more after the keys of line %i: the script runner types them one per "
           "poll without a mouse event, so in the script they would come after this %s",
           keysQueued / 100, keysQueued % 100, keysLine, cmd.c_str());
  if (cmd == "wheel") {
    // At the mouse's place, as the script runner turns it.
    bool shift = false;
    int part = 0;
    for (int left = ScriptWheel(w, &shift, [](const char *message) { Refuse("%s", message); }); left != 0;
         left -= part) {
      part = WheelPart(left);
      Emit(EV_WHEEL, px, py, WheelKeyCode(part, shift));
    }
    return;
  }
  Target(w, 1, &x, &y, &used);
  bool explicitMoves = glideMs == 0;
  if (cmd == "move") {
    GlideTo(x, y, glideMs, true);
    return;
  }
  // Every other gesture presses a button at the target.
  GlideTo(x, y, glideMs, !explicitMoves);
  t += pauseMs;
  if (cmd == "press") {
    Press();
  } else if (cmd == "click") {
    Press();
    t += clickMs;
    Release(1);
  } else if (cmd == "rclick") {
    RightPress();
    t += clickMs;
    Release(2);
  } else if (cmd == "hold") {
    Press();
    t += Milliseconds(w[1 + used], SCRIPT_MAX_SECONDS);
    Release(1);
  } else if (cmd == "drag") {
    int dx = (int)strtod(w[1 + used].c_str(), nullptr);
    int dy = w.size() > 2 + used ? (int)strtod(w[2 + used].c_str(), nullptr) : 0;
    Press();
    t += pauseMs;
    GlideTo(px + dx, py + dy, dragMs, true);
    t += pauseMs;
    Release(1);
  } else {
    Refuse("%s is no command of a demonstration", cmd.c_str());
  }
}

Bytes Compiler::Run(const std::vector<std::string> &lines) {
  bool started = false;
  for (size_t n = 0; n < lines.size(); n++) {
    SourceLine = (int)n + 1;
    const std::string &line = lines[n];
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 2, "#!") == 0) {
      if (!started) Refuse("a directive before the start line");
      Directive(Split(line.substr(first + 2)));
      continue;
    }
    std::vector<std::string> w = Split(line);
    if (w.empty()) continue;
    if (!started) {
      if (w[0] != "start" || w.size() != 3) Refuse("a demonstration begins with its start line: start R L");
      ventilator = w[1][0];
      language = w[2][0];
      LoadPanel(ventilator, language);
      px = rx = hx = ScreenW / 2;
      py = ry = hy = ScreenH / 2;
      started = true;
      continue;
    }
    Line(w);
  }
  SourceLine = (int)lines.size();
  if (!started) Refuse("no start line");
  if (buttons) Refuse("the demonstration ends with a mouse button held");
  if (menu) Refuse("the demonstration ends with a popup menu open");
  // A recording ends with an event: time after the last one is kept by a
  // last movement that stays where the mouse is.
  if (items.empty() || (t + 5) / 10 > items.back().cs) MoveItem(px, py);
  Bytes out;
  long last = 0;
  for (const Item &it : items) {
    unsigned char delay[RECORD_DELAY_MAX];
    for (long left = it.cs - last; left > 0;) {
      int part = left > 100 * RECORD_DELAY_MAX ? 100 * RECORD_DELAY_MAX : (int)left;
      int k = EncodeDelay(part, delay);
      out.insert(out.end(), delay, delay + k);
      left -= part;
    }
    last = it.cs;
    out.insert(out.end(), it.b, it.b + it.n);
  }
  return out;
}
}  // namespace

Bytes CompileDemo(const std::string &file, const std::string &resDir, char *ventilator, char *language) {
  static bool started = false;
  if (!started) {
    Platform.headless = true;
    if (const char *why = PlatformStartup(nullptr)) Fail("%s", why);
    if (!LoadResources(resDir.c_str())) Fail("cannot read the resources in %s", resDir.c_str());
    started = true;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("cannot read %s", file.c_str());
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // The script runner's own check first: commands, arguments, numbers, keys.
  ScriptLoad(file.c_str(), (const unsigned char *)text.data(), text.size());
  std::vector<std::string> lines;
  std::string line;
  std::istringstream ls(text);
  while (std::getline(ls, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  SourceFile = file;
  Compiler c;
  Bytes bytes = c.Run(lines);
  *ventilator = c.ventilator;
  *language = c.language;
  return bytes;
}

RecordingSummary Summarise(const Bytes &bytes) {
  RecordingSummary s;
  RecordItem item;
  int at = 0, time = 0;
  while (at < (int)bytes.size() && DecodeItem(bytes.data() + at, (int)bytes.size() - at, &item)) {
    at += item.length;
    if (item.delay) {
      time += item.delay;
      continue;
    }
    s.events++;
    s.durationCs = time;
    switch (item.flags) {
      case EV_MOVE: s.moves++; break;
      case EV_LEFT_DOWN: s.leftPresses++; break;
      case EV_LEFT_UP: s.leftReleases++; break;
      case EV_RIGHT_DOWN: s.rightPresses++; break;
      case EV_KEY: s.keys++; break;
      case EV_WHEEL: s.wheels++; break;
      default: s.other++;
    }
  }
  return s;
}

std::string SummaryText(const RecordingSummary &s) {
  char text[200];
  int n = snprintf(text, sizeof text, "%d.%02d s, %d events: %d moves, %d left presses, %d right presses, %d keys",
                   s.durationCs / 100, s.durationCs % 100, s.events, s.moves, s.leftPresses, s.rightPresses, s.keys);
  if (s.wheels) snprintf(text + n, sizeof text - n, ", %d wheel turns", s.wheels);
  return text;
}
