/*
 * Tests run-length sprite frames from end to end: encoding ARGB pixels into trimmed lines of
 * opaque and translucent segments, reading frame records from byte streams (raw, compressed,
 * deferred and truncated), and drawing, hit testing, masking and canvas copying the result.
 * Drawing is checked pixel for pixel against OraclePaint, which paints the source picture
 * directly, so any difference in clipping, rounding or scaling shows as a mismatched screen word.
 * The fixture encodes one frame in SetUp with the resource-file version set to 5 and puts version
 * 0 back in TearDown. ReadRecord sets the version again before writing, because version 0 records
 * carry no body. Deferred bodies are read from a stream on demand, dropped by PurgeMemory and read
 * again on next use, both directly and through a stage's resource vault.
 */
#include "sprite/KrRunFrame.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrAction.h"
#include "sprite/KrBlitters.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"
#include "sprite/KrTint.h"
#include "tests/fixture/ResourceFileWriter.h"
#include "tests/fixture/RunFrameEncoding.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/sprite/RunFrameTestSupport.h"
#include "platform/tvkLog.h"

using namespace rftest;

namespace {

// Background every test screen starts from; the blank-screen checks compare against a buffer
// holding only this word.
const uint32_t kFill = 0x00336699;
// Written right after a record; reading it back as the next word shows the reader consumed exactly
// the record, whether it accepted or refused it.
const uint32_t kSentinel = 0x5eed5eed;

class RunFrameTest : public ::testing::Test {
 protected:
  // Version 5 is set before encoding so the frame and every record written from it use the layout
  // with bodies; the last two arguments become DeltaX 7 and DeltaY 9, and the hot spot (5, 4) sets
  // the offsets checked below.
  void SetUp() override {
    SetResourceFileVersion(5);
    picture = PatternPicture(23, 17);
    ASSERT_TRUE(fixture::EncodeFramePixels(&frame, picture.argb, picture.width,
                                           picture.height, kHotX, kHotY, 7, 9));
  }
  // Frees the shared frame's lines and puts the version back to 0, so the setting does not carry
  // into later tests.
  void TearDown() override {
    frame.Free();
    SetResourceFileVersion(0);
  }

  // Draws f on a fresh 40 x 30 screen and returns the screen.
  std::vector<uint32_t> Paint(KrRunFrame& f, const KrPlacement& p,
                              const KrBounds& clip) {
    SDL_Surface* s = MakeScreen32(kScreenW, kScreenH, kFill);
    KrDrawTarget target(s);
    f.Draw(&target, p, KrTint(), clip);
    std::vector<uint32_t> out = Snapshot32(s);
    SDL_FreeSurface(s);
    return out;
  }
  // Expected screen for placement p and clip, painted from the source picture with the fixture's
  // hot spot onto the same 40 x 30 fill.
  std::vector<uint32_t> Oracle(const KrPlacement& p, const KrBounds& clip) {
    return OraclePaint(picture, kHotX, kHotY, p, clip, kScreenW, kScreenH,
                       kFill);
  }

  // Reads one frame record written from spec, followed by a sentinel word
  // that shows where the reader left the stream.
  bool ReadRecord(const fixture::FrameLayout& spec, KrRunFrame* out,
                  uint32_t version = 5, bool* sentinelOk = 0) {
    // Set here as well as in SetUp because callers also read version 0 records; the value then
    // stays until TearDown or the next call.
    SetResourceFileVersion(version);
    fixture::ByteWriter w;
    fixture::WriteFrameRecord(w, spec, version);
    w.LE32(kSentinel);
    bytes = w.Data();
    tvkRWops* stream = StreamOver(bytes);
    // ReadHeader's result and the stream position are checked separately, so a refused record must
    // still leave the stream at the sentinel.
    const bool ok = out->ReadHeader(stream);
    // Reads the next word wherever the reader stopped; only an exact stop lands on the sentinel.
    const uint32_t after = StreamReadLE32(stream);
    if (sentinelOk) *sentinelOk = after == kSentinel;
    tvkRWclose(stream);
    return ok;
  }

