// Whether a name read from the game data can stand in a message as it is.
#ifndef TVK_FOUNDATION_PRINTABLENAME_H
#define TVK_FOUNDATION_PRINTABLENAME_H

#include "foundation/tvkString.h"

// True for a name of printable ASCII, not empty. A name read where no
// record stood is bytes of anything; a message names such a record as it
// was looked for instead of showing them.
inline bool IsPrintableName(tvkString name) {
  const char* text = name.GetCharBuf();
  if (!text || !*text) return false;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    if (*c < 0x20 || *c >= 0x7F) return false;
  return true;
}

#endif
