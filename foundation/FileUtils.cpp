// File and path utilities (see FileUtils.h).
#include "foundation/FileUtils.h"

#include <SDL/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/Compression.h"
#include "foundation/Crc32.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/GameFilePath.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/SdlRWopsAdapter.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "platform/UrlOpenerHooks.h"
#include "platform/tvkLog.h"
#include "foundation/tvkString.h"

namespace {

const char kDataFolder[] = "data";
const int kDataFolderLength = 4;

bool standaloneGame = false;
CaptionHook captionHook = nullptr;
GameDataImageLookup gameDataImageLookup = nullptr;
bool mouseVisible = true;
long controlNameCounter = 0;

tvkString& EditorDirectory() {
  static tvkString directory;
  return directory;
}

tvkString& LoadDirectory() {
  static tvkString directory;
  return directory;
}

// "data" as a folder of its own: "database/x" is not in it.
bool IsInDataFolder(const char* path) {
  if (strncmp(path, kDataFolder, kDataFolderLength) != 0) return false;
  char after = path[kDataFolderLength];
  return after == 0 || after == '/' || after == '\\';
}

// Owns a MemAlloc'ed normalised copy of a path.
class NormalizedPath {
 public:
  explicit NormalizedPath(const char* path) : text_(static_cast<char*>(MemAlloc(strlen(path) + 1))) {
    if (text_) NormalizePath(path, text_);
  }
  ~NormalizedPath() { MemFree(text_); }
  NormalizedPath(const NormalizedPath&) = delete;
  NormalizedPath& operator=(const NormalizedPath&) = delete;
  const char* get() const { return text_; }

 private:
  char* text_;
};

// A wave file that the media library would read past its end. The library
// reads chunk after chunk until the sound data and allocates each chunk's
// claimed length before reading it; a damaged length, or a length word read
// past the end of the file (whatever it then holds), asks for gigabytes.
// Safe: the chunks up to and including "data" lie inside the file. Other
// formats pass.
//
// The sample rate is checked too: the media library converts each sound to
// the device's rate in halving or doubling steps and keeps the steps in a
// fixed table, which a damaged rate (a ratio of thousands) overruns.
const uint32_t kLowestSampleRate = 4000;
const uint32_t kHighestSampleRate = 192000;

// Channel counts the media library converts by halving or doubling steps,
// kept in the same fixed table: 1024 channels overrun it just as a damaged
// rate does.
const uint16_t kMostChannels = 6;

// Why the format chunk's channel count or rate must not reach the media
// library, or null.
const char* FormatRefusal(tvkRWops* stream, uint32_t chunkLength) {
  uint16_t formatTag = 0, channels = 0;
  uint32_t rate = 0;
  if (chunkLength < 8 || !StreamReadLE16(stream, &formatTag) || !StreamReadLE16(stream, &channels) ||
      !StreamReadLE32(stream, &rate) || tvkRWseek(stream, int(chunkLength - 8), SEEK_CUR) < 0) {
    return "its sample rate is out of range";
  }
  if (rate < kLowestSampleRate || rate > kHighestSampleRate) return "its sample rate is out of range";
  if (channels == 0 || channels > kMostChannels) return "its channel count is out of range";
  return nullptr;
}

// Why the media library must not be given this wave file, or null.
const char* WaveRefusal(tvkRWops* stream) {
  const int start = tvkRWtell(stream);
  if (start < 0) return nullptr;
  char first[4], second[4];
  uint32_t ignored = 0;
  const char* refusal = nullptr;
  if (StreamReadExact(stream, first, 4, 1) && StreamReadExact(stream, second, 4, 1)) {
    const bool riff = std::memcmp(first, "RIFF", 4) == 0 && StreamReadLE32(stream, &ignored);
    // "WAVEWAVE": the library takes the RIFF word as already read.
    const bool bare = std::memcmp(first, "WAVE", 4) == 0 && std::memcmp(second, "WAVE", 4) == 0;
    if (riff || bare) {
      refusal = "its chunks claim more bytes than the file holds";
      char id[4];
      uint32_t length = 0;
      while (StreamReadExact(stream, id, 4, 1) && StreamReadLE32(stream, &length)) {
        const int64_t left = StreamBytesLeft(stream);
        if (left < 0 || int64_t(length) > left) break;
        if (std::memcmp(id, "data", 4) == 0) {
          refusal = nullptr;
          break;
        }
        if (std::memcmp(id, "fmt ", 4) == 0) {
          if (const char* format = FormatRefusal(stream, length)) {
            refusal = format;
            break;
          }
        }
        if (std::memcmp(id, "fmt ", 4) != 0 && tvkRWseek(stream, int(length), SEEK_CUR) < 0) break;
      }
    }
  }
  tvkRWseek(stream, start, SEEK_SET);
  return refusal;
}

Mix_Chunk* LoadChunk(tvkRWops* stream, const char* name) {
  if (const char* refusal = WaveRefusal(stream)) {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "sound \"%s\" refused: %s", name, refusal);
    tvkRWclose(stream);
    return nullptr;
  }
  SDL_RWops* context = MakeSdlRWops(stream);
  if (!context) {
    tvkRWclose(stream);
    return nullptr;
  }
  // The stream is closed here, once, whichever way the mixer's loader
  // returns (mixer releases differ in what their failure paths close).
  Mix_Chunk* chunk = Mix_LoadWAV_RW(context, 0);
  SDL_RWclose(context);
  if (!chunk) tvkLog(TVK_LOG_WARNING, "AUDIO", "sound \"%s\" refused: %s", name, Mix_GetError());
  return chunk;
}

