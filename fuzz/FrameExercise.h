// Shared by the fuzz targets that read run-length frames: draws a frame
// (unscaled and scaled, tinted, on a 32-bit and a 16-bit screen), hit-tests
// and masks it, purges its body and uses it again. Each screen is filled
// with a sentinel first; a pixel outside the clip that changed stops the run.
#ifndef TVK_FUZZ_FRAMEEXERCISE_H
#define TVK_FUZZ_FRAMEEXERCISE_H

#include <SDL/SDL.h>

#include <cstdint>
#include <initializer_list>
#include <cstring>

#include "fuzz/FuzzInput.h"
#include "foundation/MemoryPolicy.h"
#include "sprite/KrAction.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrTint.h"

namespace fuzz {

struct Screens {
  SDL_Surface* s32;
  SDL_Surface* s16;
  Screens() {
    s32 = SDL_CreateRGBSurface(SDL_SWSURFACE, 37, 29, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    s16 = SDL_CreateRGBSurface(SDL_SWSURFACE, 23, 19, 16, 0xF800, 0x07E0, 0x001F, 0);
  }
};

const uint8_t kSentinelByte = 0xA5;

inline void FillWithSentinel(SDL_Surface* surface) {
  std::memset(surface->pixels, kSentinelByte, size_t(surface->pitch) * size_t(surface->h));
}

// Every pixel outside clip still holds the sentinel.
inline void CheckOutsideClip(SDL_Surface* surface, const KrBounds& clip) {
  const int bytes = surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      if (clip.Intersects(KrBounds(x, y, x, y))) continue;
      for (int b = 0; b < bytes; ++b) check(row[x * bytes + b] == kSentinelByte);
    }
  }
}

// steer: 4 bytes (x, y, scales, clip corner).
inline void ExerciseFrame(KrRunFrame* frame, const uint8_t* steer, tvkRWops* stream) {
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
    const KrBounds clip(steer[3] & 7, (steer[3] >> 3) & 7, surface->w - 1 - (steer[3] >> 6),
                        surface->h - 1 - (steer[3] >> 6));
    FillWithSentinel(surface);
    frame->Draw(&target, KrPlacement(x, y, 1, 1), tint, clip);
    frame->Draw(&target, KrPlacement(x, y, xs, ys), faded, clip);
    CheckOutsideClip(surface, clip);
  }
  frame->HitTest(steer[0] % 16 - 4, steer[1] % 16 - 4);
  if (KrPixelMask* mask = frame->BuildMask(1, 1))
    mask->CountOverlap(0, 0, KrBounds(0, 0, mask->Width() - 1, mask->Rows() - 1));
  // A purge drops a deferred body; the next use must not see stale runs.
  PurgeMemory(size_t(1) << 30);
  frame->HitTest(0, 0);
  if (stream && frame->IsDeferred()) frame->LoadDeferredBodyFrom(stream);
  frame->HitTest(1, 1);
}

inline void ExerciseAction(KrAction* action, const uint8_t* steer, tvkRWops* stream) {
  for (int i = 0; i < action->NumFrames() && i < 8; ++i) ExerciseFrame(action->GetFrame(i), steer, stream);
}

}  // namespace fuzz

#endif
