// A user variable of the game (or one read back from a saved-variables
// file): its name, type, element count, group and where its value lives.
// The value is in the interpreter's script memory, so scripts reach it.
#ifndef TVK_GAME_STVARINFO_H
#define TVK_GAME_STVARINFO_H

#include <cstdint>

#include "foundation/tvkString.h"

struct stVarInfo {
  tvkString name;
  int32_t type = 0;
  int32_t count = 0;      // elements; 1 for a plain variable
  tvkString group;        // saved-variables group
  uint32_t data = 0;      // script address of the value; 0 none
  uint32_t size = 0;      // bytes at data
};

#endif
