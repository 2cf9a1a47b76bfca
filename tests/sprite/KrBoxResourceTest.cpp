// KrBoxResource: colour cycling, ids, bounds, hit tests, and the exact
// pixels of every box pattern under many clip rectangles, against a
// per-pixel statement of the pattern.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sprite/KrBoxResource.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"

namespace {

const int kW = 32;
const int kH = 24;
const uint32_t kBackground = 0x11223344u;

KrColor C(uint32_t v) {
  KrColor c;
  c.FromU32(v);
  return c;
}

// The four colours are opaque and differ only in their low byte, so any pixel shows which index of
// the cycle the draw chose.
const KrColor kFour[4] = {C(0xFF0000A0u), C(0xFF0000B1u), C(0xFF0000C2u), C(0xFF0000D3u)};

// This is global state shared by every Screen: each new Screen overwrites realBlitter, and tests
// that count calls reset blitCalls before the draw they measure.
int blitCalls = 0;
KrBlitter realBlitter = 0;
void CountingBlitter(const KrDrawTarget* t, uint8_t* dst, const uint8_t* src, int8_t bytes,
                     int count, const KrTint& tint) {
  ++blitCalls;
  realBlitter(t, dst, src, bytes, count, tint);
}

// This is a kW by kH memory target of 32-bit pixels filled with kBackground. The real Simple
// NoAlpha blitter is saved before the counting wrapper replaces it, because the wrapper forwards
// every call to the saved one.
struct Screen {
  Screen() : pixels(size_t(kW) * kH, kBackground) {
    EXPECT_TRUE(target.InitFromMemory(pixels.data(), kW, kH));
    realBlitter = target.blitters[KrDrawTarget::kSimpleNoAlpha];
    target.blitters[KrDrawTarget::kSimpleNoAlpha] = &CountingBlitter;
  }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * kW + x]; }
  std::vector<uint32_t> pixels;
  KrDrawTarget target;
};

KrPlacement At(int x, int y, double xs = 1, double ys = 1) {
  return KrPlacement(FixedPoint(x), FixedPoint(y), FixedPoint::FromDouble(xs),
                     FixedPoint::FromDouble(ys));
}

// The pattern stated per pixel: b the box's bounds, v the visible part.
uint32_t Expected(int kind, const KrBounds& b, const KrBounds& v, int x, int y) {
  // Outside the visible part nothing changes. Inside it, relative colours count from the box's
  // corner and screen colours from the origin; with the corner at (1, 0), pixel (2, 0) gets
  // relative index 1 and screen index 2. Outlines use relative colours on the top and bottom rows
  // and screen colours on the sides. A cross is drawn only when its centre is visible. Any kind
  // other than 0, 1 and 2 draws nothing.
  if (!v.ContainsPoint(x, y)) return kBackground;
  uint32_t relative = kFour[((x - b.xmin) + (y - b.ymin)) % 4].ToU32();
  uint32_t screen = kFour[(x + y) % 4].ToU32();
  switch (kind) {
    case 0:
      if (y == b.ymin || y == b.ymax) return relative;
      if (x == b.xmin || x == b.xmax) return screen;
      return kBackground;
    case 1:
      return relative;
    case 2: {
      int cx = (b.xmin + b.xmax) / 2, cy = (b.ymin + b.ymax) / 2;
      if (!v.ContainsPoint(cx, cy)) return kBackground;
      if (y == cy) return relative;
      if (x == cx) return screen;
      return kBackground;
    }
    default:
      return kBackground;
  }
}

