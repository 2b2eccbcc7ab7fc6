// The run state's storage and its print names.
#include "run_state.h"

#include "print_registry.h"

char VentilatorCode = 0;  // none until the selection or a script chooses
char LanguageCode = 'e';
int OperatingMode = 2;
bool DeveloperMode = false;

namespace {
const InspectValue RunStateValues[] = {
    {"RespiratorCode", nullptr, [] { static char s[2]; s[0] = VentilatorCode; return (const char *)s; }},
    {"LanguageCode", nullptr, [] { static char s[2]; s[0] = LanguageCode; return (const char *)s; }},
    {"OperatingMode", [] { return (double)OperatingMode; }, nullptr},
};
INSPECT_TABLE(RunStateValues);
}  // namespace
