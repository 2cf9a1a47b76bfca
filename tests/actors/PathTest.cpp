// Paths: the stored record read field by field, truncated positions, the
// angle of travel, drawing point by point and re-timing by distance.
#include "actors/Path.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/tvkLog.h"
#include "tests/actors/MotionTestSupport.h"

using motiontest::Key;
using motiontest::LoadPath;
using motiontest::PathOf;

namespace {

// A path record laid out by hand: name "P" (a stored string of the old
// narrow layout, unscrambled, as games below version 16 hold it), 2 channels,
// 1 key, last frame 0, 16 unused bytes 0x11.., 3 points, current frame 4,
// 500 total frames, origin (-7, 9), then one key x = 1.5, y = -2.0, tension
// 0.5, continuity 0, bias -1, linear 1, frame 0, then the dropped byte.
const uint8_t kHandLaidRecord[] = {
    1, 0, 'P',                                       // name
    2, 0, 1, 0, 0, 0,                                // channels, keys, last frame
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,  // unused
    0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20,  //
    3, 0, 4, 0,                                      // points, current frame
    0xF4, 0x01, 0, 0,                                // total frames 500
    0xF9, 0xFF, 0xFF, 0xFF,                          // origin x -7
    9, 0, 0, 0,                                      // origin y 9
    0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                    // x 1.5
    0, 0, 0, 0, 0, 0, 0x00, 0xC0,                    // y -2.0
    0, 0, 0, 0, 0, 0, 0xE0, 0x3F,                    // tension 0.5
    0, 0, 0, 0, 0, 0, 0, 0,                          // continuity 0
    0, 0, 0, 0, 0, 0, 0xF0, 0xBF,                    // bias -1.0
    1, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE,              // linear, frame, padding
    0x99,                                            // dropped
};

TEST(PathRecordTest, ReadsEveryFieldOfAHandLaidRecord) {
  SetStreamStringPrefixed(false);
  tvkRWops* stream = tvkRWFromConstMem(kHandLaidRecord, int(sizeof kHandLaidRecord));
  Path path;
  ASSERT_TRUE(path.Load(stream));
  EXPECT_EQ(tvkRWtell(stream), int(sizeof kHandLaidRecord));
  tvkRWclose(stream);
  EXPECT_TRUE(path.GetName() == "P");
  EXPECT_EQ(path.GetChannelCount(), 2);
  EXPECT_EQ(path.GetKeyCount(), 1);
  EXPECT_EQ(path.GetFrameCount(), 0);
  EXPECT_EQ(path.GetNumberOfPoints(), 3);
  EXPECT_EQ(path.GetCurrentFrame(), 4);
  EXPECT_EQ(path.GetTotalFrames(), 500u);
  EXPECT_EQ(path.GetOriginX(), -7);
  EXPECT_EQ(path.GetOriginY(), 9);
  const stEnvelopeKey& key = path.GetKeys()[0];
  EXPECT_EQ(key.value[0], 1.5);
  EXPECT_EQ(key.value[1], -2.0);
  EXPECT_EQ(key.tension, 0.5);
  EXPECT_EQ(key.continuity, 0.0);
  EXPECT_EQ(key.bias, -1.0);
  EXPECT_EQ(key.linear, 1);
  EXPECT_EQ(key.frame, 0);
}

TEST(PathRecordTest, FixtureWriterLaysOutTheSameBytes) {
  fixture::PathSpec spec;
  spec.name = "P";
  for (int i = 0; i < 16; ++i) spec.unused[i] = uint8_t(0x11 + i);
  spec.points = 3;
  spec.currentFrame = 4;
  spec.totalFrames = 500;
  spec.originX = -7;
  spec.originY = 9;
  fixture::PathKeySpec key = Key(1.5, -2.0, 0, true);
  key.tension = 0.5;
  key.bias = -1.0;
  spec.keys = {key};
  spec.trailing = 0x99;
  fixture::ByteWriter out;
  fixture::WritePathRecord(out, spec, false);
  fixture::Bytes expected(kHandLaidRecord, kHandLaidRecord + sizeof kHandLaidRecord);
  // The writer zeroes the padding; the reader ignores it.
  for (size_t i = sizeof kHandLaidRecord - 5; i < sizeof kHandLaidRecord - 1; ++i) expected[i] = 0;
  EXPECT_EQ(out.Data(), expected);
}

TEST(PathRecordTest, StoredStringNamesAreReadInTheGameStreamForm) {
  fixture::PathSpec spec = PathOf({Key(1, 2, 0)});
  spec.name = "looping path";
  motiontest::StoredStringNames stored;
  fixture::ByteWriter out;
  fixture::WritePathRecord(out, spec, true);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  Path path;
  EXPECT_TRUE(path.Load(stream));
  tvkRWclose(stream);
  EXPECT_TRUE(path.GetName() == "looping path");
  EXPECT_EQ(path.GetX(0), 1);
}

TEST(PathRecordTest, ARecordCutShortKeepsTheWholeKeysAndSaysSo) {
  auto spec = PathOf({Key(1, 1, 0), Key(2, 2, 5), Key(3, 3, 10)});
  struct { size_t cut; int keys; } cases[] = {
      {1, 3},                            // only the dropped byte is missing
      {1 + 20, 2},                       // inside the last key
      {1 + 48 * 3, 0},                   // right after the header
  };
  for (auto c : cases) {
    tvkLogCapture log;
    bool complete = true;
    auto path = LoadPath(spec, &complete, c.cut);
    EXPECT_FALSE(complete) << c.cut;
    EXPECT_EQ(path->GetKeyCount(), c.keys) << c.cut;
    EXPECT_EQ(log.Count(TVK_LOG_INFO, "PATH"), 1u) << c.cut;
    EXPECT_EQ(log.Entries().size(), 1u) << c.cut;
  }
  // Cut inside the header.
  tvkLogCapture log;
  bool complete = true;
  auto path = LoadPath(spec, &complete, 1 + 48 * 3 + 10);
  EXPECT_FALSE(complete);
  EXPECT_EQ(path->GetKeyCount(), 0);
  EXPECT_TRUE(log.Contains("PATH", "header"));
}

TEST(PathRecordTest, AKeyCountBeyondTheStreamIsNotBelieved) {
  auto spec = PathOf({Key(1, 1, 0), Key(2, 2, 5)});
  spec.keyCount = 65535;
  tvkLogCapture log;
  bool complete = true;
  auto path = LoadPath(spec, &complete);
  EXPECT_FALSE(complete);
  // Both real keys, and the dropped byte read as the start of a third.
  EXPECT_EQ(path->GetKeyCount(), 2);
  EXPECT_TRUE(log.Contains("PATH", "2 of 65535 keys"));
}

TEST(PathRecordTest, LoadReplacesEarlierKeys) {
  auto path = LoadPath(PathOf({Key(1, 1, 0), Key(2, 2, 5), Key(3, 3, 9)}));
  fixture::ByteWriter out;
  fixture::WritePathRecord(out, PathOf({Key(8, 9, 0)}), false);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  EXPECT_TRUE(path->Load(stream));
  tvkRWclose(stream);
  EXPECT_EQ(path->GetKeyCount(), 1);
  EXPECT_EQ(path->GetX(3), 8);
}

TEST(PathTest, PositionsAreTruncatedTowardZero) {
  auto path = LoadPath(PathOf({Key(0, 0, 0), Key(10.9, -3.9, 1)}));
  int x = 0, y = 0;
  path->GetXY(1, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, -3);
  EXPECT_EQ(path->GetX(1), 10);
  EXPECT_EQ(path->GetY(1), -3);
  // A linear key at frame 10 reaching (25, -7): frame 4 is (10, -2.8).
  auto line = LoadPath(PathOf({Key(0, 0, 0), Key(25, -7, 10, true)}));
  EXPECT_EQ(line->GetX(4), 10);
  EXPECT_EQ(line->GetY(4), -2);
}

TEST(PathTest, PositionsOutsideTheIntRangeSaturate) {
  auto path = LoadPath(PathOf({Key(1e12, -1e12, 0)}));
  EXPECT_EQ(path->GetX(0), INT_MAX);
  EXPECT_EQ(path->GetY(0), INT_MIN);
}

TEST(PathTest, APathWithoutKeysStaysAtItsStart) {
  auto path = LoadPath(PathOf({}));
  EXPECT_EQ(path->GetX(3), 0);
  EXPECT_EQ(path->GetY(3), 0);
  EXPECT_EQ(path->GetAngle(3), 0.0);
}

struct AngleCase {
  const char* what;
  double toX, toY;
  double degrees;  // y grows downwards: up the screen is 90
};

class PathAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(PathAngleTest, FollowsTheDirectionOfTravel) {
  const AngleCase& c = GetParam();
  auto path = LoadPath(PathOf({Key(0, 0, 0), Key(c.toX, c.toY, 10, true)}));
  for (int frame : {-3, 0, 5, 9, 10, 50}) {
    EXPECT_DOUBLE_EQ(path->GetAngle(frame), c.degrees) << c.what << " at " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(AxisDirections, PathAngleTest,
                         ::testing::Values(AngleCase{"right", 100, 0, 0.0},
                                           AngleCase{"up", 0, -100, 90.0},
                                           AngleCase{"left", -100, 0, 180.0},
                                           AngleCase{"down", 0, 100, 270.0},
                                           AngleCase{"up right", 50, -50, 45.0},
                                           AngleCase{"down left", -50, 50, 225.0}),
                         [](const auto& info) { return motiontest::CaseName(info.param.what); });

TEST(PathTest, AngleUsesTheNeighbouringFrames) {
  // Right along y = 0 for frames 0..5, then down to (10, 10) at frame 10.
  auto path = LoadPath(PathOf({Key(0, 0, 0), Key(10, 0, 5, true), Key(10, 10, 10, true)}));
  EXPECT_EQ(path->GetAngle(0), 0.0);    // frames 0 and 1
  EXPECT_EQ(path->GetAngle(2), 0.0);    // frames 1 and 3
  EXPECT_EQ(path->GetAngle(7), 270.0);  // frames 6 and 8
  EXPECT_EQ(path->GetAngle(9), 270.0);  // the last two frames, 8 and 9
  EXPECT_EQ(path->GetAngle(40), 270.0);
  // Frames 4 and 6: (8, 0) to (10, 2): 315 degrees.
  EXPECT_DOUBLE_EQ(path->GetAngle(5), 315.0);
  // Fewer than three frames: no direction.
  auto shortPath = LoadPath(PathOf({Key(0, 0, 0), Key(0, 100, 2, true)}));
  EXPECT_EQ(shortPath->GetAngle(1), 0.0);
}

TEST(PathTest, AddPointSpreadsPointsOverTheTotalFrames) {
  Path path(tvkString("drawn"), 3, 21);
  path.AddPoint(0, 0, 0);
  path.AddPoint(10, -5, 1);
  path.AddPoint(20, 30, 0);
  path.AddPoint(99, 99, 0);  // beyond the number of points
  ASSERT_EQ(path.GetKeyCount(), 3);
  // 21 / 2 = 10 frames apart (unsigned division).
  EXPECT_EQ(path.GetKeyFrame(1), 10);
  EXPECT_EQ(path.GetKeyFrame(2), 20);
  EXPECT_EQ(path.GetKeys()[1].linear, 1);
  EXPECT_EQ(path.GetKeys()[2].linear, 0);
  EXPECT_EQ(path.GetX(10), 10);
  EXPECT_EQ(path.GetY(10), -5);
  EXPECT_EQ(path.GetFrameCount(), 20);
  path.SetOrigin(-3, 4);
  EXPECT_EQ(path.GetOriginX(), -3);
  EXPECT_EQ(path.GetOriginY(), 4);
  path.SetKeyPosition(2, 7, 8);
  path.SetKeyPosition(3, 1, 1);  // out of range: nothing
  EXPECT_EQ(path.GetX(20), 7);
  EXPECT_EQ(path.GetY(20), 8);
}

TEST(PathTest, APathOfOnePointDoesNotDivideByZero) {
  Path path(tvkString("dot"), 1, 30);
  path.AddPoint(4, 5, 0);
  path.AddPoint(6, 7, 0);
  EXPECT_EQ(path.GetKeyCount(), 1);
  EXPECT_EQ(path.GetCurrentFrame(), 0);
  EXPECT_EQ(path.GetX(12), 4);
}

std::vector<int> KeyFrames(const Path& path) {
  std::vector<int> frames;
  for (int i = 0; i < path.GetKeyCount(); ++i) frames.push_back(path.GetKeyFrame(i));
  return frames;
}

TEST(PathSpacingTest, KeysMoveToTheirShareOfTheLength) {
  // Straight segments along x: truncated positions 0, 30, 60 (key 1), 75,
  // 90 (key 2), then 91, 93, 95, 96, 98, 100. Lengths 60 and 90 of 100:
  // key 1 to 10 * 60 / 100 = 6, key 2 to 10 * 90 / 100 = 9.
  auto path = LoadPath(PathOf({Key(0, 0, 0), Key(60, 0, 2, true), Key(90, 0, 4, true),
                               Key(100, 0, 10, true)}));
  path->SpaceKeysByDistance();
  EXPECT_EQ(KeyFrames(*path), (std::vector<int>{0, 6, 9, 10}));
}

TEST(PathSpacingTest, KeysStayStrictlyIncreasingWithinTheEnds) {
  struct { const char* what; std::vector<fixture::PathKeySpec> keys; std::vector<int> frames; } cases[] = {
      // All the way in the first frame: 3 * 100 / 100 would put keys 1 and 2
      // on and past the last key.
      {"length at the start",
       {Key(0, 0, 0), Key(100, 0, 1, true), Key(100, 0, 2, true), Key(100, 0, 3, true)},
       {0, 1, 2, 3}},
      // No length before the end: keys 1 and 2 at 0 move one past their
      // predecessors.
      {"length at the end",
       {Key(0, 0, 0), Key(0, 0, 1, true), Key(0, 0, 2, true), Key(30, 0, 3, true)},
       {0, 1, 2, 3}},
      // No length at all: nothing moves.
      {"no length", {Key(5, 5, 0), Key(5, 5, 4, true), Key(5, 5, 7, true)}, {0, 4, 7}},
  };
  for (auto& c : cases) {
    auto path = LoadPath(PathOf(c.keys));
    path->SpaceKeysByDistance();
    EXPECT_EQ(KeyFrames(*path), c.frames) << c.what;
  }
}

TEST(PathSpacingTest, MonotonicForManyShapes) {
  // A zig-zag of spline keys at uneven frames.
  std::vector<fixture::PathKeySpec> keys;
  int frame = 0;
  for (int i = 0; i < 12; ++i) {
    keys.push_back(Key((i % 3) * 40.0 - i * 7, (i % 2) * 90.0, frame));
    frame += 1 + (i * 5) % 9;
  }
  auto path = LoadPath(PathOf(keys));
  int last = path->GetKeyFrame(path->GetKeyCount() - 1);
  path->SpaceKeysByDistance();
  std::vector<int> frames = KeyFrames(*path);
  EXPECT_EQ(frames.front(), 0);
  EXPECT_EQ(frames.back(), last);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_LT(frames[i - 1], frames[i]) << i;
}

}  // namespace
