// KrBounds: a rectangle of four inclusive integer edges, the unit in which the
// sprite engine clips, tracks dirty areas and tests overlaps.
#ifndef TVK_SPRITE_KRBOUNDS_H
#define TVK_SPRITE_KRBOUNDS_H

#include <stdint.h>

#include "foundation/Int32Range.h"

class KrBounds {
 public:
  // Empty by default: (-1, -1, -2, -2).
  KrBounds() : xmin(-1), ymin(-1), xmax(-2), ymax(-2) {}
  KrBounds(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
      : xmin(xMin), ymin(yMin), xmax(xMax), ymax(yMax) {}

  // Copies the four edges in the order xmin, ymin, xmax, ymax.
  void Assign(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax) {
    xmin = xMin;
    ymin = yMin;
    xmax = xMax;
    ymax = yMax;
  }

  // Non-empty: at least one pixel lies inside.
  bool IsValid() const { return xmin <= xmax && ymin <= ymax; }

  int32_t Width() const { return xmax - xmin + 1; }
  int32_t Height() const { return ymax - ymin + 1; }
  // Pixels covered; 0 for an empty rectangle.
  int64_t Area() const {
    return IsValid() ? int64_t(Width()) * int64_t(Height()) : 0;
  }

  // Shares at least one pixel with other (edges are inclusive, so a shared
  // edge row or column counts).
  bool Intersects(const KrBounds& other) const {
    return other.xmax >= xmin && other.xmin <= xmax && other.ymax >= ymin &&
           other.ymin <= ymax;
  }

  bool ContainsPoint(int32_t x, int32_t y) const {
    return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
  }

  // Every edge of other lies inside or on the edges of this rectangle.
  bool Contains(const KrBounds& other) const {
    return other.xmin >= xmin && other.xmax <= xmax && other.ymin >= ymin &&
           other.ymax <= ymax;
  }

  // Becomes the bounding box of both; callers pass non-empty rectangles.
  void DoUnion(const KrBounds& other) {
    if (other.xmin < xmin) xmin = other.xmin;
    if (other.ymin < ymin) ymin = other.ymin;
    if (other.xmax > xmax) xmax = other.xmax;
    if (other.ymax > ymax) ymax = other.ymax;
  }

  // Becomes the common part; the result may be empty.
  void DoIntersection(const KrBounds& other) {
    if (other.xmin > xmin) xmin = other.xmin;
    if (other.ymin > ymin) ymin = other.ymin;
    if (other.xmax < xmax) xmax = other.xmax;
    if (other.ymax < ymax) ymax = other.ymax;
  }

  void Translate(int32_t dx, int32_t dy) {
    xmin += dx;
    xmax += dx;
    ymin += dy;
    ymax += dy;
  }

  // Moves every edge outward by n (inward for a negative n); an edge stops
  // at the end of the 32-bit range.
  void Inflate(int32_t n) {
    xmin = ClampToInt32(int64_t(xmin) - n);
    ymin = ClampToInt32(int64_t(ymin) - n);
    xmax = ClampToInt32(int64_t(xmax) + n);
    ymax = ClampToInt32(int64_t(ymax) + n);
  }

  bool operator==(const KrBounds& other) const {
    return xmin == other.xmin && ymin == other.ymin && xmax == other.xmax &&
           ymax == other.ymax;
  }
  bool operator!=(const KrBounds& other) const { return !(*this == other); }

  int32_t xmin;
  int32_t ymin;
  int32_t xmax;
  int32_t ymax;
};

#endif
