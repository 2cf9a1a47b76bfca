// Shared helpers of the frame, action, sprite and font tests: pixel patterns,
// memory streams over fixture bytes, and a brute-force oracle that paints
// what a frame should put on a 32-bit screen, pixel by pixel.
#ifndef TVK_TESTS_SPRITE_RUNFRAMETESTSUPPORT_H
#define TVK_TESTS_SPRITE_RUNFRAMETESTSUPPORT_H

#include <SDL/SDL.h>
#include <stdint.h>

#include <vector>

#include "foundation/FixedPoint.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrBounds.h"
#include "sprite/KrPlacement.h"
#include "tests/fixture/ByteWriter.h"

namespace rftest {

// A test picture: width x height pixels 0xAARRGGBB and its hot spot.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(int x, int y) const { return argb[size_t(y) * width + x]; }
  uint8_t Alpha(int x, int y) const { return uint8_t(At(x, y) >> 24); }
};

// Transparent border, opaque and translucent runs side by side, holes.
inline Picture PatternPicture(int width, int height, unsigned seed = 1) {
  Picture p;
  p.width = width;
  p.height = height;
  uint32_t state = seed * 2654435761u + 12345u;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      const uint32_t rgb = (state >> 8) & 0xffffff;
      uint32_t alpha;
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
        alpha = 0;  // trimmed away by the encoder
      else
        switch ((x / 3 + y + (state >> 28)) % 5) {
          case 0: alpha = 0; break;
          case 1: alpha = 128; break;
          case 2: alpha = 40; break;
          default: alpha = 255; break;
        }
      p.argb.push_back((alpha << 24) | rgb);
    }
  return p;
}

// A read-only stream over the bytes (which must outlive it).
inline tvkRWops* StreamOver(const fixture::Bytes& bytes) {
  return tvkRWFromConstMem(bytes.data(), int(bytes.size()));
}

inline SDL_Surface* MakeScreen32(int width, int height, uint32_t fill) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32,
                                        0xFF0000, 0xFF00, 0xFF, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = fill;
  return s;
}

inline uint32_t Pixel32(SDL_Surface* s, int x, int y) {
  return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] &
         0xffffff;
}

// The identity-tint result of a source pixel over a destination pixel on a
// 32-bit screen: alpha 0 leaves it, 255 replaces it, anything else blends
// channel by channel as (d x (255 - a) + s x a) >> 8.
inline uint32_t Over(uint32_t dst, uint32_t src) {
  const uint32_t a = src >> 24;
  if (a == 0) return dst & 0xffffff;
  if (a == 255) return src & 0xffffff;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t d = (dst >> shift) & 0xff, s = (src >> shift) & 0xff;
    out |= (((d * (255 - a) + s * a) >> 8) & 0xff) << shift;
  }
  return out;
}

// What drawing the picture (hot spot hotX, hotY) at the placement, clipped,
// should leave on a screen of the given size filled with fill. Scaled
// placements sample the nearest source pixel in 16.16 steps.
inline void OraclePaintInto(std::vector<uint32_t>& out, const Picture& pic,
                            int hotX, int hotY, const KrPlacement& p,
                            const KrBounds& clip, int screenW, int screenH) {
  // The encoder keeps only the box of non-transparent pixels.
  int left = pic.width, right = -1, top = pic.height, bottom = -1;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (pic.Alpha(x, y)) {
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
  if (right < 0) return;
  const int w = right - left + 1, h = bottom - top + 1;
  const int offX = left - hotX, offY = top - hotY;
  KrBounds b;
  const bool scaled = p.xScale != 1 || p.yScale != 1;
  if (!scaled) {
    b.xmin = offX + p.x.ToIntRounded();
    b.ymin = offY + p.y.ToIntRounded();
    b.xmax = b.xmin + w - 1;
    b.ymax = b.ymin + h - 1;
  } else {
    const double xs = p.xScale.Raw() / 2048.0, ys = p.yScale.Raw() / 2048.0;
    const double lx = p.x.Raw() + xs * offX * 2048, ty = p.y.Raw() + ys * offY * 2048;
    auto round = [](double raw) { return (int64_t(raw) + 64) >> 11; };
    b.xmin = int(round(lx));
    b.ymin = int(round(ty));
    b.xmax = int(round(lx + xs * w * 2048)) - 1;
    b.ymax = int(round(ty + ys * h * 2048)) - 1;
  }
  KrBounds c = b;
  c.DoIntersection(clip);
  c.DoIntersection(KrBounds(0, 0, screenW - 1, screenH - 1));
  if (!c.IsValid()) return;
  const uint64_t xStep = (uint64_t(w) << 16) / uint64_t(b.xmax - b.xmin + 1);
  const uint64_t yStep = (uint64_t(h) << 16) / uint64_t(b.ymax - b.ymin + 1);
  for (int y = c.ymin; y <= c.ymax; ++y)
    for (int x = c.xmin; x <= c.xmax; ++x) {
      int sx = x - b.xmin, sy = y - b.ymin;
      if (scaled) {
        sx = int((xStep * uint64_t(x - b.xmin)) >> 16);
        sy = int((yStep * uint64_t(y - b.ymin)) >> 16);
      }
      uint32_t& d = out[size_t(y) * screenW + x];
      d = Over(d, pic.At(left + sx, top + sy));
    }
}

inline std::vector<uint32_t> OraclePaint(const Picture& pic, int hotX,
                                         int hotY, const KrPlacement& p,
                                         const KrBounds& clip, int screenW,
                                         int screenH, uint32_t fill) {
  std::vector<uint32_t> out(size_t(screenW) * screenH, fill & 0xffffff);
  OraclePaintInto(out, pic, hotX, hotY, p, clip, screenW, screenH);
  return out;
}

inline std::vector<uint32_t> Snapshot32(SDL_Surface* s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) out.push_back(Pixel32(s, x, y));
  return out;
}

inline KrPlacement At(double x, double y, double xs = 1.0, double ys = 1.0) {
  return KrPlacement(FixedPoint::FromDouble(x), FixedPoint::FromDouble(y),
                     FixedPoint::FromDouble(xs), FixedPoint::FromDouble(ys));
}

}  // namespace rftest

#endif
