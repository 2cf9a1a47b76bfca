// Actor placement, the view test, deferred actions and appearance.
#include <gtest/gtest.h>

#include "actors/SlowCanvas.h"
#include "actors/ViewPlacement.h"
#include "actors/stAction.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrSprite.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

uint32_t OpaqueRed(int, int) { return 0xffff0000u; }

class ActorPlacement : public ActorTestFixture {
 protected:
  // A running 20 x 20 filled rectangle and the view of the default game.
  void MakeViewAndBox() {
    view = Make("view", kActorView);
    view->Activate();
    box = Running("box");
    box->GetSlowCanvas()->Resize(20, 20);
    controller->gameMode = 1;
    controller->DeliverActorMessages();
  }
  void TearDown() override {
    controller->gameMode = 0;
    ActorTestFixture::TearDown();
  }
  Actor* view = nullptr;
  Actor* box = nullptr;
};

TEST_F(ActorPlacement, SetPositionToTheSamePlaceDoesNoWork) {
  Actor* actor = Make("box");
  actor->SetPosition(12, 34, false);
  EXPECT_EQ(actor->Vars()->x, 12);
  EXPECT_EQ(actor->Vars()->xscreen, 160 + 12);  // the root's origin is the screen centre
  stage->RedrawList(0).Clear();
  Actor::movedFlag = 0;
  actor->SetPosition(12, 34, false);
  EXPECT_EQ(Actor::movedFlag, 0);
  EXPECT_EQ(stage->RedrawList(0).Count(), 0);
  actor->SetPosition(13, 34, false);
  EXPECT_EQ(Actor::movedFlag, 1);
  EXPECT_GT(stage->RedrawList(0).Count(), 0);
}

TEST_F(ActorPlacement, ScreenPositionGoesThroughTheParent) {
  Actor* parent = Make("parent");
  parent->SetPosition(10, 10, false);
  Actor* child = Make("child", kActorFilledRect, parent);
  child->SetScreenPosition(200, 150);
  EXPECT_DOUBLE_EQ(child->Vars()->x, 200 - 160 - 10);
  EXPECT_DOUBLE_EQ(child->Vars()->y, 150 - 120 - 10);
  EXPECT_DOUBLE_EQ(child->Vars()->xscreen, 200);
}

// The view covers the screen (0..319, 0..239); with the margin of 20 an
// actor is in view while its rectangle touches (-20..339, -20..259).
TEST_F(ActorPlacement, TheViewTestCountsTheMarginExactly) {
  MakeViewAndBox();
  struct Case {
    int screenLeft;
    bool inView;
  } cases[] = {{-39, true}, {-40, false}, {339, true}, {340, false}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenLeft);
    box->AddRegion(reinterpret_cast<RegionLoad*>(0x1000));  // keeps it alive when out
    box->SetPosition(c.screenLeft - 160, 0, false);
    box->UpdateViewVisibility();
    EXPECT_EQ(box->IsInView(), c.inView);
    EXPECT_FALSE(box->IsDestroyRequested());
  }
}

// The view hangs below a carrier that moves between the view tests of a
// frame (no recompute walk clears the marks in between): every test sees
// the view where the carrier last put it, and the view is placed anew once
// per move, not once per test. The box covers screen x 100..119; the view,
// 320 wide with a margin of 20, covers x - 20 .. x + 339 for the carrier at
// screen x: it meets the box for -239 <= x <= 139.
TEST_F(ActorPlacement, TheViewTestFollowsEveryMoveOfTheViewsCarrier) {
  Actor* carrier = Running("carrier");
  view = Make("view", kActorView, carrier);
  view->Activate();
  view->SetPosition(0, 0, false);
  box = Running("box");
  box->GetSlowCanvas()->Resize(20, 20);
  box->AddRegion(reinterpret_cast<RegionLoad*>(0x1000));  // keeps it alive when out
  box->SetPosition(100 - 160, 0, false);
  controller->gameMode = 1;
  controller->DeliverActorMessages();
  struct Case {
    int carrierScreenLeft;
    bool inView;
  } cases[] = {{0, true}, {140, false}, {139, true}, {-240, false}, {-239, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carrierScreenLeft);
    carrier->SetPosition(c.carrierScreenLeft - 160, 0, false);
    EXPECT_TRUE(ViewPlacement::Refresh(view->GetImage()));
    for (int test = 0; test < 3; ++test) {
      box->UpdateViewVisibility();
      EXPECT_EQ(box->IsInView(), c.inView);
    }
    EXPECT_FALSE(ViewPlacement::Refresh(view->GetImage()));
  }
}

