/*
 * Decodes, holds and draws run-length sprite frames: each frame line is a list of segments, each a
 * column range with its own pixel size and alpha flag. ReadHeader reads a frame record from a
 * resource stream. It either builds the body at once or, for a deferred frame, keeps the body's
 * file position so that EnsureBody can read it from the vault's held stream at the first draw, hit
 * test or mask. Every stored image passes MeasureImage before BuildFromImage copies it into one
 * block of lines, segments and pixels. Draws go to the graphics hooks for OpenGL targets and
 * otherwise through the target's blitters, whole, clipped or scaled; CreateFromSurface and
 * CreateScaled build frames back from pixels.
 */
#include "sprite/KrRunFrame.h"

#include <limits.h>
#include <string.h>

#include <vector>

#include "foundation/Compression.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/PurgeableLock.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "sprite/GraphicsHooks.h"
#include "sprite/KrBitmap.h"
#include "sprite/KrBlitters.h"
#include "sprite/KrBlittersAvx512.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrPixelReader.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"
#include "sprite/KrTint.h"
#include "platform/tvkLog.h"

namespace {

// Stored images are little-endian; these helpers read and append 16- and 32-bit values byte by
// byte, so neither the host's byte order nor the alignment of p matters.
uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
         (uint32_t(p[3]) << 24);
}

void PutLE16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}

void PutLE32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// Stored values are 32-bit and the arithmetic on them wraps as they do.
int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// The stream a deferred body is read from: the running engine's vault's held stream, null when
// there is no engine, no vault or no indexed file held.
tvkRWops* HeldVaultStream() {
  KrStage* engine = KrStage::Engine();
  KrResourceVault* vault = engine ? engine->Vault() : 0;
  return vault ? vault->HeldStream() : 0;
}

// Bounds are inclusive, so a 640 x 480 target gives (0, 0) to (639, 479).
KrBounds TargetRect(const KrDrawTarget* target) {
  return KrBounds(0, 0, target->width - 1, target->height - 1);
}

// What a stored block image holds, once checked against the frame.
struct ImageLayout {
  // Total segment records over all lines, and the summed bytes of their pixels (each segment's
  // length times its bytes per pixel).
  uint32_t segments;
  uint32_t pixelBytes;
};

// Walks the line and segment records of a block image of size bytes and
// checks every count, x range and pixel size against the frame, so that the
// builder below never reads or writes outside the image or the frame.
bool MeasureImage(const uint8_t* image, uint32_t size, int width, int height,
                  ImageLayout* out) {
  if (width <= 0 || height <= 0 || width > KrRunFrame::kMaxSize ||
      height > KrRunFrame::kMaxSize)
    return false;
  // Sums are kept in 64 bits: up to kMaxSize lines, each with a 16-bit segment count, times the
  // record size can pass 32 bits, and a wrapped total would slip through the size checks.
  const uint64_t lineBytes = uint64_t(height) * KrRunFrame::kStoredRecordSize;
  if (lineBytes > size) return false;
  uint64_t segments = 0;
  // The layout is one record per line whose first two bytes are its segment count, then all
  // segment records in line order, then all pixel bytes in segment order.
  for (int y = 0; y < height; ++y)
    segments += GetLE16(image + y * KrRunFrame::kStoredRecordSize);
  const uint64_t segmentEnd =
      lineBytes + segments * KrRunFrame::kStoredRecordSize;
  if (segmentEnd > size) return false;
  uint64_t pixelBytes = 0;
  const uint8_t* record = image + lineBytes;
  // Each segment's packed word sits at bytes 4 to 7 of its record.
  for (uint64_t s = 0; s < segments; ++s, record += 8) {
    KrRunSegment segment;
    segment.packed = GetLE32(record + 4);
    const int bytesPerPixel = segment.BytesPerPixel();
    // Only 2, 3 and 4 bytes per pixel can be drawn; any other value in the top three bits refuses
    // the image.
    if (bytesPerPixel < 2 || bytesPerPixel > 4) return false;
    // Requires first <= last < width, so a draw of a whole segment never writes past the frame's
    // right edge.
    if (segment.First() > segment.Last() || segment.Last() >= width)
      return false;
    pixelBytes += uint64_t(segment.Length()) * uint64_t(bytesPerPixel);
  }
  // The pixel bytes only need to fit; any bytes after them are ignored.
  if (segmentEnd + pixelBytes > size) return false;
  out->segments = uint32_t(segments);
  out->pixelBytes = uint32_t(pixelBytes);
  return true;
}

// The lines of an unclipped draw (every segment whole), where they go and
// the blitters they take.
struct WholeLines {
  const KrRunLine* line;
  const KrRunLine* end;
  uint8_t* lineStart;  // target address of the frame's column 0 on line
  int64_t pitch;
  int bytesPerPixel;
  KrBlitter opaqueBlit;
  KrBlitter alphaBlit;
  KrDrawTarget* target;
  const KrTint* tint;
};

// Takes no segment: every one goes to its blitter.
struct BlitEverySegment {
  // Takes is false for every packed word, so DrawWholeLines sends each segment to a blitter and
  // the call operator never runs.
  bool Takes(uint32_t) const { return false; }
  void operator()(uint8_t*, const uint8_t*, int) const {}
};

