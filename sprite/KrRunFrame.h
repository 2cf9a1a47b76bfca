// KrRunFrame: one animation frame or font glyph stored as run-length lines.
// Only the non-transparent pixels are kept, as horizontal runs ("segments")
// per line, each with its own pixel size and alpha flag, so that drawing is
// one blitter call per visible run and hit tests and masks read the run
// table directly.
//
// A frame read from a resource file may leave its pixel body in the file
// (deferred); the body is then loaded on first use into purgeable memory and
// may be purged and loaded again at any time outside a use.
//
// In memory every frame with pixels holds one block: the line table, then the
// segment records, then the pixels. The block is built from the stored block
// image only after that image was checked against the frame's size, so a
// malformed body is refused instead of being read out of bounds.
#ifndef TVK_SPRITE_KRRUNFRAME_H
#define TVK_SPRITE_KRRUNFRAME_H

#include <stddef.h>
#include <stdint.h>

#include "foundation/FixedPoint.h"
#include "sprite/KrBounds.h"
#include "sprite/KrPlacement.h"

class KrCanvasResource;
class KrDrawTarget;
class KrPixelMask;
class KrTint;
struct tvkRWops;

// One run of pixels of a line: x values count from the frame's left edge.
struct KrRunSegment {
  enum {
    kAlphaBit = 1u << 26,     // the pixels carry alpha (4 bytes each)
    kNotOwnedBit = 1u << 27,  // the pixels belong to the frame's block
  };

  uint8_t* pixels;
  // bits 0-12 last x, 13-25 first x, 26-28 flags, 29-31 bytes per pixel.
  uint32_t packed;

  int First() const { return int((packed >> 13) & 0x1fff); }
  int Last() const { return int(packed & 0x1fff); }
  int Length() const { return Last() - First() + 1; }
  int BytesPerPixel() const { return int(packed >> 29); }
  bool HasAlpha() const { return (packed & kAlphaBit) != 0; }

  static uint32_t Pack(int first, int last, bool alpha, int bytesPerPixel) {
    return (uint32_t(last) & 0x1fff) | ((uint32_t(first) & 0x1fff) << 13) |
           (alpha ? uint32_t(kAlphaBit) : 0u) | uint32_t(kNotOwnedBit) |
           (uint32_t(bytesPerPixel) << 29);
  }
};

// One line of a frame.
struct KrRunLine {
  enum {
    kAlphaBit = 1,     // a segment of the line has alpha
    kNotOwnedBit = 2,  // the segments belong to the frame's block
  };

  uint16_t segmentCount;
  uint16_t flags;
  KrRunSegment* segments;
};

class KrRunFrame {
 public:
  enum {
    kFlagAlpha = 1,     // some segment has alpha
    kFlagLinesNotOwned = 2,
    kFlagDeferred = 4,  // the pixel body stays in the file until first use
  };
  // Largest width and height a frame with pixels may have: segment x values
  // are 13 bits wide.
  static const int kMaxSize = 8192;
  // Bytes of one line or segment record in the stored block image.
  static const int kStoredRecordSize = 8;

  // Every field 0 or null.
  KrRunFrame();
  // Does nothing: the owner calls Free (the frames of an action live in a
  // plain array).
  ~KrRunFrame() {}

  // Reads a frame record (header and, from resource-file version 2 on, the
  // body or its deferred reference). True when the header was read whole and
  // the height is above 0. complete (when given) tells whether the whole
  // record was in the stream, even when its body was refused.
  bool ReadHeader(tvkRWops* stream, bool* complete = 0);
  // Reads the body sizes and the body. False when the body cannot be read,
  // expanded or is malformed; the frame then has no pixels. The stream is
  // left after the stored bytes in every case.
  bool ReadBody(tvkRWops* stream);
  // Loads a deferred body from the resource vault's held stream.
  bool LoadDeferredBody();
  // The same from a given stream (the vault's, or a test's); the stream's
  // position is restored.
  bool LoadDeferredBodyFrom(tvkRWops* stream);

  // Inclusive screen bounds under the placement.
  KrBounds CalcBounds(const KrPlacement& placement) const;

