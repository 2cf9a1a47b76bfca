// The channel builtins: channel numbering, panning, volumes and stopping,
// with SDL's disk audio driver, which writes what the mixer plays to a file
// so that the levels of each side are read back.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameControl.h"
#include "script/BuiltinAudio.h"
#include "tests/fixture/WavWriter.h"
#include "tests/script/BuiltinCallSupport.h"

namespace {

constexpr int kRate = 22050;
constexpr int kSoundFrames = 2205;  // 0.1 s
constexpr int16_t kLevel = 8000;

// Script channels 0 and below map to mixer channel -1; from 2 upward the mixer channel is two
// less, so 17 maps to 15.
TEST(BuiltinAudioNumbers, ChannelNumbersPansAndVolumes) {
  const struct {
    int channel, mixer;
  } channels[] = {{0, -1}, {-4, -1}, {2, 0}, {3, 1}, {17, 15}};
  for (const auto& c : channels) EXPECT_EQ(c.mixer, MixerChannelOf(c.channel)) << c.channel;

  // p = pan * 255; the far side gets 255 - |p|, truncated.
  const struct {
    double pan;
    int left, right;
  } pans[] = {{0.5, 127, 255}, {-0.5, 255, 127}, {0, 255, 255},   {1, 0, 255},
              {-1, 255, 0},    {3, 0, 255},      {-9, 255, 0},    {0.1, 229, 255}};
  for (const auto& c : pans) {
    int left = -1, right = -1;
    ScriptPanLevels(c.pan, &left, &right);
    EXPECT_EQ(c.left, left) << c.pan;
    EXPECT_EQ(c.right, right) << c.pan;
  }
  int left = -1, right = -1;
  // A NaN pan leaves both sides at full level, as a centred pan does.
  ScriptPanLevels(std::nan(""), &left, &right);
  EXPECT_EQ(255, left);
  EXPECT_EQ(255, right);

  // The volume is scaled by 128 and clamped to 0..128. So 0.999 gives 127.872, truncated to 127,
  // and 2.0 stops at 128.
  const struct {
    double volume;
    int level;
  } volumes[] = {{2.0, 128}, {1.0, 128}, {0.5, 64}, {0.25, 32}, {-1, 0}, {0.999, 127}};
  for (const auto& c : volumes) EXPECT_EQ(c.level, VolumeLevel(c.volume)) << c.volume;
  // A NaN volume gives silence rather than full volume.
  EXPECT_EQ(0, VolumeLevel(std::nan("")));
}

class GameBuiltinsAudioTest : public ::testing::Test {
 protected:
  // The environment is set before the GameControl is built, so that the audio it opens uses the
  // disk driver and writes to output_. The sound is a mono WAV in which every frame is kLevel.
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::vector<int16_t> samples(kSoundFrames, kLevel);
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WavFile(samples, 1, kRate)).SaveToFile(sound_));
    controller_ = new GameControl;
    ASSERT_TRUE(controller_->audioOpen) << SDL_GetError();
    // The channel builtins act only in game mode; OutsideGameModeTheChannelBuiltinsDoNothing
    // checks the opposite case.
    controller_->gameMode = 1;
  }
  void TearDown() override {
    // controller_ is null here if CloseAndReadSoundFrames already deleted it.
    if (controller_) controller_->gameMode = 0;
    delete controller_;
    // The driver goes back to dummy so that later tests in the process do not write audio to a
    // file.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    for (const std::string& path : {output_, sound_}) std::remove(path.c_str());
    SDL_Quit();
  }

  struct StereoFrame {
    int left, right;
  };
  static void WaitForChannel(int channel) {
    // Polls in 1 ms steps for at most 10000 steps, so a channel that never stops cannot hang the
    // test.
    for (int waited = 0; waited < 10000 && Mix_Playing(channel); ++waited) SDL_Delay(1);
  }
  std::vector<StereoFrame> CloseAndReadSoundFrames() {
    // The controller is deleted before the file is read, and set to null so that TearDown does not
    // delete it twice.
    controller_->gameMode = 0;
    delete controller_;
    controller_ = nullptr;
    std::vector<StereoFrame> frames;
    fixture::Bytes bytes = fixture::LoadFile(output_);
    // Each output frame is 4 bytes, a little-endian 16-bit left sample then a right one. A
    // trailing partial frame is skipped.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      int left = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
      int right = static_cast<int16_t>(bytes[at + 2] | bytes[at + 3] << 8);
      // Frames with both sides within ±50 count as silence and are dropped. That is why the tests
      // expect exactly kSoundFrames frames back.
      if (std::abs(left) > 50 || std::abs(right) > 50) frames.push_back({left, right});
    }
    return frames;
  }

  BuiltinCaller caller;
  GameControl* controller_ = nullptr;
  std::string output_ = fixture::TemporaryPath("builtin-audio.raw");
  std::string sound_ = fixture::TemporaryPath("builtin-sound.wav");
  fixture::ScopedScratchDirectory scratch_;
  // This relies on sound_ being declared above, because members initialise in declaration order.
  // It keeps only the part after the last '/'.
  std::string soundName_ = sound_.substr(sound_.rfind('/') + 1);
};

