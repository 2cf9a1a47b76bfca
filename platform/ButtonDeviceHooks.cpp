/*
 * Supplies the POSIX default hooks for the button device. Open asks for read-write without
 * blocking. Each read must give exactly four bytes, which become one word. The path comes from the
 * environment variable and otherwise falls back to the handheld's device.
 */
#include "platform/ButtonDeviceHooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

int OpenDevice(const char* path) { return open(path, O_RDWR | O_NONBLOCK); }

// The word as the handheld stores it: four bytes, least significant first.
bool ReadDeviceWord(int handle, uint32_t* word) {
  unsigned char bytes[4];
  ssize_t got;
  do {
    got = read(handle, bytes, sizeof bytes);
  } while (got < 0 && errno == EINTR);
  // A short read, an error such as EAGAIN when nothing is waiting, or zero bytes at the end of a
  // file of words all return false and leave *word untouched; only EINTR is retried.
  if (got != static_cast<ssize_t>(sizeof bytes)) return false;
  *word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

void CloseDevice(int handle) { close(handle); }

}  // namespace

ButtonDeviceHooks DefaultButtonDeviceHooks() {
  ButtonDeviceHooks hooks = {};
  hooks.Open = OpenDevice;
  hooks.ReadWord = ReadDeviceWord;
  hooks.Close = CloseDevice;
  return hooks;
}

const char* ButtonDevicePath() {
  const char* path = std::getenv(kButtonDeviceVariable);
  return (path && *path) ? path : kHandheldButtonDevice;
}
