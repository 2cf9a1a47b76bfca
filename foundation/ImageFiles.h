// Images by name (files, the game data's own images) and their conversion
// to the formats the display takes.
#ifndef TVK_FOUNDATION_IMAGEFILES_H
#define TVK_FOUNDATION_IMAGEFILES_H

#include <SDL/SDL_video.h>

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

#endif
