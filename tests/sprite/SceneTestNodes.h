// Small image types for the scene tests: a block that paints a known stripe
// pattern through the draw target's blitters, and helpers to make screens and
// read pixels back.
#ifndef TVK_TESTS_SPRITE_SCENETESTNODES_H
#define TVK_TESTS_SPRITE_SCENETESTNODES_H

#include <SDL/SDL.h>
#include <stdint.h>

#include <vector>

#include "sprite/KrDrawTarget.h"
#include "sprite/KrImage.h"

// A width x height block whose even columns (counted from its left edge on
// the screen) are colour a and odd columns colour b. Its on-screen size is
// its size times the composite scale; its corner is the composite position
// rounded as pixels are.
class TestBlock : public KrImage {
 public:
  TestBlock(int width, int height, KrColor a, KrColor b)
      : w(width), h(height), even(a), odd(b) {}

  void CalcComposite(int window) override {
    KrImNode::CalcComposite(window);
    ComputeBounds(&bounds[0], window);
  }

  void ComputeBounds(KrBounds* out, int) override {
    const KrPlacement& c = composite[0];
    int x0 = c.x.ToIntRounded();
    int y0 = c.y.ToIntRounded();
    int sw = int((int64_t(w) * c.xScale.Raw()) >> 11);
    int sh = int((int64_t(h) * c.yScale.Raw()) >> 11);
    if (sw <= 0 || sh <= 0)
      *out = KrBounds();
    else
      *out = KrBounds(x0, y0, x0 + sw - 1, y0 + sh - 1);
  }

  void Draw(KrDrawTarget* target, const KrBounds& clip, int) override {
    ++drawCalls;
    if (visible[0] != 1) return;
    KrBounds r = bounds[0];
    r.DoIntersection(clip);
    if (!r.IsValid()) return;
    KrBlitter blit = target->GetBlitter(false, compositeTint[0]);
    if (!blit) return;
    std::vector<KrColor> row(r.Width());
    for (int x = r.xmin; x <= r.xmax; ++x)
      row[x - r.xmin] = ((x - bounds[0].xmin) & 1) ? odd : even;
    for (int y = r.ymin; y <= r.ymax; ++y)
      blit(target, target->PixelAddress(r.xmin, y),
           reinterpret_cast<const uint8_t*>(row.data()), 4, r.Width(),
           compositeTint[0]);
  }

  KrResource* GetResource() override { return 0; }

  bool HitTest(int x, int y, int, GlGrowArray<KrImage*>* results,
               int window) override {
    if (!hitTestable || !IsVisibleWithParents(window, false)) return false;
    if (compositeTint[0].Alpha() == 0) return false;
    if (!bounds[0].ContainsPoint(x, y)) return false;
    if (results) results->PushBack(this);
    return true;
  }

  int drawCalls = 0;

 private:
  int w, h;
  KrColor even, odd;
};

// Pixel helpers over any SDL surface of 2 or 4 bytes per pixel.
inline uint32_t RawPixel(SDL_Surface* s, int x, int y) {
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch +
                     x * s->format->BytesPerPixel;
  if (s->format->BytesPerPixel == 2) return *reinterpret_cast<const uint16_t*>(p);
  return *reinterpret_cast<const uint32_t*>(p);
}

inline void SetRawPixel(SDL_Surface* s, int x, int y, uint32_t v) {
  uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch +
               x * s->format->BytesPerPixel;
  if (s->format->BytesPerPixel == 2)
    *reinterpret_cast<uint16_t*>(p) = uint16_t(v);
  else
    *reinterpret_cast<uint32_t*>(p) = v;
}

// The colour bits of a pixel (a 32-bit copy blitter may leave the source's
// alpha byte in the unused top byte).
inline uint32_t Rgb(SDL_Surface* s, int x, int y) {
  const SDL_PixelFormat* f = s->format;
  return RawPixel(s, x, y) & (f->Rmask | f->Gmask | f->Bmask);
}

// The surface value an opaque colour is stored as.
inline uint32_t Mapped(SDL_Surface* s, const KrColor& c) {
  return SDL_MapRGB(s->format, c.red, c.green, c.blue);
}

// Every pixel of the surface, row by row.
inline std::vector<uint32_t> Snapshot(SDL_Surface* s) {
  std::vector<uint32_t> out;
  out.reserve(size_t(s->w) * s->h);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) out.push_back(RawPixel(s, x, y));
  return out;
}

// A software surface with the layout of a 16-bit (5-6-5) or 32-bit
// (8-8-8 at 16/8/0) screen.
inline SDL_Surface* MakeSoftwareSurface(int width, int height, int bits) {
  if (bits == 16)
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xF800,
                                0x07E0, 0x001F, 0);
  return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000,
                              0xFF00, 0xFF, 0);
}

#endif
