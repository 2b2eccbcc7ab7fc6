// The registry behind print: tables and lookups chained at static
// initialisation (the heads are constant-initialised, so the order in which
// modules register does not matter).
#include "print_registry.h"

#include "platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
// Heads of two linked lists whose nodes are the registration objects themselves, so nothing is
// allocated to register.
InspectTable *FirstTable = nullptr;
InspectLookup *FirstLookup = nullptr;

// "%g" keeps six significant digits: 1234567 prints as 1.23457e+06.
std::string FormatNumber(double v) {
  char buf[64];
  snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Edit distance of two names, case ignored.
int Distance(const std::string &a, const std::string &b) {
  // One row of the distance table is enough: after pass i, row[j] is the distance from the first i
  // characters of a to the first j of b.
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = (int)j;
  for (size_t i = 1; i <= a.size(); i++) {
    // Keeps the previous row's value to the left, which the loop overwrites before it is needed
    // for a replacement.
    int diagonal = row[0];
    row[0] = (int)i;
    for (size_t j = 1; j <= b.size(); j++) {
      int above = row[j];
      bool same = tolower((unsigned char)a[i - 1]) == tolower((unsigned char)b[j - 1]);
      // The cheapest of dropping a character, inserting one, or replacing it, which is free for
      // equal letters: "mousex" to "MouseY" costs 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}
}  // namespace

// Puts itself at the head of the list, which keeps its address: a table must live as long as the
// registry is used, as the static ones of INSPECT_TABLE do.
InspectTable::InspectTable(const InspectValue *v, int n) : values(v), count(n), next(FirstTable) {
  FirstTable = this;
}

InspectLookup::InspectLookup(bool (*f)(const char *, std::string &),
                             void (*l)(std::vector<std::string> &))
    : find(f), names(l), next(FirstLookup) {
  FirstLookup = this;
}

// Tables are searched before lookups and the first match wins, so a table name hides the same name
// in a lookup. Case counts here, unlike in Distance.
bool InspectFind(const char *name, std::string &value) {
  for (const InspectTable *t = FirstTable; t; t = t->next)
    for (int i = 0; i < t->count; i++) {
      const InspectValue &v = t->values[i];
      if (strcmp(v.name, name) != 0) continue;
      // The number getter decides the kind of row; a text getter that returns null would break the
      // string.
      value = v.number ? FormatNumber(v.number()) : std::string(v.text ? v.text() : "");
      return true;
    }
  for (const InspectLookup *l = FirstLookup; l; l = l->next)
    if (l->find(name, value)) return true;
  return false;
}

std::vector<std::string> InspectNames() {
  std::vector<std::string> names;
  for (const InspectTable *t = FirstTable; t; t = t->next)
    for (int i = 0; i < t->count; i++) names.push_back(t->values[i].name);
  for (const InspectLookup *l = FirstLookup; l; l = l->next) l->names(names);
  // unique removes only neighbours, so the sort has to come first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::string> InspectNearest(const char *name, int n) {
  std::vector<std::pair<int, std::string>> scored;
  for (const std::string &known : InspectNames()) scored.push_back({Distance(name, known), known});
  // InspectNames is sorted, and a stable sort keeps that order among names of equal distance, so
  // suggestions come out the same each time.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  // Fewer than n known names give a shorter list, and n = 0 an empty one.
  for (int i = 0; i < n && i < (int)scored.size(); i++) nearest.push_back(scored[i].second);
  return nearest;
}

// ------------------------------------------------------------ print names
// The platform's own values are listed here: the platform is the lowest
// layer and knows nothing of the registry.
namespace {
const InspectValue PlatformValues[] = {
    {"ScreenW", [] { return (double)ScreenW; }, nullptr},
    {"ScreenH", [] { return (double)ScreenH; }, nullptr},
    {"WindowScale", [] { return (double)PlatformScale(); }, nullptr},
    {"ResidentKB", PlatformResidentKB, nullptr},
};
// The macro takes the row count from sizeof, so it needs the array itself, not a pointer to it.
INSPECT_TABLE(PlatformValues);
}  // namespace
