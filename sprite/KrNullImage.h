// KrNullImage: an image that draws nothing and never collides or is hit; an
// actor without an animation shows one.
#ifndef TVK_SPRITE_KRNULLIMAGE_H
#define TVK_SPRITE_KRNULLIMAGE_H

#include "sprite/KrImage.h"

class KrNullImage : public KrImage {
 public:
  KrNullImage();
  ~KrNullImage() override;

  // The composite and the bounds stay as they are.
  void CalcComposite(int window) override;
  void Draw(KrDrawTarget* target, const KrBounds& clip, int window) override;
  // Always (-1, -1, 0, 0).
  void ComputeBounds(KrBounds* out, int window) override;
  KrResource* GetResource() override;
};

#endif
