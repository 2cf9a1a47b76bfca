// CRC-32 as in zlib and PNG: reflected polynomial 0xEDB88320, initial value
// and final XOR 0xFFFFFFFF. Saved-variables files are checked with it.
#ifndef TVK_FOUNDATION_CRC32_H
#define TVK_FOUNDATION_CRC32_H

#include <cstddef>
#include <cstdint>

// Builds the lookup tables once; later calls return at once.
void BuildCrc32Table();

uint32_t Crc32(const unsigned char* data, int length);

// Continues a CRC over another piece: Crc32Update(Crc32(a), b) == Crc32(a + b).
uint32_t Crc32Update(uint32_t crc, const unsigned char* data, size_t length);

// CRC-32 of a file's bytes from offset to the end; 0 when the file cannot be
// opened or offset is not below its size.
uint32_t FileCrc32(const char* path, int offset);

#endif
