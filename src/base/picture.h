// Reading PCX pictures of the res/ tree. The library's loader trusts the
// header: a picture that claims 65535 x 65535 pixels, or whose right edge
// lies left of its left one, makes it allocate gigabytes or crash, and
// truncated data leaves a blank picture. So the header and the run-length
// data are checked here first, and only a picture that fits its format
// reaches the loader.
#pragma once

#include <cstddef>

struct BITMAP;
struct RGB;

constexpr int PICTURE_LIMIT = 4096;  // px, width and height

// Checks a PCX picture of 8 bits per pixel with its 256-colour palette.
// False with the cause in why (up to n bytes) when it does not fit.
bool CheckPcx(const unsigned char *bytes, size_t size, char *why, int n);
// The picture of bytes that CheckPcx accepted; nullptr if the library could
// not make it. pal may be nullptr.
BITMAP *PcxFromBytes(const unsigned char *bytes, size_t size, RGB *pal);
