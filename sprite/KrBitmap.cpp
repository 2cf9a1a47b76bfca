// KrBitmap: pixel blocks and their three resampling draws.
#include "sprite/KrBitmap.h"

#include <string.h>

#include "foundation/Compression.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/StreamRead.h"
#include "platform/tvkLog.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"

namespace {

const uint32_t kOpaqueBlack = 0xff000000u;
const uint32_t kResizeFill = 0x01000000u;
const uint32_t kOne16 = 0x10000u;

// Bytes of a width x height block; 0 when the size is negative or the bytes
// do not fit in 31 bits (no block that large can be drawn or stored).
size_t BlockBytes(int width, int height) {
  // 20000 x 30000 gives 2.4e9 bytes, over 0x7fffffff, so 0 comes back. Callers treat 0 with two
  // nonzero sides as too large.
  if (width < 0 || height < 0) return 0;
  uint64_t bytes = uint64_t(width) * uint64_t(height) * 4u;
  return bytes > 0x7fffffffu ? 0 : size_t(bytes);
}

KrColor* AllocPixels(int width, int height, uint32_t fill) {
  size_t bytes = BlockBytes(width, height);
  // A 0-byte block still gets 4 bytes, so a made block is never null; the fill loop then writes
  // nothing.
  KrColor* block = static_cast<KrColor*>(MemAlloc(bytes ? bytes : 4));
  if (!block) return 0;
  KrColor colour;
  colour.FromU32(fill);
  size_t count = bytes / 4;
  for (size_t i = 0; i < count; ++i) block[i] = colour;
  return block;
}

// The parts of a 4-byte pixel, in memory order.
inline const uint8_t* BytesOf(const KrColor& c) { return reinterpret_cast<const uint8_t*>(&c); }

// A scaled draw walks the source in 16.16 fixed point: a step per target
// pixel in each direction, and the source position of the first visible
// target pixel (c's corner, within the block's bounds b). `shortenBy` is
// taken off each source extent before dividing.
struct SourceWalk {
  uint32_t xStep, yStep;
  uint32_t x0, y0;
};

inline SourceWalk StartWalk(int width, int height, const KrBounds& b, const KrBounds& c,
                            uint32_t shortenBy) {
  SourceWalk walk;
  // Drawing 100 source columns over 200 target columns gives (100 << 16) / 200 = 0x8000, half a
  // source pixel per target pixel.
  walk.xStep = ((uint32_t(width) << 16) - shortenBy) / uint32_t(b.xmax - b.xmin + 1);
  walk.yStep = ((uint32_t(height) << 16) - shortenBy) / uint32_t(b.ymax - b.ymin + 1);
  // A clip that starts 10 target pixels into the block starts the walk 10 steps in, which is 5
  // source pixels with the step above.
  walk.x0 = walk.xStep * uint32_t(c.xmin - b.xmin);
  walk.y0 = walk.yStep * uint32_t(c.ymin - b.ymin);
  return walk;
}

// Moves a source position (whole part and 16-bit fraction) on by one step.
inline void StepSource(uint32_t step, int& whole, uint32_t& fraction) {
  fraction += step;
  // A loop rather than a single carry, because a step above 0xffff (when shrinking) can pass
  // several whole pixels at once.
  while (fraction > 0xffff) {
    ++whole;
    fraction -= kOne16;
  }
}

}  // namespace

KrBitmap::KrBitmap() : flags(0), width(0), height(0), pixels(0) {
  saved[0] = stSavedCopy{0, 0, 0};
  saved[1] = stSavedCopy{0, 0, 0};
}

KrBitmap::~KrBitmap() { FreeAll(); }

void KrBitmap::FreeCopy(int slot) {
  MemFree(saved[slot].pixels);
  saved[slot] = stSavedCopy{0, 0, 0};
}

void KrBitmap::FreeAll() {
  MemFree(pixels);
  pixels = 0;
  FreeCopy(0);
  FreeCopy(1);
}

