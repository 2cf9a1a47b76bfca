// Allocation of stream records and opening by name.
#include "foundation/tvkRWops.h"

#include <SDL/SDL_error.h>

#include <cstring>

#include "foundation/EmbeddedFiles.h"
#include "foundation/MemoryPolicy.h"

tvkRWops* tvkAllocRW() {
  tvkRWops* stream = static_cast<tvkRWops*>(MemAlloc(sizeof(tvkRWops)));
  if (!stream) {
    SDL_Error(SDL_ENOMEM);
    return nullptr;
  }
  // Zeroing leaves every operation null and memoryMarker 0 until a stream maker fills them in.
  memset(stream, 0, sizeof(tvkRWops));
  return stream;
}

void tvkFreeRW(tvkRWops* stream) { MemFree(stream); }

tvkRWops* tvkRWFromFile(const char* name, const char* mode) {
  if (!name || !*name || !mode || !*mode) {
    SDL_SetError("No file or no mode specified");
    return nullptr;
  }
  // A registered embedded file is tried before the disk, so it shadows a disk file of the same
  // name.
  if (tvkRWops* embedded = OpenEmbeddedFile(name, mode)) return embedded;
  FILE* fp = fopen(name, mode);
  if (!fp) {
    SDL_SetError("Couldn't open %s", name);
    return nullptr;
  }
  tvkRWops* stream = tvkRWFromFP(fp, 1);
  // When no record could be made, nothing owns the FILE, so it is closed here.
  if (!stream) fclose(fp);
  return stream;
}

tvkRWops* OpenFileStream(const char* name, const char* mode) { return tvkRWFromFile(name, mode); }
