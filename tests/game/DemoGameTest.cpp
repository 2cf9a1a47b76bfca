// The demo game of `make play` opens, and its frames show and move it.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "actors/Actor.h"
#include "actors/stActorVars.h"
#include "foundation/AudioFiles.h"
#include "foundation/EmbeddedFiles.h"
#include "game/FrameStep.h"
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "game/StartupHooks.h"
#include "platform/tvkLog.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"
#include "tests/fixture/DemoGame.h"

namespace {

class DemoGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0) << SDL_GetError();
    path_ = fixture::TemporaryPath("demo.dat");
    ASSERT_TRUE(fixture::DemoGame().WriteTo(path_));
    screen_ = SDL_SetVideoMode(320, 240, 16, 0);
    ASSERT_NE(screen_, nullptr);
    stage_ = new KrStage(screen_);
    InstallStartupHooks(false);
    controller_ = new GameControl;
    controller_->CreateAxis();
  }
  void TearDown() override {
    delete controller_;
    KrStage::SetEngine(nullptr);
    delete stage_;
    FreeEmbeddedFiles();
    SetStandaloneGame(false);
    std::remove(path_.c_str());
    SDL_Quit();
  }
  void RunFrames(int count) {
    SDL_Event frame = {};
    frame.type = kFrameEvent;
    for (int i = 0; i < count; ++i) controller_->HandleEvent(frame);
  }
  Actor* Running(const char* name) {
    GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller_->registry.liveActors);
    for (it.Begin(); !it.Done(); it.Next()) {
      if (it.Key()->IsRunning() && it.Key()->GetName() == tvkString(name)) return it.Key();
    }
    return nullptr;
  }
  // Pixels of the screen that differ from the background.
  int ForegroundPixels() {
    SDL_LockSurface(screen_);
    Uint32 background = SDL_MapRGB(screen_->format, 0x20, 0x30, 0x40);
    int count = 0;
    for (int y = 0; y < screen_->h; ++y) {
      const Uint16* row = reinterpret_cast<const Uint16*>(static_cast<const char*>(screen_->pixels) + y * screen_->pitch);
      for (int x = 0; x < screen_->w; ++x) count += row[x] != background;
    }
    SDL_UnlockSurface(screen_);
    return count;
  }
  void Key(bool down, int code) {
    SDL_Event key = {};
    key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    key.key.type = key.type;
    key.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    key.key.keysym.sym = static_cast<SDLKey>(code);
    controller_->HandleEvent(key);
  }
  int RunningActors(const char* name) {
    int count = 0;
    GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller_->registry.liveActors);
    for (it.Begin(); !it.Done(); it.Next()) {
      if (it.Key()->IsRunning() && !it.Key()->IsView() && it.Key()->GetName() == tvkString(name)) ++count;
    }
    return count;
  }

  std::string path_;
  SDL_Surface* screen_ = nullptr;
  KrStage* stage_ = nullptr;
  GameControl* controller_ = nullptr;
};

TEST_F(DemoGameTest, OpensAndItsActorsAppear) {
  tvkString path(path_.c_str());
  ASSERT_TRUE(controller_->OpenGame(path)) << SDL_GetError();
  RunFrames(3);
  EXPECT_EQ(RunningActors("ball"), 1);
  EXPECT_EQ(RunningActors("star"), 3);
  EXPECT_EQ(RunningActors("ship"), 1);
  EXPECT_EQ(RunningActors("title"), 1);
}

TEST_F(DemoGameTest, ItsFramesMoveAndAnimateTheActors) {
  tvkString path(path_.c_str());
  ASSERT_TRUE(controller_->OpenGame(path)) << SDL_GetError();
  RunFrames(3);
  Actor* ball = Running("ball");
  Actor* star = Running("star");
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(star, nullptr);
  // The screen shows the background and the actors: the three stars alone
  // cover 3 x 16 x 16 pixels.
  EXPECT_GT(ForegroundPixels(), 3 * 16 * 16);
  double x = ball->Vars()->x;
  int starFrame = star->GetSprite()->Frame();
  RunFrames(20);
  // The ball follows its path (200 pixels right over its first 40 frames)
  // and the star blinks (two frames).
  EXPECT_GT(ball->Vars()->x, x + 50);
  bool blinked = false;
  for (int i = 0; i < 30 && !blinked; ++i) {
    RunFrames(1);
    blinked = star->GetSprite()->Frame() != starFrame;
  }
  EXPECT_TRUE(blinked);
}

TEST_F(DemoGameTest, ItsStartSoundLoads) {
  tvkLogCapture log;
  tvkString path(path_.c_str());
  ASSERT_TRUE(controller_->OpenGame(path)) << SDL_GetError();
  ASSERT_TRUE(controller_->audioOpen) << SDL_GetError();
  RunFrames(3);
  // The ship's Create Actor event played the beep: it loaded and is cached.
  EXPECT_NE(controller_->soundCache.Find(tvkString("beep.wav")), nullptr);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "AUDIO"), 0u);
}

// One press of an arrow turns the ship and moves it one step that way, at
// its speed each frame, stopping exactly one step from where it started.
TEST_F(DemoGameTest, TheArrowKeysSteerTheShip) {
  constexpr int kLeft = 276, kRight = 275, kUp = 273, kDown = 274;
  const int step = fixture::kDemoShipStep;
  const struct {
    int key;
    int dx, dy;
    const char* animation;
  } cases[] = {{kLeft, -step, 0, "left"}, {kRight, step, 0, "right"}, {kUp, 0, -step, "left"}, {kDown, 0, step, "right"}};
  tvkString path(path_.c_str());
  ASSERT_TRUE(controller_->OpenGame(path)) << SDL_GetError();
  RunFrames(3);
  Actor* ship = Running("ship");
  ASSERT_NE(ship, nullptr);
  double x = ship->Vars()->x, y = ship->Vars()->y;
  EXPECT_EQ(x, fixture::kDemoShipX);
  EXPECT_EQ(y, fixture::kDemoShipY);
  const int framesPerStep = int(step / fixture::kDemoShipSpeed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Key(true, c.key);
    Key(false, c.key);
    EXPECT_STREQ(ship->currentAnimation.GetCharBuf(), c.animation);
    RunFrames(1);
    // Under way: one frame's worth of the step.
    EXPECT_EQ(ship->Vars()->x, x + c.dx / framesPerStep);
    EXPECT_EQ(ship->Vars()->y, y + c.dy / framesPerStep);
    RunFrames(framesPerStep + 2);
    x += c.dx;
    y += c.dy;
    EXPECT_EQ(ship->Vars()->x, x);
    EXPECT_EQ(ship->Vars()->y, y);
  }
}

}  // namespace
