// Actor construction, destruction, clone names and counters, parents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actors/ActorEdit.h"
#include "actors/ActorServices.h"
#include "actors/SlowCanvas.h"
#include "platform/tvkLog.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrResourceVault.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

class ActorLifecycle : public ActorTestFixture {};

TEST_F(ActorLifecycle, CloneNamesCountFromZeroOutsidePlay) {
  Actor* first = Make("ship");
  Actor* second = Make("ship");
  Actor* other = Make("rock");
  EXPECT_EQ(CloneNameOf(first), "ship.0");
  EXPECT_EQ(CloneNameOf(second), "ship.1");
  EXPECT_EQ(CloneNameOf(other), "rock.0");
  EXPECT_STREQ(first->Vars()->clonename, "ship.0");
  EXPECT_STREQ(second->Vars()->name, "ship");
  EXPECT_EQ(second->Vars()->cloneindex, 1);
  EXPECT_EQ(Actor::CloneCounterOf("ship"), 1);
}

TEST_F(ActorLifecycle, InPlayOnlyAnAdvancingConstructorMovesTheCounter) {
  controller->gameMode = 1;
  Actor* plain = Make("ship");
  Actor* advanced = Make("ship", kActorFilledRect, nullptr, -1, true);
  Actor* chosen = Make("ship", kActorFilledRect, nullptr, 7);
  EXPECT_EQ(plain->GetCloneIndex(), 0);
  EXPECT_EQ(advanced->GetCloneIndex(), 0);  // an absent counter starts at 0
  EXPECT_EQ(chosen->GetCloneIndex(), 7);
  EXPECT_EQ(Actor::CloneCounterOf("ship"), 7);
  controller->gameMode = 0;
}

// Deleting the highest clone lowers the counter to the highest clone still
// counted (running actors in play); deleting the last removes it.
TEST_F(ActorLifecycle, DeletingClonesLowersTheCounter) {
  controller->gameMode = 1;
  Actor* a = Make("ship", kActorFilledRect, nullptr, 0);
  Actor* b = Make("ship", kActorFilledRect, nullptr, 1);
  Actor* c = Make("ship", kActorFilledRect, nullptr, 2);
  a->Activate();
  b->Activate();
  c->Activate();
  EXPECT_EQ(Actor::CloneCounterOf("ship"), 2);
  delete c;
  EXPECT_EQ(Actor::CloneCounterOf("ship"), 1);
  delete a;
  EXPECT_EQ(Actor::CloneCounterOf("ship"), 1);
  delete b;
  EXPECT_EQ(Actor::CloneCounterOf("ship"), -1);
  controller->gameMode = 0;
}

// The lowest clone index no actor of the name holds, worked out from the
// name's list itself.
int LowestUnheldIndex(const std::vector<Actor*>& actors) {
  std::set<int> held;
  for (Actor* actor : actors) held.insert(actor->GetCloneIndex());
  int lowest = 0;
  while (held.count(lowest)) ++lowest;
  return lowest;
}

// Once a name's counter is at the largest index, every new clone takes the
// lowest index nobody holds: first 0, 1, 2, ... after a clone at the
// largest index, then the holes deletions and index changes leave, lowest
// first. Choosing looks at a few filings per clone, not at every actor of
// the name (a walk of the name's list looks at about count * count / 2,
// 80,000 at 400).
TEST_F(ActorLifecycle, ClonesPastTheLargestIndexTakeTheLowestFreeIndex) {
  constexpr int kClones = 400;
  controller->gameMode = 1;
  Actor* top = Make("ship", kActorFilledRect, nullptr, INT32_MAX);
  top->Activate();  // keeps the counter at the largest index through deletions
  ASSERT_EQ(Actor::CloneCounterOf("ship"), INT32_MAX);
  std::vector<Actor*> clones;
  uint64_t before = Actor::FreeCloneIndexLooks();
  for (int i = 0; i < kClones; ++i) {
    clones.push_back(Make("ship", kActorFilledRect, nullptr, -1, true));
    ASSERT_EQ(clones.back()->GetCloneIndex(), i);
  }
  uint64_t looks = Actor::FreeCloneIndexLooks() - before;
  EXPECT_LE(looks, uint64_t(4 * kClones)) << "actors looked at: " << looks;

  // Holes: deleted clones, a clone given another index, clones sharing an
  // index; each new clone is checked against the list.
  delete clones[7];
  delete clones[3];
  clones[5]->SetCloneIndex(kClones + 50);
  Make("ship", kActorFilledRect, nullptr, 3);  // refills 3 before anyone asks
  Make("ship", kActorFilledRect, nullptr, 9);  // 9 held twice
  delete clones[9];                             // and once still
  const int expected[] = {5, 7, kClones, kClones + 1};
  for (int want : expected) {
    int oracle = LowestUnheldIndex(ListOf("ship"));
    ASSERT_EQ(oracle, want);  // the list agrees with the hand-worked order
    EXPECT_EQ(Make("ship", kActorFilledRect, nullptr, -1, true)->GetCloneIndex(), want);
  }
  controller->gameMode = 0;
}

