// File and path utilities (see FileUtils.h).
#include "foundation/FileUtils.h"

#include <SDL/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "foundation/Compression.h"
#include "foundation/Crc32.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/SdlRWopsAdapter.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"

namespace {

const char kDataFolder[] = "data";
const int kDataFolderLength = 4;

bool standaloneGame = false;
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

Mix_Chunk* LoadChunk(tvkRWops* stream) {
  SDL_RWops* context = MakeSdlRWops(stream);
  if (!context) {
    tvkRWclose(stream);
    return nullptr;
  }
  return Mix_LoadWAV_RW(context, 1);  // the mixer closes the stream
}

// A packed sound: LE32 full size, LE32 stored size, then the sound, expanded
// by the game-version rule when stored < full.
Mix_Chunk* LoadPackedSound(tvkRWops* stream) {
  uint32_t fullSize = 0;
  uint32_t storedSize = 0;
  if (!StreamReadLE32(stream, &fullSize) || !StreamReadLE32(stream, &storedSize)) {
    tvkRWclose(stream);
    return nullptr;
  }
  if (storedSize >= fullSize) return LoadChunk(stream);
  int64_t left = StreamBytesLeft(stream);
  if (left < int64_t(storedSize) || fullSize > Compression::kMaxExpandedSize) {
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
  // Only a sound that expanded completely is handed to the mixer.
  if (expanded) {
    tvkRWops* memory = tvkRWFromConstMem(sound, int(fullSize));
    if (memory) chunk = LoadChunk(memory);
  }
  MemFree(sound);
  return chunk;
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

void GetWorkingDirectory(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  if (!getcwd(buffer, size_t(size))) buffer[0] = 0;
}

void OpenUrl(const char*) {}

void SetStandaloneGame(bool standalone) { standaloneGame = standalone; }
bool IsStandaloneGame() { return standaloneGame; }

Mix_Chunk* LoadSoundFile(const char* path) {
  if (!path || !*path) return nullptr;
  Mix_Chunk* chunk = nullptr;
  NormalizedPath normalized(path);
  if (normalized.get()) {
    // A standalone game looks the unchanged name up among its packed files.
    tvkRWops* stream = standaloneGame ? tvkRWFromFile(path, "rb") : tvkRWFromFile(normalized.get(), "rb");
    if (stream) chunk = standaloneGame ? LoadPackedSound(stream) : LoadChunk(stream);
  }
  SDL_ClearError();
  return chunk;
}

Mix_Music* LoadMusicFile(const char* path) {
  if (!path || !*path) return nullptr;
  Mix_Music* music = nullptr;
  tvkRWops* stream = OpenFile(path, "rb");
  if (SDL_RWops* context = MakeSdlRWops(stream)) {
    // The music keeps reading the stream while it plays and closes it when
    // freed.
    music = Mix_LoadMUSType_RW(context, MUS_NONE, 1);
  } else if (stream) {
    tvkRWclose(stream);
  }
  SDL_ClearError();
  return music;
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
