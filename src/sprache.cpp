// Loading the language file (E_LAN or G_LAN). Lines are taken as they stand:
// no trimming and no comment lines, since "#" or leading blanks may be part
// of a text. Blank lines only separate groups and are not counted.
#include "sprache.h"

#include <cstring>

#include "shell.h"
#include "textobj.h"
#include "util.h"

char LanguageLines[LANGUAGE_SLOTS][LANGUAGE_SLOT_SIZE];
int LanguageLineCount;
char DecimalSeparator = '.';

void LoadLanguage() {
  OpenTextObject(LanguageCode == 'e' ? "E_LAN" : "G_LAN");
  DecimalSeparator = LanguageCode == 'e' ? '.' : ',';
  // Cleared first, so that lines of the previously chosen language cannot
  // outlive a shorter file.
  memset(LanguageLines, 0, sizeof LanguageLines);
  LanguageLineCount = 0;
  int n = 0;
  // ReadLine stores at most 98 bytes and the terminator, so a slot never
  // overflows; a longer line goes on as the next language line. The last
  // slot is only ever filled by a line that is refused.
  for (;;) {
    int length = ReadLine(LanguageLines[n], LANGUAGE_SLOT_SIZE - 1);
    if (length < 0) break;
    if (length == 0) continue;  // a blank line: the slot is used again
    n++;
    if (n > LANGUAGE_SLOTS - 1) FatalError("Internal Error in %s line %i", "src/sprache", 20);
  }
  LanguageLineCount = n;
}

const char *LanguageLine(int n) {
  return n >= 0 && n < LANGUAGE_SLOTS ? LanguageLines[n] : "";
}
