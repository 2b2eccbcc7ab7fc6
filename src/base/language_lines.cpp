// Loading the language file (E_LAN or G_LAN). Lines are taken as they stand:
// no trimming and no comment lines, since "#" or leading blanks may be part
// of a text. Blank lines only separate groups and are not counted.
#include "language_lines.h"

#include <cstring>

#include "resources.h"
#include "run_state.h"
#include "text_objects.h"
#include "util.h"

char LanguageLines[LANGUAGE_SLOTS][LANGUAGE_SLOT_SIZE];
int LanguageLineCount;
char DecimalSeparator = '.';

void LoadLanguage() {
  const char *object = LanguageCode == 'e' ? "E_LAN" : "G_LAN";
  int size = 0;
  const unsigned char *bytes = ResourceData(object, &size);
  LoadLanguageBytes(object, bytes, size);
}

void LoadLanguageBytes(const char *object, const unsigned char *bytes, int size) {
  OpenTextBytes(bytes, size);
  DecimalSeparator = LanguageCode == 'e' ? '.' : ',';
  // Cleared first, so that lines of the previously chosen language cannot
  // outlive a shorter file.
  memset(LanguageLines, 0, sizeof LanguageLines);
  LanguageLineCount = 0;
  int n = 0, fileLine = 0;
  char line[LANGUAGE_SLOT_SIZE];
  for (;;) {
    int length = ReadLine(line, LANGUAGE_SLOT_SIZE - 1);
    if (length < 0) break;
    fileLine++;
    if (LineWasCut())
      FatalError("language file %s line %i: longer than %i bytes", object, fileLine,
                 LANGUAGE_SLOT_SIZE - 2);
    if (length == 0) continue;  // a blank line separates groups
    if (n >= LANGUAGE_SLOTS - 1)
      FatalError("language file %s line %i: more than %i language lines", object, fileLine,
                 LANGUAGE_SLOTS - 1);
    memcpy(LanguageLines[n++], line, length + 1);
  }
  if (n < LANGUAGE_LINES_NEEDED)
    FatalError("language file %s has %i language lines; the program needs %i", object, n,
               LANGUAGE_LINES_NEEDED);
  LanguageLineCount = n;
}

const char *LanguageLine(int n) {
  return n >= 0 && n < LANGUAGE_SLOTS ? LanguageLines[n] : "";
}
