// Field access to a stored record held as bytes: little-endian integers,
// IEEE 754 doubles and fixed text fields at byte offsets. The record readers
// decode their native structs through these, one field at a time.
#ifndef TVK_ACTORS_RECORDBYTES_H
#define TVK_ACTORS_RECORDBYTES_H

#include <cstdint>
#include <cstring>

namespace record_bytes {

inline uint16_t LE16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t LE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t LE64(const unsigned char* p) { return uint64_t(LE32(p)) | uint64_t(LE32(p + 4)) << 32; }
// A little-endian IEEE 754 double, whatever the host's word order.
inline double Double(const unsigned char* p) {
  uint64_t bits = LE64(p);
  double value;
  memcpy(&value, &bits, sizeof value);
  return value;
}
// Copies a stored text field of storedSize bytes into dest, which holds
// storedSize + 1 bytes, and terminates it; bytes after a zero are dropped.
inline void Text(char* dest, const unsigned char* p, int storedSize) {
  int n = 0;
  while (n < storedSize && p[n] != 0) {
    dest[n] = char(p[n]);
    ++n;
  }
  memset(dest + n, 0, size_t(storedSize + 1 - n));
}

}  // namespace record_bytes

#endif
