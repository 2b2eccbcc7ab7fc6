// The file formats the art generator writes: 8-bit PCX pictures, the
// program's palette objects, and code-page-437 text with CR LF line ends.
#pragma once

#include <string>
#include <vector>

// An 8-bit picture: one palette index per pixel, rows top to bottom.
struct IndexedPicture {
  int w = 0, h = 0;
  std::vector<unsigned char> pixels;
};

using Bytes = std::vector<unsigned char>;

// PCX version 5, run-length encoded, with the 256-colour palette appended.
Bytes EncodePcx(const IndexedPicture &pic, const unsigned char palette[256][3]);
// Reads what EncodePcx writes (8 bits, one plane). False when malformed.
bool DecodePcx(const Bytes &bytes, IndexedPicture &pic, unsigned char palette[256][3]);

// Palette object: first index, last index, then the RGB triples.
Bytes EncodePalette(int first, int last, const unsigned char (*rgb)[3]);

// UTF-8 source text to code page 437; a character with no code is an error
// that names it (returned false, bad set to the character's text).
bool ToCp437(const std::string &utf8, std::string &out, std::string *bad);
// Joins lines with CR LF (after the last one too).
std::string CrLfLines(const std::vector<std::string> &lines);

bool WriteBytes(const std::string &path, const Bytes &bytes);
bool WriteText(const std::string &path, const std::string &text);
