// Image loading and surface conversion (see ImageFiles.h).
#include "foundation/ImageFiles.h"

#include <SDL/SDL.h>

namespace {

GameDataImageLookup gameDataImageLookup = nullptr;

// Pixels are read and written in place: surfaces that need it are locked.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface)
      : surface_(surface), locked_(SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0) {}
  ~SurfaceLock() {
    if (locked_) SDL_UnlockSurface(surface_);
  }
  bool Usable() const { return !SDL_MUSTLOCK(surface_) || locked_; }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

 private:
  SDL_Surface* surface_;
  bool locked_;
};

Uint32 GetPixel(const SDL_Surface* surface, int x, int y) {
  const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                    x * surface->format->BytesPerPixel;
  switch (surface->format->BytesPerPixel) {
    case 1: return *at;
    case 2: return *reinterpret_cast<const Uint16*>(at);
    case 3:
      return SDL_BYTEORDER == SDL_LIL_ENDIAN ? Uint32(at[0]) | Uint32(at[1]) << 8 | Uint32(at[2]) << 16
                                             : Uint32(at[2]) | Uint32(at[1]) << 8 | Uint32(at[0]) << 16;
    default: return *reinterpret_cast<const Uint32*>(at);
  }
}

// Pixel by pixel into a new 32-bit surface with an alpha channel.
SDL_Surface* CopyInto32(SDL_Surface* source) {
  SDL_Surface* result = SDL_CreateRGBSurface(SDL_SWSURFACE, source->w, source->h, 32, 0xFF0000, 0xFF00,
                                             0xFF, 0xFF000000);
  if (!result) return nullptr;
  SurfaceLock sourceLock(source);
  SurfaceLock resultLock(result);
  if (!sourceLock.Usable() || !resultLock.Usable()) {
    SDL_FreeSurface(result);
    return nullptr;
  }
  for (int y = 0; y < source->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(result->pixels) + y * result->pitch);
    for (int x = 0; x < source->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(GetPixel(source, x, y), source->format, &r, &g, &b, &a);
      row[x] = SDL_MapRGBA(result->format, r, g, b, a);
    }
  }
  return result;
}

// A blit into a new surface of the given format that copies every pixel:
// the source's colour key and per-surface alpha are set aside for it (a
// keyed pixel would be skipped, a translucent one blended with black) and
// put back afterwards.
SDL_Surface* CopyByBlit(SDL_Surface* source, int depth, Uint32 red, Uint32 green, Uint32 blue) {
  SDL_Surface* result = SDL_CreateRGBSurface(SDL_SWSURFACE, source->w, source->h, depth, red, green, blue, 0);
  if (!result) return nullptr;
  Uint32 keyFlags = source->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK);
  Uint32 key = source->format->colorkey;
  Uint32 alphaFlags = source->flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
  Uint8 alpha = source->format->alpha;
  if (keyFlags & SDL_SRCCOLORKEY) SDL_SetColorKey(source, 0, 0);
  if (alphaFlags & SDL_SRCALPHA) SDL_SetAlpha(source, 0, SDL_ALPHA_OPAQUE);
  bool copied = SDL_BlitSurface(source, nullptr, result, nullptr) == 0;
  if (keyFlags & SDL_SRCCOLORKEY) SDL_SetColorKey(source, keyFlags, key);
  if (alphaFlags & SDL_SRCALPHA) SDL_SetAlpha(source, alphaFlags, alpha);
  if (!copied) {
    SDL_FreeSurface(result);
    return nullptr;
  }
  return result;
}

// What the source's key became in the result: the converted pixel of the
// first source pixel holding the key (so that every such pixel stays
// transparent whatever rounding the conversion did), else the key's colour
// mapped into the result's format.
Uint32 ConvertedColorKey(SDL_Surface* source, SDL_Surface* result) {
  Uint32 key = source->format->colorkey;
  {
    SurfaceLock sourceLock(source);
    SurfaceLock resultLock(result);
    if (sourceLock.Usable() && resultLock.Usable()) {
      for (int y = 0; y < source->h; ++y) {
        for (int x = 0; x < source->w; ++x) {
          if (GetPixel(source, x, y) == key) return GetPixel(result, x, y);
        }
      }
    }
  }
  Uint8 r, g, b, a;
  SDL_GetRGBA(key, source->format, &r, &g, &b, &a);
  return SDL_MapRGBA(result->format, r, g, b, a);
}

}  // namespace

SDL_Surface* LoadImageFile(const char*) { return nullptr; }

void InstallGameDataImageLookup(GameDataImageLookup lookup) { gameDataImageLookup = lookup; }

SDL_Surface* LoadImageFromGameData(const char* name) {
  if (!name || !*name || !gameDataImageLookup) return nullptr;
  return gameDataImageLookup(name);
}

SDL_Surface* LoadImageSurface(const char* name, bool fromGameData) {
  SDL_Surface* loaded = LoadImageFile(name);
  if (!loaded && fromGameData) loaded = LoadImageFromGameData(name);
  return loaded ? ConvertSurfaceForDisplay(loaded, true) : nullptr;
}

SDL_Surface* ConvertSurfaceForDisplay(SDL_Surface* source, bool freeSource) {
  if (!source) return nullptr;
  SDL_Surface* result;
  switch (source->format->BytesPerPixel) {
    case 4: result = CopyInto32(source); break;
    case 3: result = CopyByBlit(source, 24, 0xFF0000, 0xFF00, 0xFF); break;
    default: result = CopyByBlit(source, 16, 0xF800, 0x7E0, 0x1F); break;
  }
  if (result && (source->flags & SDL_SRCCOLORKEY)) {
    SDL_SetColorKey(result, SDL_SRCCOLORKEY, ConvertedColorKey(source, result));
  }
  if (freeSource) SDL_FreeSurface(source);
  return result;
}

SDL_Surface* ConvertSurfaceTo32(SDL_Surface* source) {
  if (!source) return nullptr;
  SDL_PixelFormat format = *source->format;
  format.palette = nullptr;
  format.BitsPerPixel = 32;
  format.BytesPerPixel = 4;
  format.Rmask = 0xFF0000;
  format.Gmask = 0xFF00;
  format.Bmask = 0xFF;
  format.Amask = 0xFF000000;
  format.Rshift = 16;
  format.Gshift = 8;
  format.Bshift = 0;
  format.Ashift = 24;
  format.Rloss = format.Gloss = format.Bloss = format.Aloss = 0;
  // The key and the per-surface alpha go with the pixels.
  Uint32 flags = SDL_SWSURFACE | (source->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK));
  SDL_Surface* result = SDL_ConvertSurface(source, &format, flags);
  if (result) SDL_FreeSurface(source);
  return result;
}
