// Stored form of tvkString (see StoredString.h).
#include "foundation/StoredString.h"

#include <cstring>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"

namespace {

// Mode byte values of the current layout, also kept in the string's mode. kModeBeingRead marks a
// string while ReadStoredString has not yet chosen narrow or wide.
const unsigned char kModeNarrow = 0;
const unsigned char kModeWide = 1;
const int kModeBeingRead = -1;

// Each element is XORed with the previous scrambled element, the first one with kScrambleStart, so
// every output depends on all before it.
template <typename Char>
void ScrambleChain(Char* text, int count) {
  Char previous = kScrambleStart;
  for (int i = 0; i < count; ++i) {
    text[i] = Char(text[i] ^ previous);
    previous = text[i];
  }
}

// Runs from the end because each step needs its predecessor still scrambled: with stored y0 = a ^
// start and y1 = b ^ y0, y1 ^ y0 gives b, then y0 ^ start gives a.
template <typename Char>
void UnscrambleChain(Char* text, int count) {
  if (count <= 0) return;
  for (int i = count - 1; i >= 1; --i) text[i] = Char(text[i] ^ text[i - 1]);
  text[0] = Char(text[0] ^ kScrambleStart);
}

// The stored count includes a terminating zero in older files: the text is
// then one character shorter. Tested on the plain text, after unscrambling.
template <typename Char>
int WithoutStoredTerminator(const Char* text, int count) {
  return count > 0 && text[count - 1] == 0 ? count - 1 : count;
}

// Clamps to 0..kMaxStoredLength; a longer text is stored cut at that length.
int StoredLength(const tvkString& text) {
  return text.length > kMaxStoredLength ? kMaxStoredLength : (text.length < 0 ? 0 : text.length);
}

// A string counts as wide only when a wide buffer is present; otherwise it is handled as narrow.
bool IsWide(const tvkString& text) { return text.mode == kModeWide && text.wideBuf; }

bool FailRead(tvkString& text) {
  text.Clear();
  return false;
}

// Allocates capacity + 1 zero-filled bytes, where capacity is the larger of count + 1 and
// kShortBufferSize, so the text is terminated whether or not the stored count held its own zero.
bool ReadNarrowText(tvkString& text, tvkRWops* stream, int count) {
  int capacity = count + 1 > tvkString::kShortBufferSize ? count + 1 : tvkString::kShortBufferSize;
  text.charBuf = static_cast<char*>(MemAlloc(size_t(capacity) + 1));
  if (!text.charBuf) return FailRead(text);
  memset(text.charBuf, 0, size_t(capacity) + 1);
  if (!StreamReadExact(stream, text.charBuf, count, 1)) return FailRead(text);
  unsigned char* bytes = reinterpret_cast<unsigned char*>(text.charBuf);
  if (AreStringsScrambled()) UnscrambleBytes(bytes, count);
  text.length = WithoutStoredTerminator(bytes, count);
  text.charBuf[text.length] = 0;
  text.mode = kModeNarrow;
  return true;
}

bool ReadWideText(tvkString& text, tvkRWops* stream, int count) {
  int capacity = count + 1 > tvkString::kShortBufferSize ? count + 1 : tvkString::kShortBufferSize;
  unsigned char* raw = static_cast<unsigned char*>(MemAlloc(size_t(count) * 2));
  text.wideBuf = static_cast<unsigned short*>(MemAlloc(size_t(capacity) * 2));
  if (!raw || !text.wideBuf) {
    MemFree(raw);
    return FailRead(text);
  }
  memset(text.wideBuf, 0, size_t(capacity) * 2);
  bool complete = StreamReadExact(stream, raw, count * 2, 1);
  for (int i = 0; complete && i < count; ++i) {
    // Units are assembled little-endian from byte pairs, so bytes 0x41 0x00 give 0x0041 on any
    // host.
    text.wideBuf[i] = static_cast<unsigned short>(raw[2 * i] | raw[2 * i + 1] << 8);
  }
  MemFree(raw);
  if (!complete) return FailRead(text);
  uint16_t* units = reinterpret_cast<uint16_t*>(text.wideBuf);
  if (AreStringsScrambled()) UnscrambleUnits(units, count);
  text.length = WithoutStoredTerminator(units, count);
  text.wideBuf[text.length] = 0;
  text.mode = kModeWide;
  text.NormalizeWidth();
  return true;
}

}  // namespace

void ScrambleBytes(unsigned char* text, int count) { ScrambleChain(text, count); }
void UnscrambleBytes(unsigned char* text, int count) { UnscrambleChain(text, count); }
void ScrambleUnits(uint16_t* text, int count) { ScrambleChain(text, count); }
void UnscrambleUnits(uint16_t* text, int count) { UnscrambleChain(text, count); }

