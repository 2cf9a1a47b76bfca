// Play Sound and Play Music reach the controller's PlayAudio: checked with
// SDL's disk audio driver, which writes what the mixer plays to a file, so
// the levels, panning and play counts are read back.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/ActionExecutors.h"
#include "game/GameControl.h"
#include "tests/fixture/DiskAudioOutput.h"
#include "tests/fixture/WavWriter.h"

namespace {

constexpr int kRate = 22050;
constexpr int kSoundFrames = 2205;  // 0.1 s
constexpr int16_t kLevel = 8000;

struct StereoFrame {
  int left;
  int right;
};

class ExecutorAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::vector<int16_t> samples(kSoundFrames, kLevel);
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WavFile(samples, 1, kRate)).SaveToFile(sound_));
    controller_ = new GameControl;
    ASSERT_TRUE(controller_->audioOpen) << SDL_GetError();
  }
  void TearDown() override {
    delete controller_;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    for (const std::string& path : {output_, sound_}) std::remove(path.c_str());
    SDL_Quit();
  }

  static void WaitForChannel(int channel) {
    for (int waited = 0; waited < 10000 && Mix_Playing(channel); ++waited) SDL_Delay(1);
  }

  // Closes audio and returns the frames of the output that carry sound.
  std::vector<StereoFrame> CloseAndReadSoundFrames() {
    delete controller_;
    controller_ = nullptr;
    std::vector<StereoFrame> frames;
    fixture::Bytes bytes = fixture::LoadFile(output_);
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      int left = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
      int right = static_cast<int16_t>(bytes[at + 2] | bytes[at + 3] << 8);
      if (std::abs(left) > 50 || std::abs(right) > 50) frames.push_back({left, right});
    }
    return frames;
  }

  GameControl* controller_ = nullptr;
  std::string output_ = fixture::TemporaryPath("executor-audio.raw");
  std::string sound_ = fixture::TemporaryPath("executor-sound.wav");
  // Game data names sound files relative to the game's directory (absolute
  // paths are refused): the tests play from the scratch directory.
  fixture::ScopedScratchDirectory scratch_;
  std::string soundName_ = sound_.substr(sound_.rfind('/') + 1);
};

// Levels worked by hand: the mixer scales by volume / 128; a pan of p
// leaves one side at 255 and scales the other by (255 - |p|) / 255.
TEST_F(ExecutorAudioTest, VolumeAndPanAreClampedIntoTheirRanges) {
  const struct {
    double volume;
    int16_t pan;
    int left;
    int right;
  } cases[] = {
      {1.0, 0, 8000, 8000},   {0.5, 0, 4000, 4000},    {2.0, 0, 8000, 8000},
      {0.5, -100, 4000, 2431}, {1.0, 1000, 0, 8000},   {1.0, -32768, 8000, 0},
  };
  for (const auto& c : cases) {
    if (!controller_) controller_ = new GameControl;
    int result = ExecPlaySound(soundName_.c_str(), c.volume, 1, c.pan);
    ASSERT_GE(result, 2) << c.volume << " " << c.pan;
    WaitForChannel(result - 2);
    std::vector<StereoFrame> frames = CloseAndReadSoundFrames();
    ASSERT_EQ(frames.size(), size_t(kSoundFrames)) << c.volume << " " << c.pan;
    for (const StereoFrame& frame : frames) {
      ASSERT_NEAR(frame.left, c.left, 2) << c.volume << " " << c.pan;
      ASSERT_NEAR(frame.right, c.right, 2) << c.volume << " " << c.pan;
    }
  }
}

TEST_F(ExecutorAudioTest, AVolumeBelowZeroOrNotANumberIsSilent) {
  for (double volume : {-1.0, std::nan("")}) {
    if (!controller_) controller_ = new GameControl;
    int result = ExecPlaySound(soundName_.c_str(), volume, 1, 0);
    ASSERT_GE(result, 2);
    WaitForChannel(result - 2);
    EXPECT_TRUE(CloseAndReadSoundFrames().empty()) << volume;
  }
}

TEST_F(ExecutorAudioTest, LoopCountsPlayThatOftenAndZeroOrLessForever) {
  int result = ExecPlaySound(soundName_.c_str(), 1.0, 3, 0);
  ASSERT_GE(result, 2);
  WaitForChannel(result - 2);
  EXPECT_EQ(CloseAndReadSoundFrames().size(), size_t(3 * kSoundFrames));
  for (int loops : {0, -5}) {
    controller_ = new GameControl;
    long before = fixture::DiskAudioFrames(output_);
    int channel = ExecPlaySound(soundName_.c_str(), 1.0, loops, 0) - 2;
    ASSERT_GE(channel, 0);
    // Four lengths of the sound played (and the mixer's buffer and the
    // output not yet flushed): once would be over by then.
    ASSERT_TRUE(fixture::WaitForDiskAudioFrames(output_, before, 4 * kSoundFrames + 512 + 2048));
    EXPECT_TRUE(Mix_Playing(channel)) << loops;
    Mix_HaltChannel(channel);
    delete controller_;
    controller_ = nullptr;
  }
}

TEST_F(ExecutorAudioTest, MusicPlaysAtItsVolume) {
  EXPECT_EQ(ExecPlayMusic(soundName_.c_str(), 0.5, 1, 0), 1);
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  EXPECT_EQ(ExecPlayMusic(soundName_.c_str(), 7.0, 1, 2), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);
}

TEST_F(ExecutorAudioTest, WithoutAFileNameNothingPlays) {
  EXPECT_EQ(ExecPlaySound(nullptr, 1.0, 1, 0), 0);
  EXPECT_EQ(ExecPlayMusic(nullptr, 1.0, 1, 0), 0);
  EXPECT_TRUE(CloseAndReadSoundFrames().empty());
}

}  // namespace
