// Streams over memory buffers: fixed, read-only, or growable on writes and
// seeks (the writer's side of saved files and of test fixtures).
#include <SDL/SDL_error.h>

#include <climits>
#include <cstring>

#include "foundation/MemoryPolicy.h"
#include "foundation/StreamState.h"
#include "foundation/tvkRWops.h"

namespace {

// Zero-filled starting size of a growable stream (null buffer with size 0 in tvkRWFromMem); writes
// and seeks past its end enlarge it through MemStreamGrow.
const int kGrowableStartSize = 4;

int64_t Offset(const tvkRWops* stream) { return stream->kind.mem.here - stream->kind.mem.base; }
int64_t Size(const tvkRWops* stream) { return stream->kind.mem.stop - stream->kind.mem.base; }

// Cursor setter handed to BeginOwnOperation: it accepts only positions from 0 to Size inclusive
// and reports false otherwise, so the cursor never leaves the buffer.
bool MoveMemoryBack(tvkRWops* stream, int64_t position) {
  if (position < 0 || position > Size(stream)) return false;
  stream->kind.mem.here = stream->kind.mem.base + position;
  return true;
}

// An unknown whence is refused before anything else. Targets below 0 become 0; past the end a
// growable stream grows to the target and a fixed one stops at its end. Example: size 4, cursor 2,
// SEEK_CUR +5 gives 7, so a growable stream ends at 7 bytes with the cursor at 7 and a fixed one
// returns 4.
int MemSeek(tvkRWops* stream, int offset, int whence) {
  StreamLock lock;
  int64_t reference;
  switch (whence) {
    case SEEK_SET: reference = 0; break;
    case SEEK_CUR: reference = Offset(stream); break;
    case SEEK_END: reference = Size(stream); break;
    default:
      SDL_SetError("Unknown value for 'whence'");
      return -1;
  }
  if (!BeginOwnOperation(stream, whence == SEEK_SET, MoveMemoryBack)) return -1;
  // BeginOwnOperation may move the cursor, so SEEK_CUR's reference is read again after it.
  if (whence == SEEK_CUR) reference = Offset(stream);
  int64_t target = reference + offset;
  if (target < 0) target = 0;
  if (target > Size(stream) && !(stream->kind.mem.growable && MemStreamGrow(stream, target))) {
    target = Size(stream);
  }
  stream->kind.mem.here = stream->kind.mem.base + target;
  EndOwnOperation(stream, target);
  return int(target);
}

// Copies whole items only. A growable stream first tries to grow to fit the full request, and if
// that fails it is cut like a fixed one. Example: size 4, count 3 with 10 bytes left gives 2 items
// and 8 bytes.
int MemWrite(tvkRWops* stream, const void* buffer, int size, int count) {
  if (size <= 0 || count <= 0 || !buffer) return 0;
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveMemoryBack)) return -1;
  int64_t needed = int64_t(size) * count;
  if (needed > Size(stream) - Offset(stream) && stream->kind.mem.growable) {
    MemStreamGrow(stream, Offset(stream) + needed);
  }
  int64_t available = Size(stream) - Offset(stream);
  int64_t items = count;
  if (needed > available) items = available / size;
  size_t bytes = size_t(size) * size_t(items);
  if (bytes) memcpy(stream->kind.mem.here, buffer, bytes);
  stream->kind.mem.here += bytes;
  EndOwnOperation(stream, Offset(stream));
  return int(items);
}

int ConstMemWrite(tvkRWops*, const void*, int, int) {
  SDL_SetError("Can't write to read-only memory");
  return -1;
}

int MemGetChar(tvkRWops* stream) {
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveMemoryBack)) return -1;
  if (stream->kind.mem.here >= stream->kind.mem.stop) return -1;
  int character = *stream->kind.mem.here++;
  EndOwnOperation(stream, Offset(stream));
  return character;
}

// A growable stream gains one byte at its end. Only the low 8 bits are stored, yet the argument is
// returned: 0x141 stores 0x41 and returns 0x141.
int MemPutChar(tvkRWops* stream, int character) {
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveMemoryBack)) return -1;
  if (stream->kind.mem.here >= stream->kind.mem.stop &&
      !(stream->kind.mem.growable && MemStreamGrow(stream, Size(stream) + 1))) {
    return -1;
  }
  *stream->kind.mem.here++ = static_cast<unsigned char>(character);
  EndOwnOperation(stream, Offset(stream));
  return character;
}

