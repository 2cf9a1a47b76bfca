/*
 * Implements the image node's repaint bookkeeping and its pixel-overlap collision tests.
 * AddToRedraw and OnDetach queue screen areas with the stage engine, and the drawn flag remembers
 * whether the image was shown at the last walk, so an image that has just been hidden still has
 * its old area repainted. CollisionCount rejects pairs by kind, bounds, visibility and alpha, then
 * hands ordinary pairs to CollideRect, which uses the solid-box area, one pixel mask or two masks.
 * Pairs that include an infinite sprite go through an AdjustInfiniteBounds guard, which moves
 * bounds for the length of the test and puts them back when it goes out of scope.
 */
#include "sprite/KrImage.h"

#include "sprite/KrNodeTree.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrResource.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"

namespace {

void QueueArea(const KrBounds& area, int window) {
  // Without a stage engine the area is dropped.
  if (KrStage* engine = KrStage::Engine()) engine->InvalidateRect(area, window);
}

bool CanCollide(KrImage* image) {
  // Only sprites, canvases and images marked as solid boxes take part; any other image makes
  // CollisionCount return 0.
  return image->AsSprite() || image->AsCanvas() || image->IsSolidBox();
}

KrSprite* InfiniteSprite(KrImage* image) {
  KrSprite* sprite = image->AsSprite();
  return sprite && sprite->Infinite() != KrSprite::kNotInfinite ? sprite : 0;
}

KrPixelMask* MaskOf(KrImage* image, int window) {
  KrResource* resource = image->GetResource();
  return resource ? resource->GetPixelMask(image, window) : 0;
}

}  // namespace

// For the length of a collision test with an infinite sprite: both sprites
// take the bounds of their single frame, and the other image is moved into
// the sprite's first repetition, so that the ordinary overlap count applies.
// Every sprite of the pair gets its normal bounds back at the end.
class AdjustInfiniteBounds {
 public:
  AdjustInfiniteBounds(KrImage* a, KrImage* b, int window)
      : first(a), second(b), window(window), infinite(0), moved(0) {
    // Both sprites switch to single-frame bounds before Wrap reads them. Only one infinite sprite
    // is wrapped: when both are infinite, a is the one chosen.
    if (KrSprite* s = a->AsSprite()) s->RecalcBounds(window, true);
    if (KrSprite* s = b->AsSprite()) s->RecalcBounds(window, true);
    if (KrSprite* s = InfiniteSprite(a)) {
      Wrap(s, b);
    } else if (KrSprite* s = InfiniteSprite(b)) {
      Wrap(s, a);
    }
  }
  virtual ~AdjustInfiniteBounds() {
    // An image that is not a sprite does not recompute its bounds here: it
    // gets back the ones it had, or it would keep the moved ones.
    if (moved && !moved->AsSprite()) moved->bounds[0] = movedFrom;
    if (KrSprite* s = first->AsSprite()) s->RecalcBounds(window, false);
    if (KrSprite* s = second->AsSprite()) s->RecalcBounds(window, false);
  }

  KrSprite* Infinite() const { return infinite; }

 private:
  // The other image's top-left corner is mapped into the sprite's local space, CalcTiling folds
  // that point into the first repetition, and the bounds shift by the same amount. For example, if
  // x 250 folds to 50, the bounds move 200 pixels left.
  void Wrap(KrSprite* sprite, KrImage* other) {
    infinite = sprite;
    moved = other;
    KrBounds& b = other->bounds[0];
    movedFrom = b;
    FixedPoint local[2];
    sprite->ScreenToLocal(b.xmin, b.ymin, local, window);
    const int x = local[0].ToIntRounded(), y = local[1].ToIntRounded();
    int wx = x, wy = y;
    sprite->CalcTiling(&wx, &wy, window);
    b.Translate(wx - x, wy - y);
  }

  KrImage* first;
  KrImage* second;
  int window;
  KrSprite* infinite;
  KrImage* moved;
  KrBounds movedFrom;
};

KrImage::KrImage() : solidBox(0) {
  for (int w = 0; w < kMaxWindows; ++w) drawn[w] = 1;
}

KrImage::~KrImage() {}

void KrImage::AddToRedraw(int window, bool shown) {
  // Queues while the image is shown now or was drawn at the last walk, so the area it leaves is
  // cleared too; an image that stays hidden queues nothing.
  if (drawn[0] || shown) QueueArea(bounds[0], window);
  // Remembers this walk's visibility for the next call.
  drawn[0] = shown ? 1 : 0;
}

void KrImage::OnDetach() {
  for (int w = 0; w < kMaxWindows; ++w)
    if (drawn[w]) QueueArea(bounds[w], w);
  KrImNode::OnDetach();
}

