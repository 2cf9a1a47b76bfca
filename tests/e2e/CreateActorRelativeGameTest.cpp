// Create Actor relative to its creator, in a played game: "boss" makes
// "minion" without a parent, not absolute, 60 units below itself, by the
// Create Actor action and by the script's CreateActor. The minion lands at
// the boss's whole world position plus the offset, also where the boss
// stands at negative coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/BossMakesMinionGame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::AreaOf;

// The view stands at (-160, -120), so the screen shows world x -160 .. 159
// and y -120 .. 119: world (x, y) is screen (x + 160, y + 120).
constexpr int kViewX = -160, kViewY = -120;
constexpr int kOffsetX = 0, kOffsetY = 60;
constexpr int kPressFrame = 3, kFrames = 5;

struct Place {
  int x, y;
};

// The boss at the place, in a region around the screen; the minion made
// 60 units below it.
fixture::GameSpec BossGame(Place boss) {
  fixture::RegionSpec region;
  region.x = kViewX - 100;
  region.y = kViewY - 100;
  region.width = 520;
  region.height = 440;
  return e2e::BossMakesMinionGame({kViewX, kViewY, boss.x, boss.y, kOffsetX, kOffsetY, region});
}

TEST(CreateActorRelativeGame, TheCreatedActorLandsAtTheCreatorsWholePositionPlusTheOffset) {
  // Boss places; the minion's place is the boss's plus (0, 60).
  const Place bosses[] = {{-60, -40}, {60, -40}, {-60, 40}, {-1, -1}, {0, 0}};
  int gameNumber = 0;
  for (const Place& boss : bosses) {
    for (const e2e::MinionWay& way : e2e::kMinionWays) {
      SCOPED_TRACE(std::string(way.what) + ", boss at (" + std::to_string(boss.x) + ", " +
                   std::to_string(boss.y) + ")");
      std::string game =
          e2e::WriteGame(BossGame(boss), "create-relative-" + std::to_string(gameNumber++));
      harness::RunResult run = e2e::PlayPressing(game, way.key, kPressFrame, kFrames);
      ASSERT_TRUE(run.opened) << run.output;
      ASSERT_EQ(run.framesRun, kFrames);

      // Before the press the boss stands where its record puts it and no
      // minion is in play.
      e2e::Area bossAt = AreaOf(run.screens[kPressFrame], e2e::kGreen);
      EXPECT_EQ(bossAt.xmin, boss.x - kViewX);
      EXPECT_EQ(bossAt.ymin, boss.y - kViewY);
      EXPECT_EQ(bossAt.pixels, 10 * 10);
      EXPECT_TRUE(AreaOf(run.screens[kPressFrame], e2e::kRed).Empty());

      e2e::Area minionAt = AreaOf(run.screens[kFrames], e2e::kRed);
      EXPECT_EQ(minionAt.xmin, boss.x + kOffsetX - kViewX);
      EXPECT_EQ(minionAt.ymin, boss.y + kOffsetY - kViewY);
      EXPECT_EQ(minionAt.pixels, 10 * 10);
    }
  }
}

}  // namespace
