// Reading colours off the screens a headless game leaves: the player's
// 16-bit screen gives each 0xRRGGBB back widened from 5-6-5 bits, so a test
// looks for a colour as the screen shows it, and finds where it lies.
#ifndef TVK_TESTS_E2E_SCREENCOLOURS_H
#define TVK_TESTS_E2E_SCREENCOLOURS_H

#include <algorithm>
#include <cstdint>

#include "tests/harness/HeadlessGame.h"

namespace e2e {

// A colour as a 5-6-5 screen shows it when read back (SDL widens each
// component by repeating its top bits).
inline uint32_t Shown(uint32_t rgb) {
  uint32_t r = (rgb >> 19) & 0x1F, g = (rgb >> 10) & 0x3F, b = (rgb >> 3) & 0x1F;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// Colours every 16-bit screen shows exactly (5-6-5 bits, low bits zero).
constexpr uint32_t kRed = 0xF80000;
constexpr uint32_t kGreen = 0x00FC00;
constexpr uint32_t kBlue = 0x0000F8;

// Where a colour lies on a screen: its bounding box and pixel count.
struct Area {
  int xmin = 1 << 30, ymin = 1 << 30, xmax = -1, ymax = -1, pixels = 0;
  bool Empty() const { return pixels == 0; }
};

inline Area AreaOf(const harness::Screen& screen, uint32_t rgb) {
  Area area;
  const uint32_t wanted = Shown(rgb);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.At(x, y) == wanted) {
        area.xmin = std::min(area.xmin, x);
        area.ymin = std::min(area.ymin, y);
        area.xmax = std::max(area.xmax, x);
        area.ymax = std::max(area.ymax, y);
        ++area.pixels;
      }
  return area;
}

// Left edge of a colour on a screen, -1 when it is absent.
inline int LeftEdgeOf(const harness::Screen& screen, uint32_t rgb) {
  int left = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.At(x, y) == Shown(rgb) && (left < 0 || x < left)) left = x;
  return left;
}

}  // namespace e2e

#endif
