// Actors of every visual kind drawn through the real stage onto the dummy
// video driver's screen: each shows its pixels where it was placed, and the
// picture-less kinds show none.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/SlowCanvas.h"
#include "game/GameControl.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrImage.h"
#include "sprite/KrStage.h"
#include "tests/actors/ActorSpriteSupport.h"

namespace {

uint32_t OpaqueRed(int, int) { return 0xffff0000u; }

class ActorDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    ASSERT_TRUE(screen);
    SDL_FillRect(screen, nullptr, 0);
    stage = new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
  }
  void TearDown() override {
    for (Actor* actor : made) delete actor;
    Actor* axis = controller->axis;
    controller->axis = nullptr;
    delete axis;
    controller->DeliverActorMessages();  // frees the queued messages
    delete controller;
    delete stage;
    Actor::RemoveAllCloneCounters();
    ActorDepthCounter = 0;
    SDL_Quit();
  }
  Actor* Make(const char* name, int kind, int width = 0, int height = 0) {
    Actor* actor = new Actor(tvkString(name), nullptr, kind, width, height, false, nullptr, false, -1);
    made.push_back(actor);
    return actor;
  }
  // Places the actor with its top-left corner at a screen point.
  static void PlaceAt(Actor* actor, int screenX, int screenY) {
    actor->SetPosition(screenX - 160, screenY - 120, false);
  }
  uint32_t Pixel(int x, int y) {
    return static_cast<uint32_t*>(screen->pixels)[y * (screen->pitch / 4) + x] & 0xffffff;
  }
  // Every pixel of the rectangle is colour, and the ring around it is not.
  void ExpectBlock(int left, int top, int width, int height, uint32_t colour) {
    for (int y = top - 1; y <= top + height; ++y)
      for (int x = left - 1; x <= left + width; ++x) {
        bool inside = x >= left && x < left + width && y >= top && y < top + height;
        ASSERT_EQ(Pixel(x, y) == colour, inside) << "at " << x << ", " << y << std::hex << " " << Pixel(x, y);
      }
  }
  int CountNonBlack() {
    int count = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) count += Pixel(x, y) != 0;
    return count;
  }

  SDL_Surface* screen = nullptr;
  KrStage* stage = nullptr;
  GameControl* controller = nullptr;
  std::vector<Actor*> made;
};

TEST_F(ActorDrawing, ASpriteActorShowsItsFrameWhereItStands) {
  ASSERT_TRUE(VaultSprite(stage, "hero", {{6, 4}}, OpaqueRed));
  Actor* hero = Make("hero", kActorSprite);
  ASSERT_TRUE(ShowOwnAnimation(hero, "stand"));
  PlaceAt(hero, 10, 12);
  stage->Draw();
  ExpectBlock(10, 12, 6, 4, 0xff0000);
  // Moved: drawn at the new place, gone from the old.
  PlaceAt(hero, 40, 30);
  stage->Draw();
  ExpectBlock(40, 30, 6, 4, 0xff0000);
  EXPECT_EQ(CountNonBlack(), 24);
}

TEST_F(ActorDrawing, ACanvasActorShowsItsPixelsWhereItStands) {
  Actor* board = Make("board", kActorCanvas, 8, 5);
  KrCanvasResource* resource = board->GetCanvasResource();
  ASSERT_TRUE(resource);
  KrColor* pixels = resource->Bitmap().Pixels();
  for (int i = 0; i < 8 * 5; ++i) pixels[i].FromU32(0xff00ff00u);
  resource->MarkPixelsChanged();
  PlaceAt(board, 100, 50);
  stage->Draw();
  ExpectBlock(100, 50, 8, 5, 0x00ff00);
  EXPECT_EQ(CountNonBlack(), 40);
}

TEST_F(ActorDrawing, TransparencyAndColourReachTheScreen) {
  Actor* board = Make("board", kActorCanvas, 4, 4);
  KrColor* pixels = board->GetCanvasResource()->Bitmap().Pixels();
  for (int i = 0; i < 16; ++i) pixels[i].FromU32(0xffffffffu);
  board->GetCanvasResource()->MarkPixelsChanged();
  PlaceAt(board, 20, 20);
  board->SetColor(255, 0, 0);
  stage->Draw();
  // White through a red-only tint: green and blue gone, red kept (the
  // blitter's multiply may round 255 down by one).
  for (int y = 20; y < 24; ++y)
    for (int x = 20; x < 24; ++x) {
      EXPECT_EQ(Pixel(x, y) & 0x00ffff, 0u);
      EXPECT_GE(Pixel(x, y) >> 16, 0xfeu);
    }
  EXPECT_EQ(CountNonBlack(), 16);
  board->SetTransparency(1.0);
  stage->Draw();
  EXPECT_EQ(CountNonBlack(), 0);
}

// The view and the rectangle kinds have bounds where they stand but draw
// nothing in the player.
TEST_F(ActorDrawing, PictureLessKindsDrawNothingButHaveTheirBounds) {
  struct Case {
    int kind;
    int left, top;
  } cases[] = {{kActorView, 0, 0}, {kActorEditorCanvas, 30, 40},
               {kActorRegionRect, 60, 70}, {kActorFilledRect, 90, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Actor* actor = Make(c.kind == kActorView ? "view" : "thing", c.kind);
    if (c.kind != kActorView) PlaceAt(actor, c.left, c.top);
    stage->Draw();
    const KrBounds& bounds = actor->GetImage()->Bounds();
    EXPECT_EQ(bounds.xmin, c.left);
    EXPECT_EQ(bounds.ymin, c.top);
    EXPECT_EQ(bounds.xmax - bounds.xmin + 1, actor->GetWidth());
    EXPECT_EQ(CountNonBlack(), 0);
  }
}

}  // namespace
