// Fuzz target: run-length frames and the sprite and font records built on
// them, read from fuzzed bytes and then drawn (unscaled, scaled, tiled),
// hit-tested and masked. Byte 0 picks what is read: bits 0-2 the
// resource-file version, bits 3-4 the record kind (frames, sprite, font),
// bit 5 zero-terminated strings. Bytes 1-4 steer the placement. Anything a
// malformed body could make the readers or painters touch outside their
// buffers is reported by the sanitizers.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrAction.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrTint.h"

namespace {

struct Screens {
  SDL_Surface* s32;
  SDL_Surface* s16;
  Screens() {
    s32 = SDL_CreateRGBSurface(SDL_SWSURFACE, 37, 29, 32, 0xFF0000, 0xFF00,
                               0xFF, 0);
    s16 = SDL_CreateRGBSurface(SDL_SWSURFACE, 23, 19, 16, 0xF800, 0x07E0,
                               0x001F, 0);
  }
};

void Exercise(KrRunFrame* frame, const uint8_t* steer, tvkRWops* stream) {
  static Screens screens;
  KrTint tint;
  KrTint faded;
  faded.Set(200, 10, 255, 0, 128, 3, 140);
  const int x = int(int8_t(steer[0])) / 4, y = int(int8_t(steer[1])) / 4;
  const double scales[] = {1.0, 0.5, 2.0, 0.0, 1.37, -1.0, 0.07, 9.5};
  const FixedPoint xs = FixedPoint::FromDouble(scales[steer[2] & 7]);
  const FixedPoint ys = FixedPoint::FromDouble(scales[(steer[2] >> 3) & 7]);
  if (frame->IsDeferred() && stream) frame->LoadDeferredBodyFrom(stream);
  for (SDL_Surface* surface : {screens.s32, screens.s16}) {
    KrDrawTarget target(surface);
    const KrBounds clip(steer[3] & 7, (steer[3] >> 3) & 7, surface->w - 1,
                        surface->h - 1);
    frame->Draw(&target, KrPlacement(x, y, 1, 1), tint, clip);
    frame->Draw(&target, KrPlacement(x, y, xs, ys), faded, clip);
  }
  frame->HitTest(steer[0] % 16 - 4, steer[1] % 16 - 4);
  if (KrPixelMask* mask = frame->BuildMask(1, 1))
    mask->CountOverlap(0, 0,
                       KrBounds(0, 0, mask->Width() - 1, mask->Rows() - 1));
  // A purge drops a deferred body; the next use must not see stale runs.
  PurgeMemory(size_t(1) << 30);
  frame->HitTest(0, 0);
  if (stream && frame->IsDeferred()) frame->LoadDeferredBodyFrom(stream);
  frame->HitTest(1, 1);
}

void ExerciseAction(KrAction* action, const uint8_t* steer, tvkRWops* stream) {
  for (int i = 0; i < action->NumFrames() && i < 8; ++i)
    Exercise(action->GetFrame(i), steer, stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
      Exercise(&frame, steer, stream);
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
