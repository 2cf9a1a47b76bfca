// Sums the game's 32-bit values may reach beyond 32 bits (a depth counter at
// its end, a margin or frame offset of any 32-bit value): worked out in 64
// bits and held to the 32-bit range, so that they stop at its ends instead
// of overflowing.
#ifndef TVK_FOUNDATION_INT32RANGE_H
#define TVK_FOUNDATION_INT32RANGE_H

#include <stdint.h>

constexpr int32_t ClampToInt32(int64_t value) {
  return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : int32_t(value));
}

// Whole part of a double held to the range's ends before it is converted
// (a double beyond them has no int); NaN gives 0.
constexpr int32_t ClampToInt32(double value) {
  return value != value ? 0
         : value >= double(INT32_MAX) ? INT32_MAX
         : (value <= double(INT32_MIN) ? INT32_MIN : int32_t(value));
}

#endif
