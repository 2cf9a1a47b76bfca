// The handheld player's process-ending behaviour: fatal messages go to
// standard output (there is no window system), the device is handed back to
// its menu program, and purgeable memory is capped at 4 MB.
#include <unistd.h>

#include "platform/PlatformHooks.h"
#include "platform/tvkLog.h"

namespace {

// Never waits for standard output's reader (see tvkWriteMessage).
void PrintFatalError(const char* message, const char* caption) {
  tvkWriteMessage(STDOUT_FILENO, caption, ": ", message, "\n");
}

}  // namespace

void InstallHandheldPlatformHooks(void (*returnToDeviceMenu)()) {
  PlatformHooks hooks = CurrentPlatformHooks();
  hooks.ReturnToDeviceMenu = returnToDeviceMenu;
  hooks.ShowFatalError = PrintFatalError;
  hooks.purgeableMemoryCap = kHandheldPurgeableMemoryCap;
  SetPlatformHooks(hooks);
}
