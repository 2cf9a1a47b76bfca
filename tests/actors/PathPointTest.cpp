// Path points: chains, their deletion, dragging that rewrites the path, and
// which points take the mouse.
#include "actors/PathPoint.h"

#include <gtest/gtest.h>

#include "actors/Path.h"
#include "sprite/KrImage.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

class PathPoints : public ActorTestFixture {
 protected:
  // A three-point path along x: (0, 0), (30, 0), (60, 0) at frames 0, 10, 20.
  void SetUp() override {
    ActorTestFixture::SetUp();
    path = new Path(tvkString("drawn"), 3, 20);
    path->AddPoint(0, 0, 1);
    path->AddPoint(30, 0, 1);
    path->AddPoint(60, 0, 1);
    chainsBefore = PathPoint::ChainCount();
  }
  void TearDown() override {
    ActorTestFixture::TearDown();
    delete path;
  }
  PathPoint* Chain(bool draggable = true) {
    first = new PathPoint(100, 50, nullptr, draggable, path, 0);
    second = first->AddNext(30, 0, draggable, path, 1);
    third = second->AddNext(60, 0, draggable, path, 2);
    return first;
  }
  bool Alive(Actor* actor) { return controller->IsValidActor(actor); }

  Path* path = nullptr;
  int chainsBefore = 0;
  PathPoint* first = nullptr;
  PathPoint* second = nullptr;
  PathPoint* third = nullptr;
};

TEST_F(PathPoints, AChainHangsUnderItsFirstPoint) {
  Chain();
  EXPECT_EQ(PathPoint::ChainCount(), chainsBefore + 1);
  EXPECT_EQ(first->GetParent(), root);
  EXPECT_EQ(second->GetParent(), first);
  EXPECT_EQ(third->GetParent(), first);
  EXPECT_EQ(third->GetFirst(), first);
  EXPECT_EQ(second->CountPoints(), 3);
  EXPECT_EQ(first->GetImage()->Depth(), int(PathPoint::kFirstPointDepth));
  EXPECT_STREQ(third->GetNameText(), "PathPoint");
  EXPECT_NEAR(third->GetTransparency(), 0.2, 1.0 / 255);
  // Keys are relative to the start: the third point sits 60 right of it.
  third->GetImage()->CalcCompositeFromRoot(0);
  first->GetImage()->CalcCompositeFromRoot(0);
  EXPECT_EQ(third->GetImage()->CompositePlacement(0).x.ToInt() -
                first->GetImage()->CompositePlacement(0).x.ToInt(),
            60);
}

TEST_F(PathPoints, DeletingTheSecondPointDeletesTheThirdAndKeepsTheFirst) {
  Chain();
  delete second;
  EXPECT_FALSE(Alive(third));
  ASSERT_TRUE(Alive(first));
  EXPECT_EQ(first->GetNext(), nullptr);
  EXPECT_EQ(first->CountPoints(), 1);
  EXPECT_EQ(PathPoint::ChainCount(), chainsBefore + 1);
  delete first;  // no point is deleted twice (the sanitizer build checks)
  EXPECT_EQ(PathPoint::ChainCount(), chainsBefore);
}

TEST_F(PathPoints, UnlinkTakesOnePointOutAndRenumbersTheRest) {
  Chain();
  PathPoint* fourth = third->AddNext(90, 0, true, path, 3);
  third->Unlink();
  ASSERT_TRUE(Alive(fourth));
  EXPECT_EQ(second->GetNext(), fourth);
  EXPECT_EQ(fourth->GetPrevious(), second);
  EXPECT_EQ(fourth->GetIndex(), 2);
  EXPECT_EQ(first->CountPoints(), 3);
  first->Unlink();  // the first point stays
  EXPECT_TRUE(Alive(first));
  EXPECT_EQ(PathPoint::ChainCount(), chainsBefore + 1);
}

TEST_F(PathPoints, OnlyDraggablePointsTakeTheMouseAndShowTheHand) {
  Chain(false);
  EXPECT_FALSE(second->OnMouseButtonDown(1, 1, 1));
  EXPECT_EQ(second->GetCursor(), nullptr);
  PathPoint* loose = new PathPoint(0, 0, nullptr, true, path, 0);
  EXPECT_TRUE(loose->OnMouseButtonDown(1, 1, 1));
  stCursor* cursor = loose->GetCursor();
  ASSERT_TRUE(cursor);
  EXPECT_TRUE(cursor->imageName == "kefacursorMao.bmp");
  EXPECT_EQ(cursor->framesAcross, 1);
  EXPECT_EQ(cursor->framesDown, 1);
  EXPECT_EQ(cursor->hotSpotX, 7);
  EXPECT_EQ(cursor->hotSpotY, 0);
}

TEST_F(PathPoints, DraggingRewritesTheKeyOrTheOrigin) {
  Chain();
  // Not dragged: nothing changes.
  second->SetPosition(60, 80, false);
  second->OnMouseMove(0, 0);
  EXPECT_EQ(path->GetY(10), 0);
  // Dragged: key 1 becomes the point's position under the first point.
  controller->draggedActor = second;
  second->OnMouseMove(0, 0);
  const stEnvelopeKey& key = path->GetKeys()[1];
  EXPECT_EQ(key.value[0], 60.0);
  EXPECT_EQ(key.value[1], 80.0);
  // Re-timed: straight legs of 10 frames, (6, 8) a frame out (100 pixels)
  // and (0, -8) a frame back (80): key 1 at 20 * 100 / 180 = 11.1.
  EXPECT_EQ(path->GetKeyFrame(1), 11);
  // The first point moves the origin.
  controller->draggedActor = first;
  first->SetPosition(120, 70, false);
  first->OnMouseMove(0, 0);
  EXPECT_EQ(path->GetOriginX(), 120);
  EXPECT_EQ(path->GetOriginY(), 70);
  controller->draggedActor = nullptr;
}

}  // namespace
