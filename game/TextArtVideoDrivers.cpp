#include "game/TextArtVideoDrivers.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/VideoDriverChoice.h"
#include "platform/tvkLog.h"

namespace {

const char* const kTextArtDrivers[] = {"aalib", "caca"};
// The text-art library reads its output driver from this variable; its null
// driver draws nowhere, so a caca start SDL falls back to leaves the terminal
// alone until it is refused below. (A driver name it does not know would make
// SDL's clean-up of the failed start crash.)
constexpr const char* kCacaDriverVariable = "CACA_DRIVER";
constexpr const char* kNoCacaDriver = "null";
// SDL keeps 127 characters of an error text: the reason must fit.
constexpr size_t kDisplayNameShown = 24;
constexpr const char* kNoVideoDevice = "No available video device";

bool IsTextArtDriver(const char* name) {
  for (const char* driver : kTextArtDrivers) {
    if (SameVideoDriver(name, driver)) return true;
  }
  return false;
}

}  // namespace

std::string MissingDisplayReason() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return "no display (DISPLAY is not set)";
  std::string name(display);
  if (name.size() > kDisplayNameShown) name = name.substr(0, kDisplayNameShown) + "...";
  return "the display " + name + " does not answer";
}

namespace {

// The video driver SDL runs; empty when none does.
std::string RunningDriver() {
  char driver[32] = "";
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_VideoDriverName(driver, sizeof driver)) return "";
  return driver;
}

// A text-art driver that SDL chose on its own.
bool RefuseChosenTextArtDriver() {
  std::string driver = RunningDriver();
  if (!IsTextArtDriver(driver.c_str())) return false;
  tvkLog(TVK_LOG_INFO, "VIDEO",
         "video driver %s refused: it is used only when SDL_VIDEODRIVER names it", driver.c_str());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetError("%s", MissingDisplayReason().c_str());
  return true;
}

}  // namespace

bool StartSdlWithoutTextArt(uint32_t flags) {
  bool chosenBySdl = !NamedVideoDriver();
  if (chosenBySdl) setenv(kCacaDriverVariable, kNoCacaDriver, 1);
  if (SDL_Init(flags) < 0) {
    // SDL ran out of drivers, X11 the first or the only one it tried: no
    // display answered.
    const char* error = SDL_GetError();
    if (SdlTriesX11First() && (flags & SDL_INIT_VIDEO) && error &&
        std::strcmp(error, kNoVideoDevice) == 0) {
      SDL_SetError("%s", MissingDisplayReason().c_str());
    }
    return false;
  }
  if (chosenBySdl && RefuseChosenTextArtDriver()) return false;
  return true;
}

bool TextArtDriverRuns() { return IsTextArtDriver(RunningDriver().c_str()); }
