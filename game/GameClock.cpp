#include "game/GameClock.h"

#include <SDL/SDL.h>

#include <atomic>

#include "platform/ClockHooks.h"

namespace {

// Written by the main thread only; read from any thread (the audio thread
// through SDL_mixer, the media library). Relaxed atomics are plain words.
std::atomic<int> gPaused{0};
std::atomic<uint32_t> gPauseStart{0};
std::atomic<uint32_t> gTotalPaused{0};
std::atomic<int> gSurfacesLost{0};
// Main thread only, as pausing and resuming.
void (*gAudioPauseHook)(int pause) = nullptr;

void PauseAudio(int pause) {
  SDL_PauseAudio(pause);
  if (gAudioPauseHook) gAudioPauseHook(pause);
}

}  // namespace

uint32_t tvkGetTicks() {
  uint32_t paused = gTotalPaused.load(std::memory_order_relaxed);
  if (gPaused.load(std::memory_order_relaxed)) return gPauseStart.load(std::memory_order_relaxed) - paused;
  return SystemTicks() - paused;
}

void PauseGameClock() {
  if (gPaused.load()) return;
  gPauseStart.store(SystemTicks());
  gPaused.store(1);
  PauseAudio(1);
}

void ResumeGameClock() {
  if (!gPaused.load()) return;
  gTotalPaused.store(gTotalPaused.load() + (SystemTicks() - gPauseStart.load()));
  gPaused.store(0);
  PauseAudio(0);
}

void SetAudioPauseHook(void (*hook)(int pause)) { gAudioPauseHook = hook; }

bool IsGameClockPaused() { return gPaused.load() != 0; }

void SetGameClockPaused(bool paused) {
  if (paused)
    PauseGameClock();
  else
    ResumeGameClock();
}

void ResetGameClock() {
  gPaused.store(0);
  gPauseStart.store(0);
  gTotalPaused.store(0);
}

bool SurfacesLost() { return gSurfacesLost.exchange(0) != 0; }
void SetSurfacesLost() { gSurfacesLost.store(1); }
