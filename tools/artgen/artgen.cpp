// artgen RESDIR: regenerates the basic colours, the cursors and the
// ventilator panels (pictures, palettes, panel files, front texts).
#include <cstdio>
#include <string>

#include "generate.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen RESDIR\n");
    return 2;
  }
  std::string failure;
  if (!GenerateArt(argv[1], failure)) {
    std::fprintf(stderr, "artgen: %s\n", failure.c_str());
    return 1;
  }
  return 0;
}