// Draws every segment of the lines whole: those the writer takes by the
// writer, the rest by the blitter for their alpha flag. One loop over all
// lines, so that a frame costs no call per line.
template <class Writer>
inline __attribute__((always_inline)) void DrawWholeLines(const WholeLines& w,
                                                          const Writer& write) {
  uint8_t* lineStart = w.lineStart;
  for (const KrRunLine* line = w.line; line < w.end; ++line, lineStart += w.pitch) {
    const KrRunSegment* segment = line->segments;
    const KrRunSegment* const end = segment + line->segmentCount;
    for (; segment < end; ++segment) {
      const uint32_t packed = segment->packed;
      // Packed word: last column in bits 0-12, first column in bits 13-25, bytes per pixel in bits
      // 29-31. First 3 and last 7 give a count of 5 and a destination 3 pixels right of lineStart.
      const int first = int((packed >> 13) & 0x1fff);
      const int count = int(packed & 0x1fff) - first + 1;
      uint8_t* const dst = lineStart + first * w.bytesPerPixel;
      if (write.Takes(packed)) {
        write(dst, segment->pixels, count);
        continue;
      }
      const KrBlitter blit = (packed & KrRunSegment::kAlphaBit) ? w.alphaBlit : w.opaqueBlit;
      blit(w.target, dst, segment->pixels, int8_t(packed >> 29), count, *w.tint);
    }
  }
}

#if defined(TVK_HAVE_SSSE3_PATHS)
// Opaque 3-byte segments onto 32-bit words red 16, green 8, blue 0, as the
// target's simple blitter writes them at its level; expanding them here
// saves a call per run, which short runs feel.
struct OpaqueThreeByteSegments {
  // Takes a segment only when its alpha bit is clear and its top three bits say 3 bytes per pixel,
  // that is an opaque 24-bit run.
  bool Takes(uint32_t packed) const {
    return (packed & (KrRunSegment::kAlphaBit | (7u << 29))) == (3u << 29);
  }
};
struct ExpandBySsse3 : OpaqueThreeByteSegments {
  TVK_SSSE3 void operator()(uint8_t* dst, const uint8_t* src, int count) const {
    kr_simd::Expand3RowSsse3(dst, src, count, 0);
  }
};
struct ExpandByAvx512 : OpaqueThreeByteSegments {
  TVK_AVX512 void operator()(uint8_t* dst, const uint8_t* src, int count) const {
    kr_simd::Expand3Avx512(dst, src, count, 0);
  }
};

// These carry the SSSE3 or AVX-512 target attribute and flatten the template, so the expansion is
// inlined into a loop compiled for that instruction set.
TVK_SSSE3 __attribute__((flatten)) void DrawWholeLinesSsse3(const WholeLines& w) {
  DrawWholeLines(w, ExpandBySsse3());
}
TVK_AVX512 __attribute__((flatten)) void DrawWholeLinesAvx512(const WholeLines& w) {
  DrawWholeLines(w, ExpandByAvx512());
}
#endif

// Picks the loop for the target's opaque blitter.
void DrawWholeLinesFor(const WholeLines& w) {
#if defined(TVK_HAVE_SSSE3_PATHS)
  // KrThreeByteExpansionLevel reports which expansion the opaque blitter itself uses. Any other
  // level, or a build without these paths, falls to the loop that calls the blitter for every
  // segment.
  switch (KrThreeByteExpansionLevel(w.opaqueBlit)) {
    case kSimdAvx512:
      DrawWholeLinesAvx512(w);
      return;
    case kSimdSsse3:
      DrawWholeLinesSsse3(w);
      return;
    default:
      break;
  }
#endif
  DrawWholeLines(w, BlitEverySegment());
}

}  // namespace

KrRunFrame::KrRunFrame()
    : flags(0),
      lines(0),
      offsetX(0),
      offsetY(0),
      width(0),
      height(0),
      deltaX(0),
      deltaY(0),
      mask(0),
      pixelCount(0),
      dataBlock(0),
      purgeable(0),
      deferredPosition(0),
      texture(0) {}

// Frees the block with the allocator that made it, purgeable or plain, then clears the line
// pointer into it and the purgeable flag. The mask, sizes and deferred position are kept.
void KrRunFrame::ReleaseBlock() {
  if (dataBlock) {
    if (purgeable)
      FreePurgeable(dataBlock);
    else
      MemFree(dataBlock);
  }
  dataBlock = 0;
  lines = 0;
  purgeable = 0;
}

