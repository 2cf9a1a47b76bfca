// The maths builtins, called as scripts call them; expected values worked
// by hand from the formulas of the game's angle conventions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/script/BuiltinCallSupport.h"

namespace {

// The fixture holds only a BuiltinCaller, through which each builtin is called as a script would
// call it.
class GameBuiltinsMathsTest : public ::testing::Test {
 protected:
  BuiltinCaller caller;
};

TEST_F(GameBuiltinsMathsTest, DirectionInEachQuadrantAndOnEachAxis) {
  // Counter-clockwise degrees with y growing downwards: (10, -10) is up and
  // to the right, 45 degrees.
  const struct {
    double x1, y1, x2, y2, expected;
  } cases[] = {
      {0, 0, 10, -10, 45},   {0, 0, -10, -10, 135}, {0, 0, -10, 10, 225},
      {0, 0, 10, 10, 315},   {0, 0, 10, 0, 0},      {0, 0, 0, 10, 270},
      {0, 0, 0, -10, 90},    {0, 0, -10, 0, 180},   {1, 1, 1, 1, 0},
      {5, 5, 5 + std::sqrt(3.0), 4, 30},  // tan 30 = 1 / sqrt 3, from a shifted origin
  };
  for (const auto& c : cases) {
    double got = caller.Double("direction", {ArgDouble(c.x1), ArgDouble(c.y1), ArgDouble(c.x2),
                                             ArgDouble(c.y2)});
    EXPECT_NEAR(c.expected, got, 1e-9) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST_F(GameBuiltinsMathsTest, RoundTakesHalvesUpwardsSoMinusTwoAndAHalfGivesMinusTwo) {
  const struct {
    double value, expected;
  } cases[] = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {2.4, 2}, {-0.5, 0}, {7, 7}, {-7.49, -7}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, caller.Double("round", {ArgDouble(c.value)})) << c.value;
}

TEST_F(GameBuiltinsMathsTest, SmallFunctions) {
  const double pi = 3.141592653589793;
  EXPECT_DOUBLE_EQ(180.0, caller.Double("radtodeg", {ArgDouble(pi)}));
  // The script constant PI has six decimals; the builtin keeps the host's.
  EXPECT_NEAR(180.0000198, caller.Double("radtodeg", {ArgDouble(3.141593)}), 1e-7);
  EXPECT_DOUBLE_EQ(pi / 2, caller.Double("degtorad", {ArgDouble(90)}));
  EXPECT_EQ(-3, caller.Double("min", {ArgDouble(-3), ArgDouble(4)}));
  EXPECT_EQ(4, caller.Double("max", {ArgDouble(-3), ArgDouble(4)}));
  // From (1,1) to (4,5) is 3 across and 4 down, so the distance is 5.
  EXPECT_DOUBLE_EQ(5, caller.Double("distance", {ArgDouble(1), ArgDouble(1), ArgDouble(4),
                                                 ArgDouble(5)}));
  EXPECT_EQ(2.5, caller.Double("abs", {ArgDouble(-2.5)}));
  double absOfMinusZero = caller.Double("abs", {ArgDouble(-0.0)});
  // abs gives +0 for -0.0, not -0.
  EXPECT_FALSE(std::signbit(absOfMinusZero));
  EXPECT_EQ(1, caller.Double("sign", {ArgDouble(0.001)}));
  EXPECT_EQ(-1, caller.Double("sign", {ArgDouble(-7)}));
  double signOfMinusZero = caller.Double("sign", {ArgDouble(-0.0)});
  // EXPECT_EQ also holds for -0, so this checks only that sign does not return ±1 for zero.
  EXPECT_EQ(0, signOfMinusZero);
}

TEST_F(GameBuiltinsMathsTest, VectorAddWritesTheSumThroughThePointers) {
  // Native gives a host pointer to a script area, through which the doubles are written and read
  // back.
  ptr_t angle = caller.Area(8), magnitude = caller.Area(8);
  double a = 0, m = 1;
  memcpy(BuiltinCaller::Native(angle, 8), &a, 8);
  memcpy(BuiltinCaller::Native(magnitude, 8), &m, 8);
  EXPECT_EQ(0, caller.Int("vectoradd", {ArgPointer(angle), ArgPointer(magnitude), ArgDouble(90),
                                        ArgDouble(1)}));
  memcpy(&a, BuiltinCaller::Native(angle, 8), 8);
  memcpy(&m, BuiltinCaller::Native(magnitude, 8), 8);
  // The vector (1 at 0°) plus (1 at 90°) is (1, 1), which has length √2 at 45°.
  EXPECT_NEAR(std::sqrt(2.0), m, 1e-12);
  EXPECT_NEAR(45, a, 1e-9);
}

TEST_F(GameBuiltinsMathsTest, VectorAddLeavesEverythingAloneWhenAPointerIsShort) {
  // A 4-byte area is too short to hold a double.
  ptr_t angle = caller.Area(8), shortMagnitude = caller.Area(4);
  double a = 10;
  memcpy(BuiltinCaller::Native(angle, 8), &a, 8);
  caller.Int("vectoradd", {ArgPointer(angle), ArgPointer(shortMagnitude), ArgDouble(90),
                           ArgDouble(1)});
  // A null pointer is the other case in which nothing may be written.
  caller.Int("vectoradd", {ArgPointer(angle), ArgNull(), ArgDouble(90), ArgDouble(1)});
  memcpy(&a, BuiltinCaller::Native(angle, 8), 8);
  EXPECT_EQ(10, a);
  uint32_t bytes;
  memcpy(&bytes, BuiltinCaller::Native(shortMagnitude, 4), 4);
  // The short area is expected to still read 0.
  EXPECT_EQ(0u, bytes);
}

TEST_F(GameBuiltinsMathsTest, RandScalesTheLibraryDrawToItsArgument) {
  // Seeding twice with 77 replays the same two draws, so each builtin result can be predicted as n
  // * rand() / RAND_MAX.
  srand(77);
  int first = rand(), second = rand();
  srand(77);
  EXPECT_DOUBLE_EQ(50.0 * first / RAND_MAX, caller.Double("rand", {ArgDouble(50)}));
  // A negative argument scales the draw to a negative value.
  EXPECT_DOUBLE_EQ(-3.0 * second / RAND_MAX, caller.Double("rand", {ArgDouble(-3)}));
  for (int i = 0; i < 200; ++i) {
    double value = caller.Double("rand", {ArgDouble(10)});
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 10);
  }
}

}  // namespace
