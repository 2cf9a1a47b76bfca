// Sound and music through SDL_mixer with SDL's disk audio driver: what the
// mixer plays is written to a file, so the tests read back volumes, panning
// and the number of plays.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "tests/fixture/DiskAudioOutput.h"
#include "tests/fixture/WavWriter.h"

namespace {

// The rate of the written WAV files, which is also the rate the mixer is checked to open at.
constexpr int kRate = 22050;
// 2205 frames at 22050 Hz is a tenth of a second.
constexpr int kSoundFrames = 2205;  // 0.1 s
// Every sample of the test WAVs carries this level, so an output frame shows the volume and pan
// applied: volume 128 reads 8000 on a side, volume 64 reads 4000.
constexpr int16_t kLevel = 8000;
// Output frames written that a sound started after a count of the output
// may not have played: the mixer's buffer being mixed then (512 frames) and
// what the driver's file had not flushed (8 KiB).
constexpr long kUncountedFrames = 512 + 2048;

// One frame of the disk driver's output, both 16-bit samples widened to int.
struct StereoFrame {
  int left;
  int right;
};

class PlayAudioTest : public ::testing::Test {
 protected:
  // The driver and its output file are chosen through the environment before any controller opens
  // audio, so every test that opens audio writes what it mixes to output_.
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    WriteWav(sound_, kSoundFrames);
    WriteWav(other_, kSoundFrames);
    WriteWav(longSound_, kRate * 5);
  }
  // The controller goes first so audio closes before the files are removed; the driver goes back
  // to dummy so later tests in the process write no file.
  void TearDown() override {
    delete controller_;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    for (const std::string& path : {output_, sound_, other_, longSound_}) std::remove(path.c_str());
    SDL_Quit();
  }

  // A mono WAV of the given length at kLevel; the ASSERT only returns from this helper, not from
  // the test.
  static void WriteWav(const std::string& path, int frames) {
    std::vector<int16_t> samples(frames, kLevel);
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WavFile(samples, 1, kRate)).SaveToFile(path));
  }

  // Each call makes a new controller and overwrites controller_, so a loop must close the previous
  // one through CloseAndReadSoundFrames first.
  GameControl& Open() {
    controller_ = new GameControl;
    EXPECT_TRUE(controller_->audioOpen) << SDL_GetError();
    return *controller_;
  }

  // Bounded to about ten seconds; on timeout it returns anyway and the frame count checked after
  // it fails.
  static void WaitForChannel(int channel) {
    for (int waited = 0; waited < 10000 && Mix_Playing(channel); ++waited) SDL_Delay(1);
  }
  // ServiceMusic is called on each step because the controller's own replays are started from
  // there; music is over only when the mixer has stopped and no replay is left.
  void WaitForMusic() {
    for (int waited = 0; waited < 10000; ++waited) {
      controller_->ServiceMusic();
      if (!Mix_PlayingMusic() && controller_->musicReplaysLeft == 0) return;
      SDL_Delay(1);
    }
  }

  // Closes audio and returns the frames of the output that carry sound.
  std::vector<StereoFrame> CloseAndReadSoundFrames() {
    // Deleting the controller closes audio, so the output file holds everything mixed before it is
    // read.
    delete controller_;
    controller_ = nullptr;
    std::vector<StereoFrame> frames;
    fixture::Bytes bytes = fixture::LoadFile(output_);
    // Four bytes per frame: little-endian signed 16-bit left then right, the layout the format
    // test checks.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      int left = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
      int right = static_cast<int16_t>(bytes[at + 2] | bytes[at + 3] << 8);
      // Frames with both sides within 50 of zero are silence, so the count is the frames of sound
      // played; a frame panned fully to one side still counts by its other side.
      if (std::abs(left) > 50 || std::abs(right) > 50) frames.push_back({left, right});
    }
    return frames;
  }

  GameControl* controller_ = nullptr;
  std::string output_ = fixture::TemporaryPath("disk-audio.raw");
  // Sounds are named as a game names them: inside the game's directory.
  fixture::ScopedScratchDirectory scratch_;
  std::string sound_ = fixture::TemporaryName("sound.wav");
  std::string other_ = fixture::TemporaryName("other.wav");
  std::string longSound_ = fixture::TemporaryName("long.wav");
};

