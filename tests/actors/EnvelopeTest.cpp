// Envelope evaluation against values worked by hand from the Kochanek-Bartels
// formulas, clamping, degenerate key sets and key editing.
#include "actors/Envelope.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/tvkLog.h"
#include "tests/actors/MotionTestSupport.h"

using motiontest::Key;
using motiontest::LoadPath;
using motiontest::PathOf;

namespace {

struct Sample {
  double x, y;
};

Sample At(const Envelope& envelope, int frame) {
  double values[3] = {-777.0, -777.0, -777.0};
  envelope.EvaluateAtFrame(values, frame);
  return {values[0], values[1]};
}

TEST(HermiteBasisTest, MatchesTheCubicsAtAQuarter) {
  // t = 0.25: t^2 = 1/16, t^3 = 1/64.
  double h1, h2, h3, h4;
  HermiteBasis(0.25, &h1, &h2, &h3, &h4);
  EXPECT_DOUBLE_EQ(h1, 2.0 / 64 - 3.0 / 16 + 1);    // 0.84375
  EXPECT_DOUBLE_EQ(h2, 3.0 / 16 - 2.0 / 64);        // 0.15625
  EXPECT_DOUBLE_EQ(h3, 1.0 / 64 - 2.0 / 16 + 0.25);  // 0.140625
  EXPECT_DOUBLE_EQ(h4, 1.0 / 64 - 1.0 / 16);        // -0.046875
}

// Three keys (0, 0) at 0, (100, 50) at 10, (100, 0) at 20, with the shape
// values given at key 1 (keys 0 and 2 as given by allTension).
struct SplineCase {
  const char* what;
  double tension1, continuity1, bias1;
  bool tensionEverywhere;
  int frame;
  double x, y;  // worked by hand
};

class ThreeKeySplineTest : public ::testing::TestWithParam<SplineCase> {};

TEST_P(ThreeKeySplineTest, GivesTheHandWorkedValue) {
  const SplineCase& c = GetParam();
  auto spec = PathOf({Key(0, 0, 0), Key(100, 50, 10), Key(100, 0, 20)});
  spec.keys[1].tension = c.tension1;
  spec.keys[1].continuity = c.continuity1;
  spec.keys[1].bias = c.bias1;
  if (c.tensionEverywhere) spec.keys[0].tension = spec.keys[2].tension = 1.0;
  auto path = LoadPath(spec);
  Sample s = At(*path, c.frame);
  EXPECT_DOUBLE_EQ(s.x, c.x) << c.what;
  EXPECT_DOUBLE_EQ(s.y, c.y) << c.what;
}

// Midpoints: h1 = h2 = 0.5, h3 = 0.125, h4 = -0.125. Frame 5: outgoing at key
// 0 is d (end key, (a0 + b0) / 2 = 1); incoming at key 1 is
// 10/20 * (a1 d + b1 (key 2 - key 1)). Frame 15: outgoing at key 1 is
// 10/20 * (a0 (key 1 - key 0) + b0 d); incoming at key 2 (last) is d.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, ThreeKeySplineTest,
    ::testing::Values(
        // x: 50 + 100/8 - 50/8; y: 25 + 50/8 - 0/8
        SplineCase{"tcb 0, first segment", 0, 0, 0, false, 5, 56.25, 31.25},
        // x: 50 + 50/8 + 0; y: 25 + 0 + 50/8
        SplineCase{"tcb 0, second segment", 0, 0, 0, false, 15, 106.25, 31.25},
        // every tangent 0: the Hermite blend of the end values only
        SplineCase{"tension 1 everywhere", 1, 0, 0, true, 5, 50.0, 25.0},
        // incoming tangent at key 1 is 0: x 50 + 12.5, y 25 + 6.25
        SplineCase{"tension 1 at key 1", 1, 0, 0, false, 5, 62.5, 31.25},
        // a1 = 2, b1 = 0: incoming x 100, y 50
        SplineCase{"bias 1 at key 1", 0, 0, 1, false, 5, 50.0, 25.0},
        // a1 = 0, b1 = 2: incoming x 0, y -50
        SplineCase{"continuity 1 at key 1", 0, 1, 0, false, 5, 62.5, 37.5}),
    [](const auto& info) { return motiontest::CaseName(info.param.what); });

