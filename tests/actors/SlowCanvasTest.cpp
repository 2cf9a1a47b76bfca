// The picture-less actor visual: bounds, edge and area hit tests, sizes.
#include <gtest/gtest.h>

#include "actors/SlowCanvas.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

class SlowCanvasTest : public ActorTestFixture {
 protected:
  // A 100 x 60 rectangle actor with its top-left corner at screen (50, 40).
  Actor* Rectangle(int kind) {
    Actor* actor = Make("rect", kind);
    actor->GetSlowCanvas()->Resize(100, 60);
    actor->SetPosition(50 - 160, 40 - 120, false);
    actor->GetImage()->CalcCompositeFromRoot(0);
    return actor;
  }
  static bool Hits(Actor* actor, int x, int y) {
    return actor->GetImage()->HitTest(x, y, 0, nullptr, 0);
  }
};

TEST_F(SlowCanvasTest, BoundsFollowPlacementAndSize) {
  Actor* actor = Rectangle(kActorFilledRect);
  const KrBounds& b = actor->GetImage()->Bounds();
  EXPECT_EQ(b.xmin, 50);
  EXPECT_EQ(b.ymin, 40);
  EXPECT_EQ(b.xmax, 149);
  EXPECT_EQ(b.ymax, 99);
}

// Kind 4 is hit within 3 pixels of its edges, kind 5 anywhere inside.
TEST_F(SlowCanvasTest, OutlinesAreHitNearTheirEdgesOnly) {
  Actor* outline = Rectangle(kActorRegionRect);
  Actor* filled = Rectangle(kActorFilledRect);
  struct Case {
    int x, y;
    bool outlineHit, filledHit;
  } cases[] = {
      {50, 40, true, true},    // corner
      {53, 70, true, true},    // 3 inside the left edge
      {54, 70, false, true},   // 4 inside
      {100, 70, false, true},  // the middle
      {146, 70, true, true},   // 3 inside the right edge
      {150, 70, true, false},  // one past the right edge counts for outlines
      {100, 100, true, false}, // one below the bottom edge
      {47, 70, true, false},   // the tolerance reaches outside too
      {46, 70, false, false},
      {100, 36, false, false}, // 4 above the top edge
      {200, 70, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(Hits(outline, c.x, c.y), c.outlineHit);
    EXPECT_EQ(Hits(filled, c.x, c.y), c.filledHit);
  }
}

TEST_F(SlowCanvasTest, HiddenOrTransparentVisualsAreNotHit) {
  Actor* filled = Rectangle(kActorFilledRect);
  filled->SetVisibility(0);
  EXPECT_FALSE(Hits(filled, 100, 70));
  filled->SetVisibility(1);
  filled->SetTransparency(1.0);
  filled->GetImage()->CalcCompositeFromRoot(0);
  EXPECT_FALSE(Hits(filled, 100, 70));
  filled->SetTransparency(0.0);
  filled->GetImage()->CalcCompositeFromRoot(0);
  EXPECT_TRUE(Hits(filled, 100, 70));
}

// A width below the minimum keeps the old left edge and width but the valid
// height and top still apply.
TEST_F(SlowCanvasTest, ARefusedDimensionKeepsItsSizeAndCoordinate) {
  Actor* rect = Make("rect", kActorRegionRect);
  SlowCanvas* visual = rect->GetSlowCanvas();
  visual->Reshape(5, 6, 40, 30);
  visual->Reshape(100, 200, 10, 25);
  EXPECT_EQ(visual->X(), 5);
  EXPECT_EQ(visual->Y(), 200);
  EXPECT_EQ(visual->Width(), 40);
  EXPECT_EQ(visual->Height(), 25);
  EXPECT_EQ(rect->width, 40);
  EXPECT_EQ(rect->Vars()->height, 25);
}

}  // namespace