  // Hot spot (5, 4) lies inside the 23 x 17 pattern; the 40 x 30 screen matches the clip
  // KrBounds(0, 0, 39, 29) used throughout.
  static const int kHotX = 5, kHotY = 4, kScreenW = 40, kScreenH = 30;
  Picture picture;
  KrRunFrame frame;
  fixture::Bytes bytes;
};

TEST_F(RunFrameTest, EncodingTrimsToOpaqueBoxAndPlacesHotSpot) {
  // The pattern's border is transparent: one column and row trimmed per side.
  EXPECT_EQ(frame.Width(), picture.width - 2);
  EXPECT_EQ(frame.Height(), picture.height - 2);
  // Offsets are the first opaque column and row, 1, minus the hot spot: 1 - 5 = -4 and 1 - 4 = -3.
  EXPECT_EQ(frame.OffsetX(), 1 - kHotX);
  EXPECT_EQ(frame.OffsetY(), 1 - kHotY);
  EXPECT_EQ(frame.DeltaX(), 7);
  EXPECT_EQ(frame.DeltaY(), 9);
  EXPECT_EQ(frame.Flags() & KrRunFrame::kFlagAlpha, KrRunFrame::kFlagAlpha);
}

TEST(RunFrameEncoding, AllTransparentAreaGivesEmptyFrame) {
  KrRunFrame f;
  // Alpha is zero though the color is white, so every pixel counts as transparent.
  std::vector<uint32_t> clear(6 * 4, 0x00ffffff);
  // Encoding reports false yet leaves a frame of zero size with no lines, which draws nothing and
  // can still be freed.
  EXPECT_FALSE(fixture::EncodeFramePixels(&f, clear, 6, 4));
  EXPECT_EQ(f.Width(), 0);
  EXPECT_EQ(f.Height(), 0);
  EXPECT_EQ(f.Lines(), nullptr);
  SDL_Surface* s = MakeScreen32(8, 8, kFill);
  KrDrawTarget target(s);
  f.Draw(&target, At(2, 2), KrTint(), KrBounds(0, 0, 7, 7));
  for (uint32_t v : Snapshot32(s)) EXPECT_EQ(v, kFill);
  SDL_FreeSurface(s);
  f.Free();
}

TEST(RunFrameEncoding, OpaqueThenTranslucentRunsBecomeTwoSegments) {
  KrRunFrame f;
  // One row: opaque, opaque, translucent, transparent, opaque.
  std::vector<uint32_t> row = {0xff010203, 0xff040506, 0x80070809, 0x00000000,
                               0xff0a0b0c};
  ASSERT_TRUE(fixture::EncodeFramePixels(&f, row, 5, 1));
  const KrRunLine* lines = f.Lines();
  ASSERT_NE(lines, nullptr);
  // The transparent pixel at x = 3 ends one segment and the change from alpha 255 to 0x80 at x = 2
  // ends another, giving runs 0..1, 2..2 and 4..4.
  ASSERT_EQ(lines[0].segmentCount, 3);
  EXPECT_TRUE(lines[0].flags & KrRunLine::kAlphaBit);
  const KrRunSegment* s = lines[0].segments;
  EXPECT_EQ(s[0].First(), 0);
  EXPECT_EQ(s[0].Last(), 1);
  // Opaque runs store three bytes per pixel with no alpha; translucent runs store four, the last
  // byte being alpha, as pixels[3] == 0x80 shows.
  EXPECT_EQ(s[0].BytesPerPixel(), 3);
  EXPECT_FALSE(s[0].HasAlpha());
  EXPECT_EQ(s[1].First(), 2);
  EXPECT_EQ(s[1].Last(), 2);
  EXPECT_EQ(s[1].BytesPerPixel(), 4);
  EXPECT_TRUE(s[1].HasAlpha());
  EXPECT_EQ(s[1].pixels[3], 0x80);
  EXPECT_EQ(s[2].First(), 4);
  // Pixels of a 3-byte run are blue, green, red.
  EXPECT_EQ(s[0].pixels[0], 0x03);
  EXPECT_EQ(s[0].pixels[2], 0x01);
  f.Free();
}

TEST_F(RunFrameTest, UnscaledDrawMatchesOracleAcrossClipEdges) {
  // Positions are rounded in 21.11 fixed point with a bias of 64: 10.5 gives 21504 + 64 = 21568,
  // which shifts right 11 to 10, while 10.97 gives 22466 + 64 = 22530, which shifts to 11.
  const struct {
    double x, y;
    KrBounds clip;
  } cases[] = {
      {10, 8, KrBounds(0, 0, 39, 29)},     // whole frame visible
      {10, 8, KrBounds(9, 0, 39, 29)},     // left clip inside segments
      {10, 8, KrBounds(0, 0, 17, 29)},     // right clip inside segments
      {10, 8, KrBounds(0, 7, 39, 29)},     // top clip
      {10, 8, KrBounds(0, 0, 39, 12)},     // bottom clip
      {10, 8, KrBounds(12, 9, 12, 9)},     // a single pixel
      {10, 8, KrBounds(30, 25, 39, 29)},   // misses the frame
      {-3, -2, KrBounds(0, 0, 39, 29)},    // off the screen's top-left
      {35, 26, KrBounds(0, 0, 39, 29)},    // off the screen's bottom-right
      {10, 8, KrBounds(-50, -50, 90, 90)},  // clip larger than the screen
      {10.5, 8.49, KrBounds(0, 0, 39, 29)},  // 0.5 rounds down (bias 1/32)
      {10.97, 8.97, KrBounds(0, 0, 39, 29)},  // rounds up past 31/32
  };
  // Each case is traced by position and clip corner; the screen must equal the oracle word for
  // word, including pixels outside the clip left at kFill.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " clip "
                                    << c.clip.xmin << "," << c.clip.ymin);
    const KrPlacement p = At(c.x, c.y);
    EXPECT_EQ(Paint(frame, p, c.clip), Oracle(p, c.clip));
  }
}

// Opaque runs of every length from 1 to 40 (and translucent ones between
// them) on each line, shifted line by line.
Picture LongRunsPicture() {
  // Line y has y + 1 opaque pixels from x = 2, alpha 99 at x = 5 + y to 7 + y, and (y % 17) + 1
  // opaque pixels from x = 9 + y; for y = 3 that is opaque 2..5, translucent 8..10 and opaque
  // 12..15. No line reaches past x = 58, inside the 72 columns.
  Picture p;
  p.width = 72;
  p.height = 41;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int run = y;  // line y holds a run of y + 1 opaque pixels
      uint32_t alpha = 0;
      if (x >= 2 && x < 2 + run + 1) alpha = 255;
      else if (x >= 5 + run && x < 8 + run) alpha = 99;
      else if (x >= 9 + run && x < 9 + run + (y % 17) + 1) alpha = 255;
      // Channel values can pass 255 (x * 3 + y * 5 reaches 413) and spill into the next channel;
      // the 0xffffff mask only keeps the spill out of alpha.
      const uint32_t rgb = uint32_t(x * 3 + y * 5) << 16 | uint32_t(x * 7) << 8 | uint32_t(y * 11 + x);
      p.argb.push_back((alpha << 24) | (rgb & 0xffffff));
    }
  return p;
}

