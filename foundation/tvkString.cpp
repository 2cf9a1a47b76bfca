/*
 * Implements the player's string class, which holds a text either as a narrow byte buffer (mode 0)
 * or as a 16-bit buffer (mode 1), along with the free routines that copy, compare and search
 * across both widths. Most changes go through a few buffer helpers (SetNarrowText, SetWideText,
 * the append and resize helpers). These clamp counts with FittingCount and keep the bytes after
 * the text zero within the narrow buffer's first 32 bytes, and most mutators finish with
 * UpdateHash so the cached hash follows the text. Copies and assignments of wide text run
 * NormalizeWidth, which falls back to narrow form when no unit reaches 256, while an append leaves
 * the result wide once either side is wide. Widen, Narrow, GetCharBuf and GetWideBuf build the
 * other width's buffer on demand.
 */
#include "foundation/tvkString.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "foundation/GlStringHash.h"
#include "foundation/MemoryPolicy.h"

namespace {

// Returned by GetCharBuf, GetWideBuf and Compare in place of a missing buffer, so those callers
// never receive null.
const char kEmptyNarrow[1] = {0};
const unsigned short kEmptyWide[1] = {0};

// Number texts never exceed this (the terminator not counted).
const int kMaxNumberText = 63;

// Goes through signed char and short before reinterpreting as 16 bits, so 'A' stays 0x0041 while
// byte 0xE9 becomes 0xFFE9; every mixed-width copy and search below relies on this.
inline unsigned short UnitOf(char c) {
  return static_cast<unsigned short>(static_cast<short>(static_cast<signed char>(c)));
}

inline bool IsBlankUnit(unsigned int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The limit MaxLength reports; only SetMaxLengthForTest changes it, and every length clamp in this
// file reads it through MaxLength.
int maxLengthInForce = tvkString::kMaxLength;

inline size_t NarrowSize(int length) {
  // Example: length 5 needs 6 bytes but gets 32, length 40 gets 41; the 32-byte floor is what lets
  // operator== compare short texts as whole 32-byte blocks.
  size_t needed = static_cast<size_t>(length) + 1;
  return needed > tvkString::kShortBufferSize ? needed : tvkString::kShortBufferSize;
}

// How many of count more characters fit after base ones; never negative,
// worked out in 64 bits so that the sum cannot wrap.
int FittingCount(int base, int count) {
  // Example: under the full limit 0x7FFFFFFE, base 0x7FFFFFF0 with count 100 leaves room 14, so 14
  // is returned.
  long long room = static_cast<long long>(tvkString::MaxLength()) - base;
  if (count <= 0 || room <= 0) return 0;
  return count < room ? count : static_cast<int>(room);
}

// A narrow buffer for length characters with its first 32 bytes zeroed.
char* AllocNarrow(int length) {
  // Bytes past the first 32 are left unset; callers write the text and its terminator there.
  char* buffer = static_cast<char*>(MemAlloc(NarrowSize(length)));
  if (buffer) tvkString::ZeroShortBuffer(buffer);
  return buffer;
}

unsigned short* AllocWide(int length) {
  // Unlike a narrow buffer, a 16-bit buffer has no minimum: exactly length + 1 units, contents
  // unset.
  return static_cast<unsigned short*>(MemAlloc((static_cast<size_t>(length) + 1) * sizeof(unsigned short)));
}

// A text longer than the limit is cut to it: never counted past what an int
// holds.
int BoundedNarrowLength(const char* text, int maxLen) {
  int limit = tvkString::MaxLength();
  // A maxLen of zero or below means no caller limit; strnlen stops at the limit even if no
  // terminator comes first.
  if (maxLen > 0 && maxLen < limit) limit = maxLen;
  return static_cast<int>(strnlen(text, static_cast<size_t>(limit)));
}

int BoundedWideLength(const unsigned short* text, int maxLen) {
  // Same limit rule as the narrow count, walked unit by unit.
  int limit = tvkString::MaxLength();
  if (maxLen > 0 && maxLen < limit) limit = maxLen;
  int n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// Search of a narrow pattern in 16-bit text, bytes sign-extended: position in
// text of the first match at or after pos, or -1.
int FindNarrowInWide(const unsigned short* text, int textLength, const char* pattern, int pos) {
  int patternLength = static_cast<int>(strlen(pattern));
  // An empty pattern matches at pos itself, even when pos equals textLength.
  if (patternLength == 0) return pos;
  if (patternLength > textLength - pos) return -1;
  // Each pattern byte is widened with UnitOf before comparing, so byte 0xE9 matches only the unit
  // 0xFFE9, never 0x00E9.
  for (int start = pos; start + patternLength <= textLength; ++start) {
    int i = 0;
    while (i < patternLength && text[start + i] == UnitOf(pattern[i])) ++i;
    if (i == patternLength) return start;
  }
  return -1;
}

int FindWideInNarrow(const char* text, int textLength, const unsigned short* pattern, int pos) {
  int patternLength = tvkWideLength(pattern);
  if (patternLength == 0) return pos;
  if (patternLength > textLength - pos) return -1;
  // Text bytes are widened here, so only pattern units 0x0000..0x007F or 0xFF80..0xFFFF can ever
  // match.
  for (int start = pos; start + patternLength <= textLength; ++start) {
    int i = 0;
    while (i < patternLength && UnitOf(text[start + i]) == pattern[i]) ++i;
    if (i == patternLength) return start;
  }
  return -1;
}

int FindWideInWide(const unsigned short* text, int textLength, const unsigned short* pattern, int pos) {
  int patternLength = tvkWideLength(pattern);
  if (patternLength == 0) return pos;
  // The loop bound alone rejects a pattern longer than the text left after pos.
  for (int start = pos; start + patternLength <= textLength; ++start) {
    if (memcmp(text + start, pattern, patternLength * sizeof(unsigned short)) == 0) return start;
  }
  return -1;
}

inline unsigned char FoldAZ(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

int CompareBytes(const char* a, const char* b, bool caseSensitive) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    // Only A..Z fold; other bytes, including those above 127, compare by unsigned value. Example:
    // "abc" against "ABD" without case gives 'c' - 'd' = -1.
    unsigned char cx = caseSensitive ? *x : FoldAZ(*x);
    unsigned char cy = caseSensitive ? *y : FoldAZ(*y);
    if (cx != cy || cx == 0) return static_cast<int>(cx) - static_cast<int>(cy);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Text routines.

int tvkWideLength(const unsigned short* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

int tvkNarrowLength(const char* text) { return static_cast<int>(strlen(text)); }

void tvkWideCopy(unsigned short* dest, const unsigned short* source) {
  while ((*dest++ = *source++) != 0) {
  }
}

void tvkWideCopyN(unsigned short* dest, const unsigned short* source, int n) {
  // Stops after n units or at the source's terminator; dest needs room for n + 1 units.
  int i = 0;
  for (; i < n && source[i] != 0; ++i) dest[i] = source[i];
  dest[i] = 0;
}

void tvkNarrowToWideCopy(unsigned short* dest, const char* source) {
  int i = 0;
  // dest needs room for the whole text plus terminator; each byte is sign-extended.
  for (; source[i] != 0; ++i) dest[i] = UnitOf(source[i]);
  dest[i] = 0;
}

void tvkNarrowToWideCopyN(unsigned short* dest, const char* source, int n) {
  int i = 0;
  for (; i < n && source[i] != 0; ++i) dest[i] = UnitOf(source[i]);
  dest[i] = 0;
}

const unsigned short* tvkWideFind(const unsigned short* text, const unsigned short* pattern) {
  // Each search wrapper measures the text and starts at 0; the shared searches' -1 turns into
  // null.
  int at = FindWideInWide(text, tvkWideLength(text), pattern, 0);
  return at < 0 ? nullptr : text + at;
}

const unsigned short* tvkWideFindNarrow(const unsigned short* text, const char* pattern) {
  int at = FindNarrowInWide(text, tvkWideLength(text), pattern, 0);
  return at < 0 ? nullptr : text + at;
}

const char* tvkNarrowFindWide(const char* text, const unsigned short* pattern) {
  int at = FindWideInNarrow(text, tvkNarrowLength(text), pattern, 0);
  return at < 0 ? nullptr : text + at;
}

const unsigned short* tvkWideFindChar(const unsigned short* text, unsigned short unit) {
  // The terminator is never matched, so searching for unit 0 returns null.
  for (; *text != 0; ++text) {
    if (*text == unit) return text;
  }
  return nullptr;
}

int tvkWideCompare(const unsigned short* a, const unsigned short* b) {
  for (;; ++a, ++b) {
    // Units widen to int as unsigned values, so the difference cannot overflow.
    if (*a != *b || *a == 0) return static_cast<int>(*a) - static_cast<int>(*b);
  }
}

int tvkWideCompareNarrow(const unsigned short* a, const char* b) {
  for (;; ++a, ++b) {
    int unit = *a;
    int byte = static_cast<signed char>(*b);
    // Ends at the first mismatch or at a terminator both texts reach together; a shorter text
    // meets the other's character with its zero.
    if (unit != byte || unit == 0) return unit - byte;
  }
}

// Negated so the sign again describes a against b after swapping the arguments.
int tvkNarrowCompareWide(const char* a, const unsigned short* b) { return -tvkWideCompareNarrow(b, a); }

int tvkNarrowCompareNoCase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int cx = *x | 0x20;
    int cy = *y | 0x20;
    if (cx != cy) return cx - cy;
    // Once the folded bytes agree, a terminator on either side ends the loop with the raw byte
    // difference.
    if (*x == 0 || *y == 0) return static_cast<int>(*x) - static_cast<int>(*y);
  }
}

// ---------------------------------------------------------------------------
// Construction.

void tvkString::ZeroShortBuffer(char* buffer) { memset(buffer, 0, kShortBufferSize); }

int tvkString::MaxLength() { return maxLengthInForce; }

void tvkString::SetMaxLengthForTest(int limit) {
  // Zero, a negative limit, or one at or above kMaxLength restores the full limit; texts already
  // longer than a new lower limit are not cut.
  maxLengthInForce = limit > 0 && limit < kMaxLength ? limit : kMaxLength;
}

tvkString::tvkString() : wideBuf(nullptr), charBuf(nullptr), length(0), mode(0), hash(0) {}

tvkString::tvkString(const char* text, int maxLen)
    : wideBuf(nullptr), charBuf(nullptr), length(0), mode(0), hash(0) {
  // A null text leaves the string with no buffer and hash 0.
  if (!text) return;
  SetNarrowText(text, BoundedNarrowLength(text, maxLen));
  UpdateHash();
}

tvkString::tvkString(const unsigned short* text, int maxLen)
    : wideBuf(nullptr), charBuf(nullptr), length(0), mode(1), hash(0) {
  if (!text) return;
  // The 16-bit text is stored first and then NormalizeWidth narrows it when every unit is below
  // 256, so a plain 16-bit source ends up in mode 0.
  SetWideText(text, BoundedWideLength(text, maxLen));
  NormalizeWidth();
  UpdateHash();
}

// The stored games were made where long is 32 bits: the text keeps the
// 32-bit value (and its wrap-around).
tvkString::tvkString(long n) : wideBuf(nullptr), charBuf(nullptr), length(0), mode(0), hash(0) {
  char text[16];
  // Example: on a 64-bit long, 4294967301 keeps its low 32 bits and prints "5"; 16 bytes cover
  // "-2147483648" plus terminator.
  int count = snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int32_t>(n)));
  SetNarrowText(text, count);
  UpdateHash();
}

tvkString::tvkString(unsigned long n) : wideBuf(nullptr), charBuf(nullptr), length(0), mode(0), hash(0) {
  char text[16];
  // Likewise only the low 32 bits print, at most 10 digits.
  int count = snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<uint32_t>(n)));
  SetNarrowText(text, count);
  UpdateHash();
}

