// KrBitmap: creation, records, resize, the two save slots, bounds, and the
// exact pixels of every draw method, checked against hand-worked small cases
// and against a closed-form reference of each filter (source position of
// destination pixel x = xStep x (x - xmin) in 16.16, not stepped).
#include <gtest/gtest.h>

#include <utility>

#include "platform/tvkLog.h"
#include "tests/fixture/BlockCompressor.h"

#include <random>
#include <vector>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrBitmap.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ResourceFileWriter.h"

using fixture::Bytes;

namespace {

// The target is 24 x 20. kUntouched fills every pixel first, so any pixel a draw writes stands out
// from it.
const int kTargetW = 24;
const int kTargetH = 20;
const uint32_t kUntouched = 0x5A5A5A5Au;

// Fx and Place turn doubles into FixedPoint positions and scales, so cases can be written as plain
// numbers.
FixedPoint Fx(double v) { return FixedPoint::FromDouble(v); }
KrPlacement Place(double x, double y, double xs, double ys) {
  return KrPlacement(Fx(x), Fx(y), Fx(xs), Fx(ys));
}

// A 32-bit memory target; the bitmaps under test carry no alpha flag, so the
// identity blitter copies their four bytes as they are.
class Canvas {
 public:
  // The pixel vector is the target's memory, row-major with stride kTargetW; At reads it back by
  // the same layout.
  Canvas() : pixels(size_t(kTargetW) * kTargetH, kUntouched) {
    EXPECT_TRUE(target.InitFromMemory(pixels.data(), kTargetW, kTargetH));
  }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * kTargetW + x]; }
  std::vector<uint32_t> pixels;
  KrDrawTarget target;
};

uint32_t Get(const KrBitmap& b, int x, int y) { return b.PixelAt(x, y).ToU32(); }
void Put(KrBitmap& b, int x, int y, uint32_t v) { b.PixelAt(x, y).FromU32(v); }

// A fixed seed makes each case repeat exactly. With someTransparent, about one pixel in three has
// its top byte cleared, which the box reference treats as a pixel to skip.
void FillRandom(KrBitmap& b, uint32_t seed, bool someTransparent) {
  std::mt19937 random(seed);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      uint32_t v = random();
      if (someTransparent && random() % 3 == 0) v &= 0x00FFFFFFu;
      Put(b, x, y, v);
    }
  }
}

uint8_t Byte(uint32_t v, int i) { return uint8_t(v >> (8 * i)); }

enum class Filter { kNearest, kBilinear, kBox };