TEST_F(GameBuiltinsAudioTest, SetPanOfChannelTwoPansMixerChannelZeroTo127Left255Right) {
  // Playing sets the channel's panning, so the pan follows the play; the
  // audio lock keeps the mixer from playing anything in between.
  SDL_LockAudio();
  // Script channel 2 is mixer channel 0, and that is the channel setPan addresses.
  int channel = caller.Int("PlaySound", {caller.Text(soundName_), ArgDouble(1.0), ArgInt(1)});
  caller.Int("setPan", {ArgInt(2), ArgDouble(0.5)});
  SDL_UnlockAudio();
  ASSERT_EQ(2, channel);  // mixer channel 0, the first free one
  WaitForChannel(0);
  std::vector<StereoFrame> frames = CloseAndReadSoundFrames();
  ASSERT_EQ(size_t(kSoundFrames), frames.size());
  for (const StereoFrame& frame : frames) {
    // A pan of 0.5 gives left 127. 8000 * 127 / 255 in integer arithmetic is 3984, and the right
    // side keeps the full 8000.
    ASSERT_NEAR(kLevel * 127 / 255, frame.left, 2);
    ASSERT_NEAR(kLevel, frame.right, 2);
  }
}

// The mixer would first grow its panning table to the channel number.
TEST_F(GameBuiltinsAudioTest, SetPanOfAChannelTheMixerLacksChangesNothing) {
  SDL_LockAudio();
  int channel = caller.Int("PlaySound", {caller.Text(soundName_), ArgDouble(1.0), ArgInt(1)});
  // 2 + mixingChannels maps to mixer channel mixingChannels, one past the last. 0x7FFFFFFF lies
  // far beyond it. Neither call may change the playing channel's pan.
  caller.Int("setPan", {ArgInt(2 + controller_->mixingChannels), ArgDouble(1)});
  caller.Int("setPan", {ArgInt(0x7FFFFFFF), ArgDouble(1)});
  SDL_UnlockAudio();
  ASSERT_EQ(2, channel);
  WaitForChannel(0);
  std::vector<StereoFrame> frames = CloseAndReadSoundFrames();
  ASSERT_EQ(size_t(kSoundFrames), frames.size());
  for (const StereoFrame& frame : frames) {
    ASSERT_NEAR(kLevel, frame.left, 2);
    ASSERT_NEAR(kLevel, frame.right, 2);
  }
}