bool KrBitmap::Create(int newWidth, int newHeight, bool withAlpha) {
  if (newWidth < 0 || newHeight < 0) return false;
  // Zero sides are allowed and make an empty bitmap; only a nonzero size too large for BlockBytes
  // is refused.
  if ((newWidth && newHeight) && !BlockBytes(newWidth, newHeight)) return false;
  // Opaque black without alpha, and all-zero transparent pixels with it.
  KrColor* fresh = AllocPixels(newWidth, newHeight, withAlpha ? 0u : kOpaqueBlack);
  if (!fresh) return false;
  // The old pixels and both saved copies are freed only after the new block exists, so a failed
  // Create leaves the bitmap as it was.
  FreeAll();
  pixels = fresh;
  flags = withAlpha ? kAlphaFlag : 0;
  width = newWidth;
  height = newHeight;
  return true;
}

bool KrBitmap::Read(tvkRWops* stream) {
  // The old pixels are dropped before the header is read, so a refused header or size leaves a 0 x
  // 0 bitmap; the saved copies are kept.
  MemFree(pixels);
  pixels = 0;
  width = height = 0;
  uint32_t newFlags = 0, newWidth = 0, newHeight = 0, storedSize = 0;
  if (!StreamReadLE32(stream, &newFlags) || !StreamReadLE32(stream, &newWidth) ||
      !StreamReadLE32(stream, &newHeight) || !StreamReadLE32(stream, &storedSize)) {
    tvkLog(TVK_LOG_WARNING, "BITMAP", "bitmap refused: its header is cut off");
    return false;
  }
  // The size is bounded before anything is allocated: no block of the game
  // data expands beyond Compression's limit.
  uint64_t fullSize = uint64_t(newWidth) * uint64_t(newHeight) * 4u;
  // Each side must fit in int32_t, because width and height are stored signed.
  if (newWidth > 0x7fffffffu || newHeight > 0x7fffffffu || fullSize > Compression::MaxExpandedSize()) {
    tvkLog(TVK_LOG_WARNING, "BITMAP", "%u x %u bitmap refused: too large", newWidth, newHeight);
    return false;
  }
  int64_t left = StreamBytesLeft(stream);
  // storedSize may be smaller than the pixels (compressed), but never more than the stream still
  // holds.
  if ((left >= 0 && int64_t(storedSize) > left) ||
      (left < 0 && storedSize > Compression::MaxExpandedSize())) {
    tvkLog(TVK_LOG_WARNING, "BITMAP", "%u x %u bitmap refused: %u stored bytes, %lld left", newWidth,
           newHeight, storedSize, static_cast<long long>(left));
    return false;
  }

  flags = newFlags;
  width = int32_t(newWidth);
  height = int32_t(newHeight);
  pixels = AllocPixels(width, height, 0);
  if (!pixels) {
    width = height = 0;
    return false;
  }
  unsigned char* stored = static_cast<unsigned char*>(MemAlloc(storedSize ? storedSize : 1));
  if (!stored) return false;
  bool ok = storedSize == 0 || StreamReadExact(stream, stored, int(storedSize), 1);
  if (ok) {
    // A 10 x 10 block stored in 400 bytes is copied as is, while 150 stored bytes go through
    // Decompress into the 400.
    if (storedSize == fullSize) {
      // A block as large as its pixels is stored raw.
      if (fullSize) memcpy(pixels, stored, size_t(fullSize));
    } else {
      Compression compression;
      ok = compression.Decompress(stored, storedSize, reinterpret_cast<unsigned char*>(pixels),
                                  uint32_t(fullSize), true);
    }
  }
  MemFree(stored);
  if (!ok) {
    tvkLog(TVK_LOG_WARNING, "BITMAP", "%d x %d bitmap refused: its %u stored bytes do not expand",
           width, height, storedSize);
    // A block that fails to expand is left all zero at its header's size rather than half written.
    memset(pixels, 0, size_t(fullSize));
  }
  return ok;
}