TEST(EnvelopeTest, TwoKeySplineAndLineWorkedByHand) {
  // Both end tangents are 0.5 * 2 * 100 = 100: the spline is the line.
  auto spline = LoadPath(PathOf({Key(0, 0, 0), Key(100, 0, 10)}));
  EXPECT_DOUBLE_EQ(At(*spline, 5).x, 50.0);
  EXPECT_DOUBLE_EQ(At(*spline, 2).x, 20.0);
  // Tension 1 at both keys: t = 0.2, h2 = 3(0.04) - 2(0.008) = 0.104.
  auto spec = PathOf({Key(0, 0, 0), Key(100, 0, 10)});
  spec.keys[0].tension = spec.keys[1].tension = 1.0;
  auto tense = LoadPath(spec);
  EXPECT_NEAR(At(*tense, 2).x, 10.4, 1e-12);
  EXPECT_DOUBLE_EQ(At(*tense, 5).x, 50.0);
  // A linear second key: x = 100 * 3 / 10.
  auto line = LoadPath(PathOf({Key(0, 0, 0), Key(100, 0, 10, true)}));
  EXPECT_DOUBLE_EQ(At(*line, 3).x, 30.0);
}

TEST(EnvelopeTest, ClampsFramesOutsideTheKeys) {
  auto path = LoadPath(PathOf({Key(4, 6, 0), Key(100, -20, 10)}));
  EXPECT_DOUBLE_EQ(At(*path, -5).x, 4.0);
  EXPECT_DOUBLE_EQ(At(*path, -5).y, 6.0);
  EXPECT_DOUBLE_EQ(At(*path, 99).x, 100.0);
  EXPECT_DOUBLE_EQ(At(*path, 99).y, -20.0);
  EXPECT_DOUBLE_EQ(At(*path, INT32_MIN).x, 4.0);
  EXPECT_DOUBLE_EQ(At(*path, INT32_MAX).x, 100.0);
}

TEST(EnvelopeTest, FramesBeforeALateFirstKeyHoldItsValue) {
  auto path = LoadPath(PathOf({Key(5, 7, 5), Key(15, 17, 15, true)}));
  EXPECT_DOUBLE_EQ(At(*path, 0).x, 5.0);
  EXPECT_DOUBLE_EQ(At(*path, 0).y, 7.0);
  EXPECT_DOUBLE_EQ(At(*path, 10).x, 10.0);
}

TEST(EnvelopeTest, SingleKeyGivesItsValuesEverywhere) {
  auto path = LoadPath(PathOf({Key(3.5, -8.25, 0)}));
  for (int frame : {-10, 0, 1, 1000}) {
    EXPECT_DOUBLE_EQ(At(*path, frame).x, 3.5);
    EXPECT_DOUBLE_EQ(At(*path, frame).y, -8.25);
  }
}

TEST(EnvelopeTest, WithoutKeysNothingIsWritten) {
  Envelope empty;
  double values[2] = {12.0, 13.0};
  empty.EvaluateAtFrame(values, 4);
  empty.Evaluate(values, 4.0);
  EXPECT_EQ(values[0], 12.0);
  EXPECT_EQ(values[1], 13.0);
  auto path = LoadPath(PathOf({}));
  EXPECT_EQ(path->GetKeyCount(), 0);
  EXPECT_EQ(At(*path, 0).x, -777.0);
}

