// Move To (reference actors, the mouse, the exact stop and its one finish
// event), paths and their origin, follow mouse, and the animation table:
// indexes past the built-in entries, frame clamping, frame lists, states.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/ActionExecutors.h"
#include "actors/Path.h"
#include "actors/Sequence.h"
#include "sprite/KrSprite.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "tests/actors/ExecutorTestFixture.h"

namespace {

// Gives every pixel the same colour whatever its coordinates, so the vaulted frames differ only in
// size.
uint32_t Green(int, int) { return 0xFF00FF00u; }

// Test fixture for the motion, path and animation tests; Step stands in for one controller frame,
// At makes a running actor at a world point, and ScreenX/ScreenY turn world points into the screen
// coordinates the mouse uses.
class ActorMotionTest : public ExecutorTestFixture {
 protected:
  // One controller frame of a moving actor: velocity, then the arrival test.
  static void Step(Actor* actor) {
    stActorVars* v = actor->Vars();
    actor->SetPosition(v->x + v->xvelocity, v->y + v->yvelocity, false);
    // The arrival test runs after the move, so it sees the new position and can stop the actor on
    // the frame it reaches or passes the target.
    actor->UpdateMoveTo();
  }
  Actor* At(const char* name, double x, double y) {
    Actor* actor = Running(name);
    actor->SetPosition(x, y, false);
    return actor;
  }
  // The screen point of world point (x, y): the Axis puts the world origin
  // at the screen centre.
  static int ScreenX(int x) { return x + kScreenWidth / 2; }
  static int ScreenY(int y) { return y + kScreenHeight / 2; }

  // A sprite actor whose table holds "icon" and "text" first, as loaded
  // actors' do, then "stand" of ten frames.
  Actor* LoadedSpriteActor() {
    // Ten frames of 4 x 4 pixels, so a clamped frame number can run from 0 to 9 at most.
    std::vector<std::pair<int, int> > sizes(10, {4, 4});
    EXPECT_NE(VaultSprite(stage, "hero", sizes, Green), nullptr);
    Actor* hero = Running("hero", kActorSprite);
    // These two entries come first, so "stand" sits third in the table but counts as index 0 in
    // the tests below.
    hero->AddAnimation(tvkString("icon"), tvkString(), 0, 0, 0, 0, 0, false);
    hero->AddAnimation(tvkString("text"), tvkString(), 0, 0, 0, 0, 0, false);
    hero->AddAnimation(tvkString("stand"), tvkString(), 0, 0, 0, 0, 0, false);
    EXPECT_TRUE(hero->SetAnimation(tvkString("stand"), false));
    return hero;
  }
};

TEST_F(ActorMotionTest, MoveToTakesTheSpeedOfTheVelocityInTheTargetsDirection) {
  Actor* mover = At("mover", 0, 0);
  // The speed's sign is dropped: a speed of -3 towards a target 100 to the right still gives a
  // velocity of (3, 0).
  mover->MoveTo(100, 0, -3, "Game Center");
  EXPECT_TRUE(mover->moving);
  EXPECT_DOUBLE_EQ(mover->Vars()->xvelocity, 3);
  EXPECT_DOUBLE_EQ(mover->Vars()->yvelocity, 0);
  mover->MoveTo(0, -50, 2, "");  // up the screen: y falls
  EXPECT_DOUBLE_EQ(mover->Vars()->xvelocity, 0);
  EXPECT_DOUBLE_EQ(mover->Vars()->yvelocity, -2);
  // The distance is 50, so the speed of 10 is split as 10 * 30/50 = 6 and 10 * 40/50 = 8.
  mover->MoveTo(30, 40, 10, "Game Center");  // a 3-4-5 triangle down and right
  EXPECT_NEAR(mover->Vars()->xvelocity, 6, 1e-9);
  EXPECT_NEAR(mover->Vars()->yvelocity, 8, 1e-9);
  EXPECT_DOUBLE_EQ(mover->targetX, 30);
  EXPECT_DOUBLE_EQ(mover->targetY, 40);
}

TEST_F(ActorMotionTest, MoveToStopsExactlyOnTheTargetAndFinishesOnce) {
  MakeAction("mover", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventMoveFinish)
                           .ScriptName("finished")
                           .Data()});
  Actor* mover = ActorWithAction("mover");
  mover->SetPosition(0, 0, false);
  Actor* goal = At("goal", 90, 0);
  // The point is relative to "goal" at (90, 0), so the target is 90 + 10 = 100.
  mover->MoveTo(10, 0, 7, "goal");
  int steps = 0;
  // The step cap ends the loop should the move never stop, so the test fails instead of hanging.
  while (mover->moving && steps < 100) {
    Step(mover);
    ++steps;
  }
  EXPECT_EQ(steps, 15);  // 15 x 7 = 105 passes 100
  EXPECT_DOUBLE_EQ(mover->Vars()->x, 100);
  EXPECT_DOUBLE_EQ(mover->Vars()->y, 0);
  EXPECT_DOUBLE_EQ(mover->Vars()->xvelocity, 0);
  // Further frames after arrival neither move the actor nor fire the move-finish event a second
  // time.
  for (int i = 0; i < 5; ++i) Step(mover);
  EXPECT_EQ(TimesOf("finished").size(), 1u);
  EXPECT_DOUBLE_EQ(mover->Vars()->x, 100);
  (void)goal;
}

