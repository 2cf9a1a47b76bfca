// The desktop player's process-ending behaviour: fatal messages in a message
// box with the error icon, no device menu, no purgeable-memory cap; and no
// handheld button device.
#include <unistd.h>

#include <cstdlib>

#include "platform/ButtonDeviceHooks.h"
#include "platform/PlatformHooks.h"
#include "platform/tvkLog.h"
#include "platform/windows/MessageWindowHooks.h"

namespace {

// Stand-in for the Win32 error message box (text, caption, error icon, no
// owner window): this build has no window system of its own, so the box's
// caption and text go to standard error, and, when there is a display, to a
// dialog window as well (a player started from a desktop has no terminal).
void ShowErrorMessageBox(const char* message, const char* caption) {
  // Never waits for standard error's reader (see tvkWriteMessage).
  tvkWriteMessage(STDERR_FILENO, "[", caption, "] ", message, "\n");
  const char* display = std::getenv("DISPLAY");
  if (display && *display) CurrentMessageWindowHooks().ShowInWindow(message, caption);
}

}  // namespace

void InstallDesktopPlatformHooks() {
  PlatformHooks hooks = CurrentPlatformHooks();
  hooks.ReturnToDeviceMenu = nullptr;
  hooks.ShowFatalError = ShowErrorMessageBox;
  hooks.purgeableMemoryCap = 0;
  SetPlatformHooks(hooks);
  ButtonDeviceHooks noButtons = {};
  SetButtonDeviceHooks(noButtons);
}
