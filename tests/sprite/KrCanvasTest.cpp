// KrCanvas and KrBox image nodes: bounds from fractional positions, drawing
// by visibility, hit tests, clones and resource ownership.
#include <gtest/gtest.h>

#include <vector>

#include "sprite/KrBox.h"
#include "sprite/KrBoxResource.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"

#include <SDL/SDL.h>

namespace {

FixedPoint Fx(double v) { return FixedPoint::FromDouble(v); }
const uint32_t kBackground = 0x01020304u;

struct Screen {
  Screen() : pixels(32 * 24, kBackground) { EXPECT_TRUE(target.InitFromMemory(pixels.data(), 32, 24)); }
  bool Touched() const {
    for (uint32_t p : pixels)
      if (p != kBackground) return true;
    return false;
  }
  std::vector<uint32_t> pixels;
  KrDrawTarget target;
};

KrColor Opaque(uint32_t rgb) {
  KrColor c;
  c.FromU32(0xFF000000u | rgb);
  return c;
}

TEST(KrCanvasTest, BoundsRoundFractionalPositions) {
  KrCanvasResource resource(tvkString("r"), 4, 2, false);
  KrCanvas canvas(&resource, nullptr);
  canvas.SetPosition(Fx(10.5), Fx(3));
  canvas.CalcComposite(0);
  EXPECT_EQ(KrBounds(10, 3, 13, 4), canvas.Bounds());
  canvas.SetPosition(Fx(10.96875), Fx(0));
  canvas.CalcComposite(0);
  EXPECT_EQ(11, canvas.Bounds().xmin);
  canvas.SetPosition(Fx(10.96), Fx(0));  // below the 1/32 bias: stays at 10
  canvas.CalcComposite(0);
  EXPECT_EQ(10, canvas.Bounds().xmin);
  canvas.SetScale(Fx(2.5), Fx(0.5));
  canvas.SetPosition(Fx(1.25), Fx(2.75));
  canvas.CalcComposite(0);
  // xmax = round(1.25 + 10) - 1, ymax = round(2.75 + 1) - 1.
  EXPECT_EQ(KrBounds(1, 2, 10, 2), canvas.Bounds());
  KrBounds computed;
  canvas.ComputeBounds(&computed, 0);
  EXPECT_EQ(canvas.Bounds(), computed);
}

TEST(KrCanvasTest, CanvasDrawsOnlyWhenExactlyVisibleBoxAlways) {
  KrCanvasResource resource(tvkString("r"), 4, 2, false);
  KrCanvas canvas(&resource, nullptr);
  KrBox box(4, 2, Opaque(0x00FF00), 1);
  canvas.CalcComposite(0);
  box.CalcComposite(0);
  KrBounds clip(0, 0, 31, 23);
  for (int visible : {2, 1}) {
    canvas.SetVisible(visible);
    box.SetVisible(visible);
    Screen forCanvas, forBox;
    canvas.Draw(&forCanvas.target, clip, 0);
    box.Draw(&forBox.target, clip, 0);
    EXPECT_EQ(visible == 1, forCanvas.Touched()) << visible;
    EXPECT_TRUE(forBox.Touched()) << visible;
    EXPECT_EQ(visible == 1 ? 0xFF000000u : kBackground, forCanvas.pixels[0]);
    EXPECT_EQ(0xFF00FF00u, forBox.pixels[32 + 3]);
  }
  Screen outside;
  canvas.Draw(&outside.target, KrBounds(10, 10, 20, 20), 0);
  box.Draw(&outside.target, KrBounds(10, 10, 20, 20), 0);
  EXPECT_FALSE(outside.Touched());
}

TEST(KrCanvasTest, HitTestsFollowPixelsAndTheHitTestableFlag) {
  KrCanvasResource resource(tvkString("r"), 4, 4, true);
  resource.Bitmap().PixelAt(1, 1).alpha = 200;
  KrCanvas canvas(&resource, nullptr);
  canvas.SetPosition(Fx(10), Fx(10));
  canvas.CalcComposite(0);
  GlGrowArray<KrImage*> results;
  EXPECT_TRUE(canvas.HitTest(11, 11, 0, &results, 0));
  ASSERT_EQ(1, results.Count());
  EXPECT_EQ(&canvas, results[0]);
  EXPECT_FALSE(canvas.HitTest(12, 11, 0, &results, 0));
  EXPECT_FALSE(canvas.HitTest(30, 30, 0, nullptr, 0));
  canvas.SetHitTestable(false);
  EXPECT_FALSE(canvas.HitTest(11, 11, 0, nullptr, 0));
  canvas.SetHitTestable(true);
  canvas.SetVisible(0);
  EXPECT_FALSE(canvas.HitTest(11, 11, 0, nullptr, 0));

  KrBox box(10, 4, Opaque(0xFF0000), 0);
  box.SetPosition(Fx(5), Fx(5));
  box.CalcComposite(0);
  box.SetHitTestable(false);
  GlGrowArray<KrImage*> boxHits;
  EXPECT_TRUE(box.HitTest(5, 7, 0, &boxHits, 0));  // left line
  EXPECT_EQ(1, boxHits.Count());
  EXPECT_FALSE(box.HitTest(10, 7, 0, nullptr, 0));  // inside the outline
  EXPECT_TRUE(box.HitTest(10, 7, 1, nullptr, 0));   // whole area asked for
  EXPECT_FALSE(box.HitTest(4, 7, 1, nullptr, 0));   // outside the bounds
  KrTint faded;
  faded.SetAlpha(0);
  box.SetTint(faded);
  box.CalcComposite(0);
  EXPECT_FALSE(box.HitTest(5, 7, 1, nullptr, 0));
}

TEST(KrCanvasTest, ReshapeMovesAndResizes) {
  KrCanvasResource resource(tvkString("r"), 16, 16, false);
  KrCanvas canvas(&resource, nullptr);
  canvas.Reshape(3, 4, 20, 30);
  EXPECT_EQ(3, canvas.X());
  EXPECT_EQ(4, canvas.Y());
  EXPECT_EQ(20, canvas.GetWidth());
  EXPECT_EQ(30, canvas.GetHeight());
  canvas.Resize(25, 15);
  EXPECT_EQ(25, canvas.GetWidth());
  EXPECT_EQ(&resource, canvas.GetResource());
  EXPECT_EQ(&canvas, canvas.AsCanvas());
}

TEST(KrCanvasTest, BoxesOwnWhatTheyMake) {
  KrBoxResource shared(tvkString("shared"), 6, 3, nullptr, 0, 1);
  {
    KrBox shows(&shared);
    EXPECT_FALSE(shows.OwnsResource());
    EXPECT_EQ(&shared, shows.GetResource());
  }  // the shared resource survives (ASan would flag a double free below)
  EXPECT_EQ(6, shared.Width());

  KrBox box(7, 5, Opaque(0x123456), 2);
  EXPECT_TRUE(box.OwnsResource());
  EXPECT_EQ(tvkString("created"), box.BoxResource()->Name());
  KrImNode* copy = box.Clone();
  KrBox* copied = copy->AsBox();
  ASSERT_NE(nullptr, copied);
  EXPECT_NE(box.BoxResource(), copied->BoxResource());
  EXPECT_EQ(7, copied->BoxResource()->Width());
  EXPECT_EQ(5, copied->BoxResource()->Height());
  EXPECT_EQ(2, copied->BoxResource()->BoxKindValue());
  EXPECT_EQ(Opaque(0x123456), copied->BoxResource()->Colour(3));
  delete copy;

  KrBox replaced(&shared);
  replaced.SetSize(9, 4);
  EXPECT_TRUE(replaced.OwnsResource());
  EXPECT_EQ(tvkString("created by setsize"), replaced.BoxResource()->Name());
  EXPECT_EQ(9, replaced.BoxResource()->Width());
  EXPECT_EQ(1, replaced.BoxResource()->BoxKindValue());
  replaced.SetBoxKind(0);
  EXPECT_EQ(0, replaced.BoxResource()->BoxKindValue());
  EXPECT_EQ(4, replaced.BoxResource()->Height());
  replaced.SetBoxColour(Opaque(0xABCDEF));
  EXPECT_EQ(Opaque(0xABCDEF), replaced.BoxResource()->Colour(2));
  EXPECT_FALSE(replaced.BoxResource()->HasAlpha());
  EXPECT_EQ(6, shared.Width());
}

// A canvas and a box in a stage's tree over a 32-bit screen: drawn at their
// places through the dirty rectangles; the stage's vault owns the canvas
// resource and outlives the canvas.
TEST(KrCanvasSceneTest, StageDrawsCanvasesAndBoxes) {
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  SDL_Surface* screen = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
  ASSERT_NE(nullptr, screen) << SDL_GetError();
  KrStage* stage = new KrStage(screen);
  ASSERT_NE(nullptr, stage->Vault());
  KrCanvasResource* pixels = new KrCanvasResource(tvkString("actors/pic"), 3, 2, false);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pixels->Bitmap().PixelAt(x, y) = Opaque(0x0000FFu);
  stage->Vault()->Register(pixels);
  EXPECT_EQ(pixels, stage->Vault()->GetCanvas(tvkString("pic")));

  KrCanvas* canvas = new KrCanvas(pixels, nullptr);
  canvas->SetPosition(Fx(10), Fx(5));
  stage->Tree()->Insert(0, canvas);
  KrBox* box = new KrBox(4, 3, Opaque(0xFF0000), 1);
  box->SetPosition(Fx(30), Fx(20));
  stage->Tree()->Insert(0, box);
  stage->Draw();

  auto at = [&](int x, int y) {
    // The unused top byte of a 32-bit screen may hold anything.
    return static_cast<uint32_t*>(screen->pixels)[y * (screen->pitch / 4) + x] & 0x00FFFFFFu;
  };
  uint32_t blue = SDL_MapRGB(screen->format, 0, 0, 255);
  uint32_t red = SDL_MapRGB(screen->format, 255, 0, 0);
  EXPECT_EQ(blue, at(10, 5));
  EXPECT_EQ(blue, at(12, 6));
  EXPECT_NE(blue, at(13, 6));
  EXPECT_EQ(red, at(30, 20));
  EXPECT_EQ(red, at(33, 22));
  EXPECT_NE(red, at(34, 22));

  // Pixels drawn into the block show after MarkPixelsChanged.
  pixels->Bitmap().PixelAt(2, 1) = Opaque(0x00FF00u);
  pixels->MarkPixelsChanged();
  stage->Draw();
  EXPECT_EQ(SDL_MapRGB(screen->format, 0, 255, 0), at(12, 6));

  delete stage;  // tree first (the canvas detaches), then the vault
  SDL_Quit();
}

}  // namespace

