// KrColor: a 32-bit colour 0xAARRGGBB kept as the bytes blue, green, red,
// alpha in this order, which is also the byte order of every stored pixel of
// the sprite engine. Alpha 0 is transparent, 255 opaque.
#ifndef TVK_SPRITE_KRCOLOR_H
#define TVK_SPRITE_KRCOLOR_H

#include <stdint.h>

struct KrColor {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t alpha;

  void Set(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    red = r;
    green = g;
    blue = b;
    alpha = a;
  }

  // The colour as the value 0xAARRGGBB, independent of the machine's byte
  // order.
  uint32_t ToU32() const {
    return uint32_t(blue) | (uint32_t(green) << 8) | (uint32_t(red) << 16) |
           (uint32_t(alpha) << 24);
  }
  void FromU32(uint32_t value) {
    blue = uint8_t(value);
    green = uint8_t(value >> 8);
    red = uint8_t(value >> 16);
    alpha = uint8_t(value >> 24);
  }
  static KrColor Make(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    KrColor c;
    c.Set(r, g, b, a);
    return c;
  }

  bool operator==(const KrColor& o) const {
    return blue == o.blue && green == o.green && red == o.red &&
           alpha == o.alpha;
  }
  bool operator!=(const KrColor& o) const { return !(*this == o); }
};

// Parses "#RRGGBB" or "RRGGBBAA" (the '#' optional): three pairs of hex
// digits into red, green and blue, and a fourth into alpha when the text goes
// on after the sixth character; alpha stays 0 otherwise. A pair stops early
// at a character that is not a hex digit; the text is never read past its
// end, a missing pair counts as 0. out is first set to 0.
void KrColorFromHex(KrColor* out, const char* text);

#endif
