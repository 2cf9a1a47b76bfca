// Embedded-file registration and the embedded-file streams.
#include "foundation/EmbeddedFiles.h"

#include <SDL/SDL_error.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/EmbeddedFileIndex.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/StreamState.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

namespace {

// The registered list by name (under the stream lock, as the list is).
EmbeddedFileIndex registeredNames;

// Bytes from the files base to the container's end, 0 when the base lies past it (as with a size
// of 0 after a failed measure).
int64_t ContainerSpan() {
  const stStreamState& state = StreamState();
  int64_t span = state.containerSize - state.filesBase;
  return span < 0 ? 0 : span;
}

// Moves the container to files base + here on behalf of stream.
bool PositionContainer(tvkRWops* stream, int64_t here) {
  // Both callers hold the stream lock.
  stStreamState& state = StreamState();
  int64_t target = state.filesBase + here;
  // The container's seek takes an int, so a target above INT_MAX cannot be reached.
  if (target > INT_MAX) return false;
  if (state.container->seek(state.container, int(target), SEEK_SET) < 0) return false;
  // Recording the position and its user lets EmbeddedRead skip the seek while this stream alone
  // reads on.
  state.container->actualPosition = target;
  state.lastUser = stream;
  return true;
}

int EmbeddedSeek(tvkRWops* stream, int offset, int whence) {
  int64_t reference;
  // All three references are offsets from the files base, not from the entry.
  switch (whence) {
    case SEEK_SET: reference = stream->kind.embedded.start; break;
    case SEEK_CUR: reference = stream->kind.embedded.here; break;
    case SEEK_END: reference = stream->kind.embedded.end; break;
    default:
      SDL_SetError("Unknown value for 'whence'");
      return -1;
  }
  StreamLock lock;
  EmbeddedOperationScope scope;
  if (!StreamState().container) {
    SDL_Error(SDL_EFSEEK);
    return -1;
  }
  // The target is kept within the entry and then within the container: with start 100 and end 150,
  // SEEK_END plus 10 gives 160, cut to 150.
  int64_t target = reference + offset;
  if (target < stream->kind.embedded.start) target = stream->kind.embedded.start;
  if (target > stream->kind.embedded.end) target = stream->kind.embedded.end;
  if (target > ContainerSpan()) target = ContainerSpan();
  stream->kind.embedded.here = target;
  if (!PositionContainer(stream, target)) {
    SDL_Error(SDL_EFSEEK);
    return -1;
  }
  // The result is the position within the entry, 50 in that example.
  return int(target - stream->kind.embedded.start);
}

int EmbeddedRead(tvkRWops* stream, void* buffer, int size, int count) {
  if (size <= 0 || count <= 0 || !buffer) return 0;
  StreamLock lock;
  EmbeddedOperationScope scope;
  stStreamState& state = StreamState();
  if (!state.container) return 0;
  int64_t here = stream->kind.embedded.here;
  // here and end are offsets from the files base; left is what remains of the entry.
  int64_t left = stream->kind.embedded.end - here;
  if (left <= 0) return 0;
  int64_t items = count;
  // Only whole items are read: size 4, count 10 and 10 bytes left give 2 items; 3 bytes left give
  // 0 and nothing is read.
  if (int64_t(size) * items > left) items = left / size;
  if (items == 0) return 0;
  // The container is moved only when another stream used it last or its position is not this
  // stream's.
  if ((state.lastUser != stream || state.container->actualPosition != state.filesBase + here) &&
      !PositionContainer(stream, here)) {
    return 0;
  }
  // read returns whole items read, so both positions advance by size times that count.
  int got = state.container->read(state.container, buffer, size, int(items));
  if (got < 0) got = 0;
  stream->kind.embedded.here += int64_t(size) * got;
  state.container->actualPosition += int64_t(size) * got;
  // A short read may have moved the file by a partial item.
  if (got < items) state.lastUser = nullptr;
  return got;
}

int EmbeddedWrite(tvkRWops*, const void*, int, int) { return 0; }
int EmbeddedGetChar(tvkRWops*) { return -1; }
int EmbeddedPutChar(tvkRWops*, int) { return -1; }

int EmbeddedClose(tvkRWops* stream) {
  {
    StreamLock lock;
    // The freed stream must not be matched by a later one that gets the same address, which would
    // skip a needed seek.
    if (StreamState().lastUser == stream) StreamState().lastUser = nullptr;
  }
  // Freed outside the lock block, after the shared state no longer points to it.
  tvkFreeRW(stream);
  return 0;
}

// Only the first two characters are checked, so "rb+" passes too.
bool ModeIsReadBinary(const char* mode) { return mode && mode[0] == 'r' && mode[1] == 'b'; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

int PathCompare(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    // Two separators match whatever their kinds, so "a/b" equals "a\b"; otherwise the byte
    // difference is returned, as 'a' minus 'b' = -1.
    if (ca != cb && !(IsSeparator(*a) && IsSeparator(*b))) return int(ca) - int(cb);
    // Reached only for equal bytes or two separators, so ca being 0 means both strings ended.
    if (ca == 0) return 0;
  }
}

stEmbeddedFile* NewEmbeddedFile(const char* name, uint32_t offset, uint32_t size) {
  // The name is kept in the entry's own block: one allocation an entry,
  // which a game of a hundred thousand files notices under a memory limit.
  const char* text = name ? name : "";
  // A null name is stored as the empty string.
  size_t length = strlen(text);
  stEmbeddedFile* entry = static_cast<stEmbeddedFile*>(MemAlloc(sizeof(stEmbeddedFile) + length + 1));
  if (!entry) return nullptr;
  // The name starts right after the struct, in the same allocation that MemFree releases.
  entry->name = reinterpret_cast<char*>(entry + 1);
  memcpy(entry->name, text, length + 1);
  entry->offset = offset;
  entry->size = size;
  entry->next = nullptr;
  return entry;
}

void FreeEmbeddedFileList(stEmbeddedFile* head) {
  while (head) {
    stEmbeddedFile* next = head->next;
    MemFree(head);
    head = next;
  }
}

void FreeEmbeddedFiles() {
  StreamLock lock;
  registeredNames.Clear();
  FreeEmbeddedFileList(StreamState().files);
  StreamState().files = nullptr;
}

void RegisterEmbeddedFiles(tvkRWops* container, uint32_t filesBase, stEmbeddedFile* list, LoadStop* stop) {
  // FreeEmbeddedFiles takes the stream lock itself, so it runs before this function takes it.
  FreeEmbeddedFiles();
  StreamLock lock;
  stStreamState& state = StreamState();
  state.files = list;
  // A failed Build only logs: Find then walks the list, finding the same entries more slowly.
  if (!registeredNames.Build(list, stop)) {
    tvkLog(TVK_LOG_WARNING, "FILES", "no memory to index the embedded files: each open walks their table");
  }
  state.container = container;
  state.filesBase = filesBase;
  state.lookupEnabled = true;
  state.lastUser = nullptr;
  // Zeroed first so that ContainerSpan is 0 when there is no container.
  state.containerSize = 0;
  if (!container) return;
  // The size is measured by seeking to the end, and the old position is restored when it could be
  // read.
  int position = container->seek(container, 0, SEEK_CUR);
  int size = container->seek(container, 0, SEEK_END);
  // A failed measure leaves the size 0, so every non-empty entry is cut to nothing and warned
  // about below.
  state.containerSize = size < 0 ? 0 : size;
  if (position >= 0) container->seek(container, position, SEEK_SET);
  // Such entries are cut at the container's end when opened; said once here.
  const int64_t span = ContainerSpan();
  for (const stEmbeddedFile* entry = list; entry; entry = entry->next) {
    if (int64_t(entry->offset) + int64_t(entry->size) > span) {
      tvkLog(TVK_LOG_WARNING, "FILES", "embedded file \"%s\" (%u bytes at %u) cut at the container's end",
             entry->name ? entry->name : "", entry->size, entry->offset);
    }
  }
}

bool IsEmbeddedFileName(const char* name) {
  stStreamState& state = StreamState();
  // Checked before taking the lock; a missing container or lookup flag answers false at once.
  if (!name || !state.lookupEnabled || !state.container) return false;
  StreamLock lock;
  const stEmbeddedFile* entry = registeredNames.Find(name);
  return entry != nullptr;
}

uint64_t EmbeddedNameComparisons() {
  StreamLock lock;
  return registeredNames.Comparisons();
}

tvkRWops* OpenEmbeddedFile(const char* name, const char* mode) {
  stStreamState& state = StreamState();
  if (!name || !state.lookupEnabled || !ModeIsReadBinary(mode)) return nullptr;
  StreamLock lock;
  const stEmbeddedFile* entry = registeredNames.Find(name);
  if (!entry || !state.container) return nullptr;
  // The stream mutex is made at the first open if it does not yet exist.
  if (!state.mutex) state.mutex = SDL_CreateMutex();
  tvkRWops* stream = tvkAllocRW();
  if (!stream) return nullptr;
  stream->seek = EmbeddedSeek;
  stream->read = EmbeddedRead;
  stream->write = EmbeddedWrite;
  stream->close = EmbeddedClose;
  stream->getChar = EmbeddedGetChar;
  stream->putChar = EmbeddedPutChar;
  // An entry reaching past the container is cut at the container's end.
  int64_t span = ContainerSpan();
  // Clamped to the container: with a span of 1000, offset 900 and size 200 give 900 to 1000;
  // offset 1200 gives start and end 1000, an empty stream.
  int64_t start = entry->offset;
  int64_t end = start + int64_t(entry->size);
  if (end > span) end = span;
  if (start > end) start = end;
  stream->kind.embedded.start = stream->kind.embedded.here = start;
  stream->kind.embedded.end = end;
  return stream;
}
