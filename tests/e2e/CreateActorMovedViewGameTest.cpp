// Create Actor relative to its creator once the view has moved to positive
// coordinates: "boss" makes "minion" without a parent, not absolute, by the
// Create Actor action and by the script's CreateActor, with the view
// standing at (41, 31).
//
// Positions are 21.11 fixed point (2048 to the unit) made from doubles as
// (int)(v * 2048 + 0.5), truncating toward zero. The view at 41 puts the
// Axis at -41 * 2048 + 0.5 = -83967.5, stored -83967 (-40.9995); at 31 it is
// -63487. The creator's screen place is taken in whole pixels (fraction bits
// dropped), converted into the Axis's coordinates and truncated toward zero:
//
//   boss x -60: stored -122879; screen -122879 - 83967 = -206846, pixel -101;
//     back in the Axis: -101 * 2048 + 83967 = -122881 (-60.0005), so -60.
//   boss y -40: stored -81919; screen -145406, pixel -71; back -81921, so -40.
//   boss at 0: screen -83967, pixel -41; back -41 * 2048 + 83967 = -1, so 0.
//   boss x 60: stored 122880; screen 38913, pixel 19; back 38912 + 83967 =
//     122879 (59.9995), so 59 (the fraction dropped, as a floor would too).
//   boss y 40: stored 81920; screen 18433, pixel 9; back 18432 + 63487 =
//     81919, so 39.
//
// The minion stands at that point plus the offset. A whole world position m
// of it is shown at pixel m - 41 across and m - 31 down (its stored m * 2048
// plus the Axis is a fraction above m - 41).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/BossMakesMinionGame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::AreaOf;

constexpr int kViewX = 41, kViewY = 31;
constexpr int kPressFrame = 3, kFrames = 5;

struct Place {
  int x, y;
};

struct Creation {
  Place boss;
  Place offset;
  Place minion;  // worked above
};

// The view at (41, 31) and the boss at its place in a region that reaches
// well beyond the screen on every side.
fixture::GameSpec BossGame(const Creation& c) {
  fixture::RegionSpec region;
  region.x = -300;
  region.y = -300;
  region.width = 800;
  region.height = 700;
  return e2e::BossMakesMinionGame({kViewX, kViewY, c.boss.x, c.boss.y, c.offset.x, c.offset.y, region});
}

TEST(CreateActorMovedViewGame, TheCreatorsPlaceIsTruncatedTowardZeroInTheAxisCoordinates) {
  const Creation creations[] = {
      {{-60, -40}, {150, 100}, {90, 60}},
      {{0, 0}, {100, 100}, {100, 100}},
      {{60, 40}, {0, 0}, {59, 39}},
  };
  int gameNumber = 0;
  for (const Creation& c : creations) {
    for (const e2e::MinionWay& way : e2e::kMinionWays) {
      SCOPED_TRACE(std::string(way.what) + ", boss at (" + std::to_string(c.boss.x) + ", " +
                   std::to_string(c.boss.y) + ")");
      std::string game = e2e::WriteGame(BossGame(c), "create-moved-view-" + std::to_string(gameNumber++));
      harness::RunResult run = e2e::PlayPressing(game, way.key, kPressFrame, kFrames);
      ASSERT_TRUE(run.opened) << run.output;
      ASSERT_EQ(run.framesRun, kFrames);
      EXPECT_TRUE(AreaOf(run.screens[kPressFrame], e2e::kRed).Empty());

      e2e::Area minionAt = AreaOf(run.screens[kFrames], e2e::kRed);
      EXPECT_EQ(minionAt.xmin, c.minion.x - kViewX);
      EXPECT_EQ(minionAt.ymin, c.minion.y - kViewY);
      EXPECT_EQ(minionAt.pixels, 10 * 10);
    }
  }
}

}  // namespace
