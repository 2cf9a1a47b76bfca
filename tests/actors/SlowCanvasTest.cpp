// The picture-less actor visual: bounds, edge and area hit tests, sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/SlowCanvas.h"
#include "foundation/ImageFiles.h"
#include "platform/tvkLog.h"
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

// The game data's images as the background's source: a 3 x 1 picture of
// 24 bits, 0xRRGGBB (0xF80000, 0x00FC00, 0x123456), under "backdrop".
std::vector<std::string> gLookedUp;

SDL_Surface* BackdropImage(const char* name) {
  gLookedUp.push_back(name);
  if (std::string(name) != "backdrop") return nullptr;
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!image) return nullptr;
  const uint8_t bytes[9] = {0x00, 0x00, 0xF8, 0x00, 0xFC, 0x00, 0x56, 0x34, 0x12};  // b, g, r
  SDL_LockSurface(image);
  memcpy(image->pixels, bytes, sizeof bytes);
  SDL_UnlockSurface(image);
  return image;
}

class SlowCanvasBackgroundTest : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    gLookedUp.clear();
    InstallGameDataImageLookup(BackdropImage);
  }
  void TearDown() override {
    InstallGameDataImageLookup(nullptr);
    ActorTestFixture::TearDown();
  }
};

// On a 5-6-5 display: 0xF80000 -> 0xF800, 0x00FC00 -> 0x07E0, 0x123456 ->
// (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3 = 2 << 11 | 13 << 5 | 10
// = 0x11AA.
TEST_F(SlowCanvasBackgroundTest, TheBackgroundIsKeptInTheDisplayFormat) {
  ASSERT_TRUE(SDL_SetVideoMode(kScreenWidth, kScreenHeight, 16, SDL_SWSURFACE));
  Actor* canvas = Make("slate", kActorEditorCanvas);
  SlowCanvas* visual = canvas->GetSlowCanvas();
  EXPECT_EQ(visual->Background(), nullptr);
  ASSERT_TRUE(visual->SetBackground("backdrop"));
  SDL_Surface* background = visual->Background();
  ASSERT_TRUE(background);
  EXPECT_EQ(gLookedUp, std::vector<std::string>{"backdrop"});
  ASSERT_EQ(background->format->BitsPerPixel, 16);
  ASSERT_EQ(background->w, 3);
  ASSERT_EQ(background->h, 1);
  SDL_LockSurface(background);
  const uint16_t* row = static_cast<const uint16_t*>(background->pixels);
  EXPECT_EQ(row[0], 0xF800);
  EXPECT_EQ(row[1], 0x07E0);
  EXPECT_EQ(row[2], 0x11AA);
  SDL_UnlockSurface(background);

  // A picture that cannot be found replaces the old one with none (the
  // sanitizer build sees the old one freed), and says so once.
  tvkLogCapture log;
  EXPECT_FALSE(visual->SetBackground("nowhere.png"));
  EXPECT_EQ(visual->Background(), nullptr);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_NE(log.Entries()[0].text.find("nowhere.png"), std::string::npos);
  // Set again and left to the destructor to free.
  EXPECT_TRUE(visual->SetBackground("backdrop"));
}

// Without a display there is no display format: no background, logged.
TEST_F(SlowCanvasBackgroundTest, WithoutADisplayNoBackgroundIsKept) {
  Actor* canvas = Make("slate", kActorEditorCanvas);
  tvkLogCapture log;
  EXPECT_FALSE(canvas->GetSlowCanvas()->SetBackground("backdrop"));
  EXPECT_EQ(canvas->GetSlowCanvas()->Background(), nullptr);
  EXPECT_EQ(log.Entries().size(), 1u);
}

}  // namespace