TEST_F(ActorMotionTest, MoveToTheMouseHeadsForTheMouseOfThisFrame) {
  Actor* mover = At("mover", 0, 0);
  // The mouse is set in screen coordinates; MoveTo turns it back into the world point (-40, 25).
  controller->mouseX = ScreenX(-40);
  controller->mouseY = ScreenY(25);
  mover->MoveTo(0, 0, 1, "Mouse Position");
  EXPECT_DOUBLE_EQ(mover->targetX, -40);
  EXPECT_DOUBLE_EQ(mover->targetY, 25);
  // The given point is an offset from the mouse: (-40 + 10, 25 - 5) = (-30, 20).
  mover->MoveTo(10, -5, 1, "Mouse Position");
  EXPECT_DOUBLE_EQ(mover->targetX, -30);
  EXPECT_DOUBLE_EQ(mover->targetY, 20);
}

TEST_F(ActorMotionTest, MoveToAPointOfAnEventActorAndOfAParent) {
  // (Positive places: a negative place is stored a hair toward zero.)
  Actor* ship = At("ship", 50, 20);
  Actor* mover = At("mover", 0, 0);
  // Inside ship's event the target is ship's place plus the point: (50 + 5, 20 + 5).
  AsEventOf(ship, nullptr, [&] { mover->MoveTo(5, 5, 1, "Event Actor"); });
  EXPECT_DOUBLE_EQ(mover->targetX, 55);
  EXPECT_DOUBLE_EQ(mover->targetY, 25);
  // A child's target is in its parent's coordinates.
  Actor* child = Running("child", kActorFilledRect, ship);
  // The world origin in ship's coordinates is (0 - 50, 0 - 20).
  child->MoveTo(0, 0, 1, "Game Center");
  EXPECT_DOUBLE_EQ(child->targetX, -50);
  EXPECT_DOUBLE_EQ(child->targetY, -20);
}

TEST_F(ActorMotionTest, MoveToRelativeToAnActorThatIsGoneDoesNothing) {
  Actor* mover = At("mover", 0, 0);
  Actor* ref = At("ref", 10, 10);
  // After the delete, the three calls below name a gone actor, run with no event actor, and give
  // no reference at all; none of them may start a move.
  delete ref;
  mover->MoveTo(0, 0, 4, "ref");
  AsEventOf(nullptr, nullptr, [&] { mover->MoveTo(0, 0, 4, "Event Actor"); });
  mover->MoveTo(0, 0, 4, nullptr);
  EXPECT_FALSE(mover->moving);
  EXPECT_DOUBLE_EQ(mover->Vars()->xvelocity, 0);
}

