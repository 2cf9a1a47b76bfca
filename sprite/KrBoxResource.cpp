// KrBoxResource: box geometry, hit tests and the four-colour pattern.
#include "sprite/KrBoxResource.h"

#include "sprite/GraphicsHooks.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"

namespace {

uint32_t boxCounter = 0;

int Mod4(int v) { return ((v % 4) + 4) % 4; }

// Row y from x0 to x1, pixel x taking colour number (first + x - x0) mod 4:
// each call copies the consecutive colours from the current number up to 3.
void DrawRun(KrDrawTarget* target, KrBlitter blit, const KrColor* colours, int y, int x0, int x1,
             int first, const KrTint& tint) {
  int number = Mod4(first);
  for (int x = x0; x <= x1;) {
    int count = 4 - number;
    if (count > x1 - x + 1) count = x1 - x + 1;
    blit(target, target->PixelAddress(x, y), reinterpret_cast<const uint8_t*>(colours + number), 4,
         count, tint);
    x += count;
    number = 0;
  }
}

}  // namespace

KrBoxResource::KrBoxResource(const tvkString& resourceName, int boxWidth, int boxHeight,
                             const KrColor* list, int count, int kind)
    : width(boxWidth), height(boxHeight), boxKind(kind), hasAlpha(0) {
  SetNameAndId(resourceName, ++boxCounter);
  for (int i = 0; i < 4; ++i) {
    if (list && count > 0) {
      colours[i] = list[i % count];
    } else {
      colours[i].FromU32(0);
    }
    if (colours[i].alpha != 255) hasAlpha = 1;
  }
}

KrBoxResource::~KrBoxResource() {}

void KrBoxResource::ResetIdCounter() { boxCounter = 0; }

KrBounds KrBoxResource::CalcBounds(const KrPlacement& p) const {
  int a = boxKind == kCross ? width / 2 : 0;
  int b = boxKind == kCross ? height / 2 : 0;
  int x = p.x.ToInt(), y = p.y.ToInt();
  return KrBounds((FixedPoint(-a) * p.xScale).ToInt() + x, (FixedPoint(-b) * p.yScale).ToInt() + y,
                  (FixedPoint(width - a - 1) * p.xScale).ToInt() + x,
                  (FixedPoint(height - b - 1) * p.yScale).ToInt() + y);
}

bool KrBoxResource::HitTest(int x, int y, int flags) const {
  if (boxKind == kFilled || (flags & 1)) return x >= 0 && x < width && y >= 0 && y < height;
  return x == 0 || y == 0 || x == width - 1 || y == height - 1;
}

void KrBoxResource::Draw(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
                         const KrBounds& clip, int walkStamp) const {
  if (target && target->IsOpenGL()) {
    CurrentGraphicsHooks().DrawBox(placement, this, tint, walkStamp);
    return;
  }
  if (!target || !target->pixels) return;
  KrBlitter blit = target->GetBlitter(hasAlpha != 0, tint);
  KrBounds b = CalcBounds(placement);
  if (!b.IsValid() || !b.Intersects(clip)) return;
  KrBounds v = b;
  v.DoIntersection(clip);
  // Never past the target's own pixels, whatever clip says.
  v.DoIntersection(KrBounds(0, 0, target->width - 1, target->height - 1));
  if (!v.IsValid()) return;

  // Which rows go whole, and which columns get one pixel on the other rows.
  bool topRow = false, bottomRow = false, allRows = false;
  int wholeRow = v.ymin - 1;  // the cross's one row; none by default
  int columns[2];
  int columnCount = 0;
  switch (boxKind) {
    case kOutline:
      topRow = v.ymin == b.ymin;
      bottomRow = v.ymax == b.ymax;
      if (v.xmin == b.xmin) columns[columnCount++] = v.xmin;
      // A box one pixel wide has one column, drawn once.
      if (v.xmax == b.xmax && !(columnCount && columns[0] == v.xmax)) {
        columns[columnCount++] = v.xmax;
      }
      break;
    case kCross: {
      int cx = (b.xmin + b.xmax) / 2, cy = (b.ymin + b.ymax) / 2;
      if (!v.ContainsPoint(cx, cy)) return;
      wholeRow = cy;
      columns[columnCount++] = cx;
      break;
    }
    case kFilled:
      allRows = true;
      break;
    default:
      return;
  }

  for (int y = v.ymin; y <= v.ymax; ++y) {
    bool whole = allRows || (topRow && y == v.ymin) || (bottomRow && y == v.ymax) || y == wholeRow;
    if (whole) {
      DrawRun(target, blit, colours, y, v.xmin, v.xmax, (v.xmin - b.xmin) + (y - b.ymin), tint);
      continue;
    }
    for (int i = 0; i < columnCount; ++i) {
      int x = columns[i];
      blit(target, target->PixelAddress(x, y),
           reinterpret_cast<const uint8_t*>(colours + Mod4(x + y)), 4, 1, tint);
    }
  }
}
