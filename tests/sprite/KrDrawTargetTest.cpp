// The draw target: which blitter it hands out, its names, memory targets,
// the surface lock and single-pixel access.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/tvkString.h"
#include "sprite/GraphicsHooks.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrPixelReader.h"
#include "sprite/KrSurfaceLock.h"

namespace {

// The wrapper owns one SDL software surface with the given masks and frees it when it leaves
// scope.
struct Surface {
  SDL_Surface* s;
  Surface(int w, int h, int bits, Uint32 r, Uint32 g, Uint32 b, Uint32 a = 0)
      : s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, r, g, b, a)) {}
  ~Surface() { SDL_FreeSurface(s); }
};

// Passing 100 instead of 255 in the first or the last argument of Set gives a tint that changes
// colour, alpha, both or neither. The cases below pair each of these with a blitter.
KrTint TintWith(bool colour, bool alpha) {
  KrTint t;
  t.Set(colour ? 100 : 255, 0, 255, 0, 255, 0, alpha ? 100 : 255);
  return t;
}

TEST(KrDrawTarget, GetBlitterPicksByTintFlagsAndSourceAlpha) {
  Surface screen(8, 8, 32, 0xFF0000, 0xFF00, 0xFF);
  KrDrawTarget target(screen.s);
  struct Case {
    bool colour, alpha;
    int entry;
  } cases[] = {
      {false, false, KrDrawTarget::kSimpleNoAlpha},
      {true, false, KrDrawTarget::kColorNoAlpha},
      {false, true, KrDrawTarget::kAlphaNoAlpha},
      {true, true, KrDrawTarget::kFullNoAlpha},
  };
  for (const Case& c : cases) {
    const KrTint tint = TintWith(c.colour, c.alpha);
    // The table holds the four NoAlpha blitters followed by their Alpha forms 4 entries later.
    // GetBlitter's first argument chooses the source-alpha half.
    EXPECT_EQ(target.blitters[c.entry], target.GetBlitter(false, tint));
    EXPECT_EQ(target.blitters[c.entry + 4], target.GetBlitter(true, tint));
  }
  // A tint whose flags say nothing gets the blitter that draws nothing;
  // identity wins over the others when flags disagree.
  KrTint none;
  // A tint with identity cleared and no colour or alpha flag gets KrNullBlitter, which leaves the
  // destination bytes as they were.
  none.identity = 0;
  EXPECT_EQ(&KrNullBlitter, target.GetBlitter(false, none));
  const uint32_t before = *static_cast<uint32_t*>(screen.s->pixels);
  const uint8_t src[4] = {1, 2, 3, 4};
  target.GetBlitter(true, none)(&target, static_cast<uint8_t*>(screen.s->pixels), src, 4, 1, none);
  EXPECT_EQ(before, *static_cast<uint32_t*>(screen.s->pixels));
  KrTint stale = TintWith(true, true);
  // With identity set, the colour and alpha flags are ignored and the simple blitter is chosen.
  stale.identity = 1;
  EXPECT_EQ(target.blitters[KrDrawTarget::kSimpleAlpha], target.GetBlitter(true, stale));
}

