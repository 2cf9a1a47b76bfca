// Placements: the scaled test compares the scales with exactly 1.0.
#include <gtest/gtest.h>

#include "sprite/KrPlacement.h"

namespace {

// A raw value of 2048 is 1.0, because an integer n is stored as n << 11. Only the first case, with
// both scales exactly 2048, is unscaled. A zero scale also counts as scaled.
TEST(KrPlacement, ScaledOnlyWhenAScaleIsNotExactlyOne) {
  struct Case {
    int32_t xScaleRaw, yScaleRaw;
    bool scaled;
  } cases[] = {
      {2048, 2048, false}, {2049, 2048, true}, {2048, 2047, true}, {4096, 1024, true}, {0, 2048, true},
  };
  for (const Case& c : cases) {
    const KrPlacement p(FixedPoint(3), FixedPoint(-4), FixedPoint::FromRaw(c.xScaleRaw),
                        FixedPoint::FromRaw(c.yScaleRaw));
    EXPECT_EQ(c.scaled, p.IsScaled()) << c.xScaleRaw << " " << c.yScaleRaw;
  }
}

TEST(KrPlacement, CopiesAllFourValues) {
  KrPlacement a(FixedPoint::FromRaw(1), FixedPoint::FromRaw(2), FixedPoint::FromRaw(3),
                FixedPoint::FromRaw(4));
  KrPlacement b = a;
  EXPECT_TRUE(a == b);
  EXPECT_EQ(1, b.x.Raw());
  EXPECT_EQ(4, b.yScale.Raw());
  b.y = b.y + 1;  // an integer adds n << 11
  EXPECT_EQ(2 + 2048, b.y.Raw());
  EXPECT_TRUE(a != b);
  // 5 << 11 is 10240, the raw form of 5, so the fixed value compares equal to the integer 5.
  EXPECT_TRUE(FixedPoint::FromRaw(5 << 11) == 5);
}

}  // namespace
