// Free functions through which the player reaches files: paths written with
// either separator, opening through the stream layer (embedded files first),
// sound and music loading (packed sounds inside the container carry a size
// header and may be compressed), file checksums and small helpers.
#pragma once

#include <SDL/SDL_mixer.h>

#include <cstdint>

class tvkString;
struct tvkRWops;

// Copies src to dst turning every '\' into '/' and dropping a separator that
// directly follows a '/' already written. dst holds strlen(src) + 1 bytes.
void NormalizePath(const char* src, char* dst);
// Null for a null or empty path; otherwise the normalised path through
// tvkRWFromFile (the container's embedded files first).
tvkRWops* OpenFile(const char* path, const char* mode);
// The same without the empty-path test.
tvkRWops* OpenFileUnchecked(const char* path, const char* mode);

// The directories that paths into the game's "data" folder are relative to;
// the controller sets them (the editor directory wins when not empty).
void SetDataDirectories(const char* editorDirectory, const char* loadDirectory);
// Splits path after its last '\' (or, failing one, its last '/'): name is the
// text after it, dir the text before it (empty when the only separator is the
// first character or there is none). A path into the "data" folder ("data"
// alone or followed by a separator) gets the data directory instead.
void SplitPath(const tvkString& path, tvkString& name, tvkString& dir);
// getcwd into buffer.
void GetWorkingDirectory(char* buffer, int size);
// Opening web addresses is a desktop service; nothing on the handheld.
void OpenUrl(const char* address);

// Whether the running game is a standalone (packed) one: its sounds are then
// packed files inside the container. The controller sets it.
void SetStandaloneGame(bool standalone);
bool IsStandaloneGame();
// A sound from a file (or, in a standalone game, a packed sound of the
// container); null when missing or undecodable. Clears SDL's error text.
Mix_Chunk* LoadSoundFile(const char* path);
// Music through the stream layer (embedded files first); null when missing
// or undecodable. Clears SDL's error text.
Mix_Music* LoadMusicFile(const char* path);

// CRC-32 of a file's bytes from offset to the end; 0 when the file cannot be
// opened or offset is not below its size.
uint32_t FileCrc32(const char* path, int offset);

// "tvk_control<n>" with a counter that then increases.
tvkString MakeUniqueControlName();
void ShowMouseCursor();
void HideMouseCursor();
bool IsMouseCursorVisible();
