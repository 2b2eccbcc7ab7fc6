// Scripted runs: the real program driven by a script of commands, one per
// line, with input and time from the script. Headless runs advance a
// virtual clock by 10 ms at every poll of the program.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Opens the script; false (with a message on stderr) when it can't be read.
bool ScriptOpen(const char *file);
bool ScriptActive();
// Runs script commands until one starts a run: "start R L" fills the
// chosen ventilator and language; "select" gives 0 as the ventilator code,
// and the selection screen chooses. Returns false at the end of the script.
bool ScriptAwaitStart(char *ventilator, char *language);
// Whether the selection screen is showing, where "select" and "start" are
// refused (filled once by the main loop; null: never).
extern bool (*SelectionShownSlot)();
// Ends the run in progress, so that a "start" in the middle of a run starts
// the next one (filled once by the main loop).
extern void (*EndRunSlot)();
// Called at every poll of the program (the platform's poll hook).
void ScriptPoll();
// Reports a script error for the current line and ends with exit code 2.
[[noreturn]] void ScriptError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// How the runner and the demo compiler report what they refuse: a message
// for the line being read. Must not return.
using ScriptFail = void (*)(const char *message);
// The runner's way: a script error for the current line.
[[noreturn]] void ScriptFailLine(const char *message);

// The one reader of numbers in scripts: a finite decimal number within
// lo..hi, else a refusal naming the word ("not a number: x", "not a finite
// number: nan", "wait 1e9 outside 0..86400"). what names the argument in
// the message.
double ScriptNumber(const std::string &word, double lo, double hi, const char *what,
                    ScriptFail fail = ScriptFailLine);
// True when the word reads as a number at all (finite or not), so that a
// target "x y" is told from an element name before its numbers are checked.
bool LooksLikeNumber(const std::string &word);
// Longest wait or hold of one command: 24 hours, in seconds.
constexpr double SCRIPT_MAX_SECONDS = 86400.0;
// Milliseconds a wait or hold of seconds takes, checked against the limit
// and the range of the virtual clock.
int ScriptDurationMs(const std::string &word, const char *what);

// Reads a script from bytes (the name is for messages). Lines end with LF
// (a CR before it is dropped); a NUL or other control byte than TAB is
// refused with its line, and every line is checked as far as it can be
// before the program runs: command, arguments, numbers, keys.
void ScriptLoad(const char *name, const unsigned char *bytes, size_t size);

// The key code (scan code * 256 + character) that "key NAME" types; an
// unknown name is a script error. For the demo compiler.
int ScriptKeyCode(const std::string &name);

// The words of a script line: blanks separate them, a "quoted word" keeps
// its blanks, '#' ends the line. An unterminated quote goes to fail. The
// demo compiler reads its sources with this too, so that a demo means what
// the runner makes of it.
std::vector<std::string> ScriptWords(const std::string &line, ScriptFail fail);
