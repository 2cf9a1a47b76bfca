// Play copies of loaded actors, copy trees, and re-parenting that keeps the
// screen position under scaled parents.
#include <gtest/gtest.h>

#include "actors/Actor.h"
#include "actors/Path.h"
#include "foundation/tvkRWops.h"
#include "game/stActorState.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

// Template makes loaded actors to copy from. The static helpers find actors of a name through
// ActorsByName, and the Screen helpers read composite positions.
class ActorCopies : public ActorTestFixture {
 protected:
  // A loaded actor (a template) of a name and clone index under parent.
  Actor* Template(const char* name, int cloneIndex, Actor* parent = nullptr) {
    // A filled 24 x 16 rectangle with the given clone index; setting loadedActor below is what
    // makes it a template.
    Actor* actor = Make(name, kActorFilledRect, parent, cloneIndex, false, 24, 16);
    actor->loadedActor = 1;
    return actor;
  }

  static int CountOf(const char* name) {
    GlSList<Actor*>* list = ActorsByName().Find(name);
    // A name with no list counts as zero actors.
    return list ? list->Count() : 0;
  }
  // The actor of a name other than `not`, or null.
  static Actor* OtherOf(const char* name, Actor* not_) {
    GlSList<Actor*>* list = ActorsByName().Find(name);
    GlSListIterator<Actor*> it(list);
    // Returns the first listed actor that is not not_; with two actors of a name this is the other
    // one.
    for (it.Begin(); !it.Done(); it.Next())
      if (it.Current() != not_) return it.Current();
    return nullptr;
  }

  int ScreenX(Actor* actor) {
    // The composite is recomputed from the root first, so a position set since the last
    // calculation is seen.
    actor->GetImage()->CalcCompositeFromRoot(0);
    return actor->GetImage()->CompositePlacement(0).x.ToInt();
  }
  int ScreenY(Actor* actor) {
    actor->GetImage()->CalcCompositeFromRoot(0);
    return actor->GetImage()->CompositePlacement(0).y.ToInt();
  }
};

TEST_F(ActorCopies, ACopyOfACopyIsNamedFromTheTemplate) {
  Actor* ball = Template("ball", 3);
  // The copy keeps the template's clone index 3 rather than taking a new one, so its clone name is
  // ball.3, and a copy of the copy is named the same.
  Actor* copy = ball->CreateClone(true);
  ASSERT_TRUE(copy);
  ASSERT_NE(copy, ball);
  EXPECT_EQ(CloneNameOf(copy), "ball.3");
  EXPECT_EQ(copy->GetCloneIndex(), 3);
  EXPECT_STREQ(copy->GetNameText(), "ball");
  Actor* copyOfCopy = copy->CreateClone(false);
  ASSERT_TRUE(copyOfCopy);
  EXPECT_EQ(CloneNameOf(copyOfCopy), "ball.3");
  EXPECT_STREQ(copyOfCopy->Vars()->clonename, "ball.3");
  EXPECT_STREQ(copyOfCopy->GetNameText(), "ball");
  EXPECT_TRUE(copy->IsRunning());
  EXPECT_TRUE(copyOfCopy->IsRunning());
  // Both copies run; neither is a loaded template.
  EXPECT_FALSE(copyOfCopy->IsLoaded());
}