TEST(EnvelopeTest, TheLaterOfTwoKeysOnOneFrameHoldsFromThatFrame) {
  for (bool linear : {false, true}) {
    auto path = LoadPath(PathOf({Key(0, 0, 0, linear), Key(10, 10, 10, linear),
                                 Key(50, 50, 10, linear), Key(60, 60, 20, linear)}));
    for (int frame = 0; frame <= 20; ++frame) {
      Sample s = At(*path, frame);
      ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << frame;
    }
    EXPECT_DOUBLE_EQ(At(*path, 10).x, 50.0);
    EXPECT_DOUBLE_EQ(At(*path, 20).x, 60.0);
    if (linear) {
      EXPECT_DOUBLE_EQ(At(*path, 5).x, 5.0);
      EXPECT_DOUBLE_EQ(At(*path, 15).x, 55.0);
    }
  }
  // Two keys on frame 0.
  auto start = LoadPath(PathOf({Key(0, 0, 0), Key(7, 8, 0), Key(10, 10, 10, true)}));
  EXPECT_DOUBLE_EQ(At(*start, 0).x, 7.0);
  EXPECT_DOUBLE_EQ(At(*start, 0).y, 8.0);
  EXPECT_TRUE(std::isfinite(At(*start, 5).x));
  // Only two keys, both on one frame.
  auto both = LoadPath(PathOf({Key(1, 1, 4), Key(2, 3, 4)}));
  EXPECT_DOUBLE_EQ(At(*both, 0).x, 2.0);
  EXPECT_DOUBLE_EQ(At(*both, 9).y, 3.0);
}

TEST(EnvelopeTest, StoredDataThatDisagreesWithItselfStaysInBounds) {
  // A stored last frame past the last key: the last key still ends the
  // curve (nothing after it is read; the sanitizer build checks).
  auto spec = PathOf({Key(0, 0, 0), Key(10, 0, 10), Key(20, 0, 20)});
  spec.lastFrame = 500;
  auto late = LoadPath(spec);
  EXPECT_DOUBLE_EQ(At(*late, 20).x, 20.0);
  EXPECT_TRUE(std::isfinite(At(*late, 15).x));
  // A first key away from frame 0 starts the curve.
  auto shifted = LoadPath(PathOf({Key(0, 0, 5), Key(10, 0, 10), Key(20, 0, 20)}));
  EXPECT_TRUE(std::isfinite(At(*shifted, 7).x));
  // Keys out of order.
  auto unordered = LoadPath(PathOf({Key(0, 0, 30), Key(10, 5, 10), Key(20, 9, 20), Key(3, 3, 0)}));
  for (int frame = -1; frame <= 31; ++frame) {
    ASSERT_TRUE(std::isfinite(At(*unordered, frame).x)) << frame;
  }
}

TEST(EnvelopeTest, OnlyTwoChannelsAreEvaluatedWhateverTheStoredCount) {
  auto spec = PathOf({Key(1, 2, 0), Key(3, 4, 10)});
  spec.channels = 7;
  auto path = LoadPath(spec);
  double values[3] = {0, 0, -1.0};
  path->EvaluateAtFrame(values, 10);
  EXPECT_EQ(values[0], 3.0);
  EXPECT_EQ(values[1], 4.0);
  EXPECT_EQ(values[2], -1.0);
  // One channel: y is not written.
  spec.channels = 1;
  auto single = LoadPath(spec);
  double one[2] = {0, -1.0};
  single->EvaluateAtFrame(one, 10);
  EXPECT_EQ(one[0], 3.0);
  EXPECT_EQ(one[1], -1.0);
}

TEST(EnvelopeTest, StoredValuesThatAreNotNumbersReadAsZero) {
  auto spec = PathOf({Key(NAN, 5, 0), Key(10, INFINITY, 10)});
  spec.keys[1].tension = -INFINITY;
  tvkLogCapture log;
  auto path = LoadPath(spec);
  EXPECT_TRUE(log.Contains("PATH", "3 key values that are not numbers"));
  EXPECT_DOUBLE_EQ(At(*path, 0).x, 0.0);
  EXPECT_DOUBLE_EQ(At(*path, 10).y, 0.0);
  for (int frame = 0; frame <= 10; ++frame) ASSERT_TRUE(std::isfinite(At(*path, frame).x));
}

