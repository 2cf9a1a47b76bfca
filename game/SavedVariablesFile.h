// The saved-variables file: the values of game variables, by group.
//
// Layout (little-endian): LE32 version (48), LE32 CRC-32 of every byte from
// offset 8 to the end, LE16 record count, then per record the stVarInfo head
// (stored strings always scrambled), LE32 value length (equal to the head's
// size) and the value bytes as script memory holds them (32-bit integers,
// 8-byte doubles, strings of MAX_SCRIPTTEXT bytes; times the array length).
// Values are copied byte for byte: script memory holds them little-endian,
// as every host the player runs on does.
//
// A file may be large (a game can save arrays of hundreds of megabytes), so
// the game never holds one whole: a file is checked and its record heads
// read with the values skipped (IndexSavedVariables), then each value wanted
// is read straight into its variable (ReadSavedValue); a save streams the
// records out, values in slices, and writes the checksum last
// (WriteSavedVariables). Each step reports the bytes it works through, so
// that the caller may stop it part-way.
#ifndef TVK_GAME_SAVEDVARIABLESFILE_H
#define TVK_GAME_SAVEDVARIABLESFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "game/stVarInfo.h"

struct tvkRWops;

constexpr uint32_t kSavedVariablesVersion = 48;
constexpr size_t kSavedVariablesHeaderSize = 10;
// The count field is 16 bits wide.
constexpr size_t kMaxSavedVariables = 0xFFFF;
// Values and checksums are worked through in slices of this many bytes.
constexpr size_t kSavedVariablesSlice = size_t(1) << 20;

typedef GlMap<tvkString, stVarInfo, GlStringHash> VariableTable;

// Receives the bytes a step worked through; true when the step is to stop
// there (a quit). Null: nothing reports, nothing stops.
typedef bool (*SavedVariablesWork)(uint64_t bytes);

enum class SavedVariablesResult {
  kDone,
  kRefused,  // the file is not a complete file of this format, or not read
  kStopped,  // the work report said stop
};

// A record of a file without its value: the head (size set, no value) and
// where the value bytes start in the file.
struct SavedRecordHead {
  stVarInfo head;
  uint32_t valueOffset = 0;
};

// Checks the file of size bytes on the stream (from offset 0) and reads its
// record heads in file order. Refused, with the reason, when it is too
// short or too large (over 2^31 - 1 bytes), of another version, its
// checksum does not match, or a record is cut short or its value length
// differs from its size. The process-wide string settings are the same
// afterwards.
SavedVariablesResult IndexSavedVariables(tvkRWops* file, int64_t size, std::vector<SavedRecordHead>& heads,
                                         std::string& refusal, SavedVariablesWork work);

// Reads size bytes at offset into target, slice by slice. Refused when the
// file gives fewer; stopped leaves target partly written.
SavedVariablesResult ReadSavedValue(tvkRWops* file, uint32_t offset, unsigned char* target, uint32_t size,
                                    SavedVariablesWork work);

// Values a save takes from the file it replaces: record name -> offset of
// the value there. The others come from script memory.
typedef GlMap<tvkString, uint32_t, GlStringHash> OldFileValues;

// The bytes the file of the table's records takes, or 0 when it cannot be
// written: more records than the count field can say, a value neither in
// script memory nor in the old file (haveOldFile false: there is none), or
// over 2^31 - 1 bytes.
size_t SavedVariablesFileSize(VariableTable& table, bool haveOldFile, const OldFileValues& oldValues);

// Writes the file of the table's records, in its iteration order, to out
// (from its current place, which must be 0): the header with the checksum
// field zero, each record, then the checksum into its field. Refused when
// SavedVariablesFileSize says it cannot be written or a read or write
// fails. oldFile may be null when oldValues is empty.
SavedVariablesResult WriteSavedVariables(VariableTable& table, tvkRWops* oldFile, const OldFileValues& oldValues,
                                         tvkRWops* out, SavedVariablesWork work);

// Where the game's loadVars and saveVars report their work: the script's
// stop poll (interp_builtin_work) unless a test puts another here. Returns
// the previous one.
SavedVariablesWork SetSavedVariablesWorkReport(SavedVariablesWork report);

// Reads a whole file image into records (file order, each owning a copy of
// its value). False, with the reason in refusal, when the image is not a
// complete file of this format (see IndexSavedVariables).
bool ParseSavedVariables(const unsigned char* bytes, size_t size, std::vector<stVarInfo>& records,
                         std::string& refusal);

// The file image of the table's records, in its iteration order. False when
// the table holds more records than the count field can say or a value
// cannot be read from script memory.
bool BuildSavedVariables(VariableTable& table, std::vector<unsigned char>& image);

#endif