// Levels worked by hand: a pan of p leaves one side at 255 and scales the
// other by (255 - |p|) / 255; pans beyond 255 count as 255.
TEST_F(PlayAudioTest, PanningScalesTheOtherSide) {
  const struct {
    int pan;
    int left;
    int right;
  } cases[] = {
      {0, 8000, 8000},    {100, 4862, 8000}, {-100, 8000, 4862}, {255, 0, 8000},
      {-255, 8000, 0},    {300, 0, 8000},    {-300, 8000, 0},    {1000, 0, 8000},
  };
  // Each case opens audio anew, so the output holds only that case's sound.
  for (const auto& c : cases) {
    GameControl& controller = Open();
    // A sound's result is its mixer channel plus 2; 0 means it did not play. For pan 100, the left
    // side is 8000 * (255 - 100) / 255 = 4862.7, read as 4862 within 2.
    int result = controller.PlayAudio(false, sound_.c_str(), 128, 1, 0, c.pan);
    ASSERT_GE(result, 2) << c.pan;
    EXPECT_TRUE(Mix_Playing(result - 2)) << "the result names the channel";
    WaitForChannel(result - 2);
    std::vector<StereoFrame> frames = CloseAndReadSoundFrames();
    // Exactly one play's worth of frames: played once, with none lost or added.
    ASSERT_EQ(frames.size(), static_cast<size_t>(kSoundFrames)) << c.pan;
    for (const StereoFrame& frame : frames) {
      ASSERT_NEAR(frame.left, c.left, 2) << "pan " << c.pan;
      ASSERT_NEAR(frame.right, c.right, 2) << "pan " << c.pan;
    }
  }
}

// The first play finishes before the second starts, so the two never mix: the output is 2205
// frames at 8000, then 2205 at 4000.
TEST_F(PlayAudioTest, SoundIsLoadedOnceAndPlayedAtEachCallsVolume) {
  GameControl& controller = Open();
  int first = controller.PlayAudio(false, sound_.c_str(), 128, 1, 0, 0);
  ASSERT_GE(first, 2);
  Mix_Chunk* cached = *controller.soundCache.Find(tvkString(sound_.c_str()));
  WaitForChannel(first - 2);
  int second = controller.PlayAudio(false, sound_.c_str(), 64, 1, 0, 0);
  ASSERT_GE(second, 2);
  EXPECT_EQ(controller.soundCache.numItems, 1u);
  EXPECT_EQ(*controller.soundCache.Find(tvkString(sound_.c_str())), cached);
  // The cached chunk is reused and its own volume set to the second call's 64.
  EXPECT_EQ(cached->volume, 64);
  WaitForChannel(second - 2);
  std::vector<StereoFrame> frames = CloseAndReadSoundFrames();
  ASSERT_EQ(frames.size(), 2u * kSoundFrames);
  EXPECT_NEAR(frames.front().left, 8000, 2);
  EXPECT_NEAR(frames.back().left, 4000, 2);
}

// The count is the total number of plays, not extra repeats: 3 plays give 3 * 2205 frames.
TEST_F(PlayAudioTest, SoundPlaysTheAskedNumberOfTimes) {
  for (int plays : {1, 2, 3}) {
    GameControl& controller = Open();
    int result = controller.PlayAudio(false, sound_.c_str(), 128, plays, 0, 0);
    ASSERT_GE(result, 2);
    WaitForChannel(result - 2);
    EXPECT_EQ(CloseAndReadSoundFrames().size(), static_cast<size_t>(plays * kSoundFrames)) << plays;
  }
}