// complete may be null. It ends true once the frame's record has been passed whole (header, plus a
// body read or stepped over), so the caller can read the next record. Any earlier body is released
// and the deferred position cleared first.
bool KrRunFrame::ReadHeader(tvkRWops* stream, bool* complete) {
  bool ignored;
  if (!complete) complete = &ignored;
  *complete = false;
  ReleaseBlock();
  deferredPosition = 0;
  if (!stream) return false;
  // The layout follows the resource-file version in force. Before version 2 the flags take 16 bits
  // (only the low byte is kept) and no body follows the header, so the frame gets no block here.
  const uint32_t version = GetResourceFileVersion();
  bool whole;
  if (version < 2) {
    uint16_t wideFlags = 0;
    whole = StreamReadLE16(stream, &wideFlags);
    flags = uint8_t(wideFlags);
  } else {
    uint8_t narrowFlags = 0;
    whole = StreamReadExact(stream, &narrowFlags, 1, 1);
    flags = narrowFlags;
  }
  // Six 32-bit values: offset x, offset y, width, height, delta x, delta y. The loop stops at the
  // first short read, so the rest stay zero.
  uint32_t values[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6 && whole; ++i)
    whole = StreamReadLE32(stream, &values[i]);
  offsetX = int32_t(values[0]);
  offsetY = int32_t(values[1]);
  width = int32_t(values[2]);
  height = int32_t(values[3]);
  deltaX = int32_t(values[4]);
  deltaY = int32_t(values[5]);
  if (!whole) {
    tvkLog(TVK_LOG_WARNING, "FRAME", "frame header refused: cut off by the end of the record");
    return false;
  }
  if (version < 2) {
    *complete = true;
    // A frame whose height is not positive is read whole but reported false.
    return height > 0;
  }

  // A deferred body stays in the file. The kept position is that of its two sizes, so
  // ReadBodyFrom, started there, reads them again.
  if (flags & kFlagDeferred) {
    const int position = tvkRWtell(stream);
    uint32_t size = 0, stored = 0;
    if (!StreamReadLE32(stream, &size) || !StreamReadLE32(stream, &stored)) {
      tvkLog(TVK_LOG_WARNING, "FRAME", "deferred %d x %d frame refused: its body sizes are cut off",
             width, height);
      return false;
    }
    // A size of 0 means no body: nothing follows and deferredPosition stays 0, so EnsureBody never
    // finds pixels for this frame.
    if (size != 0) {
      // The body stays in the file: remember where, and step over it.
      if (position > 0) deferredPosition = uint32_t(position);
      const int64_t left = StreamBytesLeft(stream);
      // A stored size beyond the end of the stream, or above INT_MAX (the seek takes an int),
      // refuses the frame. The stream is moved to its end because the next record's start cannot
      // be reached.
      if ((left >= 0 && int64_t(stored) > left) || stored > uint32_t(INT_MAX)) {
        tvkLog(TVK_LOG_WARNING, "FRAME",
               "deferred %d x %d frame refused: %u stored bytes do not fit the file", width, height,
               stored);
        deferredPosition = 0;
        tvkRWseek(stream, 0, SEEK_END);
        return false;
      }
      tvkRWseek(stream, int(stored), SEEK_CUR);
    }
    *complete = true;
    return height > 0;
  }
  // A body read here has no file position (deferredPosition was cleared above), so BuildFromImage
  // puts it in plain memory.
  const bool bodyOk = ReadBodyFrom(stream, complete);
  return bodyOk && height > 0;
}

bool KrRunFrame::ReadBody(tvkRWops* stream) {
  bool complete;
  return ReadBodyFrom(stream, &complete);
}

// Body layout: expanded size, stored size, then the stored bytes, raw when the two sizes are equal
// and a compressed block otherwise. refused (may be null) is set when these bytes can never yield
// a body; it stays false when only an allocation failed.
bool KrRunFrame::ReadBodyFrom(tvkRWops* stream, bool* complete, bool* refused) {
  *complete = false;
  bool ignored;
  if (!refused) refused = &ignored;
  *refused = false;
  uint32_t size = 0, stored = 0;
  if (!stream) return false;
  if (!StreamReadLE32(stream, &size) || !StreamReadLE32(stream, &stored)) {
    tvkLog(TVK_LOG_WARNING, "FRAME", "%d x %d frame body refused: its sizes are cut off", width,
           height);
    *refused = true;
    return false;
  }
  // An expanded size of 0 is a frame without pixels and counts as success.
  if (size == 0) {
    *complete = true;
    return true;
  }
  const int bodyStart = tvkRWtell(stream);
  const int64_t left = StreamBytesLeft(stream);
  // A negative StreamBytesLeft means the length is unknown, and the check is skipped.
  if (left >= 0 && int64_t(stored) > left) {
    tvkLog(TVK_LOG_WARNING, "FRAME", "%d x %d frame body refused: %u stored bytes, %lld left",
           width, height, stored, static_cast<long long>(left));
    *refused = true;
    tvkRWseek(stream, 0, SEEK_END);
    return false;
  }
  *complete = true;
  const char* why = 0;
  bool ok = false;
  // Expanded sizes above what Compression allows, and an empty stored body with a non-zero size,
  // are refused before any allocation.
  if (size > Compression::MaxExpandedSize() || stored == 0) {
    why = "its sizes are out of range";
  } else if (uint8_t* image = static_cast<uint8_t*>(MemAlloc(size))) {
    ImageLayout layout;
    // Equal sizes mean the bytes are stored raw. For example, size 4000 with 1200 stored is
    // expanded from 1200 bytes into the 4000-byte image.
    if (stored == size ? !StreamReadExact(stream, image, int(size), 1)
                       : !Compression().ReadBlock(stream, stored, image, size)) {
      why = "its block does not expand";
    } else if (!MeasureImage(image, size, width, height, &layout)) {
      why = "its lines do not fit the frame";
    } else {
      // Only the allocation can fail now: no refusal, the body may load
      // later.
      ok = BuildFromImage(image, size, deferredPosition != 0);
    }
    MemFree(image);
  }
  if (why) {
    tvkLog(TVK_LOG_WARNING, "FRAME", "%d x %d frame body of %u bytes (%u stored) refused: %s", width,
           height, size, stored, why);
    *refused = true;
  }
  // Whatever happened inside, the next record starts after the stored bytes.
  const int64_t next = int64_t(bodyStart) + stored;
  // A failed tell, or a next position beyond INT_MAX, cannot be sought to, so the stream goes to
  // its end instead.
  if (bodyStart < 0 || next > INT_MAX)
    tvkRWseek(stream, 0, SEEK_END);
  else
    tvkRWseek(stream, int(next), SEEK_SET);
  return ok;
}

