// Code page 437, the character set of the program's fonts, texts and panel
// files, against Unicode: the tools write it from UTF-8 sources, draw its
// glyphs from Unicode fonts and show it back in UTF-8 messages.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point of a byte. 0x01-0x1F and 0x7F are the graphic
// characters the code page shows in place of control codes (smileys,
// arrows, the house); 0x00 is U+0000 and 0xFF the no-break space.
uint32_t Cp437ToUnicode(unsigned char byte);
// The byte of a code point; -1 when the code page has none.
int UnicodeToCp437(uint32_t codePoint);

// Decodes the UTF-8 character at s[*i] and moves *i past it;
// MALFORMED_UTF8 (with *i past the first bad byte) when it is not one.
constexpr uint32_t MALFORMED_UTF8 = 0xFFFFFFFF;
uint32_t NextUtf8(const std::string &s, size_t *i);
// The UTF-8 form of a code page 437 text.
std::string Cp437ToUtf8(const std::string &cp437);
