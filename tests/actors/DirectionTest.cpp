// Directions in degrees (y grows downwards) and random doubles.
#include "actors/Direction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "actors/RandomDouble.h"

namespace {

TEST(DirectionTest, PointDirectionAnswersEveryQuarter) {
  struct { double x1, y1, x2, y2, degrees; } cases[] = {
      {3, 4, 3, 4, 0},         // one point
      {3, 4, 3, 10, 270},      // straight down the screen
      {3, 4, 3, -10, 90},      // straight up
      {3, 4, -1, 4, 180},      // left
      {3, 4, 8, 4, 0},         // right
      {0, 0, 1, -1, 45},       // up and right
      {0, 0, -1, -1, 135},     // up and left
      {0, 0, -1, 1, 225},      // down and left
      {0, 0, 1, 1, 315},       // down and right
      // atan2(1, sqrt(3)) = 30 degrees.
      {10, 10, 10 + std::sqrt(3.0), 9, 30},
  };
  for (auto& c : cases) {
    EXPECT_NEAR(PointDirection(c.x1, c.y1, c.x2, c.y2), c.degrees, 1e-12)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST(DirectionTest, VectorDirectionIsTheDirectionFromTheOrigin) {
  EXPECT_EQ(VectorDirection(0, -5), 90.0);
  EXPECT_EQ(VectorDirection(0, 5), 270.0);
  EXPECT_EQ(VectorDirection(-2, 0), 180.0);
  EXPECT_EQ(VectorDirection(0, 0), 0.0);
  EXPECT_NEAR(VectorDirection(-3, 3), 225.0, 1e-12);
  // A vector a hair below the positive x axis comes round to 360.
  EXPECT_EQ(VectorDirection(1.0, 1e-300), 360.0);
}

TEST(RandomDoubleTest, ScalesTheDrawToTheWholeRange) {
  EXPECT_EQ(ScaleRandomDraw(0, 10.0), 0.0);
  EXPECT_EQ(ScaleRandomDraw(RAND_MAX, 10.0), 10.0);
  EXPECT_NEAR(ScaleRandomDraw(RAND_MAX / 4, 8.0), 2.0, 1e-6);
  EXPECT_EQ(ScaleRandomDraw(RAND_MAX, -3.0), -3.0);
}

TEST(RandomDoubleTest, DrawsStayInRangeAndSpreadOut) {
  std::srand(12345);
  double low = 1e9, high = -1e9, sum = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    double value = RandomDouble(6.0);
    ASSERT_GE(value, 0.0);
    ASSERT_LE(value, 6.0);
    low = std::min(low, value);
    high = std::max(high, value);
    sum += value;
  }
  EXPECT_LT(low, 0.1);
  EXPECT_GT(high, 5.9);
  EXPECT_NEAR(sum / draws, 3.0, 0.1);
}

}  // namespace
