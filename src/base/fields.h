// Checked reading of the fields of one text record: the numbers, words and
// letters of a line of a panel file, front text, menu or any other text
// object an author edits. Every number is range-checked before the caller
// does any arithmetic with it, and every float is finite, so that nothing
// read from a file can overflow, wrap or bring NaN into the program. A field
// that cannot be used ends the program (FatalError, exit code 1) with a
// message naming the object, the line, the record and the field:
//
//   panel file 9E_PEL line 12: 'K' record, field y: 99999 outside -2000..2000
//
// Use: one FieldReader per line, fields read in their order.
//
//   FieldReader r("front text", object, lineNumber, "text line", line);
//   r.Need(8);                          // "... needs 8 fields, found 3"
//   char lang = r.Letter("language");
//   int x = r.Int("x", -COORD_LIMIT, COORD_LIMIT);
//   float step = r.Float("step", 0.0f, 1e6f, /*above=*/true);  // step > 0
//   char name[80]; r.Word("name", name, sizeof name);
//
// Whole numbers are decimal (a leading 0 is not octal) or hexadecimal with
// 0x; a token with anything after its number ("12abc") is refused.
#pragma once

// The coordinate and size range every reader of screen positions uses:
// wide enough for any screen, small enough that sums and products of a
// few of them stay far from the int limits.
constexpr int COORD_LIMIT = 10000;

// The scalar checks of the reader, usable on their own. They return false
// (and say why in *why, a static text) instead of ending the program.
bool ParseWholeNumber(const char *token, long long *value, const char **why);
bool ParseFiniteFloat(const char *token, double *value, const char **why);

class FieldReader {
 public:
  // kind: "panel file", "front text", ...; object: the object's name;
  // record: how the line is called in messages ("'K' record").
  FieldReader(const char *kind, const char *object, int line, const char *record,
              const char *text);

  // Refuses the line unless it has at least n fields (all of them, not
  // only the ones left).
  void Need(int n);
  int Count() const { return count_; }
  bool More() const;

  int Int(const char *field, int lo, int hi);
  // above: the value must be strictly greater than lo (a step, a size).
  float Float(const char *field, float lo, float hi, bool above = false);
  // One blank-free token, cut to size - 1 bytes is refused, not cut.
  void Word(const char *field, char *out, int size);
  // One character token.
  char Letter(const char *field);

  // Ends the program with a message about this line.
  [[noreturn]] void Refuse(const char *format, ...) __attribute__((format(printf, 2, 3)));

 private:
  const char *Next(const char *field);
  const char *kind_, *object_;
  char record_[48];
  int line_;
  const char *p_;  // the rest of the line
  int count_;
  char token_[128];
};
