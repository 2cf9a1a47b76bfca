// Fuzz target: packed sounds of a standalone game (LE32 full size, LE32
// stored size, then the sound, expanded by the game-version rule when the
// stored size is smaller), loaded through LoadSoundFile from a file embedded
// in an in-memory container, then handed to the mixer. Byte 0 picks the
// game-file version (and so the codec); the rest is the packed file.
// Declared sizes are capped per input so that damaged blocks stay fast.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/AudioFiles.h"
#include "foundation/Compression.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FuzzInput.h"

namespace {

// The mixer converts every sound it loads to the open device's format.
bool OpenAudio() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 512) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  static const bool audio = OpenAudio();
  if (!audio || size < 1) return 0;
  static const uint32_t versions[] = {0, 18, 19, 48};
  SetGameFileVersion(versions[data[0] & 3]);
  Compression::SetMaxExpandedSize(uint32_t(64 * size + 4096));
  SetStandaloneGame(true);

  tvkRWops* container = tvkRWFromConstMem(data + 1, int(size - 1));
  if (!container) return 0;
  RegisterEmbeddedFiles(container, 0, NewEmbeddedFile("sound.wav", 0, uint32_t(size - 1)));
  if (Mix_Chunk* chunk = LoadSoundFile("sound.wav")) Mix_FreeChunk(chunk);
  FreeEmbeddedFiles();
  RegisterEmbeddedFiles(nullptr, 0, nullptr);
  tvkRWclose(container);

  SetStandaloneGame(false);
  Compression::SetMaxExpandedSize(Compression::kMaxExpandedSize);
  SetGameFileVersion(0);
  return 0;
}
