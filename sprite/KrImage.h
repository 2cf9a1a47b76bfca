// KrImage: the base of every node that draws something. It keeps what was
// drawn last frame per window, queues its old and new screen areas into the
// redraw list, and counts the pixels it overlaps with another image.
//
// Subclasses compute their bounds in CalcComposite and draw themselves
// clipped to one dirty rectangle in Draw.
#ifndef TVK_SPRITE_KRIMAGE_H
#define TVK_SPRITE_KRIMAGE_H

#include <stdint.h>

#include "sprite/KrImNode.h"

class KrDrawTarget;
class KrResource;

class KrImage : public KrImNode {
 public:
  KrImage();
  ~KrImage() override;

  KrImage* AsImage() override { return this; }
  // Queues the image's bounds while it is, or was last time, visible.
  void AddToRedraw(int window, bool shown) override;
  // Queues the area the image was last drawn in.
  void OnDetach() override;

  // Draws the part of the image inside clip.
  virtual void Draw(KrDrawTarget* target, const KrBounds& clip,
                    int window) = 0;
  // The bounds under the current composite placement.
  virtual void ComputeBounds(KrBounds* out, int window) = 0;
  // The resource shown (null for images without one).
  virtual KrResource* GetResource() = 0;
  virtual void Reshape(int x, int y, int width, int height) {}
  virtual void Resize(int width, int height) {}

  // Opaque pixels the two images share; 0 when they do not collide.
  int CollisionCount(KrImage* other, int window);
  // Overlap count inside the intersection of the two bounds.
  int CollideRect(KrImage* other, int window);
  // Probes one whole unit of movement in each direction and reports where
  // the collisions lie: dx = count(+x) - count(-x), dy likewise. With
  // withChildren, a probe without a collision counts other's children.
  // The position is restored afterwards (the node is left marked invalid).
  void ProbeCollisionSides(KrImage* other, int* dx, int* dy,
                           bool withChildren);

  bool IsSolidBox() const { return solidBox != 0; }
  void SetSolidBox(bool on) { solidBox = on ? 1 : 0; }
  bool WasDrawn(int window = 0) const { return drawn[0] != 0; }

 protected:
  // Moves an image's bounds for the length of a collision test of an
  // infinite sprite.
  friend class AdjustInfiniteBounds;

  uint8_t solidBox;
  uint8_t drawn[kMaxWindows];
};

#endif
