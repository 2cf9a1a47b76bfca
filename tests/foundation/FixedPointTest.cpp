// FixedPoint 21.11 arithmetic against values worked out by hand or with
// plain integer and floating-point arithmetic in the test.
#include "foundation/FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {
// Builds a value straight from its raw 21.11 bits, with no scaling by 2048, so each case below can
// name the exact bit pattern it feeds in.
FixedPoint Raw(int32_t v) { return FixedPoint::FromRaw(v); }
}  // namespace

TEST(FixedPointTest, IntegersAndConstants) {
  // One unit is 2048 raw, so 3 becomes 6144.
  EXPECT_EQ(FixedPoint(3).Raw(), 6144);
  EXPECT_EQ(FixedPoint(-3).Raw(), -6144);
  EXPECT_EQ(FixedPoint(0).Raw(), 0);
  // 1048575 is the largest integer whose scaled value fits. -1048576 scales to exactly -2^31, and
  // ToInt brings it back unchanged.
  EXPECT_EQ(FixedPoint(1048575).Raw(), 1048575 * 2048);
  EXPECT_EQ(FixedPoint(-1048576).Raw(), INT32_MIN);
  EXPECT_EQ(FixedPoint().Raw(), 0);
  EXPECT_EQ(FixedPoint(-1048576).ToInt(), -1048576);
}

TEST(FixedPointTest, ToIntRoundsTowardMinusInfinity) {
  struct Case {
    int32_t raw;
    int expect;
  };
  // ToInt is an arithmetic shift right by 11, which is a floor: raw -1 gives -1, -2049 gives -2,
  // and 6143 (just under 3.0) gives 2.
  const Case cases[] = {{-1, -1}, {0, 0}, {2047, 0}, {2048, 1}, {-2048, -1}, {-2049, -2}, {6143, 2}};
  for (const Case& c : cases) EXPECT_EQ(Raw(c.raw).ToInt(), c.expect) << c.raw;
}

TEST(FixedPointTest, ToIntRoundedUsesBias64) {
  struct Case {
    int32_t raw;
    int expect;
  };
  // ToIntRounded adds 64 before the shift, so a fraction rounds up only from 1984/2048. 1984 + 64
  // = 2048 gives 1, while 1983 + 64 gives 0. INT32_MAX + 64 wraps to INT32_MIN + 63, which shifts
  // to INT32_MIN >> 11.
  const Case cases[] = {
      {1023, 0},         {2048 - 64, 1}, {2048 - 65, 0}, {6080, 3},  // 2.96875 rounds up
      {5120, 2},                                                     // 2.5 does not
      {-64, 0},          {-65, -1},      {INT32_MAX, INT32_MIN >> 11},  // wraps at 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(Raw(c.raw).ToIntRounded(), c.expect) << c.raw;
}

TEST(FixedPointTest, FromDoubleAddsHalfAndTruncatesTowardZero) {
  const double values[] = {0.0, 1.0, 0.5, 2.96875, -1.5, -0.0001, -0.25, 3.14159, 1000.75, -1000.75};
  for (double v : values) {
    // Oracle: the C conversion the format is defined by.
    int expect = static_cast<int>(v * 2048.0 + 0.5);
    // Worked cases: -0.25 gives -512 + 0.5 = -511.5, truncated to -511. -0.0001 gives 0.2952,
    // truncated to 0.
    EXPECT_EQ(FixedPoint::FromDouble(v).Raw(), expect) << v;
  }
  EXPECT_EQ(FixedPoint::FromDouble(-1.5).Raw(), -3071);  // -3071.5 truncates toward zero
  EXPECT_EQ(FixedPoint::FromDouble(1.0).Raw(), 2048);
}

TEST(FixedPointTest, FromDoubleSaturatesOutsideTheRange) {
  // Values past either end of the 32-bit raw range clamp to INT32_MAX or INT32_MIN, and NaN gives
  // 0.
  EXPECT_EQ(FixedPoint::FromDouble(1e12).Raw(), INT32_MAX);
  EXPECT_EQ(FixedPoint::FromDouble(-1e12).Raw(), INT32_MIN);
  EXPECT_EQ(FixedPoint::FromDouble(std::nan("")).Raw(), 0);
}

TEST(FixedPointTest, ToDouble) {
  EXPECT_DOUBLE_EQ(Raw(3072).ToDouble(), 1.5);
  EXPECT_DOUBLE_EQ(Raw(-1).ToDouble(), -1.0 / 2048.0);
}

TEST(FixedPointTest, Products) {
  // 3072 x 5120 = 15728640, and 15728640 / 2048 = 7680.
  EXPECT_EQ((Raw(3072) * Raw(5120)).Raw(), 7680);    // 1.5 x 2.5 = 3.75
  EXPECT_EQ((Raw(-3072) * Raw(3072)).Raw(), -4608);  // -1.5 x 1.5 = -2.25
  // Arithmetic shift of the 64-bit product, then the low 32 bits.
  const int32_t pairs[][2] = {{1, 1}, {-1, 1}, {-3, 7}, {123456789, 987}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 3}};
  for (const auto& p : pairs) {
    int64_t product = int64_t(p[0]) * p[1];
    // The oracle rounds negative quotients down so that it matches an arithmetic shift. It then
    // casts through unsigned to take the low 32 bits without signed overflow. INT32_MAX squared is
    // one pair whose shifted product does not fit and so wraps.
    int64_t shifted = product >= 0 ? product / 2048 : -((-product + 2047) / 2048);  // floor
    int32_t expect = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(shifted)));
    EXPECT_EQ((Raw(p[0]) * Raw(p[1])).Raw(), expect) << p[0] << " x " << p[1];
  }
}

