// The desktop player's music: medium- and low-priority music loads on
// threads of its own (game/MusicLoader.h), and MIDI music pauses and goes on
// with the game clock. The handheld has neither.
#ifndef TVK_GAME_DESKTOPMUSIC_H
#define TVK_GAME_DESKTOPMUSIC_H

// Turns both on: background loading, and MusicPauseHook as the game clock's
// audio pause hook. Main thread, at start-up.
void InstallDesktopMusic();

// Under the audio lock: when the music playing is MIDI, pauses (non-zero)
// or restarts (0) it through NativeMidiSetPaused. Other music is left to
// the audio pause itself.
void MusicPauseHook(int pause);

// Pauses or restarts the MIDI music at most once per change of state,
// however often it is repeated; nothing while no music is open. This build
// plays MIDI through SDL_mixer, so pausing the MIDI stream is pausing the
// mixer's music.
void NativeMidiSetPaused(int pause);

// Whether NativeMidiSetPaused holds the music paused (tests).
bool IsNativeMidiPaused();

#endif
