// A test fixture with what actors need around them: SDL headless, a stage
// over a 320x240 32-bit software screen, a controller and the root actor.
// Actors left alive by a test are deleted (children first) in TearDown.
#ifndef TVK_TESTS_ACTORS_ACTORTESTFIXTURE_H
#define TVK_TESTS_ACTORS_ACTORTESTFIXTURE_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/Axis.h"
#include "game/GameControl.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"

// Actors made through Make or Running are not tracked here; TearDown finds them through the
// controller's live registry instead.
class ActorTestFixture : public ::testing::Test {
 protected:
  enum { kScreenWidth = 320, kScreenHeight = 240 };

  // Each ASSERT returns from SetUp early, so the fields after a failed step stay null. The stage
  // is built on the surface, and root is the axis actor that CreateAxis gives the controller.
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, kScreenWidth, kScreenHeight, 32, 0xFF0000,
                                   0xFF00, 0xFF, 0);
    ASSERT_TRUE(surface);
    stage = new KrStage(surface);
    tree = stage->Tree();
    controller = new GameControl;
    controller->CreateAxis();
    root = controller->axis;
    ASSERT_TRUE(root);
  }

  // Actors go first, while the controller and its registry still exist. The clone counters and
  // ActorDepthCounter are reset so the next test starts from zero.
  void TearDown() override {
    DeleteAllActors();
    controller->DeliverActorMessages();  // frees the queued messages
    controller->axis = nullptr;
    delete controller;
    delete stage;
    SDL_FreeSurface(surface);
    Actor::RemoveAllCloneCounters();
    ActorDepthCounter = 0;
    SDL_Quit();
  }

  // Deepest actors first, so that no deletion moves a child.
  void DeleteAllActors() {
    // Each pass copies the live registry again, because every deletion changes it. The loop ends
    // once the registry is empty.
    for (;;) {
      GlGrowArray<Actor*> live;
      GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller->registry.liveActors);
      for (it.Begin(); !it.Done(); it.Next()) live.PushBack(it.Key());
      if (live.Count() == 0) return;
      Actor* leaf = nullptr;
      // The first actor that no other live actor names as its parent is deleted. Example: root R
      // with child A, and A with child B, are deleted as B, then A, then R.
      for (int i = 0; i < live.Count() && !leaf; ++i) {
        bool hasChild = false;
        for (int j = 0; j < live.Count() && !hasChild; ++j)
          hasChild = live[j]->GetParent() == live[i];
        if (!hasChild) leaf = live[i];
      }
      // Clearing the axis keeps the controller from holding the root after it is deleted.
      if (leaf == root) controller->axis = nullptr;
      delete leaf;
    }
  }

  Actor* Make(const char* name, int kind = kActorFilledRect, Actor* parent = nullptr,
              int cloneIndex = -1, bool advance = false, int width = 20, int height = 10) {
    return new Actor(tvkString(name), parent, kind, width, height, false, nullptr, advance,
                     cloneIndex);
  }

  // Make's actor is activated before it is returned; Make alone leaves it inactive.
  Actor* Running(const char* name, int kind = kActorFilledRect, Actor* parent = nullptr) {
    Actor* actor = Make(name, kind, parent);
    actor->Activate();
    return actor;
  }

  // Returns null when no running actor has this key; FindInactive does the same for inactive ones.
  Actor* FindRunning(const char* key) {
    Actor** entry = controller->registry.runningActors.Find(key);
    return entry ? *entry : nullptr;
  }
  Actor* FindInactive(const char* key) {
    Actor** entry = controller->registry.inactiveActors.Find(key);
    return entry ? *entry : nullptr;
  }
  // The actors of a name, in list order.
  std::vector<Actor*> ListOf(const char* name) {
    std::vector<Actor*> out;
    GlSList<Actor*>* list = ActorsByName().Find(name);
    GlSListIterator<Actor*> it(list);
    for (it.Begin(); !it.Done(); it.Next()) out.push_back(it.Current());
    return out;
  }
  static std::string CloneNameOf(Actor* actor) { return actor->GetCloneNameText(); }

  SDL_Surface* surface = nullptr;
  KrStage* stage = nullptr;
  KrNodeTree* tree = nullptr;
  GameControl* controller = nullptr;
  Actor* root = nullptr;
};

#endif
