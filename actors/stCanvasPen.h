// stCanvasPen: the drawing state of a canvas actor: the pixel word it writes
// (colour bytes blue, green, red, alpha), its size and its position. All
// zero when made.
#ifndef TVK_ACTORS_STCANVASPEN_H
#define TVK_ACTORS_STCANVASPEN_H

#include <cstdint>

struct stCanvasPen {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t alpha = 0;
  int32_t size = 0;
  int32_t x = 0;
  int32_t y = 0;
};

#endif