TEST_F(ActorLifecycle, OutsidePlayOnlyLoadedActorsKeepTheCounter) {
  Actor* loaded = Make("ship");
  loaded->loadedActor = 1;
  Actor* plain = Make("ship");
  Actor* plain2 = Make("ship");
  EXPECT_EQ(Actor::CloneCounterOf("ship"), 2);
  delete plain2;
  EXPECT_EQ(Actor::CloneCounterOf("ship"), 0);  // only the loaded ship.0 counts
  delete plain;
  delete loaded;
  EXPECT_EQ(Actor::CloneCounterOf("ship"), -1);
}

TEST_F(ActorLifecycle, FreshBlockHoldsTheNotSetValues) {
  Actor* actor = Make("ship");
  const stActorVars* vars = actor->Vars();
  ASSERT_TRUE(vars);
  EXPECT_EQ(vars->animindex, -1);
  EXPECT_EQ(vars->angle, -1.12345);
  EXPECT_EQ(vars->textNumber, 1e-10);
  EXPECT_EQ(vars->r, 255.0);
  EXPECT_TRUE(script_memory().is_block(actor->VarsAddress()));
  EXPECT_TRUE(script_memory().is_block(actor->PreviousVarsAddress()));
}

TEST_F(ActorLifecycle, BlocksGoBackToScriptMemory) {
  uint32_t before = script_memory().live_blocks();
  Actor* actor = Make("ship");
  EXPECT_EQ(script_memory().live_blocks(), before + 2);
  delete actor;
  EXPECT_EQ(script_memory().live_blocks(), before);
}

TEST_F(ActorLifecycle, LongNamesAreCutToTheirFieldWithAWarning) {
  tvkLogCapture capture;
  std::string name(40, 'n');
  Actor* actor = Make(name.c_str());
  EXPECT_EQ(std::string(actor->GetNameText()), std::string(32, 'n'));
  EXPECT_EQ(strlen(actor->Vars()->name), 32u);
  EXPECT_EQ(CloneNameOf(actor), std::string(32, 'n') + ".0");
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "ACTOR"), 1u);
  // A clone name that cannot fit its 41 characters is cut, not overrun.
  Actor* far = Make(name.c_str(), kActorFilledRect, nullptr, 2000000000);
  EXPECT_EQ(strlen(far->Vars()->clonename), 41u);
  EXPECT_EQ(far->Vars()->cloneindex, 2000000000);
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "ACTOR"), 3u);
}

TEST_F(ActorLifecycle, ActorsWithoutParentHangUnderTheRoot) {
  Actor* actor = Make("ship");
  EXPECT_EQ(actor->GetParent(), root);
  EXPECT_EQ(actor->GetImage()->Parent(), root->GetImage());
  Actor* child = Make("gun", kActorFilledRect, actor);
  EXPECT_EQ(child->GetImage()->Parent(), actor->GetImage());
}

// In play, children of a deleted actor stay where they were on screen, now
// under the root.
TEST_F(ActorLifecycle, ChildrenMoveToTheRootWhenTheirParentGoes) {
  Actor* parent = Running("ship");
  parent->SetPosition(30, 40, false);
  Actor* child = Running("gun", kActorFilledRect, parent);
  child->SetPosition(5, 6, false);
  controller->gameMode = 1;
  child->GetImage()->CalcCompositeFromRoot(0);
  FixedPoint screenX = child->GetImage()->CompositePlacement().x;
  FixedPoint screenY = child->GetImage()->CompositePlacement().y;
  delete parent;
  EXPECT_EQ(child->GetParent(), root);
  EXPECT_EQ(child->GetImage()->Parent(), root->GetImage());
  child->GetImage()->CalcCompositeFromRoot(0);
  EXPECT_EQ(child->GetImage()->CompositePlacement().x, screenX);
  EXPECT_EQ(child->GetImage()->CompositePlacement().y, screenY);
  EXPECT_TRUE(tree->Contains(child->GetImage()));
  controller->gameMode = 0;
}

