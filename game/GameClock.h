// The game clock: every piece of game time (animations, paths, actor
// deletions, timer intervals, frame timing) is read from one clock that
// stands still while the game is paused or suspended. It is system time
// (platform/ClockHooks.h) minus the total time spent paused. Pausing the
// clock also pauses audio.
//
// The player's own code reads time only through tvkGetTicks; SDL's key repeat
// and SDL_mixer's fades keep SDL's real time.
//
// Also here: the video driver's lost-surfaces flag.
#ifndef TVK_GAME_GAMECLOCK_H
#define TVK_GAME_GAMECLOCK_H

#include <cstdint>

// Game time in ms: frozen at the pause moment while paused.
uint32_t tvkGetTicks();

// Idempotent: pausing twice and resuming once resumes; the paused span
// counts once. Main thread only.
void PauseGameClock();
void ResumeGameClock();
bool IsGameClockPaused();
void SetGameClockPaused(bool paused);

// Called with 1 right after the clock paused audio and with 0 right after it
// resumed it, on the main thread (the desktop pauses its MIDI music along).
// Null (the default) calls nothing.
void SetAudioPauseHook(void (*hook)(int pause));

// Back to a running clock with nothing paused (a new controller, tests).
void ResetGameClock();

// True once after a video driver reported lost surfaces; reading clears it.
// No driver of the handheld sets it.
bool SurfacesLost();
void SetSurfacesLost();

#endif
