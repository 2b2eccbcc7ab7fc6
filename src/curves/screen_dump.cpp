// The screen dump. Saving a picture takes long enough to be felt by the
// simulation's pacing, so it runs inside a pause of the simulated clock.
#include "screen_dump.h"

#include <allegro.h>

#include <cstdio>

#include "info_line.h"
#include "platform.h"
#include "timing.h"
#include "util.h"

bool SaveScreenDump(char *name, size_t size) {
  if (!FirstFreeName("foto%04i.pcx", name, (int)size)) return false;
  // Before the first graphics mode there is no screen to save.
  if (!Screen || ScreenW <= 0 || ScreenH <= 0) return false;
  PauseBegin();
  PlatformAcquireScreen();
  PALETTE palette;
  PlatformGetPalette(palette);
  bool saved = false;
  if (BITMAP *whole = create_sub_bitmap(Screen, 0, 0, ScreenW, ScreenH)) {
    saved = save_bitmap(name, whole, palette) == 0;
    destroy_bitmap(whole);
  }
  PlatformReleaseScreen();
  PauseEnd();
  if (!saved) remove(name);  // no half-written picture under the name
  return saved;
}

void ScreenDumpCommand() {
  char name[32] = "foto????.pcx";
  bool saved = SaveScreenDump(name, sizeof name);
  ShowInfoMessage(saved ? LINE_FILE_WRITTEN : LINE_FILE_NOT_WRITTEN, name);
}