// Whole frames on the full-byte 32-bit layout may skip the blitter call per
// run on processors with the wide expansion; the pixels must be those of
// the blitters of every level, and of the oracle.
TEST(RunFrameWholeLines, EverySetDrawsTheOraclePixels) {
  const Picture pictures[] = {LongRunsPicture(), PatternPicture(23, 17, 3)};
  const int screenW = 90, screenH = 50;
  const KrBounds everything(0, 0, screenW - 1, screenH - 1);
  for (const Picture& picture : pictures) {
    KrRunFrame frame;
    // Encoded with hot spot (1, 2), the same one handed to the oracle below.
    ASSERT_TRUE(fixture::EncodeFramePixels(&frame, picture.argb, picture.width,
                                           picture.height, 1, 2));
    const KrPlacement p = At(7, 4);
    const std::vector<uint32_t> expected =
        OraclePaint(picture, 1, 2, p, everything, screenW, screenH, kFill);
    // Every level from the baseline to the best one the processor reports is drawn; the expected
    // screen is computed once because each level must give the same words.
    for (int level = kSimdBaseline; level <= KrBestSimdLevel(); ++level) {
      SCOPED_TRACE(testing::Message() << "level " << level << " width " << picture.width);
      SDL_Surface* s = MakeScreen32(screenW, screenH, kFill);
      KrDrawTarget target(s);
      const KrBlitterSet* set = KrScreenBlitterSetFor(target, KrSimdLevel(level));
      ASSERT_TRUE(set);
      // Overwrites the target's whole blitter table with the chosen level's, so Draw uses that
      // level instead of the set the target chose when built.
      memcpy(target.blitters, set->blitters, sizeof target.blitters);
      frame.Draw(&target, p, KrTint(), everything);
      EXPECT_EQ(Snapshot32(s), expected);
      SDL_FreeSurface(s);
    }
    frame.Free();
  }
}

TEST_F(RunFrameTest, ScaledDrawSamplesNearestPixel) {
  const struct {
    double xs, ys;
    KrBounds clip;
  } cases[] = {
      {2.0, 2.0, KrBounds(0, 0, 39, 29)},   {0.5, 0.5, KrBounds(0, 0, 39, 29)},
      {1.5, 0.75, KrBounds(0, 0, 39, 29)},  {0.3, 1.7, KrBounds(0, 0, 39, 29)},
      {2.0, 2.0, KrBounds(13, 11, 25, 20)}, {1.25, 1.0, KrBounds(5, 3, 30, 28)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xs << " x " << c.ys);
    // At's last two arguments scale x and y; nearest-pixel sampling must agree with the oracle for
    // enlargement, reduction, unequal scales and clipped areas.
    const KrPlacement p = At(12, 9, c.xs, c.ys);
    EXPECT_EQ(Paint(frame, p, c.clip), Oracle(p, c.clip));
  }
}

TEST_F(RunFrameTest, ScaleOfZeroOrNegativeDrawsNothing) {
  const std::vector<uint32_t> blank(kScreenW * kScreenH, kFill);
  // A zero scale on either axis, or a negative one, must leave every screen word at kFill.
  EXPECT_EQ(Paint(frame, At(12, 9, 0, 0), KrBounds(0, 0, 39, 29)), blank);
  EXPECT_EQ(Paint(frame, At(12, 9, 0, 1), KrBounds(0, 0, 39, 29)), blank);
  EXPECT_EQ(Paint(frame, At(12, 9, -1, 1), KrBounds(0, 0, 39, 29)), blank);
}

TEST_F(RunFrameTest, HugeScaleClippedToScreenStaysBounded) {
  // Bounds far wider than the screen: only the visible columns are walked.
  const KrPlacement p = At(-30000, -20000, 4000, 3000);
  const KrBounds clip(0, 0, 39, 29);
  EXPECT_EQ(Paint(frame, p, clip), Oracle(p, clip));
}

TEST_F(RunFrameTest, CalcBoundsUsesRoundingBiasAndScales) {
  // A header-only frame 21 x 15 whose pixels start 4 left of and 3 above
  // the hot spot. Bounds worked by hand: edges are rounded as
  // (v + 64) >> 11 in 21.11 fixed point, the right and bottom edges from
  // the scaled far side minus one.
  fixture::FrameLayout spec;
  spec.offsetX = -4;
  spec.offsetY = -3;
  spec.width = 21;
  spec.height = 15;
  KrRunFrame header;
  // Version 0 is enough here because CalcBounds needs only the header, and a version 0 record has
  // no body.
  ASSERT_TRUE(ReadRecord(spec, &header, 0));
  // Fifth case worked: xmin is 3.5 + (-4 x 0.5) = 1.5, rounded to 1; xmax is 3.5 + 17 x 0.5 = 12,
  // minus one, 11; ymin is 4.25 + (-3 x 1.5) = -0.25, which with the bias is -448 >> 11 = -1; ymax
  // is 4.25 + 12 x 1.5 = 22.25, rounded to 22, minus one, 21.
  const struct {
    double x, y, xs, ys;
    KrBounds expected;
  } cases[] = {
      {0, 0, 1, 1, KrBounds(-4, -3, 16, 11)},
      {0.5, 0.5, 1, 1, KrBounds(-4, -3, 16, 11)},  // half a pixel rounds down
      {0.97, -0.5, 1, 1, KrBounds(-3, -4, 17, 10)},
      {3, 4, 2, 2, KrBounds(-5, -2, 36, 27)},
      {3.5, 4.25, 0.5, 1.5, KrBounds(1, -1, 11, 21)},
      {-7, 2, 1.25, 0.75, KrBounds(-12, -1, 13, 10)},
  };
  // For (0.97, -0.5) at scale 1, 0.97 rounds up to 1 and -0.5 becomes -960 >> 11 = -1, shifting
  // the first case's box by (1, -1).
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, header.CalcBounds(At(c.x, c.y, c.xs, c.ys)))
        << c.x << "," << c.y << " x" << c.xs << "," << c.ys;
  }
  header.Free();
}

