// PULMO: a training simulator for mechanical ventilation.
//
//   pulmo                        the simulator in a window
//   pulmo --fullscreen           the same, full screen
//   pulmo --scale N              the window N times the program's size
//   pulmo --res DIR              read resources from a res/ tree (authors)
//   pulmo --script FILE          input and time from a script
//   pulmo --script FILE --headless   ... without a display, on a virtual clock
//
// Options never change what a plain pulmo does.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "script.h"
#include "main_loop.h"

namespace {
void Usage(FILE *to) {
  fputs("usage: pulmo [--fullscreen] [--scale N] [--res DIR] [--script FILE [--headless]]\n", to);
}

// The factor of --scale: a whole number from 1 to MAX_SCALE, else 0.
int ScaleOption(const char *s) {
  char *end = nullptr;
  long n = strtol(s, &end, 10);
  return end != s && !*end && n >= 1 && n <= MAX_SCALE ? (int)n : 0;
}
}  // namespace

int main(int argc, char **argv) {
  const char *resourceDir = getenv("PULMO_RES");
  if (resourceDir && !*resourceDir) resourceDir = nullptr;
  const char *scriptFile = nullptr;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    bool hasValue = i + 1 < argc;
    if (!strcmp(a, "--headless")) Platform.headless = true;
    else if (!strcmp(a, "--fullscreen")) Platform.fullScreen = true;
    else if (!strcmp(a, "--script") && hasValue) scriptFile = argv[++i];
    else if (!strcmp(a, "--res") && hasValue) resourceDir = argv[++i];
    else if (!strcmp(a, "--scale") && hasValue) {
      Platform.scale = ScaleOption(argv[++i]);
      if (!Platform.scale) {
        fprintf(stderr, "pulmo: --scale needs a whole number from 1 to %d: %s\n", MAX_SCALE, argv[i]);
        return 2;
      }
    }
    else if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
      Usage(stdout);
      return 0;
    } else {
      fprintf(stderr, "pulmo: unknown option or missing value: %s\n", a);
      Usage(stderr);
      return 2;
    }
  }
  if (Platform.headless && !scriptFile) {
    fputs("pulmo: --headless needs --script FILE (there is no one to operate the panel)\n", stderr);
    return 2;
  }
  if (scriptFile) {
    if (!ScriptOpen(scriptFile)) return 2;
    Platform.scriptInput = true;
  }
  return RunProgram(resourceDir);
}
END_OF_MAIN()
