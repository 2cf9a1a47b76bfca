// KrCanvas: the image that shows the RGBA pixel block of a canvas resource
// (drawn on by canvas actors, or loaded from an image file). The resource is
// not owned; the canvas registers itself with it so that changed pixels
// mark every canvas showing them.
#ifndef TVK_SPRITE_KRCANVAS_H
#define TVK_SPRITE_KRCANVAS_H

#include "sprite/KrImage.h"

class KrCanvasResource;
struct tvkRWops;

class KrCanvas : public KrImage {
 public:
  KrCanvas(KrCanvasResource* resource, void* userData);
  // Detaches from the resource.
  ~KrCanvas() override;

  KrCanvas* AsCanvas() override { return this; }
  // Visible (not exact), not fully transparent, inside the bounds,
  // hit-testable, and the pixel under the point solid.
  bool HitTest(int x, int y, int flags, GlGrowArray<KrImage*>* results, int window) override;
  // A canvas on the same resource, without user data.
  KrImNode* Clone() override;
  void CalcComposite(int window) override;
  // Only while exactly visible (value 1).
  void Draw(KrDrawTarget* target, const KrBounds& clip, int window) override;
  void ComputeBounds(KrBounds* out, int window) override;
  KrResource* GetResource() override;
  // Moves the canvas to (x, y) and resizes its block.
  void Reshape(int x, int y, int width, int height) override;
  void Resize(int width, int height) override;

  int GetWidth() const;
  int GetHeight() const;
  bool ReadPixels(tvkRWops* stream);
  KrCanvasResource* CanvasResource() const { return resource; }

 private:
  friend class KrCanvasResource;  // keeps resourceSlot

  KrCanvasResource* resource;
  // Where the resource lists this canvas, so that it leaves the list in
  // constant time however many canvases share the resource.
  int resourceSlot = -1;
};

#endif
