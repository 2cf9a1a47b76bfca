// Hash functor of name keys: h = (h << 1) | c over the first 32 characters,
// each character as its 16-bit unit (narrow bytes sign-extended), so a narrow
// text and a tvkString of the same text hash alike. Strings of 1 to 31
// characters carry the value already.
#ifndef TVK_FOUNDATION_GLSTRINGHASH_H
#define TVK_FOUNDATION_GLSTRINGHASH_H

#include <cstdint>
#include <cstring>

#include "foundation/tvkString.h"

class GlStringHash {
 public:
  explicit GlStringHash(const tvkString& key)
      : hashValue(key.hash != 0 ? static_cast<uint32_t>(key.hash) : key.ComputeHash()) {}

  explicit GlStringHash(const char* text) : hashValue(0) {
    if (!text) return;
    for (int i = 0; i < tvkString::kShortBufferSize && text[i] != 0; ++i) hashValue = (hashValue << 1) | UnitOf(text[i]);
  }

  // The strong hash GlMap looks names up by. It runs over the characters as
  // bytes, eight at a time; a 16-bit text whose units all stand for bytes
  // (sign extension) hashes as those bytes, so a narrow text and a
  // tvkString of the same characters agree in either mode.
  static uint32_t IndexHash(const tvkString& key) {
    if (key.mode == 1 && key.wideBuf) return IndexHashOfUnits(key.wideBuf, key.length);
    if (key.charBuf) {
      // Short texts lie inside the zero-filled first 32 bytes: whole words
      // can be read past the text.
      if (key.length < tvkString::kShortBufferSize) return IndexHashOfShortBuffer(key.charBuf, key.length);
      return IndexHashOfBytes(key.charBuf, key.length);
    }
    if (key.wideBuf) return IndexHashOfUnits(key.wideBuf, key.length);
    return IndexHashOfBytes("", 0);
  }

  static uint32_t IndexHash(const char* text) {
    if (!text) return IndexHashOfBytes("", 0);
    return IndexHashOfBytes(text, static_cast<int>(strlen(text)));
  }

  uint32_t hashValue;

 private:
  static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

  static uint32_t UnitOf(char c) {
    return static_cast<unsigned short>(static_cast<short>(static_cast<signed char>(c)));
  }

  static uint64_t Mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
  }

  static uint32_t Finish(uint64_t h, int count) {
    h = Mix(h, static_cast<uint64_t>(count));
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

  static uint64_t LoadWord(const unsigned char* p, int n) {
    uint64_t word = 0;
    for (int i = 0; i < n; ++i) word |= static_cast<uint64_t>(p[i]) << (8 * i);
    return word;
  }

  // Eight bytes as a little-endian word.
  static uint64_t LoadFullWord(const char* p) {
    uint64_t word;
    memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
  }

  static uint32_t IndexHashOfBytes(const char* text, int count) {
    uint64_t h = 0;
    int left = count;
    for (; left >= 8; left -= 8, text += 8) h = Mix(h, LoadFullWord(text));
    if (left > 0) h = Mix(h, LoadWord(reinterpret_cast<const unsigned char*>(text), left));
    return Finish(h, count);
  }

  // The same value for a text of fewer than 32 characters in a zero-filled
  // buffer of at least 32 bytes.
  static uint32_t IndexHashOfShortBuffer(const char* buffer, int count) {
    uint64_t h = 0;
    for (int at = 0; at < count; at += 8) h = Mix(h, LoadFullWord(buffer + at));
    return Finish(h, count);
  }

  static uint32_t IndexHashOfUnits(const unsigned short* units, int count) {
    uint64_t h = 0;
    uint64_t word = 0;
    int filled = 0;
    bool bytesOnly = true;
    for (int i = 0; i < count; ++i) {
      unsigned short unit = units[i];
      bytesOnly = bytesOnly && UnitOf(static_cast<char>(unit & 0xFF)) == unit;
      word |= static_cast<uint64_t>(unit & 0xFF) << (8 * filled);
      if (++filled == 8) {
        h = Mix(h, word);
        word = 0;
        filled = 0;
      }
    }
    if (filled > 0) h = Mix(h, word);
    if (bytesOnly) return Finish(h, count);
    // Texts no byte text can equal: the upper bytes count too.
    for (int i = 0; i < count; ++i) h = Mix(h, units[i] >> 8);
    return Finish(h, count);
  }
};

#endif
