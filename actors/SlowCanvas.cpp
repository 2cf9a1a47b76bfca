// SlowCanvas: bounds, hit test and size of the picture-less actor visual.
#include "actors/SlowCanvas.h"

#include <SDL/SDL.h>

#include <cstdlib>

#include "actors/Actor.h"
#include "foundation/ImageFiles.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"

// Until hitTestable is set, HitTest reports no hit; filled starts on, so a hit then covers the
// whole rectangle rather than its edges.
SlowCanvas::SlowCanvas(Actor* owner, int w, int h)
    : width(w), height(h), screenWidth(0), screenHeight(0), background(0), fullScreen(0),
      filled(1), askOwner(0), edgeTolerance(2), minimumWidth(0),
      minimumHeight(0) {
  userData = owner;
  hitTestable = 0;
  KrStage* stage = KrStage::Engine();
  if (stage && stage->Screen()) {
    screenWidth = stage->Screen()->w;
    screenHeight = stage->Screen()->h;
  }
}

SlowCanvas::~SlowCanvas() {
  if (background) SDL_FreeSurface(background);
}

bool SlowCanvas::SetBackground(const char* imageFile) {
  // The old surface is freed and the pointer cleared first, so every failing path below leaves the
  // canvas with no background.
  if (background) SDL_FreeSurface(background);
  background = 0;
  SDL_Surface* loaded = imageFile ? LoadImageFile(imageFile) : 0;
  if (!loaded && imageFile) loaded = LoadImageFromGameData(imageFile);
  if (!loaded) {
    tvkLog(TVK_LOG_WARNING, "CANVAS", "background image \"%s\" not found or not readable",
           imageFile ? imageFile : "");
    return false;
  }
  // The converted copy is kept and the loaded surface is freed whether or not conversion worked.
  background = SDL_DisplayFormat(loaded);
  SDL_FreeSurface(loaded);
  if (!background) {
    tvkLog(TVK_LOG_WARNING, "CANVAS", "background image \"%s\" refused: %s", imageFile,
           SDL_GetError());
    return false;
  }
  return true;
}

void SlowCanvas::Draw(KrDrawTarget*, const KrBounds&, int) {}

void SlowCanvas::ComputeBounds(KrBounds* out, int) {
  const KrPlacement& p = composite[0];
  out->xmin = p.x.ToIntRounded();
  out->ymin = p.y.ToIntRounded();
  // The far edges are inclusive: x 10, xScale 1 and width 20 give xmin 10 and xmax 29.
  out->xmax = (p.x + p.xScale * width).ToIntRounded() - 1;
  out->ymax = (p.y + p.yScale * height).ToIntRounded() - 1;
}

void SlowCanvas::CalcComposite(int window) {
  KrImNode::CalcComposite(window);
  KrBounds now(0, 0, screenWidth - 1, screenHeight - 1);
  // A full-screen canvas keeps the whole screen as its bounds whatever its placement; the screen
  // size comes from the constructor or SetScreenSize.
  if (!fullScreen) ComputeBounds(&now, window);
  StoreBounds(now);
}

// Within the tolerance of an edge, or one pixel inside the far edges (the
// outline is drawn two pixels wide there by the editor).
bool SlowCanvas::HitsEdge(int x, int y, const KrBounds& b) const {
  int t = edgeTolerance;
  bool insideX = b.xmin <= x && x <= b.xmax;
  bool insideY = b.ymin <= y && y <= b.ymax;
  if ((abs(y - b.ymin) <= t || abs(y - b.ymax) <= t) && insideX) return true;
  if ((abs(x - b.xmin) <= t || abs(x - b.xmax) <= t) && insideY) return true;
  // With bounds 0..99 on both axes and tolerance 2, the point (50, 1) hits the top edge, (50, 100)
  // hits one past the bottom, and (50, 50) misses.
  if ((y == b.ymin + 1 || y == b.ymax + 1) && insideX) return true;
  if ((x == b.xmin + 1 || x == b.xmax + 1) && insideY) return true;
  return false;
}

bool SlowCanvas::HitTest(int x, int y, int, GlGrowArray<KrImage*>* results,
                         int window) {
  if (!hitTestable || !IsVisibleWithParents(window, false) ||
      compositeTint[0].Alpha() == 0)
    return false;
  const KrBounds& b = bounds[0];
  bool hit;
  // A filled canvas uses its rectangle even when askOwner is set; the owner is asked only for an
  // unfilled canvas.
  if (filled)
    hit = b.xmin <= x && x <= b.xmax && b.ymin <= y && y <= b.ymax;
  else if (askOwner && Owner())
    hit = Owner()->ContainsPoint(x, y);
  else
    hit = HitsEdge(x, y, b);
  if (hit && results) results->PushBack(this);
  return hit;
}

void SlowCanvas::CopySizeToOwner() {
  Actor* owner = Owner();
  if (!owner) return;
  owner->width = width;
  owner->height = height;
  if (stActorVars* vars = owner->Vars()) {
    vars->width = width;
    vars->height = height;
  }
}

void SlowCanvas::Reshape(int x, int y, int w, int h) {
  int left = X(0), top = Y(0);
  // With minimumWidth 8, a width of 5 leaves both the width and the left coordinate unchanged,
  // while the height may still change.
  if (w >= minimumWidth) {
    width = w;
    left = x;
  }
  if (h >= minimumHeight) {
    height = h;
    top = y;
  }
  SetPosition(FixedPoint(left), FixedPoint(top), -1);
  // The bounds are recomputed before the owner takes the new size, so both agree after the call.
  CalcComposite(0);
  CopySizeToOwner();
}

void SlowCanvas::Resize(int w, int h) {
  if (w >= minimumWidth) width = w;
  if (h >= minimumHeight) height = h;
  CalcComposite(0);
  CopySizeToOwner();
}

void SlowCanvas::SetScreenSize(int w, int h) {
  screenWidth = w;
  screenHeight = h;
  // Recomputed so that a full-screen canvas's bounds follow the new screen size.
  CalcComposite(0);
}