tvkString::tvkString(double v, int width) : wideBuf(nullptr), charBuf(nullptr), length(0), mode(0), hash(0) {
  // The padding never pushes the digits out of the 63 characters, and a
  // negative width pads nothing (printf would pad blanks on the right).
  if (width > kMaxNumberText) width = kMaxNumberText;
  if (width < 0) width = 0;
  // The minus sign is written outside the padded field and takes one place of the width: width 4
  // gives "-007" for -7 and "0007" for 7.
  int signedWidth = width > 0 ? width - 1 : 0;
  char text[kMaxNumberText + 1];
  double below = std::floor(v);
  // Anything within 1e-9 above an integer counts as integral: 3.0000000005 prints "3", while 2.5
  // goes to "%g" and prints "2.5".
  bool integral = v - below <= 1e-9;
  bool negative = v < 0;
  // Integral values print as the integer they lie just above (floor): a
  // value like -2.9999999999 is -3, not -2. Integers beyond 64 bits print
  // as floating numbers rather than as a wrapped value.
  if (integral && std::fabs(below) < 9.2e18) {
    if (negative) {
      snprintf(text, sizeof text, "-%0*llu", signedWidth, static_cast<unsigned long long>(-below));
    } else {
      snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(below));
    }
  } else if (negative) {
    // Example: -0.5 with width 6 pads the magnitude to 5 places and prints "-000.5"; with width 0
    // it prints "-0.5".
    snprintf(text, sizeof text, "-%0*g", signedWidth, std::fabs(v));
  } else {
    snprintf(text, sizeof text, "%0*g", width, v);
  }
  SetNarrowText(text, static_cast<int>(strlen(text)));
  UpdateHash();
}

