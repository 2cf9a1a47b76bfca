// KrCanvasResource: a named RGBA pixel block made at run time, shown by one
// or more KrCanvas nodes. Game code draws into it; it builds and caches the
// collision masks of the canvases that show it, one per scale pair.
#ifndef TVK_SPRITE_KRCANVASRESOURCE_H
#define TVK_SPRITE_KRCANVASRESOURCE_H

#include <stdint.h>

#include "foundation/GlGrowArray.h"
#include "sprite/KrBitmap.h"
#include "sprite/KrResource.h"

class KrCanvas;
class KrDrawTarget;
class KrTint;
struct tvkRWops;

class KrCanvasResource : public KrResource {
 public:
  // A width x height block (transparent with alpha, opaque black without);
  // the id is the next value of the process-wide canvas counter.
  KrCanvasResource(const tvkString& name, int width, int height, bool alpha);
  // Deletes the cached masks and releases the texture slot.
  ~KrCanvasResource() override;

  int KindId() const override { return kCanvas; }
  const tvkString& KindName() const override { return NameOfKind(kCanvas); }
  KrCanvasResource* AsCanvas() override { return this; }
  // The mask of a canvas at its own local scale, built on first request.
  KrPixelMask* GetPixelMask(KrImNode* node, int window) override;

  int Width() const { return bitmap.Width(); }
  int Height() const { return bitmap.Height(); }
  KrBitmap& Bitmap() { return bitmap; }
  const KrBitmap& Bitmap() const { return bitmap; }

  void AttachCanvas(KrCanvas* canvas);
  // Removes the first entry of that canvas.
  void DetachCanvas(KrCanvas* canvas);
  int CanvasCount() const { return canvasCount; }

  // False outside the block; inside, true without alpha, else when the
  // pixel's alpha is not 0.
  bool IsPixelSolid(int x, int y) const;
  // After drawing into the block: every attached canvas is marked changed,
  // the texture is let go, and masks built from the old pixels of an alpha
  // block are dropped (masks of an opaque block depend only on size).
  // Canvases marked by an earlier call and not recomputed since are marked
  // still and are not walked again: clones share their name's block, and
  // each of N clones drawing in a frame walked all N canvases.
  void MarkPixelsChanged();

  // KrBitmap::Resize of the block. The cached masks (made for the old size)
  // are dropped and the attached canvases marked changed, since their
  // bounds follow the size.
  void Resize(int width, int height);
  // KrBitmap::Read into the block; masks dropped and canvases marked as for
  // a resize.
  bool ReadPixels(tvkRWops* stream);
  void SavePixels(int slot);
  void RestorePixels(int slot);

  // The block drawn under placement; on OpenGL targets the platform's pixel
  // block draw draws it through the texture slot, at depth walkStamp.
  void Draw(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
            const KrBounds& clip, int quality, int walkStamp);
  void CalcBounds(const KrPlacement& placement, KrBounds* out) const;

  int MaskCount() const { return masks.Count(); }
  // The desktop OpenGL path's shared texture of this block (null when none).
  void** TextureSlot() { return &texture; }

  // The ids the next canvas resource will get start again at 1 (tests).
  static void ResetIdCounter();

 private:
  KrPixelMask* BuildMask(FixedPoint xScale, FixedPoint yScale) const;
  void DropMasks();
  void MarkCanvasesChanged();
  void ReleaseTexture();

  KrBitmap bitmap;
  int32_t canvasCount;
  GlGrowArray<KrCanvas*> canvases;
  // Every attached canvas was marked changed while the walk count stood at
  // markedAtWalk (valid while canvasesMarked).
  bool canvasesMarked;
  uint64_t markedAtWalk;
  GlGrowArray<KrPixelMask*> masks;
  void* texture;
};

#endif
