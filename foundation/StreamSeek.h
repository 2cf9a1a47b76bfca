// Seeking to offsets the game data gives.
#ifndef TVK_FOUNDATION_STREAMSEEK_H
#define TVK_FOUNDATION_STREAMSEEK_H

#include <cstdint>
#include <cstdio>

#include "foundation/tvkRWops.h"

// Moves to an offset the game data gives (unsigned 32-bit). True only when
// the stream now stands there: an offset of 2^31 or more is none a stream can
// stand at, and is never cast to a negative position whose failed seek (-1)
// would pass for success.
inline bool tvkRWseekTo(tvkRWops* stream, uint32_t offset) {
  return offset <= 0x7fffffffu && stream->seek(stream, int(offset), SEEK_SET) == int(offset);
}

#endif