// The expected target after drawing b under p clipped to clip, computed per
// destination pixel from its absolute source position.
std::vector<uint32_t> Reference(Filter filter, const KrBitmap& b, const KrPlacement& p,
                                KrBounds clip) {
  // The reference starts from an untouched canvas. It writes only where the bitmap's bounds meet
  // both the clip and the target, and returns the untouched canvas when they do not meet.
  std::vector<uint32_t> out(size_t(kTargetW) * kTargetH, kUntouched);
  KrBounds bounds = b.CalcBounds(p);
  KrBounds c = bounds;
  c.DoIntersection(clip);
  c.DoIntersection(KrBounds(0, 0, kTargetW - 1, kTargetH - 1));
  if (!c.IsValid()) return out;
  uint64_t bw = uint64_t(bounds.xmax - bounds.xmin + 1), bh = uint64_t(bounds.ymax - bounds.ymin + 1);
  // Steps are 16.16 source pixels per destination pixel. Nearest and box use W / bw. Bilinear uses
  // (W - 1) / bw, so the last destination pixel samples inside the last source pair; for example,
  // 2 wide drawn 4 wide gives 0x4000.
  uint64_t xStep, yStep;
  if (filter == Filter::kBilinear) {
    xStep = ((uint64_t(b.Width()) << 16) - 0x10000) / bw;
    yStep = ((uint64_t(b.Height()) << 16) - 0x10000) / bh;
  } else {
    xStep = (uint64_t(b.Width()) << 16) / bw;
    yStep = (uint64_t(b.Height()) << 16) / bh;
  }
  for (int y = c.ymin; y <= c.ymax; ++y) {
    // Each position is a product of the step and the absolute offset rather than a running sum, so
    // no rounding error builds up along a row.
    uint64_t py = yStep * uint64_t(y - bounds.ymin);
    for (int x = c.xmin; x <= c.xmax; ++x) {
      uint64_t px = xStep * uint64_t(x - bounds.xmin);
      int sx = int(px >> 16), sy = int(py >> 16);
      uint32_t value = 0;
      if (filter == Filter::kNearest) {
        value = Get(b, sx, sy);
      } else if (filter == Filter::kBilinear) {
        uint32_t fx = uint32_t(px & 0xffff), fy = uint32_t(py & 0xffff);
        // Right and bottom neighbours clamp at the edge, so a 1 x 1 bitmap blends only with
        // itself.
        int rx = sx + 1 < b.Width() ? sx + 1 : sx;
        int by = sy + 1 < b.Height() ? sy + 1 : sy;
        for (int i = 0; i < 4; ++i) {
          uint32_t tl = Byte(Get(b, sx, sy), i), tr = Byte(Get(b, rx, sy), i);
          uint32_t bl = Byte(Get(b, sx, by), i), br = Byte(Get(b, rx, by), i);
          // Each channel is blended across with the 16-bit fraction and then down, each product
          // truncated by >> 16 and the result cut to a byte. With fx 0x4000, tl 0 and tr 0xFF:
          // (0x4000 x 0xFF) >> 16 = 63 = 0x3F, as the hand-worked ramp expects.
          uint32_t top = ((fx * tr) >> 16) + (((0x10000 - fx) * tl) >> 16);
          uint32_t bottom = ((fx * br) >> 16) + (((0x10000 - fx) * bl) >> 16);
          value |= uint32_t(uint8_t(((fy * bottom) >> 16) + ((top * (0x10000 - fy)) >> 16))) << (8 * i);
        }
      } else {
        // The box of pixel x: source columns from P(x) to P(x + 1), rows
        // likewise, in whole pixels.
        int x1 = int((px + xStep) >> 16), y1 = int((py + yStep) >> 16);
        uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
        for (int yy = sy; yy < y1; ++yy) {
          for (int xx = sx; xx < x1; ++xx) {
            uint32_t v = Get(b, xx, yy);
            // A pixel whose top byte is 0 adds nothing and is not counted. A box holding only such
            // pixels averages to 0.
            if (Byte(v, 3) == 0) continue;
            for (int i = 0; i < 4; ++i) sum[i] += Byte(v, i);
            ++n;
          }
        }
        // Each channel's average is truncated by integer division.
        for (int i = 0; i < 4; ++i) value |= uint32_t(n ? sum[i] / n : 0) << (8 * i);
      }
      out[size_t(y) * kTargetW + x] = value;
    }
  }
  return out;
}

void DrawWith(Filter filter, const KrBitmap& b, Canvas& canvas, const KrPlacement& p,
              const KrBounds& clip) {
  KrTint identity;
  if (filter == Filter::kNearest) b.DrawNearest(&canvas.target, p, identity, clip);
  if (filter == Filter::kBilinear) b.DrawBilinear(&canvas.target, p, identity, clip);
  if (filter == Filter::kBox) b.DrawBoxAverage(&canvas.target, p, identity, clip);
}

// ------------------------------------------------------------- storage --

TEST(KrBitmapTest, CreateFillsByAlpha) {
  // Create with false fills every pixel with 0xff000000 and with true fills 0. The failed calls
  // with width -1 and with 70000 x 70000 leave the 3 x 2 bitmap as it was.
  KrBitmap opaque, clear;
  ASSERT_TRUE(opaque.Create(3, 2, false));
  ASSERT_TRUE(clear.Create(3, 2, true));
  EXPECT_FALSE(opaque.HasAlpha());
  EXPECT_TRUE(clear.HasAlpha());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(0xff000000u, Get(opaque, x, y));
      EXPECT_EQ(0u, Get(clear, x, y));
    }
  }
  EXPECT_FALSE(opaque.Create(-1, 4, false));
  EXPECT_FALSE(opaque.Create(70000, 70000, false));
  EXPECT_EQ(3, opaque.Width());
}

