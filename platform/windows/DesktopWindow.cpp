// The desktop player's application window.
#include "platform/windows/DesktopWindow.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/EventPostOnce.h"
#include "platform/tvkLog.h"

namespace {

// Used when the executable's path cannot be read, and by ApplicationName before RegisterApp has
// run.
const char kDefaultAppName[] = "Tavrik";

std::string gAppName;
bool gRegistered = false;
// The one buffer that both posting functions fill, with one byte more than kOutsideTextMax for the
// closing zero. A waiting event points here, so a later post replaces the text that event will
// deliver.
char gOutsideText[kOutsideTextMax + 1];

// One event waiting is enough: it points at the buffer, which holds the
// latest text.
bool PostOutsideTextEvent() {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = kOutsideTextEvent;
  event.user.code = 0;
  event.user.data1 = gOutsideText;
  event.user.data2 = nullptr;
  // Only a full queue counts as failure.
  return PostEventOnce(event) != EventPost::kQueueFull;
}

// The running executable's path, empty when it cannot be read.
std::string ModuleFileName() {
  char path[PATH_MAX];
  // readlink writes no closing zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  return std::string(path, size_t(length));
}

void SayOnce(bool* said, const char* what) {
  if (*said) return;
  *said = true;
  tvkLog(TVK_LOG_INFO, "WINDOW", "%s is left to the window manager here", what);
}

}  // namespace

// Drops a four-character suffix that starts with a dot, then keeps what follows the last slash or
// backslash. For example, /usr/games/tavrik.exe gives tavrik, /opt/a.bin gives a, and an empty
// path gives the default name. A name that ends in a separator is returned whole.
std::string AppNameFromModuleFile(const char* moduleFileName) {
  std::string name = moduleFileName ? moduleFileName : "";
  if (name.empty()) return kDefaultAppName;
  if (name.size() > 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
  const size_t separator = name.find_last_of("\\/");
  if (separator == std::string::npos || separator + 1 == name.size()) return name;
  return name.substr(separator + 1);
}

int RegisterApp() {
  // Runs once per process: later calls keep the first name and also return 0.
  if (gRegistered) return 0;
  gAppName = AppNameFromModuleFile(ModuleFileName().c_str());
  gRegistered = true;
  tvkLog(TVK_LOG_DEBUG, "WINDOW", "window class %s registered; no icon resource %s here", gAppName.c_str(),
         gAppName.c_str());
  return 0;
}

const char* ApplicationName() { return gRegistered ? gAppName.c_str() : kDefaultAppName; }

bool IsAppRegistered() { return gRegistered; }

bool PostOutsideText(const void* data, size_t size) {
  if (!data || size == 0) return false;
  // The old text is cleared first. At most kOutsideTextMax bytes are kept, which leaves room for
  // the zero.
  std::memset(gOutsideText, 0, sizeof gOutsideText);
  const size_t kept = size < kOutsideTextMax ? size : kOutsideTextMax;
  std::memcpy(gOutsideText, data, kept);
  gOutsideText[kept] = '\0';
  return PostOutsideTextEvent();
}

bool PostDroppedFile(const char* path) {
  if (!path || !*path) return false;
  // At most kOutsideTextMax - 1 bytes are copied, up to the path's end. The zero written right
  // after them ends the text, so what an earlier post left beyond it is not read.
  const size_t kept = strnlen(path, kOutsideTextMax - 1);
  std::memcpy(gOutsideText, path, kept);
  gOutsideText[kept] = '\0';
  return PostOutsideTextEvent();
}

const char* OutsideText() { return gOutsideText; }

uintptr_t GameWindowHandle() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWMInfo(&info) != 1) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return uintptr_t(info.info.x11.window);
#endif
  return 0;
}

bool IsGameWindowForeground() { return (SDL_GetAppState() & SDL_APPINPUTFOCUS) != 0; }

// Without a video surface the window never counts as minimised.
bool IsGameWindowMinimised() { return SDL_GetVideoSurface() && !(SDL_GetAppState() & SDL_APPACTIVE); }

bool IsGameWindowMaximised() { return false; }

// Each of these functions has its own flag, so each one is said once per process.
void MaximiseGameWindow() {
  static bool said = false;
  SayOnce(&said, "maximising the window");
}

void ShowGameWindow() {
  static bool said = false;
  SayOnce(&said, "showing the window");
}

void RestoreGameWindow() {
  static bool said = false;
  SayOnce(&said, "restoring the window");
}

void SetGameWindowIcon() {
  static bool said = false;
  SayOnce(&said, "the window icon");
}