TEST_F(ActorCopies, ACopyTakesTheTemplatesPlaceAndLooks) {
  Actor* rect = Template("rect", 0);
  rect->SetImageSize(24, 16);
  ASSERT_EQ(rect->GetWidth(), 24);
  rect->SetPosition(40, 25, false);
  rect->depth = 7;
  rect->transparency = 0.5;
  rect->color = 0x00102030;  // red 0x10, green 0x20, blue 0x30
  rect->expectedSenders = 4;
  rect->designFlag = 1;
  Path path(tvkString("p"), 2, 10);
  // One Path object serves both axes, and the copy must point at that same object.
  rect->xPath = rect->yPath = &path;
  Actor* copy = rect->CreateClone(true);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetKind(), kActorFilledRect);
  EXPECT_EQ(copy->Vars()->x, 40.0);
  EXPECT_EQ(copy->Vars()->y, 25.0);
  EXPECT_EQ(copy->originX, 40);
  EXPECT_EQ(copy->originY, 25);
  EXPECT_EQ(copy->GetWidth(), 24);
  EXPECT_EQ(copy->GetHeight(), 16);
  EXPECT_EQ(copy->GetImage()->Depth(), 7);
  // The tolerance of 1/255 allows one step of an 8-bit transparency.
  EXPECT_NEAR(copy->GetTransparency(), 0.5, 1.0 / 255);
  // The copy's r, g and b are bytes 2, 1 and 0 of the packed color 0x00102030.
  EXPECT_EQ(copy->Vars()->r, 0x10);
  EXPECT_EQ(copy->Vars()->g, 0x20);
  EXPECT_EQ(copy->Vars()->b, 0x30);
  EXPECT_EQ(copy->color, 0x00102030u);
  EXPECT_EQ(copy->expectedSenders, 4);
  EXPECT_EQ(copy->designFlag, 1);
  EXPECT_EQ(copy->xPath, &path);
  EXPECT_EQ(copy->yPath, &path);
}

TEST_F(ActorCopies, ACopyGoesUnderTheParentOfItsTemplatesParentName) {
  Actor* holder = Running("holder");
  Actor* child = Template("child", 0, holder);
  Actor* copy = child->CreateClone(true);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetParent(), holder);
  // Two actors of the parent's name: the clone name picks the right one.
  Actor* second = Make("holder", kActorFilledRect, nullptr, 1);
  second->Activate();
  // Clone index 1 ties this child to holder.1, so its copy must go under second and not under the
  // first holder.
  Actor* secondChild = Template("child", 1, second);
  Actor* secondCopy = secondChild->CreateClone(true);
  ASSERT_TRUE(secondCopy);
  EXPECT_EQ(secondCopy->GetParent(), second);
}

TEST_F(ActorCopies, AStandaloneGamePlaysTheTemplateItself) {
  // In a standalone game CreateClone plays the template itself: it returns hero, now running and
  // no longer loaded.
  controller->standalone = 1;
  Actor* hero = Template("hero", 0);
  // Hidden first, so the check below shows that playing it makes the image visible.
  hero->GetImage()->SetVisible(0, -1);
  EXPECT_EQ(hero->CreateClone(false), hero);
  EXPECT_TRUE(hero->IsRunning());
  EXPECT_FALSE(hero->IsLoaded());
  EXPECT_TRUE(hero->IsImageVisible());
  controller->standalone = 0;
}

TEST_F(ActorCopies, ACopyTreeCopiesTheLoadedChildren) {
  Actor* top = Template("top", 0);
  top->createAtStart = 1;
  Actor* inner = Template("inner", 0, top);
  inner->createAtStart = 1;
  Actor* hidden = Template("hidden", 0, top);
  hidden->createAtStart = 0;
  // Only children with createAtStart set are copied. inner gains a second actor under the copy of
  // top, and hidden stays single with its image not shown.
  top->CreateCloneTree();
  EXPECT_EQ(CountOf("top"), 2);
  ASSERT_EQ(CountOf("inner"), 2);
  Actor* innerCopy = OtherOf("inner", inner);
  ASSERT_TRUE(innerCopy);
  EXPECT_TRUE(innerCopy->IsRunning());
  EXPECT_EQ(innerCopy->GetParent(), OtherOf("top", top));
  EXPECT_EQ(CountOf("hidden"), 1);
  EXPECT_FALSE(hidden->IsImageVisible());
}