TEST(KrBitmapTest, ResizeKeepsTheSharedCornerAndFillsTheRest) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(20, 20, true));
  FillRandom(b, 7, false);
  std::vector<uint32_t> before;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) before.push_back(Get(b, x, y));
  // Narrower than 15 in one direction: refused.
  b.Resize(30, 10);
  EXPECT_EQ(20, b.Width());
  EXPECT_EQ(20, b.Height());
  // Resize keeps the top-left 20 x 16 of the old pixels and fills the new columns with 0x01000000.
  // Both 14 x 40 and 40 x 14 are refused afterwards, leaving 30 x 16.
  b.Resize(30, 16);
  ASSERT_EQ(30, b.Width());
  ASSERT_EQ(16, b.Height());
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 30; ++x) {
      EXPECT_EQ(x < 20 ? before[size_t(y) * 20 + x] : 0x01000000u, Get(b, x, y)) << x << "," << y;
    }
  }
  b.Resize(14, 40);
  b.Resize(40, 14);
  EXPECT_EQ(30, b.Width());
  EXPECT_EQ(16, b.Height());
}

TEST(KrBitmapTest, SaveSlotsRestoreOnceEvenAcrossAResize) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(16, 16, false));
  Put(b, 1, 1, 0x11111111u);
  b.SaveCopy(0);
  Put(b, 1, 1, 0x22222222u);
  b.SaveCopy(1);
  Put(b, 1, 1, 0x33333333u);
  // A restore empties its slot, so the second restore of slot 0 writes nothing. Slot 1 is kept
  // apart and restores its own value.
  b.RestoreCopy(0);
  EXPECT_EQ(0x11111111u, Get(b, 1, 1));
  EXPECT_FALSE(b.HasCopy(0));
  Put(b, 1, 1, 0x44444444u);
  b.RestoreCopy(0);  // empty slot: nothing
  EXPECT_EQ(0x44444444u, Get(b, 1, 1));
  b.RestoreCopy(1);
  EXPECT_EQ(0x22222222u, Get(b, 1, 1));

  // A copy of 16 x 16 restored into 15 x 30 gives back the shared part only.
  Put(b, 14, 15, 0x55555555u);
  b.SaveCopy(0);
  b.Resize(15, 30);
  Put(b, 0, 0, 0x66666666u);
  // Only the shared 15 x 16 part is written back. (0, 0) returns to the 0xff000000 it held when
  // saved, and rows from 16 down keep Resize's fill.
  b.RestoreCopy(0);
  EXPECT_EQ(0x22222222u, Get(b, 1, 1));
  EXPECT_EQ(0x55555555u, Get(b, 14, 15));
  EXPECT_EQ(0xff000000u, Get(b, 0, 0));
  EXPECT_EQ(0x01000000u, Get(b, 3, 16));
  // Slots 5 and -1 are called with no check on the result afterwards.
  b.SaveCopy(5);
  b.RestoreCopy(-1);
}

TEST(KrBitmapTest, BoundsRoundEachCorner) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(4, 2, false));
  struct Case {
    KrPlacement p;
    KrBounds expected;
  };
  for (const Case& c : {Case{Place(10.5, 3, 1, 1), KrBounds(10, 3, 13, 4)},
                        Case{Place(10.96875, 0, 1, 1), KrBounds(11, 0, 14, 1)},
                        Case{Place(0, 0, 2, 0.5), KrBounds(0, 0, 7, 0)},
                        Case{Place(-3, -1, 1.5, 3), KrBounds(-3, -1, 2, 4)}}) {
    // Oracle: (v + 64) >> 11 of the 21.11 corners.
    int32_t x = c.p.x.Raw(), y = c.p.y.Raw();
    // Placements are 21.11 fixed point, and right and bottom are the position plus scale times
    // size. Adding 64 before >> 11 makes a fraction of 31/32 or more round up: 10.96875 is 22464
    // raw, plus 64 gives 22528 = 11 x 2048, so 11, while 10.5 gives 10. Subtracting 1 makes the
    // edges inclusive.
    int64_t right = x + ((int64_t(c.p.xScale.Raw()) * (4 << 11)) >> 11);
    int64_t bottom = y + ((int64_t(c.p.yScale.Raw()) * (2 << 11)) >> 11);
    KrBounds formula(int((x + 64) >> 11), int((y + 64) >> 11), int((right + 64) >> 11) - 1,
                     int((bottom + 64) >> 11) - 1);
    EXPECT_EQ(formula, b.CalcBounds(c.p));
    EXPECT_EQ(c.expected, b.CalcBounds(c.p));
  }
}

