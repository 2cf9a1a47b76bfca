// Entering and leaving play, the game's screen resolution, restoring lost
// surfaces and the default region of a game without regions.
#include <gtest/gtest.h>

#include <string>

#include "actors/RegionLoad.h"
#include "actors/Sequence.h"
#include "actors/SlowCanvas.h"
#include "actors/stSequence.h"
#include "game/GameClock.h"
#include "foundation/WindowCaption.h"
#include "game/ScreenHooks.h"
#include "game/ScriptLoadHooks.h"
#include "script/ScriptEngine.h"
#include "sprite/KrStage.h"
#include "tests/game/GameStreamTestSupport.h"

namespace {

int screenOpens = 0;
int offeredWidth = 0;  // 0: the size asked for
bool refuseScreens = false;
std::string lastCaption;

SDL_Surface* CountingScreen(int width, int height, Uint32) {
  ++screenOpens;
  if (refuseScreens) return nullptr;
  if (offeredWidth) width = offeredWidth;
  return SDL_SetVideoMode(width, height, 0, SDL_SWSURFACE);
}

void RecordCaption(const char* title, const char*) { lastCaption = title ? title : ""; }

class GameMode : public GameStreamFixture {
 protected:
  void SetUp() override {
    GameStreamFixture::SetUp();
    screenOpens = 0;
    offeredWidth = 0;
    refuseScreens = false;
    lastCaption.clear();
    SetScreenHooks(ScreenHooks{CountingScreen});
    InstallCaptionHook(RecordCaption);
    ScriptLoadHooks scriptHooks = CurrentScriptLoadHooks();
    scriptHooks.playStarting = ClearScriptMessages;
    savedScriptHooks_ = SetScriptLoadHooks(scriptHooks);
  }
  void TearDown() override {
    refuseScreens = false;
    offeredWidth = 0;
    GameStreamFixture::TearDown();
    InstallCaptionHook(nullptr);
    SetScreenHooks(ScreenHooks{nullptr});
    SetScriptLoadHooks(savedScriptHooks_);
  }

  // A standalone game without regions of its own, with a view.
  void LoadStandalone(uint16_t width = 320, uint16_t height = 240) {
    fixture::GameSpec game = fixture::SmallGame(48);
    game.regions.clear();
    game.properties.width = width;
    game.properties.height = height;
    ASSERT_TRUE(Load(game)) << SdlError();
    controller->standalone = 1;
    view = Make("view", kActorView);
  }

  Actor* Running(const char* name) {
    Actor** found = controller->registry.runningActors.Find(tvkString(name));
    return found && reinterpret_cast<uintptr_t>(*found) >= kFirstActorAddress ? *found : nullptr;
  }

  Actor* view = nullptr;
  ScriptLoadHooks savedScriptHooks_ = {};
};

TEST_F(GameMode, EnteringTwiceRunsTheEnteringStepsOnce) {
  LoadStandalone(400, 300);
  ASSERT_TRUE(controller->SetGameMode(true)) << SdlError();
  EXPECT_TRUE(controller->InGameMode());
  EXPECT_EQ(screenOpens, 1);
  EXPECT_EQ(KrStage::Engine()->Screen()->w, 400);
  EXPECT_EQ(RegionLoad::RegionCount(), 1);
  EXPECT_EQ(controller->msPerFrame, 1000 / 25);
  EXPECT_EQ(lastCaption, "Small game");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 0);
  gFrameCounter = 9;
  ASSERT_TRUE(controller->SetGameMode(true));
  EXPECT_EQ(screenOpens, 1);
  EXPECT_EQ(gFrameCounter, 9u);
  EXPECT_EQ(RegionLoad::RegionCount(), 1);
}

// Every animation sequence starts again from before its first frame on
// entering play and on leaving it; entering also forgets the script messages
// of an earlier play (leaving keeps them for the editor to show).
TEST_F(GameMode, SwitchingRestartsSequencesAndEnteringClearsScriptMessages) {
  LoadStandalone();
  Sequence walk(1);
  stSequence* table = Actor::SequenceTableOf(tvkString("walker"));
  table->inOrder.PushBack(&walk);
  walk.SetCurrentIndex(2);
  GetScriptOutput().Append("Error line 3: earlier play\n");
  ASSERT_TRUE(controller->SetGameMode(true)) << SdlError();
  EXPECT_EQ(walk.GetCurrentIndex(), -1);
  EXPECT_EQ(GetScriptOutput().length, 0);
  walk.SetCurrentIndex(1);
  GetScriptOutput().Append("Error line 4: this play\n");
  ASSERT_TRUE(controller->SetGameMode(false));
  EXPECT_EQ(walk.GetCurrentIndex(), -1);
  EXPECT_EQ(std::string(GetScriptOutput().GetCharBuf()), "Error line 4: this play\n");
  ClearScriptMessages();
  table->inOrder.Remove(&walk);
}