tvkString::tvkString(char c) : wideBuf(nullptr), charBuf(nullptr), length(0), mode(0), hash(0) {
  // Exactly one byte, whatever its value; length becomes 1.
  SetNarrowText(&c, 1);
  UpdateHash();
}

tvkString::tvkString(const tvkString& other)
    : wideBuf(nullptr), charBuf(nullptr), length(0), mode(0), hash(0) {
  // A wide source is copied as wide and then normalised, so a copy whose units are all below 256
  // comes out narrow; a narrow source copies only its narrow text.
  if (other.mode == 1) {
    mode = 1;
    if (other.wideBuf) {
      SetWideText(other.wideBuf, other.length);
      NormalizeWidth();
    }
  } else if (other.charBuf) {
    SetNarrowText(other.charBuf, other.length);
  }
  UpdateHash();
}

tvkString::~tvkString() { Clear(); }

// ---------------------------------------------------------------------------
// Buffer helpers.

void tvkString::FreeNarrow() {
  if (charBuf) MemFree(charBuf);
  charBuf = nullptr;
}

void tvkString::FreeWide() {
  if (wideBuf) MemFree(wideBuf);
  wideBuf = nullptr;
}

// Replaces the narrow buffer with count bytes of text; length follows.
void tvkString::SetNarrowText(const char* text, int count) {
  // The count is clamped before allocating, so an overlong text is cut instead of overflowing the
  // size; if allocation fails the string ends with no narrow buffer and length 0.
  count = FittingCount(0, count);
  FreeNarrow();
  charBuf = AllocNarrow(count);
  if (!charBuf) {
    length = 0;
    return;
  }
  memcpy(charBuf, text, static_cast<size_t>(count));
  charBuf[count] = 0;
  length = count;
}

void tvkString::SetWideText(const unsigned short* text, int count) {
  // Same clamp and failure rule for 16-bit text; the mode is left as the caller set it.
  count = FittingCount(0, count);
  FreeWide();
  wideBuf = AllocWide(count);
  if (!wideBuf) {
    length = 0;
    return;
  }
  memcpy(wideBuf, text, static_cast<size_t>(count) * sizeof(unsigned short));
  wideBuf[count] = 0;
  length = count;
}

