// The desktop's MIDI pause: pausing the game clock pauses MIDI music once
// and resuming restarts it; other music is left alone; repeated calls
// change the music at most once per change of state.
#include "game/DesktopMusic.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/MusicLoader.h"
#include "tests/fixture/MidiWriter.h"
#include "tests/fixture/WavWriter.h"

// SDL_mixer 1.2 leaks 35 bytes in every MIDI load (its own, freed music
// or not): the MIDI loads of these tests are kept out of the leak check.
// The functions exist only under LeakSanitizer.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace {

int PlayMidi(GameControl* controller, const std::string& path) {
  if (__lsan_disable) __lsan_disable();
  const int played = controller->PlayAudio(true, path.c_str(), 100, 1, 0, 0);
  if (__lsan_enable) __lsan_enable();
  return played;
}

class DesktopMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::MidiFile(96 * 40)).SaveToFile(midi_));
    std::vector<int16_t> samples(22050 * 5, 4000);
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WavFile(samples, 1, 22050)).SaveToFile(wav_));
    controller_ = new GameControl;
    ASSERT_TRUE(controller_->audioOpen);
    InstallDesktopMusic();
  }
  void TearDown() override {
    ResumeGameClock();
    SetAudioPauseHook(nullptr);
    MusicLoader::Instance().EnableBackgroundLoading(false);
    delete controller_;
    ResetGameClock();
    std::remove(midi_.c_str());
    std::remove(wav_.c_str());
    SDL_Quit();
  }

  // Music is named as a game names it: inside the game's directory.
  fixture::ScopedScratchDirectory scratch_;
  std::string midi_ = fixture::TemporaryName("pause.mid");
  std::string wav_ = fixture::TemporaryName("pause.wav");
  GameControl* controller_ = nullptr;
};

TEST_F(DesktopMusicTest, MidiMusicPausesAndGoesOnWithTheGameClock) {
  ASSERT_EQ(1, PlayMidi(controller_, midi_));
  ASSERT_EQ(MUS_MID, Mix_GetMusicType(nullptr));
  PauseGameClock();
  EXPECT_TRUE(Mix_PausedMusic());
  EXPECT_TRUE(IsNativeMidiPaused());
  PauseGameClock();
  EXPECT_TRUE(Mix_PausedMusic());
  ResumeGameClock();
  EXPECT_FALSE(Mix_PausedMusic());
  EXPECT_FALSE(IsNativeMidiPaused());
  EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(DesktopMusicTest, OtherMusicIsLeftToTheAudioPause) {
  ASSERT_EQ(1, controller_->PlayAudio(true, wav_.c_str(), 100, 1, 0, 0));
  ASSERT_EQ(MUS_WAV, Mix_GetMusicType(nullptr));
  PauseGameClock();
  EXPECT_FALSE(Mix_PausedMusic());
  EXPECT_FALSE(IsNativeMidiPaused());
  ResumeGameClock();
  EXPECT_FALSE(Mix_PausedMusic());
}

TEST_F(DesktopMusicTest, EachChangeOfStatePausesOrRestartsOnce) {
  ASSERT_EQ(1, PlayMidi(controller_, midi_));
  NativeMidiSetPaused(1);
  ASSERT_TRUE(Mix_PausedMusic());
  // Someone else restarts the music; a repeated pause does not pause again,
  // it was paused once already.
  Mix_ResumeMusic();
  NativeMidiSetPaused(1);
  EXPECT_FALSE(Mix_PausedMusic());
  NativeMidiSetPaused(0);
  EXPECT_FALSE(IsNativeMidiPaused());
  // And a repeated restart does not restart music paused elsewhere.
  Mix_PauseMusic();
  NativeMidiSetPaused(0);
  EXPECT_TRUE(Mix_PausedMusic());
  Mix_ResumeMusic();
}

}  // namespace