// Music returns 1 on success; WaitForMusic drives any replays the controller adds to the mixer's
// own loops.
TEST_F(PlayAudioTest, MusicPlaysTheAskedNumberOfTimes) {
  for (int plays : {1, 2, 3, 4}) {
    GameControl& controller = Open();
    ASSERT_EQ(controller.PlayAudio(true, sound_.c_str(), 128, plays, 0, 0), 1);
    WaitForMusic();
    EXPECT_EQ(CloseAndReadSoundFrames().size(), static_cast<size_t>(plays * kSoundFrames)) << plays;
  }
}

TEST_F(PlayAudioTest, LoopCountOfZeroOrLessPlaysOnAndOn) {
  GameControl& controller = Open();
  // Three lengths of the sound played: once would be over by then.
  const long kThreeLengths = 3 * kSoundFrames + kUncountedFrames;
  // Zero and negative counts both play on: after 3 * 2205 + 2560 = 9175 frames were written since
  // the start, the channel still plays. Halting it frees the channel for the next count.
  for (int loops : {0, -3}) {
    long before = fixture::DiskAudioFrames(output_);
    int result = controller.PlayAudio(false, sound_.c_str(), 128, loops, 0, 0);
    ASSERT_GE(result, 2);
    ASSERT_TRUE(fixture::WaitForDiskAudioFrames(output_, before, kThreeLengths));
    EXPECT_TRUE(Mix_Playing(result - 2)) << loops;
    Mix_HaltChannel(result - 2);
  }
  long before = fixture::DiskAudioFrames(output_);
  ASSERT_EQ(controller.PlayAudio(true, sound_.c_str(), 128, 0, 0, 0), 1);
  ASSERT_TRUE(fixture::WaitForDiskAudioFrames(output_, before, kThreeLengths));
  EXPECT_TRUE(Mix_PlayingMusic());
}

// The five-second sound with loop count 0 plays on, so each call takes a new channel until all are
// busy; sorting then unique proves no channel was handed out twice.
TEST_F(PlayAudioTest, AllChannelsBusyGivesZeroAndTheSoundStaysCached) {
  GameControl& controller = Open();
  std::vector<int> channels;
  for (int i = 0; i < controller.mixingChannels; ++i) {
    int result = controller.PlayAudio(false, longSound_.c_str(), 128, 0, 0, 0);
    ASSERT_GE(result, 2);
    channels.push_back(result);
  }
  std::sort(channels.begin(), channels.end());
  EXPECT_EQ(std::unique(channels.begin(), channels.end()), channels.end());
  // With no free channel the result is 0, yet the sound was loaded and cached: the cache holds two
  // entries.
  EXPECT_EQ(controller.PlayAudio(false, other_.c_str(), 128, 1, 0, 0), 0);
  EXPECT_NE(controller.soundCache.Find(tvkString(other_.c_str())), nullptr);
  EXPECT_EQ(controller.soundCache.numItems, 2u);
}

TEST_F(PlayAudioTest, MusicReplacesMusicAndAFailedLoadLeavesNone) {
  GameControl& controller = Open();
  ASSERT_EQ(controller.PlayAudio(true, longSound_.c_str(), 128, 1, 0, 0), 1);
  // The second music replaces the first, and its volume of 100 is what the mixer's music volume
  // reads.
  ASSERT_EQ(controller.PlayAudio(true, sound_.c_str(), 100, 1, 0, 0), 1);
  EXPECT_NE(controller.currentMusic, nullptr);
  EXPECT_EQ(Mix_VolumeMusic(-1), 100);
  tvkLogCapture log;
  // A music that fails to load returns 0 and leaves no music at all, not the one before.
  EXPECT_EQ(controller.PlayAudio(true, "/nonexistent/music.ogg", 128, 1, 0, 0), 0);
  EXPECT_EQ(controller.currentMusic, nullptr);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_EQ(controller.PlayAudio(false, "/nonexistent/sound.wav", 128, 1, 0, 0), 0);
  EXPECT_EQ(controller.PlayAudio(false, "/nonexistent/sound.wav", 128, 1, 0, 0), 0);
  // Two warnings: one for the music and one for the first missing sound; the repeated sound path
  // logs nothing more.
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "AUDIO"), 2u) << "each missing file is reported once";
  EXPECT_TRUE(log.Contains("AUDIO", "/nonexistent/sound.wav"));
  EXPECT_EQ(controller.PlayAudio(false, nullptr, 128, 1, 0, 0), 0);
}

