// Frame pacing: frames are not drawn on a timer. A pacing thread only raises
// the frame-due byte, once per frame period, when the previous frame is done;
// the main loop turns that byte into a frame event when no real event waits.
// Only one frame can be pending; frames are never queued.
//
// Under a virtual clock (platform/ClockHooks.h) no thread runs: the main
// loop calls Step on every pass and the pacer raises frames on the same
// schedule the thread would keep, on virtual time.
#ifndef TVK_GAME_FRAMEPACER_H
#define TVK_GAME_FRAMEPACER_H

#include <SDL/SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The two bytes shared by the main thread and the pacing thread, without a
// lock: the pacing thread only ever sets frame-due and never writes
// frame-done; the main thread clears frame-due and writes frame-done.
bool IsFrameDone();
void SetFrameDone(bool done);
bool IsFrameDue();
void SetFrameDue(bool due);
// Lets the next frame be raised (start-up calls it once; the event handler
// at the end of every event).
void MarkFrameDone();

// The frame rate a game gets when its data gives none (0 or less).
constexpr int kDefaultFrameRate = 30;

// The frame period for a frame rate: 1000 / fps ms, at least 2 (so at most
// 500 frames per second). A rate of 0 or less, which would divide by zero,
// paces at kDefaultFrameRate.
int FramePeriodFor(int fps);

class FramePacer {
 public:
  // periodSource is read afresh on every pass (the controller's frame
  // period); it must outlive the pacer.
  explicit FramePacer(const int* periodSource);
  ~FramePacer();  // stops and joins the thread
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // Stops pacing that runs, then starts it again: a thread under real time,
  // the stepped schedule under a virtual clock.
  void Restart();
  // Raises the stop flag and joins the thread; nothing when none runs.
  void Stop();
  bool IsRunning() const { return running_; }

  // Virtual clock only: raises frame-due at each pass of the schedule that
  // `now` has reached. Called by the main loop on every pass.
  void Step(uint32_t now);

 private:
  static int ThreadBody(void* pacer);
  void RunThread();
  int Period() const;

  const int* periodSource_;
  bool running_ = false;
  bool stepped_ = false;
  uint32_t nextWake_ = 0;
  SDL_Thread* thread_ = nullptr;
  std::atomic<bool> stopRequested_{false};
  std::mutex wakeLock_;
  std::condition_variable wake_;
};

#endif