int KrImage::CollisionCount(KrImage* other, int window) {
  if (!other || !CanCollide(this) || !CanCollide(other)) return 0;
  if (!bounds[0].Intersects(other->bounds[0])) return 0;
  if (!IsVisibleWithParents(window, false) ||
      !other->IsVisibleWithParents(window, false))
    return 0;
  if (compositeTint[0].Alpha() == 0 || other->compositeTint[0].Alpha() == 0)
    return 0;
  if (!InfiniteSprite(this) && !InfiniteSprite(other))
    return CollideRect(other, window);

  // The guard restores the bounds on every return below, including the early ones.
  AdjustInfiniteBounds guard(this, other, window);
  KrSprite* sprite = guard.Infinite();
  KrImage* rest = sprite == this ? other : this;
  const int mode = sprite->Infinite();
  // An infinite mode other than kInfiniteX or kInfiniteY counts nothing.
  if (mode != KrSprite::kInfiniteX && mode != KrSprite::kInfiniteY) return 0;
  KrBounds& tile = sprite->bounds[0];
  const KrBounds& target = rest->bounds[0];
  const int width = tile.Width(), height = tile.Height();
  // A tile without extent would never advance, and the loops below would never end.
  if (width <= 0 || height <= 0) return 0;
  int count = 0;
  if (mode == KrSprite::kInfiniteX) {
    // Steps the tile along the axis while it still spans part of the target, adding one overlap
    // count per repetition. For example, with a tile 100 wide starting at 0 and a target from 40
    // to 230, tiles at 0, 100 and 200 are tested, and the loop stops at 300.
    while (tile.xmax >= target.xmin && tile.xmin <= target.xmax) {
      count += CollideRect(other, window);
      tile.Translate(width, 0);
    }
  } else {
    while (tile.ymax >= target.ymin && tile.ymin <= target.ymax) {
      count += CollideRect(other, window);
      tile.Translate(0, height);
    }
  }
  return count;
}

int KrImage::CollideRect(KrImage* other, int window) {
  // On equal xmin, other becomes left. The mask offsets below are right minus left, so the x
  // offset is never negative.
  KrImage* left = bounds[0].xmin < other->bounds[0].xmin ? this : other;
  KrImage* right = left == this ? other : this;
  const KrBounds& lb = left->bounds[0];
  const KrBounds& rb = right->bounds[0];
  KrBounds r = lb;
  r.DoIntersection(rb);
  // An empty or zero-area intersection counts nothing, even for solid boxes.
  if (!r.IsValid() || r.Area() == 0) return 0;
  const bool leftSolid = left->IsSolidBox(), rightSolid = right->IsSolidBox();
  if (leftSolid && rightSolid) return int(r.Area());
  if (leftSolid || rightSolid) {
    KrImage* masked = leftSolid ? right : left;
    KrPixelMask* mask = MaskOf(masked, window);
    if (!mask) return 0;
    const KrBounds& mb = masked->bounds[0];
    // The first two arguments are the intersection's offset inside the masked image's bounds.
    return mask->CountOverlap(r.xmin - mb.xmin, r.ymin - mb.ymin, r);
  }
  KrPixelMask* leftMask = MaskOf(left, window);
  KrPixelMask* rightMask = MaskOf(right, window);
  if (!leftMask || !rightMask) return 0;
  return leftMask->Collide(rb.xmin - lb.xmin, rb.ymin - lb.ymin, r,
                           *rightMask);
}

void KrImage::ProbeCollisionSides(KrImage* other, int* dx, int* dy,
                                  bool withChildren) {
  // Probes are whole FixedPoint units away from the local position, not screen pixels, so at other
  // scales a probe moves more or less than one pixel.
  const FixedPoint x = local.x, y = local.y;
  const FixedPoint one(1);
  const FixedPoint probes[4][2] = {
      {x + one, y}, {x - one, y}, {x, y + one}, {x, y - one}};
  int counts[4] = {0, 0, 0, 0};
  KrStage* engine = KrStage::Engine();
  KrNodeTree* tree = engine ? engine->Tree() : 0;
  for (int i = 0; i < 4; ++i) {
    SetPosition(probes[i][0], probes[i][1], 0);
    CalcComposite(0);
    counts[i] = other ? CollisionCount(other, 0) : 0;
    // Children are tested only when the direct test found nothing, and only when a tree and an
    // other exist.
    if (withChildren && counts[i] == 0 && tree && other) {
      GlGrowArray<KrImage*> hits;
      counts[i] = tree->CollideWithChildren(this, other, &hits, 0);
    }
  }
  // A positive dx means more overlap one unit to the right than one unit to the left.
  if (dx) *dx = counts[0] - counts[1];
  if (dy) *dy = counts[2] - counts[3];
  SetPosition(x, y, 0);
  CalcComposite(0);
}