// A 2 x 2 frame record laid out byte by byte, independent of the fixture
// writer: line 0 one opaque 3-byte segment over both pixels, line 1 one
// translucent 4-byte segment on its right pixel; hot spot one pixel in.
TEST_F(RunFrameTest, HandLaidRecordReadsAndDraws) {
  // The fixed part is 33 bytes (flag, two offsets, width and height, two deltas, body size and
  // stored size) and the body is the 42 bytes declared: 16 of line records, 16 of segment records
  // and 10 of pixels, 75 in all.
  const fixture::Bytes record = {
      0x00,                                            // flags (8-bit)
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,  // offset x -1, offset y -1
      0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // width 2, height 2
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // delta x, delta y
      42, 0, 0, 0, 42, 0, 0, 0,                        // size 42, stored 42: raw
      // line records: segment count, line flags, 4 ignored bytes
      0x01, 0x00, 0x00, 0x00, 0xaa, 0xaa, 0xaa, 0xaa,
      0x01, 0x00, 0x01, 0x00, 0xaa, 0xaa, 0xaa, 0xaa,
      // segment records: 4 ignored bytes, packed word
      // 3 bytes per pixel, first 0, last 1: 0x60000001
      0xbb, 0xbb, 0xbb, 0xbb, 0x01, 0x00, 0x00, 0x60,
      // 4 bytes per pixel, alpha, first 1, last 1: 0x84002001
      0xbb, 0xbb, 0xbb, 0xbb, 0x01, 0x20, 0x00, 0x84,
      // pixels: blue, green, red (alpha)
      0x10, 0x20, 0x30, 0x40, 0x50, 0x60,
      0xc8, 0x64, 0x00, 0x80,
  };
  ASSERT_LT(record.size(), 100u);
  bytes = record;
  tvkRWops* stream = StreamOver(bytes);
  KrRunFrame read;
  ASSERT_TRUE(read.ReadHeader(stream));
  // The reader must stop at the last pixel byte, neither short of nor past the 75 bytes.
  EXPECT_EQ(int(record.size()), tvkRWtell(stream));
  tvkRWclose(stream);
  // With offset (-1, -1) at (5, 5), the 2 x 2 frame covers screen pixels 4..5 on both axes.
  EXPECT_EQ(KrBounds(4, 4, 5, 5), read.CalcBounds(At(5, 5)));
  EXPECT_TRUE(read.HitTest(-1, -1));
  EXPECT_FALSE(read.HitTest(-1, 0));
  EXPECT_TRUE(read.HitTest(0, 0));

  std::vector<uint32_t> expected(kScreenW * kScreenH, kFill & 0xffffff);
  // Opaque pixels land unblended, their stored blue, green and red bytes becoming 0x302010 and
  // 0x605040.
  expected[4 * kScreenW + 4] = 0x302010;
  expected[4 * kScreenW + 5] = 0x605040;
  // Weight 0x80 over the fill 0x33, 0x66, 0x99: (d x 127 + s x 128) >> 8.
  expected[5 * kScreenW + 5] = (((0x33 * 127 + 0x00 * 128) >> 8) << 16) |
                               (((0x66 * 127 + 0x64 * 128) >> 8) << 8) |
                               ((0x99 * 127 + 0xc8 * 128) >> 8);
  EXPECT_EQ(expected, Paint(read, At(5, 5), KrBounds(0, 0, kScreenW - 1, kScreenH - 1)));
  read.Free();
}

TEST_F(RunFrameTest, HitTestAndMaskMatchPixelAlpha) {
  // The second call must return the same pointer, so the mask is built once and kept; the test
  // never deletes it.
  KrPixelMask* mask = frame.BuildMask(1, 1);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(frame.BuildMask(1, 1), mask);  // built once, kept
  uint32_t opaque = 0;
  // The loop runs two pixels past the picture on every side, so HitTest must also be false outside
  // the frame's box.
  for (int y = -kHotY - 2; y < picture.height - kHotY + 2; ++y)
    for (int x = -kHotX - 2; x < picture.width - kHotX + 2; ++x) {
      const int px = x + kHotX, py = y + kHotY;
      const bool inside =
          px >= 0 && py >= 0 && px < picture.width && py < picture.height;
      const bool solid = inside && picture.Alpha(px, py) != 0;
      opaque += solid;
      EXPECT_EQ(frame.HitTest(x, y), solid) << x << "," << y;
      // The mask is indexed from the trimmed frame's corner, one pixel in from the picture's,
      // hence px - 1 and py - 1; the transparent border has no mask cell.
      if (inside && px >= 1 && py >= 1 && px < picture.width - 1 &&
          py < picture.height - 1) {
        EXPECT_EQ(mask->IsSet(px - 1, py - 1), solid) << px << "," << py;
      }
    }
  // Translucent pixels count too: PixelCount must equal the number of nonzero-alpha pixels, the
  // same tally that HitTest reports as hits.
  EXPECT_EQ(frame.PixelCount(), opaque);
}