TEST_F(ActorPlacement, AnActorOfNoRegionLeavingTheViewIsDestroyed) {
  MakeViewAndBox();
  box->SetPosition(-40 - 160, 0, false);
  box->UpdateViewVisibility();
  EXPECT_TRUE(box->IsDestroyRequested());
  EXPECT_TRUE(controller->IsValidActor(box));  // only at the next delivery
  controller->DeliverActorMessages();
  EXPECT_FALSE(controller->IsValidActor(box));
}

TEST_F(ActorPlacement, AnActorOfARegionOutOfViewStays) {
  MakeViewAndBox();
  box->AddRegion(reinterpret_cast<RegionLoad*>(0x1000));
  box->SetPosition(-400, 0, false);
  box->UpdateViewVisibility();
  controller->DeliverActorMessages();
  EXPECT_TRUE(controller->IsValidActor(box));
  EXPECT_FALSE(box->IsInView());
  // Without an out-of-view Action the actor stays active.
  EXPECT_TRUE(box->IsActive());
}

TEST_F(ActorPlacement, OnlyTheDestroyMarkerPairRequestsDestruction) {
  Actor* a = Running("a");
  Actor* b = Running("b");
  Actor::RequestDestroy(a, b, kMessageRemoveCollisionActor, kMessageRemoveCollisionActor);
  EXPECT_FALSE(b->IsDestroyRequested());
  Actor::RequestDestroy(a, b, kMessageDestroyActor, 0);
  EXPECT_FALSE(b->IsDestroyRequested());
  controller->DeliverActorMessages();
  EXPECT_TRUE(controller->IsValidActor(b));
  Actor::RequestDestroy(a, b, kMessageDestroyActor, kMessageDestroyActor);
  EXPECT_TRUE(b->IsDestroyRequested());
  controller->DeliverActorMessages();
  EXPECT_FALSE(controller->IsValidActor(b));
}

TEST_F(ActorPlacement, SavedPositionIsRestored) {
  Actor* actor = Make("box");
  actor->SetPosition(5, 6, false);
  actor->Vars()->pathxpos = 3;
  actor->SavePositionVars();
  actor->SetPosition(50, 60, false);
  actor->Vars()->pathxpos = 9;
  actor->RestorePreviousPosition();
  EXPECT_EQ(actor->Vars()->x, 5);
  EXPECT_EQ(actor->Vars()->y, 6);
  EXPECT_EQ(actor->Vars()->pathxpos, 3);
}

// Two deferred actions of one event with frames {3} and {5}: at frame 3
// the first runs and the second goes with it.
TEST_F(ActorPlacement, DeferredActionsOfOneEventGoTogether) {
  Actor* actor = Make("box");
  stAction first, second, other;
  first.executionType = second.executionType = other.executionType = stAction::kRunDeferred;
  first.frameCount = second.frameCount = other.frameCount = 1;
  first.frames[0] = 3;
  second.frames[0] = 5;
  other.frames[0] = 7;
  first.stamp = second.stamp = 40;
  other.stamp = 41;
  actor->AddPendingAction(&first);
  actor->AddPendingAction(&second);
  actor->AddPendingAction(&other);
  EXPECT_EQ(actor->PendingActionCount(), 3);
  actor->Vars()->animpos = 5;
  actor->RunPendingActions();  // frame 5: second runs, first goes with it
  EXPECT_EQ(actor->PendingActionCount(), 1);
  actor->Vars()->animpos = 3;
  actor->RunPendingActions();
  EXPECT_EQ(actor->PendingActionCount(), 1);
  stAction dropper;
  dropper.executionType = stAction::kRunDeferred;
  dropper.dropPending = 1;
  dropper.stamp = 42;
  actor->AddPendingAction(&dropper);
  EXPECT_EQ(actor->PendingActionCount(), 1);  // the earlier one went
}

TEST_F(ActorPlacement, DeferredActionsWaitForTheirAnimation) {
  Actor* actor = Make("box");
  stAction pending;
  pending.executionType = stAction::kRunDeferred;
  pending.frameCount = 1;
  pending.frames[0] = 2;
  strcpy(pending.frameAnimation, "walk");
  actor->AddPendingAction(&pending);
  actor->Vars()->animpos = 2;
  actor->currentAnimation = tvkString("run");
  actor->RunPendingActions();
  EXPECT_EQ(actor->PendingActionCount(), 1);
  actor->currentAnimation = tvkString("walk");
  actor->RunPendingActions();
  EXPECT_EQ(actor->PendingActionCount(), 0);
}

TEST_F(ActorPlacement, TransparencyIsClamped) {
  struct Case {
    double asked, stored;
    int alpha;
  } cases[] = {{1.5, 1.0, 0}, {-1.0, 0.0, 255}, {0.5, 0.5, 127}, {0.0, 0.0, 255}};
  Actor* actor = Make("box");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    actor->SetTransparency(c.asked);
    EXPECT_EQ(actor->Vars()->transp, c.stored);
    EXPECT_EQ(actor->GetImage()->LocalTint().Alpha(), c.alpha);
    EXPECT_NEAR(actor->GetTransparency(), (255 - c.alpha) / 255.0, 1e-12);
  }
}

