// KrDrawTarget: the description of one drawing surface (size, pitch, depth,
// channel layout) with the table of row blitters chosen once for that
// layout. Every pixel the sprite engine draws goes through it: drawing code
// asks GetBlitter for the function fitting its source and colour transform,
// then calls it once per horizontal run of pixels.
//
// Sources hand pixels to the blitters as 4 bytes (blue, green, red, alpha),
// 3 bytes (blue, green, red; on 24-bit targets in the target's own byte
// order) or 2 bytes (one 5-6-5 word); other source sizes draw nothing.
#ifndef TVK_SPRITE_KRDRAWTARGET_H
#define TVK_SPRITE_KRDRAWTARGET_H

#include <SDL/SDL.h>
#include <stdint.h>

#include "sprite/KrColor.h"
#include "sprite/KrTint.h"

class KrDrawTarget;

// Writes count target pixels from dst on, reading count source pixels of
// sourceBytesPerPixel bytes from src on.
typedef void (*KrBlitter)(const KrDrawTarget* target, uint8_t* dst,
                          const uint8_t* src, int8_t sourceBytesPerPixel,
                          int count, const KrTint& tint);

// Writes count pixels, advancing the source by step pixels after each; no
// transform.
typedef void (*KrSteppedBlitter)(const KrDrawTarget* target, uint8_t* dst,
                                 const uint8_t* src,
                                 int8_t sourceBytesPerPixel, int step,
                                 int count);

// Draw nothing; handed out where a target has no blitter to give.
void KrNullBlitter(const KrDrawTarget* target, uint8_t* dst, const uint8_t* src,
                   int8_t sourceBytesPerPixel, int count, const KrTint& tint);
void KrNullSteppedBlitter(const KrDrawTarget* target, uint8_t* dst,
                          const uint8_t* src, int8_t sourceBytesPerPixel,
                          int step, int count);

class KrDrawTarget {
 public:
  // Positions of the eight transform blitters in the table.
  enum BlitterIndex {
    kSimpleNoAlpha,
    kColorNoAlpha,
    kAlphaNoAlpha,
    kFullNoAlpha,
    kSimpleAlpha,
    kColorAlpha,
    kAlphaAlpha,
    kFullAlpha,
    kBlitterCount
  };

  // An empty target: no surface, no blitters.
  KrDrawTarget();
  // Describes a screen or other SDL surface (not owned).
  explicit KrDrawTarget(SDL_Surface* surface);
  // Frees the surface only when the target made it (InitFromMemory).
  ~KrDrawTarget();

  KrDrawTarget(const KrDrawTarget&) = delete;
  KrDrawTarget& operator=(const KrDrawTarget&) = delete;

  // Describes a new surface (for instance after a video-mode change);
  // releases an owned surface first.
  void Init(SDL_Surface* surface);

  // Wraps caller-owned 32-bit memory (bytes blue, green, red, alpha; pitch
  // width x 4) and installs the memory blitters. The caller keeps the pixel
  // memory; the target frees only its wrapping surface. False when the
  // surface could not be made (the target then has no blitters).
  bool InitFromMemory(void* pixels, int width, int height);

  // Copies size, pitch, depth, pixels pointer and channel layout from the
  // surface.
  void ReadFormat();

  // The blitter for a source with or without per-pixel alpha under tint.
  // Never null: a depth without blitters, or a tint whose flags claim
  // nothing, gets KrNullBlitter, which draws nothing, so that drawing code
  // may call the result without a test. CanBlit tells whether anything
  // would be drawn.
  KrBlitter GetBlitter(bool sourceHasAlpha, const KrTint& tint) const {
    int kind;
    if (tint.identity)
      kind = kSimpleNoAlpha;
    else if (tint.hasAlpha && tint.hasColor)
      kind = kFullNoAlpha;
    else if (tint.hasAlpha)
      kind = kAlphaNoAlpha;
    else if (tint.hasColor)
      kind = kColorNoAlpha;
    else
      return KrNullBlitter;
    const KrBlitter blitter = blitters[kind + (sourceHasAlpha ? kSimpleAlpha : 0)];
    return blitter ? blitter : KrNullBlitter;
  }
  // Table entry index (null for a depth without blitters).
  KrBlitter GetBlitterAt(int index) const {
    return index >= 0 && index < kBlitterCount ? blitters[index] : 0;
  }
  // Never null, as GetBlitter.
  KrSteppedBlitter GetSteppedBlitter() const {
    return steppedCopy ? steppedCopy : KrNullSteppedBlitter;
  }

  // True when the target has blitters for its depth.
  bool CanBlit() const { return blitters[kSimpleNoAlpha] != 0; }

  // Address of pixel (x, y); no bounds check.
  uint8_t* PixelAddress(int x, int y) const {
    return static_cast<uint8_t*>(pixels) + y * int(pitch) +
           x * int(bytesPerPixel);
  }

  SDL_Surface* Surface() const { return surface; }
  bool IsOpenGL() const { return isOpenGL != 0; }
  bool IsMemoryTarget() const { return ownsSurface != 0; }

  // Maps and stores one pixel without blending (see KrPixelReader).
  void PutPixel(int x, int y, const KrColor& color);

  int32_t width;
  int32_t height;
  uint32_t pitch;
  uint32_t bytesPerPixel;
  void* pixels;
  uint8_t isOpenGL;
  uint8_t redShift, greenShift, blueShift, alphaShift;
  uint32_t redMask, greenMask, blueMask, alphaMask;
  uint8_t redLoss, greenLoss, blueLoss;
  uint8_t redByte, greenByte, blueByte;  // channel byte positions (24-bit)
  KrBlitter blitters[kBlitterCount];
  KrSteppedBlitter steppedCopy;
  SDL_Surface* surface;
  uint8_t ownsSurface;

 private:
  void Clear();
  void ReleaseSurface();
  void InstallScreenBlitters();
  void InstallMemoryBlitters();
};

class tvkString;

// Writes KrBlitterNameText's name of blitter into *text.
void KrBlitterName(KrBlitter blitter, tvkString* text);

// Name of one of the 25 named screen blitters ("32_Alpha_NoAlpha", ...), or
// "error" for any other function (memory blitters, stepped copies, null).
// Diagnostic only.
const char* KrBlitterNameText(KrBlitter blitter);

#endif
