/*
 * Tests KrAction in three groups: frame timing through FrameDue, the short definition record
 * written by WriteDefinition and read by ReadDefinition, and full action records read by the
 * stream constructor. The full-record tests build bytes with the fixture writers, wrap them with
 * StreamOver, and close each stream themselves. They then check frame indexing, hit tests, bounds,
 * drawing, pixel masks and the scale cache that GetScaledFrames and AddScaledFrames fill and
 * DropScaleCache empties. The ActionSettings fixture sets the global reading settings before each
 * test and resets them afterwards, and the record tests run under it.
 */
#include "sprite/KrAction.h"

#include <gtest/gtest.h>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrPixelMask.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrTint.h"
#include "tests/fixture/RunFrameEncoding.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/fixture/StoredStringWriter.h"
#include "tests/sprite/RunFrameTestSupport.h"

using namespace rftest;

namespace {

// Two colours alternate by the parity of x + y, so neighbouring pixels of a frame always differ.
uint32_t Checker(int x, int y) {
  return ((x + y) & 1) ? 0xff20a040u : 0xffc01080u;
}

class ActionSettings : public ::testing::Test {
 protected:
  // These settings are process-wide and are read by the stream and stored-string readers, so every
  // record read in the tests below depends on them being set first.
  void SetUp() override {
    SetResourceFileVersion(5);
    SetStreamStringPrefixed(false);
    SetGameFileVersion(40);
    SetStringsScrambled(true);
  }
  // The prefixed-string setting is not touched here and stays false, as SetUp left it.
  void TearDown() override {
    SetResourceFileVersion(0);
    SetGameFileVersion(0);
    SetStringsScrambled(false);
  }
};

// Calls of FrameDue (1-based) that were due among the first n.
std::vector<int> DueCalls(KrAction& action, int gameRate, int n) {
  // The same accumulator is passed to every call, so whatever FrameDue keeps in it carries from
  // one call to the next.
  std::vector<int> due;
  double accumulator = 0.0;
  for (int i = 1; i <= n; ++i)
    if (action.FrameDue(gameRate, &accumulator)) due.push_back(i);
  return due;
}

// Rate 15 against game rate 30 makes one call in two due, starting with the first: calls 1, 3, 5,
// 7 and 9 of nine.
TEST(ActionTiming, HalfTheGameRateIsDueEveryOtherCall) {
  KrAction action(tvkString("walk"), tvkString("walk.png"), 4, 1, 0, 0, 15);
  EXPECT_EQ(DueCalls(action, 30, 9), (std::vector<int>{1, 3, 5, 7, 9}));
}

// Rates 30, 31 and 60 against game rate 30 each make all five calls due.
TEST(ActionTiming, RateAtOrAboveGameRateIsAlwaysDue) {
  for (int rate : {30, 31, 60}) {
    KrAction action(tvkString("a"), tvkString(), 1, 1, 0, 0, int16_t(rate));
    EXPECT_EQ(DueCalls(action, 30, 5).size(), 5u) << rate;
  }
}

// FrameRate reports 30 after rate 0 is given; against game rate 60 that makes calls 1 and 3 due
// and call 2 not due.
TEST(ActionTiming, RateZeroBecomesThirty) {
  KrAction action(tvkString("a"), tvkString(), 1, 1, 0, 0, 0);
  double accumulator = 0.7;  // reset by the first call
  EXPECT_TRUE(action.FrameDue(60, &accumulator));
  EXPECT_EQ(action.FrameRate(), 30);
  EXPECT_FALSE(action.FrameDue(60, &accumulator));
  EXPECT_TRUE(action.FrameDue(60, &accumulator));
}

TEST(ActionTiming, NegativeRateIsTenThousandths) {
  // -5000 is 0.5 frames per second: at 10 game frames per second one frame
  // every 20 calls (give or take one call of double rounding).
  KrAction action(tvkString("a"), tvkString(), 1, 1, 0, 0, -5000);
  // Only the gaps between due calls are checked, not their exact positions, so the test holds
  // whether rounding puts a frame 20 or 21 calls after the last.
  std::vector<int> due = DueCalls(action, 10, 100);
  // Due calls near 1, 21, 41, 61 and 81 are expected, so at least four leave several gaps to
  // check.
  ASSERT_GE(due.size(), 4u);
  EXPECT_EQ(due[0], 1);
  for (size_t i = 1; i < due.size(); ++i) {
    EXPECT_GE(due[i] - due[i - 1], 20);
    EXPECT_LE(due[i] - due[i - 1], 21);
  }
}

// Game rate 0 with rate 15 makes every call due.
TEST(ActionTiming, GameRateZeroDoesNotStall) {
  KrAction action(tvkString("a"), tvkString(), 1, 1, 0, 0, 15);
  EXPECT_EQ(DueCalls(action, 0, 4).size(), 4u);
}

// One definition is written into a growable memory stream and reread at versions 7, 8 and 48.
// Below version 8 the frame rate reads as 30 and the stream stops 2 bytes before the end, so the
// last 16-bit field is not read there.
TEST_F(ActionSettings, DefinitionRoundTripsAndOldVersionsDefaultRate) {
  KrAction written(tvkString("run"), tvkString("gfx/run.png"), 8, 2, -3, 17, 12);
  tvkRWops* stream = tvkRWFromMem(0, 0);
  written.WriteDefinition(stream);
  const int size = tvkRWtell(stream);
  for (int version : {7, 8, 48}) {
    tvkRWseek(stream, 0, SEEK_SET);
    KrAction read;
    ASSERT_TRUE(read.ReadDefinition(stream, version));
    EXPECT_TRUE(read.Name() == tvkString("run"));
    EXPECT_TRUE(read.SecondName() == tvkString("gfx/run.png"));
    EXPECT_EQ(read.FramesH(), 8);
    EXPECT_EQ(read.FramesV(), 2);
    EXPECT_EQ(read.HotSpotX(), -3);
    EXPECT_EQ(read.HotSpotY(), 17);
    EXPECT_EQ(read.FrameRate(), version >= 8 ? 12 : 30);
    EXPECT_EQ(tvkRWtell(stream), version >= 8 ? size : size - 2);
  }
  int taken = 0;
  // TakeMemStreamBuffer hands the stream's buffer back in MemFree's terms before the stream itself
  // is closed.
  MemFree(TakeMemStreamBuffer(stream, &taken));  // a growable buffer is ours
  tvkRWclose(stream);
}

TEST_F(ActionSettings, DefinitionReadsHandWrittenRecord) {
  fixture::ByteWriter w;
  fixture::WriteStoredString(w, "jump");
  fixture::WriteStoredString(w, "jump.bmp");
  // At version 30 these seven 16-bit values land, as the checks show, in frames H 3, frames V 1,
  // hot spot (10, 20), Extra1 7, Extra2 -9 and frame rate 24. Writing -9 as uint16 and reading
  // back -9 shows the fields are read as signed.
  for (int v : {3, 1, 10, 20, 7, -9, 24}) w.LE16(uint16_t(v));
  fixture::Bytes bytes = w.Data();
  tvkRWops* stream = StreamOver(bytes);
  KrAction read;
  ASSERT_TRUE(read.ReadDefinition(stream, 30));
  EXPECT_TRUE(read.Name() == tvkString("jump"));
  EXPECT_EQ(read.Extra1(), 7);
  EXPECT_EQ(read.Extra2(), -9);
  EXPECT_EQ(read.FrameRate(), 24);
  // A copy carries every value of the definition.
  KrAction copy;
  copy = read;
  EXPECT_TRUE(copy.SecondName() == tvkString("jump.bmp"));
  EXPECT_EQ(copy.HotSpotY(), 20);
  EXPECT_EQ(copy.Extra2(), -9);
  EXPECT_EQ(copy.FrameRate(), 24);
  tvkRWclose(stream);
  // The same bytes less the last three cut the final field short, so the read returns false.
  tvkRWops* cut = tvkRWFromConstMem(bytes.data(), int(bytes.size()) - 3);
  EXPECT_FALSE(read.ReadDefinition(cut, 30));
  tvkRWclose(cut);
}

class ActionRecordTest : public ActionSettings {
 protected:
  // An action record of frames made from 5x4 checker pictures with hot
  // spots (1, 2) and (0, 0).
  fixture::Bytes Record(uint32_t count, int cutBytes = 0) {
    // Only frame 0 gets the offset (-1, -2); the other frames have offset 0. deltaX is i + 3, so
    // each frame can be told apart: frame 2 has 5.
    fixture::ActionSpec spec;
    spec.name = "idle";
    spec.id = 42;
    for (uint32_t i = 0; i < count; ++i) {
      fixture::FrameLayout f = fixture::SolidFrame(5, 4, Checker);
      f.offsetX = i ? 0 : -1;
      f.offsetY = i ? 0 : -2;
      f.deltaX = int(i) + 3;
      spec.frames.push_back(f);
    }
    fixture::ByteWriter w;
    fixture::WriteActionRecord(w, spec, 5, false);
    fixture::Bytes b = w.Data();
    // cutBytes removes bytes from the tail to produce truncated records.
    b.resize(b.size() - cutBytes);
    return b;
  }
};

TEST_F(ActionRecordTest, ReadsFramesAndIndexesThem) {
  fixture::Bytes bytes = Record(3);
  tvkRWops* stream = StreamOver(bytes);
  KrAction action(stream);
  EXPECT_TRUE(action.IsComplete());
  // The constructor consumes exactly the record's bytes, leaving the stream at its end.
  EXPECT_EQ(tvkRWtell(stream), int(bytes.size()));
  EXPECT_TRUE(action.Name() == tvkString("idle"));
  EXPECT_EQ(action.Id(), 42u);
  ASSERT_EQ(action.NumFrames(), 3);
  EXPECT_EQ(action.GetFrame(2)->DeltaX(), 5);
  EXPECT_EQ(action.GetFrame(-1), nullptr);
  EXPECT_EQ(action.GetFrame(3), nullptr);
  // HitTest is relative to the hot spot: frame 0 spans x -1..3 and y -2..1, so (3, 1) hits and (4,
  // 1) is one past the right edge. Frame indexes -1 and 3 lie outside 0..2 and miss.
  EXPECT_TRUE(action.HitTest(0, -1, -2));
  EXPECT_TRUE(action.HitTest(0, 3, 1));
  EXPECT_FALSE(action.HitTest(0, 4, 1));
  EXPECT_FALSE(action.HitTest(-1, 0, 0));
  EXPECT_FALSE(action.HitTest(3, 0, 0));
  KrBounds b(1, 2, 3, 4);
  // Frame 0 at (10, 10): 10 - 1 = 9, 10 - 2 = 8, 9 + 5 - 1 = 13 and 8 + 4 - 1 = 11.
  action.CalcBounds(-1, At(10, 10), &b);
  EXPECT_EQ(b, KrBounds(1, 2, 3, 4));  // untouched
  action.CalcBounds(0, At(10, 10), &b);
  EXPECT_EQ(b, KrBounds(9, 8, 13, 11));
  tvkRWclose(stream);
}

TEST_F(ActionRecordTest, CutOrOverlongRecordsAreIncomplete) {
  // Cutting 1, 10 or 40 bytes from a three-frame record leaves it incomplete.
  for (int cut : {1, 10, 40}) {
    fixture::Bytes bytes = Record(3, cut);
    tvkRWops* stream = StreamOver(bytes);
    KrAction action(stream);
    EXPECT_FALSE(action.IsComplete()) << cut;
    tvkRWclose(stream);
  }
  // A frame count far beyond what the stream holds is refused before any
  // array is made.
  fixture::ByteWriter w;
  w.ZeroTerminated("x").LE32(1).LE32(0x7fffffff).Fill(0, 40);
  fixture::Bytes bytes = w.Data();
  tvkRWops* stream = StreamOver(bytes);
  KrAction action(stream);
  EXPECT_FALSE(action.IsComplete());
  EXPECT_EQ(action.NumFrames(), 0);
  tvkRWclose(stream);
}

TEST_F(ActionRecordTest, ZeroFrameActionDrawsAndHitsNothing) {
  fixture::Bytes bytes = Record(0);
  tvkRWops* stream = StreamOver(bytes);
  KrAction action(stream);
  EXPECT_TRUE(action.IsComplete());
  EXPECT_EQ(action.NumFrames(), 0);
  // The screen is filled with one value first, so any pixel the draw wrote would differ from it.
  SDL_Surface* s = MakeScreen32(8, 8, 0x123456);
  KrDrawTarget target(s);
  action.Draw(&target, 0, At(2, 2), KrTint(), KrBounds(0, 0, 7, 7), 0);
  for (uint32_t v : Snapshot32(s)) EXPECT_EQ(v, 0x123456u);
  EXPECT_FALSE(action.HitTest(0, 0, 0));
  EXPECT_EQ(action.GetPixelMask(1, 1, 0), nullptr);
  SDL_FreeSurface(s);
  tvkRWclose(stream);
}

TEST_F(ActionRecordTest, ScaleCacheSteersBoundsDrawAndMasks) {
  fixture::Bytes bytes = Record(2);
  tvkRWops* stream = StreamOver(bytes);
  KrAction action(stream);
  const FixedPoint two(2);
  // Without a cache entry, a mask lookup at scale 2 returns null. At scale 1 it returns the same
  // pointer as BuildMask(1, 1) on frame 0, so the mask is kept and handed out again.
  EXPECT_EQ(action.GetPixelMask(two, two, 0), nullptr);
  KrPixelMask* own = action.GetPixelMask(1, 1, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own, action.GetFrame(0)->BuildMask(1, 1));

  // A cache entry for 2 x 2 holding a single-pixel frame per frame.
  KrRunFrame** scaled = new KrRunFrame*[2];
  for (int i = 0; i < 2; ++i) {
    // Each cache frame is a 1 x 1 frame encoded from one pixel value, unlike the 5 x 4 source, so
    // draws and bounds show which one was used.
    scaled[i] = new KrRunFrame;
    ASSERT_TRUE(fixture::EncodeFramePixels(scaled[i], {0xff0000ffu}, 1, 1));
  }
  action.AddScaledFrames(two, two, scaled);
  EXPECT_TRUE(action.HasScaledFrames(two, two));
  EXPECT_FALSE(action.HasScaledFrames(two, 1));
  KrBounds b;
  // Scale 2 x 2 selects the cache entry, so the bounds are the 1 x 1 cached frame at (6, 5) rather
  // than a doubled 5 x 4 frame.
  action.CalcBounds(0, At(6, 5, 2, 2), &b);
  EXPECT_EQ(b, KrBounds(6, 5, 6, 5));  // the cached frame, unscaled
  SDL_Surface* s = MakeScreen32(12, 12, 0);
  KrDrawTarget target(s);
  action.Draw(&target, 0, At(6, 5, 2, 2), KrTint(), KrBounds(0, 0, 11, 11), 0);
  int painted = 0;
  for (uint32_t v : Snapshot32(s)) painted += v != 0;
  // Exactly one pixel is painted, the cached frame's single pixel.
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(Pixel32(s, 6, 5), 0x0000ffu);
  KrPixelMask* cachedMask = action.GetPixelMask(two, two, 1);
  ASSERT_NE(cachedMask, nullptr);
  EXPECT_TRUE(cachedMask->IsSet(0, 0));
  // After DropScaleCache the count is 0 and the scale-2 mask lookup returns null again.
  action.DropScaleCache();
  EXPECT_EQ(action.ScaleCacheCount(), 0);
  EXPECT_EQ(action.GetPixelMask(two, two, 1), nullptr);
  SDL_FreeSurface(s);
  tvkRWclose(stream);
}

TEST_F(ActionRecordTest, CopyNeverTakesFramesOrOverrunsOwnArray) {
  fixture::Bytes bytes = Record(2);
  tvkRWops* stream = StreamOver(bytes);
  KrAction withFrames(stream);
  KrAction definition(tvkString("d"), tvkString("d.png"), 1, 1, 0, 0, 5);
  // Copy construction takes the id but no frames. Assignment from a frameless definition replaces
  // the name but keeps the target's two frames.
  KrAction copy(withFrames);
  EXPECT_EQ(copy.NumFrames(), 0);  // frames are never copied
  EXPECT_EQ(copy.Id(), 42u);
  withFrames = definition;
  EXPECT_TRUE(withFrames.Name() == tvkString("d"));
  EXPECT_EQ(withFrames.NumFrames(), 2);  // keeps its own array's count
  // Growing to 4 adds empty frames of height 0. Shrinking to 0 leaves no frames, so GetFrame(0)
  // returns null.
  withFrames.SetFrameCount(4);
  EXPECT_EQ(withFrames.NumFrames(), 4);
  EXPECT_EQ(withFrames.GetFrame(3)->Height(), 0);
  withFrames.SetFrameCount(0);
  EXPECT_EQ(withFrames.GetFrame(0), nullptr);
  tvkRWclose(stream);
}

TEST_F(ActionRecordTest, ScaledCopiesKeepShapeHotSpotAndAdvance) {
  // One frame: a uniform opaque 6 x 4 block, hot spot at (2, 1), advance 5.
  fixture::ActionSpec spec;
  spec.name = "block";
  fixture::FrameLayout f = fixture::SolidFrame(
      6, 4, [](int, int) -> uint32_t { return 0xff5080c0u; });
  f.offsetX = -2;
  f.offsetY = -1;
  f.deltaX = 5;
  f.deltaY = 7;
  spec.frames.push_back(f);
  fixture::ByteWriter w;
  fixture::WriteActionRecord(w, spec, 5, false);
  fixture::Bytes bytes = w.Data();
  tvkRWops* stream = StreamOver(bytes);
  KrAction action(stream);
  // The stream is closed straight after construction; the scaled copies below are made from the
  // frames already read.
  tvkRWclose(stream);
  const struct {
    double xs, ys;
  } scales[] = {{2, 2}, {0.5, 0.5}, {1.5, 0.75}, {3, 1}};
  for (const auto& c : scales) {
    SCOPED_TRACE(testing::Message() << c.xs << " x " << c.ys);
    const FixedPoint xs = FixedPoint::FromDouble(c.xs);
    const FixedPoint ys = FixedPoint::FromDouble(c.ys);
    // GetScaledFrames builds the entry on the first request, and the second request returns the
    // same pointer.
    stScaledFrames* entry = action.GetScaledFrames(xs, ys);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(action.GetScaledFrames(xs, ys), entry);  // made once
    KrRunFrame* scaled = entry->frames[0];
    // The block is resampled to round(scale x size) pixels; the hot spot
    // lies at round(-scale x offset) in it.
    const int w = (xs * 6).ToIntRounded(), h = (ys * 4).ToIntRounded();
    // The offset is negated, rounded and negated back, so a negative offset rounds like its
    // positive size. At 1.5 x 0.75: -3 gives 3, rounds to 3, back to -3; -0.75 gives 0.75, rounds
    // to 1, back to -1. That yields bounds (-3, -1, 5, 1) for a 9 x 3 block.
    const int ox = -(-(xs * -2)).ToIntRounded();
    const int oy = -(-(ys * -1)).ToIntRounded();
    const KrBounds b(ox, oy, ox + w - 1, oy + h - 1);
    EXPECT_EQ(scaled->Width(), w);
    EXPECT_EQ(scaled->Height(), h);
    EXPECT_EQ(scaled->OffsetX(), ox);
    EXPECT_EQ(scaled->OffsetY(), oy);
    EXPECT_EQ(scaled->DeltaX(), (xs * 5).ToIntRounded());
    EXPECT_EQ(scaled->DeltaY(), (ys * 7).ToIntRounded());
    // The source block is uniform and opaque, so every pixel inside the scaled bounds must hit.
    for (int y = b.ymin; y <= b.ymax; ++y)
      for (int x = b.xmin; x <= b.xmax; ++x)
        EXPECT_TRUE(scaled->HitTest(x, y)) << x << "," << y;
    // Drawing the scaled placement now uses the cached copy.
    KrBounds cached;
    // A placement with these scales picks the cached entry, whose bounds are b moved by (10, 10).
    action.CalcBounds(0, At(10, 10, c.xs, c.ys), &cached);
    KrBounds direct = b;
    direct.Translate(10, 10);
    EXPECT_EQ(cached, direct);
    EXPECT_NE(action.GetPixelMask(xs, ys, 0), nullptr);
  }
  // Four distinct scale pairs make four entries; the repeated lookups added none.
  EXPECT_EQ(action.ScaleCacheCount(), 4);
  // A scale of 0 leaves an empty copy.
  stScaledFrames* none = action.GetScaledFrames(0, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->frames[0]->Height(), 0);
  SDL_Surface* s = MakeScreen32(8, 8, 0);
  KrDrawTarget target(s);
  action.Draw(&target, 0, At(3, 3, 0, 0), KrTint(), KrBounds(0, 0, 7, 7), 0);
  for (uint32_t v : Snapshot32(s)) EXPECT_EQ(v, 0u);
  SDL_FreeSurface(s);
}

}  // namespace
