// Create Actor in a standalone game whose template was never loaded: the
// actor loaded from the game data for the purpose goes into play itself,
// shown although its record keeps it hidden at the start; a second Create
// Actor of the name then copies it.
#include <gtest/gtest.h>

#include <vector>

#include "actors/ActionExecutors.h"
#include "actors/RegionLoad.h"
#include "sprite/KrImage.h"
#include "tests/fixture/ActorVisualWriter.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

class StandaloneCreateActor : public GameStreamFixture {
 protected:
  // A standalone game in play whose only region lies far from the view, so
  // nothing loads by itself: "bullet" (a 6 x 4 canvas hidden at the start,
  // depth 7) exists only in the game data.
  void Play() {
    fixture::GameSpec game;
    fixture::ActorRecordSpec bullet;
    bullet.name = "bullet";
    bullet.kind = kActorCanvas;
    bullet.width = 6;
    bullet.height = 4;
    bullet.canvasPixels = fixture::CanvasPixelsRecord(6, 4, std::vector<uint32_t>(24, 0xFFFF0000u));
    bullet.originX = 3;
    bullet.originY = 5;
    bullet.createAtStart = 0;
    bullet.depth = 7;
    game.actors.push_back(bullet);
    fixture::RegionSpec far;
    far.x = 5000;
    game.regions.push_back(far);
    ASSERT_TRUE(Load(game)) << SdlError();
    controller->standalone = 1;
    Make("view", kActorView);
    ASSERT_TRUE(controller->SetGameMode(true)) << SdlError();
    RegionLoad::UpdateView();
  }

  size_t CountOf(const char* name) {
    GlSList<Actor*>* list = ActorsByName().Find(name);
    return list ? size_t(list->Count()) : 0;
  }
};

TEST_F(StandaloneCreateActor, ANeverLoadedTemplateGoesIntoPlayItselfThenServesAsTemplate) {
  Play();
  ASSERT_EQ(CountOf("bullet"), 0u) << "nothing loads the bullet before it is created";
  Actor* first = ExecCreateActor("bullet", "", "", "", 40, 50, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CountOf("bullet"), 1u) << "no template is left behind beside the new actor";
  EXPECT_TRUE(first->loadedActor) << "the actor of the game data itself";
  EXPECT_TRUE(first->IsRunning());
  EXPECT_EQ(first->GetImage()->Visible(0), 1) << "shown although its record starts it hidden";
  EXPECT_DOUBLE_EQ(first->Vars()->x, 40);
  EXPECT_DOUBLE_EQ(first->Vars()->y, 50);
  EXPECT_EQ(first->GetWidth(), 6);

  Actor* second = ExecCreateActor("bullet", "", "", "", 60, 70, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(second->loadedActor);
  EXPECT_EQ(CountOf("bullet"), 2u);
  EXPECT_TRUE(controller->IsValidActor(first));
  EXPECT_DOUBLE_EQ(first->Vars()->x, 40) << "the template stays where it was";
  EXPECT_DOUBLE_EQ(second->Vars()->x, 60);
  EXPECT_EQ(second->depth, 7u);
}

}  // namespace