TEST_F(RunFrameTest, StoredBodiesDrawLikeTheEncodedFrame) {
  const KrPlacement p = At(11, 9);
  const KrBounds clip(0, 0, 39, 29);
  // The encoded frame's own draw is the reference and is first checked against the oracle, so a
  // mismatch below points at the record path.
  const std::vector<uint32_t> expected = Paint(frame, p, clip);
  ASSERT_EQ(expected, Oracle(p, clip));
  for (auto storage :
       {fixture::BodyStorage::kRaw, fixture::BodyStorage::kCompressed}) {
    // The frame's layout is written back as a record in each storage form and read with the
    // sentinel after it.
    fixture::FrameLayout spec = fixture::FrameLayoutOf(frame);
    spec.storage = storage;
    KrRunFrame read;
    bool sentinel = false;
    ASSERT_TRUE(ReadRecord(spec, &read, 5, &sentinel));
    EXPECT_TRUE(sentinel);
    // A body read inline with the header is not purgeable, unlike a deferred one loaded later.
    EXPECT_FALSE(read.IsPurgeable());
    EXPECT_EQ(read.DeltaX(), 7);
    EXPECT_EQ(Paint(read, p, clip), expected);
    read.Free();
  }
}

TEST_F(RunFrameTest, CanvasCopyHoldsTheFrameWithOptionalBorder) {
  for (bool border : {false, true}) {
    int hotX = -99, hotY = -99;
    // hotX and hotY start at -99 so the checks below show that the call writes them.
    KrCanvasResource* canvas = frame.ToCanvasResource(&hotX, &hotY, border);
    ASSERT_NE(canvas, nullptr);
    const int edge = border ? 1 : 0;
    EXPECT_TRUE(canvas->Name() == tvkString("fromSprite"));
    EXPECT_EQ(canvas->Width(), frame.Width() + 2 * edge);
    EXPECT_EQ(canvas->Height(), frame.Height() + 2 * edge);
    // The offsets here are -4 and -3, so hotX is 4 and hotY 3, with or without the border.
    EXPECT_EQ(hotX, -frame.OffsetX());
    EXPECT_EQ(hotY, -frame.OffsetY());
    // Canvas pixel (x, y) is picture pixel (x - edge + 1, y - edge + 1): the
    // picture's transparent border was trimmed. Opaque pixels come over
    // exactly; translucent ones land on transparent black.
    for (int y = 0; y < canvas->Height(); ++y)
      for (int x = 0; x < canvas->Width(); ++x) {
        const int px = x - edge + 1, py = y - edge + 1;
        const bool inside = x >= edge && y >= edge &&
                            x < edge + frame.Width() && y < edge + frame.Height();
        const uint32_t src = inside ? picture.At(px, py) : 0;
        const KrColor got = canvas->Bitmap().PixelAt(x, y);
        const uint32_t a = src >> 24;
        EXPECT_EQ(got.alpha, a) << x << "," << y;
        if (a == 255) {
          EXPECT_EQ(got.ToU32() & 0xffffff, src & 0xffffff);
        } else {
          // Blended onto transparent black with weight a:
          // (0 x (255 - a) + c x a) >> 8 per channel; alpha 0 leaves 0.
          const uint32_t r = (src >> 16) & 0xff, g = (src >> 8) & 0xff, b = src & 0xff;
          // For example, a = 128 over a channel of 200 gives (200 x 128) >> 8 = 100.
          EXPECT_EQ(got.red, (r * a) >> 8) << x << "," << y;
          EXPECT_EQ(got.green, (g * a) >> 8) << x << "," << y;
          EXPECT_EQ(got.blue, (b * a) >> 8) << x << "," << y;
        }
      }
    delete canvas;
  }
}

TEST_F(RunFrameTest, CompressedBodyIsSmallerThanItsImage) {
  // A 32 x 32 block of one opaque color; at three bytes per opaque pixel the raw body holds 3072
  // bytes of repeated values.
  fixture::FrameLayout spec = fixture::SolidFrame(
      32, 32, [](int, int) -> uint32_t { return 0xff112233; });
  fixture::ByteWriter raw, packed;
  spec.storage = fixture::BodyStorage::kRaw;
  fixture::WriteFrameRecord(raw, spec, 5);
  spec.storage = fixture::BodyStorage::kCompressed;
  fixture::WriteFrameRecord(packed, spec, 5);
  // Only the sizes are compared; the read below checks that the compressed record also expands
  // into a frame with solid pixels.
  EXPECT_LT(packed.Size(), raw.Size());
  KrRunFrame read;
  ASSERT_TRUE(ReadRecord(spec, &read));
  EXPECT_TRUE(read.HitTest(31, 31));
  read.Free();
}

