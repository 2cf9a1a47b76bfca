#include "game/FramePacer.h"

#include <chrono>

#include "platform/ClockHooks.h"
#include "platform/tvkLog.h"

namespace {

// Relaxed atomics: plain bytes as the handheld has them, without data races
// on multi-core hosts.
std::atomic<uint8_t> gFrameDone{0};
std::atomic<uint8_t> gFrameDue{0};

// 1000 / fps can be no shorter (at most 500 frames per second).
constexpr int kShortestPeriodMs = 2;
constexpr int kMsPerSecond = 1000;

}  // namespace

bool IsFrameDone() { return gFrameDone.load(std::memory_order_relaxed) != 0; }
void SetFrameDone(bool done) { gFrameDone.store(done ? 1 : 0, std::memory_order_relaxed); }
bool IsFrameDue() { return gFrameDue.load(std::memory_order_relaxed) != 0; }
void SetFrameDue(bool due) { gFrameDue.store(due ? 1 : 0, std::memory_order_relaxed); }
void MarkFrameDone() { SetFrameDone(true); }

int FramePeriodFor(int fps) {
  if (fps <= 0) fps = kDefaultFrameRate;
  int period = kMsPerSecond / fps;
  return period < kShortestPeriodMs ? kShortestPeriodMs : period;
}

FramePacer::FramePacer(const int* periodSource) : periodSource_(periodSource) {}

FramePacer::~FramePacer() { Stop(); }

int FramePacer::Period() const {
  int period = *periodSource_;
  return period < kShortestPeriodMs ? kShortestPeriodMs : period;
}

void FramePacer::Restart() {
  Stop();
  running_ = true;
  if (CurrentClockHooks().virtualTime) {
    stepped_ = true;
    nextWake_ = SystemTicks();
    Step(nextWake_);
    return;
  }
  stepped_ = false;
  stopRequested_.store(false);
  thread_ = SDL_CreateThread(&FramePacer::ThreadBody, this);
  if (!thread_) {
    running_ = false;
    tvkLog(TVK_LOG_ERROR, "FRAME", "cannot start the frame-pacing thread: %s", SDL_GetError());
  }
}

void FramePacer::Stop() {
  if (thread_) {
    {
      std::lock_guard<std::mutex> hold(wakeLock_);
      stopRequested_.store(true);
    }
    wake_.notify_all();
    SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
  }
  running_ = false;
  stepped_ = false;
}

void FramePacer::Step(uint32_t now) {
  if (!stepped_) return;
  // The passes the thread would have made by now, each a frame period apart.
  while (static_cast<int32_t>(now - nextWake_) >= 0) {
    if (IsFrameDone()) SetFrameDue(true);
    nextWake_ += static_cast<uint32_t>(Period());
  }
}

int FramePacer::ThreadBody(void* pacer) {
  static_cast<FramePacer*>(pacer)->RunThread();
  return 0;
}

void FramePacer::RunThread() {
  std::unique_lock<std::mutex> hold(wakeLock_);
  while (!stopRequested_.load()) {
    if (IsFrameDone()) SetFrameDue(true);
    // Sleeps one period; a stop request wakes it at once.
    wake_.wait_for(hold, std::chrono::milliseconds(Period()), [this] { return stopRequested_.load(); });
  }
}
