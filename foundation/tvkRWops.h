// The player's stream record. Every byte of game data is read through it:
// plain files, memory buffers (fixed, read-only or growable) and files
// embedded in the game-data container. It keeps the shape of SDL's stream
// record for its first four operations and adds getChar/putChar; where SDL or
// SDL_mixer must read one, MakeSdlRWops (SdlRWopsAdapter.h) hands them a
// genuine SDL_RWops.
//
// Failures follow SDL's habits: -1 or null after SDL_SetError, 0 items for a
// failed read.
#ifndef TVK_FOUNDATION_TVKRWOPS_H
#define TVK_FOUNDATION_TVKRWOPS_H

#include <cstdint>
#include <cstdio>

struct tvkRWops {
  // (stream, offset, whence) -> new position, or -1.
  int (*seek)(tvkRWops* stream, int offset, int whence);
  // (stream, buffer, size, count) -> whole items read.
  int (*read)(tvkRWops* stream, void* buffer, int size, int count);
  // (stream, buffer, size, count) -> items written, or -1.
  int (*write)(tvkRWops* stream, const void* buffer, int size, int count);
  // Closes the stream and frees the record; 0.
  int (*close)(tvkRWops* stream);
  // Next byte 0..255, or -1. Null for streams without it (read-only memory).
  int (*getChar)(tvkRWops* stream);
  // Writes the low 8 bits; the character given, or -1. May be null.
  int (*putChar)(tvkRWops* stream, int character);

  // 1 for streams made by tvkRWFromMem, 0 for every other kind.
  uint32_t memoryMarker;
  // Where the underlying file (or memory cursor) really stands.
  int64_t actualPosition;
  // Where this stream's own reading or writing stands. The two differ only
  // for the shared container, after an embedded file moved it.
  int64_t expectedPosition;

  union {
    struct {
      int autoclose;
      FILE* fp;
    } file;
    struct {
      unsigned char* base;
      unsigned char* here;
      unsigned char* stop;
      bool growable;
    } mem;
    // Offsets relative to the container's files base.
    struct {
      int64_t start;
      int64_t here;
      int64_t end;
    } embedded;
  } kind;
};

// A zeroed record (MemAlloc); null after SDL_Error(SDL_ENOMEM).
tvkRWops* tvkAllocRW();
void tvkFreeRW(tvkRWops* stream);

// File stream over an open FILE; autoclose: close closes the FILE.
tvkRWops* tvkRWFromFP(FILE* fp, int autoclose);
// The one way to open a file by name: an embedded file of that name when one
// is registered (mode "rb..."), else the file on disk; null and "Couldn't
// open <name>" when neither opens. Paths as the game data writes them go
// through OpenFile (FilePaths.h), which normalises them first.
tvkRWops* tvkRWFromFile(const char* name, const char* mode);
// Another name for tvkRWFromFile, kept as a plain forward; nothing opens
// through it.
tvkRWops* OpenFileStream(const char* name, const char* mode);

// Memory stream over size bytes of buffer; a null buffer with size 0 makes a
// growable stream over a new 4-byte buffer.
tvkRWops* tvkRWFromMem(void* buffer, int size);
// Read-only memory stream: writes fail with "Can't write to read-only memory".
// A null buffer of size 0 gives an empty stream.
tvkRWops* tvkRWFromConstMem(const void* buffer, int size);
// Takes the buffer of a growable memory stream away from it (the caller frees
// it with MemFree) and reports its size; the stream then holds no buffer.
// Null for other streams.
unsigned char* TakeMemStreamBuffer(tvkRWops* stream, int* size);
// The read operation of every memory stream (tvkRWFromMem and
// tvkRWFromConstMem alike): whole items only, the cursor advanced past them.
int tvkMemRead(tvkRWops* stream, void* buffer, int size, int count);
// Whether the stream reads from a memory buffer (also read-only ones, whose
// memory marker is 0).
inline bool IsMemoryStream(const tvkRWops* stream) { return stream->read == tvkMemRead; }
// Resizes a memory stream's buffer to size bytes (MemRealloc), keeping the
// cursor's distance from the start but not beyond the new end. False when
// the stream is not growable or the memory is not there.
bool MemStreamGrow(tvkRWops* stream, int64_t size);

inline int tvkRWseek(tvkRWops* stream, int offset, int whence) {
  return stream->seek(stream, offset, whence);
}
inline int tvkRWtell(tvkRWops* stream) { return stream->seek(stream, 0, SEEK_CUR); }
inline int tvkRWread(tvkRWops* stream, void* buffer, int size, int count) {
  return stream->read(stream, buffer, size, count);
}
inline int tvkRWwrite(tvkRWops* stream, const void* buffer, int size, int count) {
  return stream->write(stream, buffer, size, count);
}
inline int tvkRWclose(tvkRWops* stream) { return stream->close(stream); }
inline int tvkRWgetc(tvkRWops* stream) {
  return stream->getChar ? stream->getChar(stream) : -1;
}
inline int tvkRWputc(tvkRWops* stream, int character) {
  return stream->putChar ? stream->putChar(stream, character) : -1;
}

#endif