// A paused game clock pauses audio: the sound does not advance while the
// device writes more than its length of silence.
TEST_F(PlayAudioTest, PausedClockHoldsTheSoundBack) {
  // The five-second sound starts, then the clock pauses; the wait lets more than its whole length
  // of frames be written.
  GameControl& controller = Open();
  int result = controller.PlayAudio(false, longSound_.c_str(), 128, 1, 0, 0);
  ASSERT_GE(result, 2);
  controller.PauseGame(true);
  long paused = fixture::DiskAudioFrames(output_);
  ASSERT_TRUE(fixture::WaitForDiskAudioFrames(output_, paused, kRate * 5 + kUncountedFrames));
  EXPECT_TRUE(Mix_Playing(result - 2));
  controller.PauseGame(false);
  WaitForChannel(result - 2);
  // After unpausing, exactly five seconds of sound frames reach the output: none were played or
  // skipped during the pause.
  EXPECT_EQ(CloseAndReadSoundFrames().size(), static_cast<size_t>(kRate * 5));
}

TEST_F(PlayAudioTest, ClearingTheGameReleasesSoundsAndMusic) {
  GameControl& controller = Open();
  ASSERT_GE(controller.PlayAudio(false, sound_.c_str(), 128, 1, 0, 0), 2);
  ASSERT_EQ(controller.PlayAudio(true, longSound_.c_str(), 128, 1, 0, 0), 1);
  controller.ClearGame();
  EXPECT_EQ(controller.soundCache.numItems, 0);
  EXPECT_EQ(controller.currentMusic, nullptr);
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_TRUE(controller.audioOpen) << "clearing a game keeps audio open";
}

// Audio opens at 22050 Hz, signed 16-bit samples, with the game's channel
// layout; it opens again only when that layout or the channel count changes.
TEST_F(PlayAudioTest, PropertiesChooseTheAudioFormat) {
  // Default properties open stereo at 22050 Hz with 8 mixer channels.
  GameControl& controller = Open();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(format, AUDIO_S16LSB);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(Mix_AllocateChannels(-1), 8);
  ASSERT_GE(controller.PlayAudio(false, sound_.c_str(), 128, 1, 0, 0), 2);

  const KrColor black = KrColor::Make(0, 0, 0);
  // The same layout and channel count as opened, so audio is not reopened and the cached sound
  // stays, though the asked rate differs.
  controller.SetGameProperties(320, 240, 30, 0, 44100, 1, 8, 0, tvkString(), tvkString(), 1, black, 1, 20, 1);
  EXPECT_EQ(controller.soundCache.numItems, 1) << "an unchanged format keeps audio as it is";

  // A changed layout and channel count reopen audio: mono, 4 channels, still at 22050 Hz, and the
  // cache is emptied.
  controller.SetGameProperties(320, 240, 30, 0, 11025, 0, 4, 0, tvkString(), tvkString(), 1, black, 1, 20, 1);
  ASSERT_TRUE(controller.audioOpen);
  ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
  EXPECT_EQ(rate, 22050) << "the handheld always opens 22050 Hz";
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(Mix_AllocateChannels(-1), 4);
  EXPECT_EQ(controller.audioRate, 22050);
  EXPECT_EQ(controller.soundCache.numItems, 0) << "sounds of the old format are dropped";
}

