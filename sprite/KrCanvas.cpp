// KrCanvas: canvas image nodes.
#include "sprite/KrCanvas.h"

#include "sprite/KrCanvasResource.h"

KrCanvas::KrCanvas(KrCanvasResource* canvasResource, void* data) : resource(canvasResource) {
  // The resource stores this canvas's list slot in resourceSlot, which lets the destructor's
  // DetachCanvas remove it in constant time; with a null resource nothing is registered.
  if (resource) resource->AttachCanvas(this);
  userData = data;
}

KrCanvas::~KrCanvas() {
  if (resource) resource->DetachCanvas(this);
}

// The clone attaches itself to the same resource, so later pixel changes mark both canvases.
KrImNode* KrCanvas::Clone() { return new KrCanvas(resource, 0); }

int KrCanvas::GetWidth() const { return resource ? resource->Width() : 0; }

int KrCanvas::GetHeight() const { return resource ? resource->Height() : 0; }

bool KrCanvas::ReadPixels(tvkRWops* stream) { return resource && resource->ReadPixels(stream); }

KrResource* KrCanvas::GetResource() { return resource; }

void KrCanvas::ComputeBounds(KrBounds* out, int) {
  if (resource) {
    resource->CalcBounds(composite[0], out);
  } else {
    *out = KrBounds();
  }
}

void KrCanvas::CalcComposite(int window) {
  KrImNode::CalcComposite(window);
  KrBounds now;
  ComputeBounds(&now, window);
  StoreBounds(now);
}

void KrCanvas::Draw(KrDrawTarget* target, const KrBounds& clip, int) {
  if (!resource || visible[0] != 1 || !bounds[0].Intersects(clip)) return;
  resource->Draw(target, composite[0], compositeTint[0], clip, compositeQuality[0], walkStamp);
}

bool KrCanvas::HitTest(int x, int y, int, GlGrowArray<KrImage*>* results, int window) {
  if (!resource || !IsVisibleWithParents(window, false) || compositeTint[0].Alpha() == 0 ||
      !bounds[0].ContainsPoint(x, y) || !hitTestable) {
    return false;
  }
  FixedPoint local[2];
  ScreenToLocal(x, y, local, window);
  // The screen point is mapped into the block's own pixels and rounded; a point outside the block
  // counts as not solid.
  if (!resource->IsPixelSolid(local[0].ToIntRounded(), local[1].ToIntRounded())) return false;
  if (results) results->PushBack(this);
  return true;
}

void KrCanvas::Reshape(int x, int y, int width, int height) {
  // The position changes even without a resource; only the size needs one.
  SetPosition(FixedPoint(x), FixedPoint(y));
  if (resource) resource->Resize(width, height);
}

void KrCanvas::Resize(int width, int height) {
  if (resource) resource->Resize(width, height);
}
