// Everything the art generator makes, in a fixed order: the basic art, then
// the panel of every ventilator in the registry's order.
#include "generate.h"

#include "basic.h"
#include "panel3.h"
#include "panel9.h"
#include "panelE.h"
#include "registry.h"

namespace {
// The ventilators' art. The registry says which ventilators there are; this
// table only finds each one's art.
const PanelArt *const Arts[] = {&Servo900Art, &Servo300Art, &Evita2Art};

const PanelArt *ArtOf(char code) {
  for (const PanelArt *a : Arts)
    if (a->code == code) return a;
  return nullptr;
}

// Every ventilator of the registry has art, and all art, once each, belongs
// to one: else a ventilator would run without its files, or files would be
// made for a ventilator the program does not offer.
bool ArtMatchesRegistry(std::string &failure) {
  for (int i = 0; i < VentilatorCount; i++) {
    const Ventilator *v = VentilatorRegistry[i];
    if (!ArtOf(v->code)) {
      failure = Format("the registry's ventilator '%c' (%s) has no art in tools/artgen",
                       v->code, v->listName);
      return false;
    }
  }
  for (const PanelArt *a : Arts) {
    if (!IsVentilatorCode(a->code)) {
      failure = Format("tools/artgen has art for ventilator '%c', which the registry does not list",
                       a->code);
      return false;
    }
    if (ArtOf(a->code) != a) {
      failure = Format("tools/artgen has art for ventilator '%c' twice", a->code);
      return false;
    }
  }
  return true;
}
}  // namespace

bool GenerateArt(const std::string &resDir, std::string &failure) {
  if (!ArtMatchesRegistry(failure) || !WriteBasicArt(resDir, failure)) return false;
  for (const char *code = VentilatorCodes(); *code; code++)
    if (!ArtOf(*code)->write(resDir, failure)) return false;
  return true;
}
