// The screen of a run painted whole: at the start and when the display
// comes back from another window.
#include "screen.h"

#include <allegro.h>

#include <cstring>

#include "font_styles.h"
#include "front_texts.h"
#include "cursor.h"
#include "elements.h"
#include "language_lines.h"
#include "palette.h"
#include "panel.h"
#include "platform.h"

// ------------------------------------------------------------- the screen
namespace {
void Frame(BITMAP *b, int colour) {
  if (b) rect(b, 0, 0, b->w - 1, b->h - 1, colour);
}
}  // namespace

void DrawScreen() {
  // The whole screen is repainted: a cursor on it would leave its old
  // save-under behind.
  HideCursorOver(Screen);
  PlatformAcquireScreen();
  ApplyPalette(0, 256);
  clear_to_color(Screen, 1);
  if (BITMAP *panel = StyleTable[STYLE_PANEL].frames[0]) blit(panel, PanelArea, 0, 0, 0, 0, panel->w, panel->h);
  DrawFrontTexts();
  ResetElements();
  for (int i = 0; i < BUTTON_COUNT; i++) {
    BITMAP *area = ElementTable[FirstButtonElement + i].area;
    if (!area) continue;
    Frame(area, 2);
    const char *label = LanguageLine(i);
    int x = (area->w - (int)strlen(label) * TextCellW - 4) / 2 + 2;
    int y = (area->h - TextCellH - 4) / 2 + 2;
    PrintStyled(area, x, y, STYLE_FIRST_FONT + 3, "%s", label);
  }
  clear_to_color(InfoLine, 12);
  Frame(TextWindow, 2);
  Frame(CurveWindow, 2);
  Frame(InfoLine, 2);
  PlatformReleaseScreen();
  EndCursorHide();
}