// A loaded actor under one that goes (a score under a ship) follows the
// view from then on, starting where it stood on screen; a play copy under
// it goes to the root, where it stays while the view moves.
TEST_F(ActorLifecycle, LoadedChildrenOfAGoneParentFollowTheView) {
  controller->gameMode = 1;
  Actor* view = Running("view", kActorView);
  ASSERT_EQ(controller->ViewActor(), view);
  view->SetPosition(-40, -30, false);
  Actor* ship = Running("ship");
  ship->SetPosition(30, 40, false);
  Actor* score = new ActorEdit(tvkString("score"), ship, false, kActorFilledRect, 20, 10);
  score->SetPosition(5, 6, false);
  Actor* gun = Running("gun", kActorFilledRect, ship);
  gun->SetPosition(7, 8, false);
  ASSERT_TRUE(score->IsLoaded());
  ASSERT_FALSE(gun->IsLoaded());
  auto screen = [](Actor* actor) {
    actor->GetImage()->CalcCompositeFromRoot(0);
    const KrPlacement& at = actor->GetImage()->CompositePlacement(0);
    return std::make_pair(at.x.ToDouble(), at.y.ToDouble());
  };
  const double kUnit = 1.0 / 2048;  // a fixed-point position's step
  const auto scoreOnScreen = screen(score), gunOnScreen = screen(gun);
  delete ship;
  EXPECT_EQ(score->GetParent(), view);
  EXPECT_EQ(score->GetImage()->Parent(), view->GetImage());
  EXPECT_EQ(screen(score), scoreOnScreen);
  // In the view's coordinates: the ship's place plus its own, less the view's.
  EXPECT_NEAR(score->Vars()->x, 30 + 5 - (-40), kUnit);
  EXPECT_NEAR(score->Vars()->y, 40 + 6 - (-30), kUnit);
  EXPECT_EQ(gun->GetParent(), root);
  EXPECT_EQ(gun->GetImage()->Parent(), root->GetImage());
  EXPECT_EQ(screen(gun), gunOnScreen);
  view->SetPosition(10, -5, false);  // 50 right, 25 down
  EXPECT_NEAR(screen(score).first, scoreOnScreen.first + 50, kUnit);
  EXPECT_NEAR(screen(score).second, scoreOnScreen.second + 25, kUnit);
  EXPECT_EQ(screen(gun), gunOnScreen);
  controller->gameMode = 0;
}

// Outside play too: a child must not keep a node that its parent's deletion
// destroys.
TEST_F(ActorLifecycle, ChildrenOutsidePlayKeepALiveNode) {
  Actor* parent = Make("ship");
  Actor* child = Make("gun", kActorFilledRect, parent);
  Actor* grandchild = Make("bolt", kActorFilledRect, child);
  delete parent;
  EXPECT_EQ(child->GetParent(), root);
  EXPECT_TRUE(tree->Contains(child->GetImage()));
  EXPECT_EQ(grandchild->GetParent(), child);
  EXPECT_EQ(grandchild->GetImage()->Parent(), child->GetImage());
}

TEST_F(ActorLifecycle, AParentCycleIsRefused) {
  Actor* a = Make("a");
  Actor* b = Make("b", kActorFilledRect, a);
  Actor* c = Make("c", kActorFilledRect, b);
  tvkLogCapture capture;
  EXPECT_EQ(a->SetParent(c), 2);
  EXPECT_EQ(a->SetParent(a), 2);
  EXPECT_EQ(a->GetParent(), root);
  EXPECT_EQ(capture.Count(TVK_LOG_WARNING, "ACTOR"), 2u);
  EXPECT_EQ(c->SetParent(b), 3);   // the same parent
  EXPECT_EQ(c->SetParent(a), 3);   // a real move
  EXPECT_EQ(c->GetParent(), a);
  EXPECT_EQ(c->GetImage()->Parent(), a->GetImage());
  EXPECT_EQ(b->SetParent(nullptr), 1);
  EXPECT_EQ(b->GetParent(), root);
}

