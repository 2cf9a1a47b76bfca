// Actor: the drawing operations of canvas actors. Each works on the
// bitmap's own width and height (a text on the actor never changes the
// area drawn) and marks the canvas resource changed afterwards, so the
// canvas is redrawn and its collision masks rebuilt.
#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/CanvasBuiltins.h"
#include "actors/CanvasDrawing.h"
#include "actors/stCanvasPen.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrDrawTarget.h"

namespace {

// Packs the pen into one word with blue in the low byte, then green, red and alpha in the top
// byte; red 255, green 0, blue 0 and alpha 255 give 0xFFFF0000.
uint32_t PenWord(const stCanvasPen& pen) {
  return uint32_t(pen.blue) | uint32_t(pen.green) << 8 | uint32_t(pen.red) << 16 |
         uint32_t(pen.alpha) << 24;
}

// The plotting callback that WalkPenPoint gets, with the resource as its context. It writes the
// row-major pixel y * width + x, so x 3, y 2 on a width of 10 writes pixel 23. It checks no bounds
// itself, so its callers pass the bitmap's whole area as the clip.
void WriteToBitmap(void* context, int x, int y, uint32_t word) {
  KrCanvasResource* resource = static_cast<KrCanvasResource*>(context);
  resource->Bitmap().Pixels()[size_t(y) * size_t(resource->Width()) + size_t(x)].FromU32(word);
}

// The pen of a canvas actor with a bitmap (made on first use); null for
// any other actor.
stCanvasPen* PenOf(Actor* actor) {
  if (actor->GetKind() != kActorCanvas || !actor->GetCanvasResource()) return 0;
  // The pen is made once and kept on the actor, so later calls reuse its colour, size and
  // position.
  if (!actor->canvasPen) actor->canvasPen = new stCanvasPen;
  return actor->canvasPen;
}

// Drawing needs a pixel buffer and a positive area; with a width or height of 0 no index is in
// range.
bool HasPixels(KrCanvasResource* resource) {
  return resource->Bitmap().Pixels() && resource->Width() > 0 && resource->Height() > 0;
}

}  // namespace

void Actor::CanvasSetPen(int red, int green, int blue, double transparency, int size) {
  stCanvasPen* pen = PenOf(this);
  if (!pen) return;
  pen->red = CanvasChannelOf(red);
  pen->green = CanvasChannelOf(green);
  pen->blue = CanvasChannelOf(blue);
  pen->alpha = CanvasAlphaOf(transparency);
  // Clamps the size to 1..15, so 0 becomes 1 and 20 becomes 15.
  pen->size = size < 1 ? 1 : size > 15 ? 15 : size;
}

void Actor::CanvasMoveTo(int x, int y) {
  stCanvasPen* pen = PenOf(this);
  if (!pen) return;
  pen->x = x;
  pen->y = y;
}

void Actor::CanvasLineTo(int x, int y) {
  stCanvasPen* pen = PenOf(this);
  if (!pen) return;
  KrCanvasResource* resource = canvasResource;
  if (HasPixels(resource)) {
    KrDrawTarget target;
    if (target.InitFromMemory(resource->Bitmap().Pixels(), resource->Width(),
                              resource->Height())) {
      CanvasClip clip = {0, 0, resource->Width(), resource->Height()};
      // Draws from the pen's current position to (x, y), so successive calls chain into connected
      // segments.
      DrawCanvasLine(&target, clip, x, y, pen->x, pen->y, PenWord(*pen), pen->size);
    }
  }
  // The pen moves to the end point even when nothing could be drawn (no pixels, or the target
  // would not initialise).
  pen->x = x;
  pen->y = y;
  resource->MarkPixelsChanged();
}

void Actor::CanvasPutPixel(int x, int y) {
  stCanvasPen* pen = PenOf(this);
  if (!pen) return;
  KrCanvasResource* resource = canvasResource;
  // A point outside the bitmap draws nothing at all, even with a wide pen whose stamp would reach
  // inside it.
  if (!HasPixels(resource) || x < 0 || y < 0 || x >= resource->Width() ||
      y >= resource->Height())
    return;
  CanvasClip area = {0, 0, resource->Width(), resource->Height()};
  WalkPenPoint(x, y, pen->size, area, WriteToBitmap, resource, PenWord(*pen));
  resource->MarkPixelsChanged();
}

void Actor::CanvasErase(int red, int green, int blue, double transparency) {
  // The pen is asked for only to check the actor and make sure a pen exists; the fill colour comes
  // from the arguments, and the pen's colour stays unchanged.
  if (!PenOf(this)) return;
  KrCanvasResource* resource = canvasResource;
  KrColor colour;
  colour.blue = CanvasChannelOf(blue);
  colour.green = CanvasChannelOf(green);
  colour.red = CanvasChannelOf(red);
  colour.alpha = CanvasAlphaOf(transparency);
  if (HasPixels(resource)) {
    KrColor* pixels = resource->Bitmap().Pixels();
    size_t count = size_t(resource->Width()) * size_t(resource->Height());
    for (size_t i = 0; i < count; ++i) pixels[i] = colour;
  }
  // The canvas is marked changed even when it has no pixels to fill.
  resource->MarkPixelsChanged();
}

void Actor::CanvasSave() {
  if (!PenOf(this)) return;
  canvasResource->SavePixels(1);
}

void Actor::CanvasRestore() {
  if (!PenOf(this)) return;
  canvasResource->RestorePixels(1);
  // Restoring replaces the pixels, so the canvas is marked changed; saving alters nothing, so it
  // marks nothing.
  canvasResource->MarkPixelsChanged();
}

// The builtins' wrappers: the current event actor, when there is one.
void CanvasSetPen(int red, int green, int blue, double transparency, int size) {
  // With no current event actor the call does nothing.
  if (Actor* actor = Action::GetEventActor()) actor->CanvasSetPen(red, green, blue, transparency, size);
}
void CanvasMoveTo(int x, int y) {
  if (Actor* actor = Action::GetEventActor()) actor->CanvasMoveTo(x, y);
}
void CanvasLineTo(int x, int y) {
  if (Actor* actor = Action::GetEventActor()) actor->CanvasLineTo(x, y);
}
void CanvasPutPixel(int x, int y) {
  if (Actor* actor = Action::GetEventActor()) actor->CanvasPutPixel(x, y);
}
void CanvasErase(int red, int green, int blue, double transparency) {
  if (Actor* actor = Action::GetEventActor()) actor->CanvasErase(red, green, blue, transparency);
}
void CanvasSave() {
  if (Actor* actor = Action::GetEventActor()) actor->CanvasSave();
}
void CanvasRestore() {
  if (Actor* actor = Action::GetEventActor()) actor->CanvasRestore();
}