void KrBitmap::Resize(int newWidth, int newHeight) {
  // Sides under kMinResize, or too large, leave the bitmap unchanged.
  if (newWidth < kMinResize || newHeight < kMinResize) return;
  if (!BlockBytes(newWidth, newHeight)) return;
  KrColor* fresh = AllocPixels(newWidth, newHeight, kResizeFill);
  if (!fresh) return;
  int keepWidth = width < newWidth ? width : newWidth;
  int keepHeight = height < newHeight ? height : newHeight;
  // Rows are copied one by one because the two blocks have different strides. Growing from 10 x 10
  // to 20 x 15 keeps the 10 x 10 corner, and the rest keeps kResizeFill.
  for (int y = 0; y < keepHeight && pixels; ++y) {
    memcpy(fresh + size_t(y) * newWidth, pixels + size_t(y) * width, size_t(keepWidth) * 4);
  }
  MemFree(pixels);
  pixels = fresh;
  width = newWidth;
  height = newHeight;
}

void KrBitmap::SaveCopy(int slot) {
  // Only slots 0 and 1 exist, and a new copy replaces whatever the slot held.
  if (slot < 0 || slot > 1 || !pixels) return;
  FreeCopy(slot);
  size_t bytes = BlockBytes(width, height);
  KrColor* copy = static_cast<KrColor*>(MemAlloc(bytes ? bytes : 4));
  if (!copy) return;
  if (bytes) memcpy(copy, pixels, bytes);
  saved[slot] = stSavedCopy{copy, width, height};
}

void KrBitmap::RestoreCopy(int slot) {
  if (slot < 0 || slot > 1 || !saved[slot].pixels) return;
  const stSavedCopy& copy = saved[slot];
  // A resize since the copy was taken changed the size: only the part both
  // sizes share goes back.
  int keepWidth = copy.width < width ? copy.width : width;
  int keepHeight = copy.height < height ? copy.height : height;
  // A 100 x 80 copy restored into a 60 x 120 bitmap writes the top-left 60 x 80; the other pixels
  // keep their current values.
  for (int y = 0; y < keepHeight && pixels; ++y) {
    memcpy(pixels + size_t(y) * width, copy.pixels + size_t(y) * copy.width,
           size_t(keepWidth) * 4);
  }
  // A copy is restored once: the slot is emptied afterwards, so HasCopy then answers false.
  FreeCopy(slot);
}

bool KrBitmap::HasCopy(int slot) const { return slot >= 0 && slot <= 1 && saved[slot].pixels; }

KrBounds KrBitmap::CalcBounds(const KrPlacement& p) const {
  KrBounds b;
  b.xmin = p.x.ToIntRounded();
  b.ymin = p.y.ToIntRounded();
  // Bounds are inclusive: at x 10 with xScale 2 and width 16, the block covers 10 to 41.
  b.xmax = (p.x + p.xScale * width).ToIntRounded() - 1;
  b.ymax = (p.y + p.yScale * height).ToIntRounded() - 1;
  return b;
}

bool KrBitmap::Visible(const KrDrawTarget* target, const KrPlacement& placement,
                       const KrBounds& clip, KrBounds* bounds, KrBounds* visible) const {
  // bounds gets the full placed rectangle and visible the part inside both clip and the target.
  // The draw routines walk the source from bounds but write only within visible.
  if (!pixels || width <= 0 || height <= 0 || !target->pixels) return false;
  *bounds = CalcBounds(placement);
  if (!bounds->IsValid()) return false;
  *visible = *bounds;
  visible->DoIntersection(clip);
  // Never past the target's own pixels, whatever clip says.
  visible->DoIntersection(KrBounds(0, 0, target->width - 1, target->height - 1));
  return visible->IsValid();
}