TEST(KrDrawTarget, BlitterNamesByDepth) {
  const char* const kinds[] = {"Simple_NoAlpha", "Color_NoAlpha", "Alpha_NoAlpha", "Full_NoAlpha",
                               "Simple_Alpha",   "Color_Alpha",   "Alpha_Alpha",   "Full_Alpha"};
  struct Case {
    int bits;
    Uint32 r, g, b;
    const char* prefix;
    const char* simple;
  } cases[] = {
      {16, 0xF800, 0x07E0, 0x1F, "16_", "16_Simple_NoAlpha"},
      {16, 0x7C00, 0x03E0, 0x1F, "16_", "16_Simple_NoAlpha"},
      {24, 0xFF0000, 0xFF00, 0xFF, "24_", "24_Simple_NoAlpha"},
      {32, 0xFF0000, 0xFF00, 0xFF, "32_", "32B_Simple_NoAlpha"},
      {32, 0xFF, 0xFF00, 0xFF0000, "32_", "32_Simple_NoAlpha"},
  };
  // Names start with the depth. On a 32-bit surface with red in the high bits, only entry 0
  // carries "32B_". The 5-6-5 and 5-5-5 layouts share the 16-bit names.
  for (const Case& c : cases) {
    Surface screen(4, 4, c.bits, c.r, c.g, c.b);
    KrDrawTarget target(screen.s);
    EXPECT_STREQ(c.simple, KrBlitterNameText(target.blitters[0]));
    for (int k = 1; k < KrDrawTarget::kBlitterCount; ++k)
      EXPECT_EQ(std::string(c.prefix) + kinds[k], KrBlitterNameText(target.blitters[k]));
  }
  std::vector<uint32_t> pixels(16);
  KrDrawTarget memory;
  ASSERT_TRUE(memory.InitFromMemory(pixels.data(), 4, 4));
  // A memory target's blitters, and a null blitter, all name themselves "error".
  for (int k = 0; k < KrDrawTarget::kBlitterCount; ++k)
    EXPECT_STREQ("error", KrBlitterNameText(memory.blitters[k]));
  EXPECT_STREQ("error", KrBlitterNameText(nullptr));
  tvkString text;
  KrBlitterName(memory.blitters[0], &text);
  EXPECT_TRUE(text == "error");
  Surface screen(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
  KrDrawTarget target(screen.s);
  KrBlitterName(target.blitters[KrDrawTarget::kFullAlpha], &text);
  EXPECT_TRUE(text == "32_Full_Alpha");
}

TEST(KrDrawTarget, OneBytePerPixelHasNoBlittersAndDrawsNothing) {
  Surface screen(4, 4, 8, 0, 0, 0);
  KrDrawTarget target(screen.s);
  // At one byte per pixel there is no blitter in the table, yet GetBlitter and GetSteppedBlitter
  // still return something callable that writes nothing.
  EXPECT_FALSE(target.CanBlit());
  for (int k = 0; k < KrDrawTarget::kBlitterCount; ++k) EXPECT_EQ(nullptr, target.GetBlitterAt(k));
  // The 0x5A fill makes any stray write visible in the check that follows.
  memset(screen.s->pixels, 0x5A, size_t(screen.s->pitch) * 4);
  // Drawing code that calls what it is given without a test stays harmless.
  const uint8_t src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  target.GetBlitter(false, KrTint())(&target, target.PixelAddress(0, 1), src, 4, 4, KrTint());
  target.GetBlitter(true, TintWith(true, true))(&target, target.PixelAddress(0, 2), src, 4, 4,
                                                TintWith(true, true));
  target.GetSteppedBlitter()(&target, target.PixelAddress(0, 3), src, 4, 1, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(0x5A, *target.PixelAddress(x, y));
  // PutPixel on this depth also leaves the surface unchanged.
  KrPixelReader(&target).PutPixel(1, 1, KrColor::Make(1, 2, 3));
  EXPECT_EQ(0x5A, static_cast<uint8_t*>(screen.s->pixels)[screen.s->pitch + 1]);
}

TEST(KrDrawTarget, ReadsTheSurfaceFormat) {
  Surface screen(10, 3, 16, 0x7C00, 0x03E0, 0x1F);
  KrDrawTarget target(screen.s);
  EXPECT_EQ(10, target.width);
  EXPECT_EQ(3, target.height);
  EXPECT_EQ(uint32_t(screen.s->pitch), target.pitch);
  EXPECT_EQ(2u, target.bytesPerPixel);
  EXPECT_EQ(screen.s->pixels, target.pixels);
  // For 5-5-5, red starts at bit 10 and red and green each lose 3 of 8 bits.
  EXPECT_EQ(10, target.redShift);
  EXPECT_EQ(3, target.redLoss);
  EXPECT_EQ(3, target.greenLoss);
  EXPECT_EQ(0x03E0u, target.greenMask);
  EXPECT_FALSE(target.IsOpenGL());
  EXPECT_FALSE(target.IsMemoryTarget());
  // A new mode: the same target describes the new surface.
  Surface wide(20, 2, 24, 0xFF, 0xFF00, 0xFF0000);
  // Init on a new surface rereads every field. With red in the lowest mask of a 24-bit surface,
  // red is byte 0 and blue is byte 2.
  target.Init(wide.s);
  EXPECT_EQ(3u, target.bytesPerPixel);
  EXPECT_EQ(0, target.redByte);
  EXPECT_EQ(2, target.blueByte);
  EXPECT_STREQ("24_Simple_NoAlpha", KrBlitterNameText(target.blitters[0]));
}

TEST(KrDrawTarget, MemoryTargetDrawsIntoCallerMemory) {
  std::vector<uint8_t> pixels(3 * 2 * 4, 0);
  {
    KrDrawTarget target;
    ASSERT_TRUE(target.InitFromMemory(pixels.data(), 3, 2));
    EXPECT_TRUE(target.IsMemoryTarget());
    // The pitch is 3 pixels × 4 bytes = 12.
    EXPECT_EQ(12u, target.pitch);
    EXPECT_EQ(4u, target.bytesPerPixel);
    EXPECT_EQ(pixels.data(), target.pixels);
    const uint8_t src[8] = {1, 2, 3, 200, 4, 5, 6, 7};
    // Two 4-byte source pixels land at (1, 1), byte offset (3 + 1) × 4 = 16. Pixel (0, 0) stays
    // zero.
    target.GetBlitter(false, KrTint())(&target, target.PixelAddress(1, 1), src, 4, 2, KrTint());
  }  // the target frees its surface, not the memory
  const uint8_t expected[8] = {1, 2, 3, 200, 4, 5, 6, 7};
  EXPECT_EQ(0, memcmp(expected, &pixels[(3 + 1) * 4], 8));
  EXPECT_EQ(0, pixels[0]);
  KrDrawTarget bad;
  // Null memory makes init fail and leaves the target unable to blit.
  EXPECT_FALSE(bad.InitFromMemory(nullptr, 3, 2));
  EXPECT_FALSE(bad.CanBlit());
}

TEST(KrDrawTarget, SteppedCopyTakesEveryStepthPixel) {
  struct Case {
    int bits;
    Uint32 r, g, b;
  } cases[] = {{16, 0xF800, 0x07E0, 0x1F}, {24, 0xFF0000, 0xFF00, 0xFF},
               {32, 0xFF0000, 0xFF00, 0xFF}, {32, 0xFF, 0xFF00, 0xFF0000}, {0, 0, 0, 0}};
  uint8_t src[4 * 12];
  for (int i = 0; i < int(sizeof src); ++i) src[i] = uint8_t(i * 37 + 11);
  for (const Case& c : cases) {
    std::vector<uint32_t> memory(8 * 2);
    Surface screen(8, 2, c.bits ? c.bits : 32, c.r, c.g, c.b);
    KrDrawTarget target;
    if (c.bits)
      target.Init(screen.s);
    else
      target.InitFromMemory(memory.data(), 8, 2);
    const int bpp = int(target.bytesPerPixel);
    for (int srcBytes = 2; srcBytes <= 4; ++srcBytes) {
      // The stepped blitter writes 4 pixels, taking every third source pixel. Each source width
      // from 2 to 4 bytes is compared against four single-pixel copies by blitter 0 on row 1.
      target.GetSteppedBlitter()(&target, target.PixelAddress(0, 0), src, int8_t(srcBytes), 3, 4);
      for (int i = 0; i < 4; ++i)  // row 1: the same pixels one by one
        target.blitters[0](&target, target.PixelAddress(i, 1), src + 3 * i * srcBytes, int8_t(srcBytes), 1, KrTint());
      EXPECT_EQ(0, memcmp(target.PixelAddress(0, 0), target.PixelAddress(0, 1), size_t(4 * bpp)))
          << c.bits << " bits, source " << srcBytes;
    }
  }
}

TEST(KrSurfaceLock, SoftwareSurfaceNeedsNoLock) {
  Surface screen(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
  KrDrawTarget target(screen.s);
  void* before = target.pixels;
  {
    // A software surface needs no lock, so the pixel pointer and SDL's lock count stay as they
    // were, and a null target is accepted.
    KrSurfaceLock lock(&target);
    EXPECT_EQ(before, target.pixels);
    EXPECT_EQ(0, screen.s->locked);
  }
  EXPECT_EQ(before, target.pixels);
  KrSurfaceLock none(nullptr);  // nothing to do
}

struct PixelFormatCase {
  const char* name;
  int bits;
  Uint32 r, g, b, a;
};

TEST(KrPixelReader, PutThenGetAtEveryDepth) {
  const PixelFormatCase cases[] = {
      {"565", 16, 0xF800, 0x07E0, 0x1F, 0},
      {"24 rgb", 24, 0xFF0000, 0xFF00, 0xFF, 0},
      {"24 bgr", 24, 0xFF, 0xFF00, 0xFF0000, 0},
      {"32", 32, 0xFF0000, 0xFF00, 0xFF, 0},
      {"32 alpha", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
  };
  for (const PixelFormatCase& c : cases) {
    Surface screen(5, 5, c.bits, c.r, c.g, c.b, c.a);
    memset(screen.s->pixels, 0, size_t(screen.s->pitch) * 5);
    KrDrawTarget target(screen.s);
    KrPixelReader reader(&target);
    // Values that 5-6-5 keeps exactly (SDL widens by repeating the top bits).
    reader.PutPixel(3, 2, KrColor::Make(0xFF, 0x41, 0x18, 0x80));
    const KrColor got = reader.GetPixel(3, 2);
    EXPECT_EQ(0xFF, got.red) << c.name;
    EXPECT_EQ(0x41, got.green) << c.name;
    EXPECT_EQ(0x18, got.blue) << c.name;
    // Surfaces without an alpha mask read back alpha 255.
    EXPECT_EQ(c.a ? 0x80 : 255, got.alpha) << c.name;
    const KrColor untouched = reader.GetPixel(2, 2);
    EXPECT_EQ(0, untouched.red + untouched.green + untouched.blue) << c.name;
  }
}

TEST(KrPixelReader, CountsClearPixelsInRowsAndColumns) {
  Surface screen(6, 6, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  memset(screen.s->pixels, 0, size_t(screen.s->pitch) * 6);
  KrDrawTarget target(screen.s);
  KrPixelReader reader(&target);
  reader.PutPixel(4, 1, KrColor::Make(0, 0, 0, 1));
  reader.PutPixel(1, 3, KrColor::Make(9, 9, 9, 255));
  // A row count runs from the first x and stops at the first pixel with nonzero alpha. The black
  // pixel with alpha 1 at x 4 ends row 1 at a count of 4.
  EXPECT_EQ(4, reader.CountTransparentInRow(0, 5, 1));
  EXPECT_EQ(0, reader.CountTransparentInRow(4, 5, 1));
  EXPECT_EQ(3, reader.CountTransparentInRow(0, 2, 0));  // stops after xLast
  // Column 1 is clear for y 0 to 2 and solid at y 3, so it counts 3. Column 0 is clear all the way
  // down, so it counts 6.
  EXPECT_EQ(3, reader.CountTransparentInColumn(0, 5, 1));
  EXPECT_EQ(6, reader.CountTransparentInColumn(0, 5, 0));
}

int quadsDrawn = 0;
float lastRed = -1;
void CountQuad(int, int, int, int) { ++quadsDrawn; }
void RememberColor(float r, float, float, float) { lastRed = r; }

TEST(KrPixelReader, OpenGLSurfaceGoesThroughTheHooks) {
  Surface screen(4, 4, 32, 0xFF0000, 0xFF00, 0xFF);
  memset(screen.s->pixels, 0, size_t(screen.s->pitch) * 4);
  // The OpenGL flag routes PutPixel through the colour and quad hooks instead of surface memory.
  // Red 255 reaches SetColor as 1.0, and the surface stays zero.
  screen.s->flags |= SDL_OPENGL;
  KrDrawTarget target(screen.s);
  EXPECT_TRUE(target.IsOpenGL());
  GraphicsHooks hooks = CurrentGraphicsHooks();
  hooks.DrawQuad = CountQuad;
  hooks.SetColor = RememberColor;
  SetGraphicsHooks(hooks);
  target.PutPixel(1, 1, KrColor::Make(255, 0, 0));
  SetGraphicsHooks(DefaultGraphicsHooks());
  // The flag is cleared again before the surface is freed.
  screen.s->flags &= ~Uint32(SDL_OPENGL);
  EXPECT_EQ(1, quadsDrawn);
  EXPECT_FLOAT_EQ(1.0f, lastRed);
  EXPECT_EQ(0u, static_cast<uint32_t*>(screen.s->pixels)[screen.s->pitch / 4 + 1]);
}

}  // namespace
