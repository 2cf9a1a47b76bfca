// Music loaded on threads of its own: requests answer at once, the last
// request made decides the music whatever order the loader threads run in,
// a change made on the main thread or the release of audio overrides
// requests still pending, and closing audio waits for every loader thread.
// The thread test also runs under ThreadSanitizer (scripts/tsan-music.sh).
#include "game/MusicLoader.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "tests/fixture/MidiWriter.h"
#include "tests/fixture/WavWriter.h"

namespace {

constexpr int kHighPriority = 0, kMediumPriority = 1, kLowPriority = 2;

class MusicLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MusicLoader::Instance().EnableBackgroundLoading(true);
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::TinyWav()).SaveToFile(wav_));
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::MidiFile(96 * 20)).SaveToFile(midi_));
    controller_ = new GameControl;
    ASSERT_TRUE(controller_->audioOpen) << SDL_GetError();
  }
  void TearDown() override {
    delete controller_;
    MusicLoader::Instance().EnableBackgroundLoading(false);
    std::remove(wav_.c_str());
    std::remove(midi_.c_str());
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

  // The type of the controller's music, MUS_NONE for none.
  Mix_MusicType CurrentType() {
    MuteEx guard;
    return controller_->currentMusic ? Mix_GetMusicType(controller_->currentMusic) : MUS_NONE;
  }

  std::string wav_ = fixture::TemporaryPath("loader.wav");
  std::string midi_ = fixture::TemporaryPath("loader.mid");
  GameControl* controller_ = nullptr;
};

TEST_F(MusicLoaderTest, BackgroundRequestsAnswerAtOnceAndPlayWhenLoaded) {
  EXPECT_EQ(1, controller_->PlayAudio(true, midi_.c_str(), 64, 3, kLowPriority, 0));
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(MUS_MID, CurrentType());
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_EQ(64, Mix_VolumeMusic(-1));
  EXPECT_EQ(0, controller_->musicReplaysLeft);  // three plays: the mixer's own loops

  // Two plays need one replay of the controller's own.
  EXPECT_EQ(1, controller_->PlayAudio(true, wav_.c_str(), 20, 2, kMediumPriority, 0));
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(MUS_WAV, CurrentType());
  EXPECT_EQ(1, controller_->musicReplaysLeft);
}

TEST_F(MusicLoaderTest, TheLastRequestWins) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, int>> requests;  // (midi, priority)
    Mix_MusicType last;
  };
  const Case cases[] = {
      {"background only", {{false, 1}, {true, 2}, {false, 2}, {true, 1}, {false, 1}}, MUS_WAV},
      {"background only", {{true, 2}, {false, 1}, {true, 1}, {false, 2}, {true, 2}}, MUS_MID},
      // A high-priority request loads at once and wins over pending ones.
      {"high last", {{true, 2}, {true, 1}, {true, 2}, {false, 0}}, MUS_WAV},
      {"background after high", {{false, 0}, {true, 2}}, MUS_MID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 4; ++round) {
      for (const auto& r : c.requests)
        controller_->PlayAudio(true, (r.first ? midi_ : wav_).c_str(), 100, 1, r.second, 0);
      ASSERT_TRUE(LoadersFinish());
      ASSERT_EQ(c.last, CurrentType()) << "round " << round;
    }
  }
}

TEST_F(MusicLoaderTest, ReleasingAudioDropsRequestsStillPending) {
  for (int i = 0; i < 10; ++i) controller_->PlayAudio(true, midi_.c_str(), 100, 1, kLowPriority, 0);
  controller_->ReleaseAudio(false);
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(MUS_NONE, CurrentType());
  EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(MusicLoaderTest, UnloadableMusicLeavesNoneAndIsLoggedOnce) {
  tvkLogCapture log;
  controller_->PlayAudio(true, wav_.c_str(), 100, 1, kHighPriority, 0);
  EXPECT_EQ(1, controller_->PlayAudio(true, "/nonexistent/music.ogg", 100, 1, kMediumPriority, 0));
  ASSERT_TRUE(LoadersFinish());
  EXPECT_EQ(MUS_NONE, CurrentType());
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
      const std::string& path = (i % 5 == 0) ? midi_ : wav_;
      controller_->PlayAudio(true, i % 7 == 0 ? "missing.ogg" : path.c_str(), 100, i % 4, i % 3, 0);
      controller_->ServiceMusic();
    }
    delete controller_;
    controller_ = nullptr;
    EXPECT_EQ(0, MusicLoader::Instance().ThreadCount());
    controller_ = new GameControl;
    ASSERT_TRUE(controller_->audioOpen);
    EXPECT_EQ(MUS_NONE, CurrentType());
  }
}

}  // namespace