void KrBitmap::Draw(KrDrawTarget* target, const KrPlacement& placement, const KrTint& tint,
                    const KrBounds& clip, int quality) const {
  if (!target || target->IsOpenGL()) return;
  // Without an explicit quality, bilinear serves any placement where either scale exceeds one
  // half, and box averaging serves those where both are at most one half. So 0.75 x 0.75 is
  // bilinear, and 0.4 x 0.5 is box-averaged.
  if (!placement.IsScaled()) {
    DrawUnscaled(target, placement, tint, clip);
  } else if (quality == kQualityNearest) {
    DrawNearest(target, placement, tint, clip);
  } else if (quality == kQualityBilinear) {
    DrawBilinear(target, placement, tint, clip);
  } else if (placement.xScale.Raw() > FixedPoint::kOne / 2 ||
             placement.yScale.Raw() > FixedPoint::kOne / 2) {
    DrawBilinear(target, placement, tint, clip);
  } else {
    DrawBoxAverage(target, placement, tint, clip);
  }
}

void KrBitmap::DrawUnscaled(KrDrawTarget* target, const KrPlacement& placement,
                            const KrTint& tint, const KrBounds& clip) const {
  // Drawn at scale 1 whatever scale the placement carries: bounds from a
  // larger scale would walk the rows past the pixels.
  const KrPlacement unscaled(placement.x, placement.y, FixedPoint(1), FixedPoint(1));
  KrBounds b, c;
  if (!Visible(target, unscaled, clip, &b, &c)) return;
  KrBlitter blit = target->GetBlitter(HasAlpha(), tint);
  // The bounds of an unscaled block are width x height: every source
  // position below lies inside the block.
  int count = c.xmax - c.xmin + 1;
  for (int y = c.ymin; y <= c.ymax; ++y) {
    const KrColor* source = pixels + size_t(y - b.ymin) * width + (c.xmin - b.xmin);
    blit(target, target->PixelAddress(c.xmin, y), reinterpret_cast<const uint8_t*>(source), 4,
         count, tint);
  }
}

void KrBitmap::DrawNearest(KrDrawTarget* target, const KrPlacement& placement,
                           const KrTint& tint, const KrBounds& clip) const {
  KrBounds b, c;
  if (!Visible(target, placement, clip, &b, &c)) return;
  KrBlitter blit = target->GetBlitter(HasAlpha(), tint);
  SourceWalk walk = StartWalk(width, height, b, c, 0);
  int sy = int(walk.y0 >> 16);
  uint32_t fy = walk.y0 & 0xffff;
  for (int y = c.ymin; y <= c.ymax; ++y) {
    // Rounding in the walk can reach one past the last row or column; the clamp keeps the read
    // inside the block.
    int row = sy < height ? sy : height - 1;
    int sx = int(walk.x0 >> 16);
    uint32_t fx = walk.x0 & 0xffff;
    for (int x = c.xmin; x <= c.xmax; ++x) {
      int column = sx < width ? sx : width - 1;
      blit(target, target->PixelAddress(x, y),
           BytesOf(pixels[size_t(row) * width + column]), 4, 1, tint);
      StepSource(walk.xStep, sx, fx);
    }
    StepSource(walk.yStep, sy, fy);
  }
}

