// The checked field reader of text records.
#include "fields.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util.h"

namespace {
// Next, More and CountTokens share this test, so all three agree on where a field ends.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int CountTokens(const char *p) {
  int n = 0;
  while (*p) {
    while (*p && Blank(*p)) p++;
    // Blanks at the end of the line stop here, before they count as a token: "a b " gives 2.
    if (!*p) break;
    n++;
    while (*p && !Blank(*p)) p++;
  }
  return n;
}
}  // namespace

// The sign and the 0x prefix are taken off by hand and strtoull reads only the digits; *value is
// written only on success.
bool ParseWholeNumber(const char *token, long long *value, const char **why) {
  const char *p = token;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) base = 16, p += 2;
  // strtoull would itself skip blanks and take a second sign, so "--5" has to fail here. "0x" with
  // nothing behind it fails too.
  if (!*p || (base == 10 ? !(*p >= '0' && *p <= '9') : !isxdigit((unsigned char)*p))) {
    *why = "not a whole number";
    return false;
  }
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would look
  // like one of this number.
  errno = 0;
  char *end = nullptr;
  unsigned long long v = strtoull(p, &end, base);
  if (*end) {
    *why = "not a whole number";
    return false;
  }
  // Anything past a billion is out of every range a caller asks for; the
  // cap keeps the value itself representable.
  if (errno == ERANGE || v > 1000000000000ULL) v = 1000000000000ULL;
  *value = negative ? -(long long)v : (long long)v;
  return true;
}

bool ParseFiniteFloat(const char *token, double *value, const char **why) {
  // strtod also reads "nan", "inf" and "infinity"; they are refused here,
  // as are hexadecimal floats, which no author writes on purpose.
  const char *p = token;
  if (*p == '+' || *p == '-') p++;
  // A digit must come first, or a point with a digit behind it: ".5" and "5." pass, "." and "inf"
  // do not.
  if (!(*p >= '0' && *p <= '9') && !(*p == '.' && p[1] >= '0' && p[1] <= '9')) {
    *why = "not a number";
    return false;
  }
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    *why = "not a decimal number";
    return false;
  }
  char *end = nullptr;
  // Parsing starts at token, not at p, so that strtod applies the sign.
  double v = strtod(token, &end);
  if (*end) {
    *why = "not a number";
    return false;
  }
  // A well-formed number can still be too large: "1e999" comes back as infinity.
  if (!std::isfinite(v)) {
    *why = "not a finite number";
    return false;
  }
  *value = v;
  return true;
}

// Only record is copied, cut to 47 bytes. The text is read in place through p_, so it must outlive
// the reader.
FieldReader::FieldReader(const char *kind, const char *object, int line, const char *record,
                         const char *text)
    : kind_(kind), object_(object), line_(line), p_(text), count_(CountTokens(text)) {
  snprintf(record_, sizeof record_, "%s", record);
  token_[0] = 0;
}

void FieldReader::Refuse(const char *format, ...) {
  char reason[400];
  va_list args;
  va_start(args, format);
  vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  // The finished reason is passed as an argument, so a percent sign in a quoted token is not read
  // as a format.
  FatalError("%s %s line %i: %s", kind_, object_, line_, reason);
}

void FieldReader::Need(int n) {
  if (count_ < n) Refuse("%s needs %i fields, found %i", record_, n, count_);
}

bool FieldReader::More() const {
  const char *p = p_;
  while (*p && Blank(*p)) p++;
  return *p != 0;
}

// Takes the next token off the line into token_, which the following call overwrites; the typed
// readers finish with it before they return.
const char *FieldReader::Next(const char *field) {
  while (*p_ && Blank(*p_)) p_++;
  if (!*p_) Refuse("%s, field %s: missing", record_, field);
  int n = 0;
  while (*p_ && !Blank(*p_)) {
    // One byte stays free for the terminator: 127 characters fit, the 128th is refused.
    if (n >= (int)sizeof token_ - 1) Refuse("%s, field %s: longer than %i bytes", record_, field, n);
    token_[n++] = *p_++;
  }
  token_[n] = 0;
  return token_;
}

int FieldReader::Int(const char *field, int lo, int hi) {
  const char *t = Next(field);
  long long v = 0;
  const char *why = "";
  if (!ParseWholeNumber(t, &v, &why)) Refuse("%s, field %s: %s: \"%s\"", record_, field, why, t);
  // Compared as long long, before the cast. A number capped at 1000000000000 lies beyond every
  // int, so it is refused here and cannot wrap.
  if (v < lo || v > hi) Refuse("%s, field %s: %s outside %i..%i", record_, field, t, lo, hi);
  return (int)v;
}

float FieldReader::Float(const char *field, float lo, float hi, bool above) {
  const char *t = Next(field);
  double v = 0;
  const char *why = "";
  if (!ParseFiniteFloat(t, &v, &why)) Refuse("%s, field %s: %s: \"%s\"", record_, field, why, t);
  // With lo = 0 and above set, "0" stops here; without above, lo itself is accepted.
  if (above && v <= lo) Refuse("%s, field %s: %s must be above %g", record_, field, t, lo);
  if (v < lo || v > hi) Refuse("%s, field %s: %s outside %g..%g", record_, field, t, lo, hi);
  return (float)v;
}

void FieldReader::Word(const char *field, char *out, int size) {
  const char *t = Next(field);
  int n = (int)strlen(t);
  if (n > size - 1) Refuse("%s, field %s: longer than %i bytes", record_, field, size - 1);
  memcpy(out, t, n + 1);
}

char FieldReader::Letter(const char *field) {
  const char *t = Next(field);
  // Next never returns an empty token, so t[0] is a real character and t[1] is the terminator if
  // it stands alone.
  if (t[1]) Refuse("%s, field %s: one character expected: \"%s\"", record_, field, t);
  return t[0];
}
