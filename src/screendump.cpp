// The screen dump. Saving a picture takes long enough to be felt by the
// simulation's pacing, so it runs inside a pause of the simulated clock.
#include "screendump.h"

#include <allegro.h>

#include <cstdio>

#include "platform.h"
#include "timing.h"

int ScreenDumpNumber = 1;

void SaveScreenDump() {
  PauseBegin();
  char name[32];
  snprintf(name, sizeof name, "foto%04i.pcx", ScreenDumpNumber++);
  PlatformAcquireScreen();
  PALETTE palette;
  PlatformGetPalette(palette);
  // Before the first graphics mode there is no screen to save.
  int w = Screen ? ScreenW : 0, h = Screen ? ScreenH : 0;
  if (BITMAP *whole = w > 0 && h > 0 ? create_sub_bitmap(Screen, 0, 0, w, h) : nullptr) {
    save_bitmap(name, whole, palette);
    destroy_bitmap(whole);
  }
  PlatformReleaseScreen();
  PauseEnd();
}
