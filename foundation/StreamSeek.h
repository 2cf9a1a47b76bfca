// Seeking to offsets the game data gives.
#ifndef TVK_FOUNDATION_STREAMSEEK_H
#define TVK_FOUNDATION_STREAMSEEK_H

#include <cstdint>
#include <cstdio>

#include "foundation/tvkRWops.h"

// Moves to an offset the game data gives (unsigned 32-bit). True only when
// the stream now stands there, within its data: an offset of 2^31 or more is
// none a stream can stand at, and is never cast to a negative position whose
// failed seek (-1) would pass for success; and a file stream stands past its
// end as readily as inside it, where a memory stream refuses. A stream whose
// end is unknown is taken at its word (its reads tell what is not there).
// The end itself counts as within when endAllowed.
inline bool tvkRWseekWithin(tvkRWops* stream, uint32_t offset, bool endAllowed) {
  if (offset > 0x7fffffffu || stream->seek(stream, int(offset), SEEK_SET) != int(offset)) return false;
  const int end = stream->seek(stream, 0, SEEK_END);
  if (stream->seek(stream, int(offset), SEEK_SET) != int(offset)) return false;
  return end < 0 || int(offset) < end || (endAllowed && int(offset) == end);
}

// The end is a place a reader may start from (it finds nothing there).
inline bool tvkRWseekTo(tvkRWops* stream, uint32_t offset) { return tvkRWseekWithin(stream, offset, true); }

// Moves to a record an index or table of the game data files at offset.
// A record starts at a byte of the data: at the end there is none, so an
// offset there is outside the data as one past it is (read, it would pass
// for a record cut short, one the game data never held).
inline bool tvkRWseekToRecord(tvkRWops* stream, uint32_t offset) { return tvkRWseekWithin(stream, offset, false); }

#endif
