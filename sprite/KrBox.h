// KrBox: the image that shows a box resource, a plain or outlined rectangle
// or a cross (widget plates and cursors). A box made by size owns its
// resource; changing its colour, size or kind replaces the resource by a new
// one it owns.
#ifndef TVK_SPRITE_KRBOX_H
#define TVK_SPRITE_KRBOX_H

#include <stdint.h>

#include "sprite/KrColor.h"
#include "sprite/KrImage.h"

class KrBoxResource;

class KrBox : public KrImage {
 public:
  // Shows resource (not owned).
  explicit KrBox(KrBoxResource* resource);
  // Makes and owns a one-colour resource named "created".
  KrBox(int width, int height, KrColor colour, int boxKind);
  // Deletes the resource when the box owns it.
  ~KrBox() override;

  KrBox* AsBox() override { return this; }
  // Visible (not exact), not fully transparent, inside the bounds, and the
  // box's own test of the local point; hit-testable or not.
  bool HitTest(int x, int y, int flags, GlGrowArray<KrImage*>* results, int window) override;
  // A box of the same size, first colour and kind, owning a new resource.
  KrImNode* Clone() override;
  void CalcComposite(int window) override;
  void Draw(KrDrawTarget* target, const KrBounds& clip, int window) override;
  void ComputeBounds(KrBounds* out, int window) override;
  KrResource* GetResource() override;

  // Each replaces the resource by a new owned one named "created by setsize"
  // with that one value changed (a colour change gives one colour).
  void SetBoxColour(KrColor colour);
  void SetSize(int width, int height);
  void SetBoxKind(int boxKind);

  KrBoxResource* BoxResource() const { return resource; }
  bool OwnsResource() const { return ownsResource != 0; }

 private:
  void Replace(KrBoxResource* fresh);

  KrBoxResource* resource;
  uint8_t ownsResource;
};

#endif