TEST(EnvelopeTest, HugeStoredValuesStillGiveNumbers) {
  auto spec = PathOf({Key(1e308, -1e308, 0), Key(-1e308, 1e308, 10), Key(1e308, 1e308, 20)});
  spec.keys[1].tension = -1e300;
  spec.keys[1].bias = 1e300;
  auto path = LoadPath(spec);
  for (int frame = 0; frame <= 20; ++frame) {
    Sample s = At(*path, frame);
    ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << frame;
  }
}

TEST(EnvelopeTest, KeyAccessorsAndRemoval) {
  auto path = LoadPath(PathOf({Key(0, 0, 0), Key(1, 1, 4), Key(2, 2, 9), Key(3, 3, 12)}));
  EXPECT_EQ(path->FindKeyAtFrame(9), 2);
  EXPECT_EQ(path->FindKeyAtFrame(5), 0);  // none: the same answer as key 0
  struct { int index, frame; } frames[] = {{0, 0}, {3, 12}, {-1, 0}, {4, 0}};
  for (auto f : frames) EXPECT_EQ(path->GetKeyFrame(f.index), f.frame) << f.index;

  path->SetKeyLinear(1, 0x5A);
  path->SetKeyLinear(7, 1);  // out of range: nothing
  EXPECT_EQ(path->GetKeys()[1].linear, 0x5A);

  EXPECT_EQ(path->RemoveKey(0), 0);
  EXPECT_EQ(path->RemoveKey(4), 0);
  EXPECT_EQ(path->RemoveKey(-1), 0);
  EXPECT_EQ(path->GetKeyCount(), 4);
  EXPECT_EQ(path->RemoveKey(3), 1);  // the last key: the curve now ends at 9
  EXPECT_EQ(path->GetKeyCount(), 3);
  EXPECT_EQ(path->GetFrameCount(), 9);
  EXPECT_DOUBLE_EQ(At(*path, 12).x, 2.0);
  EXPECT_EQ(path->RemoveKey(1), 1);
  EXPECT_EQ(path->GetKeyFrame(1), 9);
  EXPECT_EQ(path->RemoveKey(1), 0);  // two keys left
  EXPECT_EQ(path->GetKeyCount(), 2);
}

TEST(EnvelopeTest, SetKeyValueEditsOrInsertsInFrameOrder) {
  Path path(tvkString("drawn"), 5, 40);
  path.SetKeyValue(10.0, 0, 0, 0, 0, 0);
  path.SetKeyValue(-4.0, 0, 1, 0, 0, 0);  // the same key, channel 1
  ASSERT_EQ(path.GetKeyCount(), 1);
  // After the last key: the other channel starts at 0.
  path.SetKeyValue(30.0, 20, 0, 0, 0, 0);
  ASSERT_EQ(path.GetKeyCount(), 2);
  EXPECT_EQ(path.GetKeys()[1].value[1], 0.0);
  EXPECT_EQ(path.GetFrameCount(), 20);
  // Between two keys: the other channel starts at the curve's value there.
  // Spline from (10, -4) to (30, 0) at t = 0.5 with tangents d: the midpoint.
  path.SetKeyValue(99.0, 10, 0, 0.5, 0.25, -0.5);
  ASSERT_EQ(path.GetKeyCount(), 3);
  const stEnvelopeKey& inserted = path.GetKeys()[1];
  EXPECT_EQ(inserted.frame, 10);
  EXPECT_EQ(inserted.value[0], 99.0);
  EXPECT_DOUBLE_EQ(inserted.value[1], -2.0);
  EXPECT_EQ(inserted.tension, 0.5);
  EXPECT_EQ(inserted.continuity, 0.25);
  EXPECT_EQ(inserted.bias, -0.5);
  EXPECT_EQ(path.GetFrameCount(), 20);
  // Refused: bad channel, frame or value.
  path.SetKeyValue(1.0, 5, 2, 0, 0, 0);
  path.SetKeyValue(1.0, -1, 0, 0, 0, 0);
  path.SetKeyValue(1.0, 70000, 0, 0, 0, 0);
  path.SetKeyValue(NAN, 5, 0, 0, 0, 0);
  EXPECT_EQ(path.GetKeyCount(), 3);
}

}  // namespace
