// Cursor record reader (see stCursor.h).
#include "foundation/stCursor.h"

#include "foundation/StoredString.h"
#include "foundation/StreamRead.h"

bool stCursor::Read(tvkRWops* stream) {
  // The record's last byte lands here and is thrown away. The && chain stops at the first short
  // read.
  uint8_t dropped = 0;
  return ReadStoredString(imageName, stream, false) && StreamReadLE16(stream, &framesAcross) &&
         StreamReadLE16(stream, &framesDown) && StreamReadLE16(stream, &hotSpotX) &&
         StreamReadLE16(stream, &hotSpotY) && StreamReadExact(stream, &animate, 1, 1) &&
         StreamReadExact(stream, &dropped, 1, 1);
}