// ------------------------------------------------------------- records --

Bytes SomePixels(int count) {
  Bytes pixels;
  // Every fifth byte index holds its own index and the rest hold 0x80, so a shifted or misordered
  // copy would not match.
  for (int i = 0; i < count * 4; ++i) pixels.push_back(uint8_t(i % 5 == 0 ? i : 0x80));
  return pixels;
}

bool ReadFrom(KrBitmap& b, const Bytes& record) {
  // An empty record still passes a non-null pointer, with size 0.
  tvkRWops* stream = tvkRWFromConstMem(record.empty() ? "" : (const void*)record.data(), int(record.size()));
  bool ok = b.Read(stream);
  tvkRWclose(stream);
  return ok;
}

TEST(KrBitmapTest, ReadsRawAndCompressedRecords) {
  Bytes pixels = SomePixels(6 * 5);
  struct Case {
    uint32_t gameVersion;
    fixture::Codec codec;
    bool raw;
  };
  // Each game version is paired with the codec its records are written with; the last case stores
  // the pixels raw. The records mark alpha, so HasAlpha must be true.
  for (const Case& c : {Case{48, fixture::Codec::kUcl, false}, Case{0, fixture::Codec::kArithmetic, false},
                        Case{19, fixture::Codec::kLzo, false}, Case{48, fixture::Codec::kUcl, true}}) {
    SetGameFileVersion(c.gameVersion);
    KrBitmap b;
    ASSERT_TRUE(ReadFrom(b, fixture::BitmapRecord(1, 6, 5, pixels, c.codec, c.raw))) << c.gameVersion;
    EXPECT_TRUE(b.HasAlpha());
    ASSERT_EQ(6, b.Width());
    ASSERT_EQ(5, b.Height());
    EXPECT_EQ(pixels, Bytes(reinterpret_cast<const uint8_t*>(b.Pixels()),
                            reinterpret_cast<const uint8_t*>(b.Pixels()) + pixels.size()));
  }
  SetGameFileVersion(0);
}

TEST(KrBitmapTest, RefusesDamagedRecordsWithoutHugeAllocations) {
  SetGameFileVersion(48);
  Bytes good = fixture::BitmapRecord(0, 6, 5, SomePixels(30), fixture::Codec::kUcl);
  // Every prefix from 0 bytes to one byte short of the good record fails, each with exactly one
  // BITMAP warning.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    KrBitmap b;
    tvkLogCapture log;
    EXPECT_FALSE(ReadFrom(b, Bytes(good.begin(), good.begin() + cut))) << cut;
    EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "BITMAP")) << cut;
  }
  fixture::ByteWriter huge;
  // A 65536 x 65536 header is refused before any pixels are made, and the width stays 0.
  huge.LE32(0).LE32(0x10000).LE32(0x10000).LE32(4).LE32(0);
  KrBitmap b;
  tvkLogCapture log;
  EXPECT_FALSE(ReadFrom(b, huge.Data()));
  EXPECT_TRUE(log.Contains("BITMAP", "65536 x 65536 bitmap refused: too large"));
  EXPECT_EQ(0, b.Width());
  fixture::ByteWriter corrupt;
  // Six bytes that do not expand into 4 x 4 pixels are refused after the size is taken: the width
  // is 4 and the pixels are cleared to 0.
  corrupt.LE32(0).LE32(4).LE32(4).LE32(6).Raw(Bytes{1, 2, 3, 4, 5, 6});
  EXPECT_FALSE(ReadFrom(b, corrupt.Data()));
  EXPECT_TRUE(log.Contains("BITMAP", "4 x 4 bitmap refused: its 6 stored bytes do not expand"));
  ASSERT_EQ(4, b.Width());
  EXPECT_EQ(0u, Get(b, 3, 3));  // cleared
  fixture::ByteWriter storedTooLong;
  storedTooLong.LE32(0).LE32(2).LE32(2).LE32(0xFFFFFF00u).Raw(Bytes(16, 1));
  EXPECT_FALSE(ReadFrom(b, storedTooLong.Data()));
  EXPECT_TRUE(log.Contains("BITMAP", "4294967040 stored bytes, 16 left"));
  // The three refusals share one log capture, so it holds exactly three BITMAP warnings.
  EXPECT_EQ(3u, log.Count(TVK_LOG_WARNING, "BITMAP"));
  SetGameFileVersion(0);
}

