// Signed 21.11 fixed-point number in which the sprite engine keeps positions
// and scales: 1.0 is 2048. Arithmetic wraps at 32 bits as the stored value
// does; products and quotients go through 64 bits.
#ifndef TVK_FOUNDATION_FIXEDPOINT_H
#define TVK_FOUNDATION_FIXEDPOINT_H

#include <cstdint>

class FixedPoint {
 public:
  static constexpr int kFractionBits = 11;
  static constexpr int32_t kOne = 1 << kFractionBits;

  constexpr FixedPoint() : v(0) {}
  // The integer n (n << 11, wrapping at 32 bits).
  constexpr FixedPoint(int n) : v(Shifted(n)) {}

  static constexpr FixedPoint FromRaw(int32_t raw) { return FixedPoint(raw, RawTag()); }
  // (int)(value x 2048 + 0.5), truncating toward zero.
  static FixedPoint FromDouble(double value);

  constexpr int32_t Raw() const { return v; }
  // value >> 11 (rounds toward minus infinity).
  constexpr int ToInt() const { return v >> kFractionBits; }
  // (value + 64) >> 11: the pixel rounding of positions (bias 1/32).
  constexpr int ToIntRounded() const { return Wrap(int64_t(v) + 64) >> kFractionBits; }
  constexpr double ToDouble() const { return v / double(kOne); }

  constexpr FixedPoint operator+(FixedPoint b) const { return FromRaw(Wrap(int64_t(v) + b.v)); }
  constexpr FixedPoint operator-(FixedPoint b) const { return FromRaw(Wrap(int64_t(v) - b.v)); }
  constexpr FixedPoint operator-() const { return FromRaw(Wrap(-int64_t(v))); }
  // The 64-bit product shifted right by 11, truncated to 32 bits.
  constexpr FixedPoint operator*(FixedPoint b) const {
    return FromRaw(Wrap((int64_t(v) * b.v) >> kFractionBits));
  }
  // The value times n (n << 11 computed in 32 bits, so exact while that fits).
  constexpr FixedPoint operator*(int n) const {
    return FromRaw(Wrap((int64_t(v) * Shifted(n)) >> kFractionBits));
  }
  // (a << 11, in 64 bits) / b, truncating toward zero; 0 when b is 0.
  constexpr FixedPoint operator/(FixedPoint b) const {
    return b.v == 0 ? FixedPoint() : FromRaw(Wrap(int64_t(v) * kOne / b.v));
  }

  FixedPoint& operator+=(FixedPoint b) { return *this = *this + b; }
  FixedPoint& operator-=(FixedPoint b) { return *this = *this - b; }
  FixedPoint& operator*=(FixedPoint b) { return *this = *this * b; }
  FixedPoint& operator/=(FixedPoint b) { return *this = *this / b; }

  // An integer operand converts as n << 11, so these compare with and add
  // whole numbers.
  constexpr bool operator==(FixedPoint b) const { return v == b.v; }
  constexpr bool operator!=(FixedPoint b) const { return v != b.v; }
  constexpr bool operator<(FixedPoint b) const { return v < b.v; }
  constexpr bool operator<=(FixedPoint b) const { return v <= b.v; }
  constexpr bool operator>(FixedPoint b) const { return v > b.v; }
  constexpr bool operator>=(FixedPoint b) const { return v >= b.v; }

 private:
  struct RawTag {};
  constexpr FixedPoint(int32_t raw, RawTag) : v(raw) {}
  static constexpr int32_t Wrap(int64_t x) { return int32_t(uint32_t(uint64_t(x))); }
  static constexpr int32_t Shifted(int n) { return int32_t(uint32_t(n) << kFractionBits); }

  int32_t v;
};

inline constexpr FixedPoint operator+(int n, FixedPoint b) { return FixedPoint(n) + b; }
inline constexpr FixedPoint operator-(int n, FixedPoint b) { return FixedPoint(n) - b; }
// An integer times a value: (n << 11) times the value, shifted right by 11.
inline constexpr FixedPoint operator*(int n, FixedPoint b) { return b * n; }
inline constexpr bool operator==(int n, FixedPoint b) { return FixedPoint(n) == b; }
inline constexpr bool operator!=(int n, FixedPoint b) { return FixedPoint(n) != b; }

// A pair of fixed-point values. Default-constructed as (0, 0).
struct FixedVector {
  FixedPoint x;
  FixedPoint y;
  constexpr FixedVector() = default;
  constexpr FixedVector(FixedPoint xValue, FixedPoint yValue) : x(xValue), y(yValue) {}
};

#endif
