// Code page 437 against Unicode, the table the font converter, the
// teaching-text compiler and the art generator share: a wrong or doubled
// entry would draw the wrong glyph into a font or write the wrong byte into
// a text without any other check noticing.
#include <gtest/gtest.h>

#include <string>

#include "cp437.h"

namespace {

TEST(Cp437, EveryByteRoundTripsThroughUnicodeAndUtf8) {
  std::string all;
  for (int b = 0; b < 256; b++) {
    uint32_t cp = Cp437ToUnicode((unsigned char)b);
    // A code point that two bytes share finds only one of them.
    EXPECT_EQ(UnicodeToCp437(cp), b) << "byte " << b << " U+" << std::hex << cp;
    all += (char)b;
  }
  std::string utf8 = Cp437ToUtf8(all);
  size_t at = 0;
  for (int b = 0; b < 256; b++) {
    ASSERT_LT(at, utf8.size()) << "the UTF-8 text ends before byte " << b;
    EXPECT_EQ(NextUtf8(utf8, &at), Cp437ToUnicode((unsigned char)b)) << "byte " << b;
  }
  EXPECT_EQ(at, utf8.size());
}

TEST(Cp437, LettersSignsAndLinesHoldTheirCodePoints) {
  struct Case {
    unsigned char byte;
    uint32_t codePoint;
  };
  const Case cases[] = {
      // the German letters and the units' signs of the texts and panels
      {0x84, 0x00E4}, {0x94, 0x00F6}, {0x81, 0x00FC}, {0x8E, 0x00C4}, {0x99, 0x00D6},
      {0x9A, 0x00DC}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xF8, 0x00B0}, {0xFD, 0x00B2},
      {0xF1, 0x00B1}, {0xFA, 0x00B7}, {0xFB, 0x221A},
      // the graphic characters in place of control codes: arrows, triangles
      {0x18, 0x2191}, {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1E, 0x25B2},
      {0x1F, 0x25BC}, {0x10, 0x25BA}, {0x11, 0x25C4}, {0x7F, 0x2302},
      // single and double lines, their corners and crossings, the blocks
      {0xB3, 0x2502}, {0xBA, 0x2551}, {0xC4, 0x2500}, {0xCD, 0x2550}, {0xDA, 0x250C},
      {0xBF, 0x2510}, {0xC0, 0x2514}, {0xD9, 0x2518}, {0xC5, 0x253C}, {0xCE, 0x256C},
      {0xC9, 0x2554}, {0xBC, 0x255D}, {0xB0, 0x2591}, {0xDB, 0x2588}, {0xDF, 0x2580},
      // the two blanks at the ends
      {0x00, 0x0000}, {0xFF, 0x00A0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.codePoint) << "byte 0x" << std::hex << (int)c.byte;
  for (int b = 0x20; b < 0x7F; b++) EXPECT_EQ(Cp437ToUnicode((unsigned char)b), (uint32_t)b);
  // The lines 0xB3-0xDA are all box-drawing characters, 0xB0-0xB2 and
  // 0xDB-0xDF block elements: the font converter draws these itself.
  for (int b = 0xB3; b <= 0xDA; b++) {
    uint32_t cp = Cp437ToUnicode((unsigned char)b);
    EXPECT_TRUE(cp >= 0x2500 && cp <= 0x257F) << "byte 0x" << std::hex << b;
  }
  for (int b : {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF}) {
    uint32_t cp = Cp437ToUnicode((unsigned char)b);
    EXPECT_TRUE(cp >= 0x2580 && cp <= 0x259F) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp437, WhatTheCodePageLacksHasNoByte) {
  // The euro, an accented letter it lacks, a Greek letter it has only as
  // the German sharp s, and the control codes that it shows as pictures.
  for (uint32_t cp : {0x20ACu, 0x00E3u, 0x03B2u, 0x000Au, 0x001Bu, 0x1F600u})
    EXPECT_EQ(UnicodeToCp437(cp), -1) << "U+" << std::hex << cp;
}

TEST(Cp437, MalformedUtf8IsReportedAndSkipped) {
  struct Case {
    const char *text;
    size_t after;  // where the reading goes on
  };
  const Case cases[] = {
      {"\x80", 1},          // a continuation byte alone
      {"\xC3", 1},          // a lead byte at the end
      {"\xC3(", 1},         // a lead byte without its continuation
      {"\xE2\x94", 2},      // a three-byte character cut short
      {"\xFF", 1},          // no lead byte at all
  };
  for (const Case &c : cases) {
    std::string s = c.text;
    size_t at = 0;
    EXPECT_EQ(NextUtf8(s, &at), MALFORMED_UTF8) << "\"" << s << "\"";
    EXPECT_EQ(at, c.after) << "\"" << s << "\"";
  }
  std::string s = "\xC3\xA4\xE2\x94\x80" "a";
  size_t at = 0;
  EXPECT_EQ(NextUtf8(s, &at), 0x00E4u);
  EXPECT_EQ(NextUtf8(s, &at), 0x2500u);
  EXPECT_EQ(NextUtf8(s, &at), (uint32_t)'a');
  EXPECT_EQ(at, s.size());
}

}  // namespace
