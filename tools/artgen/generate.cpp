// Everything the art generator makes, in a fixed order.
#include "generate.h"

#include "basic.h"
#include "panel3.h"
#include "panel9.h"

bool GenerateArt(const std::string &resDir, std::string &failure) {
  return WriteBasicArt(resDir, failure) && WritePanel9(resDir, failure) &&
         WritePanel3(resDir, failure);
}
