// Table-driven CRC-32, sixteen bytes per step ("slicing by 16") so that
// checking a saved file costs about as much as zlib's own routine.
#include "foundation/Crc32.h"

#include <cstddef>
#include <cstdio>

#include "foundation/FilePaths.h"
#include "foundation/tvkRWops.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Defined only on x86-64 builds; CanFold still checks the processor when running.
#define TVK_CRC32_CLMUL 1
#endif

namespace {
const int kSlices = 16;
// crcTable[s][n] is the CRC step for byte n followed by s zero bytes; slice 0 is the ordinary byte
// table. Filled on first use by BuildCrc32Table.
uint32_t crcTable[kSlices][256];
bool crcTableBuilt = false;

// Bytes are assembled least significant first whatever the host's byte order, matching the
// reflected CRC.
inline uint32_t LoadLE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
#if TVK_CRC32_CLMUL
// Folding with carry-less multiplication (x86 PCLMULQDQ): four 128-bit lanes
// folded 64 bytes at a time, then reduced to 32 bits by Barrett reduction.
// Takes and returns the raw (not inverted) CRC register; length is a
// multiple of 16 and at least 64. The constants are the bit-reflected powers
// of x modulo the CRC polynomial for these fold distances.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldCrc32(const unsigned char* data,
                                                              size_t length, uint32_t crc) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);

  __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16));
  __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32));
  __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48));
  // The incoming register is xored into the first four data bytes, as the table loop does with w0.
  x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
  data += 64;
  length -= 64;
  // Each lane is multiplied forward by 64 bytes and xored with the next 64 bytes of data.
  while (length >= 64) {
    __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
    __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
    __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
    __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
    x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
    x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
    x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)));
    x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16)));
    x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32)));
    x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48)));
    data += 64;
    length -= 64;
  }
  // Four lanes into one.
  const __m128i lanes[3] = {x2, x3, x4};
  for (const __m128i& lane : lanes) {
    __m128i low = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, lane), low);
  }
  // The caller passes a multiple of 16, so this loop consumes the rest.
  while (length >= 16) {
    __m128i low = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data))), low);
    data += 16;
    length -= 16;
  }
  // 128 bits to 64.
  const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_and_si128(x1, mask32);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5k0, 0x00), x2);
  // Barrett reduction to 32 bits.
  x2 = _mm_and_si128(x1, mask32);
  x2 = _mm_clmulepi64_si128(x2, poly, 0x10);
  x2 = _mm_and_si128(x2, mask32);
  x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return uint32_t(_mm_extract_epi32(x1, 1));
}

bool CanFold() {
  // The processor is queried once; the static keeps the answer.
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}
#endif

}  // namespace

void BuildCrc32Table() {
  if (crcTableBuilt) return;
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // One byte's eight shift-and-xor steps of the bitwise CRC.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crcTable[0][n] = c;
  }
  for (int slice = 1; slice < kSlices; ++slice) {
    for (int n = 0; n < 256; ++n) {
      uint32_t previous = crcTable[slice - 1][n];
      // Each slice is the one before it advanced by one more zero byte.
      crcTable[slice][n] = (previous >> 8) ^ crcTable[0][previous & 0xFF];
    }
  }
  crcTableBuilt = true;
}

uint32_t Crc32Update(uint32_t crc, const unsigned char* data, size_t length) {
  BuildCrc32Table();
  if (!data) return crc;
  // The register is inverted on entry and on exit, so calls chain: updating the CRC of a with b
  // gives the CRC of a followed by b, and a start of 0 gives the plain CRC.
  uint32_t c = crc ^ 0xFFFFFFFFu;
#if TVK_CRC32_CLMUL
  if (length >= 64 && CanFold()) {
    // Only whole 16-byte blocks are folded: of 100 bytes, 96 are folded and 4 go to the byte loop.
    size_t folded = length & ~size_t(15);
    c = FoldCrc32(data, folded, c);
    data += folded;
    length -= folded;
  }
#endif
  while (length >= 16) {
    uint32_t w0 = LoadLE32(data) ^ c;
    uint32_t w1 = LoadLE32(data + 4);
    uint32_t w2 = LoadLE32(data + 8);
    uint32_t w3 = LoadLE32(data + 12);
    // Each byte is looked up in the slice for the number of bytes that follow it in the block:
    // byte 0 in slice 15, byte 15 in slice 0.
    c = crcTable[15][w0 & 0xFF] ^ crcTable[14][(w0 >> 8) & 0xFF] ^
        crcTable[13][(w0 >> 16) & 0xFF] ^ crcTable[12][w0 >> 24] ^
        crcTable[11][w1 & 0xFF] ^ crcTable[10][(w1 >> 8) & 0xFF] ^
        crcTable[9][(w1 >> 16) & 0xFF] ^ crcTable[8][w1 >> 24] ^
        crcTable[7][w2 & 0xFF] ^ crcTable[6][(w2 >> 8) & 0xFF] ^
        crcTable[5][(w2 >> 16) & 0xFF] ^ crcTable[4][w2 >> 24] ^
        crcTable[3][w3 & 0xFF] ^ crcTable[2][(w3 >> 8) & 0xFF] ^
        crcTable[1][(w3 >> 16) & 0xFF] ^ crcTable[0][w3 >> 24];
    data += 16;
    length -= 16;
  }
  while (length--) c = crcTable[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Crc32(const unsigned char* data, int length) {
  // Zero or negative lengths give 0, the CRC of empty input.
  if (length <= 0) return 0;
  return Crc32Update(0, data, size_t(length));
}

uint32_t FileCrc32(const char* path, int offset) {
  tvkRWops* file = OpenFile(path, "rb");
  // 0 is returned both for a file that cannot be opened and for an offset outside the file.
  if (!file) return 0;
  uint32_t crc = 0;
  int size = tvkRWseek(file, 0, SEEK_END);
  // The CRC covers offset to end of file; the seek must land exactly on offset.
  if (offset >= 0 && offset < size && tvkRWseek(file, offset, SEEK_SET) == offset) {
    // In pieces: a saved file may be large, and nothing needs it whole.
    unsigned char piece[16384];
    int got;
    while ((got = tvkRWread(file, piece, 1, sizeof piece)) > 0) crc = Crc32Update(crc, piece, size_t(got));
  }
  tvkRWclose(file);
  return crc;
}