void ScrambleString(tvkString& text) {
  if (text.length <= 0) return;
  if (IsWide(text)) {
    ScrambleUnits(reinterpret_cast<uint16_t*>(text.wideBuf), text.length);
  } else if (text.charBuf) {
    ScrambleBytes(reinterpret_cast<unsigned char*>(text.charBuf), text.length);
  }
}

// When narrow is set, charBuf is unscrambled if present; otherwise wideBuf is unscrambled if
// present.
void UnscrambleString(tvkString& text, bool narrow) {
  if (text.length <= 0) return;
  if (narrow && text.charBuf) {
    UnscrambleBytes(reinterpret_cast<unsigned char*>(text.charBuf), text.length);
  } else if (text.wideBuf) {
    UnscrambleUnits(reinterpret_cast<uint16_t*>(text.wideBuf), text.length);
  }
}

// The current-layout test comes first: game 26 with resource 4 is current. Otherwise game 26 or
// 27, or resource 3, gives old wide, and for example game 25 with resource 2 gives old narrow.
StoredStringLayout ChooseStoredStringLayout(uint32_t gameFileVersion,
                                            uint32_t resourceFileVersion, bool forceCurrent) {
  if (gameFileVersion > 27 || resourceFileVersion > 3 || forceCurrent) {
    return StoredStringLayout::kCurrent;
  }
  if (gameFileVersion == 26 || gameFileVersion == 27 || resourceFileVersion == 3) {
    return StoredStringLayout::kOldWide;
  }
  return StoredStringLayout::kOldNarrow;
}

// Matches WriteStoredString: 2 count bytes, then 1 mode byte and the payload. Narrow 5 gives 8,
// wide 5 gives 13, and an empty text gives 2.
int GetStoredStringWriteSize(const tvkString& text) {
  int length = StoredLength(text);
  if (length == 0) return 2;
  return 3 + (IsWide(text) ? 2 * length : length);
}

// Always written in the current layout with its mode byte, and always scrambled; an empty text is
// only a zero count.
void WriteStoredString(const tvkString& text, tvkRWops* stream) {
  if (!stream) return;
  int length = StoredLength(text);
  StreamWriteLE16(stream, uint16_t(length));
  if (length == 0) return;
  // Scrambled in a copy: the string itself is never touched.
  if (IsWide(text)) {
    unsigned char mode = kModeWide;
    tvkRWwrite(stream, &mode, 1, 1);
    uint16_t* units = static_cast<uint16_t*>(MemAlloc(size_t(length) * 2));
    if (!units) return;
    for (int i = 0; i < length; ++i) units[i] = text.wideBuf[i];
    ScrambleUnits(units, length);
    for (int i = 0; i < length; ++i) StreamWriteLE16(stream, units[i]);
    MemFree(units);
    return;
  }
  unsigned char mode = kModeNarrow;
  tvkRWwrite(stream, &mode, 1, 1);
  unsigned char* bytes = static_cast<unsigned char*>(MemAlloc(size_t(length)));
  if (!bytes) return;
  if (text.charBuf) {
    memcpy(bytes, text.charBuf, size_t(length));
  } else {
    // A narrow text without a buffer is written as zeros of its length.
    memset(bytes, 0, size_t(length));
  }
  ScrambleBytes(bytes, length);
  tvkRWwrite(stream, bytes, 1, length);
  MemFree(bytes);
}

// Old layouts carry no mode byte; the current one reads it, with 0 meaning narrow and any other
// value wide. A zero count gives an empty narrow string and true. UpdateHash also runs after a
// failed text read, on the cleared string.
bool ReadStoredString(tvkString& text, tvkRWops* stream, bool forceCurrent) {
  text.Clear();
  if (!stream) return false;
  text.mode = kModeBeingRead;
  uint16_t count = 0;
  if (!StreamReadLE16(stream, &count)) return FailRead(text);
  bool complete = true;
  if (count > 0) {
    StoredStringLayout layout =
        ChooseStoredStringLayout(GetGameFileVersion(), GetResourceFileVersion(), forceCurrent);
    if (layout == StoredStringLayout::kCurrent) {
      unsigned char mode = 0;
      if (!StreamReadExact(stream, &mode, 1, 1)) return FailRead(text);
      layout = mode == kModeNarrow ? StoredStringLayout::kOldNarrow : StoredStringLayout::kOldWide;
    }
    complete = layout == StoredStringLayout::kOldNarrow ? ReadNarrowText(text, stream, count)
                                                        : ReadWideText(text, stream, count);
  } else {
    text.mode = kModeNarrow;
  }
  text.UpdateHash();
  return complete;
}
