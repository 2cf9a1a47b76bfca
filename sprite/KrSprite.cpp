#include "sprite/KrSprite.h"

#include <math.h>
#include <stdio.h>

#include "sprite/KrAction.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"

namespace {

KrSprite::TileLayerQuery tileLayerQuery = 0;

// The positions along one axis at which tiles of size tile are drawn to
// cover clipMin..clipMax: the lattice origin + k x tile, restricted to the
// tiles that reach into the clip (a tile drawn at x starts at x + lead), with
// one more on either side for the rounding of lead. Bounded by the clip's
// size whatever the lead, so a frame far from its hot spot costs no more.
void TileRange(int clipMin, int clipMax, int origin, int64_t lead, int tile,
               int64_t* start, int64_t* end) {
  const int64_t lowest = int64_t(clipMin) - lead - tile + 1;  // first useful x
  int64_t steps = (lowest - origin) / tile;
  if (origin + steps * tile > lowest) --steps;  // round toward minus infinity
  *start = origin + (steps - 1) * tile;
  *end = int64_t(clipMax) - lead + 1 + tile;
}

// (int)(pixels / scale), or 0 when that is not a usable tile size.
int TileSize(int pixels, FixedPoint scale) {
  const double size = double(pixels) / scale.ToDouble();
  if (!(size > 0.0) || size > 2147483647.0) return 0;
  return int(size);
}

}  // namespace

KrSprite::KrSprite(KrSpriteResource* spriteResource, void* data)
    : infinite(kNotInfinite),
      resource(spriteResource),
      action(0),
      frame(0),
      frameAccumulator(0.0) {
  userData = data;
  if (resource && resource->GetActionCount() > 0)
    action = resource->GetActionAt(0);
}

KrSprite::~KrSprite() {}

void KrSprite::SetTileLayerQuery(TileLayerQuery query) {
  tileLayerQuery = query;
}

KrResource* KrSprite::GetResource() { return resource; }

int KrSprite::NumFrames() const { return action ? action->NumFrames() : 0; }

int KrSprite::ClampedFrame(int index) const {
  if (index < 0) return 0;
  const int last = NumFrames() - 1;
  return index < last ? index : last;
}

void KrSprite::SetInfinite(int mode) {
  infinite = mode;
  MarkContentChanged();
}

bool KrSprite::ShowAction(const tvkString& name) {
  KrAction* found = resource ? resource->FindAction(name) : 0;
  if (!found) return false;
  if (found == action) return true;
  MarkContentChanged();
  action = found;
  frame = ClampedFrame(frame);
  return true;
}

bool KrSprite::ShowActionById(int id) {
  KrAction* found = resource ? resource->FindActionById(uint32_t(id)) : 0;
  if (!found) return false;
  if (found == action) return true;
  MarkContentChanged();
  action = found;
  frame = ClampedFrame(frame);
  return true;
}

bool KrSprite::SetRotation(const tvkString& name, int angle) {
  angle %= 360;
  if (angle < 0) angle += 360;
  char suffix[16];
  snprintf(suffix, sizeof suffix, ".ROT%03d", angle);
  tvkString rotated(name);
  rotated.Append(suffix);
  return ShowAction(rotated);
}

void KrSprite::ShowFrame(int index) {
  if (index == frame) return;
  frame = ClampedFrame(index);
  MarkContentChanged();
}

bool KrSprite::Animate(bool forward, int gameFrameRate) {
  if (!action) return false;
  if (!action->FrameDue(gameFrameRate, &frameAccumulator)) return false;
  const int count = action->NumFrames();
  // An action without frames has nothing to step through.
  if (count <= 0) return false;
  if (forward) {
    const bool atEnd = frame + 1 == count - 1;
    ShowFrame((frame + 1) % count);
    return atEnd;
  }
  bool atEnd = false;
  if (frame == 1)
    atEnd = true;
  else if (frame == 0)
    frame = count;
  ShowFrame(frame - 1);
  return atEnd;
}

void KrSprite::ComputeBounds(KrBounds* out, int window) {
  *out = KrBounds();
  if (action) action->CalcBounds(frame, composite[0], out);
}

void KrSprite::ApplyInfiniteExtension(KrBounds* b, int window) const {
  if (infinite == kNotInfinite) return;
  KrStage* engine = KrStage::Engine();
  if (!engine) return;
  const KrBounds& w = engine->WindowBounds(window);
  if (infinite == kInfiniteX || infinite == kInfiniteXY) {
    b->xmin = w.xmin;
    b->xmax = w.xmax;
  }
  if (infinite == kInfiniteY || infinite == kInfiniteXY) {
    b->ymin = w.ymin;
    b->ymax = w.ymax;
  }
}

void KrSprite::RecalcBounds(int window, bool singleFrame) {
  if (!singleFrame) KrImNode::CalcComposite(window);
  KrBounds now;
  ComputeBounds(&now, window);
  if (!singleFrame) ApplyInfiniteExtension(&now, window);
  StoreBounds(now);
}

