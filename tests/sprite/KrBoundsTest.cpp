// Rectangles of inclusive edges: emptiness, overlap, union, intersection.
#include <gtest/gtest.h>

#include <cstdint>

#include "sprite/KrBounds.h"

namespace {

// A default box is (-1, -1, -2, -2), with each max below its min; a box is valid only while no max
// is below its min, and an invalid box has area 0.
TEST(KrBounds, DefaultIsEmptyAndEdgesAreInclusive) {
  const KrBounds none;
  EXPECT_EQ(KrBounds(-1, -1, -2, -2), none);
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(KrBounds(0, 0, -1, 5).IsValid());
  EXPECT_FALSE(KrBounds(0, 0, 5, -1).IsValid());
  const KrBounds one(0, 0, 0, 0);
  EXPECT_TRUE(one.IsValid());
  EXPECT_EQ(1, one.Area());
  // Edges are inclusive, so the width is 5 - 2 + 1 = 4 and the height is 4 - 3 + 1 = 2.
  const KrBounds r(2, 3, 5, 4);
  EXPECT_EQ(4, r.Width());
  EXPECT_EQ(2, r.Height());
  EXPECT_EQ(8, r.Area());
  EXPECT_EQ(0, none.Area());
}

TEST(KrBounds, IntersectsWhenSharingAPixel) {
  struct Case {
    KrBounds a, b;
    bool meet;
  } cases[] = {
      {{0, 0, 9, 9}, {9, 9, 20, 20}, true},   // one shared corner pixel
      {{0, 0, 9, 9}, {10, 0, 20, 9}, false},  // adjacent columns
      {{0, 0, 9, 9}, {0, 10, 9, 20}, false},  // adjacent rows
      {{0, 0, 9, 9}, {3, 3, 4, 4}, true},     // inside
      {{0, 0, 9, 9}, {-5, 4, 20, 5}, true},   // band across
  };
  // Each case is checked both ways round, because the answer must not depend on which box asks.
  for (const Case& c : cases) {
    EXPECT_EQ(c.meet, c.a.Intersects(c.b));
    EXPECT_EQ(c.meet, c.b.Intersects(c.a));
  }
}

TEST(KrBounds, PointsUnionIntersectionTranslateInflate) {
  KrBounds r(2, 3, 5, 4);
  EXPECT_TRUE(r.ContainsPoint(2, 3));
  EXPECT_TRUE(r.ContainsPoint(5, 4));
  EXPECT_FALSE(r.ContainsPoint(6, 4));
  EXPECT_FALSE(r.ContainsPoint(2, 2));

  KrBounds u = r;
  u.DoUnion(KrBounds(-1, 10, 0, 12));
  EXPECT_EQ(KrBounds(-1, 3, 5, 12), u);

  // The intersection keeps the larger mins and the smaller maxes: x runs from max(2, 4) to min(5,
  // 10), which is 4 to 5, and y from 3 to min(4, 3), a single row.
  KrBounds i = r;
  i.DoIntersection(KrBounds(4, 0, 10, 3));
  EXPECT_EQ(KrBounds(4, 3, 5, 3), i);
  // Disjoint boxes leave the mins above the maxes, which reads as invalid.
  i.DoIntersection(KrBounds(100, 100, 101, 101));
  EXPECT_FALSE(i.IsValid());

  r.Translate(10, -3);
  EXPECT_EQ(KrBounds(12, 0, 15, 1), r);
  // Inflate lowers each min and raises each max by the margin: 12 - 2 = 10 and 15 + 2 = 17.
  r.Inflate(2);
  EXPECT_EQ(KrBounds(10, -2, 17, 3), r);
  EXPECT_TRUE(r != KrBounds(10, -2, 17, 4));
  EXPECT_FALSE(r != KrBounds(10, -2, 17, 3));
  r.Assign(1, 2, 3, 4);
  EXPECT_EQ(1, r.xmin);
  EXPECT_EQ(2, r.ymin);
  EXPECT_EQ(3, r.xmax);
  EXPECT_EQ(4, r.ymax);
}

// A view margin may be any 32-bit value: the edges stop at the ends of the
// 32-bit range (worked by hand: 10 + INT32_MAX and -10 - INT32_MAX do not
// fit; -10 - INT32_MIN does) instead of wrapping round to the other side.
TEST(KrBounds, InflateStopsAtTheEndsOfTheRange) {
  // A negative margin turns a box inside out: with INT32_MIN, xmin becomes -10 - INT32_MIN =
  // 2147483638, while ymin stops at INT32_MAX; with -3, ymin 3 ends above ymax 2.
  const struct {
    KrBounds before;
    int32_t margin;
    KrBounds after;
  } cases[] = {
      {KrBounds(-10, 0, 10, 5), INT32_MAX, KrBounds(INT32_MIN, -INT32_MAX, INT32_MAX, INT32_MAX)},
      {KrBounds(-10, 0, 10, 5), INT32_MIN, KrBounds(2147483638, INT32_MAX, -2147483638, -2147483643)},
      {KrBounds(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 1, KrBounds(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)},
      {KrBounds(-10, 0, 10, 5), -3, KrBounds(-7, 3, 7, 2)},
  };
  for (const auto& c : cases) {
    KrBounds b = c.before;
    b.Inflate(c.margin);
    EXPECT_EQ(b, c.after) << c.margin << ": " << b.xmin << " " << b.ymin << " " << b.xmax << " " << b.ymax;
  }
  // A box grown by INT32_MAX reaches points a million away, and one shrunk by INT32_MIN is inside
  // out and so invalid.
  KrBounds everything(-10, 0, 10, 5);
  everything.Inflate(INT32_MAX);
  EXPECT_TRUE(everything.Intersects(KrBounds(1000000, -1000000, 1000001, -999999)));
  KrBounds nothing(-10, 0, 10, 5);
  nothing.Inflate(INT32_MIN);
  EXPECT_FALSE(nothing.IsValid());
}

}  // namespace
