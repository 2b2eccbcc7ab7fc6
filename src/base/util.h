// Small shared pieces: the ring of float rows the simulation records into,
// the fatal-error exit, and bit, remainder, clamp, ratio and string helpers.
#pragma once

// A two-dimensional array of floats used as a ring of rows. The oldest row
// is the one after CurrentRow(). Indices are not checked: callers keep
// column < columns and row < rows.
struct ValueArray {
  int rows;
  int columns;
  int currentRow;
  int currentOffset;  // currentRow * columns
  int size;           // rows * columns
  float *data;

  ValueArray(int rows, int columns);
  ~ValueArray();
  ValueArray(const ValueArray &) = delete;
  ValueArray &operator=(const ValueArray &) = delete;

  void Clear();
  void NextRow();
  void Set(int column, float value) { data[currentOffset + column] = value; }
  float GetCurrent(int column) const { return data[currentOffset + column]; }
  float Get(int row, int column) const { return data[row * columns + column]; }
  int CurrentRow() const { return currentRow; }
  int Rows() const { return rows; }
};

// Formats the message, leaves graphics mode, shows "\n\n!!! msg !!!\n\n" to
// the user (message box and standard error) and ends with exit code 1.
[[noreturn]] void FatalError(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// In fuzz builds (PULMO_FUZZ) FatalError and ScriptError throw this instead
// of ending the process, so that one process tries input after input; the
// message is kept for the fuzz target.
struct ErrorExit {
  int code;  // the exit code it stands for: 1 resources, 2 scripts
};
extern char LastErrorMessage[1024];

float FloatRemainder(float a, float b);
void SetBit(unsigned char *bits, int i);
void ClearBit(unsigned char *bits, int i);
int TestBit(const unsigned char *bits, int i);
void AssignBit(unsigned char *bits, int i, int on);
int IndexOfChar(const char *text, int c);
// x within lo..hi; NaN gives lo.
float Clamp(float x, float lo, float hi);
// x in whole steps, truncated toward zero; step <= 0 leaves x as it is.
float TruncToStep(float x, float step);
float Ratio(float a, float b);
const char *RepeatChar(int c, int n);
void FillChars(char *buffer, int c, int n);
int ClockCentiseconds(int offset);
// The first name of the pattern (a printf format with one %04i) numbered
// 1..9999 whose file does not exist yet, so that dumps never overwrite
// earlier ones; false when all are taken.
bool FirstFreeName(const char *pattern, char *name, int size);
