// Value array, fatal errors and small utilities.
#include "util.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

ValueArray::ValueArray(int rows_, int columns_)
    : rows(rows_), columns(columns_), currentRow(0), currentOffset(0),
      size(rows_ * columns_), data(new float[rows_ * columns_]) {}

ValueArray::~ValueArray() { delete[] data; }

void ValueArray::Clear() {
  for (int i = 0; i < size; i++) data[i] = 0.0f;
}

void ValueArray::NextRow() {
  currentRow = (currentRow + 1) % rows;
  currentOffset = currentRow * columns;
}

char LastErrorMessage[1024];

void FatalError(const char *format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
#ifdef PULMO_FUZZ
  snprintf(LastErrorMessage, sizeof LastErrorMessage, "%s", message);
  throw ErrorExit{1};
#endif
  char shown[1100];
  snprintf(shown, sizeof shown, "\n\n!!! %s !!!\n\n", message);
  PlatformTextMode();
  PlatformFatalMessage(shown);
  exit(1);
}

float FloatRemainder(float a, float b) {
  if (b == 0.0f) return 0.0f;
  return a - b * std::trunc(a / b);
}

// Bit strings are stored most significant bit first: bit i is bit
// 7 - (i mod 8) of byte i / 8.
void SetBit(unsigned char *bits, int i) { bits[i / 8] |= (unsigned char)(0x80 >> (i % 8)); }
void ClearBit(unsigned char *bits, int i) { bits[i / 8] &= (unsigned char)~(0x80 >> (i % 8)); }
int TestBit(const unsigned char *bits, int i) { return (bits[i / 8] >> (7 - i % 8)) & 1; }

void AssignBit(unsigned char *bits, int i, int on) {
  if (on) SetBit(bits, i);
  else ClearBit(bits, i);
}

int IndexOfChar(const char *text, int c) {
  for (int i = 0; text[i]; i++)
    if ((unsigned char)text[i] == (unsigned char)c) return i;
  return -1;
}

// NaN compares false with everything: it is taken as lo rather than let
// through.
float Clamp(float x, float lo, float hi) {
  if (!(x >= lo)) return lo;
  if (x > hi) return hi;
  return x;
}

// The step count is taken a thousandth of a step generously: 1.4 / 0.1 is
// 13.9999995 in floats, and 7.5 / 0.002 is 3749.9998; a plain truncation
// would turn them into 1.3 and 7.498.
float TruncToStep(float x, float step) {
  if (step <= 0) return x;
  double steps = (double)x / step;
  return (float)(step * std::trunc(steps + (steps < 0 ? -0.001 : 0.001)));
}

float Ratio(float a, float b) {
  if (a == 0.0f || b == 0.0f) return 0.0f;
  return b < a ? a / b : b / a;
}

const char *RepeatChar(int c, int n) {
  static char buffer[1024];
  if (n > 1023) n = 1023;
  if (n < 0) n = 0;
  FillChars(buffer, c, n);
  return buffer;
}

void FillChars(char *buffer, int c, int n) {
  memset(buffer, c, n > 0 ? n : 0);
  buffer[n > 0 ? n : 0] = 0;
}

int ClockCentiseconds(int offset) { return PlatformMilliseconds() / 10 - offset; }

bool FirstFreeName(const char *pattern, char *name, int size) {
  for (int n = 1; n <= 9999; n++) {
    snprintf(name, size, pattern, n);
    if (FILE *f = fopen(name, "rb")) {
      fclose(f);
      continue;
    }
    return true;
  }
  return false;
}
