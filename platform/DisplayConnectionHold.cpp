#include "platform/DisplayConnectionHold.h"

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/VideoDriverChoice.h"
#include "platform/tvkLog.h"

namespace {

bool SdlWouldUseX11() {
  const char* display = std::getenv("DISPLAY");
  return display && *display && SdlTriesX11First();
}

// What the connecting thread and the waiting one share. Whichever of the
// two finishes with it last frees it: the connecting thread, when the
// waiting one gave up, also leaves the display it got too late.
struct Connecting {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  Display* display = nullptr;
};

void Connect(std::shared_ptr<Connecting> connecting) {
  Display* display = XOpenDisplay(nullptr);
  std::lock_guard<std::mutex> lock(connecting->mutex);
  if (connecting->abandoned) {
    if (display) XCloseDisplay(display);
    return;
  }
  connecting->display = display;
  connecting->finished = true;
  connecting->done.notify_all();
}

}  // namespace

DisplayConnectionHold::DisplayConnectionHold() {
  if (!SdlWouldUseX11()) return;
  auto connecting = std::make_shared<Connecting>();
  std::thread(Connect, connecting).detach();
  std::unique_lock<std::mutex> lock(connecting->mutex);
  if (connecting->done.wait_for(lock, std::chrono::seconds(kAnswerSeconds), [&] { return connecting->finished; })) {
    display_ = connecting->display;
    return;
  }
  connecting->abandoned = true;
  silent_ = true;
  tvkLog(TVK_LOG_INFO, "VIDEO", "the display %s took the connection but gave no answer in %d s",
         std::getenv("DISPLAY"), kAnswerSeconds);
}

DisplayConnectionHold::~DisplayConnectionHold() {
  if (display_) XCloseDisplay(display_);
}
