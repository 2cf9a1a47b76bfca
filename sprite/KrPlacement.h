// KrPlacement: where and how large a node is drawn: position and the two
// scales, all in 21.11 fixed point.
#ifndef TVK_SPRITE_KRPLACEMENT_H
#define TVK_SPRITE_KRPLACEMENT_H

#include "foundation/FixedPoint.h"

class KrPlacement {
 public:
  // The values are left to the caller (nodes start at (0, 0, 1.0, 1.0)).
  KrPlacement() {}
  KrPlacement(FixedPoint xValue, FixedPoint yValue, FixedPoint xScaleValue,
              FixedPoint yScaleValue)
      : x(xValue), y(yValue), xScale(xScaleValue), yScale(yScaleValue) {}

  void Set(FixedPoint xValue, FixedPoint yValue, FixedPoint xScaleValue,
           FixedPoint yScaleValue) {
    x = xValue;
    y = yValue;
    xScale = xScaleValue;
    yScale = yScaleValue;
  }

  // Either scale differs from exactly 1.0.
  bool IsScaled() const { return xScale != 1 || yScale != 1; }

  bool operator==(const KrPlacement& o) const {
    return x == o.x && y == o.y && xScale == o.xScale && yScale == o.yScale;
  }
  bool operator!=(const KrPlacement& o) const { return !(*this == o); }

  FixedPoint x;
  FixedPoint y;
  FixedPoint xScale;
  FixedPoint yScale;
};

#endif
