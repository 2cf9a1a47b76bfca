// Collision masks against a brute-force pixel oracle: two images placed on a
// screen collide in the pixels both cover; a solid box overlaps the set
// pixels under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sprite/KrPixelMask.h"

namespace {

// A mask with the same pixels kept as plain booleans for the oracle.
struct Image {
  int width, height;
  std::vector<char> on;
  KrPixelMask mask;
  Image(int w, int h) : width(w), height(h), on(size_t(w * h), 0), mask(FixedPoint(1), FixedPoint(1), w, h) {}
  void Set(int x, int y) {
    on[size_t(y * width + x)] = 1;
    mask.SetPixel(x, y);
  }
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y * width + x)];
  }
};

void FillRandom(Image& img, std::mt19937& rng, int percent) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (int(rng() % 100) < percent) img.Set(x, y);
}

// Screen pixels covered by set bits of both images, a at (ax, ay), b at
// (bx, by).
int OracleCollide(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) && b.At(x + ax - bx, y + ay - by)) ++n;
  return n;
}

// The engine's call: the left image's mask, offsets of the right image's
// origin in it, and the overlap of the two images' screen rectangles.
int MaskCollide(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
  const Image* left = &a;
  const Image* right = &b;
  if (bx < ax) {
    std::swap(left, right);
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  KrBounds la(ax, ay, ax + left->width - 1, ay + left->height - 1);
  const KrBounds rb(bx, by, bx + right->width - 1, by + right->height - 1);
  if (!la.Intersects(rb)) return 0;
  la.DoIntersection(rb);
  return left->mask.Collide(bx - ax, by - ay, la, right->mask);
}

TEST(KrPixelMask, BitLayoutIsMostSignificantFirst) {
  KrPixelMask m(FixedPoint(1), FixedPoint::FromRaw(1024), 40, 2);
  EXPECT_EQ(2, m.WordsPerRow());
  EXPECT_EQ(2, m.Rows());
  EXPECT_EQ(FixedPoint::FromRaw(1024), m.YScale());
  m.SetPixel(0, 0);
  m.SetPixel(31, 0);
  m.SetPixel(32, 1);
  m.SetPixel(40, 1);  // past the width: ignored
  EXPECT_EQ(0x80000001u, m.Row(0)[0]);
  EXPECT_EQ(0u, m.Row(0)[1]);
  EXPECT_EQ(0x80000000u, m.Row(1)[1]);
}

TEST(KrPixelMask, CollideMatchesPixelOracleAcrossWordBoundaries) {
  std::mt19937 rng(99);
  const int widths[] = {1, 5, 31, 32, 33, 63, 64, 65, 100};
  // Offsets that cross word boundaries, and multiples of 32.
  const int dxs[] = {0, 1, 5, 31, 32, 33, 63, 64, 65, 96, -1, -32, -33};
  const int dys[] = {0, 1, 3, -1, -4};
  for (int wa : widths) {
    for (int wb : widths) {
      Image a(wa, 7), b(wb, 6);
      FillRandom(a, rng, 50);
      FillRandom(b, rng, 50);
      for (int dx : dxs) {
        for (int dy : dys) {
          SCOPED_TRACE(testing::Message() << "widths " << wa << "," << wb << " at " << dx << "," << dy);
          EXPECT_EQ(OracleCollide(a, 10, 20, b, 10 + dx, 20 + dy), MaskCollide(a, 10, 20, b, 10 + dx, 20 + dy));
        }
      }
    }
  }
}

TEST(KrPixelMask, TouchingInDifferentWordsStillCollides) {
  // The left mask's pixel 40 (word 1) meets the right mask's pixel 3 (word 0
  // of that mask) when the right one starts at column 37.
  Image a(64, 1), b(16, 1);
  a.Set(40, 0);
  b.Set(3, 0);
  EXPECT_EQ(1, MaskCollide(a, 0, 0, b, 37, 0));
  EXPECT_EQ(0, MaskCollide(a, 0, 0, b, 38, 0));
  // At an offset of exactly 32 the words line up whole.
  b.Set(8, 0);
  EXPECT_EQ(1, MaskCollide(a, 0, 0, b, 32, 0));
}

// A solid box counts every set pixel of the rows it covers in each whole
// 32-pixel word that holds one of its columns (within the mask).
TEST(KrPixelMask, CountOverlapCountsTheWholeWordsUnderTheBox) {
  Image a(70, 5);
  std::mt19937 rng(5);
  FillRandom(a, rng, 40);
  struct Box {
    int x, y, w, h;
  } boxes[] = {{5, 0, 1, 5}, {0, 0, 70, 5}, {31, 1, 2, 2}, {32, 0, 32, 5},
               {60, 3, 20, 10}, {-4, -2, 8, 4}, {69, 4, 1, 1}, {70, 0, 5, 5}, {33, 2, 30, 1}};
  for (const Box& box : boxes) {
    int firstColumn = std::max(box.x, 0), lastColumn = std::min(box.x + box.w - 1, a.width - 1);
    int expected = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = 0; x < a.width; ++x)
        if (firstColumn <= lastColumn && x / 32 >= firstColumn / 32 && x / 32 <= lastColumn / 32)
          expected += a.At(x, y);
    EXPECT_EQ(expected, a.mask.CountOverlap(box.x, box.y, KrBounds(0, 0, box.w - 1, box.h - 1)))
        << box.x << "," << box.y << " " << box.w << "x" << box.h;
  }
}

TEST(KrPixelMask, OneColumnBoxCountsAllOfItsWord) {
  Image a(64, 2);
  for (int x : {0, 9, 31, 32, 40}) a.Set(x, 0);
  a.Set(3, 1);
  // Column 5: the set bits of columns 0..31 of each row, not those of 32..63.
  EXPECT_EQ(4, a.mask.CountOverlap(5, 0, KrBounds(0, 0, 0, 1)));
  EXPECT_EQ(3, a.mask.CountOverlap(5, 0, KrBounds(0, 0, 0, 0)));
  EXPECT_EQ(2, a.mask.CountOverlap(37, 0, KrBounds(0, 0, 0, 1)));
  a.Set(5, 0);
  EXPECT_EQ(4, a.mask.CountOverlap(5, 0, KrBounds(0, 0, 0, 0)));
}

TEST(KrPixelMask, EmptyMasksNeverCollide) {
  KrPixelMask none(FixedPoint(1), FixedPoint(1), 0, 0);
  Image a(8, 8);
  a.Set(0, 0);
  EXPECT_FALSE(none.HasBits());
  EXPECT_EQ(0, a.mask.Collide(0, 0, KrBounds(0, 0, 7, 7), none));
  EXPECT_EQ(0, none.Collide(0, 0, KrBounds(0, 0, 7, 7), a.mask));
  EXPECT_EQ(0, none.CountOverlap(0, 0, KrBounds(0, 0, 7, 7)));
  EXPECT_EQ(0, a.mask.CountOverlap(0, 0, KrBounds()));
}

}  // namespace