// Builds one block holding an array of height KrRunLine, then every KrRunSegment, then the pixels,
// so ReleaseBlock frees the whole body in one call. MeasureImage runs again here because
// CreateFromSurface calls this directly.
bool KrRunFrame::BuildFromImage(const uint8_t* image, uint32_t size,
                                bool asPurgeable) {
  ReleaseBlock();
  ImageLayout layout;
  if (!image || !MeasureImage(image, size, width, height, &layout))
    return false;
  const size_t lineBytes = size_t(height) * sizeof(KrRunLine);
  const size_t segmentBytes = size_t(layout.segments) * sizeof(KrRunSegment);
  const size_t total = lineBytes + segmentBytes + layout.pixelBytes;
  // Purgeable memory is used when the body can be read again from the file. The block is left
  // unlocked at the end and locked by PurgeableLock around each use in this file.
  if (asPurgeable) {
    AllocPurgeable(&dataBlock, total);
    purgeable = 1;
  } else {
    dataBlock = MemAlloc(total);
    purgeable = 0;
  }
  // On failure the frame has no block, and lines stays null from ReleaseBlock.
  if (!dataBlock) {
    purgeable = 0;
    return false;
  }
  uint8_t* block = static_cast<uint8_t*>(dataBlock);
  lines = reinterpret_cast<KrRunLine*>(block);
  KrRunSegment* segment = reinterpret_cast<KrRunSegment*>(block + lineBytes);
  uint8_t* pixels = block + lineBytes + segmentBytes;
  const uint8_t* storedSegment =
      image + size_t(height) * kStoredRecordSize;
  const uint8_t* storedPixels =
      storedSegment + size_t(layout.segments) * kStoredRecordSize;
  for (int y = 0; y < height; ++y) {
    const uint8_t* storedLine = image + size_t(y) * kStoredRecordSize;
    KrRunLine& line = lines[y];
    line.segmentCount = GetLE16(storedLine);
    // Only the stored alpha bit of the line flags is kept, plus the not-owned bit: the line's
    // segments point into the frame's block rather than owning memory.
    line.flags = uint16_t((GetLE16(storedLine + 2) & KrRunLine::kAlphaBit) |
                          KrRunLine::kNotOwnedBit);
    line.segments = segment;
    for (int s = 0; s < line.segmentCount; ++s) {
      const uint32_t packed = GetLE32(storedSegment + 4);
      // Bits 26-28 are cleared except the alpha bit, and the not-owned bit is set. First, last and
      // bytes per pixel pass through unchanged.
      segment->packed = (packed & ~uint32_t(7u << 26)) |
                        (packed & KrRunSegment::kAlphaBit) |
                        KrRunSegment::kNotOwnedBit;
      segment->pixels = pixels;
      const size_t bytes =
          size_t(segment->Length()) * size_t(segment->BytesPerPixel());
      memcpy(pixels, storedPixels, bytes);
      pixels += bytes;
      storedPixels += bytes;
      storedSegment += kStoredRecordSize;
      ++segment;
    }
  }
  if (purgeable) UnlockPurgeable(dataBlock);
  return true;
}

// Reads from the vault's held stream, so this is false whenever no indexed file is held.
bool KrRunFrame::LoadDeferredBody() {
  return LoadDeferredBodyFrom(HeldVaultStream());
}

bool KrRunFrame::LoadDeferredBodyFrom(tvkRWops* stream) {
  if (!deferredPosition || !stream) return false;
  // The stream position is saved and restored around the read, so a body loaded while another
  // reader uses the vault's stream leaves that reader where it was.
  const int saved = tvkRWtell(stream);
  bool complete = false;
  // A failed seek counts as a refusal, since the file will not change.
  bool refused = tvkRWseek(stream, int(deferredPosition), SEEK_SET) < 0;
  if (refused) {
    tvkLog(TVK_LOG_WARNING, "FRAME", "deferred body at %u refused: outside the file",
           deferredPosition);
  }
  const bool ok = !refused && ReadBodyFrom(stream, &complete, &refused);
  if (saved >= 0) tvkRWseek(stream, saved, SEEK_SET);
  // The file does not change: a body refused once is not read (and
  // reported) again at every draw. A body that could not be allocated may
  // load later.
  if (refused) deferredPosition = 0;
  return ok && dataBlock != 0;
}

// A frame that is not deferred never gets a body later; without a block it has no pixels to draw,
// test or mask.
bool KrRunFrame::EnsureBody() {
  if (dataBlock) return true;
  if (flags & kFlagDeferred) return LoadDeferredBody();
  return false;
}

