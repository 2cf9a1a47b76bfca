// The handheld player's process-ending behaviour: fatal messages go to
// standard output (there is no window system), the device is handed back to
// its menu program, and purgeable memory is capped at 4 MB.
#include <cstdio>

#include "platform/PlatformHooks.h"

namespace {

void PrintFatalError(const char* message, const char* caption) {
  std::printf("%s: %s\n", caption ? caption : "", message ? message : "");
  std::fflush(stdout);
}

}  // namespace

void InstallHandheldPlatformHooks(void (*returnToDeviceMenu)()) {
  PlatformHooks hooks = CurrentPlatformHooks();
  hooks.ReturnToDeviceMenu = returnToDeviceMenu;
  hooks.ShowFatalError = PrintFatalError;
  hooks.purgeableMemoryCap = kHandheldPurgeableMemoryCap;
  SetPlatformHooks(hooks);
}