TEST_F(GameMode, LeavingPlayResetsVolumesAndTheIdleRate) {
  LoadStandalone();
  ASSERT_TRUE(controller->audioOpen) << "the dummy audio driver opens";
  ASSERT_TRUE(controller->SetGameMode(true)) << SdlError();
  Mix_Volume(0, 10);
  Mix_Volume(controller->mixingChannels - 1, 20);
  Mix_VolumeMusic(5);
  ASSERT_TRUE(controller->SetGameMode(false));
  EXPECT_FALSE(controller->InGameMode());
  EXPECT_EQ(Mix_Volume(0, -1), 128);
  EXPECT_EQ(Mix_Volume(controller->mixingChannels - 1, -1), 128);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);
  EXPECT_EQ(controller->msPerFrame, 1000 / 120);
  EXPECT_EQ(RegionLoad::Default(), nullptr);
  // The cursor is not shown again.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 0);
}

TEST_F(GameMode, LeavingPlayDeletesRunningActorsAndRestoresRemovedStates) {
  LoadStandalone();
  ASSERT_TRUE(controller->SetGameMode(true)) << SdlError();
  RegionLoad::UpdateView();
  Actor* ball = Running("ball.0");
  ASSERT_NE(ball, nullptr);
  controller->MarkActorRemoved(tvkString("ball.1"));
  ASSERT_TRUE(controller->SetGameMode(false));
  EXPECT_FALSE(controller->IsValidActor(ball));
  EXPECT_NE(controller->GetActorStateOffset(tvkString("ball.1"), false), 0u);
}

TEST_F(GameMode, ScreenTheDeviceCannotGiveFailsWithTheResolutionMessage) {
  LoadStandalone(640, 480);
  refuseScreens = true;
  EXPECT_FALSE(controller->SetGameMode(true));
  EXPECT_EQ(SdlError(),
            "This game requires a screen resolution (640x480).\n"
            "Please, change the machine resolution or contact the game vendor.");
  EXPECT_TRUE(controller->InGameMode());  // stays marked as in play
}

// SDL replaced the screen surface with one of another size: the stage must
// follow it, not keep drawing to the surface SDL freed.
TEST_F(GameMode, FailedResolutionLeavesTheStageOnTheLiveScreen) {
  SDL_Surface* first = SDL_SetVideoMode(200, 100, 0, SDL_SWSURFACE);
  ASSERT_NE(first, nullptr);
  KrStage* engine = KrStage::Engine();
  KrBounds whole(0, 0, 199, 99);
  engine->Init(first, 1, &whole, nullptr);
  offeredWidth = 320;
  EXPECT_FALSE(controller->SetResolution(first, 640, 480, false));
  EXPECT_NE(SdlError().find("640x480"), std::string::npos);
  EXPECT_EQ(engine->Screen(), SDL_GetVideoSurface());
  EXPECT_EQ(engine->Screen()->w, 320);
  EXPECT_EQ(engine->ScreenBounds().Width(), 320);  // the stage knows the new pixels
  engine->Draw();  // draws to a live surface
  // No screen at all: the stage draws to memory instead.
  refuseScreens = true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  EXPECT_FALSE(controller->SetResolution(nullptr, 640, 480, false));
  EXPECT_NE(engine->Screen(), nullptr);
  engine->Draw();
}