// Grows (or makes) the narrow buffer for newLength characters; the bytes
// after the old text within the first 32 are zero already.
bool tvkString::ResizeNarrow(int newLength) {
  // With no buffer, a fresh zeroed one is made; MemRealloc keeps the old bytes, so the zeros after
  // the text within the first 32 survive a grow. On failure the old buffer and length stay.
  if (!charBuf) {
    charBuf = AllocNarrow(newLength);
    return charBuf != nullptr;
  }
  char* resized = static_cast<char*>(MemRealloc(charBuf, NarrowSize(newLength)));
  if (!resized) return false;
  charBuf = resized;
  return true;
}

// After the narrow text was cut from oldLength to length characters: the cut
// bytes inside the first 32 become zero again, the buffer shrinks.
void tvkString::ShrinkNarrowAfterCut(int oldLength) {
  // Example: a 40-character text cut to 10 rezeroes bytes 10..31; "ab  " cut to 2 rezeroes bytes 2
  // and 3.
  int end = oldLength < kShortBufferSize ? oldLength : kShortBufferSize;
  if (length < end) memset(charBuf + length, 0, static_cast<size_t>(end - length));
  charBuf[length] = 0;
  // If the shrink fails, the larger buffer stays and still holds the cut text.
  char* resized = static_cast<char*>(MemRealloc(charBuf, NarrowSize(length)));
  if (resized) charBuf = resized;
}

void tvkString::AppendNarrowText(const char* text, int count) {
  // A string without a narrow buffer appends as if empty, whatever length says.
  int base = charBuf ? length : 0;
  count = FittingCount(base, count);
  int newLength = base + count;
  // If growing fails, nothing is appended and length is unchanged.
  if (!ResizeNarrow(newLength)) return;
  memcpy(charBuf + base, text, static_cast<size_t>(count));
  charBuf[newLength] = 0;
  length = newLength;
}

void tvkString::AppendWideUnits(const unsigned short* units, int count) {
  int base = wideBuf ? length : 0;
  count = FittingCount(base, count);
  int newLength = base + count;
  unsigned short* resized = static_cast<unsigned short*>(
      MemRealloc(wideBuf, (static_cast<size_t>(newLength) + 1) * sizeof(unsigned short)));
  // If growing fails, the text is left as it was.
  if (!resized) return;
  wideBuf = resized;
  memcpy(wideBuf + base, units, static_cast<size_t>(count) * sizeof(unsigned short));
  wideBuf[newLength] = 0;
  length = newLength;
}

// ---------------------------------------------------------------------------
// Changing the text.

void tvkString::Clear() {
  // Back to the state of a default-constructed string: no buffers, narrow mode, hash 0.
  FreeNarrow();
  FreeWide();
  length = 0;
  mode = 0;
  hash = 0;
}

tvkString& tvkString::operator=(const tvkString& other) {
  // Self-assignment must stop here: SetWideText and SetNarrowText free the very buffer they would
  // copy from.
  if (this == &other) return *this;
  if (other.mode == 1) {
    if (!other.wideBuf) {
      Clear();
      return *this;
    }
    SetWideText(other.wideBuf, other.length);
    mode = 1;
    // When the text stays wide, the narrow copy of the old value is dropped so GetCharBuf cannot
    // return it; when it narrows, Narrow has already replaced it.
    if (NormalizeWidth()) FreeNarrow();
  } else {
    if (!other.charBuf) {
      Clear();
      return *this;
    }
    SetNarrowText(other.charBuf, other.length);
    // The 16-bit buffer of the old value goes so that no wide text remains beside the new narrow
    // one.
    FreeWide();
    mode = 0;
  }
  UpdateHash();
  return *this;
}

void tvkString::Append(const tvkString& other) {
  if (&other == this) {
    // Appending to itself: take the text out first, exactly as it is stored
    // (a copy would normalise its width).
    tvkString self;
    // Fields are filled directly and both buffers copied byte for byte, skipping the copy
    // constructor so the current width is kept; self releases its buffers when it goes out of
    // scope.
    self.mode = mode;
    self.length = length;
    if (charBuf) {
      self.charBuf = AllocNarrow(length);
      if (self.charBuf) memcpy(self.charBuf, charBuf, static_cast<size_t>(length) + 1);
    }
    if (wideBuf) {
      self.wideBuf = AllocWide(length);
      if (self.wideBuf) memcpy(self.wideBuf, wideBuf, (static_cast<size_t>(length) + 1) * sizeof(unsigned short));
    }
    self.UpdateHash();
    Append(self);
    return;
  }
  // Narrow plus narrow stays narrow; any wide buffer is freed since it no longer matches the text.
  if (mode != 1) {
    if (other.mode != 1) {
      if (!other.charBuf) return;
      AppendNarrowText(other.charBuf, other.length);
      FreeWide();
      UpdateHash();
      return;
    }
    // Narrow plus wide: this string is widened first; if it had no buffer at all, it simply takes
    // the other's 16-bit text.
    Widen();
    if (!charBuf && !wideBuf) {
      if (other.wideBuf) SetWideText(other.wideBuf, other.length);
      mode = 1;
      UpdateHash();
      return;
    }
  }
  // From here the other's text is added to this string's 16-bit buffer. Example: wide "ab" plus a
  // narrow byte 0xE9 appends the unit 0xFFE9, giving length 3.
  if (other.mode != 1) {
    if (other.charBuf) {
      int base = wideBuf ? length : 0;
      int count = FittingCount(base, other.length);
      int newLength = base + count;
      unsigned short* resized = static_cast<unsigned short*>(
          MemRealloc(wideBuf, (static_cast<size_t>(newLength) + 1) * sizeof(unsigned short)));
      if (resized) {
        wideBuf = resized;
        for (int i = 0; i < count; ++i) wideBuf[base + i] = UnitOf(other.charBuf[i]);
        wideBuf[newLength] = 0;
        length = newLength;
      }
    }
  } else {
    if (!other.wideBuf) return;
    AppendWideUnits(other.wideBuf, other.length);
  }
  // Every path reaching this point marks the result wide, even when all units are below 256; the
  // narrow copy no longer matches and goes.
  mode = 1;
  FreeNarrow();
  UpdateHash();
}