TEST_F(RunFrameTest, DeferredBodyLoadsPurgesAndReloads) {
  const KrPlacement p = At(11, 9);
  const KrBounds clip(0, 0, 39, 29);
  const std::vector<uint32_t> expected = Paint(frame, p, clip);
  for (auto storage :
       {fixture::BodyStorage::kRaw, fixture::BodyStorage::kCompressed}) {
    fixture::FrameLayout spec = fixture::FrameLayoutOf(frame);
    spec.storage = storage;
    spec.deferred = true;
    fixture::ByteWriter w;
    // Three filler bytes make the record start at 3, so the stored body position must count from
    // the stream's start, not from the record's.
    w.Fill(0xAB, 3);  // the record does not start at position 0
    fixture::WriteFrameRecord(w, spec, 5);
    w.LE32(kSentinel);
    fixture::Bytes data = w.Data();
    tvkRWops* stream = StreamOver(data);
    tvkRWseek(stream, 3, SEEK_SET);
    KrRunFrame read;
    ASSERT_TRUE(read.ReadHeader(stream));
    EXPECT_EQ(StreamReadLE32(stream), kSentinel);  // body stepped over
    EXPECT_FALSE(read.HasBody());
    // The record's start, 3, plus 25: the flag byte and the offset, size and delta pairs, as laid
    // out in the hand-laid record.
    EXPECT_EQ(read.DeferredPosition(), 3u + 25u);

    // Without the vault's stream the body cannot come: nothing drawn or hit.
    const std::vector<uint32_t> blank(kScreenW * kScreenH, kFill);
    EXPECT_EQ(Paint(read, p, clip), blank);
    int solidX = 0, solidY = 0;
    // Scans row by row for the first solid picture pixel, a spot the encoded frame surely covers.
    while (!picture.Alpha(solidX, solidY))
      if (++solidX == picture.width) solidX = 0, ++solidY;
    EXPECT_TRUE(frame.HitTest(solidX - kHotX, solidY - kHotY));
    EXPECT_FALSE(read.HitTest(solidX - kHotX, solidY - kHotY));
    EXPECT_EQ(read.BuildMask(1, 1), nullptr);

    const int before = tvkRWtell(stream);
    // The stream now sits after the sentinel, so the body must come from the stored position, not
    // the current one.
    ASSERT_TRUE(read.LoadDeferredBodyFrom(stream));
    EXPECT_EQ(tvkRWtell(stream), before);  // position restored
    // Once loaded from its deferred place, the body becomes purgeable.
    EXPECT_TRUE(read.IsPurgeable());
    EXPECT_EQ(Paint(read, p, clip), expected);

    // A purge takes the unlocked block away and clears the frame's slot.
    PurgeMemory(size_t(1) << 30);
    EXPECT_FALSE(read.HasBody());
    EXPECT_EQ(Paint(read, p, clip), blank);
    // The same stream brings the body back after the purge.
    ASSERT_TRUE(read.LoadDeferredBodyFrom(stream));
    EXPECT_EQ(Paint(read, p, clip), expected);
    read.Free();
    tvkRWclose(stream);
  }
}

TEST_F(RunFrameTest, MalformedBodiesAreRefusedAndSkipped) {
  auto base = [&]() {
    fixture::FrameLayout spec = fixture::SolidFrame(
        4, 3, [](int x, int y) -> uint32_t { return 0xff000000u | (x * 16 + y); });
    return spec;
  };
  struct Case {
    const char* what;
    void (*spoil)(fixture::FrameLayout*);
  };
  // Each case breaks one rule of a 4 x 3 solid frame: 9 lines declared for 3 stored, width 3 for
  // segments reaching x = 3, a segment with first after last, 1 or 5 bytes per pixel, too few
  // pixel bytes, width 9000 above the 8191 that 13 bits hold, a negative width, and an extra
  // segment with no pixels.
  const Case cases[] = {
      {"more lines declared than stored",
       [](fixture::FrameLayout* s) { s->height = 9; }},
      {"segment past the width",
       [](fixture::FrameLayout* s) { s->width = 3; }},
      {"first after last",
       [](fixture::FrameLayout* s) {
         s->lines[1].segments[0].first = 3;
         s->lines[1].segments[0].last = 1;
         s->lines[1].segments[0].pixels.resize(12);
       }},
      {"one byte per pixel",
       [](fixture::FrameLayout* s) { s->lines[0].segments[0].bytesPerPixel = 1; }},
      {"five bytes per pixel",
       [](fixture::FrameLayout* s) { s->lines[2].segments[0].bytesPerPixel = 5; }},
      {"pixels cut short",
       [](fixture::FrameLayout* s) { s->lines[2].segments[0].pixels.resize(6); }},
      {"width beyond 13-bit x values",
       [](fixture::FrameLayout* s) { s->width = 9000; }},
      {"negative width", [](fixture::FrameLayout* s) { s->width = -4; }},
      {"segment count larger than the records",
       [](fixture::FrameLayout* s) {
         s->lines[2].segments.push_back(s->lines[2].segments[0]);
         s->lines[2].segments.back().pixels.clear();
       }},
  };
  for (const Case& c : cases) {
    for (auto storage :
         {fixture::BodyStorage::kRaw, fixture::BodyStorage::kCompressed}) {
      // Raw and compressed storage are each run for every case, both named by the trace.
      SCOPED_TRACE(c.what);
      fixture::FrameLayout spec = base();
      spec.storage = storage;
      c.spoil(&spec);
      KrRunFrame read;
      bool sentinel = false;
      // The capture counts warnings from this read only: exactly one tagged FRAME, mentioning the
      // frame body.
      tvkLogCapture log;
      EXPECT_FALSE(ReadRecord(spec, &read, 5, &sentinel));
      EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "FRAME"));
      EXPECT_TRUE(log.Contains("FRAME", "frame body"));
      EXPECT_TRUE(sentinel);  // the reader still ends after the record
      EXPECT_FALSE(read.HasBody());
      EXPECT_FALSE(read.HitTest(0, 0));
      const std::vector<uint32_t> blank(kScreenW * kScreenH, kFill);
      // Neither an unscaled nor a scaled draw may touch the screen after a refusal.
      EXPECT_EQ(blank, Paint(read, At(5, 5), KrBounds(0, 0, 39, 29)));
      EXPECT_EQ(blank, Paint(read, At(5, 5, 2, 2), KrBounds(0, 0, 39, 29)));
      read.Free();
    }
  }
}