TEST_F(ActorPlacement, ColourIsClampedAndKeepsTheAlpha) {
  Actor* actor = Make("box");
  actor->SetTransparency(0.5);
  actor->SetColor(300, -5, 128);
  EXPECT_EQ(actor->Vars()->r, 255);
  EXPECT_EQ(actor->Vars()->g, 0);
  EXPECT_EQ(actor->Vars()->b, 128);
  const KrTint& tint = actor->GetImage()->LocalTint();
  EXPECT_EQ(tint.multiply.red, 255);
  EXPECT_EQ(tint.multiply.green, 0);
  EXPECT_EQ(tint.multiply.blue, 128);
  EXPECT_EQ(tint.Alpha(), 127);
}

TEST_F(ActorPlacement, SizeFollowsEachKindsRule) {
  ASSERT_TRUE(VaultSprite(stage, "hero", {{6, 4}}, OpaqueRed));
  Actor* hero = Make("hero", kActorSprite);
  // No sprite yet: the shared null image, whose rectangle is (-1, -1, 0, 0).
  EXPECT_EQ(hero->GetWidth(), 2);
  EXPECT_EQ(hero->GetArea(), 0);
  ASSERT_TRUE(ShowOwnAnimation(hero, "stand"));
  EXPECT_EQ(hero->GetWidth(), 6);
  EXPECT_EQ(hero->GetHeight(), 4);
  EXPECT_EQ(hero->GetArea(), 24);

  Actor* board = Make("board", kActorCanvas, nullptr, -1, false, 30, 12);
  board->SetScale(2.0);
  EXPECT_EQ(board->GetWidth(), 30);  // the canvas's own size, whatever the scale
  EXPECT_EQ(board->GetHeight(), 12);
  EXPECT_EQ(board->GetArea(), 360);

  Actor* rect = Make("rect", kActorRegionRect);
  EXPECT_EQ(rect->GetWidth(), 200);
  rect->GetSlowCanvas()->Resize(40, 10);  // the height is below the minimum
  EXPECT_EQ(rect->GetWidth(), 40);
  EXPECT_EQ(rect->GetHeight(), 200);
  EXPECT_EQ(rect->Vars()->width, 40);
  EXPECT_EQ(rect->GetArea(), 40 * 200);

  Actor* view = Make("view", kActorView);
  EXPECT_EQ(view->GetWidth(), 320);
  EXPECT_EQ(view->GetHeight(), 240);
  EXPECT_EQ(view->GetArea(), 0);
}