  // Draws the frame clipped to clip (and to the target); scaled placements
  // scale while drawing. On an OpenGL target the platform's frame draw
  // draws it whole, as a quad at depth z (the drawing node's walk stamp).
  void Draw(KrDrawTarget* target, const KrPlacement& placement,
            const KrTint& tint, const KrBounds& clip, int z = 0);
  void DrawScaled(KrDrawTarget* target, const KrPlacement& placement,
                  const KrTint& tint, const KrBounds& clip);

  // Whether the pixel (x, y) relative to the hot spot is a stored pixel
  // (4-byte pixels with alpha 0 do not count).
  bool HitTest(int x, int y);

  // The frame's collision mask (built on first request and kept); null when
  // a deferred body cannot be loaded.
  KrPixelMask* BuildMask(FixedPoint xScale, FixedPoint yScale);

  // Encodes an area of a surface into frame (which is freed first). False
  // when the area holds no pixel with alpha above 0 or cannot be encoded.
  static bool CreateFromSurface(KrRunFrame* frame, KrDrawTarget* source,
                                int x, int y, int width, int height,
                                int hotX, int hotY, int deltaX, int deltaY);

  // A new canvas resource "fromSprite" (owned by the caller) holding the
  // frame unscaled, with a one-pixel transparent border when asked; the hot
  // spot's place in the frame comes back in hotX and hotY (when given).
  KrCanvasResource* ToCanvasResource(int* hotX, int* hotY, bool border);

  // A new frame (owned by the caller) holding this frame drawn at the
  // scales: the frame is put into a bitmap of its own size, that bitmap is
  // resampled (bilinear above half size, box average below) into one of the
  // scaled size, and the result encoded again with the hot spot and advance
  // scaled along. An empty frame when nothing is left at that scale.
  static KrRunFrame* CreateScaled(KrRunFrame* frame, FixedPoint xScale,
                                  FixedPoint yScale);

  // The OpenGL path's texture of this frame (null when none).
  void** TextureSlot() { return &texture; }

  // Releases the pixels, the mask and the texture and zeroes every field but
  // the flags.
  void Free();

  // The pixel body, loading a deferred one; false when there is none.
  bool EnsureBody();
  bool HasBody() const { return dataBlock != 0; }
  bool IsDeferred() const { return (flags & kFlagDeferred) != 0; }
  bool IsPurgeable() const { return purgeable != 0; }

  uint8_t Flags() const { return flags; }
  int OffsetX() const { return offsetX; }
  int OffsetY() const { return offsetY; }
  int Width() const { return width; }
  int Height() const { return height; }
  int DeltaX() const { return deltaX; }
  int DeltaY() const { return deltaY; }
  uint32_t PixelCount() const { return pixelCount; }
  uint32_t DeferredPosition() const { return deferredPosition; }
  // The line table (height entries) while the body is in memory, else null.
  // Callers that may purge memory in between must call EnsureBody again.
  const KrRunLine* Lines() const { return dataBlock ? lines : 0; }
  // The slot that receives the purgeable block (the purge clears it).
  void* DataBlock() const { return dataBlock; }

  void SetDelta(int dx, int dy) {
    deltaX = dx;
    deltaY = dy;
  }

  // Builds the in-memory block from a stored block image of size bytes.
  // False when the image does not fit the frame's size.
  bool BuildFromImage(const uint8_t* image, uint32_t size, bool asPurgeable);

 private:
  void DrawUnscaled(KrDrawTarget* target, const KrPlacement& placement,
                    const KrTint& tint, const KrBounds& clip);
  void DrawLineScaled(const KrRunLine& line, uint8_t* row,
                      const KrBounds& b, const KrBounds& c,
                      KrDrawTarget* target, const KrTint& tint,
                      uint32_t xStep);
  void ReleaseBlock();
  // *refused (when given) is set when the body's bytes were refused (and
  // reported), as opposed to memory running short.
  bool ReadBodyFrom(tvkRWops* stream, bool* complete, bool* refused = 0);

  uint8_t flags;
  KrRunLine* lines;
  int32_t offsetX;
  int32_t offsetY;
  int32_t width;
  int32_t height;
  int32_t deltaX;
  int32_t deltaY;
  KrPixelMask* mask;
  uint32_t pixelCount;
  void* dataBlock;
  uint8_t purgeable;
  uint32_t deferredPosition;
  void* texture;
};

#endif
