// An actor's mouse-cursor record as the game stream stores it: image name
// (stored string), LE16 frames across, LE16 frames down, LE16 hot-spot x,
// LE16 hot-spot y, a byte animate flag and one further byte that is dropped.
#ifndef TVK_FOUNDATION_STCURSOR_H
#define TVK_FOUNDATION_STCURSOR_H

#include <cstdint>

#include "foundation/tvkString.h"

struct tvkRWops;

struct stCursor {
  tvkString imageName;
  uint16_t framesAcross = 0;
  uint16_t framesDown = 0;
  uint16_t hotSpotX = 0;
  uint16_t hotSpotY = 0;
  uint8_t animate = 0;

  // False when the stream ends inside the record; fields not reached keep
  // their values.
  bool Read(tvkRWops* stream);
};

#endif
