// The button device table: the default reads little-endian words from the
// device path; the desktop has no device.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/ButtonDeviceHooks.h"
#include "platform/PlatformHooks.h"

namespace {

TEST(ButtonDeviceHooks, DefaultReadsWholeLittleEndianWords) {
  // The process id in the name keeps concurrent test processes from sharing one scratch file.
  std::string path = "/tmp/tvk-words-" + std::to_string(getpid());
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Eleven bytes: two whole four-byte words followed by three leftover bytes.
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0x00, 0x08, 0x80, 0xAA, 0xBB, 0xCC};
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
  }
  ButtonDeviceHooks device = DefaultButtonDeviceHooks();
  int handle = device.Open(path.c_str());
  ASSERT_GE(handle, 0);
  uint32_t word = 0;
  ASSERT_TRUE(device.ReadWord(handle, &word));
  // Bytes 01 02 03 04 are taken least significant first, giving 0x04030201.
  EXPECT_EQ(word, 0x04030201u);
  ASSERT_TRUE(device.ReadWord(handle, &word));
  EXPECT_EQ(word, 0x800800FFu);
  EXPECT_FALSE(device.ReadWord(handle, &word)) << "three bytes are not a word";
  // A rejected short read leaves the output word holding the previous value.
  EXPECT_EQ(word, 0x800800FFu);
  // Once the leftover bytes are refused, later reads keep failing.
  EXPECT_FALSE(device.ReadWord(handle, &word));
  device.Close(handle);
  std::remove(path.c_str());
  // A path that cannot be opened yields a negative handle.
  EXPECT_LT(device.Open("/nonexistent/device"), 0);
}

TEST(ButtonDeviceHooks, DesktopHasNoDevice) {
  PlatformHooks saved = CurrentPlatformHooks();
  InstallDesktopPlatformHooks();
  EXPECT_EQ(CurrentButtonDeviceHooks().Open, nullptr);
  SetPlatformHooks(saved);
  // The button table is put back to the default as well, so later tests again see an Open entry.
  SetButtonDeviceHooks(DefaultButtonDeviceHooks());
  EXPECT_NE(CurrentButtonDeviceHooks().Open, nullptr);
}

}  // namespace