// Canvases leave their shared resource in any order; marking changed pixels
// afterwards walks only live canvases (a stale entry is a use after free
// under the sanitizers).
TEST(KrCanvasTest, CanvasesLeaveASharedResourceInAnyOrder) {
  KrCanvasResource resource(tvkString("shared"), 4, 4, true);
  std::vector<KrCanvas*> canvases;
  for (int i = 0; i < 5; ++i) canvases.push_back(new KrCanvas(&resource, 0));
  EXPECT_EQ(resource.CanvasCount(), 5);
  for (int gone : {1, 4, 0}) {
    delete canvases[gone];
    canvases[gone] = nullptr;
  }
  EXPECT_EQ(resource.CanvasCount(), 2);
  resource.MarkPixelsChanged();
  for (KrCanvas* c : canvases) {
    if (c) {
      EXPECT_TRUE(c->IsInvalid(0, false));
    }
  }
  delete canvases[2];
  delete canvases[3];
  EXPECT_EQ(resource.CanvasCount(), 0);
}

// Clones share their name's block: in a frame where each of many clones
// draws into it, the canvases are marked once, not once per drawing (each
// of N drawings walked all N canvases). Each round changes the pixels, is
// drawn, and every canvas shows the round's colour, also one attached after
// the round's first change; the marks between two draws cost one walk of
// the canvases (the tree's change count moves once per canvas).
TEST(KrCanvasSceneTest, CanvasesOfASharedBlockShowEveryChangeAndAreMarkedOncePerDraw) {
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  SDL_Surface* screen = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
  ASSERT_NE(nullptr, screen) << SDL_GetError();
  KrStage* stage = new KrStage(screen);
  KrCanvasResource* block = new KrCanvasResource(tvkString("actors/pad"), 2, 2, false);
  stage->Vault()->Register(block);
  constexpr int kCanvases = 40;
  std::vector<KrCanvas*> canvases;
  auto attach = [&](int i) {
    KrCanvas* canvas = new KrCanvas(block, nullptr);
    canvas->SetPosition(Fx(3 * (i % 20)), Fx(3 * (i / 20)));
    stage->Tree()->Insert(0, canvas);
    canvases.push_back(canvas);
  };
  for (int i = 0; i < kCanvases; ++i) attach(i);
  stage->Draw();
  auto at = [&](int x, int y) {
    return static_cast<uint32_t*>(screen->pixels)[y * (screen->pitch / 4) + x] & 0x00FFFFFFu;
  };
  const uint32_t colours[] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    uint64_t before = KrImNode::TreeChanges();
    for (int draw = 0; draw < kCanvases; ++draw) {
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) block->Bitmap().PixelAt(x, y) = Opaque(colours[round]);
      block->MarkPixelsChanged();
      if (round == 2 && draw == 0) attach(kCanvases);  // a clone made between two drawings
    }
    // One walk of the canvases, and what inserting a canvas notes: a mark
    // per drawing of every canvas would be kCanvases squared (1,600).
    EXPECT_LE(KrImNode::TreeChanges() - before, uint64_t(3 * (kCanvases + 1)));
    stage->Draw();
    uint32_t expected = SDL_MapRGB(screen->format, (colours[round] >> 16) & 0xFF, (colours[round] >> 8) & 0xFF,
                                   colours[round] & 0xFF);
    for (size_t i = 0; i < canvases.size(); ++i) {
      int x = 3 * int(i % 20), y = 3 * int(i / 20);
      EXPECT_EQ(expected, at(x + 1, y + 1)) << "canvas " << i;
    }
  }
  delete stage;
  SDL_Quit();
}