TEST_F(ActorCopies, SetParentKeepsTheScreenPositionUnderScaledParents) {
  // Parent at (50, 60); the child at (70, 90), both under the root: 20 and
  // 30 away, which is 10 and 15 under a parent scaled 2, and 40 and 60 under
  // one scaled 0.5.
  struct { double scale; double x, y; } cases[] = {{2.0, 10, 15}, {0.5, 40, 60}};
  for (auto c : cases) {
    // A fresh parent and child on each pass, both under the root.
    Actor* parent = Running("scaled");
    parent->SetPosition(50, 60, false);
    parent->SetScale(c.scale);
    Actor* child = Running("mover");
    child->SetPosition(70, 90, false);
    int screenX = ScreenX(child), screenY = ScreenY(child);
    // SetParent gives 3 when moving under a parent and 1 when moving back to the root below; the
    // test pins both values.
    ASSERT_EQ(child->SetParent(parent), 3) << c.scale;
    EXPECT_DOUBLE_EQ(child->Vars()->x, c.x) << c.scale;
    EXPECT_DOUBLE_EQ(child->Vars()->y, c.y) << c.scale;
    // No implicit velocity: the previous block followed.
    EXPECT_DOUBLE_EQ(child->PreviousVars()->x, c.x) << c.scale;
    EXPECT_DOUBLE_EQ(child->PreviousVars()->y, c.y) << c.scale;
    // The origin follows the new local position, cut to int.
    EXPECT_EQ(child->originX, int(c.x));
    EXPECT_EQ(child->originY, int(c.y));
    EXPECT_EQ(ScreenX(child), screenX) << c.scale;
    EXPECT_EQ(ScreenY(child), screenY) << c.scale;
    // Back to the root in play: the same place on screen again.
    controller->gameMode = 1;
    // With gameMode 1 the move back to the root restores the world position 70, 90 found before
    // the first move.
    EXPECT_EQ(child->SetParent(nullptr), 1);
    controller->gameMode = 0;
    EXPECT_DOUBLE_EQ(child->Vars()->x, 70.0) << c.scale;
    EXPECT_DOUBLE_EQ(child->Vars()->y, 90.0) << c.scale;
    EXPECT_EQ(ScreenX(child), screenX) << c.scale;
    EXPECT_EQ(ScreenY(child), screenY) << c.scale;
  }
}

TEST_F(ActorCopies, LoadingByNameNeedsAStreamAndARecordAndKeepsTheStreamWhereItWas) {
  EXPECT_EQ(Actor::LoadActorByName("ball.0", false), nullptr);  // no game stream
  uint8_t data[64] = {};
  // A 64-byte stream read to position 7. Offset 40 lies inside it, and the offset given to far.0
  // lies beyond its end.
  controller->gameStream = tvkRWFromConstMem(data, int(sizeof data));
  tvkRWseek(controller->gameStream, 7, SEEK_SET);
  stActorState state;
  state.offset = 40;
  controller->actorStates.Add(tvkString("ball.0"), state);
  state.removed = 1;
  controller->actorStates.Add(tvkString("gone.0"), state);
  state.removed = 0;
  // An offset past the end of the stream, which reaches the logged "outside the game data" branch.
  state.offset = 0x90000000u;
  controller->actorStates.Add(tvkString("far.0"), state);

  EXPECT_EQ(Actor::LoadActorByName("nobody.0", false), nullptr);
  EXPECT_EQ(Actor::LoadActorByName("gone.0", false), nullptr);
  // Records are not read yet: the look-up finds the record and comes back
  // empty, with the stream where it was.
  EXPECT_EQ(Actor::LoadActorByName("ball.0", false), nullptr);
  // A removed record gives null with either flag.
  EXPECT_EQ(Actor::LoadActorByName("gone.0", true), nullptr);
  EXPECT_EQ(tvkRWtell(controller->gameStream), 7);
  tvkLogCapture log;
  EXPECT_EQ(Actor::LoadActorByName("far.0", false), nullptr);
  EXPECT_TRUE(log.Contains("ACTOR", "outside the game data"));
  EXPECT_EQ(tvkRWtell(controller->gameStream), 7);
  // Closed and cleared, so the controller is not left holding this test's stream.
  tvkRWclose(controller->gameStream);
  controller->gameStream = nullptr;
}

}  // namespace