// A block holding fewer pixels than the bitmap declares loads: the pixels
// it holds, then transparent black, and a warning.
TEST(KrBitmapTest, BlockShorterThanThePixelsLoadsZeroPadded) {
  // Twenty pixels fill a block for a 6 x 5 = 30 pixel bitmap. The first 80 bytes must match and
  // the next 40, up to byte 120, must be 0.
  const Bytes pixels = SomePixels(20);
  for (const auto& c : {std::make_pair(uint32_t(0), fixture::Codec::kArithmetic),
                        std::make_pair(uint32_t(19), fixture::Codec::kLzo),
                        std::make_pair(uint32_t(48), fixture::Codec::kUcl)}) {
    SetGameFileVersion(c.first);
    Bytes block = fixture::CompressBlock(pixels, c.second);
    fixture::ByteWriter record;
    record.LE32(1).LE32(6).LE32(5).LE32(uint32_t(block.size())).Raw(block);
    KrBitmap b;
    tvkLogCapture log;
    ASSERT_TRUE(ReadFrom(b, record.Data())) << c.first;
    EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "BLOCK")) << c.first;
    const uint8_t* got = reinterpret_cast<const uint8_t*>(b.Pixels());
    EXPECT_EQ(pixels, Bytes(got, got + pixels.size())) << c.first;
    EXPECT_EQ(Bytes(40, 0), Bytes(got + pixels.size(), got + 120)) << c.first;
  }
  SetGameFileVersion(0);
}

// ------------------------------------------------------------- drawing --

TEST(KrBitmapTest, UnscaledDrawCopiesTheClippedPart) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(5, 4, false));
  FillRandom(b, 3, false);
  Canvas canvas;
  KrTint identity;
  KrBounds clip(3, 0, 5, 2);
  // At (2, 1) the 5 x 4 block covers x 2..6 and y 1..4. Meeting the clip leaves x 3..5 and y 1..2,
  // each pixel taken from (x - 2, y - 1).
  b.Draw(&canvas.target, Place(2, 1, 1, 1), identity, clip, 0);
  for (int y = 0; y < kTargetH; ++y) {
    for (int x = 0; x < kTargetW; ++x) {
      bool inside = x >= 3 && x <= 5 && y >= 1 && y <= 2;
      EXPECT_EQ(inside ? Get(b, x - 2, y - 1) : kUntouched, canvas.At(x, y)) << x << "," << y;
    }
  }
}

// DrawUnscaled given a scaled placement still draws the block once at scale
// 1: its rows are never walked past the pixels.
TEST(KrBitmapTest, UnscaledDrawIgnoresTheScaleOfThePlacement) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(3, 2, false));
  FillRandom(b, 5, false);
  Canvas canvas;
  KrTint identity;
  // With scales 3 and 2 the block still covers only x 1..3 and y 1..2.
  b.DrawUnscaled(&canvas.target, Place(1, 1, 3, 2), identity, KrBounds(0, 0, kTargetW - 1, kTargetH - 1));
  for (int y = 0; y < kTargetH; ++y) {
    for (int x = 0; x < kTargetW; ++x) {
      bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
      EXPECT_EQ(inside ? Get(b, x - 1, y - 1) : kUntouched, canvas.At(x, y)) << x << "," << y;
    }
  }
}