TEST(FixedPointTest, TimesInteger) {
  EXPECT_EQ((Raw(3072) * 3).Raw(), 9216);
  EXPECT_EQ((Raw(-5) * 4).Raw(), -20);
  // An integer on the left gives the same result as one on the right.
  EXPECT_EQ((2 * Raw(1000)).Raw(), 2000);
  // n << 11 is computed in 32 bits: 2^21 wraps to 0.
  EXPECT_EQ((Raw(2048) * (1 << 21)).Raw(), 0);
}

TEST(FixedPointTest, SumsDifferencesAndIntegerOperands) {
  EXPECT_EQ((Raw(100) + Raw(-300)).Raw(), -200);
  EXPECT_EQ((Raw(100) - Raw(-300)).Raw(), 400);
  // Integer operands are scaled by 2048 before adding or subtracting, so + 2 adds 4096 raw.
  EXPECT_EQ((Raw(100) + 2).Raw(), 100 + 4096);
  EXPECT_EQ((Raw(100) - 1).Raw(), 100 - 2048);
  EXPECT_EQ((Raw(INT32_MAX) + Raw(1)).Raw(), INT32_MIN);  // wraps as 32-bit sums do
  EXPECT_EQ((-Raw(5)).Raw(), -5);
  FixedPoint v = Raw(10);
  v += Raw(5);
  v -= 1;
  // 10 + 5 = 15 raw, then -= 1 subtracts a whole 2048.
  EXPECT_EQ(v.Raw(), 15 - 2048);
}

TEST(FixedPointTest, ComparisonsWithIntegersUseTheShiftedValue) {
  // An integer compared with a fixed value is scaled first and the fixed side is not rounded, so
  // raw 2048 equals 1 but raw 2049 does not.
  EXPECT_TRUE(Raw(2048) == 1);
  EXPECT_FALSE(Raw(2049) == 1);
  EXPECT_TRUE(Raw(2049) != 1);
  EXPECT_TRUE(1 == Raw(2048));
  EXPECT_TRUE(Raw(2047) < 1);
  EXPECT_TRUE(Raw(-1) < 0);
  EXPECT_TRUE(Raw(4096) >= 2);
}

TEST(FixedPointTest, QuotientsTruncateTowardZero) {
  struct Case {
    int32_t a, b;
  };
  const Case cases[] = {{2048, 4096}, {3 * 2048, 2 * 2048}, {-7, 3}, {7, -3}, {-2048, 3}, {INT32_MAX, 1}, {1, 2048}};
  for (const Case& c : cases) {
    int64_t numerator = int64_t(c.a) * 2048;
    int64_t quotient = numerator / c.b;  // C++ division truncates toward zero
    // The oracle scales the dividend by 2048 in 64 bits and truncates toward zero: -7 x 2048 / 3 =
    // -4778.67 becomes -4778. For INT32_MAX / 1 only the low 32 bits of the scaled dividend
    // remain.
    EXPECT_EQ((Raw(c.a) / Raw(c.b)).Raw(), static_cast<int32_t>(static_cast<uint32_t>(quotient))) << c.a << " / " << c.b;
  }
  // 3072 x 2048 / 1024 = 6144, which is 3.0.
  EXPECT_EQ((Raw(3072) / Raw(1024)).Raw(), 3 * 2048);  // 1.5 / 0.5 = 3
}

// A zero divisor yields raw 0.
TEST(FixedPointTest, QuotientByZeroIsZero) { EXPECT_EQ((Raw(3072) / Raw(0)).Raw(), 0); }

TEST(FixedPointTest, VectorDefaultsToOrigin) {
  FixedVector v;
  EXPECT_EQ(v.x.Raw(), 0);
  EXPECT_EQ(v.y.Raw(), 0);
  FixedVector w(FixedPoint(1), FixedPoint(2));
  // The two-argument constructor keeps each component as given, so 2 is 4096 raw.
  EXPECT_EQ(w.y.Raw(), 4096);
}
