// Rows of the curve window's plot, worked out by hand and checked exactly:
// where a value is plotted and where the grid and zero lines lie. (The
// sweep tests allow a pixel either way and so let a curve drawn one row
// off pass.)
#include "curve_fixture.h"

namespace {
constexpr int PLOT_X = 5;  // a column off the vertical grid lines (0, 36, 73, ...)
}

// Preset 0 (adult) in the 309 x 256 window: the plot is 195 px high for
// -10..90 mbar on the left axis, 1.95 px per mbar, and -3.5..1.5 l/s on the
// right, 39 px per l/s. A value v lies in row 195 - (v - lo) x scale,
// truncated toward zero.
TEST_F(CurveTest, ValuesLieOnTheirHandComputedRows) {
  struct Case {
    float pressure;  // mbar, a flat line
    int row;
  };
  // 40 mbar: 195 - 50 x 1.95 = 97.5; 0: 175.5; 25: 126.75; -5: 185.25;
  // 89: 1.95; 90: the top row; -10: the bottom row.
  for (Case k : {Case{40, 97}, Case{0, 175}, Case{25, 126}, Case{-5, 185}, Case{89, 1}, Case{90, 0},
                 Case{-10, 195}}) {
    Start('e', 309, 256);
    Sample = [k](float, ValueArray &s) {
      s.Set(26, k.pressure);
      s.Set(27, 2);
      s.Set(47, 2);  // no SIMV step marker: its band would cover the top rows
    };
    PlotSteps(20);
    const CurveWindowState &c = Curves;
    ASSERT_EQ(c.PlotBottom - c.PlotTop, 195);
    int x = c.PlotPoints[c.PlotIndex][0];
    EXPECT_EQ(c.PlotPoints[c.PlotIndex][1], k.row) << k.pressure << " mbar";
    EXPECT_EQ(getpixel(c.PlotBitmap, x, k.row), 16) << k.pressure << " mbar";
    if (k.row > 1) {
      EXPECT_NE(getpixel(c.PlotBitmap, x, k.row - 1), 16) << k.pressure << " mbar";
    }
    if (k.row < 195) {
      EXPECT_NE(getpixel(c.PlotBitmap, x, k.row + 1), 16) << k.pressure << " mbar";
    }
  }
}

// The grid line of 40 mbar in row 97 (as above), the zero line of the left
// axis in row 175 (175.5) and that of the right axis in row 58
// (195 - 3.5 x 39 = 58.5), drawn over the grid line of 60 mbar there.
TEST_F(CurveTest, GridAndZeroLinesLieOnTheirHandComputedRows) {
  BITMAP *g = Curves.GridBitmap;
  ASSERT_NE(g, nullptr);
  struct Line {
    int row, colour;
  };
  for (Line l : {Line{97, 14}, Line{175, 15}, Line{58, 15}}) {
    EXPECT_EQ(getpixel(g, PLOT_X, l.row), l.colour) << "row " << l.row;
    EXPECT_NE(getpixel(g, PLOT_X, l.row - 1), l.colour) << "row " << l.row - 1;
    EXPECT_NE(getpixel(g, PLOT_X, l.row + 1), l.colour) << "row " << l.row + 1;
  }
}