TEST_F(RunFrameTest, CorruptCompressedBodyIsRefused) {
  fixture::ByteWriter w;
  // Flag 0, offsets 0 and 0, width 4, height 1, deltas 0 and 0, in the order of the hand-laid
  // record.
  w.U8(0).LE32(0).LE32(0).LE32(4).LE32(1).LE32(0).LE32(0);
  // Body size 40 but only 10 bytes stored; the hand-laid raw record has the two equal, so here the
  // reader has to expand the 10 bytes, and it fails.
  w.LE32(40).LE32(10).Fill(0x77, 10).LE32(kSentinel);
  bytes = w.Data();
  tvkRWops* stream = StreamOver(bytes);
  KrRunFrame read;
  tvkLogCapture log;
  EXPECT_FALSE(read.ReadHeader(stream));
  EXPECT_TRUE(log.Contains("FRAME", "its block does not expand"));
  // The failed expansion is also warned once under BLOCK, besides the FRAME message.
  EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "BLOCK"));
  // The 10 stored bytes are still stepped over even though they did not expand.
  EXPECT_EQ(StreamReadLE32(stream), kSentinel);
  EXPECT_FALSE(read.HasBody());
  tvkRWclose(stream);
}

// A deferred body that does not fit its frame is refused, and reported, on
// its first use only: the file does not change, so later draws do not read
// it again.
TEST_F(RunFrameTest, RefusedDeferredBodyIsReportedOnce) {
  fixture::FrameLayout spec = fixture::SolidFrame(
      4, 3, [](int x, int) -> uint32_t { return 0xff000000u | uint32_t(x); });
  spec.deferred = true;
  // Segments 0..3 of a width-4 frame do not fit width 3, so the body is refused when loaded;
  // ReadHeader still accepts, because a deferred body is not read then.
  spec.width = 3;  // the segments reach x = 3
  SetResourceFileVersion(5);
  fixture::ByteWriter w;
  fixture::WriteFrameRecord(w, spec, 5);
  bytes = w.Data();
  tvkRWops* stream = StreamOver(bytes);
  KrRunFrame read;
  ASSERT_TRUE(read.ReadHeader(stream));
  // Three loads: the first warns, the later ones return false without a warning, and none leaves a
  // body.
  for (int use = 0; use < 3; ++use) {
    tvkLogCapture log;
    EXPECT_FALSE(read.LoadDeferredBodyFrom(stream)) << use;
    EXPECT_EQ(use == 0 ? 1u : 0u, log.Count(TVK_LOG_WARNING, "FRAME")) << use;
    EXPECT_FALSE(read.HasBody());
  }
  read.Free();
  tvkRWclose(stream);
}

TEST_F(RunFrameTest, TruncatedRecordsAreRefused) {
  fixture::FrameLayout spec = fixture::FrameLayoutOf(frame);
  for (bool deferred : {false, true}) {
    spec.deferred = deferred;
    fixture::ByteWriter w;
    fixture::WriteFrameRecord(w, spec, 5);
    // The cuts fall at the start, inside the offsets, after the 25-byte fixed part, between the
    // two size words, inside the body, and one byte short of the end; each must fail with one
    // warning.
    for (size_t cut : {size_t(0), size_t(5), size_t(25), size_t(29), size_t(40),
                       w.Size() - 1}) {
      fixture::Bytes data(w.Data().begin(), w.Data().begin() + cut);
      tvkRWops* stream = StreamOver(data);
      KrRunFrame read;
      tvkLogCapture log;
      EXPECT_FALSE(read.ReadHeader(stream)) << cut;
      EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "FRAME")) << cut;
      EXPECT_FALSE(read.HasBody());
      read.Free();
      tvkRWclose(stream);
    }
  }
}

TEST_F(RunFrameTest, OldRecordsHaveWideFlagsAndNoBody) {
  fixture::FrameLayout spec = fixture::FrameLayoutOf(frame);
  spec.flags = 1;
  KrRunFrame read;
  bool sentinel = false;
  ASSERT_TRUE(ReadRecord(spec, &read, 0, &sentinel));
  EXPECT_TRUE(sentinel);
  EXPECT_EQ(read.Width(), frame.Width());
  EXPECT_EQ(read.Flags(), 1);
  // A version 0 record carries only a header: no body, no hit, and a mask that is returned but has
  // no cell set.
  EXPECT_FALSE(read.HasBody());
  EXPECT_FALSE(read.HitTest(0, 0));
  KrPixelMask* mask = read.BuildMask(1, 1);
  ASSERT_NE(mask, nullptr);
  for (int y = 0; y < read.Height(); ++y)
    for (int x = 0; x < read.Width(); ++x) EXPECT_FALSE(mask->IsSet(x, y));
  const std::vector<uint32_t> blank(kScreenW * kScreenH, kFill);
  EXPECT_EQ(Paint(read, At(10, 10), KrBounds(0, 0, 39, 29)), blank);
  read.Free();
}

TEST(RunFrameDepth, SixteenBitSurfaceEncodesTwoBytePixels) {
  SDL_Surface* source =
      SDL_CreateRGBSurface(SDL_SWSURFACE, 6, 3, 16, 0xF800, 0x07E0, 0x001F, 0);
  uint16_t* px = static_cast<uint16_t*>(source->pixels);
  const int stride = source->pitch / 2;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) px[y * stride + x] = uint16_t(0x1234 + 977 * (x + 6 * y));
  KrDrawTarget sourceTarget(source);
  KrRunFrame f;
  ASSERT_TRUE(KrRunFrame::CreateFromSurface(&f, &sourceTarget, 0, 0, 6, 3, 0, 0,
                                            0, 0));
  ASSERT_NE(f.Lines(), nullptr);
  // Pixels from a 16-bit surface are kept at two bytes each.
  EXPECT_EQ(f.Lines()[0].segments[0].BytesPerPixel(), 2);

  SDL_Surface* screen =
      SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 5, 16, 0xF800, 0x07E0, 0x001F, 0);
  KrDrawTarget target(screen);
  f.Draw(&target, At(1, 1), KrTint(), KrBounds(0, 0, 7, 4));
  const uint16_t* out = static_cast<const uint16_t*>(screen->pixels);
  const int outStride = screen->pitch / 2;
  // Drawn at (1, 1), each source word must appear unchanged one row and one column further in.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(out[(y + 1) * outStride + x + 1], px[y * stride + x]) << x << "," << y;
  f.Free();
  SDL_FreeSurface(screen);
  SDL_FreeSurface(source);
}