TEST_F(ActorLifecycle, AncestorsFollowTheParentChain) {
  Actor* a = Make("a");
  Actor* b = Make("b", kActorFilledRect, a);
  Actor* c = Make("c");
  EXPECT_TRUE(a->IsAncestorOf(b));
  EXPECT_FALSE(c->IsAncestorOf(b));
  EXPECT_TRUE(b->IsAncestorOf(b));
  EXPECT_TRUE(root->IsAncestorOf(b));
  EXPECT_FALSE(b->IsAncestorOf(a));
}

TEST_F(ActorLifecycle, SetParentKeepsTheScreenPosition) {
  Actor* a = Make("a");
  a->SetPosition(50, 60, false);
  Actor* b = Make("b");
  b->SetPosition(70, 90, false);
  b->GetImage()->CalcCompositeFromRoot(0);
  FixedPoint x = b->GetImage()->CompositePlacement().x;
  ASSERT_EQ(b->SetParent(a), 3);
  EXPECT_DOUBLE_EQ(b->Vars()->x, 20);
  EXPECT_DOUBLE_EQ(b->Vars()->y, 30);
  EXPECT_DOUBLE_EQ(b->PreviousVars()->x, 20);
  b->GetImage()->CalcCompositeFromRoot(0);
  EXPECT_EQ(b->GetImage()->CompositePlacement().x, x);
}

TEST_F(ActorLifecycle, CanvasActorsShareTheirResourceUntilTheLastGoes) {
  Actor* first = Make("board", kActorCanvas, nullptr, -1, false, 8, 4);
  KrCanvasResource* resource = first->GetCanvasResource();
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->Width(), 8);
  EXPECT_EQ(resource->Bitmap().Pixels()[0].ToU32(), 0x01000000u);
  Actor* second = Make("board", kActorCanvas);
  EXPECT_EQ(second->GetCanvasResource(), resource);
  EXPECT_EQ(ActorServices::ResourceUses(resource), 2);
  EXPECT_EQ(first->Vars()->width, 8);
  EXPECT_EQ(first->rectColorB, 255);
  delete first;
  EXPECT_TRUE(stage->Vault()->Contains(resource));
  delete second;
  EXPECT_EQ(stage->Vault()->GetCanvas(tvkString("board")), nullptr);
}

TEST_F(ActorLifecycle, KindsGetTheirVisualsAndDepths) {
  struct Case {
    int kind;
    int depth;
    bool filled;
    int r, g, b;
  } cases[] = {
      {kActorView, Actor::kViewDepth, false, 255, 255, 255},
      {kActorRegionRect, Actor::kRectangleDepth, false, 0, 255, 0},
      {kActorFilledRect, Actor::kRectangleDepth, true, 0, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Actor* actor = Make("thing", c.kind);
    ASSERT_TRUE(actor->GetSlowCanvas());
    EXPECT_EQ(actor->GetImage()->Depth(), c.depth);
    EXPECT_EQ(actor->GetSlowCanvas()->IsFilled(), c.filled);
    EXPECT_EQ(actor->rectColorR, c.r);
    EXPECT_EQ(actor->rectColorG, c.g);
    EXPECT_EQ(actor->rectColorB, c.b);
    delete actor;
  }
}

TEST_F(ActorLifecycle, TheViewIsRecordedAndCentred) {
  Actor* view = Make("view", kActorView);
  EXPECT_EQ(controller->viewActor, view);
  EXPECT_TRUE(view->IsView());
  EXPECT_EQ(view->GetSlowCanvas()->Width(), 320);
  EXPECT_DOUBLE_EQ(view->Vars()->x, -160);
  EXPECT_DOUBLE_EQ(view->Vars()->y, -120);
  EXPECT_EQ(view->collisionEnabled, 0);
  delete view;
  EXPECT_EQ(controller->viewActor, nullptr);
}

TEST_F(ActorLifecycle, ActivationIndexesAndPostsTheActiveMarker) {
  Actor* actor = Make("ship");
  int queued = controller->registry.messageQueue.Count();
  actor->Activate();
  EXPECT_TRUE(actor->IsRunning());
  EXPECT_TRUE(actor->IsActive());
  EXPECT_EQ(FindRunning("ship"), actor);
  EXPECT_EQ(FindRunning("ship.0"), actor);
  EXPECT_EQ(FindInactive("ship"), nullptr);
  EXPECT_EQ(controller->registry.messageQueue.Count(), queued + 1);
  EXPECT_EQ(controller->registry.messageQueue.Back()->value1, kMessageAddActiveActor);
}

}  // namespace
