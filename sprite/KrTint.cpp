/*
 * Holds a per-channel colour transform, multiply then add, with an alpha kept in add.alpha. Each
 * setter and Compose recomputes the identity, colour and alpha flags through UpdateFlags, and
 * Apply transforms a colour's red, green and blue.
 */
#include "sprite/KrTint.h"

namespace {

// Adds that overflow a byte saturate: wrapping would turn a bright colour
// dark.
uint8_t Saturate(int value) { return value > 255 ? 255 : uint8_t(value); }

}  // namespace

// Multiply 255 and add 0 keep each channel, and add.alpha 255 is opaque.
KrTint::KrTint() : identity(1), hasAlpha(0), hasColor(0) {
  multiply.Set(255, 255, 255, 0);
  add.Set(0, 0, 0, 255);
}

void KrTint::Set(int redMultiply, int redAdd, int greenMultiply, int greenAdd,
                 int blueMultiply, int blueAdd, int alpha) {
  // Each argument is cut to its low byte, so 256 becomes 0.
  multiply.Set(uint8_t(redMultiply), uint8_t(greenMultiply),
               uint8_t(blueMultiply), 0);
  add.Set(uint8_t(redAdd), uint8_t(greenAdd), uint8_t(blueAdd),
          uint8_t(alpha));
  UpdateFlags();
}

void KrTint::SetAlpha(int alpha) {
  add.alpha = uint8_t(alpha);
  UpdateFlags();
}

void KrTint::UpdateFlags() {
  const bool colorChanged = multiply.red != 255 || multiply.green != 255 ||
                            multiply.blue != 255 || add.red != 0 ||
                            add.green != 0 || add.blue != 0;
  const bool alphaChanged = add.alpha != 255;
  identity = !colorChanged && !alphaChanged;
  hasAlpha = alphaChanged;
  hasColor = colorChanged;
}

void KrTint::Compose(const KrTint& parent) {
  uint8_t* const mine[3][2] = {{&multiply.red, &add.red},
                               {&multiply.green, &add.green},
                               {&multiply.blue, &add.blue}};
  const uint8_t theirs[3][2] = {{parent.multiply.red, parent.add.red},
                                {parent.multiply.green, parent.add.green},
                                {parent.multiply.blue, parent.add.blue}};
  for (int c = 0; c < 3; ++c) {
    // Example: a child with m 128 and a 10 under a parent with m 255 and a 100 gives m 128 and a
    // 10 + 100 * 128 / 255 = 60.
    const int m = *mine[c][0];
    const int a = *mine[c][1];
    *mine[c][0] = uint8_t(theirs[c][0] * m / 255);
    *mine[c][1] = Saturate(a + theirs[c][1] * m / 255);
  }
  // Example: 128 under 128 gives 64.
  add.alpha = uint8_t(parent.add.alpha * add.alpha / 255);
  UpdateFlags();
}

void KrTint::Apply(KrColor* colour) const {
  colour->blue = Saturate(add.blue + multiply.blue * colour->blue / 256);
  colour->green = Saturate(add.green + multiply.green * colour->green / 256);
  colour->red = Saturate(add.red + multiply.red * colour->red / 256);
}

void KrTint::Lighten(int n) {
  // Lighten(64) keeps 191 of each channel and adds 64; Darken only scales, and both keep the
  // alpha.
  const uint8_t keep = uint8_t(255 - n);
  multiply.Set(keep, keep, keep, 0);
  add.Set(uint8_t(n), uint8_t(n), uint8_t(n), add.alpha);
  UpdateFlags();
}

void KrTint::Darken(int n) {
  const uint8_t keep = uint8_t(255 - n);
  multiply.Set(keep, keep, keep, 0);
  add.Set(0, 0, 0, add.alpha);
  UpdateFlags();
}