// Without scaling, the rounded placement is added to the offset and the bounds span exactly width
// by height. Offset -4 at x 10.4 with width 8 gives columns 6 to 13; sums are wrapped to 32 bits
// as the stored values are.
KrBounds KrRunFrame::CalcBounds(const KrPlacement& p) const {
  KrBounds b;
  if (p.xScale == 1 && p.yScale == 1) {
    b.xmin = Wrap32(int64_t(offsetX) + p.x.ToIntRounded());
    b.ymin = Wrap32(int64_t(offsetY) + p.y.ToIntRounded());
    b.xmax = Wrap32(int64_t(b.xmin) + width - 1);
    b.ymax = Wrap32(int64_t(b.ymin) + height - 1);
    return b;
  }
  // With scaling, both edges are rounded separately. For x 10, scale 2, offset -4 and width 8,
  // left is 2 and the right column is round(2 + 16) - 1 = 17, which makes 16 columns.
  const FixedPoint left = p.x + p.xScale * offsetX;
  const FixedPoint top = p.y + p.yScale * offsetY;
  b.xmin = left.ToIntRounded();
  b.ymin = top.ToIntRounded();
  b.xmax = Wrap32(int64_t((left + p.xScale * width).ToIntRounded()) - 1);
  b.ymax = Wrap32(int64_t((top + p.yScale * height).ToIntRounded()) - 1);
  return b;
}

// OpenGL targets draw through the graphics hooks, which are the only users of z. Software targets
// take DrawScaled for scaled placements and DrawUnscaled otherwise.
void KrRunFrame::Draw(KrDrawTarget* target, const KrPlacement& placement,
                      const KrTint& tint, const KrBounds& clip, int z) {
  if (!target) return;
  if (target->IsOpenGL()) {
    CurrentGraphicsHooks().DrawFrame(placement, this, tint, z);
    return;
  }
  if (placement.IsScaled() && !target->IsOpenGL())
    DrawScaled(target, placement, tint, clip);
  else
    DrawUnscaled(target, placement, tint, clip);
}

void KrRunFrame::DrawUnscaled(KrDrawTarget* target,
                              const KrPlacement& placement,
                              const KrTint& tint, const KrBounds& clip) {
  const KrBounds b = CalcBounds(placement);
  KrBounds c = b;
  c.DoIntersection(clip);
  c.DoIntersection(TargetRect(target));
  if (!c.IsValid() || !target->pixels) return;
  // Bounds that wrapped around do not describe the frame: draw nothing.
  const int64_t firstLine = int64_t(c.ymin) - b.ymin;
  const int64_t lineCount = int64_t(c.ymax) - c.ymin + 1;
  const int64_t xl = int64_t(c.xmin) - b.xmin;
  const int64_t xr = int64_t(c.xmax) - b.xmin;
  if (firstLine < 0 || firstLine + lineCount > height || xl < 0 ||
      xr >= width)
    return;
  // The body is loaded only once some part of the frame is visible, so a deferred frame that stays
  // off screen never reads its body.
  if (!EnsureBody()) return;
  // The lock keeps a purgeable block in memory for the whole draw and releases it on return.
  PurgeableLock lock(dataBlock, purgeable != 0);

  // The tint is the same for the whole frame, so only the source's alpha
  // picks the blitter: look both up once instead of per segment.
  const KrBlitter opaqueBlit = target->GetBlitter(false, tint);
  const KrBlitter alphaBlit = target->GetBlitter(true, tint);
  const int bytesPerPixel = int(target->bytesPerPixel);
  const int64_t pitch = int64_t(target->pitch);
  const KrRunLine* line = lines + firstLine;
  const KrRunLine* const endLine = line + lineCount;
  // row is the target's first visible line; frame column 0 lies b.xmin pixels to the right of its
  // start.
  uint8_t* row = target->PixelAddress(0, c.ymin);
  if (xl == 0 && xr == int64_t(width) - 1) {
    // Nothing cut left or right: every segment is drawn whole (the body
    // check keeps segments inside the width), and the frame's left edge is
    // on the target.
    const WholeLines whole = {line,     endLine,    row + int64_t(b.xmin) * bytesPerPixel,
                              pitch,    bytesPerPixel, opaqueBlit,
                              alphaBlit, target,    &tint};
    DrawWholeLinesFor(whole);
    return;
  }
  // left and right are the visible columns in frame coordinates. A frame at b.xmin 100 clipped to
  // screen columns 105-112 gives 5 and 12; a segment 3-8 is then drawn over columns 5 to 8,
  // starting 2 source pixels in, at screen column 105.
  const int left = int(xl);
  const int right = int(xr);
  for (; line < endLine; ++line, row += pitch) {
    const KrRunSegment* segment = line->segments;
    const KrRunSegment* const end = segment + line->segmentCount;
    for (; segment < end; ++segment) {
      const uint32_t packed = segment->packed;
      const int segmentFirst = int((packed >> 13) & 0x1fff);
      const int segmentLast = int(packed & 0x1fff);
      if (segmentLast < left) continue;
      // Segments of a line are walked left to right, so the first one starting past the right edge
      // ends the line.
      if (segmentFirst > right) break;
      const int first = segmentFirst > left ? segmentFirst : left;
      const int last = segmentLast < right ? segmentLast : right;
      const int sourceBytes = int(packed >> 29);
      const KrBlitter blit =
          (packed & KrRunSegment::kAlphaBit) ? alphaBlit : opaqueBlit;
      blit(target, row + (int64_t(b.xmin) + first) * bytesPerPixel,
           segment->pixels + (first - segmentFirst) * sourceBytes,
           int8_t(sourceBytes), last - first + 1, tint);
    }
  }
}

