// The game-data container's outer shape: which files may hold a game, and the
// trailer that marks game data appended to a file (LE32 dataStart, LE32
// filesBase, LE32 tableStart, then "TVKX"). The trailer may be followed by a
// little further data (a signature, padding), so the magic is searched for
// backwards over the file's last 65535 bytes.
#ifndef TVK_GAME_GAMEDATACONTAINER_H
#define TVK_GAME_GAMEDATACONTAINER_H

#include <cstdint>

#include "foundation/GameDataFailure.h"
#include "foundation/tvkString.h"

struct tvkRWops;

// The number of file names tried for one game path.
constexpr int kGameDataCandidateCount = 6;
// The farthest the magic may start before the file's end.
constexpr int kTrailerSearchDistance = 65535;

// Where the container's regions lie (absolute file offsets).
struct ContainerTrailer {
  uint32_t dataStart = 0;    // the resource vault
  uint32_t filesBase = 0;    // embedded files' offsets count from here
  uint32_t tableStart = 0;   // the embedded-file table
  uint32_t magicOffset = 0;  // where "TVKX" starts
  uint32_t dataEnd = 0;      // where the three offsets start
};

// Splits the extension off the path's file name (the last '.' after the last
// separator, dot included, into *extension), puts the start directory and
// "/" in front unless the path is absolute, and rewrites path to that. The
// candidates, in the order they are tried: path + ".dat", ".exe", ".tvkx",
// ".tvx", the path itself, path + the given extension.
void MakeGameDataCandidates(tvkString& path, const tvkString& startDirectory,
                            tvkString candidates[kGameDataCandidateCount]);

// Searches the stream's last kTrailerSearchDistance bytes backwards for the
// magic and reads the three offsets before it. False when there is no magic
// (*found false) or the trailer is damaged: cut short, or an offset outside
// the data before it (*found true). The reason is logged and left in SDL's
// error text. Moves the stream.
bool FindContainerTrailer(tvkRWops* stream, ContainerTrailer* trailer, bool* found);

// True for a file of 2 GiB or more. The game data's offsets are 32-bit and
// streams seek by int: no such file can be game data, and to the trailer
// search it would only seem to have none (its end seeks as INT_MAX). Moves
// the stream.
bool IsTooLargeForGameData(tvkRWops* stream);


#endif