// Colour(i) wraps i by the list length, so with three colours index 3 gives the first one.
// HasAlpha is false for a top byte of 0xFF and true once a colour has 0x80 there.
TEST(KrBoxResourceTest, ColoursCycleThroughTheList) {
  KrColor opaque = C(0xFF123456u);
  KrBoxResource one(tvkString("a"), 4, 4, &opaque, 1, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(opaque, one.Colour(i));
  EXPECT_FALSE(one.HasAlpha());

  KrColor two[2] = {C(0xFF000001u), C(0x80000002u)};
  KrBoxResource pair(tvkString("b"), 4, 4, two, 2, 0);
  EXPECT_EQ(two[0], pair.Colour(0));
  EXPECT_EQ(two[1], pair.Colour(1));
  EXPECT_EQ(two[0], pair.Colour(2));
  EXPECT_EQ(two[1], pair.Colour(3));
  EXPECT_TRUE(pair.HasAlpha());

  KrBoxResource three(tvkString("c"), 4, 4, kFour, 3, 0);
  EXPECT_EQ(kFour[0], three.Colour(3));
  EXPECT_EQ(kFour[2], three.Colour(2));
  KrBoxResource none(tvkString("d"), 4, 4, nullptr, 0, 0);
  EXPECT_EQ(0u, none.Colour(0).ToU32());
}

// The counters are reset for each class separately, and the interleaved construction shows that
// the ids still count 1, 2 within each class. The name keeps only the part after "dir/".
TEST(KrBoxResourceTest, IdsCountPerClass) {
  KrBoxResource::ResetIdCounter();
  KrCanvasResource::ResetIdCounter();
  KrBoxResource b1(tvkString("dir/b1"), 2, 2, kFour, 4, 0);
  KrCanvasResource c1(tvkString("c1"), 2, 2, false);
  KrBoxResource b2(tvkString("b2"), 2, 2, kFour, 4, 0);
  KrCanvasResource c2(tvkString("c2"), 2, 2, false);
  EXPECT_EQ(1u, b1.Id());
  EXPECT_EQ(2u, b2.Id());
  EXPECT_EQ(1u, c1.Id());
  EXPECT_EQ(2u, c2.Id());
  EXPECT_EQ(tvkString("b1"), b1.Name());
  EXPECT_EQ(6, b1.KindId());
  EXPECT_EQ(&b1, static_cast<KrResource&>(b1).AsBox());
  EXPECT_EQ(tvkString("Box"), b1.KindName());
}

TEST(KrBoxResourceTest, BoundsCentreTheCrossAndScale) {
  KrBoxResource outline(tvkString("o"), 10, 4, kFour, 4, 0);
  KrBoxResource cross(tvkString("x"), 10, 4, kFour, 4, 2);
  // An outline starts at the placement and spans 3 to 3 + 9 and 5 to 5 + 3; a cross is centred on
  // it, so its offsets run from -5 to 4 and from -2 to 1.
  EXPECT_EQ(KrBounds(3, 5, 12, 8), outline.CalcBounds(At(3, 5)));
  EXPECT_EQ(KrBounds(-2, 3, 7, 6), cross.CalcBounds(At(3, 5)));
  // The far-edge offsets 9 and 3 double to 18 and 6, giving 3 + 18 = 21 and 5 + 6 = 11.
  EXPECT_EQ(KrBounds(3, 5, 21, 11), outline.CalcBounds(At(3, 5, 2, 2)));
  // Each edge is scaled, then converted (toward minus infinity).
  // x: -5 x 1.5 = -7.5 -> -8, 4 x 1.5 = 6; y: -2 x 0.5 = -1, 1 x 0.5 -> 0.
  EXPECT_EQ(KrBounds(-5, 4, 9, 5), cross.CalcBounds(At(3, 5, 1.5, 0.5)));
}

TEST(KrBoxResourceTest, HitTests) {
  KrBoxResource outline(tvkString("o"), 10, 4, kFour, 4, 0);
  KrBoxResource odd(tvkString("k"), 10, 4, kFour, 4, 3);
  KrBoxResource filled(tvkString("f"), 10, 4, kFour, 4, 1);
  // Points are local to the box. With a last argument of 1, the interior point (5, 2), one row
  // above the bottom edge, hits, but (10, 2), just past the right edge, still misses. Kind 3
  // answers the same as the outline.
  for (KrBoxResource* box : {&outline, &odd}) {
    EXPECT_FALSE(box->HitTest(5, 2, 0));
    EXPECT_TRUE(box->HitTest(0, 2, 0));
    EXPECT_TRUE(box->HitTest(9, 1, 0));
    EXPECT_TRUE(box->HitTest(4, 3, 0));
    EXPECT_TRUE(box->HitTest(5, 2, 1));
    EXPECT_FALSE(box->HitTest(10, 2, 1));
  }
  EXPECT_TRUE(filled.HitTest(5, 2, 0));
  EXPECT_FALSE(filled.HitTest(-1, 2, 0));
}

struct PatternCase {
  int kind;
  int width, height, x, y;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

// Each clip is drawn on a fresh Screen. The visible part is bounds ∩ clip ∩ screen, because the
// random clips can reach past x 31 and y 23. The seed depends on kind and width, so any failure
// repeats.
TEST_P(PatternTest, EveryClipGivesThePatternInside) {
  const PatternCase& c = GetParam();
  KrBoxResource box(tvkString("p"), c.width, c.height, kFour, 4, c.kind);
  KrBounds b = box.CalcBounds(At(c.x, c.y));
  std::vector<KrBounds> clips = {KrBounds(0, 0, kW - 1, kH - 1), b,
                                 KrBounds(b.xmin + 2, 0, b.xmax - 2, kH - 1),
                                 KrBounds(0, b.ymin + 1, kW - 1, b.ymax - 1),
                                 KrBounds(b.xmin, b.ymin, b.xmin + 1, b.ymin + 1),
                                 KrBounds(b.xmax - 1, b.ymax - 1, b.xmax + 5, b.ymax + 5),
                                 KrBounds(b.xmin, b.ymin, (b.xmin + b.xmax) / 2 - 1, kH - 1)};
  std::mt19937 random(c.kind * 100 + c.width);
  for (int i = 0; i < 40; ++i) {
    int x0 = int(random() % kW), y0 = int(random() % kH);
    clips.push_back(KrBounds(x0, y0, x0 + int(random() % 12), y0 + int(random() % 10)));
  }
  for (const KrBounds& clip : clips) {
    Screen screen;
    box.Draw(&screen.target, At(c.x, c.y), KrTint(), clip, 0);
    KrBounds v = b;
    v.DoIntersection(clip);
    v.DoIntersection(KrBounds(0, 0, kW - 1, kH - 1));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(Expected(c.kind, b, v, x, y), screen.At(x, y))
            << "clip " << clip.xmin << "," << clip.ymin << "," << clip.xmax << "," << clip.ymax
            << " at " << x << "," << y;
  }
}

// The cases cover a one-pixel-wide outline whose two sides coincide, odd sizes whose centre rounds
// down, and kind 3, which must leave the screen untouched.
INSTANTIATE_TEST_SUITE_P(Kinds, PatternTest,
                         ::testing::Values(PatternCase{0, 10, 4, 3, 5}, PatternCase{0, 1, 6, 7, 2},
                                           PatternCase{0, 13, 9, 2, 3},
                                           PatternCase{1, 10, 4, 3, 5}, PatternCase{1, 7, 7, 20, 10},
                                           PatternCase{2, 10, 4, 8, 5}, PatternCase{2, 9, 7, 12, 10},
                                           PatternCase{3, 10, 4, 3, 5}));

TEST(KrBoxResourceTest, OutlineClippedToItsMiddleHasNoSides) {
  KrBoxResource box(tvkString("o"), 10, 4, kFour, 4, 0);
  Screen screen;
  // Columns 3 to 6 exclude both side columns, 0 and 9. With the box at the origin, the relative
  // and screen colours agree.
  box.Draw(&screen.target, At(0, 0), KrTint(), KrBounds(3, 0, 6, 10), 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) {
      bool drawn = x >= 3 && x <= 6 && (y == 0 || y == 3);
      EXPECT_EQ(drawn ? kFour[(x + y) % 4].ToU32() : kBackground, screen.At(x, y)) << x << "," << y;
    }
  }
}

TEST(KrBoxResourceTest, CrossWithItsCentreOutsideTheClipDrawsNothing) {
  KrBoxResource box(tvkString("x"), 10, 6, kFour, 4, 2);
  Screen screen;
  // Bounds (5, 7, 14, 12), centre (9, 9): the clip holds the rest of row 9.
  box.Draw(&screen.target, At(10, 10), KrTint(), KrBounds(10, 7, 14, 12), 0);
  for (uint32_t p : screen.pixels) EXPECT_EQ(kBackground, p);
  // On the same screen, the clip now holds only the centre (9, 9): its relative index is (9 - 5) +
  // (9 - 7) = 6, and 6 mod 4 = 2.
  box.Draw(&screen.target, At(10, 10), KrTint(), KrBounds(9, 9, 9, 9), 0);
  EXPECT_EQ(kFour[(4 + 2) % 4].ToU32(), screen.At(9, 9));
}

TEST(KrBoxResourceTest, RowsUseOneBlitterCallPerColourRun) {
  KrBoxResource box(tvkString("f"), 10, 1, kFour, 4, 1);
  Screen screen;
  blitCalls = 0;
  // Starts at colour 1: runs 1-3, 0-3, 0-2.
  box.Draw(&screen.target, At(0, 0), KrTint(), KrBounds(1, 0, 10, 0), 0);
  EXPECT_EQ(3, blitCalls);
  blitCalls = 0;
  // Pixels 0 to 3 take colours 0 to 3 without wrapping, so one call draws them all.
  box.Draw(&screen.target, At(0, 0), KrTint(), KrBounds(0, 0, 3, 0), 0);
  EXPECT_EQ(1, blitCalls);
}

}  // namespace