// Each overload wraps its argument in a temporary string; a null text becomes an empty string and
// appends nothing.
void tvkString::Append(const char* text) { Append(tvkString(text, -1)); }

void tvkString::Append(char c) { Append(tvkString(c)); }

void tvkString::Append(const char* text, int n) { Append(tvkString(text, n)); }

tvkString& tvkString::operator+=(const tvkString& other) {
  Append(other);
  return *this;
}

void tvkString::Lower() {
  if (mode == 1 && wideBuf) {
    for (int i = 0; i < length; ++i) {
      if (iswupper(static_cast<wint_t>(wideBuf[i]))) wideBuf[i] = static_cast<unsigned short>(wideBuf[i] + 32);
    }
    FreeNarrow();
  } else if (mode != 1 && charBuf) {
    for (int i = 0; i < length; ++i) {
      // Only ASCII A..Z are lowered in narrow text; bytes above 127 stay as they are.
      if (charBuf[i] >= 'A' && charBuf[i] <= 'Z') charBuf[i] = static_cast<char>(charBuf[i] + 32);
    }
  }
  UpdateHash();
}

void tvkString::TrimRight() {
  if (mode == 1) {
    if (wideBuf) {
      // Blanks are only space, tab, CR and LF; if the shrinking realloc fails, the larger buffer
      // is kept.
      int n = length;
      while (n > 0 && IsBlankUnit(wideBuf[n - 1])) --n;
      wideBuf[n] = 0;
      length = n;
      unsigned short* resized = static_cast<unsigned short*>(
          MemRealloc(wideBuf, (static_cast<size_t>(n) + 1) * sizeof(unsigned short)));
      if (resized) wideBuf = resized;
    }
    FreeNarrow();
  } else if (charBuf) {
    int oldLength = length;
    while (length > 0 && IsBlankUnit(static_cast<unsigned char>(charBuf[length - 1]))) --length;
    // Rezeroes the cut bytes so the 32-byte compare in operator== still sees zeros after the text.
    ShrinkNarrowAfterCut(oldLength);
  }
  UpdateHash();
}

void tvkString::TrimLeft() {
  if (mode == 1) {
    if (wideBuf) {
      int k = 0;
      while (k < length && IsBlankUnit(wideBuf[k])) ++k;
      // The buffer is detached first because SetWideText frees the current buffer, which here is
      // the source; the old block is released only after the copy.
      unsigned short* old = wideBuf;
      wideBuf = nullptr;
      SetWideText(old + k, length - k);
      MemFree(old);
    }
    FreeNarrow();
  } else if (charBuf) {
    int k = 0;
    while (k < length && IsBlankUnit(static_cast<unsigned char>(charBuf[k]))) ++k;
    char* old = charBuf;
    charBuf = nullptr;
    SetNarrowText(old + k, length - k);
    MemFree(old);
  }
  UpdateHash();
}

void tvkString::Erase(int pos, int count) {
  if (pos < 0 || count < 0) return;
  // Positions past the end clamp to the length, and the end is summed in 64 bits so a huge count
  // cannot wrap. Example: for "abcdef", Erase(1, 2) leaves "adef" and Erase(4, 100) leaves "abcd".
  int from = pos < length ? pos : length;
  long long endLong = static_cast<long long>(pos) + count;
  int to = endLong < length ? static_cast<int>(endLong) : length;
  int newLength = length - (to - from);
  if (mode == 1) {
    if (!wideBuf) return;
    // The new buffer is swapped in only once it is filled, so a failed allocation leaves the text
    // untouched.
    unsigned short* fresh = AllocWide(newLength);
    if (!fresh) return;
    memcpy(fresh, wideBuf, static_cast<size_t>(from) * sizeof(unsigned short));
    memcpy(fresh + from, wideBuf + to, static_cast<size_t>(length - to) * sizeof(unsigned short));
    fresh[newLength] = 0;
    FreeWide();
    wideBuf = fresh;
    FreeNarrow();
  } else {
    if (!charBuf) return;
    char* fresh = AllocNarrow(newLength);
    if (!fresh) return;
    memcpy(fresh, charBuf, static_cast<size_t>(from));
    memcpy(fresh + from, charBuf + to, static_cast<size_t>(length - to));
    fresh[newLength] = 0;
    FreeNarrow();
    charBuf = fresh;
  }
  length = newLength;
  UpdateHash();
}

