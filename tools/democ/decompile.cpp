// The decompiler: a recording (one made with the recorder, or a compiled
// one) in the source form, every timing directive at zero, so that
// compiling the source gives the recording's bytes again.
#include <allegro.h>

#include <cstdio>
#include <map>

#include "democ.h"
#include "platform.h"
#include "recorder.h"
#include "registry.h"
#include "script.h"
#include "input_poll.h"

namespace {
// Key names of the script runner for every code they give; the first name
// found wins.
const std::map<int, std::string> &KeyNames() {
  static std::map<int, std::string> names;
  if (!names.empty()) return names;
  std::vector<std::string> bases = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
                                    "ESC", "ENTER", "SPACE", "TAB", "BACKSPACE", "INSERT", "DEL", "HOME", "END",
                                    "PGUP", "PGDN", "LEFT", "RIGHT", "UP", "DOWN", "PLUS", "MINUS", "EQUALS",
                                    "PLUS_PAD", "MINUS_PAD", "ASTERISK", "SLASH", "STOP", "COMMA", "ENTER_PAD"};
  for (char c = '0'; c <= '9'; c++) bases.push_back(std::string(1, c));
  for (char c = 'a'; c <= 'z'; c++) bases.push_back(std::string(1, c));
  for (char c = 'A'; c <= 'Z'; c++) bases.push_back(std::string(1, c));
  for (const char *p = "!$%&'()*+,-./:;<=>?@[\\]^_`{|}~"; *p; p++) bases.push_back(std::string(1, *p));
  for (const char *mod : {"", "alt+", "ctrl+"})
    for (const std::string &b : bases) {
      std::string name = mod + b;
      int code = ScriptKeyCode(name);
      if (!names.count(code)) names[code] = name;
    }
  return names;
}
}  // namespace

std::string DecompileRecording(const Bytes &bytes, char ventilator, char language) {
  std::string out;
  char line[160];
  out += "# A recording in source form: every movement, press and key at its\n"
         "# hundredth. Compiling this gives the recording's bytes again.\n";
  out += std::string("start ") + ventilator + " " + language + "\n#! glide 0\n#! pause 0\n#! type 0\n";
  // The pointer starts in the middle of the ventilator's screen, which is
  // 4:3 (1024 x 768 or 800 x 600 px).
  const Ventilator *v = FindVentilator(ventilator);
  int w = v ? v->panel.screenW : 800, h = w * 3 / 4;
  int rx = w / 2, ry = h / 2, clickMs = 100;
  int pending = 0;
  RecordItem item;
  const int size = (int)bytes.size();
  int at = 0;
  auto waitLine = [&]() {
    if (pending > 0) {
      snprintf(line, sizeof line, "wait %d.%02d\n", pending / 100, pending % 100);
      out += line;
    }
    pending = 0;
  };
  while (at < size && DecodeItem(bytes.data() + at, size - at, &item)) {
    at += item.length;
    if (item.delay) {
      pending += item.delay;
      continue;
    }
    waitLine();
    switch (item.flags) {
      case EV_MOVE:
        snprintf(line, sizeof line, "move %d %d\n", item.x, item.y);
        rx = item.x;
        ry = item.y;
        break;
      case EV_LEFT_DOWN:
        snprintf(line, sizeof line, "press %d %d\n", rx, ry);
        break;
      case EV_LEFT_UP:
        snprintf(line, sizeof line, "release\n");
        break;
      case EV_RIGHT_DOWN: {
        // The right button up after nothing but delays: an rclick of that
        // length.
        int next = at, held = 0;
        RecordItem up;
        while (next < size && DecodeItem(bytes.data() + next, size - next, &up) && up.delay) {
          held += up.delay;
          next += up.length;
        }
        if (next < size && DecodeItem(bytes.data() + next, size - next, &up) && up.flags == EV_RIGHT_UP) {
          line[0] = 0;
          if (held * 10 != clickMs) {
            snprintf(line, sizeof line, "#! click %d.%02d\n", held / 100, held % 100);
            clickMs = held * 10;
          }
          out += line;
          snprintf(line, sizeof line, "rclick %d %d\n", rx, ry);
          at = next + up.length;
        } else {
          snprintf(line, sizeof line, "#! raw %02x\n", bytes[at - 1]);
        }
        break;
      }
      case EV_KEY: {
        auto name = KeyNames().find(item.key);
        if (name != KeyNames().end()) snprintf(line, sizeof line, "key %s\n", name->second.c_str());
        else snprintf(line, sizeof line, "#! raw 70 %02x %02x\n", item.key >> 8 & 0xFF, item.key & 0xFF);
        break;
      }
      case EV_WHEEL:
        snprintf(line, sizeof line, "wheel %d%s\n", item.notches, item.shift ? " shift" : "");
        break;
      default:
        snprintf(line, sizeof line, "#! raw %02x\n", bytes[at - 1]);
    }
    out += line;
  }
  // Delays after the last event (a recording cut off): kept as a wait,
  // which the compiler ends with a movement on the spot.
  waitLine();
  return out;
}