// A game file may leave the depth counter at the end of the 32-bit range.
// Outside play a new top-level sprite advances the counter, then takes 30000
// plus it as its depth: both stop at the end of the range.
TEST_F(ActorPlacement, DepthCounterAtTheEndOfTheRangeStopsThere) {
  ASSERT_TRUE(VaultSprite(stage, "hero", {{6, 4}}, OpaqueRed));
  const struct {
    int32_t counter, depth, counterAfter;
  } cases[] = {
      {INT32_MAX - 30002, INT32_MAX - 1, INT32_MAX - 30001},
      {INT32_MAX - 100, INT32_MAX, INT32_MAX - 99},
      {INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    ActorDepthCounter = c.counter;
    Actor* hero = Make("hero", kActorSprite);
    ASSERT_TRUE(ShowOwnAnimation(hero, "stand"));
    ASSERT_NE(hero->GetSprite(), nullptr);
    EXPECT_EQ(hero->GetSprite()->Depth(), c.depth);
    EXPECT_EQ(ActorDepthCounter, c.counterAfter);
  }
}

// A frame offset may be any 32-bit value. The engine places a frame at its
// place without offset plus the offset, wrapping round the 32-bit range: a
// frame can then begin just below INT32_MAX and end just above INT32_MIN,
// across the end of the range in either direction. The actor's size is
// still its frame's.
TEST_F(ActorPlacement, AFrameOffsetAtTheEndsOfTheRangeKeepsTheFramesSize) {
  ASSERT_TRUE(VaultSprite(stage, "probe", {{6, 4}}, OpaqueRed));
  Actor* probe = Make("probe", kActorSprite);
  ASSERT_TRUE(ShowOwnAnimation(probe, "stand"));
  // Where a frame of no offset begins on the screen.
  KrBounds at;
  probe->GetImage()->ComputeBounds(&at, 0);
  // The offset that puts an edge at a given place, round the 32-bit range.
  auto offsetTo = [](int64_t edge, int64_t from) { return int32_t(uint32_t(uint64_t(edge - from))); };
  const int64_t x = at.xmin, y = at.ymin;
  const struct {
    int32_t x, y;
  } offsets[] = {
      {INT32_MIN, INT32_MIN},
      {INT32_MAX, INT32_MAX},
      // Left edge at INT32_MAX - 2: the 6 columns cross the end of the range.
      {offsetTo(INT32_MAX - 2, x), offsetTo(0, y)},
      // Top edge at INT32_MAX - 1: the 4 rows cross it.
      {offsetTo(0, x), offsetTo(INT32_MAX - 1, y)},
      // Both edges at INT32_MAX: the first column and row are the last of the
      // range, the rest lie past it.
      {offsetTo(INT32_MAX, x), offsetTo(INT32_MAX, y)},
      // Both edges at INT32_MIN: the frame begins at the start of the range.
      {offsetTo(INT32_MIN, x), offsetTo(INT32_MIN, y)},
  };
  int made = 0;
  for (const auto& offset : offsets) {
    SCOPED_TRACE(std::to_string(offset.x) + ", " + std::to_string(offset.y));
    std::string name = "far" + std::to_string(made++);
    ASSERT_TRUE(VaultSprite(stage, name.c_str(), {{6, 4}}, OpaqueRed, offset.x, offset.y));
    Actor* far = Make(name.c_str(), kActorSprite);
    ASSERT_TRUE(ShowOwnAnimation(far, "stand"));
    EXPECT_EQ(far->GetWidth(), 6);
    EXPECT_EQ(far->GetHeight(), 4);
  }
}

TEST_F(ActorPlacement, ImageSizeChangesOnlyCanvasesAndRectangles) {
  Actor* board = Make("board", kActorCanvas, nullptr, -1, false, 10, 10);
  board->SetImageSize(30, 20);
  EXPECT_EQ(board->GetWidth(), 30);
  EXPECT_EQ(board->Vars()->width, 30);
  EXPECT_EQ(board->Vars()->height, 20);
  EXPECT_EQ(board->GetCanvasResource()->Width(), 30);
  Actor* rect = Make("rect", kActorFilledRect);
  rect->SetImageSize(40, 50);
  EXPECT_EQ(rect->GetWidth(), 40);
  EXPECT_EQ(rect->GetHeight(), 50);
  Actor* view = Make("view", kActorView);
  view->SetImageSize(40, 50);
  EXPECT_EQ(view->GetWidth(), 320);
}

TEST_F(ActorPlacement, CursorsByKind) {
  Actor* region = Make("region", kActorRegionRect);
  Actor* button = Make("button", kActorFilledRect);
  Actor* plain = Make("plain", kActorEditorCanvas);
  EXPECT_EQ(region->GetCursor(), &region->cursor);
  EXPECT_EQ(button->GetCursor(), &button->cursor);
  EXPECT_EQ(button->GetCursor()->framesAcross, 1);
  EXPECT_EQ(plain->GetCursor(), nullptr);
  controller->gameMode = 1;
  EXPECT_EQ(region->GetCursor(), nullptr);
  plain->SetCursor(tvkString("hand.bmp"), 2, 1, 3, 4);
  EXPECT_EQ(plain->GetCursor(), &plain->cursor);
  EXPECT_EQ(plain->cursor.animate, 1);
}

TEST_F(ActorPlacement, RegionActorsAreShownAndHiddenTogether) {
  Actor* region = Make("region", kActorRegionRect);
  Actor* button = Make("button", kActorFilledRect);
  Actor* played = Make("played", kActorFilledRect);
  Actor* board = Make("board", kActorCanvas);
  region->loadedActor = button->loadedActor = board->loadedActor = 1;
  ToggleShowRegionActors();
  EXPECT_EQ(region->GetImage()->Visible(), 1);
  ToggleShowRegionActors();
  EXPECT_EQ(region->GetImage()->Visible(), 0);
  EXPECT_EQ(button->GetImage()->Visible(), 0);
  EXPECT_EQ(played->GetImage()->Visible(), 1);  // not loaded
  EXPECT_EQ(board->GetImage()->Visible(), 1);   // not a rectangle
  ToggleShowRegionActors();
  EXPECT_EQ(button->GetImage()->Visible(), 1);
}

TEST_F(ActorPlacement, RectangleColourOnlyForRectangles) {
  Actor* rect = Make("rect", kActorRegionRect);
  Actor* view = Make("view", kActorView);
  rect->SetRectangleColor(1, 2, 3);
  view->SetRectangleColor(1, 2, 3);
  EXPECT_EQ(rect->rectColorB, 3);
  EXPECT_EQ(view->rectColorB, 255);
}

}  // namespace
