// democ: demonstration sources (demos/*.demo, scripts of the program's
// script runner) compiled into the recordings the player replays
// (res/log/*.log), and recordings turned back into sources.
#pragma once

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// What a compiled recording holds.
struct RecordingSummary {
  int durationCs = 0;  // time of the last event after the replay starts
  int events = 0;      // event items: what the player counts as replayed
  int moves = 0, leftPresses = 0, leftReleases = 0, rightPresses = 0, keys = 0, wheels = 0, other = 0;
};
RecordingSummary Summarise(const Bytes &bytes);
std::string SummaryText(const RecordingSummary &s);

// Compiles a demonstration source against the panel of its ventilator and
// language, read from the res/ tree resDir. On a fault it reports
// "FILE line N: message" on standard error and ends with exit code 2.
// ventilator and language receive the codes of the source's start line.
Bytes CompileDemo(const std::string &file, const std::string &resDir, char *ventilator, char *language);

// The source form of a recording: start line, waits, moves, presses and
// keys with every timing directive at zero, so that compiling it gives the
// same bytes.
std::string DecompileRecording(const Bytes &bytes, char ventilator, char language);

// Errors of the tool itself (files, command line): message and exit code 1.
[[noreturn]] void Fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
