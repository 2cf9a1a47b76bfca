// Free functions through which the player reaches files: paths written with
// either separator, opening through the stream layer (embedded files first),
// sound and music loading (packed sounds inside the container carry a size
// header and may be compressed), file checksums and small helpers.
#ifndef TVK_FOUNDATION_FILEUTILS_H
#define TVK_FOUNDATION_FILEUTILS_H

#include <SDL/SDL_mixer.h>
#include <SDL/SDL_video.h>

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
// Shortens path for display to at most maxLength characters: its first
// component (with any leading separators), "..." and the longest tail that
// begins at a separator ('/' or '\') and still fits. When not even the
// shortest such form fits, the result is the name after the last separator
// if that fits, else the name anyway when keepName (longer than maxLength),
// else empty. A path that fits is kept whole.
void ShortenPath(tvkString& result, const tvkString& path, int maxLength, bool keepName);
// getcwd into buffer.
void GetWorkingDirectory(char* buffer, int size);
// Opening web addresses is a desktop service: the address goes to the
// installed opener (UrlOpenerHooks.h); nothing without one (the handheld).
// When the opener cannot start one, that is logged once.
void OpenUrl(const char* address);

// Receives window captions. The desktop start-up installs one that sets the
// real caption; the handheld has no window and installs none.
typedef void (*CaptionHook)(const char* title, const char* icon);
// Null removes the hook.
void InstallCaptionHook(CaptionHook hook);
// Forwards to the caption hook; does nothing while none is installed.
void SetWindowCaption(const char* title, const char* icon);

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

// No image decoder is part of the handheld build: always null.
SDL_Surface* LoadImageFile(const char* path);
// Finds an image among the game data by name. The sprite engine installs it
// (it looks the name up as a binary-data resource of its vault); the
// foundation library does not depend on the engine.
typedef SDL_Surface* (*GameDataImageLookup)(const char* name);
// Null removes the lookup.
void InstallGameDataImageLookup(GameDataImageLookup lookup);
// The installed lookup's answer; null for a null or empty name or while no
// lookup is installed.
SDL_Surface* LoadImageFromGameData(const char* name);
// LoadImageFile, then (when fromGameData) LoadImageFromGameData, then
// ConvertSurfaceForDisplay freeing the loaded surface; null when neither
// finds the image.
SDL_Surface* LoadImageSurface(const char* name, bool fromGameData);
// A new software surface holding the source's pixels: 4 bytes per pixel give
// 32 bits (masks 0xFF0000, 0xFF00, 0xFF, 0xFF000000, converted pixel by pixel
// through SDL_GetRGBA and SDL_MapRGBA), 3 bytes 24 bits (0xFF0000, 0xFF00,
// 0xFF) and 1 or 2 bytes 16 bits (0xF800, 0x7E0, 0x1F), both by a plain
// copying blit. A colour-keyed source gives a colour-keyed result whose key
// is what the source's key pixels became. The source is freed when asked,
// also when the result cannot be made (null).
SDL_Surface* ConvertSurfaceForDisplay(SDL_Surface* source, bool freeSource);
// The surface converted by SDL_ConvertSurface to 32 bits per pixel (masks
// 0xFF0000, 0xFF00, 0xFF, 0xFF000000, the per-surface alpha taken from the
// old format); the source is freed on success. Null, with the source kept,
// on failure.
SDL_Surface* ConvertSurfaceTo32(SDL_Surface* source);

// CRC-32 of a file's bytes from offset to the end; 0 when the file cannot be
// opened or offset is not below its size.
uint32_t FileCrc32(const char* path, int offset);

// "tvk_control<n>" with a counter that then increases.
tvkString MakeUniqueControlName();
void ShowMouseCursor();
void HideMouseCursor();
bool IsMouseCursorVisible();

#endif