void tvkString::SetLength(int n) {
  if (n < 0) return;
  if (n > MaxLength()) n = MaxLength();
  // Growing pads with zero characters that count in length: "ab" set to 4 holds 'a', 'b', 0, 0
  // with length 4. The wide branch also drops any narrow copy.
  if (mode == 1) {
    int base = wideBuf ? length : 0;
    unsigned short* resized = static_cast<unsigned short*>(
        MemRealloc(wideBuf, (static_cast<size_t>(n) + 1) * sizeof(unsigned short)));
    if (!resized) return;
    wideBuf = resized;
    for (int i = base; i < n; ++i) wideBuf[i] = 0;
    wideBuf[n] = 0;
    FreeNarrow();
  } else if (!charBuf) {
    charBuf = AllocNarrow(n);
    if (!charBuf) return;
    memset(charBuf, 0, static_cast<size_t>(n) + 1);
  } else if (n >= length) {
    if (!ResizeNarrow(n)) return;
    // Zeroes from the old end through the new terminator; bytes within the first 32 were already
    // zero.
    memset(charBuf + length, 0, static_cast<size_t>(n - length) + 1);
  } else {
    int oldLength = length;
    length = n;
    ShrinkNarrowAfterCut(oldLength);
  }
  length = n;
  UpdateHash();
}

int tvkString::Replace(const char* pattern, const char* replacement, int pos) {
  // pos must lie inside the text, and a string without a narrow buffer is left as it is; the
  // result is the position of the replaced match or npos.
  if (pos < 0 || pos >= length || !pattern || !charBuf || !replacement) return npos;
  int found = Find(pattern, pos);
  if (found == npos) return npos;
  // SubString(0, 0) would mean "to the end", so the empty head is built explicitly for a match at
  // 0. Example: "a.b" with "." replaced by "::" becomes "a::b" and returns 1.
  tvkString result = found > 0 ? SubString(0, found) : tvkString("");
  result.Append(replacement);
  // A match at the very end asks for SubString(length, 0), which gives an empty string because pos
  // equals length.
  result.Append(SubString(found + static_cast<int>(strlen(pattern)), 0));
  *this = result;
  return found;
}

int tvkString::ReplaceAll(const char* pattern, const char* replacement) {
  if (!pattern || !charBuf || !replacement) return npos;
  // An empty pattern is found everywhere: replacing it would never end.
  if (*pattern == 0) return 0;
  // Searching again from the replacement's start only ends when the
  // replacement does not hold the pattern itself; otherwise go past it.
  bool skipReplacement = strstr(replacement, pattern) != nullptr;
  int skip = skipReplacement ? static_cast<int>(strlen(replacement)) : 0;
  int last = 0;
  int pos = 0;
  for (;;) {
    int found = Replace(pattern, replacement, pos);
    if (found == npos) break;
    last = found;
    // Example: "a" by "aa" in "aa" gives "aaa", then a search from 2 gives "aaaa"; pos 4 then
    // stops Replace. "a" by "b" in "aa" searches from each match and ends with "bb".
    pos = found + skip;
  }
  // The position of the last replacement, which is 0 both for a first-position match and when
  // nothing matched.
  return last;
}

void tvkString::Widen() {
  // A wide string keeps its 16-bit text: its narrow copy may have lost the
  // upper bytes.
  if (mode == 1 && wideBuf) {
    UpdateHash();
    return;
  }
  // Narrow text is widened by sign extension, and the mode turns wide only if the allocation
  // succeeds.
  if (charBuf) {
    FreeWide();
    wideBuf = AllocWide(length);
    if (wideBuf) {
      for (int i = 0; i < length; ++i) wideBuf[i] = UnitOf(charBuf[i]);
      wideBuf[length] = 0;
      mode = 1;
    }
  }
  UpdateHash();
}

void tvkString::Narrow() {
  // Without 16-bit text the narrow text is the only copy: keep it.
  if (wideBuf) {
    // Each unit keeps its low byte; the mode is not changed, so a wide string keeps reading its
    // 16-bit buffer.
    FreeNarrow();
    charBuf = AllocNarrow(length);
    if (charBuf) {
      for (int i = 0; i < length; ++i) charBuf[i] = static_cast<char>(wideBuf[i]);
      charBuf[length] = 0;
    }
  }
  UpdateHash();
}

bool tvkString::NormalizeWidth() {
  if (wideBuf) {
    // One unit of 256 or above keeps the string wide; otherwise the narrow copy replaces the
    // 16-bit text. Example: units 0x41 0x100 stay wide, units 0x41 0xE9 become bytes 0x41 0xE9.
    for (int i = 0; i < length; ++i) {
      if (wideBuf[i] >= 256) {
        mode = 1;
        UpdateHash();
        return true;
      }
    }
  }
  Narrow();
  FreeWide();
  mode = 0;
  UpdateHash();
  return false;
}

unsigned int tvkString::ComputeHash() const {
  // Only the first 32 characters count. Example: "AB" gives 65, then (65 << 1) | 66 = 194; a
  // narrow byte above 127 enters as its sign-extended unit and sets bits 8 to 15.
  int n = length < kShortBufferSize ? length : kShortBufferSize;
  unsigned int h = 0;
  // The text of the mode: a wide string's narrow copy may have lost bits.
  if (mode == 1 && wideBuf) {
    for (int i = 0; i < n; ++i) h = (h << 1) | wideBuf[i];
  } else if (charBuf) {
    for (int i = 0; i < n; ++i) h = (h << 1) | UnitOf(charBuf[i]);
  } else if (wideBuf) {
    for (int i = 0; i < n; ++i) h = (h << 1) | wideBuf[i];
  }
  return h;
}

