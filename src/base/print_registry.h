// Named state of the data models, for the scripted runs' print command.
// Each module lists its own variables in a table beside them and registers
// it once with INSPECT_TABLE; modules whose names are not fixed (panel
// elements, patient parameters) register a lookup with INSPECT_LOOKUP. So
// no list elsewhere grows with each module, and print reaches every name.
#pragma once

#include <string>
#include <vector>

// One named value: a number, or a text (printed as it stands).
struct InspectValue {
  const char *name;
  double (*number)();     // nullptr for a text value
  const char *(*text)();  // nullptr for a number
};

struct InspectTable {
  InspectTable(const InspectValue *values, int count);
  const InspectValue *values;
  int count;
  InspectTable *next;
};

// A lookup for names known only at run time: find writes the value's text
// and returns true; names lists every name it knows (for suggestions).
struct InspectLookup {
  InspectLookup(bool (*find)(const char *name, std::string &value),
                void (*names)(std::vector<std::string> &out));
  bool (*find)(const char *name, std::string &value);
  void (*names)(std::vector<std::string> &out);
  InspectLookup *next;
};

#define INSPECT_JOIN2(a, b) a##b
#define INSPECT_JOIN(a, b) INSPECT_JOIN2(a, b)
// Registers a static array of InspectValue rows of this module.
#define INSPECT_TABLE(array)                                               \
  static InspectTable INSPECT_JOIN(InspectRegistration, __LINE__)(       \
      array, (int)(sizeof array / sizeof array[0]))
#define INSPECT_LOOKUP(find, names) \
  static InspectLookup INSPECT_JOIN(InspectLookupRegistration, __LINE__)(find, names)

// The value of a name as print writes it ("%g" for numbers, text as text);
// false when no module knows the name.
bool InspectFind(const char *name, std::string &value);
// Up to n known names nearest to the given one (edit distance, ignoring
// case), nearest first: for the message on an unknown name.
std::vector<std::string> InspectNearest(const char *name, int n);
// Every registered name, sorted; for listing and for tests.
std::vector<std::string> InspectNames();
