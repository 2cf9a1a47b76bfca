#include "foundation/FixedPoint.h"

#include <climits>

FixedPoint FixedPoint::FromDouble(double value) {
  double scaled = value * 2048.0 + 0.5;
  // Out-of-range and NaN inputs have no int value; saturate instead of
  // leaving the conversion undefined.
  if (!(scaled == scaled)) return FixedPoint();
  if (scaled >= 2147483647.0) return FromRaw(INT_MAX);
  if (scaled <= -2147483648.0) return FromRaw(INT_MIN);
  return FromRaw(static_cast<int32_t>(scaled));
}
