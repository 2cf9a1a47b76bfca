// The game builtins called from compiled scripts: their prototypes carry
// the arguments (doubles, ints, texts, pointers to script variables) and
// the results (doubles, ints, texts, Actor pointers) as scripts use them.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/actors/ExecutorTestFixture.h"
#include "tests/script/ScriptTextSupport.h"

namespace {

TEST(GameBuiltinsFromScripts, MathsThroughThePrototypes) {
  ScriptTextRunner script;
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"direction(0, 0, 10, -10);", 45},  {"direction(0, 0, -10, -10);", 135},
      {"direction(0, 0, -10, 10);", 225}, {"direction(0, 0, 10, 10);", 315},
      {"direction(3, 4, 3, 4);", 0},      {"round(-2.5);", -2},
      {"round(2.5);", 3},                 {"round(-2.6);", -3},
      {"min(2, -7);", -7},                {"max(2, -7);", 2},
      {"distance(0, 0, 3, 4);", 5},       {"abs(-1.25);", 1.25},
      {"sign(-0.0);", 0},                 {"radtodeg(degtorad(30));", 30},
  };
  // These are the same values as the direct calls, so the prototypes pass the doubles through
  // unchanged.
  for (const auto& c : cases) EXPECT_NEAR(c.expected, script.Double(c.text), 1e-9) << c.text;
}

TEST(GameBuiltinsFromScripts, VectorAddWritesTheScriptsVariables) {
  ScriptTextRunner script;
  // (angle is an actor variable of the prelude.)
  script.Run("double a1 = 0; double m1 = 1; vectoradd(&a1, &m1, 90, 1);");
  EXPECT_NEAR(std::sqrt(2.0), script.Double("m1;"), 1e-12);
  EXPECT_NEAR(45, script.Double("a1;"), 1e-9);
}

class GameBuiltinsScriptActorTest : public ExecutorTestFixture {
 protected:
  // Game mode is set after the base SetUp and cleared before the base TearDown.
  void SetUp() override {
    ExecutorTestFixture::SetUp();
    controller->gameMode = 1;
  }
  void TearDown() override {
    controller->gameMode = 0;
    ExecutorTestFixture::TearDown();
  }
};

TEST_F(GameBuiltinsScriptActorTest, ActorPointersTextsAndActionsFromAScript) {
  ScriptTextRunner script;
  Actor* hero = ActorWithAction("hero");
  hero->SetPosition(12, 34, false);
  Actor* other = ActorWithAction("other");
  double x = 0, y = 0;
  int cloneIndexOfNobody = 0, transparencyResult = 0, missingResult = 1;
  int keyInitial = 0;
  // The scripts run as an event of other, so "hero" is found by name rather than as the event
  // actor.
  AsEventOf(other, nullptr, [&] {
    x = script.Double("getclone(\"hero\")->x;");
    y = script.Double("Actor *hero_p = getclone(\"hero.0\"); hero_p->y;");
    // An unknown name still gives an actor to dereference; its cloneindex is -1.
    cloneIndexOfNobody = script.Int("getclone(\"nobody\")->cloneindex;");
    transparencyResult = script.Int("ChangeTransparency(\"hero\", 0.5);");
    missingResult = script.Int("ChangeTransparency(\"nobody\", 0.5);");
    // Key code 97 gives a text that starts with 'A'.
    keyInitial = script.Int("getKeyText(97)[0];");
  });
  EXPECT_EQ(12, x);
  EXPECT_EQ(34, y);
  EXPECT_EQ(-1, cloneIndexOfNobody);
  EXPECT_EQ(1, transparencyResult);
  EXPECT_EQ(0, missingResult);
  EXPECT_NEAR(0.5, hero->GetTransparency(), 0.01);
  EXPECT_EQ('A', keyInitial);
}

TEST_F(GameBuiltinsScriptActorTest, CollisionCountComesBackThroughTheScriptsInt) {
  ScriptTextRunner script;
  auto square = [&](const char* name, double x, double y) {
    Actor* actor = ActorWithAction(name);
    actor->SetImageSize(20, 20);
    actor->SetPosition(x, y, false);
    return actor;
  };
  Actor* hero = square("hero", 50, 50);
  square("rock", 55, 52);
  // The tree is recomputed after the positions are set and before the script asks, so that the
  // collision query sees both squares.
  tree->Recompute();
  int count = -1;
  double rockX = 0;
  AsEventOf(hero, nullptr, [&] {
    // The 20×20 squares at (50,50) and (55,52) overlap. The count comes back through &n, and the
    // result is an array of the touching actors.
    script.Run("int n = -1; Actor *touching = getAllActorsInCollision(\"Event Actor\", &n);");
    count = script.Int("n;");
    rockX = script.Double("touching[0].x;");
  });
  EXPECT_EQ(1, count);
  EXPECT_EQ(55, rockX);
}

}  // namespace