TEST_F(ActorMotionTest, APointThatIsNotANumberCountsAsZero) {
  Actor* mover = At("mover", 10, 10);
  mover->MoveTo(std::nan(""), 30, 1, "Game Center");
  EXPECT_DOUBLE_EQ(mover->targetX, 0);
  EXPECT_DOUBLE_EQ(mover->targetY, 30);
}

TEST_F(ActorMotionTest, WithoutVelocityAMoveNeverEnds) {
  Actor* mover = At("mover", 0, 0);
  // With speed 0 the actor already sits on its target, yet it still counts as moving after three
  // frames, since the arrival test never ends a move that has no velocity.
  mover->MoveTo(0, 0, 0, "Game Center");
  for (int i = 0; i < 3; ++i) Step(mover);
  EXPECT_TRUE(mover->moving);
}

TEST_F(ActorMotionTest, PathsTheirOriginAndRandomPaths) {
  Path* one = new Path(tvkString("one"), 2, 10);
  Path* two = new Path(tvkString("two"), 2, 10);
  // Paths are found by name through the controller's table, so SetPath below can resolve them.
  controller->paths.Add(tvkString("one"), one);
  controller->paths.Add(tvkString("two"), two);
  Actor* hero = At("hero", 12, 34);
  hero->Vars()->pathxpos = 5;
  // Axis 0 sets both axes, takes the current place (12, 34) as the origin and restarts the path
  // position at 0.
  hero->SetPath(tvkString("one"), 0);
  EXPECT_EQ(hero->xPath, one);
  EXPECT_EQ(hero->yPath, one);
  EXPECT_EQ(hero->originX, 12);
  EXPECT_EQ(hero->originY, 34);
  EXPECT_DOUBLE_EQ(hero->Vars()->pathxpos, 0);
  EXPECT_FALSE(hero->randomPath);
  // Axis 1 sets only the x path and clears the y path; axis 2 below does the reverse.
  hero->SetPath(tvkString("two"), 1);
  EXPECT_EQ(hero->xPath, two);
  EXPECT_EQ(hero->yPath, nullptr);
  hero->SetPath(tvkString("one"), 2);
  EXPECT_EQ(hero->xPath, nullptr);
  EXPECT_EQ(hero->yPath, one);
  // "random path" draws one of the registered paths and uses it for both axes.
  hero->SetPath(tvkString("random path"), 0);
  EXPECT_TRUE(hero->randomPath);
  EXPECT_TRUE(hero->xPath == one || hero->xPath == two);
  EXPECT_EQ(hero->yPath, hero->xPath);
  hero->SetPath(tvkString("unknown"), 0);
  EXPECT_EQ(hero->xPath, nullptr);
  hero->SetFollowMouse(1);
  EXPECT_EQ(hero->followMouseAxis, 1);
}

TEST_F(ActorMotionTest, ACopyOfAnActorOnARandomPathDrawsItsOwn) {
  Path* only = new Path(tvkString("only"), 2, 10);
  controller->paths.Add(tvkString("only"), only);
  Actor* source = At("source", 5, 6);
  source->randomPath = 1;
  // The clone draws its own random path; with only one path registered it must be "only", while
  // the source keeps no path.
  Actor* copy = source->CreateClone(false);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->randomPath);
  EXPECT_EQ(copy->xPath, only);
  EXPECT_EQ(copy->yPath, only);
  EXPECT_EQ(source->xPath, nullptr);
}

