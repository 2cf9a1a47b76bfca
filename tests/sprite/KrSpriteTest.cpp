/*
 * Checks the sprite node's action and frame selection, animation, drawing, infinite tiling,
 * bounds, hit testing, collisions, probing and cloning, plus the null image. Shape encodes a
 * picture into a run frame and remembers which rectangle of the picture the frame keeps.
 * Brute-force oracles paint or count pixels from that picture, and each test compares their result
 * with what the sprite draws or reports. The fixture starts SDL video, makes a 64 by 48 screen
 * filled with kFill and a stage over it, and owns every resource made through Resource until
 * TearDown.
 */
#include "sprite/KrSprite.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <memory>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrAction.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrNullImage.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"
#include "sprite/KrTint.h"
#include "tests/fixture/RunFrameEncoding.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/sprite/RunFrameTestSupport.h"
#include "tests/sprite/SceneTestNodes.h"

using namespace rftest;

namespace {

const int kW = 64, kH = 48;
// The background colour, which lets the oracles tell untouched pixels from drawn ones.
const uint32_t kFill = 0x00102030;

// A picture, its hot spot and the frame spec encoded from it.
struct Shape {
  Picture picture;
  int hotX = 0, hotY = 0;
  // The frame layout encoded from the picture, which Resource writes into a record.
  fixture::FrameLayout spec;
  int left = 0, top = 0;  // first kept column and row
  int width = 0, height = 0;

  Shape(const Picture& p, int hx, int hy) : picture(p), hotX(hx), hotY(hy) {
    KrRunFrame f;
    EXPECT_TRUE(fixture::EncodeFramePixels(&f, p.argb, p.width, p.height, hx,
                                           hy, p.width, 3));
    spec = fixture::FrameLayoutOf(f);
    // The frame's offset is relative to the hot spot, so adding the hot spot gives the column in
    // picture coordinates; an offset of -4 with a hot x of 4 means column 0.
    left = f.OffsetX() + hx;
    top = f.OffsetY() + hy;
    width = f.Width();
    height = f.Height();
    // The layout and the extents have been taken out, so the encoded frame is freed here.
    f.Free();
  }
  // Whether the frame has a pixel at (x, y) relative to the hot spot.
  bool Solid(int x, int y) const {
    // Shifts a hot-spot-relative point into picture coordinates; anything outside the picture or
    // with alpha 0 counts as empty.
    const int px = x + hotX, py = y + hotY;
    return px >= 0 && py >= 0 && px < picture.width && py < picture.height &&
           picture.Alpha(px, py) != 0;
  }
};

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    surface = MakeScreen32(kW, kH, kFill);
    stage = new KrStage(surface);
    // After the stage: its vault starts the reading settings afresh.
    SetResourceFileVersion(5);
    SetStreamStringPrefixed(false);
  }
  void TearDown() override {
    // The resources are deleted before the stage and the surface it draws on.
    for (KrSpriteResource* r : resources) delete r;
    delete stage;
    SDL_FreeSurface(surface);
    SetResourceFileVersion(0);
    SDL_Quit();
  }

  // A resource whose actions hold the given frames (by name, id i + 1).
  KrSpriteResource* Resource(
      const std::vector<std::pair<std::string, std::vector<fixture::FrameLayout>>>&
          actions) {
    fixture::SpriteSpec spec;
    spec.name = "res";
    uint32_t id = 1;
    for (const auto& a : actions) {
      fixture::ActionSpec action;
      action.name = a.first;
      action.id = id++;
      action.frames = a.second;
      spec.actions.push_back(action);
    }
    fixture::ByteWriter w;
    fixture::WriteSpriteRecord(w, spec, 5, false);
    fixture::Bytes bytes = w.Data();
    tvkRWops* stream = StreamOver(bytes);
    // Reads the record directly with a size of 0, without going through the factory.
    KrResource* r = KrSpriteResource::ReadRecord(0, stream);
    tvkRWclose(stream);
    EXPECT_NE(r, nullptr);
    resources.push_back(r->AsSprite());
    return r->AsSprite();
  }

  // Draws onto a fresh kFill screen rather than the stage's surface, so every call starts from the
  // same background; CalcComposite runs first so the draw uses the current position, scale and
  // tiling.
  std::vector<uint32_t> DrawAlone(KrSprite& sprite, const KrBounds& clip) {
    SDL_Surface* s = MakeScreen32(kW, kH, kFill);
    KrDrawTarget target(s);
    sprite.CalcComposite(0);
    sprite.Draw(&target, clip, 0);
    std::vector<uint32_t> out = Snapshot32(s);
    SDL_FreeSurface(s);
    return out;
  }

  SDL_Surface* surface = nullptr;
  KrStage* stage = nullptr;
  std::vector<KrSpriteResource*> resources;
};

