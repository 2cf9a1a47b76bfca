// The saved-variables file: the values of game variables, by group.
//
// Layout (little-endian): LE32 version (48), LE32 CRC-32 of every byte from
// offset 8 to the end, LE16 record count, then per record the stVarInfo head
// (stored strings always scrambled), LE32 value length (equal to the head's
// size) and the value bytes as script memory holds them (32-bit integers,
// 8-byte doubles, strings of MAX_SCRIPTTEXT bytes; times the array length).
// Values are copied byte for byte: script memory holds them little-endian,
// as every host the player runs on does.
#ifndef TVK_GAME_SAVEDVARIABLESFILE_H
#define TVK_GAME_SAVEDVARIABLESFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "game/stVarInfo.h"

constexpr uint32_t kSavedVariablesVersion = 48;
constexpr size_t kSavedVariablesHeaderSize = 10;
// The count field is 16 bits wide.
constexpr size_t kMaxSavedVariables = 0xFFFF;

typedef GlMap<tvkString, stVarInfo, GlStringHash> VariableTable;

// Reads a whole file image into records (file order, each owning a copy of
// its value). False, with the reason in refusal, when the image is not a
// complete file of this format: too short, another version, a checksum that
// does not match, a record cut short or whose value length differs from its
// size. The process-wide string settings are the same afterwards.
bool ParseSavedVariables(const unsigned char* bytes, size_t size, std::vector<stVarInfo>& records,
                         std::string& refusal);

// The file image of the table's records, in its iteration order. False when
// the table holds more records than the count field can say or a value
// cannot be read from script memory.
bool BuildSavedVariables(VariableTable& table, std::vector<unsigned char>& image);

#endif