TEST(RunFrameDepth, AreaOutsideTheSurfaceIsClipped) {
  std::vector<uint32_t> pixels(4 * 4, 0xff808080);
  KrDrawTarget target;
  ASSERT_TRUE(target.InitFromMemory(pixels.data(), 4, 4));
  KrRunFrame f;
  // The requested area starts at x = -2, y = 1 and is 10 x 10; clipped to the 4 x 4 surface it
  // keeps columns 0..3 and rows 1..3, a 4 x 3 frame.
  ASSERT_TRUE(KrRunFrame::CreateFromSurface(&f, &target, -2, 1, 10, 10, 0, 0, 0, 0));
  EXPECT_EQ(f.Width(), 4);
  EXPECT_EQ(f.Height(), 3);
  // The offsets are those of the clipped corner, (0, 1), not of the requested one at x = -2.
  EXPECT_EQ(f.OffsetX(), 0);
  EXPECT_EQ(f.OffsetY(), 1);
  f.Free();
}

}  // namespace

// Deferred bodies through the engine: a sprite record of an indexed
// resource file whose frames keep their bodies in the file; the vault holds
// the stream and every use of a purged body reads it again from there.
TEST(RunFrameDeferred, EngineVaultStreamLoadsPurgedBodiesAgain) {
  // SDL video is brought up before the stage, which is built over the screen surface.
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  SDL_Surface* screen = MakeScreen32(40, 30, kFill);
  KrStage* stage = new KrStage(screen);
  ASSERT_NE(stage->Vault(), nullptr);
  // Registers the sprite reader so the vault can parse the sprite record.
  ASSERT_TRUE(KrSpriteResource::RegisterReader());

  const Picture picture = PatternPicture(15, 11, 7);
  KrRunFrame encoded;
  ASSERT_TRUE(fixture::EncodeFramePixels(&encoded, picture.argb, picture.width,
                                         picture.height, 3, 2));
  fixture::SpriteSpec spec;
  spec.name = "hero";
  fixture::ActionSpec action;
  action.name = "walk";
  // Two frames share one encoded layout, one stored raw and one compressed, both deferred.
  for (auto storage :
       {fixture::BodyStorage::kRaw, fixture::BodyStorage::kCompressed}) {
    fixture::FrameLayout frame = fixture::FrameLayoutOf(encoded);
    frame.deferred = true;
    frame.storage = storage;
    action.frames.push_back(frame);
  }
  spec.actions.push_back(action);
  fixture::ResourceFileWriter file("2.1.5");
  fixture::ByteWriter body;
  fixture::WriteSpriteRecord(body, spec, 5, true);
  file.AddRecord("hero", KrResource::kSprite, body.Data());
  const fixture::Bytes bytes = file.Build();
  // The vault keeps the stream of this file, and deferred bodies are read again from it.
  ASSERT_TRUE(stage->Vault()->LoadFromMemory(bytes.data(), int(bytes.size())));
  KrSpriteResource* hero = stage->Vault()->GetSprite(tvkString("hero"));
  ASSERT_NE(hero, nullptr);
  KrAction* walk = hero->FindAction(tvkString("walk"));
  ASSERT_NE(walk, nullptr);
  ASSERT_EQ(walk->NumFrames(), 2);

  const KrPlacement p = At(12, 10);
  const KrBounds clip(0, 0, 39, 29);
  const std::vector<uint32_t> expected =
      OraclePaint(picture, 3, 2, p, clip, 40, 30, kFill);
  // Each frame starts without a body; each round draws, which loads the body, checks pixels and
  // hit, then purges, so the second round needs a reload through the vault.
  for (int i = 0; i < 2; ++i) {
    KrRunFrame* frame = walk->GetFrame(i);
    EXPECT_TRUE(frame->IsDeferred());
    EXPECT_FALSE(frame->HasBody());
    for (int round = 0; round < 2; ++round) {
      SDL_Surface* s = MakeScreen32(40, 30, kFill);
      KrDrawTarget target(s);
      frame->Draw(&target, p, KrTint(), clip);
      EXPECT_EQ(Snapshot32(s), expected) << "frame " << i << " round " << round;
      SDL_FreeSurface(s);
      EXPECT_TRUE(frame->HasBody());
      // HitTest(0, 0) is the hot spot, picture pixel (3, 2).
      EXPECT_TRUE(frame->HitTest(0, 0) ==
                  (picture.Alpha(3, 2) != 0));
      PurgeMemory(size_t(1) << 30);
      EXPECT_FALSE(frame->HasBody());
    }
    // After the last purge, BuildMask must still succeed by loading the body again.
    EXPECT_NE(frame->BuildMask(1, 1), nullptr);  // reloads for the mask too
  }
  encoded.Free();
  // The stage is deleted before the screen it draws on is freed, and SDL is shut down last.
  delete stage;
  SDL_FreeSurface(screen);
  SDL_Quit();
}