// A solid frame whose pixels differ by x * 8 + y.
fixture::FrameLayout Dot(int w, int h) {
  return fixture::SolidFrame(w, h, [](int x, int y) -> uint32_t {
    return 0xff000000u | uint32_t(x * 8 + y);
  });
}

TEST_F(SpriteTest, FramesAndActionsAreClamped) {
  KrSpriteResource* r =
      Resource({{"walk", {Dot(2, 2), Dot(3, 2), Dot(4, 2)}}, {"stand", {Dot(1, 1)}}});
  KrSprite sprite(r, 0);
  EXPECT_EQ(sprite.GetAction(), r->GetActionAt(0));
  EXPECT_EQ(sprite.NumFrames(), 3);
  // ShowFrame clamps into 0 .. NumFrames() - 1, so 10 becomes 2 and -3 becomes 0.
  sprite.ShowFrame(10);
  EXPECT_EQ(sprite.Frame(), 2);
  sprite.ShowFrame(-3);
  EXPECT_EQ(sprite.Frame(), 0);
  sprite.ShowFrame(2);
  // Switching to the one-frame "stand" clamps the current frame 2 down to 0.
  EXPECT_TRUE(sprite.ShowAction(tvkString("stand")));
  EXPECT_EQ(sprite.Frame(), 0);  // within the one frame of "stand"
  // A failed lookup by name or by id returns false and keeps the current action.
  EXPECT_FALSE(sprite.ShowAction(tvkString("fly")));
  EXPECT_EQ(sprite.GetAction(), r->GetActionAt(1));
  EXPECT_TRUE(sprite.ShowActionById(1));
  EXPECT_EQ(sprite.GetAction(), r->GetActionAt(0));
  EXPECT_FALSE(sprite.ShowActionById(99));
  EXPECT_EQ(sprite.GetAction(), r->GetActionAt(0));
  int dx = 0, dy = 0;
  // The summed advance of the frames in this resource is 0 on both axes.
  sprite.SumOfAdvances(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST_F(SpriteTest, RotationSuffixesPickActions) {
  KrSpriteResource* r = Resource({{"car", {Dot(1, 1)}},
                                  {"car.ROT270", {Dot(1, 1)}},
                                  {"car.ROT005", {Dot(1, 1)}},
                                  {"car.ROT000", {Dot(1, 1)}}});
  KrSprite sprite(r, 0);
  const struct {
    int angle;
    int action;  // index, -1: unchanged
  } cases[] = {{-90, 1}, {725, 2}, {360, 3}, {-720, 3}, {270, 1}, {5, 2}, {91, -1}};
  for (const auto& c : cases) {
    KrAction* before = sprite.GetAction();
    const bool found = sprite.SetRotation(tvkString("car"), c.angle);
    EXPECT_EQ(found, c.action >= 0) << c.angle;
    EXPECT_EQ(sprite.GetAction(),
              c.action >= 0 ? r->GetActionAt(c.action) : before)
        << c.angle;
  }
}

TEST_F(SpriteTest, AnimateReportsEndsInBothDirections) {
  KrSpriteResource* r = Resource({{"walk", {Dot(1, 1), Dot(1, 1), Dot(1, 1)}},
                                  {"one", {Dot(1, 1)}}});
  KrSprite sprite(r, 0);
  // Frame rate 0 becomes 30: every call at 30 game frames is due.
  std::vector<std::pair<int, bool>> steps;
  for (int i = 0; i < 4; ++i) {
    bool end = sprite.Animate(true, 30);
    steps.push_back({sprite.Frame(), end});
  }
  // Going forward, the call that reaches the last frame reports the end, and the next call wraps
  // to 0.
  EXPECT_EQ(steps, (std::vector<std::pair<int, bool>>{
                       {1, false}, {2, true}, {0, false}, {1, false}}));
  steps.clear();
  for (int i = 0; i < 4; ++i) {
    bool end = sprite.Animate(false, 30);
    steps.push_back({sprite.Frame(), end});
  }
  // Going backward from frame 1, reaching frame 0 reports the end, and the next call wraps to the
  // last frame, 2.
  EXPECT_EQ(steps, (std::vector<std::pair<int, bool>>{
                       {0, true}, {2, false}, {1, false}, {0, true}}));
  ASSERT_TRUE(sprite.ShowAction(tvkString("one")));
  EXPECT_FALSE(sprite.Animate(true, 30));  // never the end of one frame
  EXPECT_EQ(sprite.Frame(), 0);
}

TEST_F(SpriteTest, ActionWithoutFramesIsHarmless) {
  KrSpriteResource* r = Resource({{"empty", {}}});
  KrSprite sprite(r, 0);
  sprite.ShowFrame(4);
  // With no frames, ShowFrame leaves the frame at -1 whatever index it is asked for.
  EXPECT_EQ(sprite.Frame(), -1);
  EXPECT_FALSE(sprite.Animate(true, 30));
  EXPECT_FALSE(sprite.Animate(false, 30));
  sprite.SetPosition(10, 10);
  const std::vector<uint32_t> blank(kW * kH, kFill);
  EXPECT_EQ(DrawAlone(sprite, KrBounds(0, 0, kW - 1, kH - 1)), blank);
  // With no frame the bounds are invalid and nothing is hit, even with tiling on.
  EXPECT_FALSE(sprite.Bounds().IsValid());
  EXPECT_FALSE(sprite.HitTest(10, 10, 0, nullptr, 0));
  sprite.SetInfinite(KrSprite::kInfiniteXY);
  EXPECT_EQ(DrawAlone(sprite, KrBounds(0, 0, kW - 1, kH - 1)), blank);
  // A resource without any action.
  KrSpriteResource bare(tvkString("bare"));
  KrSprite none(&bare, 0);
  // A resource holding no action gives a sprite with a null action, which still animates and draws
  // as a no-op.
  EXPECT_EQ(none.GetAction(), nullptr);
  EXPECT_FALSE(none.Animate(true, 30));
  EXPECT_EQ(DrawAlone(none, KrBounds(0, 0, kW - 1, kH - 1)), blank);
}

TEST_F(SpriteTest, DrawsAtCompositePlacementWithScale) {
  Shape shape(PatternPicture(13, 9, 3), 4, 2);
  KrSpriteResource* r = Resource({{"a", {shape.spec}}});
  KrSprite sprite(r, 0);
  const struct {
    double x, y, s;
    KrBounds clip;
  } cases[] = {{20, 15, 1, KrBounds(0, 0, kW - 1, kH - 1)},
               {20.5, 15.25, 1, KrBounds(18, 14, 30, 20)},
               {-2, 40, 1, KrBounds(0, 0, kW - 1, kH - 1)},
               {30, 20, 2, KrBounds(0, 0, kW - 1, kH - 1)},
               {30, 20, 0.5, KrBounds(0, 0, kW - 1, kH - 1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.s);
    sprite.SetPosition(FixedPoint::FromDouble(c.x), FixedPoint::FromDouble(c.y));
    sprite.SetScale(FixedPoint::FromDouble(c.s), FixedPoint::FromDouble(c.s));
    const std::vector<uint32_t> got = DrawAlone(sprite, c.clip);
    EXPECT_EQ(got,
              OraclePaint(shape.picture, shape.hotX, shape.hotY, At(c.x, c.y, c.s, c.s),
                          c.clip, kW, kH, kFill));
  }
}

TEST_F(SpriteTest, InfiniteTilingMatchesRepeatedOracle) {
  // The second shape's hot spot lies right of and below its pixels.
  const Shape shapes[] = {Shape(PatternPicture(11, 7, 5), 3, 2),
                          Shape(PatternPicture(9, 6, 8), 14, 11)};
  const KrBounds clips[] = {KrBounds(0, 0, kW - 1, kH - 1),
                            KrBounds(7, 5, 40, 30), KrBounds(50, 40, 63, 47),
                            KrBounds(0, 0, 0, 0)};
  for (const Shape& shape : shapes) {
    KrSpriteResource* r = Resource({{"a", {shape.spec}}});
    for (int mode = 1; mode <= 3; ++mode)
      for (const KrBounds& clip : clips)
        for (double pos : {13.0, -27.5, 70.0}) {
          SCOPED_TRACE(testing::Message() << "mode " << mode << " pos " << pos
                                          << " clip " << clip.xmin << ","
                                          << clip.ymin << " hot " << shape.hotX);
          KrSprite sprite(r, 0);
          sprite.SetInfinite(mode);
          sprite.SetPosition(FixedPoint::FromDouble(pos),
                             FixedPoint::FromDouble(pos / 2));
          std::vector<uint32_t> got = DrawAlone(sprite, clip);
          // The expected tiles start from the position truncated to whole pixels.
          const int x0 = FixedPoint::FromDouble(pos).ToInt();
          const int y0 = FixedPoint::FromDouble(pos / 2).ToInt();
          std::vector<uint32_t> want(kW * kH, kFill);
          // Mode 1 repeats along x, mode 2 along y and mode 3 along both; tiles repeat at the kept
          // width and height of the frame, not at the picture's size.
          const bool alongX = mode != 2, alongY = mode != 1;
          // Twenty tiles either side of the start are painted into the expected image, and the
          // clip keeps the oracle to what the sprite may draw.
          for (int ky = alongY ? -20 : 0; ky <= (alongY ? 20 : 0); ++ky)
            for (int kx = alongX ? -20 : 0; kx <= (alongX ? 20 : 0); ++kx)
              OraclePaintInto(want, shape.picture, shape.hotX, shape.hotY,
                              At(x0 + kx * shape.width, y0 + ky * shape.height),
                              clip, kW, kH);
          EXPECT_EQ(got, want);
        }
  }
}

TEST_F(SpriteTest, InfiniteTilingOfFrameFarFromHotSpot) {
  // The stored pixels lie thousands of pixels away from the hot spot: the
  // tiles that reach the screen are still found, and only those are walked.
  for (int hot : {-5000, 7000}) {
    const Shape shape(PatternPicture(10, 6, 61), hot, 2);
    KrSpriteResource* r = Resource({{"a", {shape.spec}}});
    KrSprite sprite(r, 0);
    sprite.SetInfinite(KrSprite::kInfiniteX);
    sprite.SetPosition(13, 20);
    const KrBounds clip(3, 0, 60, kH - 1);
    const std::vector<uint32_t> got = DrawAlone(sprite, clip);
    std::vector<uint32_t> want(kW * kH, kFill);
    // The offset of the stored pixels from the sprite's position, for example left - hot on x.
    const int offX = shape.left - hot, offY = shape.top - 2;
    for (int y = 0; y < kH; ++y)
      for (int x = clip.xmin; x <= clip.xmax; ++x) {
        const int ly = y - 20 - offY;
        if (ly < 0 || ly >= shape.height) continue;
        // C++ % keeps the sign of x - 13 - offX, so a negative remainder is moved up by one tile
        // width into 0 .. width - 1.
        int lx = (x - 13 - offX) % shape.width;
        if (lx < 0) lx += shape.width;
        uint32_t& d = want[size_t(y) * kW + x];
        d = Over(d, shape.picture.At(shape.left + lx, shape.top + ly));
      }
    EXPECT_EQ(got, want) << hot;
  }
}

TEST_F(SpriteTest, InfiniteBoundsCoverTheWindowAlongRepeatedAxes) {
  KrSpriteResource* r = Resource({{"a", {Dot(5, 4)}}});
  KrSprite sprite(r, 0);
  sprite.SetPosition(10, 12);
  const struct {
    int mode;
    KrBounds expected;
  } cases[] = {{0, KrBounds(10, 12, 14, 15)},
               {1, KrBounds(0, 12, kW - 1, 15)},
               {2, KrBounds(10, 0, 14, kH - 1)},
               {3, KrBounds(0, 0, kW - 1, kH - 1)}};
  for (const auto& c : cases) {
    sprite.SetInfinite(c.mode);
    sprite.CalcComposite(0);
    EXPECT_EQ(sprite.Bounds(), c.expected) << c.mode;
    KrBounds single;
    // ComputeBounds still reports one tile, whatever the tiling.
    sprite.ComputeBounds(&single, 0);
    EXPECT_EQ(single, KrBounds(10, 12, 14, 15));
  }
}

TEST_F(SpriteTest, HitTestFollowsPixelsScaleAndTiling) {
  Shape shape(PatternPicture(12, 10, 11), 5, 4);
  KrSpriteResource* r = Resource({{"a", {shape.spec}}});
  for (double scale : {1.0, 2.0}) {
    for (int mode : {0, 1, 2}) {
      KrSprite sprite(r, 0);
      sprite.SetPosition(20, 15);
      sprite.SetScale(FixedPoint::FromDouble(scale), FixedPoint::FromDouble(scale));
      sprite.SetInfinite(mode);
      sprite.CalcComposite(0);
      // The inverse scale in 1/2048 units: 2048 at scale 1 and 1024 at scale 2.
      const int step = int(2048 / scale);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          // Local pixel: (screen - position) / scale, rounded as (v + 64) >> 11.
          int lx = ((x - 20) * step + 64) >> 11;
          int ly = ((y - 15) * step + 64) >> 11;
          // Maps v into the tile's range -hot .. tile - hot - 1 by wrapping it about the kept
          // region, where hot is the hot spot's distance from the first kept column or row.
          auto wrap = [](int v, int hot, int tile) {
            int p = v + hot;
            p %= tile;
            if (p < 0) p += tile;
            return p - hot;
          };
          const int hx = shape.hotX - shape.left, hy = shape.hotY - shape.top;
          if (mode == 1) lx = wrap(lx, hx, shape.width);
          if (mode == 2) ly = wrap(ly, hy, shape.height);
          GlGrowArray<KrImage*> hits;
          const bool hit = sprite.HitTest(x, y, 0, &hits, 0);
          ASSERT_EQ(hit, shape.Solid(lx, ly))
              << x << "," << y << " scale " << scale << " mode " << mode;
          // A hit reports exactly one image in the list.
          EXPECT_EQ(hits.Count(), hit ? 1 : 0);
        }
    }
  }
  KrSprite faded(r, 0);
  KrTint clear;
  clear.SetAlpha(0);
  faded.SetTint(clear);
  faded.SetPosition(20, 15);
  faded.CalcComposite(0);
  // A tint with alpha 0 makes the sprite unhittable, and so does SetHitTestable(false) with a
  // normal tint.
  EXPECT_FALSE(faded.HitTest(20, 15, 0, nullptr, 0));
  faded.SetTint(KrTint());
  faded.SetHitTestable(false);
  faded.CalcComposite(0);
  EXPECT_FALSE(faded.HitTest(20, 15, 0, nullptr, 0));
}

// Brute force: screen pixels where both sprites have a stored pixel.
int OverlapOracle(const Shape& a, int ax, int ay, const Shape& b, int bx,
                  int by) {
  // Scans a 400 by 400 window around the origin, which covers every position the collision tests
  // use.
  int count = 0;
  for (int y = -200; y < 200; ++y)
    for (int x = -200; x < 200; ++x)
      count += a.Solid(x - ax, y - ay) && b.Solid(x - bx, y - by);
  return count;
}

TEST_F(SpriteTest, MaskCollisionsMatchBruteForce) {
  const Shape a(PatternPicture(45, 12, 21), 6, 3);
  const Shape b(PatternPicture(38, 15, 22), 30, 9);
  KrSpriteResource* ra = Resource({{"a", {a.spec}}});
  KrSpriteResource* rb = Resource({{"b", {b.spec}}});
  const int positions[][4] = {{10, 10, 10, 10}, {10, 10, 40, 12}, {10, 10, 33, 5},
                              {40, 20, 10, 22}, {5, 5, 70, 5},    {0, 0, 31, 1},
                              {20, 20, 52, 30}, {20, 20, 20, 40}};
  int colliding = 0;
  for (const auto& p : positions) {
    KrSprite sa(ra, 0), sb(rb, 0);
    sa.SetPosition(p[0], p[1]);
    sb.SetPosition(p[2], p[3]);
    sa.CalcComposite(0);
    sb.CalcComposite(0);
    const int expected = OverlapOracle(a, p[0], p[1], b, p[2], p[3]);
    colliding += expected > 0;
    // The count is the same whichever sprite asks.
    EXPECT_EQ(sa.CollisionCount(&sb, 0), expected) << p[0] << "," << p[2];
    EXPECT_EQ(sb.CollisionCount(&sa, 0), expected) << p[0] << "," << p[2];
  }
  // At least four positions really overlap, so the equal counts are not all zeros.
  EXPECT_GE(colliding, 4);
}

TEST_F(SpriteTest, SolidBoxCollisionsCountWholeMaskWordsInOverlap) {
  const Shape s(PatternPicture(70, 6, 31), 0, 0);
  KrSpriteResource* r = Resource({{"a", {s.spec}}});
  KrSprite sprite(r, 0);
  sprite.SetPosition(0, 0);
  sprite.CalcComposite(0);
  const KrBounds sb = sprite.Bounds();
  const KrBounds boxes[] = {KrBounds(5, 2, 5, 3), KrBounds(30, 0, 40, 10),
                            KrBounds(-5, -5, 100, 100), KrBounds(66, 1, 80, 2)};
  for (const KrBounds& box : boxes) {
    TestBlock block(box.Width(), box.Height(), KrColor::Make(1, 2, 3),
                    KrColor::Make(1, 2, 3));
    block.SetSolidBox(true);
    block.SetPosition(box.xmin, box.ymin);
    block.CalcComposite(0);
    KrBounds r = sb;
    r.DoIntersection(box);
    int expected = 0;
    // The mask counts the sprite's pixels in the overlap's rows and in every
    // whole 32-pixel word of the mask that holds one of its columns.
    const int firstWord = (r.xmin - sb.xmin) / 32, lastWord = (r.xmax - sb.xmin) / 32;
    for (int y = r.ymin; y <= r.ymax; ++y)
      for (int x = sb.xmin; x <= sb.xmax; ++x) {
        const int word = (x - sb.xmin) / 32;
        if (word >= firstWord && word <= lastWord) expected += s.Solid(x, y);
      }
    EXPECT_EQ(sprite.CollisionCount(&block, 0), expected) << box.xmin;
    EXPECT_EQ(block.CollisionCount(&sprite, 0), expected) << box.xmin;
  }
  // Two solid boxes meeting in a 3 x 4 rectangle.
  TestBlock one(5, 6, KrColor::Make(1, 1, 1), KrColor::Make(1, 1, 1));
  TestBlock two(5, 6, KrColor::Make(1, 1, 1), KrColor::Make(1, 1, 1));
  one.SetSolidBox(true);
  two.SetSolidBox(true);
  one.SetPosition(10, 10);
  two.SetPosition(12, 12);
  one.CalcComposite(0);
  two.CalcComposite(0);
  // Box one covers 10..14 by 10..15 and box two covers 12..16 by 12..17, so they share 3 columns
  // by 4 rows, which is 12 pixels.
  EXPECT_EQ(one.CollisionCount(&two, 0), 12);
  // Alpha 0 never collides.
  KrTint clear;
  clear.SetAlpha(0);
  two.SetTint(clear);
  two.CalcComposite(0);
  // Making the tint of either image alpha 0 leaves no collision.
  EXPECT_EQ(one.CollisionCount(&two, 0), 0);
}

TEST_F(SpriteTest, InfiniteSpriteCollidesAcrossTheWindow) {
  const Shape tile(PatternPicture(9, 8, 41), 2, 1);
  const Shape probe(PatternPicture(6, 5, 42), 0, 0);
  KrSpriteResource* rt = Resource({{"t", {tile.spec}}});
  KrSpriteResource* rp = Resource({{"p", {probe.spec}}});
  KrSprite band(rt, 0);
  band.SetInfinite(KrSprite::kInfiniteX);
  band.SetPosition(7, 20);
  band.CalcComposite(0);
  int hits = 0;
  for (int x = -3; x < kW; x += 5) {
    KrSprite other(rp, 0);
    other.SetPosition(x, 19);
    other.CalcComposite(0);
    // The band repeats every tile.width pixels along x.
    int expected = 0;
    for (int y = 0; y < kH; ++y)
      for (int sx = -10; sx < kW + 10; ++sx) {
        if (!probe.Solid(sx - x, y - 19)) continue;
        // The screen x is moved into tile coordinates relative to the band's kept region, wrapped
        // into one tile width, then shifted back to be relative to the hot spot.
        int lx = (sx - 7) + (tile.hotX - tile.left);
        lx %= tile.width;
        if (lx < 0) lx += tile.width;
        expected += tile.Solid(lx - (tile.hotX - tile.left), y - 20);
      }
    hits += expected > 0;
    EXPECT_EQ(band.CollisionCount(&other, 0), expected) << x;
    EXPECT_EQ(other.CollisionCount(&band, 0), expected) << x;
    // The test leaves both images' bounds as they were.
    EXPECT_EQ(band.Bounds(), KrBounds(0, 20 - tile.hotY + tile.top, kW - 1,
                                      20 - tile.hotY + tile.top + tile.height - 1));
  }
  // More than five probe positions must hit, so the band is really crossed at several points and
  // not at just one tile.
  EXPECT_GT(hits, 5);
  // Far below the band: nothing.
  KrSprite below(rp, 0);
  below.SetPosition(30, 40);
  below.CalcComposite(0);
  EXPECT_EQ(band.CollisionCount(&below, 0), 0);
}

TEST_F(SpriteTest, ProbeSidesPointTowardTheOverlap) {
  const Shape a(PatternPicture(14, 14, 51), 0, 0);
  const Shape b(PatternPicture(14, 14, 52), 0, 0);
  KrSpriteResource* ra = Resource({{"a", {a.spec}}});
  KrSpriteResource* rb = Resource({{"b", {b.spec}}});
  const int others[][2] = {{10, 2}, {-9, 1}, {3, 11}, {2, -10}, {0, 0}};
  for (const auto& o : others) {
    KrSprite sa(ra, 0), sb(rb, 0);
    sa.SetPosition(20, 20);
    sb.SetPosition(20 + o[0], 20 + o[1]);
    sa.CalcComposite(0);
    sb.CalcComposite(0);
    int dx = 99, dy = 99;
    sa.ProbeCollisionSides(&sb, &dx, &dy, false);
    auto count = [&](int ox, int oy) {
      return OverlapOracle(a, 20 + ox, 20 + oy, b, 20 + o[0], 20 + o[1]);
    };
    // dx is the overlap with a moved one pixel right minus the overlap with it moved one pixel
    // left, and dy is the same along y.
    EXPECT_EQ(dx, count(1, 0) - count(-1, 0)) << o[0] << "," << o[1];
    EXPECT_EQ(dy, count(0, 1) - count(0, -1)) << o[0] << "," << o[1];
    // Probing leaves the sprite's placement and bounds as they were.
    EXPECT_EQ(sa.LocalPlacement().x, FixedPoint(20));
    EXPECT_EQ(sa.Bounds().xmin, 20 + a.left);
  }
}

TEST_F(SpriteTest, CloneKeepsActionAndFrameOnly) {
  KrSpriteResource* r =
      Resource({{"a", {Dot(1, 1)}}, {"b", {Dot(1, 1), Dot(2, 2), Dot(3, 3)}}});
  // The sprite is given its own address as user data, so the clone's null user data shows that it
  // is not copied.
  KrSprite sprite(r, &sprite);
  sprite.ShowAction(tvkString("b"));
  sprite.ShowFrame(2);
  sprite.SetPosition(5, 6);
  sprite.SetInfinite(KrSprite::kInfiniteX);
  std::unique_ptr<KrImNode> copy(sprite.Clone());
  KrSprite* clone = copy->AsSprite();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->SpriteResource(), r);
  EXPECT_EQ(clone->GetAction(), r->GetActionAt(1));
  EXPECT_EQ(clone->Frame(), 2);
  EXPECT_EQ(clone->UserData(), nullptr);
  // Only the resource, action and frame are carried over; tiling and position go back to 0.
  EXPECT_EQ(clone->Infinite(), 0);
  EXPECT_EQ(clone->LocalPlacement().x, FixedPoint(0));
}

TEST(NullImage, DrawsNothingAndNeverCollides) {
  KrNullImage image;
  KrBounds out;
  image.ComputeBounds(&out, 0);
  // The bounds come out as (-1, -1, 0, 0), so a null image has nothing to draw.
  EXPECT_EQ(out, KrBounds(-1, -1, 0, 0));
  image.SetPosition(10, 10);
  image.CalcComposite(0);
  // CalcComposite does not pick up the position that was set.
  EXPECT_EQ(image.CompositePlacement().x, FixedPoint(0));  // left as it was
  EXPECT_EQ(image.GetResource(), nullptr);
  EXPECT_EQ(image.AsSprite(), nullptr);
  EXPECT_FALSE(image.HitTest(0, 0, 0, nullptr, 0));
  KrNullImage other;
  EXPECT_EQ(image.CollisionCount(&other, 0), 0);
}

}  // namespace