void KrSprite::CalcComposite(int window) { RecalcBounds(window, false); }

void KrSprite::Draw(KrDrawTarget* target, const KrBounds& clip, int window) {
  if (tileLayerQuery && userData && tileLayerQuery(this) &&
      !IsVisibleWithParents(window, true))
    return;
  if (visible[0] != 1 || !action || action->NumFrames() < 1) return;
  const KrPlacement& placement = composite[0];
  const KrTint& tint = compositeTint[0];
  if (infinite == kNotInfinite) {
    action->Draw(target, frame, placement, tint, clip, walkStamp);
    return;
  }
  KrBounds fb;
  action->CalcBounds(frame, placement, &fb);
  const int tileWidth = fb.xmax - fb.xmin + 1;
  const int tileHeight = fb.ymax - fb.ymin + 1;
  if (tileWidth <= 0 || tileHeight <= 0) return;
  const int x0 = placement.x.ToInt();
  const int y0 = placement.y.ToInt();
  const bool alongX = infinite == kInfiniteX || infinite == kInfiniteXY;
  const bool alongY = infinite == kInfiniteY || infinite == kInfiniteXY;
  // Tiles sit at the positions x0 + k x tileWidth (and y0 + k x
  // tileHeight); only those that reach into the clip are drawn. They are
  // found from where the frame lies relative to its hot spot, so that a hot
  // spot outside the stored pixels still gets both clip edges covered.
  int64_t yStart = y0, yEnd = int64_t(y0) + 1, xStart = x0,
          xEnd = int64_t(x0) + 1;
  if (alongY)
    TileRange(clip.ymin, clip.ymax, y0, fb.ymin - int64_t(y0), tileHeight,
              &yStart, &yEnd);
  if (alongX)
    TileRange(clip.xmin, clip.xmax, x0, fb.xmin - int64_t(x0), tileWidth,
              &xStart, &xEnd);
  const int yStep = alongY ? tileHeight : 1;
  const int xStep = alongX ? tileWidth : 1;
  KrPlacement tile = placement;
  for (int64_t y = yStart; y < yEnd; y += yStep) {
    for (int64_t x = xStart; x < xEnd; x += xStep) {
      tile.x = FixedPoint(int(x));
      tile.y = FixedPoint(int(y));
      action->Draw(target, frame, tile, tint, clip, walkStamp);
    }
  }
}

void KrSprite::CalcTiling(int* x, int* y, int window) {
  if (infinite == kNotInfinite || !action) return;
  KrRunFrame* current = action->GetFrame(frame);
  if (!current) return;
  KrBounds fb;
  action->CalcBounds(frame, composite[0], &fb);
  const int tileWidth = TileSize(fb.xmax - fb.xmin + 1, composite[0].xScale);
  const int tileHeight = TileSize(fb.ymax - fb.ymin + 1, composite[0].yScale);
  const int hx = -current->OffsetX();
  const int hy = -current->OffsetY();
  auto wrap = [](int* v, int hot, int tile) {
    int64_t p = int64_t(*v) + hot;
    if (p < 0) p += int64_t(tile) * ((-p) / tile + 1);
    *v = int((p % tile) - hot);
  };
  if ((infinite == kInfiniteX || infinite == kInfiniteXY) && tileWidth > 0)
    wrap(x, hx, tileWidth);
  if ((infinite == kInfiniteY || infinite == kInfiniteXY) && tileHeight > 0)
    wrap(y, hy, tileHeight);
}

bool KrSprite::HitTest(int x, int y, int flags,
                       GlGrowArray<KrImage*>* results, int window) {
  if (!action || !hitTestable || !IsVisibleWithParents(window, false) ||
      compositeTint[0].Alpha() == 0)
    return false;
  FixedPoint local[2];
  ScreenToLocal(x, y, local, window);
  int lx = local[0].ToIntRounded();
  int ly = local[1].ToIntRounded();
  CalcTiling(&lx, &ly, window);
  if (!action->HitTest(frame, lx, ly)) return false;
  if (results) results->PushBack(this);
  return true;
}

KrImNode* KrSprite::Clone() {
  KrSprite* copy = new KrSprite(resource, 0);
  if (action) copy->ShowActionById(int(action->Id()));
  copy->ShowFrame(frame);
  return copy;
}

void KrSprite::SumOfAdvances(int* dx, int* dy) const {
  // Summed as 32-bit values that wrap, like the stored advances.
  uint32_t sx = 0, sy = 0;
  for (int i = 0; i < NumFrames(); ++i) {
    KrRunFrame* f = action->GetFrame(i);
    sx += uint32_t(f->DeltaX());
    sy += uint32_t(f->DeltaY());
  }
  if (dx) *dx = int(sx);
  if (dy) *dy = int(sy);
}
