// The controller object: defaults, reserved names, clearing.
#include <gtest/gtest.h>

#include "game/GameControl.h"
#include "game/KeyCodes.h"

namespace {

TEST(GameControl, FreshControllerHasTheDocumentedDefaults) {
  GameControl controller;
  EXPECT_EQ(TheGameControl(), &controller);
  EXPECT_EQ(controller.width, 320);
  EXPECT_EQ(controller.height, 240);
  EXPECT_EQ(controller.frameRate, 30);
  EXPECT_EQ(controller.stereo, 1);
  EXPECT_EQ(controller.mixingChannels, 8);
  EXPECT_EQ(controller.audioRate, 22050);
  EXPECT_EQ(controller.suspendOnFocusLoss, 1);
  EXPECT_EQ(controller.escQuits, 1);
  EXPECT_EQ(controller.showCursorInPlay, 0);
  EXPECT_EQ(controller.viewMargin, 20);
  EXPECT_EQ(controller.reservedWord3, -1);
  EXPECT_FALSE(controller.InGameMode());
}

TEST(GameControl, NoControllerMeansNotInPlay) {
  EXPECT_EQ(TheGameControl(), nullptr);
  EXPECT_FALSE(InGameModeNow());
  EXPECT_FALSE(IsStandaloneNow());
  {
    GameControl controller;
    controller.gameMode = 1;
    controller.standalone = 1;
    EXPECT_TRUE(InGameModeNow());
    EXPECT_TRUE(IsStandaloneNow());
  }
  EXPECT_EQ(TheGameControl(), nullptr);
  EXPECT_FALSE(InGameModeNow());
}

TEST(GameControl, ReservedNamesStandForTheSpecialTargets) {
  GameControl controller;
  const struct {
    const char* name;
    uintptr_t value;
  } cases[] = {{"Event Actor", 1}, {"Parent Actor", 2}, {"Creator Actor", 3}, {"Collide Actor", 4}, {"Axis", 0}};
  for (const auto& c : cases) {
    for (ActorIndex* index : {&controller.runningActors, &controller.inactiveActors}) {
      Actor** found = index->Find(tvkString(c.name));
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(*found), c.value) << c.name;
    }
  }
  EXPECT_EQ(controller.runningActors.numItems, 5u);
}

}  // namespace
