// The desktop player's music: background loading and the MIDI pause.
#include "game/DesktopMusic.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include "game/GameClock.h"
#include "game/MusicLoader.h"

namespace {

// Main thread only (the game clock's pause and resume).
bool gMidiPaused = false;

}  // namespace

void InstallDesktopMusic() {
  MusicLoader::Instance().EnableBackgroundLoading(true);
  SetAudioPauseHook(MusicPauseHook);
}

void MusicPauseHook(int pause) {
  SDL_LockAudio();
  if (Mix_PlayingMusic() && Mix_GetMusicType(nullptr) == MUS_MID) NativeMidiSetPaused(pause);
  SDL_UnlockAudio();
}

void NativeMidiSetPaused(int pause) {
  if (pause) {
    if (gMidiPaused) return;
    Mix_PauseMusic();
    gMidiPaused = true;
  } else {
    if (!gMidiPaused) return;
    Mix_ResumeMusic();
    gMidiPaused = false;
  }
}

bool IsNativeMidiPaused() { return gMidiPaused; }
