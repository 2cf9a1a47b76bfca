// KrBitmap: a plain block of 32-bit colours (bytes blue, green, red, alpha),
// the pixel store of canvas resources and the intermediate image of scaled
// run-length frames. It is created blank or read compressed from a stream,
// resized, saved to and restored from two spare copies, and drawn onto a
// draw target unscaled or scaled with one of three resampling methods.
#ifndef TVK_SPRITE_KRBITMAP_H
#define TVK_SPRITE_KRBITMAP_H

#include <stdint.h>

#include "sprite/KrBounds.h"
#include "sprite/KrColor.h"
#include "sprite/KrPlacement.h"

class KrDrawTarget;
class KrTint;
struct tvkRWops;

class KrBitmap {
 public:
  // flags bit 0: the pixels carry alpha.
  enum { kAlphaFlag = 1 };
  // Sizes below this in either direction are not resized to.
  enum { kMinResize = 15 };
  // Scaled-drawing qualities.
  enum { kQualityNearest = 1, kQualityBilinear = 2, kQualityFrameBuilder = 3 };

  // No pixels, size 0.
  KrBitmap();
  ~KrBitmap();

  KrBitmap(const KrBitmap&) = delete;
  KrBitmap& operator=(const KrBitmap&) = delete;

  // Replaces the pixels (and drops the saved copies) with width x height
  // pixels: transparent black with alpha, opaque black without. False for a
  // negative size or one whose bytes cannot be counted in 31 bits.
  bool Create(int width, int height, bool withAlpha);
  // Reads a bitmap record: flags, width, height, stored size (u32 each) and
  // the block expanding to width x height x 4 bytes (raw when the stored
  // size equals that). False on a refused size, a short read or a corrupt
  // block; the bitmap then holds cleared pixels (none for a refused size).
  bool Read(tvkRWops* stream);
  // From 15 x 15 on: pixels inside the old size keep their value, the others
  // become 0x01000000. Smaller sizes change nothing.
  void Resize(int width, int height);
  // Slot 0 or 1: keeps a copy of the pixels (replacing the slot's copy).
  void SaveCopy(int slot);
  // Copies a slot's copy back and empties the slot. A copy taken before a
  // resize gives back the part both sizes share.
  void RestoreCopy(int slot);
  bool HasCopy(int slot) const;

  // Screen rectangle under placement: rounded corners, inclusive edges.
  KrBounds CalcBounds(const KrPlacement& placement) const;

  // Draws the part inside clip (and inside the target). Scaled draws pick
  // their method by quality: 1 nearest, 2 bilinear, any other bilinear when
  // a scale is above 0.5, else the box average. Nothing on OpenGL targets.
  void Draw(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
            const KrBounds& clip, int quality) const;
  // At scale 1 whatever scale the placement carries.
  void DrawUnscaled(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
                    const KrBounds& clip) const;
  void DrawNearest(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
                   const KrBounds& clip) const;
  void DrawBilinear(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
                    const KrBounds& clip) const;
  void DrawBoxAverage(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
                      const KrBounds& clip) const;

  bool HasAlpha() const { return (flags & kAlphaFlag) != 0; }
  int Width() const { return width; }
  int Height() const { return height; }
  KrColor* Pixels() { return pixels; }
  const KrColor* Pixels() const { return pixels; }
  // No bounds check.
  KrColor& PixelAt(int x, int y) { return pixels[y * width + x]; }
  const KrColor& PixelAt(int x, int y) const { return pixels[y * width + x]; }

  uint32_t flags;
  int32_t width;
  int32_t height;
  KrColor* pixels;

 private:
  struct stSavedCopy {
    KrColor* pixels;
    int32_t width;
    int32_t height;
  };

  // The part of the bitmap's bounds inside clip and the target; false when
  // nothing is left to draw.
  bool Visible(const KrDrawTarget* target, const KrPlacement& placement, const KrBounds& clip,
               KrBounds* bounds, KrBounds* visible) const;
  void FreeCopy(int slot);
  void FreeAll();

  stSavedCopy saved[2];
};

#endif
