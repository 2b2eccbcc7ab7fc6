// One call that regenerates every picture, palette and panel record the
// art generator owns, under a res/ tree.
#pragma once

#include <string>

// Writes into resDir/pal, resDir/pcx, resDir/pel and resDir/txt (which must
// exist). False with a reason on failure.
bool GenerateArt(const std::string &resDir, std::string &failure);
