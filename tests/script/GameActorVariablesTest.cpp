// Actor variables and actor names of a loaded game: the loader hands them to
// the script engine, clearing the game takes them out again.
#include <gtest/gtest.h>

#include "interpreter/script_services.h"
#include "script/ActorVariables.h"
#include "script/ScriptEngine.h"
#include "tests/game/GameStreamTestSupport.h"
#include "tests/script/ScriptEngineTestSupport.h"

using namespace interp;

namespace {

using script_test::Output;
using script_test::RunText;

// SetUp starts the engine with a probe and then installs it, so the fixture's loads declare their
// actor variables in the running engine. TearDown clears the game before the base fixture tears
// down, so every declared variable is removed again.
class GameActorVariablesTest : public GameStreamFixture {
 protected:
  void SetUp() override {
    GameStreamFixture::SetUp();
    probe = script_test::StartEngineWithProbe();
    ASSERT_TRUE(probe);
    InstallScriptEngine();
  }
  void TearDown() override {
    controller->ClearGame();
    GameStreamFixture::TearDown();
  }
  script_test::Probe* probe = nullptr;
};

TEST_F(GameActorVariablesTest, LoadingDeclaresTheGamesActorVariablesAndActorNames) {
  fixture::GameSpec game = fixture::SmallGame(48);
  // The name with a space is not declared, which is why only two of the three variables are
  // counted.
  game.actorVariables = {{"health", 1}, {"bad name", 0}, {"ammo", 0}};
  ASSERT_TRUE(Load(game)) << SdlError();
  EXPECT_EQ(UserActorVariableCount(), 2);
  EXPECT_EQ(UserActorVariableKind("health"), 1);
  EXPECT_EQ(UserActorVariableKind("ammo"), 0);
  // The two declared variables lengthen each actor block past its built-in 496 bytes, by at least
  // 12 bytes.
  EXPECT_GE(CurrentActorBlockSize(), 496 + 8 + 4);
  // The actor-table names (clone suffixes cut) are Actor variables of the
  // new type, at the default block until their actors run.
  ASSERT_TRUE(RunText("tvkProbeD = ball.health + wall.ammo + ball.x;")) << Output();
  // Every operand reads as zero at the default block, so the sum written to the probe is 0.
  EXPECT_EQ(probe->d, 0);
  // Clearing the game takes back everything the load added. The count falls to 0, the block size
  // goes back to 496, and the actor names and variable names are no longer symbols.
  controller->ClearGame();
  EXPECT_EQ(UserActorVariableCount(), 0);
  EXPECT_EQ(CurrentActorBlockSize(), 496);
  EXPECT_FALSE(FindScriptSymbol("ball"));
  EXPECT_FALSE(FindScriptSymbol("wall"));
  EXPECT_FALSE(FindScriptSymbol("health"));
}

TEST_F(GameActorVariablesTest, AnAppendedGameAddsItsVariablesAReplacingOneDropsThem) {
  fixture::GameSpec first = fixture::SmallGame(48);
  first.actorVariables = {{"health", 1}};
  ASSERT_TRUE(Load(first)) << SdlError();
  fixture::GameSpec second = fixture::SmallGame(48);
  second.actorVariables = {{"mana", 0}, {"health", 2}};
  // The second load appends. "health" is declared again with kind 2 instead of being added twice,
  // so the count is 2 and not 3.
  ASSERT_TRUE(Load(second, true)) << SdlError();
  EXPECT_EQ(UserActorVariableCount(), 2);
  EXPECT_EQ(UserActorVariableKind("health"), 2);
  fixture::GameSpec third = fixture::SmallGame(48);
  third.actorVariables = {{"stamina", 1}};
  // A load that does not append drops the earlier games' variables. An unknown name then reports
  // kind -1.
  ASSERT_TRUE(Load(third)) << SdlError();
  EXPECT_EQ(UserActorVariableCount(), 1);
  EXPECT_EQ(UserActorVariableKind("mana"), -1);
  EXPECT_FALSE(FindScriptSymbol("mana"));
}

TEST_F(GameActorVariablesTest, ActorNamesBecomeVariablesFromVersion13On) {
  // Version 12 still declares the game's actor variables, with "health" at kind 1. Only the actor
  // names depend on the version.
  ASSERT_TRUE(Load(fixture::SmallGame(12))) << SdlError();
  EXPECT_FALSE(FindScriptSymbol("ball"));
  EXPECT_EQ(UserActorVariableKind("health"), 1);
  controller->ClearGame();
  ASSERT_TRUE(Load(fixture::SmallGame(13))) << SdlError();
  EXPECT_TRUE(FindScriptSymbol("ball"));
}

}  // namespace
