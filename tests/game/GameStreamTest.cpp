// Reading whole game streams: indexes, actor states, tables, properties.
#include <gtest/gtest.h>

#include "actors/Path.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::GameSpec;
using fixture::SmallGame;
using GameStream = GameStreamFixture;

TEST_F(GameStream, SmallGameOfTheNewestVersionLoads) {
  GameSpec game = SmallGame(48);
  ASSERT_TRUE(Load(game)) << SdlError();
  EXPECT_EQ(controller->gameFileVersion, 48u);
  EXPECT_EQ(controller->gameStream, stream);
  EXPECT_NE(controller->GetActorStateOffset(tvkString("ball.0"), false), 0u);
  EXPECT_EQ(controller->GetActorStateOffset(tvkString("ball"), false),
            controller->GetActorStateOffset(tvkString("ball.0"), false));
  EXPECT_NE(controller->GetActorStateOffset(tvkString("ball.1"), false), 0u);
  EXPECT_NE(controller->GetActionOffset(tvkString("ball")), 0u);
  EXPECT_NE(controller->timerDefinitions.Find(tvkString("tick")), nullptr);
  EXPECT_NE(controller->variables.Find(tvkString("score")), nullptr);
  EXPECT_EQ(controller->frameRate, 25);
  EXPECT_EQ(RegionLoad::RegionCount(), 1);
}

}  // namespace

namespace {

TEST_F(GameStreamFixture, IndexedActorsLoadFromTheirRecords) {
  ASSERT_TRUE(Load(SmallGame(48))) << SdlError();
  Actor* ball = Actor::LoadActorByName("ball.1", false);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->GetCloneIndex(), 1);
  EXPECT_EQ(ball->originX, 40);
  EXPECT_EQ(ball->originY, 20);
  EXPECT_EQ(ball->depth, 7);
  Actor* wall = Actor::LoadActorByName("wall.0", false);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->GetKind(), kActorFilledRect);
  EXPECT_EQ(wall->GetWidth(), 30);
  EXPECT_EQ(wall->GetHeight(), 40);
}

}  // namespace
