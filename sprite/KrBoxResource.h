// KrBoxResource: a rectangle outline, filled rectangle or cross drawn in a
// four-colour pattern. Each KrBox node makes and owns its own; the widgets
// use boxes for plates and cursors.
#ifndef TVK_SPRITE_KRBOXRESOURCE_H
#define TVK_SPRITE_KRBOXRESOURCE_H

#include <stdint.h>

#include "sprite/KrBounds.h"
#include "sprite/KrColor.h"
#include "sprite/KrPlacement.h"
#include "sprite/KrResource.h"

class KrDrawTarget;
class KrTint;

class KrBoxResource : public KrResource {
 public:
  enum BoxKind { kOutline = 0, kFilled = 1, kCross = 2 };

  // The four colours are taken from the list in turn, starting again at its
  // first entry when it runs out (an empty list gives four transparent
  // colours). The id is the next value of the process-wide box counter.
  KrBoxResource(const tvkString& name, int width, int height, const KrColor* colours,
                int colourCount, int boxKind);
  ~KrBoxResource() override;

  int KindId() const override { return kBox; }
  const tvkString& KindName() const override { return NameOfKind(kBox); }
  KrBoxResource* AsBox() override { return this; }

  // The local rectangle (centred for the cross) scaled and moved by the
  // placement, each value converted with FixedPoint::ToInt.
  KrBounds CalcBounds(const KrPlacement& placement) const;
  // x, y in local pixels. Filled boxes, or flags bit 0: inside the size;
  // otherwise on one of the lines x 0, y 0, x width - 1, y height - 1.
  bool HitTest(int x, int y, int flags) const;
  // Draws the pattern inside clip (and inside the target); on OpenGL
  // targets the platform's box draw draws it at depth walkStamp.
  void Draw(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
            const KrBounds& clip, int walkStamp) const;

  int Width() const { return width; }
  int Height() const { return height; }
  int BoxKindValue() const { return boxKind; }
  const KrColor& Colour(int i) const { return colours[i & 3]; }
  bool HasAlpha() const { return hasAlpha != 0; }

  static void ResetIdCounter();

 private:
  KrColor colours[4];
  int32_t width;
  int32_t height;
  int32_t boxKind;
  uint8_t hasAlpha;
};

#endif
