// The stored form of tvkString in game data, resource files and saved files:
// LE16 count, a mode byte (current layout only, and only when count > 0),
// then the text, scrambled by a chained XOR. Two older layouts without the
// mode byte are still read; which one applies follows from the game-file
// version, the resource-file version and the force flag (ReadingSettings.h).
#ifndef TVK_FOUNDATION_STOREDSTRING_H
#define TVK_FOUNDATION_STOREDSTRING_H

#include <cstdint>

class tvkString;
struct tvkRWops;

// Start value of the scrambling chain: the same for reading and writing, for
// narrow bytes and (as 0x00XX) for 16-bit units. Stored data depends on it.
constexpr unsigned char kScrambleStart = 0xA7;

// Longest text a stored string can hold (its count is 16 bits). Longer
// strings are written cut to this length so that the stored form stays
// readable.
constexpr int kMaxStoredLength = 0xFFFF;

enum class StoredStringLayout {
  kCurrent,    // count, mode byte, text (narrow bytes or 16-bit units)
  kOldWide,    // count, 16-bit units
  kOldNarrow,  // count, bytes
};

StoredStringLayout ChooseStoredStringLayout(uint32_t gameFileVersion,
                                            uint32_t resourceFileVersion, bool forceCurrent);

// Writes the string in the current layout (scrambled); the string is
// unchanged. Write errors are not looked at.
void WriteStoredString(const tvkString& text, tvkRWops* stream);
// Bytes WriteStoredString produces: 2 for an empty string, else 3 + length
// (narrow) or 3 + 2 x length (wide).
int GetStoredStringWriteSize(const tvkString& text);
// Replaces text with a stored string read from stream, in the layout the
// current reading settings choose (forceCurrent: always the current one).
// False, with text empty, when the stream ends before the string does.
bool ReadStoredString(tvkString& text, tvkRWops* stream, bool forceCurrent);

// In-place scrambling of the text of the string's mode, and its reverse
// (narrow: the narrow text when there is one, else the 16-bit text).
void ScrambleString(tvkString& text);
void UnscrambleString(tvkString& text, bool narrow);

// The chain over raw characters: each stored character is the plain one
// XORed with the stored character before it, the first with kScrambleStart.
void ScrambleBytes(unsigned char* text, int count);
void UnscrambleBytes(unsigned char* text, int count);
void ScrambleUnits(uint16_t* text, int count);
void UnscrambleUnits(uint16_t* text, int count);

#endif
