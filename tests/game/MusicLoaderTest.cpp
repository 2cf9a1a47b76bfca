// Music loaded on threads of its own: requests answer at once, the last
// request made decides the music whatever order the loader threads run in,
// a change made on the main thread or the release of audio overrides
// requests still pending, and closing audio waits for every loader thread.
// The thread test also runs under ThreadSanitizer (scripts/tsan-music.sh).
//
// Every request carries a volume of its own: the mixer's music volume after
// the loads tells which request's music was started last.
#include "game/MusicLoader.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "tests/fixture/WavWriter.h"

namespace {

constexpr int kHighPriority = 0, kMediumPriority = 1, kLowPriority = 2;

class MusicLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MusicLoader::Instance().EnableBackgroundLoading(true);
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::TinyWav()).SaveToFile(wav_));
    std::vector<int16_t> samples(22050, 3000);  // a second: still playing when checked
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WavFile(samples, 1, 22050)).SaveToFile(longWav_));
    controller_ = new GameControl;
    ASSERT_TRUE(controller_->audioOpen) << SDL_GetError();
  }
  void TearDown() override {
    delete controller_;
    MusicLoader::Instance().EnableBackgroundLoading(false);
    std::remove(wav_.c_str());
    std::remove(longWav_.c_str());
    SDL_Quit();
  }

  // Waits (a bounded time) until every loader thread has ended.
  static bool LoadersFinish() {
    for (int waited = 0; waited < 5000; ++waited) {
      if (MusicLoader::Instance().RunningCount() == 0) return true;
      SDL_Delay(1);
    }
    return false;
  }

  // The volume of the music that was started last, -1 for no music.
  int CurrentVolume() {
    MuteEx guard;
    return controller_->currentMusic ? Mix_VolumeMusic(-1) : -1;
  }

  // Music is named as a game names it: inside the game's directory.
  fixture::ScopedScratchDirectory scratch_;
  std::string wav_ = fixture::TemporaryName("loader.wav");
  std::string longWav_ = fixture::TemporaryName("loader-long.wav");
  GameControl* controller_ = nullptr;
};

TEST_F(MusicLoaderTest, BackgroundRequestsAnswerAtOnceAndPlayWhenLoaded) {
  EXPECT_EQ(1, controller_->PlayAudio(true, longWav_.c_str(), 64, 3, kLowPriority, 0));
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(64, CurrentVolume());
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_EQ(0, controller_->musicReplaysLeft);  // three plays: the mixer's own loops

  // Two plays need one replay of the controller's own.
  EXPECT_EQ(1, controller_->PlayAudio(true, wav_.c_str(), 20, 2, kMediumPriority, 0));
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(20, CurrentVolume());
  EXPECT_EQ(1, controller_->musicReplaysLeft);
}

TEST_F(MusicLoaderTest, TheLastRequestWins) {
  struct Case {
    const char* name;
    std::vector<int> priorities;  // request i has volume 10 + i
  };
  const Case cases[] = {
      {"background only", {1, 2, 2, 1, 1, 2, 1}},
      {"low last", {1, 1, 1, 2}},
      // A high-priority request loads at once and wins over pending ones.
      {"high last", {2, 1, 2, 0}},
      {"background after high", {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 10; ++round) {
      for (size_t i = 0; i < c.priorities.size(); ++i)
        controller_->PlayAudio(true, (i % 2 ? wav_ : longWav_).c_str(), int(10 + i), 1, c.priorities[i], 0);
      ASSERT_TRUE(LoadersFinish());
      ASSERT_EQ(int(10 + c.priorities.size() - 1), CurrentVolume()) << "round " << round;
    }
  }
}

TEST_F(MusicLoaderTest, ReleasingAudioDropsRequestsStillPending) {
  for (int i = 0; i < 10; ++i) controller_->PlayAudio(true, longWav_.c_str(), 100, 1, kLowPriority, 0);
  controller_->ReleaseAudio(false);
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(-1, CurrentVolume());
  EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(MusicLoaderTest, UnloadableMusicLeavesNoneAndIsLoggedOnce) {
  tvkLogCapture log;
  controller_->PlayAudio(true, wav_.c_str(), 100, 1, kHighPriority, 0);
  EXPECT_EQ(1, controller_->PlayAudio(true, "/nonexistent/music.ogg", 100, 1, kMediumPriority, 0));
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(-1, CurrentVolume());
  EXPECT_FALSE(Mix_PlayingMusic());
  controller_->PlayAudio(true, "/nonexistent/music.ogg", 100, 1, kLowPriority, 0);
  ASSERT_TRUE(LoadersFinish());
  EXPECT_TRUE(log.Contains("AUDIO", "music /nonexistent/music.ogg cannot be loaded"));
  EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "AUDIO"));
}

// Many requests of every priority, with the main loop's music service in
// between, while the controller closes audio and goes: closing waits for
// every loader thread, so none touches the mixer after it closed.
TEST_F(MusicLoaderTest, ManyRequestsWhileShuttingDown) {
  tvkLogCapture log;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 30; ++i) {
      const std::string& path = (i % 5 == 0) ? longWav_ : wav_;
      controller_->PlayAudio(true, i % 7 == 0 ? "missing.ogg" : path.c_str(), 100, i % 4, i % 3, 0);
      controller_->ServiceMusic();
    }
    delete controller_;
    controller_ = nullptr;
    EXPECT_EQ(0, MusicLoader::Instance().ThreadCount());
    controller_ = new GameControl;
    ASSERT_TRUE(controller_->audioOpen);
    EXPECT_EQ(-1, CurrentVolume());
  }
}

}  // namespace
