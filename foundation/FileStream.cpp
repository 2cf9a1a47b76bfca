// Streams over stdio files. One of them may be the shared game-data
// container, which embedded-file streams move behind its back; its cached
// positions tell when it must be moved back before its own next operation.
#include <SDL/SDL_error.h>

#include <climits>

#include "foundation/StreamState.h"
#include "foundation/tvkRWops.h"

namespace {

bool MoveFileBack(tvkRWops* stream, int64_t position) {
  return position <= LONG_MAX && fseek(stream->kind.file.fp, long(position), SEEK_SET) == 0;
}

// The real position of the file, for the rare cases where the cached one
// cannot be derived (partial items).
int64_t FilePosition(tvkRWops* stream) {
  long position = ftell(stream->kind.file.fp);
  return position < 0 ? stream->actualPosition : position;
}

int FileSeek(tvkRWops* stream, int offset, int whence) {
  StreamLock lock;
  if (!BeginOwnOperation(stream, whence == SEEK_SET, MoveFileBack) ||
      fseek(stream->kind.file.fp, offset, whence) != 0) {
    SDL_Error(SDL_EFSEEK);
    return -1;
  }
  int64_t position = FilePosition(stream);
  EndOwnOperation(stream, position);
  return position > INT_MAX ? INT_MAX : int(position);
}

int FileRead(tvkRWops* stream, void* buffer, int size, int count) {
  if (size <= 0 || count <= 0 || !buffer) return 0;
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveFileBack)) {
    SDL_Error(SDL_EFREAD);
    return 0;
  }
  size_t got = fread(buffer, size_t(size), size_t(count), stream->kind.file.fp);
  if (got == 0 && ferror(stream->kind.file.fp)) {
    SDL_Error(SDL_EFREAD);
    return 0;
  }
  // A partial last item moved the file by more than whole items.
  int64_t position = got == size_t(count) ? stream->actualPosition + int64_t(size) * int64_t(got)
                                          : FilePosition(stream);
  EndOwnOperation(stream, position);
  return int(got);
}

int FileWrite(tvkRWops* stream, const void* buffer, int size, int count) {
  if (size <= 0 || count <= 0 || !buffer) return 0;
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveFileBack)) {
    SDL_Error(SDL_EFWRITE);
    return -1;
  }
  size_t written = fwrite(buffer, size_t(size), size_t(count), stream->kind.file.fp);
  if (written == 0 && ferror(stream->kind.file.fp)) {
    SDL_Error(SDL_EFWRITE);
    return -1;
  }
  fflush(stream->kind.file.fp);
  EndOwnOperation(stream, stream->actualPosition + int64_t(size) * int64_t(written));
  return int(written);
}

int FileGetChar(tvkRWops* stream) {
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveFileBack)) return -1;
  int character = getc(stream->kind.file.fp);
  if (character != EOF) EndOwnOperation(stream, stream->actualPosition + 1);
  return character == EOF ? -1 : character;
}

int FilePutChar(tvkRWops* stream, int character) {
  StreamLock lock;
  if (!BeginOwnOperation(stream, false, MoveFileBack)) return -1;
  int result = putc(character, stream->kind.file.fp);
  if (result == EOF) return -1;
  EndOwnOperation(stream, stream->actualPosition + 1);
  return character;
}

int FileClose(tvkRWops* stream) {
  {
    StreamLock lock;
    if (stream->kind.file.autoclose) fclose(stream->kind.file.fp);
    // Forgotten even without autoclose: the record itself goes.
    ForgetStream(stream);
  }
  tvkFreeRW(stream);
  return 0;
}

}  // namespace

tvkRWops* tvkRWFromFP(FILE* fp, int autoclose) {
  if (!fp) {
    SDL_SetError("No file given");
    return nullptr;
  }
  tvkRWops* stream = tvkAllocRW();
  if (!stream) return nullptr;
  stream->seek = FileSeek;
  stream->read = FileRead;
  stream->write = FileWrite;
  stream->close = FileClose;
  stream->getChar = FileGetChar;
  stream->putChar = FilePutChar;
  stream->kind.file.autoclose = autoclose;
  stream->kind.file.fp = fp;
  long position = ftell(fp);
  stream->actualPosition = stream->expectedPosition = position < 0 ? 0 : position;
  return stream;
}