// A packed sound: LE32 full size, LE32 stored size, then the sound, expanded
// by the game-version rule when stored < full.
Mix_Chunk* LoadPackedSound(tvkRWops* stream, const char* name) {
  uint32_t fullSize = 0;
  uint32_t storedSize = 0;
  if (!StreamReadLE32(stream, &fullSize) || !StreamReadLE32(stream, &storedSize)) {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "packed sound \"%s\" refused: its sizes are cut off", name);
    tvkRWclose(stream);
    return nullptr;
  }
  if (storedSize >= fullSize) return LoadChunk(stream, name);
  int64_t left = StreamBytesLeft(stream);
  if (left < int64_t(storedSize) || fullSize > Compression::MaxExpandedSize()) {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "packed sound \"%s\" refused: sizes %u/%u with %lld bytes left",
           name, fullSize, storedSize, static_cast<long long>(left));
    tvkRWclose(stream);
    return nullptr;
  }
  unsigned char* stored = static_cast<unsigned char*>(MemAlloc(storedSize ? storedSize : 1));
  unsigned char* sound = static_cast<unsigned char*>(MemAlloc(fullSize));
  bool expanded = stored && sound && (storedSize == 0 || StreamReadExact(stream, stored, int(storedSize), 1));
  tvkRWclose(stream);
  if (expanded) {
    Compression compression;
    expanded = compression.Decompress(stored, storedSize, sound, fullSize, true);
  }
  MemFree(stored);
  Mix_Chunk* chunk = nullptr;
  if (!expanded) tvkLog(TVK_LOG_WARNING, "AUDIO", "packed sound \"%s\" refused: its block does not expand",
                       name);
  if (expanded) {
    tvkRWops* memory = tvkRWFromConstMem(sound, int(fullSize));
    if (memory) chunk = LoadChunk(memory, name);
  }
  MemFree(sound);
  return chunk;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// End of the first component, leading separators included ("C:", "/usr").
int FirstComponentEnd(const char* path) {
  int end = 0;
  while (IsSeparator(path[end])) ++end;
  while (path[end] && !IsSeparator(path[end])) ++end;
  return end;
}

// Start of the text after the last separator.
int NameStart(const char* path, int length) {
  int start = length;
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return start;
}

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

void NormalizePath(const char* src, char* dst) {
  if (!src || !dst) return;
  char* out = dst;
  for (; *src; ++src) {
    char c = *src == '\\' ? '/' : *src;
    if (c == '/' && out > dst && out[-1] == '/') continue;
    *out++ = c;
  }
  *out = 0;
}

tvkRWops* OpenFileUnchecked(const char* path, const char* mode) {
  if (!path) return nullptr;
  NormalizedPath normalized(path);
  return normalized.get() ? OpenFileStream(normalized.get(), mode) : nullptr;
}

tvkRWops* OpenFile(const char* path, const char* mode) {
  if (!path || !*path) return nullptr;
  return OpenFileUnchecked(path, mode);
}

void SetDataDirectories(const char* editorDirectory, const char* loadDirectory) {
  EditorDirectory() = tvkString(editorDirectory);
  LoadDirectory() = tvkString(loadDirectory);
}

void SplitPath(const tvkString& path, tvkString& name, tvkString& dir) {
  tvkString text(path);
  const char* chars = text.GetCharBuf();
  const char* separator = strrchr(chars, '\\');
  if (!separator) separator = strrchr(chars, '/');
  int position = separator ? int(separator - chars) : -1;
  name = separator ? tvkString(separator + 1) : text;
  if (IsInDataFolder(chars)) {
    const tvkString& base = EditorDirectory().length > 0 ? EditorDirectory() : LoadDirectory();
    dir = tvkString(kDataFolder);
    if (base.length > 0) dir = base + "/" + kDataFolder;
    return;
  }
  dir = position >= 1 ? text.SubString(0, position) : tvkString();
}

