// Fuzz target: pixel-block records (KrBitmap::Read) in every codec, then the
// bitmap drawn in each quality onto a 32-bit and a 16-bit screen. Byte 0
// picks the game-file version (and so the codec) and, in bits 2-7, the
// placement and clip; the rest is the record. Declared sizes are capped per
// input, so that a damaged arithmetic block declaring megabytes stays fast.
// Nothing may be drawn outside the clip.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "foundation/Compression.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FrameExercise.h"
#include "sprite/KrBitmap.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  if (size < 1) return 0;
  static const uint32_t versions[] = {0, 18, 19, 48};
  static fuzz::Screens screens;
  SetGameFileVersion(versions[data[0] & 3]);
  Compression::SetMaxExpandedSize(uint32_t(64 * size + 4096));
  tvkRWops* stream = tvkRWFromConstMem(data + 1, int(size - 1));
  if (!stream) return 0;
  KrBitmap bitmap;
  bitmap.Read(stream);
  tvkRWclose(stream);

  const int steer = data[0] >> 2;
  KrTint tint;
  KrTint faded;
  faded.Set(90, 200, 30, 7, 0, 64, 100);
  const double scales[] = {1.0, 0.5, 2.0, 0.3};
  const FixedPoint scale = FixedPoint::FromDouble(scales[steer & 3]);
  const KrPlacement placement(FixedPoint((steer >> 2) - 5), FixedPoint(2 - (steer >> 3)), scale, scale);
  for (SDL_Surface* surface : {screens.s32, screens.s16}) {
    KrDrawTarget target(surface);
    const KrBounds clip(steer & 7, 1, surface->w - 2, surface->h - 1 - (steer >> 4));
    fuzz::FillWithSentinel(surface);
    for (int quality = KrBitmap::kQualityNearest; quality <= KrBitmap::kQualityFrameBuilder; ++quality) {
      bitmap.Draw(&target, placement, quality == 2 ? faded : tint, clip, quality);
    }
    bitmap.DrawUnscaled(&target, placement, tint, clip);
    fuzz::CheckOutsideClip(surface, clip);
  }
  Compression::SetMaxExpandedSize(Compression::kMaxExpandedSize);
  SetGameFileVersion(0);
  return 0;
}
