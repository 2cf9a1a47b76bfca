// Little-endian reads and writes over player streams, used by every loader.
// A short read never leaves an undefined value: the destination keeps its
// value (bool forms) or the result is 0.
#pragma once

#include <cstdint>

struct tvkRWops;

// True only when exactly count items of size bytes were read.
bool StreamReadExact(tvkRWops* stream, void* buffer, int size, int count);

bool StreamReadLE16(tvkRWops* stream, uint16_t* value);
bool StreamReadLE32(tvkRWops* stream, uint32_t* value);
// The value read, or 0 after a short read.
uint16_t StreamReadLE16(tvkRWops* stream);
uint32_t StreamReadLE32(tvkRWops* stream);

bool StreamWriteLE16(tvkRWops* stream, uint16_t value);
bool StreamWriteLE32(tvkRWops* stream, uint32_t value);

// Bytes between the current position and the end of the stream, -1 when the
// stream cannot tell. Bounds every size read off a file before allocating.
int64_t StreamBytesLeft(tvkRWops* stream);
