// Sound and music loading (see AudioFiles.h).
#include "foundation/AudioFiles.h"

#include <SDL/SDL.h>

#include <cstring>

#include "foundation/Compression.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/FilePaths.h"
#include "foundation/GameFilePath.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/NormalizedPath.h"
#include "foundation/SdlRWopsAdapter.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

namespace {

bool standaloneGame = false;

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

}  // namespace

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
