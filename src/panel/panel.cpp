// The panel's tables and regions, and the lookups in them. The panel file
// reader (panel_file) fills them.
#include "panel.h"

#include <cctype>

PanelStyle StyleTable[MAX_STYLES];
PanelElement ElementTable[MAX_ELEMENTS];
int StyleCount = 0;
PanelLayout CurrentPanelLayout = DEFAULT_PANEL_LAYOUT;
int ElementCount = 0;
int HitCount = 0;
BITMAP *PanelArea = nullptr, *InfoLine = nullptr, *NewsWindow = nullptr, *ButtonStrip = nullptr,
       *TextWindow = nullptr, *CurveWindow = nullptr;
int FirstPictureStyle = -1;
int PictureCount = 0;
int TextCellW = 0, TextCellH = 0;
int FirstPseudoElement = 0;
int TextElement = 0;
int CurveElement = 0;
// While this is 0, the info line treats no element as a history button.
int FirstButtonElement = 0;

int FindStyle(char letter, int n) {
  char kind = (char)tolower((unsigned char)letter);
  // Only a style of the right kind counts n down: with kinds f, k, f and n = 2, index 2 is
  // returned. An n of 0 gives -1.
  for (int i = 0; i < StyleCount; i++)
    if (StyleTable[i].kind == kind && --n == 0) return i;
  return -1;
}

int FindElement(const char *name) {
  for (int i = 0; i < ElementCount; i++) {
    const char *a = ElementTable[i].name, *b = name;
    while (*a && *b && (*a == *b || ((*a == ' ' || *a == '_') && (*b == ' ' || *b == '_')))) a++, b++;
    // Both names must end together, so a mere prefix does not match; among equal names the lowest
    // index wins.
    if (!*a && !*b) return i;
  }
  return -1;
}