void tvkString::UpdateHash() {
  hash = 0;
  // Lengths 0 and 32 or more keep hash 0, which EqualsSlowPath treats as no hash.
  if (length >= 1 && length <= kShortBufferSize - 1) hash = static_cast<int>(ComputeHash());
}

// ---------------------------------------------------------------------------
// Searching.

int tvkString::Find(const char* pattern, int pos) const {
  // pos must lie inside the text, so searching an empty string gives npos, even for an empty
  // pattern.
  if (pos < 0 || pos >= length || !pattern) return npos;
  if (mode == 1) {
    if (!wideBuf) return npos;
    return FindNarrowInWide(wideBuf, length, pattern, pos);
  }
  if (!charBuf) return npos;
  const char* at = strstr(charBuf + pos, pattern);
  return at ? static_cast<int>(at - charBuf) : npos;
}

int tvkString::Find(const unsigned short* pattern, int pos) const {
  if (pos < 0 || pos >= length || !pattern) return npos;
  if (mode == 1) {
    if (!wideBuf) return npos;
    return FindWideInWide(wideBuf, length, pattern, pos);
  }
  if (!charBuf) return npos;
  return FindWideInNarrow(charBuf, length, pattern, pos);
}

int tvkString::Find(char c, int pos) const {
  if (mode == 1) {
    char text[2] = {c, 0};
    return Find(text, pos);
  }
  if (pos < 0 || pos >= length || !charBuf) return npos;
  // memchr is bounded by length, so zero bytes inside the text are searched as well.
  const void* at = memchr(charBuf + pos, c, static_cast<size_t>(length - pos));
  return at ? static_cast<int>(static_cast<const char*>(at) - charBuf) : npos;
}

int tvkString::Find(const tvkString& other, int pos) const {
  // Each side passes its own buffer: equal modes search like with like, mixed modes search narrow
  // text against wide or the reverse; a missing buffer gives npos.
  if (mode == other.mode) return mode == 1 ? Find(other.wideBuf, pos) : Find(other.charBuf, pos);
  return mode == 1 ? Find(other.charBuf, pos) : Find(other.wideBuf, pos);
}

int tvkString::FindNoCase(tvkString& pattern, int pos) const {
  // Both texts are lowered; this string only in a copy, but pattern is the caller's object and
  // stays lowered afterwards.
  tvkString lowered(*this);
  lowered.Lower();
  pattern.Lower();
  return lowered.Find(pattern, pos);
}

int tvkString::RFind(const char* pattern, int pos) const {
  if (pos < 0 || pos >= length || !charBuf || !pattern) return npos;
  int patternLength = static_cast<int>(strlen(pattern));
  // Scans from the last possible start down to pos; the result is counted from pos. Example: in
  // "a/b/c", RFind('/', 0) returns 3 while RFind('/', 2) returns 1.
  for (int start = length - patternLength; start >= pos; --start) {
    if (memcmp(charBuf + start, pattern, static_cast<size_t>(patternLength)) == 0) return start - pos;
  }
  return npos;
}

int tvkString::RFind(char c, int pos) const {
  char text[2] = {c, 0};
  return RFind(text, pos);
}

int tvkString::RFind(const unsigned short* pattern, int pos) const {
  if (pos < 0 || pos >= length || !wideBuf || !pattern) return npos;
  int patternLength = tvkWideLength(pattern);
  for (int start = length - patternLength; start >= pos; --start) {
    if (memcmp(wideBuf + start, pattern, static_cast<size_t>(patternLength) * sizeof(unsigned short)) == 0) {
      return start - pos;
    }
  }
  return npos;
}

// ---------------------------------------------------------------------------
// Comparing.

bool tvkString::Equals(const char* text) const {
  // A wide string compares its 16-bit text; otherwise a missing narrow buffer equals only a null
  // text.
  if (mode == 1 && wideBuf) return text && tvkWideCompareNarrow(wideBuf, text) == 0;
  if (!charBuf) return text == nullptr;
  if (!text) return false;
  return strcmp(charBuf, text) == 0;
}

bool tvkString::Equals(const unsigned short* text) const {
  if (mode != 1) return false;
  if (!wideBuf) return text == nullptr;
  if (!text) return false;
  return tvkWideCompare(wideBuf, text) == 0;
}

bool tvkString::operator==(const char* text) const {
  // A differing first byte answers without the full compare.
  if (text && charBuf && charBuf[0] != text[0]) return false;
  return Equals(text);
}

// Strings of different lengths never match, not even through the zero-fill
// shortcut (a text with an embedded zero byte would): operator== checks the
// lengths first.
bool tvkString::EqualsSlowPath(const tvkString& other) const {
  // Cached hashes decide only when both are non-zero, since 0 also marks texts that carry no hash.
  if (hash != 0 && other.hash != 0 && hash != other.hash) return false;
  if (mode == other.mode) {
    if (mode == 0) return Equals(other.charBuf);
    if (mode == 1) return Equals(other.wideBuf);
    return false;
  }
  // With mixed modes the wide side compares its units against the narrow side's bytes.
  if (mode == 1 && other.mode == 0) return Equals(other.charBuf);
  if (mode == 0 && other.mode == 1) return other.Equals(charBuf);
  return false;
}

