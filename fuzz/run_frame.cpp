// Fuzz target: run-length frames and the sprite and font records built on
// them, read from fuzzed bytes and then drawn (unscaled, scaled, tiled),
// hit-tested and masked. Byte 0 picks what is read: bits 0-2 the
// resource-file version, bits 3-4 the record kind (frames, sprite, font),
// bit 5 zero-terminated strings. Bytes 1-4 steer the placement and the clip.
// Anything a malformed body could make the readers or painters touch outside
// their buffers is reported by the sanitizers; a pixel drawn outside the
// clip stops the run.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FrameExercise.h"
#include "sprite/KrAction.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrTint.h"

using fuzz::ExerciseAction;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  if (size < 5) return 0;
  static const uint32_t versions[] = {0, 1, 2, 3, 4, 5, 2, 5};
  SetResourceFileVersion(versions[data[0] & 7]);
  SetStreamStringPrefixed((data[0] & 0x20) == 0);
  SetStringsScrambled(false);
  const int kind = (data[0] >> 3) & 3;
  const uint8_t* steer = data + 1;
  tvkRWops* stream = tvkRWFromConstMem(data + 5, int(size - 5));
  if (!stream) return 0;
  if (kind == 0 || kind == 3) {
    for (int n = 0; n < 6; ++n) {
      KrRunFrame frame;
      bool complete = false;
      frame.ReadHeader(stream, &complete);
      fuzz::ExerciseFrame(&frame, steer, stream);
      frame.Free();
      if (!complete) break;
    }
  } else if (kind == 1) {
    if (KrResource* resource = KrSpriteResource::ReadRecord(uint32_t(size), stream)) {
      KrSpriteResource* sprite = resource->AsSprite();
      for (int a = 0; a < sprite->GetActionCount() && a < 4; ++a)
        ExerciseAction(sprite->GetActionAt(a), steer, stream);
      delete resource;
    }
  } else {
    if (KrResource* resource = KrFontResource::ReadRecord(uint32_t(size), stream)) {
      KrFontResource* font = resource->AsFont();
      font->TextWidth("Hello \xe9");
      const uint16_t wide[] = {32, 65, 0xffe9, 0};
      font->TextWidth(wide, 3);
      font->GetLineHeight();
      if (font->GetActionCount() > 0) ExerciseAction(font->GetActionAt(0), steer, stream);
      delete resource;
    }
  }
  tvkRWclose(stream);
  return 0;
}