void KrRunFrame::DrawScaled(KrDrawTarget* target, const KrPlacement& placement,
                            const KrTint& tint, const KrBounds& clip) {
  const KrBounds b = CalcBounds(placement);
  KrBounds c = b;
  c.DoIntersection(clip);
  c.DoIntersection(TargetRect(target));
  // A frame without size is refused before any step is computed.
  if (!c.IsValid() || !target->pixels || width <= 0 || height <= 0) return;
  if (!EnsureBody()) return;
  PurgeableLock lock(dataBlock, purgeable != 0);

  const uint64_t boundsWidth = uint64_t(int64_t(b.xmax) - b.xmin + 1);
  const uint64_t boundsHeight = uint64_t(int64_t(b.ymax) - b.ymin + 1);
  // Nearest-neighbour scaling in 16.16 fixed point: each screen pixel moves the source by source
  // size over bounds size. Eight source columns over 16 screen columns give a step of 0x8000, half
  // a source pixel.
  const uint32_t xStep = uint32_t((uint64_t(width) << 16) / boundsWidth);
  const uint32_t yStep = uint32_t((uint64_t(height) << 16) / boundsHeight);

  // The first visible screen line may lie below the frame's top, so the walk starts at the source
  // line and fraction that this many steps would reach.
  const uint64_t a = uint64_t(yStep) * uint64_t(int64_t(c.ymin) - b.ymin);
  uint64_t sourceLine = a >> 16;
  uint32_t fraction = uint32_t(a & 0xffff);
  uint8_t* row = target->PixelAddress(0, c.ymin);
  for (int y = c.ymin; y <= c.ymax; ++y) {
    // The walk stops at the last source line even if screen lines remain inside the clip.
    if (sourceLine >= uint64_t(height)) break;
    DrawLineScaled(lines[sourceLine], row, b, c, target, tint, xStep);
    // fraction carries the sub-line part. With a step of 0x8000, every second screen line moves to
    // the next source line; a step above 0x10000 (shrinking) skips source lines.
    fraction += yStep;
    row += target->pitch;
    while (fraction > 0xffff) {
      fraction -= 0x10000;
      ++sourceLine;
    }
  }
}

// Walks one source line across screen columns c.xmin to c.xmax and blits one pixel per column; s
// is the source column in 16.16 and i the screen column. Columns whose source position falls in a
// gap between segments are passed without drawing.
void KrRunFrame::DrawLineScaled(const KrRunLine& line, uint8_t* row,
                                const KrBounds& b, const KrBounds& c,
                                KrDrawTarget* target, const KrTint& tint,
                                uint32_t xStep) {
  const int bytesPerPixel = int(target->bytesPerPixel);
  // Screen columns left of the clip are never drawn: start the walk at the
  // clip edge with the source position it would have reached.
  int64_t i = c.xmin;
  uint64_t s = uint64_t(xStep) * uint64_t(int64_t(c.xmin) - b.xmin);
  for (int k = 0; k < line.segmentCount && i <= c.xmax; ++k) {
    const KrRunSegment& segment = line.segments[k];
    const uint64_t first = uint64_t(segment.First());
    const uint64_t last = uint64_t(segment.Last());
    while ((s >> 16) < first && i <= c.xmax) {
      ++i;
      s += xStep;
    }
    // The blitter is looked up per segment because segments of one line may differ in alpha. A
    // null blitter leaves those columns undrawn, but the walk goes on.
    KrBlitter blit = target->GetBlitter(segment.HasAlpha(), tint);
    const int sourceBytes = segment.BytesPerPixel();
    while ((s >> 16) <= last && i <= c.xmax) {
      if (blit)
        blit(target, row + i * bytesPerPixel,
             segment.pixels + ((s >> 16) - first) * sourceBytes,
             int8_t(sourceBytes), 1, tint);
      ++i;
      s += xStep;
    }
  }
}

// x and y are relative to the hot spot; subtracting the offset gives the frame column and line. A
// 4-byte pixel hits only if its fourth (alpha) byte is non-zero. Pixels of 2- or 3-byte segments
// always hit, and gaps between segments never do.
bool KrRunFrame::HitTest(int x, int y) {
  const int64_t lx = int64_t(x) - offsetX;
  const int64_t ly = int64_t(y) - offsetY;
  if (lx < 0 || lx >= width || ly < 0 || ly >= height) return false;
  if (!EnsureBody()) return false;
  PurgeableLock lock(dataBlock, purgeable != 0);
  const KrRunLine& line = lines[ly];
  for (int s = 0; s < line.segmentCount; ++s) {
    const KrRunSegment& segment = line.segments[s];
    if (lx < segment.First() || lx > segment.Last()) continue;
    if (segment.BytesPerPixel() == 4)
      return segment.pixels[(lx - segment.First()) * 4 + 3] != 0;
    return true;
  }
  return false;
}

