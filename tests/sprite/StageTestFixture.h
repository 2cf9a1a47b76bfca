// A test fixture that puts a stage on a 32-bit software screen of a chosen
// size, for the tests that build and walk scene trees.
#ifndef TVK_TESTS_SPRITE_STAGETESTFIXTURE_H
#define TVK_TESTS_SPRITE_STAGETESTFIXTURE_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <vector>

#include "sprite/KrImNode.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "tests/sprite/SceneTestNodes.h"

class StageTestFixture : public ::testing::Test {
 protected:
  StageTestFixture(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    surface = MakeSoftwareSurface(width_, height_, 32);
    ASSERT_TRUE(surface);
    stage = new KrStage(surface);
    tree = stage->Tree();
  }
  void TearDown() override {
    delete stage;
    SDL_FreeSurface(surface);
    SDL_Quit();
  }

  // The children of parent in sibling order.
  static std::vector<KrImNode*> Children(KrImNode* parent) {
    std::vector<KrImNode*> out;
    for (KrImNode* c = parent->FirstChild(); c; c = c->NextSibling())
      out.push_back(c);
    return out;
  }

  SDL_Surface* surface = 0;
  KrStage* stage = 0;
  KrNodeTree* tree = 0;

 private:
  int width_, height_;
};

#endif