// Leaving play resets every mixer channel, and the mixer sums every channel
// on each buffer: a game's 50,000 channels would make both cost seconds. The
// mixer gets 256 at most, said once; the game keeps its own count.
TEST_F(PlayAudioTest, AHugeChannelCountGivesTheMixerABoundedOne) {
  GameControl& controller = Open();
  controller.CreateAxis();
  const KrColor black = KrColor::Make(0, 0, 0);
  tvkLogCapture log;
  controller.SetGameProperties(320, 240, 30, 0, 44100, 1, 50000, 0, tvkString(), tvkString(), 1, black, 1, 20, 1);
  ASSERT_TRUE(controller.audioOpen);
  EXPECT_EQ(Mix_AllocateChannels(-1), 256);
  EXPECT_EQ(controller.mixingChannels, 50000);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "AUDIO"), 1u);
  EXPECT_TRUE(log.Contains("AUDIO", "50000"));

  controller.SetGameProperties(320, 240, 30, 0, 44100, 1, 50000, 0, tvkString(), tvkString(), 1, black, 1, 20, 1);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "AUDIO"), 1u) << "an unchanged count opens nothing again";

  ASSERT_GE(controller.PlayAudio(false, longSound_.c_str(), 128, 1, 0, 0), 2) << "a channel of the mixer plays";
  // Channel 255 is the mixer's last of 256; its volume is set to 3 so the reset on leaving play
  // can be seen.
  Mix_Volume(255, 3);
  ASSERT_TRUE(controller.SetGameMode(true, false));
  ASSERT_TRUE(controller.SetGameMode(false, false));
  EXPECT_EQ(Mix_Volume(255, -1), 128) << "leaving play resets the mixer's last channel";
  EXPECT_EQ(Mix_AllocateChannels(-1), 256);
}

TEST_F(PlayAudioTest, AudioThatCannotOpenLeavesTheGameSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SDL_ClearError();
  tvkLogCapture log;
  // Built directly rather than through Open, which expects audio to open.
  GameControl& controller = *(controller_ = new GameControl);
  EXPECT_FALSE(controller.audioOpen);
  // The failure leaves SDL's error cleared and is reported by one warning instead.
  EXPECT_STREQ(SDL_GetError(), "") << "an audio failure never fails a game load";
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "AUDIO"), 1u);
  EXPECT_EQ(controller.PlayAudio(false, sound_.c_str(), 128, 1, 0, 0), 0);
}

TEST_F(PlayAudioTest, NothingPlaysWhileAudioIsClosed) {
  GameControl& controller = Open();
  // With audio closed, neither sound nor music is even loaded: both return 0 and the cache stays
  // empty.
  controller.CloseAudio();
  EXPECT_EQ(controller.PlayAudio(false, sound_.c_str(), 128, 1, 0, 0), 0);
  EXPECT_EQ(controller.PlayAudio(true, sound_.c_str(), 128, 1, 0, 0), 0);
  EXPECT_EQ(controller.soundCache.numItems, 0u);
}

TEST_F(PlayAudioTest, ReleasingFreesEverythingAndResetsTheMixer) {
  GameControl& controller = Open();
  // A looping sound at volume 30 whose channel volume is then set to 12, and looping music at 20,
  // so the release has volumes to reset.
  int result = controller.PlayAudio(false, longSound_.c_str(), 30, 0, 0, 0);
  ASSERT_GE(result, 2);
  Mix_Volume(result - 2, 12);
  ASSERT_EQ(controller.PlayAudio(true, sound_.c_str(), 20, 0, 0, 0), 1);
  // Releasing stops the channel, frees every cached sound and the music, and sets the music volume
  // and every channel volume back to 128.
  controller.ReleaseAudio(true);
  EXPECT_FALSE(Mix_Playing(result - 2)) << "a freed sound still plays";
  EXPECT_EQ(controller.soundCache.numItems, 0u);
  EXPECT_EQ(controller.currentMusic, nullptr);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);
  for (int channel = 0; channel < controller.mixingChannels; ++channel) EXPECT_EQ(Mix_Volume(channel, -1), 128);
}

}  // namespace
