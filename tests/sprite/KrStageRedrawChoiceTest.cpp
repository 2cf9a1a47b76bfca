// The stage paints either the dirty rectangles or, when that costs more,
// the whole window: the pixels after each frame must equal a full redraw of
// the same scene, with few and with many moving nodes.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "tests/sprite/SceneTestNodes.h"

namespace {

std::vector<uint8_t> Pixels(SDL_Surface* s) {
  std::vector<uint8_t> out;
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    out.insert(out.end(), row, row + s->w * s->format->BytesPerPixel);
  }
  return out;
}

class RedrawChoiceTest : public ::testing::TestWithParam<int> {};

TEST_P(RedrawChoiceTest, EveryFrameEqualsAFullRedrawOfTheSameScene) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x7E0, 0x1F, 0);
  SDL_Surface* reference = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xF800, 0x7E0, 0x1F, 0);
  KrStage* stage = new KrStage(screen);
  const int count = GetParam();
  // Seeding with the node count makes each run repeat the same start positions and moves, so a
  // failing frame can be reproduced.
  std::mt19937 rng(count);
  // The ranges keep each block's top-left corner on the 320×240 surface, and each step moves it by
  // at most 3 in either direction (zero is possible).
  std::uniform_int_distribution<int> px(0, 300), py(0, 220), step(-3, 3);
  std::vector<TestBlock*> nodes;
  for (int i = 0; i < count; ++i) {
    // The sizes cycle through 12–18 by 10–14 and the colours vary with i, so neighbouring blocks
    // differ and overlaps show.
    TestBlock* block = new TestBlock(12 + i % 7, 10 + i % 5, KrColor::Make(200, uint8_t(i * 37), 40),
                                     KrColor::Make(40, 200, uint8_t(i * 11)));
    block->SetPosition(FixedPoint(px(rng)), FixedPoint(py(rng)));
    // Depth i gives each block its own stacking place, so the draw order of overlapping blocks is
    // fixed.
    block->SetDepth(i);
    stage->Tree()->Insert(0, block);
    nodes.push_back(block);
  }
  stage->Draw();
  for (int frame = 0; frame < 12; ++frame) {
    for (size_t i = 0; i < nodes.size(); ++i) {
      // The blocks that stay put change from frame to frame, so each frame mixes moved and unmoved
      // blocks.
      if ((i + frame) % 3 == 0) continue;  // some stay where they are
      nodes[i]->SetPosition(nodes[i]->LocalPlacement().x + FixedPoint(step(rng)),
                            nodes[i]->LocalPlacement().y + FixedPoint(step(rng)));
    }
    stage->Draw();
    std::vector<uint8_t> incremental = Pixels(screen);
    // Queuing the whole screen makes the second Draw a full redraw over the same unchanged scene,
    // and its pixels are the reference the incremental frame must match.
    stage->InvalidateRect(stage->ScreenBounds(), 0);
    stage->Draw();
    ASSERT_EQ(incremental, Pixels(screen)) << count << " nodes, frame " << frame;
  }
  delete stage;
  SDL_FreeSurface(reference);
  SDL_FreeSurface(screen);
  SDL_Quit();
}

// With 3 blocks the dirty area is small. With 400 blocks it covers much of the screen, so both
// ways of painting are exercised.
INSTANTIATE_TEST_SUITE_P(FewAndManyNodes, RedrawChoiceTest, ::testing::Values(3, 40, 400));

}  // namespace
