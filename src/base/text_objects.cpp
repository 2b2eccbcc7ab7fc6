// The current text stream and its line readers.
#include "text_objects.h"

#include "resources.h"

namespace {
struct TextStream {
  const unsigned char *bytes = nullptr;
  int size = 0;
  int position = 0;
  bool cut = false;  // the last ReadLine stopped at its limit mid-line
} Stream;
}  // namespace

void OpenTextObject(const char *object) {
  int size = 0;
  const unsigned char *bytes = ResourceData(object, &size);
  OpenTextBytes(bytes, size);
}

void OpenTextBytes(const unsigned char *bytes, int size) {
  Stream.bytes = bytes;
  Stream.size = size;
  Stream.position = 0;
  Stream.cut = false;
}

int ReadByte() { return Stream.position < Stream.size ? Stream.bytes[Stream.position++] : -1; }

void UnreadByte() {
  if (Stream.position > 0) Stream.position--;
}

bool AtEnd() { return Stream.position >= Stream.size; }
int Position() { return Stream.position; }

// Reads up to a line feed, the end, or n - 1 consumed bytes. Carriage
// returns are dropped but count against the limit, so a long line goes on
// in the next call. -1 when the object ended before a byte was stored.
int ReadLine(char *buffer, int n) {
  int stored = 0, consumed = 0;
  bool any = false;
  while (consumed < n - 1) {
    int c = ReadByte();
    if (c < 0) break;
    any = true;
    if (c == '\n') break;
    consumed++;
    if (c == '\r') continue;
    buffer[stored++] = (char)c;
  }
  // Stopped at the limit: the line is whole when only its end follows,
  // which is then taken too, so that the next call reads the next line.
  Stream.cut = false;
  if (consumed >= n - 1 && Stream.position < Stream.size) {
    int p = Stream.position;
    if (Stream.bytes[p] == '\r' && p + 1 < Stream.size && Stream.bytes[p + 1] == '\n') p++;
    if (Stream.bytes[p] == '\n') Stream.position = p + 1;
    else Stream.cut = true;
  }
  if (!any) return -1;
  buffer[stored] = 0;
  return stored;
}

// Skips comment lines and blank lines. 1 when comments were skipped before
// the line (the end of a section), 0 otherwise, -1 at the end.
int ReadDataLine(char *buffer, int n) {
  bool comments = false;
  for (;;) {
    int len = ReadLine(buffer, n);
    if (len < 0) return -1;
    if (buffer[0] == '#') {
      comments = true;
      // The rest of a long comment line is comment too.
      for (int c; Stream.cut && (c = ReadByte()) >= 0 && c != '\n';) {}
      continue;
    }
    bool blank = true;
    for (int i = 0; i < len; i++)
      if (buffer[i] != ' ') blank = false;
    if (blank) continue;
    return comments ? 1 : 0;
  }
}

bool LineWasCut() { return Stream.cut; }