// The mask is built once and cached; later calls return it whatever scales they pass. Bits are set
// most significant first within 32-bit words, so column 33 sets 0x40000000 in word 1 of its row.
// pixelCount ends as the number of columns covered by segments.
KrPixelMask* KrRunFrame::BuildMask(FixedPoint xScale, FixedPoint yScale) {
  if (mask) return mask;
  if (!EnsureBody()) {
    // A deferred frame whose body cannot be read now gets no mask and nothing is cached, so a
    // later call tries again.
    if (flags & kFlagDeferred) return 0;
    // No pixels: a mask without set bits (of no size when the header's
    // size is not one a frame with pixels could have).
    const bool sane = width > 0 && height > 0 && width <= kMaxSize &&
                      height <= kMaxSize;
    mask = new KrPixelMask(xScale, yScale, sane ? width : 0,
                           sane ? height : 0);
    pixelCount = 0;
    return mask;
  }
  PurgeableLock lock(dataBlock, purgeable != 0);
  KrPixelMask* built = new KrPixelMask(xScale, yScale, width, height);
  uint32_t count = 0;
  for (int y = 0; y < height; ++y) {
    uint32_t* row = built->Row(y);
    const KrRunLine& line = lines[y];
    for (int s = 0; s < line.segmentCount; ++s) {
      const KrRunSegment& segment = line.segments[s];
      for (int x = segment.First(); x <= segment.Last(); ++x)
        if (row) row[x >> 5] |= 0x80000000u >> (x & 31);
      count += uint32_t(segment.Length());
    }
  }
  pixelCount = count;
  mask = built;
  return mask;
}

// Frees frame and rebuilds it from the area (x, y, w, h) of source, with hotX and hotY as the hot
// spot in surface coordinates. Transparent border columns and lines are trimmed, and each line is
// split into runs. False, with an empty frame, when nothing lies on the surface, every pixel is
// transparent or the build fails.
bool KrRunFrame::CreateFromSurface(KrRunFrame* frame, KrDrawTarget* source,
                                   int x, int y, int w, int h, int hotX,
                                   int hotY, int dx, int dy) {
  if (!frame) return false;
  frame->Free();
  frame->flags = 0;
  if (!source || !source->surface) return false;
  // Only the part of the area that lies on the surface can be read.
  KrBounds area(x, y, x + w - 1, y + h - 1);
  area.DoIntersection(TargetRect(source));
  if (!area.IsValid()) return false;
  KrPixelReader reader(source);
  std::vector<KrColor> pixels(size_t(area.Width()) * size_t(area.Height()));
  for (int row = area.ymin; row <= area.ymax; ++row)
    for (int col = area.xmin; col <= area.xmax; ++col)
      pixels[size_t(row - area.ymin) * area.Width() + (col - area.xmin)] =
          reader.GetPixel(col, row);
  const int areaWidth = area.Width();
  auto at = [&](int col, int row) -> const KrColor& {
    return pixels[size_t(row) * areaWidth + col];
  };
  auto columnEmpty = [&](int col, int top, int bottom) {
    for (int row = top; row <= bottom; ++row)
      if (at(col, row).alpha) return false;
    return true;
  };
  auto rowEmpty = [&](int row, int left, int right) {
    for (int col = left; col <= right; ++col)
      if (at(col, row).alpha) return false;
    return true;
  };
  // The left trim runs first. Once one column with a visible pixel exists, the right, top and
  // bottom trims stop at it, so they need no bound test.
  int left = 0, right = areaWidth - 1, top = 0, bottom = area.Height() - 1;
  while (left <= right && columnEmpty(left, top, bottom)) ++left;
  if (left > right) return false;  // every pixel transparent: empty frame
  while (columnEmpty(right, top, bottom)) --right;
  while (rowEmpty(top, left, right)) ++top;
  while (rowEmpty(bottom, left, right)) --bottom;

  const int keptWidth = right - left + 1;
  const int keptHeight = bottom - top + 1;
  const int sourceBytes = int(source->bytesPerPixel);
  std::vector<uint8_t> lineRecords, segmentRecords, pixelBytes;
  bool anyAlpha = false;
  for (int row = top; row <= bottom; ++row) {
    int segments = 0;
    bool lineAlpha = false;
    int col = left;
    while (col <= right) {
      while (col <= right && at(col, row).alpha == 0) ++col;
      if (col > right) break;
      // A run holds pixels of one kind, all opaque (alpha 255) or all translucent; a transparent
      // pixel or a change of kind starts a new run. Alphas 255 255 128 0 255 give runs at columns
      // 0-1, 2 and 4.
      const bool translucent = at(col, row).alpha != 255;
      const int first = col;
      while (col <= right && at(col, row).alpha != 0 &&
             (at(col, row).alpha != 255) == translucent)
        ++col;
      const int last = col - 1;
      // Only a 4-byte source keeps alpha, and its opaque runs are stored in 3 bytes. Translucent
      // pixels of a 2- or 3-byte surface are stored as opaque pixels of that size.
      const bool withAlpha = translucent && sourceBytes == 4;
      const int bytes = withAlpha ? 4 : (sourceBytes == 2 ? 2 : 3);
      lineAlpha = lineAlpha || translucent;
      // Each segment record is four zero bytes followed by the packed word, the layout
      // MeasureImage reads at offset 4.
      PutLE32(&segmentRecords, 0);
      PutLE32(&segmentRecords,
              KrRunSegment::Pack(first - left, last - left, withAlpha, bytes));
      for (int p = first; p <= last; ++p) {
        const KrColor& colour = at(p, row);
        // Pixels are stored blue, green, red, then alpha. 2-byte pixels are repacked with the
        // source's per-channel losses and shifts.
        if (bytes == 4) {
          pixelBytes.insert(pixelBytes.end(),
                            {colour.blue, colour.green, colour.red,
                             colour.alpha});
        } else if (bytes == 3) {
          pixelBytes.insert(pixelBytes.end(),
                            {colour.blue, colour.green, colour.red});
        } else {
          PutLE16(&pixelBytes,
                  uint16_t(((colour.red >> source->redLoss) << source->redShift) |
                           ((colour.green >> source->greenLoss)
                            << source->greenShift) |
                           ((colour.blue >> source->blueLoss)
                            << source->blueShift)));
        }
      }
      ++segments;
    }
    anyAlpha = anyAlpha || lineAlpha;
    // Each line record holds the segment count, the line's alpha flag and four zero bytes.
    PutLE16(&lineRecords, uint16_t(segments));
    PutLE16(&lineRecords, lineAlpha ? KrRunLine::kAlphaBit : 0);
    PutLE32(&lineRecords, 0);
  }
  std::vector<uint8_t> image(lineRecords);
  image.insert(image.end(), segmentRecords.begin(), segmentRecords.end());
  image.insert(image.end(), pixelBytes.begin(), pixelBytes.end());

  // Offsets give the kept top-left corner relative to the hot spot: area x 10 with 3 columns
  // trimmed and hot x 12 gives offset x 1.
  frame->offsetX = area.xmin + left - hotX;
  frame->offsetY = area.ymin + top - hotY;
  frame->width = keptWidth;
  frame->height = keptHeight;
  frame->deltaX = dx;
  frame->deltaY = dy;
  frame->flags = anyAlpha ? kFlagAlpha : 0;
  if (!frame->BuildFromImage(image.data(), uint32_t(image.size()), false)) {
    frame->width = frame->height = 0;
    return false;
  }
  return true;
}

