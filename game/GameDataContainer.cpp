// Candidate names and the trailer search of the game-data container.
#include "game/GameDataContainer.h"

#include <SDL/SDL.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

namespace {

// Four bytes with no terminator, compared with memcmp.
constexpr char kMagic[4] = {'T', 'V', 'K', 'X'};
// Three LE32 offsets stand just before the magic.
constexpr int kOffsetFieldsSize = 12;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A leading separator, or a drive letter and colon as in "C:games"; path[1] is read only when
// path[0] is a letter.
bool IsAbsolute(const char* path) {
  if (IsSeparator(path[0])) return true;
  return ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) && path[1] == ':';
}

// The index of the file name's last '.', or -1 (a dot in a directory name
// is no extension).
int ExtensionDot(const char* path) {
  int dot = -1;
  // A separator resets the dot: "games.v2/run.dat" gives 12, while "games.v2/run" gives -1.
  for (int i = 0; path[i]; ++i) {
    if (path[i] == '.') dot = i;
    if (IsSeparator(path[i])) dot = -1;
  }
  return dot;
}

// Little-endian, so bytes 01 02 03 04 give 0x04030201.
uint32_t LE32At(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool Refuse(const char* reason) { return RefuseGameData((std::string("The game data is damaged: ") + reason).c_str()); }

}  // namespace

// For "game.bin" under "/opt" the candidates run from "/opt/game.dat" to "/opt/game" and
// "/opt/game.bin"; with no extension the last equals the fifth.
void MakeGameDataCandidates(tvkString& path, const tvkString& startDirectory,
                            tvkString candidates[kGameDataCandidateCount]) {
  tvkString given(path);
  tvkString extension;
  int dot = ExtensionDot(given.GetCharBuf());
  if (dot >= 0) {
    extension = tvkString(given.GetCharBuf() + dot);
    given = given.SubString(0, dot);
  }
  path = IsAbsolute(given.GetCharBuf()) ? given : startDirectory + "/" + given;
  const char* suffixes[kGameDataCandidateCount] = {".dat", ".exe", ".tvkx", ".tvx", "", extension.GetCharBuf()};
  for (int i = 0; i < kGameDataCandidateCount; ++i) candidates[i] = path + suffixes[i];
}

bool IsTooLargeForGameData(tvkRWops* stream) {
  // The end seek returns the size, so anything below INT_MAX is small enough.
  if (tvkRWseek(stream, 0, SEEK_END) < INT_MAX) return false;
  // A file of exactly INT_MAX bytes ends there too; a larger one has a byte
  // at that position.
  unsigned char byte = 0;
  return tvkRWseek(stream, INT_MAX, SEEK_SET) == INT_MAX && tvkRWread(stream, &byte, 1, 1) == 1;
}

bool FindContainerTrailer(tvkRWops* stream, ContainerTrailer* trailer, bool* found) {
  *found = false;
  // A file shorter than the magic returns false with *found still false.
  int size = tvkRWseek(stream, 0, SEEK_END);
  if (size < int(sizeof kMagic)) return false;
  // One read of the searched tail instead of a seek per distance.
  int tail = size < kTrailerSearchDistance ? size : kTrailerSearchDistance;
  std::vector<unsigned char> bytes(tail);
  if (tvkRWseek(stream, size - tail, SEEK_SET) < 0 || tvkRWread(stream, bytes.data(), 1, tail) != tail) {
    return false;
  }
  // distance runs from the file's end to the magic's start, nearest first: in a 100-byte file
  // ending in the magic, distance 4 gives magicOffset 96, offsets at 84 to 95, end 84.
  for (int distance = 4; distance <= tail; ++distance) {
    if (std::memcmp(&bytes[tail - distance], kMagic, sizeof kMagic) != 0) continue;
    *found = true;
    trailer->magicOffset = uint32_t(size - distance);
    // The offsets may lie before the tail read above, so they are read by a second seek.
    if (distance + kOffsetFieldsSize > size) return Refuse("its trailer is cut short");
    unsigned char fields[kOffsetFieldsSize];
    if (tvkRWseek(stream, size - distance - kOffsetFieldsSize, SEEK_SET) < 0 ||
        tvkRWread(stream, fields, 1, kOffsetFieldsSize) != kOffsetFieldsSize) {
      return Refuse("its trailer cannot be read");
    }
    trailer->dataStart = LE32At(fields);
    trailer->filesBase = LE32At(fields + 4);
    trailer->tableStart = LE32At(fields + 8);
    uint32_t end = uint32_t(size - distance - kOffsetFieldsSize);
    trailer->dataEnd = end;
    char reason[160];
    // The vault must start before end, and at least four bytes must lie between the table's start
    // and end.
    if (trailer->dataStart >= end || trailer->filesBase > end || trailer->tableStart > end ||
        end - trailer->tableStart < 4) {
      std::snprintf(reason, sizeof reason,
                    "its trailer points outside the data (vault at %u, files at %u, table at %u, data end %u)",
                    unsigned(trailer->dataStart), unsigned(trailer->filesBase), unsigned(trailer->tableStart),
                    unsigned(end));
      return Refuse(reason);
    }
    // The first magic found decides; copies farther back are never looked at.
    return true;
  }
  return false;
}