TEST_F(ActorMotionTest, AnimationIndexesCountFromTheFirstOwnAnimation) {
  Actor* hero = LoadedSpriteActor();
  EXPECT_EQ(hero->GetAnimationIndex(tvkString("icon")), -1);
  EXPECT_EQ(hero->GetAnimationIndex(tvkString("text")), -1);
  EXPECT_EQ(hero->GetAnimationIndex(tvkString("stand")), 0);
  EXPECT_EQ(hero->GetAnimationIndex(tvkString("none")), -1);
  EXPECT_EQ(hero->GetAnimationCount(), 1);
  Sequence* entry = nullptr;
  // GetAnimationName takes the raw table position, built-in entries included, so 2 is "stand".
  EXPECT_EQ(std::string(hero->GetAnimationName(2, &entry).GetCharBuf()), "stand");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry, hero->FindSequence(tvkString("stand")));
  EXPECT_EQ(std::string(hero->GetAnimationName(3, &entry).GetCharBuf()), "");
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(std::string(hero->GetAnimationName(-1, &entry).GetCharBuf()), "");
  EXPECT_EQ(hero->Vars()->animindex, 0);
  EXPECT_EQ(hero->Vars()->nframes, 10);
  EXPECT_TRUE(hero->HasAnimation(tvkString("stand")));
  EXPECT_EQ(hero->GetCurrentSequence(), hero->FindSequence(tvkString("stand")));
}

TEST_F(ActorMotionTest, FramesAreClampedToTheAnimation) {
  Actor* hero = LoadedSpriteActor();
  // 99 is past the last frame, so the frame is clamped to 9 and animpos to match.
  hero->SetAnimationFrame(99);
  EXPECT_EQ(hero->GetSprite()->Frame(), 9);
  EXPECT_DOUBLE_EQ(hero->Vars()->animpos, 9);
  // The wrapped value of -4 ends at frame 0, not at the last frame.
  hero->SetAnimationFrame(unsigned(-4));
  EXPECT_EQ(hero->GetSprite()->Frame(), 0);
  EXPECT_DOUBLE_EQ(hero->Vars()->animpos, 0);
}

TEST_F(ActorMotionTest, AFrameListKeepsTheFrameAsAPositionInTheList) {
  Actor* hero = LoadedSpriteActor();
  // The new sequence walks "stand" through frames 3, 5 and 7 and becomes current at list position
  // 0, i.e. frame 3.
  hero->AddSequence(tvkString("walk"), tvkString("stand"), "3;5;7;", 0);
  EXPECT_EQ(hero->GetSprite()->Frame(), 3);
  EXPECT_EQ(hero->Vars()->animindex, 1);
  hero->SetAnimation(tvkString("stand"), false);
  hero->SetAnimationFrame(2);
  // With true the list position 2 carries over, giving the third listed frame, 7; with false below
  // it restarts at 3.
  hero->SetAnimation(tvkString("walk"), true);
  EXPECT_EQ(hero->GetSprite()->Frame(), 7);
  hero->SetAnimation(tvkString("walk"), false);
  EXPECT_EQ(hero->GetSprite()->Frame(), 3);
  EXPECT_FALSE(hero->SetAnimation(tvkString("missing"), false));
  EXPECT_EQ(std::string(hero->currentAnimation.GetCharBuf()), "walk");
  // Resetting puts every sequence back to no current position, -1.
  ResetAllSequences();
  EXPECT_EQ(hero->FindSequence(tvkString("walk"))->GetCurrentIndex(), -1);
  hero->RemoveSequence(tvkString("walk"));
  EXPECT_EQ(hero->FindSequence(tvkString("walk")), nullptr);
  EXPECT_EQ(hero->GetAnimationCount(), 1);
}

TEST_F(ActorMotionTest, AnimationStates) {
  Actor* hero = Running("hero");
  // Expected direction and step count per state: 7, not a named state, acts as stopped, and 3 acts
  // as forward.
  struct {
    int state;
    int forward;
    int steps;
  } cases[] = {{Actor::kBackward, 0, -1}, {Actor::kStopped, 0, 0}, {7, 0, 0},
               {Actor::kForward, 1, -1}, {3, 1, -1}};
  for (const auto& c : cases) {
    hero->SetAnimationState(c.state);
    EXPECT_EQ(hero->animationForward, c.forward) << c.state;
    EXPECT_EQ(hero->animationSteps, c.steps) << c.state;
  }
}

}  // namespace
