// The largest screen a game may ask for: 8192 pixels a side. SDL 1.2 keeps a
// surface's row length in bytes in 16 bits, so at 32 bits a pixel (the
// desktop asks for the display's depth) no row can be wider than 16383
// pixels, and its own size arithmetic overflows long before 65535 x 65535.
// No display comes near 8192 (the largest are 7680 x 4320), and the bound
// keeps a screen, and the view's canvas of the same size, within 256 MiB
// each instead of the gigabytes a 16-bit width and height could claim.
#ifndef TVK_FOUNDATION_SCREENLIMITS_H
#define TVK_FOUNDATION_SCREENLIMITS_H

constexpr int kMaxScreenSide = 8192;

inline bool IsPossibleScreenSize(int width, int height) {
  return width <= kMaxScreenSide && height <= kMaxScreenSide;
}

#endif