void KrBitmap::DrawBilinear(KrDrawTarget* target, const KrPlacement& placement,
                            const KrTint& tint, const KrBounds& clip) const {
  KrBounds b, c;
  if (!Visible(target, placement, clip, &b, &c)) return;
  KrBlitter blit = target->GetBlitter(HasAlpha(), tint);
  // One step less in each direction keeps the samples within the last
  // column and row.
  SourceWalk walk = StartWalk(width, height, b, c, kOne16);
  int sy = int(walk.y0 >> 16);
  uint32_t fy = walk.y0 & 0xffff;
  for (int y = c.ymin; y <= c.ymax; ++y) {
    int top = sy < height ? sy : height - 1;
    // On the last row or column the neighbour is the pixel itself, so edges blend only with pixels
    // inside the block.
    int bottom = top + 1 < height ? top + 1 : top;
    const KrColor* topRow = pixels + size_t(top) * width;
    const KrColor* bottomRow = pixels + size_t(bottom) * width;
    int sx = int(walk.x0 >> 16);
    uint32_t fx = walk.x0 & 0xffff;
    for (int x = c.xmin; x <= c.xmax; ++x) {
      int left = sx < width ? sx : width - 1;
      int right = left + 1 < width ? left + 1 : left;
      const uint8_t* tl = BytesOf(topRow[left]);
      const uint8_t* tr = BytesOf(topRow[right]);
      const uint8_t* bl = BytesOf(bottomRow[left]);
      const uint8_t* br = BytesOf(bottomRow[right]);
      KrColor out;
      uint8_t* o = reinterpret_cast<uint8_t*>(&out);
      for (int i = 0; i < 4; ++i) {
        // Each byte is mixed across by fx, then down by fy. At fx = 0x8000 and fy = 0, the result
        // is about the average of the two upper bytes.
        uint32_t upper = ((fx * tr[i]) >> 16) + (((kOne16 - fx) * tl[i]) >> 16);
        uint32_t lower = ((fx * br[i]) >> 16) + (((kOne16 - fx) * bl[i]) >> 16);
        o[i] = uint8_t(((fy * lower) >> 16) + ((upper * (kOne16 - fy)) >> 16));
      }
      blit(target, target->PixelAddress(x, y), o, 4, 1, tint);
      StepSource(walk.xStep, sx, fx);
    }
    StepSource(walk.yStep, sy, fy);
  }
}

void KrBitmap::DrawBoxAverage(KrDrawTarget* target, const KrPlacement& placement,
                              const KrTint& tint, const KrBounds& clip) const {
  KrBounds b, c;
  if (!Visible(target, placement, clip, &b, &c)) return;
  KrBlitter blit = target->GetBlitter(HasAlpha(), tint);
  SourceWalk walk = StartWalk(width, height, b, c, 0);
  int sy = int(walk.y0 >> 16);
  uint32_t fy = walk.y0 & 0xffff;
  for (int y = c.ymin; y <= c.ymax; ++y) {
    // The step is added first, so the whole part of the sum is the number of source rows this
    // target row covers: 4 at a quarter scale.
    fy += walk.yStep;
    int rows = int(fy >> 16);
    // Clipped at the block's bottom, so the last target row reads no further than the last source
    // row.
    if (sy + rows > height) rows = height - sy;
    if (rows < 0) rows = 0;
    int sx = int(walk.x0 >> 16);
    uint32_t fx = walk.x0 & 0xffff;
    for (int x = c.xmin; x <= c.xmax; ++x) {
      fx += walk.xStep;
      int columns = int(fx >> 16);
      if (sx + columns > width) columns = width - sx;
      if (columns < 0) columns = 0;
      uint32_t sum[4] = {0, 0, 0, 0};
      uint32_t counted = 0;
      for (int r = 0; r < rows; ++r) {
        const KrColor* row = pixels + size_t(sy + r) * width + sx;
        for (int k = 0; k < columns; ++k) {
          // Pixels with alpha 0 are left out of both sum and count; if every covered pixel has
          // alpha 0, the output is all zero.
          if (row[k].alpha == 0) continue;
          const uint8_t* p = BytesOf(row[k]);
          for (int i = 0; i < 4; ++i) sum[i] += p[i];
          ++counted;
        }
      }
      KrColor out;
      uint8_t* o = reinterpret_cast<uint8_t*>(&out);
      for (int i = 0; i < 4; ++i) o[i] = counted ? uint8_t(sum[i] / counted) : 0;
      blit(target, target->PixelAddress(x, y), o, 4, 1, tint);
      // The source moves by the same whole part that set the span, and only the fraction carries
      // over to the next pixel.
      sx += int(fx >> 16);
      fx &= 0xffff;
    }
    sy += int(fy >> 16);
    fy &= 0xffff;
  }
}
