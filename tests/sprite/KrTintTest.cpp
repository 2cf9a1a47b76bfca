// Colour transforms: flags, composition and application, with the oracle
// taken from the per-channel formulas.
#include <gtest/gtest.h>

#include "sprite/KrTint.h"

namespace {

// By default the multiply is white with alpha byte 0, and the add is black with 255 in its alpha
// byte, which holds the alpha factor.
TEST(KrTint, DefaultIsIdentity) {
  const KrTint t;
  EXPECT_TRUE(t.IsIdentity());
  EXPECT_FALSE(t.HasAlpha());
  EXPECT_FALSE(t.HasColor());
  EXPECT_EQ(KrColor::Make(255, 255, 255, 0), t.multiply);
  EXPECT_EQ(KrColor::Make(0, 0, 0, 255), t.add);
}

// Set takes the multiply and add of red, green and blue, then alpha. The identity requires
// multiplies of 255, adds of 0 and alpha 255. HasAlpha reacts to alpha alone, and HasColor to any
// colour byte.
TEST(KrTint, FlagsFollowTheBytes) {
  struct Case {
    int rm, ra, gm, ga, bm, ba, alpha;
    bool identity, hasAlpha, hasColor;
  } cases[] = {
      {255, 0, 255, 0, 255, 0, 255, true, false, false},
      {255, 0, 255, 0, 255, 0, 128, false, true, false},
      {254, 0, 255, 0, 255, 0, 255, false, false, true},
      {255, 0, 255, 1, 255, 0, 255, false, false, true},
      {255, 0, 255, 0, 255, 7, 3, false, true, true},
      {511, 256, 255, 0, 255, 0, 255, false, false, false},  // low bytes 255, 0
  };
  for (const Case& c : cases) {
    KrTint t;
    t.Set(c.rm, c.ra, c.gm, c.ga, c.bm, c.ba, c.alpha);
    if (c.rm == 511) {
      // Only the low byte of each value is kept.
      EXPECT_EQ(255, t.multiply.red);
      EXPECT_EQ(0, t.add.red);
      EXPECT_TRUE(t.IsIdentity());
      continue;
    }
    EXPECT_EQ(c.identity, t.IsIdentity()) << c.rm << " " << c.alpha;
    EXPECT_EQ(c.hasAlpha, t.HasAlpha());
    EXPECT_EQ(c.hasColor, t.HasColor());
    EXPECT_EQ(0, t.multiply.alpha);
  }
  // SetAlpha updates the flags as well.
  KrTint t;
  t.SetAlpha(10);
  EXPECT_TRUE(t.HasAlpha());
  EXPECT_FALSE(t.IsIdentity());
  t.SetAlpha(255);
  EXPECT_TRUE(t.IsIdentity());
}

TEST(KrTint, ComposeAppliesParentThenChild) {
  KrTint parent, child;
  parent.Set(255, 100, 255, 0, 255, 0, 255);
  child.Set(128, 0, 128, 0, 128, 0, 255);
  // The parent's add is scaled by the child's multiply: 100 x 128 / 255 = 50 with integer
  // division. The multiplies combine the same way.
  child.Compose(parent);
  EXPECT_EQ(128, child.multiply.red);
  EXPECT_EQ(50, child.add.red);  // 0 + 100 x 128 / 255
  EXPECT_EQ(128, child.multiply.green);
  EXPECT_EQ(0, child.add.green);
  EXPECT_TRUE(child.HasColor());

  // Grid against the formulas: m' = pm x m / 255, a' = a + pa x m / 255
  // (saturated), alpha' = palpha x alpha / 255.
  const int values[] = {0, 1, 100, 128, 200, 255};
  // 6^4 = 1296 combinations. ASSERT stops at the first mismatch; for example, pm 200 and m 128
  // give 25600 / 255 = 100.
  for (int pm : values)
    for (int pa : values)
      for (int m : values)
        for (int a : values) {
          KrTint p, c;
          p.Set(pm, pa, 255, 0, 255, 0, pa);
          c.Set(m, a, 255, 0, 255, 0, m);
          c.Compose(p);
          const int add = a + pa * m / 255;
          ASSERT_EQ(pm * m / 255, c.multiply.red);
          ASSERT_EQ(add > 255 ? 255 : add, c.add.red) << pm << " " << pa << " " << m << " " << a;
          ASSERT_EQ(pa * m / 255, c.add.alpha);
        }
}

TEST(KrTint, ComposeOfBrightAddsSaturates) {
  KrTint parent, child;
  parent.Set(255, 200, 255, 0, 255, 0, 255);
  child.Set(255, 200, 255, 0, 255, 0, 255);
  child.Compose(parent);
  // The add saturates: 200 + 200 x 255 / 255 = 400 becomes 255.
  EXPECT_EQ(255, child.add.red);  // not (200 + 200) & 255
}

// Apply scales by 256, not 255: 200 x 128 / 256 = 100, plus 10 gives 110. Red saturates at 255 x
// 255 / 256 + 10, and blue is 0 times 99 plus 255. Alpha passes through unchanged.
TEST(KrTint, ApplyTransformsColourChannelsOnly) {
  KrTint t;
  t.Set(128, 10, 128, 10, 128, 10, 255);
  KrColor c = KrColor::Make(200, 200, 200, 77);
  t.Apply(&c);
  EXPECT_EQ(KrColor::Make(110, 110, 110, 77), c);

  KrTint bright;
  bright.Set(255, 10, 255, 0, 0, 255, 255);
  KrColor d = KrColor::Make(255, 17, 99, 0);
  bright.Apply(&d);
  EXPECT_EQ(255, d.red);  // 10 + 254 saturates
  EXPECT_EQ((255 * 17) / 256, d.green);
  EXPECT_EQ(255, d.blue);
  EXPECT_EQ(0, d.alpha);
}

// Equality compares the colour bytes only, so a stale identity flag is ignored, while a changed
// alpha byte is not.
TEST(KrTint, ComparisonIgnoresFlags) {
  KrTint a, b;
  a.Set(10, 20, 30, 40, 50, 60, 70);
  b.Set(10, 20, 30, 40, 50, 60, 70);
  EXPECT_TRUE(a == b);
  b.identity = 1;  // flags out of date do not matter
  EXPECT_TRUE(a == b);
  b.SetAlpha(71);
  EXPECT_TRUE(a != b);
}

}  // namespace
