// Value array ring, fatal errors and the small utilities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "util.h"

TEST(ValueArray, RingWrapsAndAddressesRows) {
  ValueArray a(1000, 48);
  a.Clear();
  for (int i = 0; i < 999; i++) a.NextRow();
  EXPECT_EQ(a.CurrentRow(), 999);
  a.Set(47, 3.5f);
  EXPECT_EQ(a.Get(999, 47), 3.5f);
  a.NextRow();
  EXPECT_EQ(a.CurrentRow(), 0);
  EXPECT_EQ(a.currentOffset, 0);
  a.Set(0, 1.0f);
  EXPECT_EQ(a.GetCurrent(0), 1.0f);
  EXPECT_EQ(a.Get(999, 47), 3.5f);  // the old row is kept
}

TEST(Utilities, Arithmetic) {
  struct Case { float a, b, remainder; };
  for (Case c : {Case{7.5f, 2, 1.5f}, Case{-7.5f, 2, -1.5f}, Case{3, 0, 0}})
    EXPECT_FLOAT_EQ(FloatRemainder(c.a, c.b), c.remainder) << c.a << " mod " << c.b;
  EXPECT_EQ(Ratio(2, 8), 4);
  EXPECT_EQ(Ratio(8, 2), 4);
  EXPECT_EQ(Ratio(0, 5), 0);
  EXPECT_EQ(Clamp(-1, 0, 10), 0);
  EXPECT_EQ(Clamp(11, 0, 10), 10);
  EXPECT_EQ(Clamp(5, 0, 10), 5);
  EXPECT_EQ(Clamp(NAN, 0, 10), 0);  // NaN is taken as the low end, never let through
}

TEST(Utilities, TruncToStepForgivesFloatErrorOnly) {
  struct Case { float x, step, result; };
  const Case cases[] = {
      {1.4f, 0.1f, 1.4f},     // 13.9999995 steps in floats
      {7.5f, 0.002f, 7.5f},   // 3749.9998 steps
      {7.49f, 0.02f, 7.48f},  // a real remainder is cut
      {-4.52f, 0.5f, -4.5f},  // toward zero
      {3.3f, 0.0f, 3.3f},     // no step
  };
  for (const Case &c : cases) EXPECT_FLOAT_EQ(TruncToStep(c.x, c.step), c.result) << c.x << " / " << c.step;
}

TEST(Utilities, BitStringsAreMostSignificantBitFirst) {
  unsigned char bits[2] = {0x00, 0x40};
  EXPECT_EQ(TestBit(bits, 9), 1);
  EXPECT_EQ(TestBit(bits, 8), 0);
  SetBit(bits, 0);
  EXPECT_EQ(bits[0], 0x80);
  AssignBit(bits, 9, 0);
  EXPECT_EQ(bits[1], 0x00);
  AssignBit(bits, 15, 1);
  EXPECT_EQ(bits[1], 0x01);
  ClearBit(bits, 0);
  EXPECT_EQ(bits[0], 0x00);
}

TEST(Utilities, Strings) {
  EXPECT_EQ(IndexOfChar("abc", 'c'), 2);
  EXPECT_EQ(IndexOfChar("", 'c'), -1);
  EXPECT_EQ(IndexOfChar("abc", 'x'), -1);
  EXPECT_EQ(IndexOfChar("\xE1x", 0xE1), 0);  // code page 437 bytes above 127
  EXPECT_STREQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(strlen(RepeatChar('=', 5000)), 1023u);  // capped, never past the buffer
  char buf[8];
  FillChars(buf, 'x', 4);
  EXPECT_STREQ(buf, "xxxx");
}

TEST(FatalErrorDeathTest, ShowsTheMessageAndExitsWithOne) {
  EXPECT_EXIT(FatalError("Internal Error in %s line %i", "src/timing", 46),
              testing::ExitedWithCode(1), "\n\n!!! Internal Error in src/timing line 46 !!!\n\n");
}
