// A user variable of the game (or one read back from a saved-variables
// file): its name, type, element count, group and where its value lives.
//
// The value is always in the interpreter's script memory (data is a script
// address), so scripts reach it and no host address is ever stored. A
// declared variable's record points at storage the controller keeps for
// the interpreter and does not own it; a record read from a file owns a
// block of its own (ownsData), freed with the record.
#ifndef TVK_GAME_STVARINFO_H
#define TVK_GAME_STVARINFO_H

#include <cstdint>

#include "foundation/tvkString.h"
#include "interpreter/script_embedding.h"

struct tvkRWops;

// Value types of a game variable; a string is a character array of
// kScriptTextLength bytes (the interpreter's MAX_SCRIPTTEXT).
enum VariableType : uint8_t {
  kIntegerVariable = 0,  // script long: 32 bits
  kRealVariable = 1,     // double: 8 bytes
  kStringVariable = 2,   // char[MAX_SCRIPTTEXT]
};
constexpr int kScriptTextLength = 256;

struct stVarInfo {
  stVarInfo() = default;
  // A record that refers to storage it does not own.
  stVarInfo(const tvkString& name, uint8_t type, int32_t count, const tvkString& group, script_addr_t data,
            uint32_t size);
  stVarInfo(const stVarInfo& other);
  virtual ~stVarInfo();

  // Copies name, type, count, group and size. When either side owns its
  // value, the target ends up owning a buffer of the new size holding a
  // copy of the source's bytes; otherwise it shares the source's address.
  stVarInfo& operator=(const stVarInfo& other);
  // Same name, type, count and size (group and value are not compared).
  bool operator==(const stVarInfo& other) const;
  bool operator!=(const stVarInfo& other) const { return !(*this == other); }

  // The record head: name, type byte, LE32 count, LE32 size, group. Strings
  // in the stored form (always written scrambled); forceCurrentLayout reads
  // them in the current layout whatever game file was loaded.
  void Write(tvkRWops* stream) const;
  bool Read(tvkRWops* stream, bool forceCurrentLayout);
  // The size value bytes; nothing without a value or with size 0.
  void WriteData(tvkRWops* stream) const;
  // Reads size bytes into the value, first making an owned buffer when
  // there is none. True only when the whole value was read. A size larger
  // than what the stream still holds is refused before anything is
  // allocated.
  bool ReadData(tvkRWops* stream);

  // The value bytes in script memory, or null when there is no value.
  unsigned char* Value() const;

  tvkString name;
  uint8_t type = kIntegerVariable;
  int32_t count = 0;       // array length; 0 or less for a single value
  tvkString group;         // saved-variables group
  script_addr_t data = 0;  // script address of the value; 0 none
  uint32_t size = 0;       // bytes at data
  uint8_t ownsData = 0;    // data is this record's own block

 private:
  void FreeOwnedData();
  // An owned zeroed block of size bytes; false when script memory is full.
  bool MakeOwnedData(uint32_t bytes);
};

#endif