int tvkString::Compare(const tvkString& other, bool caseSensitive) const {
  if (mode == 1 && wideBuf) return tvkWideCompareNarrow(wideBuf, other.charBuf ? other.charBuf : kEmptyNarrow);
  if (!charBuf) return other.charBuf ? -1 : 0;
  if (!other.charBuf) return 1;
  return CompareBytes(charBuf, other.charBuf, caseSensitive);
}

bool tvkString::operator<(const tvkString& other) const {
  if (mode != other.mode) return false;
  if (mode == 1) {
    if (!wideBuf) return other.wideBuf != nullptr;
    if (!other.wideBuf) return false;
    return tvkWideCompare(wideBuf, other.wideBuf) < 0;
  }
  if (!charBuf) return other.charBuf != nullptr;
  if (!other.charBuf) return false;
  return CompareBytes(charBuf, other.charBuf, true) < 0;
}

bool tvkString::operator>(const tvkString& other) const { return mode == other.mode && other < *this; }

// ---------------------------------------------------------------------------
// Reading.

int tvkString::operator[](int pos) const {
  // Out-of-range positions read as 0; narrow bytes come back signed (0xE9 reads as -23), wide
  // units as 0..65535.
  if (pos < 0 || pos >= length) return 0;
  if (mode == 1) return wideBuf ? wideBuf[pos] : 0;
  return charBuf ? static_cast<signed char>(charBuf[pos]) : 0;
}

unsigned short tvkString::GetCharAt(int pos) const {
  if (pos < 0 || pos >= length) return 0;
  if (charBuf) return UnitOf(charBuf[pos]);
  if (wideBuf) return wideBuf[pos];
  return 0;
}

tvkString tvkString::SubString(int pos, int count) const {
  // A count of zero or below takes the rest; a bad start or a range past the end gives an empty
  // string. Example: "hello" gives "ell" for (1, 3), "lo" for (3, 0) and "" for (3, 5).
  if (pos < 0 || pos >= length) return tvkString("");
  if (count <= 0) count = length - pos;
  if (static_cast<long long>(pos) + count > length) return tvkString("");
  if (mode == 1) {
    if (!wideBuf) return tvkString("");
    // The result goes through the 16-bit constructor, so it comes back narrow when all its units
    // are below 256.
    return tvkString(wideBuf + pos, count);
  }
  if (!charBuf) return tvkString("");
  return tvkString(charBuf + pos, count);
}

tvkString tvkString::GetFilePath() const {
  // Backslashes win; slashes are searched only when there is no backslash. Example: "a/b/c" gives
  // "a/b", and "/x" gives "" because the separator sits at 0.
  int at = RFind('\\', 0);
  if (at == npos) at = RFind('/', 0);
  if (at == npos || at == 0) return tvkString("");
  return SubString(0, at);
}

tvkString tvkString::GetFileName() const {
  int at = RFind('\\', 0);
  if (at == npos) at = RFind('/', 0);
  // Without a separator the whole string is returned; "a/b/c" gives "c".
  if (at == npos) return *this;
  return SubString(at + 1, 0);
}

const char* tvkString::GetCharBuf() {
  // The narrow copy is made once and kept, but the mode stays wide.
  if (!charBuf && mode == 1 && wideBuf) Narrow();
  return charBuf ? charBuf : kEmptyNarrow;
}

const unsigned short* tvkString::GetWideBuf() {
  // A narrow string is converted for good, since Widen switches it to mode 1.
  if (!wideBuf && mode != 1) Widen();
  return wideBuf ? wideBuf : kEmptyWide;
}

bool tvkString::IsBlank() const {
  for (int i = 0; i < length; ++i) {
    // A missing buffer reads as blanks, and an empty text counts as blank.
    unsigned int c = mode == 1 && wideBuf ? wideBuf[i] : charBuf ? static_cast<unsigned char>(charBuf[i]) : ' ';
    if (!IsBlankUnit(c)) return false;
  }
  return true;
}

bool tvkString::IsNumeric() const {
  for (int i = 0; i < length; ++i) {
    // Any mix of digits and dots passes, so "" and "1.2" pass while "-1" does not.
    unsigned int c = mode == 1 && wideBuf ? wideBuf[i] : charBuf ? static_cast<unsigned char>(charBuf[i]) : '0';
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  }
  return true;
}

bool tvkString::ContainsDot() const {
  // Only the narrow buffer is searched.
  return charBuf && memchr(charBuf, '.', static_cast<size_t>(length)) != nullptr;
}

// ---------------------------------------------------------------------------

tvkString operator+(const tvkString& left, const tvkString& right) {
  // The copy of left normalises its width first, so a wide left whose units are all below 256
  // joins as narrow text.
  tvkString result(left);
  result.Append(right);
  return result;
}

tvkString operator+(const tvkString& left, char right) {
  tvkString result(left);
  result.Append(right);
  return result;
}

tvkString operator+(const tvkString& left, const char* right) {
  tvkString result(left);
  result.Append(right);
  return result;
}