int MemClose(tvkRWops* stream) {
  {
    StreamLock lock;
    ForgetStream(stream);
  }
  tvkFreeRW(stream);
  return 0;
}

// A negative size becomes 0; the callers set write and, for writable streams, getChar and putChar.
tvkRWops* NewMemoryStream(unsigned char* buffer, int size) {
  tvkRWops* stream = tvkAllocRW();
  if (!stream) return nullptr;
  stream->seek = MemSeek;
  stream->read = tvkMemRead;
  stream->close = MemClose;
  stream->kind.mem.base = buffer;
  stream->kind.mem.here = buffer;
  stream->kind.mem.stop = buffer + (size > 0 ? size : 0);
  return stream;
}

}  // namespace

// Copies whole items only: size 3, count 5 with 7 bytes left reads 2 items and leaves 1 byte.
// Returns 0, not -1, when BeginOwnOperation refuses.
int tvkMemRead(tvkRWops* stream, void* buffer, int size, int count) {
  if (size <= 0 || count <= 0 || !buffer) return 0;
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveMemoryBack)) return 0;
  int64_t available = Size(stream) - Offset(stream);
  int64_t items = count;
  if (int64_t(size) * items > available) items = available / size;
  size_t bytes = size_t(size) * size_t(items);
  if (bytes) memcpy(buffer, stream->kind.mem.here, bytes);
  stream->kind.mem.here += bytes;
  EndOwnOperation(stream, Offset(stream));
  return int(items);
}

// Takes 0..INT_MAX and may shrink. It asks for at least 1 byte because MemRealloc frees a block
// resized to 0. The cursor keeps its offset, clamped to the new size.
bool MemStreamGrow(tvkRWops* stream, int64_t size) {
  if (!stream->kind.mem.growable || size < 0 || size > INT_MAX) return false;
  int64_t offset = Offset(stream);
  void* grown = MemRealloc(stream->kind.mem.base, size_t(size ? size : 1));
  if (!grown) return false;
  stream->kind.mem.base = static_cast<unsigned char*>(grown);
  stream->kind.mem.stop = stream->kind.mem.base + size;
  stream->kind.mem.here = stream->kind.mem.base + (offset < size ? offset : size);
  return true;
}

tvkRWops* tvkRWFromMem(void* buffer, int size) {
  // A null buffer with size 0 makes a growable stream owning a MemAlloc'ed buffer; a null buffer
  // with any other size is refused.
  bool growable = !buffer && size == 0;
  if (!buffer && !growable) {
    SDL_SetError("No memory given");
    return nullptr;
  }
  if (growable) {
    buffer = MemAlloc(kGrowableStartSize);
    if (!buffer) {
      SDL_Error(SDL_ENOMEM);
      return nullptr;
    }
    memset(buffer, 0, kGrowableStartSize);
    size = kGrowableStartSize;
  }
  tvkRWops* stream = NewMemoryStream(static_cast<unsigned char*>(buffer), size);
  if (!stream) {
    if (growable) MemFree(buffer);
    return nullptr;
  }
  stream->write = MemWrite;
  stream->getChar = MemGetChar;
  stream->putChar = MemPutChar;
  stream->memoryMarker = 1;
  stream->kind.mem.growable = growable;
  return stream;
}

tvkRWops* tvkRWFromConstMem(const void* buffer, int size) {
  // A null buffer is allowed only with size 0. That gives an empty stream whose reads return 0
  // items, and its writes fail with -1.
  if (!buffer && size != 0) {
    SDL_SetError("No memory given");
    return nullptr;
  }
  tvkRWops* stream = NewMemoryStream(static_cast<unsigned char*>(const_cast<void*>(buffer)), size);
  if (stream) stream->write = ConstMemWrite;
  return stream;
}

// Recognises memory streams by MemClose and serves growable ones only. The caller takes the
// MemAlloc'ed buffer and frees it with MemFree. The stream is left empty and not growable, so
// later writes find no room.
unsigned char* TakeMemStreamBuffer(tvkRWops* stream, int* size) {
  if (!stream || stream->close != MemClose || !stream->kind.mem.growable) return nullptr;
  unsigned char* buffer = stream->kind.mem.base;
  if (size) *size = int(Size(stream));
  stream->kind.mem.base = stream->kind.mem.here = stream->kind.mem.stop = nullptr;
  stream->kind.mem.growable = false;
  return buffer;
}