TEST(KrBitmapTest, NearestDoublesEachPixel) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(2, 2, false));
  Put(b, 0, 0, 0x01010101u);
  Put(b, 1, 0, 0x02020202u);
  Put(b, 0, 1, 0x03030303u);
  Put(b, 1, 1, 0x04040404u);
  Canvas canvas;
  b.DrawNearest(&canvas.target, Place(0, 0, 2, 2), KrTint(), KrBounds(0, 0, 23, 19));
  const uint32_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(expected[y][x] * 0x01010101u, canvas.At(x, y));
  // The doubled 2 x 2 block ends at column 3, so column 4 is left untouched.
  EXPECT_EQ(kUntouched, canvas.At(4, 0));
}

TEST(KrBitmapTest, BilinearRampByHand) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(2, 1, false));
  Put(b, 0, 0, 0x00000000u);
  Put(b, 1, 0, 0xFFFFFFFFu);
  Canvas canvas;
  b.DrawBilinear(&canvas.target, Place(0, 0, 2, 1), KrTint(), KrBounds(0, 0, 23, 19));
  // xStep = (2 << 16) - 0x10000) / 4 = 0x4000: fractions 0, 1/4, 1/2, 3/4.
  EXPECT_EQ(0x00000000u, canvas.At(0, 0));
  EXPECT_EQ(0x3F3F3F3Fu, canvas.At(1, 0));
  EXPECT_EQ(0x7F7F7F7Fu, canvas.At(2, 0));
  EXPECT_EQ(0xBFBFBFBFu, canvas.At(3, 0));
}

TEST(KrBitmapTest, BoxAverageSkipsTransparentPixels) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(4, 2, false));
  Put(b, 0, 0, 0xFF102030u);
  Put(b, 1, 0, 0x01305070u);
  Put(b, 0, 1, 0x00FFFFFFu);  // transparent: not counted
  Put(b, 1, 1, 0x80204060u);
  for (int x = 2; x < 4; ++x)
    for (int y = 0; y < 2; ++y) Put(b, x, y, 0x00ABCDEFu);  // a fully transparent box
  Canvas canvas;
  // At scale 0.5 the 4 x 2 block draws as 2 x 1. Destination pixel 0 averages source columns 0..1
  // of rows 0..1. It counts (1, 0), whose top byte is 1, and skips (0, 1), whose top byte is 0, so
  // three pixels are averaged.
  b.DrawBoxAverage(&canvas.target, Place(0, 0, 0.5, 0.5), KrTint(), KrBounds(0, 0, 23, 19));
  uint32_t a = (0xFF + 0x01 + 0x80) / 3, r = (0x10 + 0x30 + 0x20) / 3;
  uint32_t g = (0x20 + 0x50 + 0x40) / 3, bl = (0x30 + 0x70 + 0x60) / 3;
  EXPECT_EQ((a << 24) | (r << 16) | (g << 8) | bl, canvas.At(0, 0));
  EXPECT_EQ(0u, canvas.At(1, 0));
  // Only row 0, x 0..1, is inside the bounds, so (2, 0) and (0, 1) stay untouched.
  EXPECT_EQ(kUntouched, canvas.At(2, 0));
  EXPECT_EQ(kUntouched, canvas.At(0, 1));
}

struct FilterCase {
  Filter filter;
  int width, height;
  double x, y, xScale, yScale;
  KrBounds clip;
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, MatchesTheClosedFormReference) {
  const FilterCase& c = GetParam();
  KrBitmap b;
  ASSERT_TRUE(b.Create(c.width, c.height, false));
  // The seed is derived from the case's size, and only box cases get pixels with a cleared top
  // byte, since only the box filter skips them.
  FillRandom(b, uint32_t(c.width * 31 + c.height), c.filter == Filter::kBox);
  Canvas canvas;
  KrPlacement p = Place(c.x, c.y, c.xScale, c.yScale);
  DrawWith(c.filter, b, canvas, p, c.clip);
  std::vector<uint32_t> expected = Reference(c.filter, b, p, c.clip);
  for (int y = 0; y < kTargetH; ++y)
    for (int x = 0; x < kTargetW; ++x)
      ASSERT_EQ(expected[size_t(y) * kTargetW + x], canvas.At(x, y)) << x << "," << y;
}

