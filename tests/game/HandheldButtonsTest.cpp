// The handheld button reader over a file of button words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/HandheldButtons.h"
#include "platform/ButtonDeviceHooks.h"
#include "tests/fixture/ButtonWordWriter.h"
#include "tests/game/MainLoopTestSupport.h"

namespace {

// Button bits as ButtonKeyCode numbers them: bit 0 gives 420, bit 1 gives 424, bit 8 gives 435,
// bit 12 gives 429 and bit 18 gives 428; bits from 19 up name no button.
constexpr uint32_t kUp = 1u << 0, kUpLeft = 1u << 1, kStart = 1u << 8, kA = 1u << 12, kClick = 1u << 18;

class HandheldButtonsTest : public EventQueueTest {
 protected:
  // Restores the default device hooks and removes the environment variable and the temporary file,
  // so later tests see neither this fixture's file nor a replaced hook.
  void TearDown() override {
    buttons_.Close();
    unsetenv(kButtonDeviceVariable);
    std::remove(path_.c_str());
    SetButtonDeviceHooks(DefaultButtonDeviceHooks());
    EventQueueTest::TearDown();
  }

  void OpenWords(const std::vector<uint32_t>& words) {
    ASSERT_TRUE(fixture::ByteWriter().Raw(fixture::ButtonWordFile(words)).SaveToFile(path_));
    setenv(kButtonDeviceVariable, path_.c_str(), 1);
    // Open's printed output is captured and dropped so it stays out of the test log.
    testing::internal::CaptureStdout();
    bool opened = buttons_.Open();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened);
  }
  // Polls and returns the key events it pushed.
  std::vector<int> PollAt(uint32_t now) {
    // The virtual clock is set before each poll, since reads are paced on its time.
    clock_.Set(now);
    buttons_.Poll();
    return DrainKeyEvents();
  }

  HandheldButtons buttons_;
  std::string path_ = fixture::TemporaryPath("buttons");
};

using Keys = std::vector<int>;

TEST_F(HandheldButtonsTest, ChangedBitsBecomeKeyEventsInBitOrder) {
  OpenWords({kA, kA, 0, kUp | kUpLeft | kClick, kUpLeft | kStart});
  EXPECT_EQ(PollAt(10000), Keys({429}));
  EXPECT_EQ(PollAt(10016), Keys({}));  // held: nothing more
  EXPECT_EQ(PollAt(10032), Keys({-429}));
  EXPECT_EQ(PollAt(10048), Keys({420, 424, 428}));
  // Releases are negative codes. Going from kUp|kUpLeft|kClick to kUpLeft|kStart, bit 0 falls
  // (-420), bit 8 rises (435) and bit 18 falls (-428), while the held kUpLeft gives nothing;
  // events come out in bit order.
  EXPECT_EQ(PollAt(10064), Keys({-420, 435, -428}));
  EXPECT_EQ(buttons_.LastWord(), kUpLeft | kStart);
}

TEST_F(HandheldButtonsTest, PollsCloserThanSixteenMillisecondsReadNothing) {
  OpenWords({kA, 0});
  EXPECT_EQ(PollAt(10000), Keys({429}));
  EXPECT_EQ(PollAt(10010), Keys({})) << "the second word was read 10 ms after the first";
  EXPECT_EQ(PollAt(10015), Keys({}));
  // At 16 ms after the first read the second word is taken, and A is released.
  EXPECT_EQ(PollAt(10016), Keys({-429}));
}

// The end of the file stands for a read that fails: held buttons stay held
// instead of being released and pressed again.
TEST_F(HandheldButtonsTest, FailedReadKeepsTheLastWord) {
  OpenWords({kA | kUp});
  EXPECT_EQ(PollAt(10000), Keys({420, 429}));
  // After its one word the file is at its end, so each later read fails and no release is sent.
  EXPECT_EQ(PollAt(10016), Keys({}));
  EXPECT_EQ(PollAt(10032), Keys({}));
  EXPECT_EQ(buttons_.LastWord(), kA | kUp);
}

TEST_F(HandheldButtonsTest, BitsAboveTheButtonsAreIgnored) {
  // 0xFFF80000 sets only bits 19 to 31, so the first word gives no event and the second gives only
  // A.
  OpenWords({0xFFF80000u, kA | 0x00080000u});
  EXPECT_EQ(PollAt(10000), Keys({}));
  EXPECT_EQ(PollAt(10016), Keys({429}));
}

TEST_F(HandheldButtonsTest, MissingDeviceIsReportedAndGivesNoEvents) {
  setenv(kButtonDeviceVariable, "/nonexistent/button-device", 1);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(buttons_.Open());
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("GPIO OPEN FAIL\n"), std::string::npos) << printed;
  EXPECT_FALSE(buttons_.IsOpen());
  // A poll on a reader that never opened pushes nothing.
  EXPECT_EQ(PollAt(10000), Keys({}));
}

TEST_F(HandheldButtonsTest, PlatformWithoutADeviceOpensNothingAndSaysNothing) {
  // With zeroed hooks, Open fails without printing the failure line.
  ButtonDeviceHooks none = {};
  SetButtonDeviceHooks(none);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(buttons_.Open());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ButtonDevicePath, DefaultsToTheHandheldDevice) {
  // An unset or empty variable falls back to the default path; any other value is used as it
  // stands.
  unsetenv(kButtonDeviceVariable);
  EXPECT_STREQ(ButtonDevicePath(), "/dev/GPIO");
  setenv(kButtonDeviceVariable, "", 1);
  EXPECT_STREQ(ButtonDevicePath(), "/dev/GPIO");
  setenv(kButtonDeviceVariable, "/tmp/words", 1);
  EXPECT_STREQ(ButtonDevicePath(), "/tmp/words");
  unsetenv(kButtonDeviceVariable);
}

}  // namespace
