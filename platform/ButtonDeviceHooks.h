// The handheld's button device: one 32-bit word per read, a set bit for each
// button held. The defaults open the character device named by
// ButtonDevicePath() without blocking; the desktop installs a table without
// a device, and tests point the path at a file of words.
#ifndef TVK_PLATFORM_BUTTONDEVICEHOOKS_H
#define TVK_PLATFORM_BUTTONDEVICEHOOKS_H

#include <cstdint>

#include "platform/HookTable.h"

struct ButtonDeviceHooks {
  // Opens the device at path for reading without blocking. Called on the
  // main thread when the buttons are opened at start-up. Returns a handle
  // (>= 0) or -1 when it cannot be opened. Null means this platform has no
  // button device: nothing is opened and nothing is reported.
  int (*Open)(const char* path);
  // Reads the next button word into *word, bit i set while button i is
  // held. Called on the main thread from the event pump, at most once per
  // poll period. Returns true when a whole word was read; false leaves
  // *word unchanged. Never null when Open is set.
  bool (*ReadWord)(int handle, uint32_t* word);
  // Closes a handle Open returned. Main thread. Never null when Open is set.
  void (*Close)(int handle);
};

// The device of the handheld.
constexpr const char* kHandheldButtonDevice = "/dev/GPIO";
// Names another device or a file of words (read as little-endian 32-bit
// words, the handheld's order).
constexpr const char* kButtonDeviceVariable = "TVK_BUTTON_DEVICE";

// POSIX open/read/close of the device path.
ButtonDeviceHooks DefaultButtonDeviceHooks();

// The table starts as the defaults; a table given to Set is used as it is.
template <>
struct HookTableDefaults<ButtonDeviceHooks> : NullSlotsStayNull<ButtonDeviceHooks> {
  static ButtonDeviceHooks Initial() { return DefaultButtonDeviceHooks(); }
};

inline const ButtonDeviceHooks& CurrentButtonDeviceHooks() { return HookTable<ButtonDeviceHooks>::Current(); }
inline ButtonDeviceHooks SetButtonDeviceHooks(const ButtonDeviceHooks& hooks) {
  return HookTable<ButtonDeviceHooks>::Set(hooks);
}

// The path the button reader opens: the environment variable's value when it
// is set and not empty, else the handheld's device.
const char* ButtonDevicePath();

#endif