// The cases cover upscaling and downscaling, fractional and negative positions, clips inside the
// bounds and beyond the target, a 1 x 1 bilinear source, and the box filter at scale 2.
INSTANTIATE_TEST_SUITE_P(
    SmallBlocks, FilterTest,
    ::testing::Values(
        FilterCase{Filter::kNearest, 3, 3, 1, 1, 2.5, 1.75, KrBounds(0, 0, 23, 19)},
        FilterCase{Filter::kNearest, 5, 4, 2.3, 0.6, 3, 3, KrBounds(4, 3, 9, 8)},
        FilterCase{Filter::kNearest, 7, 6, 0, 0, 0.6, 0.4, KrBounds(0, 0, 23, 19)},
        FilterCase{Filter::kNearest, 4, 4, -3, -2, 2, 2, KrBounds(-10, -10, 40, 40)},
        FilterCase{Filter::kBilinear, 3, 2, 0, 0, 3.5, 4, KrBounds(0, 0, 23, 19)},
        FilterCase{Filter::kBilinear, 5, 5, 1.25, 2.5, 2.2, 1.3, KrBounds(3, 4, 8, 7)},
        FilterCase{Filter::kBilinear, 1, 1, 0, 0, 4, 4, KrBounds(0, 0, 23, 19)},
        FilterCase{Filter::kBilinear, 6, 4, 0, 0, 0.75, 0.75, KrBounds(0, 0, 23, 19)},
        FilterCase{Filter::kBox, 8, 8, 0, 0, 0.5, 0.5, KrBounds(0, 0, 23, 19)},
        FilterCase{Filter::kBox, 13, 11, 1.5, 0.25, 0.3, 0.45, KrBounds(0, 0, 23, 19)},
        FilterCase{Filter::kBox, 20, 17, 2, 3, 0.35, 0.25, KrBounds(3, 4, 5, 5)},
        FilterCase{Filter::kBox, 3, 3, 0, 0, 2, 2, KrBounds(0, 0, 23, 19)}));

TEST(KrBitmapTest, QualityPicksTheMethod) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(8, 8, false));
  FillRandom(b, 11, true);
  struct Case {
    int quality;
    double xs, ys;
    Filter expected;
  };
  // In these cases, qualities 0 and 3 pick the box filter when both scales are at most 0.5 and
  // bilinear when one is above. Quality 1 picks nearest, and qualities 2 and 7 pick bilinear.
  for (const Case& c : {Case{0, 0.5, 0.75, Filter::kBilinear}, Case{0, 0.5, 0.5, Filter::kBox},
                        Case{3, 0.25, 0.5, Filter::kBox}, Case{3, 0.51, 0.25, Filter::kBilinear},
                        Case{1, 0.5, 0.5, Filter::kNearest}, Case{2, 0.5, 0.5, Filter::kBilinear},
                        Case{1, 1.5, 2, Filter::kNearest}, Case{7, 1.5, 2, Filter::kBilinear}}) {
    Canvas drawn, expected;
    KrPlacement p = Place(1, 1, c.xs, c.ys);
    b.Draw(&drawn.target, p, KrTint(), KrBounds(0, 0, 23, 19), c.quality);
    DrawWith(c.expected, b, expected, p, KrBounds(0, 0, 23, 19));
    EXPECT_EQ(expected.pixels, drawn.pixels) << c.quality << " " << c.xs << "x" << c.ys;
  }
}

TEST(KrBitmapTest, NothingIsWrittenOutsideTheTarget) {
  KrBitmap b;
  ASSERT_TRUE(b.Create(10, 10, false));
  FillRandom(b, 5, false);
  Canvas canvas;
  KrBounds everywhere(-100, -100, 100, 100);
  for (int quality : {0, 1, 2}) {
    // The placements hang off the bottom-left, the right and top, and the top-left of the target,
    // and the clip reaches well past it.
    b.Draw(&canvas.target, Place(-4, 15, 1, 1), KrTint(), everywhere, quality);
    b.Draw(&canvas.target, Place(20, -5, 1.5, 1.5), KrTint(), everywhere, quality);
    b.Draw(&canvas.target, Place(-2, -2, 0.4, 0.4), KrTint(), everywhere, quality);
  }
  // Only the first placement reaches (0, 15), where source pixel (4, 0) lands.
  EXPECT_EQ(Get(b, 4, 0), canvas.At(0, 15));
}

}  // namespace