void ShortenPath(tvkString& result, const tvkString& path, int maxLength, bool keepName) {
  tvkString text(path);
  const char* chars = text.GetCharBuf();
  int length = int(strlen(chars));
  if (maxLength < 0) maxLength = 0;
  if (length <= maxLength) {
    result = text;
    return;
  }
  int headEnd = FirstComponentEnd(chars);
  // The earliest separator gives the longest tail.
  for (int tail = headEnd + 1; tail < length; ++tail) {
    if (IsSeparator(chars[tail]) && headEnd + 3 + (length - tail) <= maxLength) {
      result = tvkString(chars, headEnd);
      result.Append("...");
      result.Append(chars + tail);
      return;
    }
  }
  int nameStart = NameStart(chars, length);
  bool nameFits = length - nameStart <= maxLength;
  result = nameFits || keepName ? tvkString(chars + nameStart) : tvkString();
}

void GetWorkingDirectory(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  if (!getcwd(buffer, size_t(size))) buffer[0] = 0;
}

void OpenUrl(const char* address) {
  const UrlOpenerHooks& hooks = CurrentUrlOpenerHooks();
  if (!address || !hooks.OpenAddress) return;
  if (hooks.OpenAddress(address)) return;
  // Said once: a game may open addresses often, and the reason stays.
  static bool reported = false;
  if (reported) return;
  reported = true;
  tvkLog(TVK_LOG_WARNING, "URL", "no URL opener could be started; \"%s\" and later addresses are not opened",
         address);
}

void InstallCaptionHook(CaptionHook hook) { captionHook = hook; }

void SetWindowCaption(const char* title, const char* icon) {
  if (captionHook) captionHook(title, icon);
}

void SetStandaloneGame(bool standalone) { standaloneGame = standalone; }
bool IsStandaloneGame() { return standaloneGame; }

// A name from the game data: inside the container, or on disk inside the
// game's directory.
static bool MayOpenGameDataName(const char* path) { return IsEmbeddedFileName(path) || IsGameDataDiskName(path); }

Mix_Chunk* LoadSoundFile(const char* path) {
  if (!path || !*path || !MayOpenGameDataName(path)) return nullptr;
  Mix_Chunk* chunk = nullptr;
  NormalizedPath normalized(path);
  if (normalized.get()) {
    // A standalone game looks the unchanged name up among its packed files.
    tvkRWops* stream = standaloneGame ? tvkRWFromFile(path, "rb") : tvkRWFromFile(normalized.get(), "rb");
    if (stream) chunk = standaloneGame ? LoadPackedSound(stream, path) : LoadChunk(stream, path);
  }
  SDL_ClearError();
  return chunk;
}

Mix_Music* LoadMusicFile(const char* path) {
  if (!path || !*path || !MayOpenGameDataName(path)) return nullptr;
  Mix_Music* music = nullptr;
  tvkRWops* stream = OpenFile(path, "rb");
  // Wave music is converted by the same steps as sounds.
  if (const char* refusal = stream ? WaveRefusal(stream) : nullptr) {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "music \"%s\" refused: %s", path, refusal);
    tvkRWclose(stream);
    stream = nullptr;
  }
  if (SDL_RWops* context = MakeSdlRWops(stream)) {
    // The music keeps reading the stream while it plays and closes it when
    // freed. A failed load may leave it open (an unknown or empty format).
    WatchSdlRWopsClose(context);
    music = Mix_LoadMUSType_RW(context, MUS_NONE, 1);
    bool closed = WatchedSdlRWopsClosed();
    WatchSdlRWopsClose(nullptr);
    if (!music && !closed) SDL_RWclose(context);
  } else if (stream) {
    tvkRWclose(stream);
  }
  SDL_ClearError();
  return music;
}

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

uint32_t FileCrc32(const char* path, int offset) {
  tvkRWops* file = OpenFile(path, "rb");
  if (!file) return 0;
  uint32_t crc = 0;
  int size = tvkRWseek(file, 0, SEEK_END);
  if (offset >= 0 && offset < size && tvkRWseek(file, offset, SEEK_SET) == offset) {
    // In pieces: a saved file may be large, and nothing needs it whole.
    unsigned char piece[16384];
    int got;
    while ((got = tvkRWread(file, piece, 1, sizeof piece)) > 0) crc = Crc32Update(crc, piece, size_t(got));
  }
  tvkRWclose(file);
  return crc;
}

tvkString MakeUniqueControlName() {
  char text[40];
  snprintf(text, sizeof text, "tvk_control%ld", controlNameCounter++);
  return tvkString(text);
}

void ShowMouseCursor() {
  SDL_ShowCursor(SDL_ENABLE);
  mouseVisible = true;
}

void HideMouseCursor() {
  mouseVisible = false;
  SDL_ShowCursor(SDL_DISABLE);
}

bool IsMouseCursorVisible() { return mouseVisible; }
