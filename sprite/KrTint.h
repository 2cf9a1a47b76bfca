// KrTint: the colour transform a node applies when it is drawn. Each of red,
// green and blue is multiplied (255 = unchanged) and then offset by an add
// value (0 = unchanged); the add colour's alpha byte is the transform's
// alpha (255 = opaque). The three flags summarise the bytes so that the draw
// target can pick a blitter without looking at them.
#ifndef TVK_SPRITE_KRTINT_H
#define TVK_SPRITE_KRTINT_H

#include <stdint.h>

#include "sprite/KrColor.h"

class KrTint {
 public:
  // The identity transform.
  KrTint();

  // Stores the low byte of every value, then updates the flags.
  void Set(int redMultiply, int redAdd, int greenMultiply, int greenAdd,
           int blueMultiply, int blueAdd, int alpha);
  void SetAlpha(int alpha);

  // Derives identity, has-alpha and has-colour from the bytes.
  void UpdateFlags();

  // This (a child's transform) becomes the transform that applies parent
  // first and then the child's own.
  void Compose(const KrTint& parent);

  // Transforms the blue, green and red of *colour; alpha is left alone.
  void Apply(KrColor* colour) const;

  // Shades for widget bevels, n in 0..255: red, green and blue multiply
  // 255 - n and add n (lighten) or 0 (darken); alpha is left alone.
  void Lighten(int n);
  void Darken(int n);

  bool IsIdentity() const { return identity != 0; }
  bool HasAlpha() const { return hasAlpha != 0; }
  bool HasColor() const { return hasColor != 0; }
  uint8_t Alpha() const { return add.alpha; }

  // Equal multiply and add bytes (alpha included); the flags follow from
  // them and are not compared.
  bool operator==(const KrTint& other) const {
    return multiply == other.multiply && add == other.add;
  }
  bool operator!=(const KrTint& other) const { return !(*this == other); }

  uint8_t identity;
  uint8_t hasAlpha;
  uint8_t hasColor;
  KrColor multiply;  // alpha byte always 0
  KrColor add;       // alpha byte is the transform's alpha
};

#endif
