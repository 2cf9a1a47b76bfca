// Embedded-file table reader (see EmbeddedFileTable.h).
#include "foundation/EmbeddedFileTable.h"

#include <SDL/SDL.h>

#include "foundation/EmbeddedFiles.h"
#include "foundation/LoadStop.h"
#include "foundation/StreamRead.h"
#include "foundation/StreamString.h"
#include "foundation/tvkString.h"
#include "platform/tvkLog.h"

bool ReadEmbeddedFileTable(tvkRWops* stream, stEmbeddedFile** head, LoadStop* stop) {
  // A null head fails before anything is read.
  if (!head) return false;
  *head = nullptr;
  uint32_t count = 0;
  if (!StreamReadLE32(stream, &count)) {
    tvkLog(TVK_LOG_INFO, "FILES", "embedded-file table refused: its count is cut off");
    SDL_SetError("it ends inside its count");
    return false;
  }
  // The count is never trusted for an allocation: entries are read one by
  // one and the first that the stream cannot complete ends the table.
  stEmbeddedFile* tail = nullptr;
  // A huge count costs nothing up front: the loop ends at the first entry the stream cannot
  // complete.
  for (uint32_t i = 0; i < count; ++i) {
    // Asked before each entry, so a stop frees what was read and returns true with an empty list.
    if (stop && stop->Requested()) {
      tvkLog(TVK_LOG_INFO, "FILES", "embedded-file table not read: the load was stopped at entry %u of %u", i + 1,
             count);
      FreeEmbeddedFileList(*head);
      *head = nullptr;
      return true;
    }
    tvkString name;
    uint32_t offset = 0;
    uint32_t size = 0;
    // Short-circuits, so nothing more is read after the first field that fails.
    bool complete = ReadStreamString(stream, name) && StreamReadLE32(stream, &offset) &&
                    StreamReadLE32(stream, &size);
    stEmbeddedFile* entry = complete ? NewEmbeddedFile(name.GetCharBuf(), offset, size) : nullptr;
    // A null entry, whether the stream ended or NewEmbeddedFile found no memory, takes this
    // refusal path and frees the earlier entries.
    if (!entry) {
      tvkLog(TVK_LOG_INFO, "FILES",
             "embedded-file table refused: entry %u of %u (\"%s\") is cut off", i + 1, count,
             name.GetCharBuf() ? name.GetCharBuf() : "");
      SDL_SetError("entry %u of %u is cut off", i + 1, count);
      FreeEmbeddedFileList(*head);
      *head = nullptr;
      return false;
    }
    // Keeping the tail appends in table order without walking the list.
    if (tail) {
      tail->next = entry;
    } else {
      *head = entry;
    }
    tail = entry;
  }
  return true;
}
