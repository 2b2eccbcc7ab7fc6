// Shared start-up of the fuzz targets: the headless platform and the
// resources of the res/ tree, once per process. Every target feeds its input
// to one parser; the parser's refusals (FatalError, ScriptError) throw
// ErrorExit in fuzz builds and are the expected answer to bad input, so
// only crashes, sanitizer reports, hangs and leaks are findings.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform.h"
#include "registry.h"
#include "resources.h"
#include "run_state.h"
#include "language_lines.h"
#include "util.h"

namespace fuzz {

// Headless platform, resources from PULMO_RES or the source tree's res/,
// ventilator '9' in English.
inline void Start() {
  static bool started = false;
  if (started) return;
  started = true;
  Platform.headless = true;
  if (PlatformStartup(nullptr)) abort();
  const char *res = getenv("PULMO_RES");
  if (!LoadResources(res ? res : PULMO_SOURCE_DIR "/res")) abort();
  // Freed before the resource table itself goes, so that the leak checker
  // at exit sees no picture lost.
  atexit(FreeResources);
  UseVentilator('9');
  LanguageCode = 'e';
  LoadLanguage();
}

// Runs f; a refusal is a normal outcome.
template <class F>
inline void Try(F f) {
  try {
    f();
  } catch (const ErrorExit &) {
  }
}

// The input as a terminated string (parsers of text records read C
// strings).
inline std::string Text(const uint8_t *data, size_t size) {
  return std::string((const char *)data, size);
}

}  // namespace fuzz