// No screen of this system is wider or taller than 8192 pixels (SDL 1.2's
// 16-bit row length alone allows no more than 16383 at 32 bits a pixel, and
// no display comes near either). Such a game is refused with the resolution
// message before the device is asked for a screen, and its view takes no
// memory for that size.
TEST_F(GameMode, AScreenNoDisplayCanBeIsRefusedBeforeAnythingIsAllocated) {
  LoadStandalone(61504, 8734);
  ASSERT_NE(view->GetSlowCanvas(), nullptr);
  EXPECT_LT(view->GetSlowCanvas()->Width(), 61504);
  EXPECT_LT(view->GetSlowCanvas()->Height(), 8734);
  EXPECT_FALSE(controller->SetGameMode(true));
  EXPECT_EQ(screenOpens, 0);
  EXPECT_EQ(SdlError(),
            "This game requires a screen resolution (61504x8734).\n"
            "Please, change the machine resolution or contact the game vendor.");

  const struct {
    int width, height;
    bool possible;
  } cases[] = {{65535, 65535, false}, {16383, 16, false}, {8193, 16, false}, {16, 8193, false},
               {8192, 16, true},      {16, 8192, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    screenOpens = 0;
    SDL_ClearError();
    EXPECT_EQ(controller->SetResolution(nullptr, c.width, c.height, false), c.possible) << SdlError();
    EXPECT_EQ(screenOpens, c.possible ? 1 : 0);
    if (!c.possible) {
      EXPECT_NE(SdlError().find("resolution (" + std::to_string(c.width) + "x" + std::to_string(c.height) + ")"),
                std::string::npos);
    }
  }
}

TEST_F(GameMode, ResolutionAlreadySetIsLeftAlone) {
  ASSERT_TRUE(controller->SetResolution(nullptr, 320, 240, false));
  int opens = screenOpens;
  EXPECT_TRUE(controller->SetResolution(SDL_GetVideoSurface(), 320, 240, false));
  EXPECT_EQ(screenOpens, opens);
  controller->screenFlag = 1;  // a changed screen flag opens again
  EXPECT_TRUE(controller->SetResolution(SDL_GetVideoSurface(), 320, 240, false));
  EXPECT_EQ(screenOpens, opens + 1);
  controller->screenFlag = 0;
}

TEST_F(GameMode, LostSurfacesAreOpenedAgain) {
  ASSERT_TRUE(controller->SetResolution(nullptr, 300, 200, false));
  int opens = screenOpens;
  controller->RestoreVideoMode();  // nothing lost
  EXPECT_EQ(screenOpens, opens);
  SetSurfacesLost();
  controller->RestoreVideoMode();
  EXPECT_EQ(screenOpens, opens + 1);
  EXPECT_EQ(KrStage::Engine()->Screen(), SDL_GetVideoSurface());
  EXPECT_EQ(KrStage::Engine()->Screen()->w, 300);
}

// A game without regions: entering play makes the default region with
// every actor of the actor table, and the region step loads them all.
TEST_F(GameMode, DefaultRegionLoadsEveryActorOfAGameWithoutRegions) {
  LoadStandalone();
  ASSERT_TRUE(controller->SetGameMode(true)) << SdlError();
  RegionLoad* region = RegionLoad::Default();
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(RegionLoad::Current(), region);
  EXPECT_EQ(region->NameCount(), 3);  // ball.0, ball.1, wall.0; not the plain aliases
  EXPECT_EQ(Running("ball.0"), nullptr);
  for (int frame = 1; frame <= 2; ++frame) RegionLoad::UpdateView();
  for (const char* name : {"ball.0", "ball.1", "wall.0"}) {
    Actor* actor = Running(name);
    ASSERT_NE(actor, nullptr) << name;
    EXPECT_TRUE(region->Holds(actor)) << name;
  }
  EXPECT_EQ(Running("ball.1")->originX, 40);
}

TEST_F(GameMode, AudioOpensWhenNotOpenEvenWithTheStoredSettings) {
  controller->CloseAudio();
  ASSERT_FALSE(controller->audioOpen);
  controller->SetGameProperties(controller->width, controller->height, controller->frameRate, 0, 22050,
                                controller->stereo, controller->mixingChannels, 0, tvkString(), tvkString(), 0,
                                controller->backgroundColor, 1, 20, 1);
  EXPECT_TRUE(controller->audioOpen) << SDL_GetError();
}

}  // namespace

namespace {

// A game that is not standalone plays on copies of its loaded actors: the
// loaded ones hide in play and show again afterwards, and the regions
// collect the loaded actors inside them.
TEST_F(GameMode, GameThatIsNotStandalonePlaysOnCopies) {
  fixture::GameSpec game = fixture::SmallGame(48);
  game.regions.clear();
  fixture::ActorRecordSpec viewRecord;
  viewRecord.name = "view";
  viewRecord.kind = kActorView;
  game.actors.push_back(viewRecord);
  std::string path = fixture::TemporaryPath("editing.tvkx");
  ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WriteGameStream(game)).SaveToFile(path));
  ASSERT_TRUE(controller->LoadGameFile(path.c_str(), false)) << SdlError();
  remove(path.c_str());
  std::vector<Actor*> walls = ListOf("wall");
  ASSERT_EQ(walls.size(), 1u);
  Actor* loaded = walls[0];
  ASSERT_TRUE(loaded->IsLoaded());
  ASSERT_TRUE(controller->SetGameMode(true)) << SdlError();
  EXPECT_FALSE(loaded->IsImageVisible());
  ASSERT_NE(controller->actorStates.Find(tvkString("wall.0")), nullptr);
  EXPECT_EQ(controller->actorStates.Find(tvkString("wall.0"))->offset, 1u);
  RegionLoad* region = RegionLoad::Default();
  ASSERT_NE(region, nullptr);
  // Collected: loaded actors with an image inside the region (the balls
  // show no animation yet, so they have none), never the view.
  EXPECT_TRUE(region->HasName(tvkString("wall.0")));
  EXPECT_FALSE(region->HasName(tvkString("view.0")));
  for (int frame = 0; frame < 2; ++frame) RegionLoad::UpdateView();
  Actor* copy = Running("wall.0");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->IsLoaded());
  EXPECT_NE(copy, loaded);
  EXPECT_EQ(copy->GetImageX(), 100);
  ASSERT_TRUE(controller->SetGameMode(false));
  EXPECT_FALSE(controller->IsValidActor(copy));
  EXPECT_TRUE(loaded->IsImageVisible());
}

}  // namespace
