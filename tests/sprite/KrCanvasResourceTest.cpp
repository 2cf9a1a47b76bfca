// KrCanvasResource: pixel tests, the mask cache (shared per scale pair,
// rebuilt after pixel changes of alpha blocks and after resizes), mask
// contents, canvas attachment and the texture slot.
#include <gtest/gtest.h>

#include "sprite/GraphicsHooks.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrPixelMask.h"
#include "tests/fixture/ResourceFileWriter.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"

namespace {

FixedPoint Fx(double v) { return FixedPoint::FromDouble(v); }

TEST(KrCanvasResourceTest, PixelSolidity) {
  // The last argument chooses the starting alpha: false gives a block whose pixels read as solid,
  // and true gives one whose pixels start clear, as the checks below show.
  KrCanvasResource opaque(tvkString("o"), 4, 3, false);
  KrCanvasResource clear(tvkString("c"), 4, 3, true);
  // Coordinates outside the block are never solid, whatever the pixels hold. An x of 4 equals the
  // width, a y of 3 equals the height, and negatives are out too.
  for (KrCanvasResource* r : {&opaque, &clear}) {
    EXPECT_FALSE(r->IsPixelSolid(4, 0));
    EXPECT_FALSE(r->IsPixelSolid(-1, 0));
    EXPECT_FALSE(r->IsPixelSolid(0, 3));
  }
  EXPECT_TRUE(opaque.IsPixelSolid(3, 2));
  EXPECT_FALSE(clear.IsPixelSolid(3, 2));
  // Any nonzero alpha makes a pixel solid, and 1 is the smallest such value.
  clear.Bitmap().PixelAt(3, 2).alpha = 1;
  EXPECT_TRUE(clear.IsPixelSolid(3, 2));
  EXPECT_EQ(4, opaque.KindId());
  // AsCanvas on the base KrResource reference returns the same object, so code that only holds a
  // resource can reach the canvas interface.
  EXPECT_EQ(&opaque, static_cast<KrResource&>(opaque).AsCanvas());
  EXPECT_EQ(tvkString("Canvas"), opaque.KindName());
}

TEST(KrCanvasResourceTest, CanvasesAttachAndDetach) {
  KrCanvasResource resource(tvkString("r"), 4, 4, false);
  // Each canvas registers with its resource when built and leaves when deleted. The count follows
  // live canvases only.
  KrCanvas* a = new KrCanvas(&resource, nullptr);
  KrCanvas* b = new KrCanvas(&resource, nullptr);
  EXPECT_EQ(2, resource.CanvasCount());
  delete a;
  EXPECT_EQ(1, resource.CanvasCount());
  // A clone attaches to the same resource, so the count rises again. User data is not carried over
  // to the clone.
  KrImNode* copy = b->Clone();
  EXPECT_EQ(2, resource.CanvasCount());
  EXPECT_EQ(nullptr, copy->UserData());
  delete copy;
  delete b;
  EXPECT_EQ(0, resource.CanvasCount());
}

// Masks are cached per scale pair. The two unscaled canvases share one mask, and the canvas at
// scale 2 gets its own mask of 20×2 = 40 by 16×2 = 32.
TEST(KrCanvasResourceTest, MasksAreSharedPerScaleAndRebuiltWhenStale) {
  KrCanvasResource resource(tvkString("r"), 20, 16, true);
  KrCanvas first(&resource, nullptr), second(&resource, nullptr), large(&resource, nullptr);
  large.SetScale(Fx(2), Fx(2));
  KrPixelMask* m1 = resource.GetPixelMask(&first, 0);
  ASSERT_NE(nullptr, m1);
  EXPECT_EQ(m1, resource.GetPixelMask(&second, 0));
  KrPixelMask* m2 = resource.GetPixelMask(&large, 0);
  EXPECT_NE(m1, m2);
  EXPECT_EQ(2, resource.MaskCount());
  EXPECT_EQ(40, m2->Width());
  EXPECT_EQ(32, m2->Rows());

  // New pixels of an alpha block: the masks go and are built anew.
  resource.Bitmap().PixelAt(5, 5).alpha = 255;
  // On a block made with alpha, marking changed pixels drops every cached mask and flags each
  // attached canvas invalid. The next request rebuilds the mask from the current pixels, so the
  // newly solid (5, 5) is set.
  resource.MarkPixelsChanged();
  EXPECT_EQ(0, resource.MaskCount());
  EXPECT_TRUE(resource.GetPixelMask(&first, 0)->IsSet(5, 5));
  EXPECT_TRUE(first.IsInvalid(0, false));

  // A resize makes every mask stale, also for an opaque block.
  KrCanvasResource opaque(tvkString("o"), 20, 16, false);
  KrCanvas shown(&opaque, nullptr);
  KrPixelMask* before = opaque.GetPixelMask(&shown, 0);
  // On an opaque block the mask depends only on the size, so a pixel change keeps the same cached
  // mask object.
  opaque.MarkPixelsChanged();
  EXPECT_EQ(before, opaque.GetPixelMask(&shown, 0));
  // A resize drops the masks whatever the alpha. The rebuilt mask has the new size and is set out
  // to the last corner (29, 17).
  opaque.Resize(30, 18);
  EXPECT_EQ(0, opaque.MaskCount());
  KrPixelMask* after = opaque.GetPixelMask(&shown, 0);
  EXPECT_EQ(30, after->Width());
  EXPECT_EQ(18, after->Rows());
  EXPECT_TRUE(after->IsSet(29, 17));
  opaque.Resize(10, 40);  // refused: masks stay
  EXPECT_EQ(1, opaque.MaskCount());
}

TEST(KrCanvasResourceTest, MaskContentsFollowAlphaAndScale) {
  // Only (0, 0) and (2, 1) get nonzero alpha. Alpha 9 counts as set just as 255 does.
  KrCanvasResource resource(tvkString("r"), 3, 2, true);
  resource.Bitmap().PixelAt(0, 0).alpha = 9;
  resource.Bitmap().PixelAt(2, 1).alpha = 255;
  KrCanvas plain(&resource, nullptr), doubled(&resource, nullptr);
  doubled.SetScale(Fx(2), Fx(2));
  KrPixelMask* m = resource.GetPixelMask(&plain, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ((x == 0 && y == 0) || (x == 2 && y == 1), m->IsSet(x, y)) << x << "," << y;
  KrPixelMask* d = resource.GetPixelMask(&doubled, 0);
  ASSERT_EQ(6, d->Width());
  ASSERT_EQ(4, d->Rows());
  // At scale 2 each source pixel covers a 2×2 block, so mask bit (x, y) matches source pixel (x /
  // 2, y / 2).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ((x / 2 == 0 && y / 2 == 0) || (x / 2 == 2 && y / 2 == 1), d->IsSet(x, y))
          << x << "," << y;

  // Opaque block at 1.5: every bit of the scaled bounds, none past them.
  KrCanvasResource opaque(tvkString("o"), 25, 3, false);
  KrCanvas scaled(&opaque, nullptr);
  scaled.SetScale(Fx(1.5), Fx(1.5));
  KrPixelMask* o = opaque.GetPixelMask(&scaled, 0);
  ASSERT_EQ(37, o->Width());  // round(37.5) - 0 ... (76800 + 64) >> 11 = 37
  for (int y = 0; y < o->Rows(); ++y) {
    // Columns 37 to 39 lie past the scaled width and must stay clear.
    for (int x = 0; x < 40; ++x) EXPECT_EQ(x < 37, o->IsSet(x, y)) << x;
    // The low 27 (64 − 37) bits of each row's second word must be zero, so no bit past the width
    // is left set inside the row's storage.
    EXPECT_EQ(0u, o->Row(y)[1] & ((1u << (64 - 37)) - 1));
  }
}

int releases = 0;
// The hook counts releases and empties the slot, standing in for the graphics layer's release.
void CountRelease(void** slot) {
  ++releases;
  *slot = nullptr;
}

TEST(KrCanvasResourceTest, ChangedPixelsReleaseTheTexture) {
  // Only the release hook is swapped in a copy of the current hooks. The defaults are restored at
  // the end so later tests see normal behaviour.
  GraphicsHooks hooks = CurrentGraphicsHooks();
  hooks.ReleaseTextureSlot = &CountRelease;
  SetGraphicsHooks(hooks);
  releases = 0;
  int token = 0;
  {
    KrCanvasResource resource(tvkString("r"), 4, 4, false);
    *resource.TextureSlot() = &token;
    // Changing the pixels releases a filled texture slot through the hook and leaves it null.
    resource.MarkPixelsChanged();
    EXPECT_EQ(1, releases);
    EXPECT_EQ(nullptr, *resource.TextureSlot());
    *resource.TextureSlot() = &token;
  }
  // The slot was filled again before the block went out of scope, and destroying the block
  // released it, giving two releases in all.
  EXPECT_EQ(2, releases);
  SetGraphicsHooks(DefaultGraphicsHooks());
}

TEST(KrCanvasResourceTest, ReadPixelsReplacesTheBlock) {
  // The game file version is set before the record is read and reset to 0 at the end, so it does
  // not carry into later tests.
  SetGameFileVersion(48);
  // The record holds 5×4 pixels of 4 bytes each, every byte 0x7F.
  fixture::Bytes pixels(5 * 4 * 4, 0x7F);
  fixture::Bytes record = fixture::BitmapRecord(1, 5, 4, pixels, fixture::Codec::kUcl);
  tvkRWops* stream = tvkRWFromConstMem(record.data(), int(record.size()));
  KrCanvasResource resource(tvkString("r"), 2, 2, false);
  KrCanvas canvas(&resource, nullptr);
  // A mask is built first so the test can show that reading new pixels drops it.
  resource.GetPixelMask(&canvas, 0);
  EXPECT_TRUE(canvas.ReadPixels(stream));
  EXPECT_EQ(5, canvas.GetWidth());
  EXPECT_EQ(4, canvas.GetHeight());
  EXPECT_EQ(0, resource.MaskCount());
  // Every byte was 0x7F, so the last pixel (4, 3) packs to 0x7F7F7F7F.
  EXPECT_EQ(0x7F7F7F7Fu, resource.Bitmap().PixelAt(4, 3).ToU32());
  tvkRWclose(stream);
  SetGameFileVersion(0);
}

}  // namespace
