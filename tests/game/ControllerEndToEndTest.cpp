// The controller core end to end: a controller runs the main loop for a
// number of frames on a virtual clock, takes key and button input and plays
// a sound that SDL's disk audio driver writes out.
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/GameControl.h"
#include "game/HandheldButtons.h"
#include "platform/ButtonDeviceHooks.h"
#include "tests/fixture/ButtonWordWriter.h"
#include "tests/fixture/WavWriter.h"
#include "tests/game/MainLoopTestSupport.h"

namespace {

class ControllerEndToEnd : public EventQueueTest {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioOut_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    setenv(kButtonDeviceVariable, buttons_.c_str(), 1);
    EventQueueTest::SetUp();
  }
  void TearDown() override {
    TheHandheldButtons().Close();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    unsetenv(kButtonDeviceVariable);
    for (const std::string& path : {audioOut_, buttons_, sound_}) std::remove(path.c_str());
    EventQueueTest::TearDown();
  }

  std::string audioOut_ = fixture::TemporaryPath("e2e-audio.raw");
  std::string buttons_ = fixture::TemporaryPath("e2e-buttons");
  // Named as a game names it: inside the game's directory.
  fixture::ScopedScratchDirectory scratch_;
  std::string sound_ = fixture::TemporaryName("e2e-sound.wav");
};

TEST_F(ControllerEndToEnd, FramesKeysButtonsAndSound) {
  // Button B held for two reads, then released.
  ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::ButtonWordFile({1u << 13, 1u << 13, 0})).SaveToFile(buttons_));
  ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::WavFile(std::vector<int16_t>(1000, 3000), 1, 22050)).SaveToFile(sound_));
  GameControl* controller = new GameControl;
  ASSERT_TRUE(controller->audioOpen);
  controller->gameMode = 1;
  controller->RemapKey(SDLK_x, SDLK_z);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(TheHandheldButtons().Open());
  testing::internal::GetCapturedStdout();
  MarkFrameDone();
  controller->SetFrameRate(25);

  RunFrames(3);
  // As SDL reads a press: the key's byte in its state, then the event (a
  // key SDL holds up at the frame went up unheard).
  SDL_GetKeyState(nullptr)[SDLK_x] = SDL_PRESSED;
  PushKey(SDL_KEYDOWN, SDLK_x);
  std::vector<uint32_t> times = RunFrames(10);
  // The script map made x a z; the button's press and release went through
  // the device map (B is b) and are over by now.
  EXPECT_EQ(controller->keysDown.Find(SDLK_z) != nullptr, true);
  EXPECT_EQ(controller->keysDown.Find(SDLK_b), nullptr);
  ASSERT_GE(controller->keyHistory.Count(), 2);
  EXPECT_EQ(controller->keyHistory.Front(), SDLK_z);
  EXPECT_EQ(controller->keyHistory.Head()->next->item, SDLK_b);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 40u);
  SDL_GetKeyState(nullptr)[SDLK_x] = SDL_RELEASED;

  int channel = controller->PlayAudio(false, sound_.c_str(), 128, 2, 0, -255) - 2;
  ASSERT_GE(channel, 0);
  for (int waited = 0; waited < 5000 && Mix_Playing(channel); ++waited) SDL_Delay(1);
  delete controller;

  fixture::Bytes out = fixture::LoadFile(audioOut_);
  size_t leftOnly = 0;
  for (size_t at = 0; at + 4 <= out.size(); at += 4) {
    int left = static_cast<int16_t>(out[at] | out[at + 1] << 8);
    int right = static_cast<int16_t>(out[at + 2] | out[at + 3] << 8);
    EXPECT_EQ(right, 0);
    if (std::abs(left - 3000) <= 2) ++leftOnly;
  }
  EXPECT_EQ(leftOnly, 2000u) << "the sound played twice, on the left";
}

}  // namespace
