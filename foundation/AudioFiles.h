// Sound and music loading: packed sounds inside the container carry a size
// header and may be compressed; wave files that would make the media library
// overrun are refused before it sees them.
#ifndef TVK_FOUNDATION_AUDIOFILES_H
#define TVK_FOUNDATION_AUDIOFILES_H

#include <SDL/SDL_mixer.h>

// Whether the running game is a standalone (packed) one: its sounds are then
// packed files inside the container. The controller sets it.
void SetStandaloneGame(bool standalone);
bool IsStandaloneGame();
// A sound from a file (or, in a standalone game, a packed sound of the
// container); null when missing or undecodable. A name the container does
// not hold is looked up on disk only inside the game's directory (see
// IsGameDataDiskName). Clears SDL's error text.
Mix_Chunk* LoadSoundFile(const char* path);
// Music through the stream layer (embedded files first, then the disk as
// for sounds); null when missing or undecodable. Clears SDL's error text.
Mix_Music* LoadMusicFile(const char* path);

#endif