TEST_F(GameBuiltinsAudioTest, PlaySound2PansByTheFractionTimes255) {
  // The sound plays on whichever channel is free, so the test waits on the returned channel minus
  // 2 rather than assuming 2.
  int channel = caller.Int("PlaySound2", {caller.Text(soundName_), ArgDouble(1.0), ArgInt(1),
                                          ArgDouble(-0.5)});
  ASSERT_GE(channel, 2);
  WaitForChannel(channel - 2);
  std::vector<StereoFrame> frames = CloseAndReadSoundFrames();
  ASSERT_EQ(size_t(kSoundFrames), frames.size());
  // pan -127: the right side is scaled by (255 - 127) / 255.
  for (const StereoFrame& frame : frames) {
    ASSERT_NEAR(kLevel, frame.left, 2);
    // 8000 * 128 / 255 in integer arithmetic is 4015.
    ASSERT_NEAR(kLevel * 128 / 255, frame.right, 2);
  }
}

TEST_F(GameBuiltinsAudioTest, SetVolumeOfMusicOfOneChannelAndOfAll) {
  // Script channel 1 is the music. A volume of 2.0 is clamped to 128, and Mix_*(…, -1) only reads
  // the level back.
  caller.Int("setVolume", {ArgInt(1), ArgDouble(2.0)});
  EXPECT_EQ(128, Mix_VolumeMusic(-1));
  caller.Int("setVolume", {ArgInt(1), ArgDouble(0.5)});
  EXPECT_EQ(64, Mix_VolumeMusic(-1));
  // Channel 0 sets every mixer channel at once.
  caller.Int("setVolume", {ArgInt(0), ArgDouble(-1)});
  for (int channel = 0; channel < controller_->mixingChannels; ++channel)
    EXPECT_EQ(0, Mix_Volume(channel, -1)) << channel;
  // Script channel 3 is mixer channel 1, so mixer channel 0 and the music keep their levels.
  caller.Int("setVolume", {ArgInt(3), ArgDouble(0.25)});
  EXPECT_EQ(32, Mix_Volume(1, -1));
  EXPECT_EQ(0, Mix_Volume(0, -1));
  EXPECT_EQ(64, Mix_VolumeMusic(-1));
}

TEST_F(GameBuiltinsAudioTest, OutsideGameModeTheChannelBuiltinsDoNothing) {
  controller_->gameMode = 0;
  caller.Int("setVolume", {ArgInt(1), ArgDouble(0.25)});
  caller.Int("setVolume", {ArgInt(0), ArgDouble(0)});
  // 128 is SDL_mixer's full volume, so neither call changed anything.
  EXPECT_EQ(128, Mix_VolumeMusic(-1));
  EXPECT_EQ(128, Mix_Volume(0, -1));
  EXPECT_EQ(0, caller.Int("PlaySound", {caller.Text(soundName_), ArgDouble(1.0), ArgInt(1)}));
  EXPECT_EQ(0, caller.Int("PlayMusic", {caller.Text(soundName_), ArgDouble(1.0), ArgInt(1)}));
  EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(GameBuiltinsAudioTest, StopSoundHaltsAChannelAndTheMusicForGood) {
  int channel = caller.Int("PlaySound", {caller.Text(soundName_), ArgDouble(1.0), ArgInt(0)});
  ASSERT_GE(channel, 2);
  // This is checked right after the play, before any wait, so the sound is still running.
  EXPECT_TRUE(Mix_Playing(channel - 2));
  caller.Int("stopSound", {ArgInt(channel)});
  EXPECT_FALSE(Mix_Playing(channel - 2));

  // Music of two plays: the controller starts the second play itself, so a
  // halt must also drop that play.
  ASSERT_EQ(1, caller.Int("PlayMusic", {caller.Text(soundName_), ArgDouble(1.0), ArgInt(2)}));
  EXPECT_TRUE(Mix_PlayingMusic());
  caller.Int("stopSound", {ArgInt(1)});
  EXPECT_FALSE(Mix_PlayingMusic());
  // A later service pass must not start the dropped second play.
  controller_->ServiceMusic();
  EXPECT_FALSE(Mix_PlayingMusic());
}

}  // namespace