// Draws the frame unscaled into a new canvas of its own size, plus a one-pixel edge on each side
// when border is set. hotX and hotY receive minus the offsets: offset x -5 gives hot x 5, and the
// frame is drawn at placement 6 with an edge, so its left column lands on canvas column 1.
KrCanvasResource* KrRunFrame::ToCanvasResource(int* hotX, int* hotY,
                                               bool border) {
  const int edge = border ? 1 : 0;
  const int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
  KrCanvasResource* canvas =
      new KrCanvasResource(tvkString("fromSprite"), w + 2 * edge, h + 2 * edge,
                           true);
  const KrBounds b = CalcBounds(KrPlacement(0, 0, 1, 1));
  if (hotX) *hotX = -b.xmin;
  if (hotY) *hotY = -b.ymin;
  KrBitmap& bitmap = canvas->Bitmap();
  KrDrawTarget target;
  if (bitmap.Pixels() &&
      target.InitFromMemory(bitmap.Pixels(), bitmap.Width(), bitmap.Height()))
    Draw(&target, KrPlacement(edge - b.xmin, edge - b.ymin, 1, 1), KrTint(),
         KrBounds(0, 0, bitmap.Width() - 1, bitmap.Height() - 1));
  return canvas;
}

// Always returns a new frame, which stays empty when frame has no size or any bitmap step fails.
// The frame is drawn unscaled into a bitmap, resampled by the bitmap's draw at frame-builder
// quality, and rebuilt from that surface with its offsets and deltas scaled and rounded.
KrRunFrame* KrRunFrame::CreateScaled(KrRunFrame* frame, FixedPoint xScale,
                                     FixedPoint yScale) {
  KrRunFrame* scaled = new KrRunFrame;
  if (!frame || frame->width <= 0 || frame->height <= 0) return scaled;
  // The frame at its own size, its top-left pixel at (0, 0).
  KrBitmap original;
  if (!original.Create(frame->width, frame->height, true)) return scaled;
  {
    KrDrawTarget target;
    if (!target.InitFromMemory(original.Pixels(), original.Width(),
                               original.Height()))
      return scaled;
    frame->Draw(&target, KrPlacement(-frame->offsetX, -frame->offsetY, 1, 1),
                KrTint(), KrBounds(0, 0, frame->width - 1, frame->height - 1));
  }
  const KrPlacement at(0, 0, xScale, yScale);
  const KrBounds size = original.CalcBounds(at);
  if (size.xmax < 0 || size.ymax < 0) return scaled;
  KrBitmap resampled;
  if (!resampled.Create(size.xmax + 1, size.ymax + 1, true)) return scaled;
  KrDrawTarget target;
  if (!target.InitFromMemory(resampled.Pixels(), resampled.Width(),
                             resampled.Height()))
    return scaled;
  original.Draw(&target, at, KrTint(),
                KrBounds(0, 0, resampled.Width() - 1, resampled.Height() - 1),
                KrBitmap::kQualityFrameBuilder);
  // The hot spot is passed as minus the scaled offset, so the new offset is the trimmed edge plus
  // the scaled offset. Offset -4 at scale 2 gives hot spot 8 and, with nothing trimmed, offset -8.
  CreateFromSurface(scaled, &target, 0, 0, resampled.Width(),
                    resampled.Height(),
                    (-(xScale * frame->offsetX)).ToIntRounded(),
                    (-(yScale * frame->offsetY)).ToIntRounded(),
                    (xScale * frame->deltaX).ToIntRounded(),
                    (yScale * frame->deltaY).ToIntRounded());
  return scaled;
}

// Returns the frame to empty: the block, mask, sizes, deferred position and texture slot are
// released or zeroed, and the flags are kept.
void KrRunFrame::Free() {
  ReleaseBlock();
  delete mask;
  mask = 0;
  lines = 0;
  offsetX = offsetY = width = height = deltaX = deltaY = 0;
  pixelCount = 0;
  deferredPosition = 0;
  if (texture) CurrentGraphicsHooks().ReleaseTextureSlot(&texture);
  texture = 0;
}
