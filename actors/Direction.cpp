// Directions in degrees (see Direction.h).
#include "actors/Direction.h"

#include <cmath>

double PointDirection(double x1, double y1, double x2, double y2) {
  if (x1 == x2 && y1 == y2) return 0.0;
  // Axis moves are answered exactly, without rounding through atan2.
  if (x1 == x2) return y2 > y1 ? 270.0 : 90.0;
  if (y1 == y2) return x2 < x1 ? 180.0 : 0.0;
  double degrees = std::atan2(y1 - y2, x2 - x1) * 180.0 / M_PI;
  return degrees < 0.0 ? degrees + 360.0 : degrees;
}

double VectorDirection(double x, double y) { return PointDirection(0.0, 0.0, x, y); }
