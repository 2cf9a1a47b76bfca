// The OpenGL drawing path on a real OpenGL screen (Mesa under a virtual X
// server): a scene of frames, pixel blocks and boxes, with tints, is drawn
// through OpenGL, read back and compared with the software path's pixels of
// the same scene on a 32-bit screen.
//
// Tolerances: unscaled opaque images without tint are exact (nearest
// filtering, texel for pixel). Tints and translucent pixels may differ by
// up to 3 per channel: OpenGL scales by 1/255 and rounds, the software
// blitters multiply and shift by 8. Scaled images are filtered linearly by
// OpenGL and by nearest neighbour in software: their inside is compared,
// each pixel inside must lie between the source pixels around its sample
// point; their outermost pixels are not compared.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "platform/windows/DesktopGraphicsHooks.h"
#include "platform/windows/GLDrawing.h"
#include "platform/windows/KrTexture.h"
#include "sprite/GraphicsHooks.h"
#include "sprite/KrBox.h"
#include "sprite/KrBoxResource.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrSprite.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"
#include "sprite/KrTint.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/platform/windows/OpenGLScreen.h"

namespace {

const int kWidth = 96, kHeight = 64;
const KrColor kBackground = KrColor::Make(20, 40, 60);

uint32_t SpritePixel(int x, int y) {
  // Opaque with a translucent band and a transparent hole.
  uint32_t alpha = (y == 3) ? 0x80u : ((x == 2 && y == 5) ? 0u : 0xffu);
  return (alpha << 24) | (uint32_t(40 + x * 20) << 16) | (uint32_t(200 - y * 10) << 8) | 90u;
}

// One sprite resource of a single 9 x 8 frame (hot spot at its corner).
KrSpriteResource* MakeSpriteResource() {
  fixture::SpriteSpec spec;
  spec.name = "glsprite";
  fixture::ActionSpec action;
  action.name = "stand";
  action.id = 1;
  action.frames.push_back(fixture::SolidFrame(9, 8, SpritePixel));
  spec.actions.push_back(action);
  fixture::ByteWriter w;
  fixture::WriteSpriteRecord(w, spec, 5, false);
  fixture::Bytes bytes = w.Data();
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  KrResource* r = KrSpriteResource::ReadRecord(0, stream);
  tvkRWclose(stream);
  return r ? r->AsSprite() : nullptr;
}

// The canvas pattern as 0x00RRGGBB.
uint32_t CanvasRgb(int x, int y) { return (uint32_t(x * 12) << 16) | (uint32_t(255 - y * 15) << 8) | uint32_t(x * y); }

void PaintCanvas(KrCanvasResource* canvas, bool translucent) {
  KrBitmap& b = canvas->Bitmap();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      uint8_t alpha = translucent && (x + y) % 3 == 0 ? 100 : 255;
      const uint32_t rgb = CanvasRgb(x, y);
      b.PixelAt(x, y) = KrColor::Make(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), alpha);
    }
  canvas->MarkPixelsChanged();
}

// Whether a linearly filtered pixel of the 12 x 10 canvas drawn at twice its
// size from (left, top) lies, channel by channel, within the 2 x 2 source
// pixels around its sample point (one step of rounding allowed).
bool WithinLinearNeighbours(uint32_t got, int left, int top, int x, int y) {
  const double u = (x - left + 0.5) / 2.0 - 0.5, v = (y - top + 0.5) / 2.0 - 0.5;
  const int u0 = u < 0 ? 0 : int(u), v0 = v < 0 ? 0 : int(v);
  const int u1 = u0 + 1 > 11 ? 11 : u0 + 1, v1 = v0 + 1 > 9 ? 9 : v0 + 1;
  const uint32_t corners[4] = {CanvasRgb(u0, v0), CanvasRgb(u1, v0), CanvasRgb(u0, v1), CanvasRgb(u1, v1)};
  for (int shift = 0; shift <= 16; shift += 8) {
    int lo = 255, hi = 0;
    for (uint32_t c : corners) {
      const int value = int((c >> shift) & 0xff);
      lo = value < lo ? value : lo;
      hi = value > hi ? value : hi;
    }
    const int g = int((got >> shift) & 0xff);
    if (g < lo - 1 || g > hi + 1) return false;
  }
  return true;
}

KrTint Tint(int rm, int ra, int gm, int ga, int bm, int ba, int alpha) {
  KrTint t;
  t.Set(rm, ra, gm, ga, bm, ba, alpha);
  return t;
}

// Where each image of the scene lies, for the comparisons.
struct SceneLayout {
  KrBounds plainCanvas, tintedCanvas, scaledCanvas, box, sprite, addSprite;
};

// The scene, built the same way on any stage. Resources are kept by the
// caller and outlive the stage.
struct Scene {
  KrCanvasResource* plain = nullptr;
  KrCanvasResource* translucent = nullptr;
  KrSpriteResource* sprite = nullptr;
  SceneLayout layout;

  Scene() {
    plain = new KrCanvasResource(tvkString("plain"), 12, 10, false);
    translucent = new KrCanvasResource(tvkString("translucent"), 10, 6, true);
    PaintCanvas(plain, false);
    PaintCanvas(translucent, true);
    // A stage's vault starts the reading settings afresh: set them for the
    // record each time.
    SetResourceFileVersion(5);
    SetStreamStringPrefixed(false);
    sprite = MakeSpriteResource();
  }
  ~Scene() {
    delete plain;
    delete translucent;
    delete sprite;
  }

  void Build(KrStage* stage) {
    KrNodeTree* tree = stage->Tree();
    KrCanvas* a = new KrCanvas(plain, nullptr);
    a->SetPosition(FixedPoint(3), FixedPoint(4));
    tree->Insert(0, a);

    KrCanvas* b = new KrCanvas(translucent, nullptr);
    b->SetPosition(FixedPoint(20), FixedPoint(4));
    b->SetTint(Tint(255, 0, 128, 0, 0, 0, 255));  // multiply only
    tree->Insert(0, b);

    KrCanvas* c = new KrCanvas(plain, nullptr);
    c->SetPosition(FixedPoint(40), FixedPoint(30));
    c->SetScale(FixedPoint(2), FixedPoint(2));
    tree->Insert(0, c);

    KrBox* box = new KrBox(14, 9, KrColor::Make(250, 200, 10, 128), KrBoxResource::kFilled);
    box->SetPosition(FixedPoint(6), FixedPoint(8));  // over the plain canvas
    tree->Insert(0, box);

    KrSprite* s = new KrSprite(sprite, nullptr);
    s->SetPosition(FixedPoint(70), FixedPoint(6));
    tree->Insert(0, s);

    KrSprite* t = new KrSprite(sprite, nullptr);
    t->SetPosition(FixedPoint(70), FixedPoint(30));
    t->SetTint(Tint(128, 60, 200, 20, 64, 100, 200));  // add and multiply, sums below 256
    tree->Insert(0, t);

    layout.plainCanvas = KrBounds(3, 4, 14, 13);
    layout.tintedCanvas = KrBounds(20, 4, 29, 9);
    layout.scaledCanvas = KrBounds(40, 30, 63, 49);
    layout.box = KrBounds(6, 8, 19, 16);
    layout.sprite = KrBounds(70, 6, 78, 13);
    layout.addSprite = KrBounds(70, 30, 78, 37);
  }
};

std::vector<uint32_t> SoftwarePixels(Scene& scene) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0xff0000, 0xff00, 0xff, 0);
  std::vector<uint32_t> out;
  {
    KrStage stage(s);
    stage.SetBackgroundColor(&kBackground);
    scene.Build(&stage);
    stage.Draw();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        out.push_back(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff);
  }
  SDL_FreeSurface(s);
  return out;
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
    if (d > worst) worst = d;
  }
  return worst;
}

bool OnEdge(const KrBounds& r, int x, int y) {
  KrBounds outer(r.xmin - 1, r.ymin - 1, r.xmax + 1, r.ymax + 1);
  KrBounds inner(r.xmin + 1, r.ymin + 1, r.xmax - 1, r.ymax - 1);
  return outer.ContainsPoint(x, y) && !inner.ContainsPoint(x, y);
}

class OpenGLDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetResourceFileVersion(5);
    SetStreamStringPrefixed(false);
    texturesBefore = LiveTextureCount();
  }
  void TearDown() override {
    SetGraphicsHooks(DefaultGraphicsHooks());
    SetResourceFileVersion(0);
  }
  // Opens the OpenGL screen with the desktop hooks; skips the test when no
  // OpenGL context can be made here.
  bool OpenScreen() {
    if (!screen.Open(kWidth, kHeight)) return false;
    InstallDesktopGraphicsHooks(nullptr);
    return true;
  }

  OpenGLScreen screen;
  int texturesBefore = 0;
};

// Under scripts/with-xvfb.sh a server is up, and a missing context is a
// failure; elsewhere the test skips, saying why.
#define OPEN_OR_SKIP()                                                    \
  do {                                                                    \
    if (!OpenScreen()) {                                                  \
      if (std::getenv("TVK_OPENGL_EXPECTED")) FAIL() << screen.Why();     \
      GTEST_SKIP() << screen.Why();                                       \
    }                                                                     \
  } while (0)

TEST_F(OpenGLDrawingTest, SceneMatchesTheSoftwarePath) {
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  Scene softwareScene;
  std::vector<uint32_t> expected = SoftwarePixels(softwareScene);
  SDL_Quit();

  OPEN_OR_SKIP();
  std::vector<uint32_t> drawn;
  SceneLayout l;
  {
    Scene scene;
    KrStage stage(screen.Surface());
    ASSERT_TRUE(stage.DrawTarget()->IsOpenGL());
    stage.SetBackgroundColor(&kBackground);
    scene.Build(&stage);
    stage.Draw();
    drawn = screen.Read();
    // One texture per frame or pixel block: the plain canvas is drawn twice
    // through one texture; the two sprites share their frame's.
    EXPECT_EQ(3, RegisteredTextureSlots());
    EXPECT_EQ(texturesBefore + 3, LiveTextureCount());
    stage.Draw();  // drawing again uploads nothing
    EXPECT_EQ(texturesBefore + 3, LiveTextureCount());
    l = scene.layout;
  }
  // Everything made for the scene went with its images.
  EXPECT_EQ(0, RegisteredTextureSlots());
  EXPECT_EQ(texturesBefore, LiveTextureCount());

  int compared = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t want = expected[size_t(y) * kWidth + x];
      const uint32_t got = drawn[size_t(y) * kWidth + x];
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      if (OnEdge(l.scaledCanvas, x, y)) continue;  // filtered against the background
      if (l.scaledCanvas.ContainsPoint(x, y)) {
        ASSERT_TRUE(WithinLinearNeighbours(got, l.scaledCanvas.xmin, l.scaledCanvas.ymin, x, y))
            << std::hex << got;
        ++compared;
        continue;
      }
      const bool exact = (l.plainCanvas.ContainsPoint(x, y) && !l.box.ContainsPoint(x, y)) ||
                         (l.sprite.ContainsPoint(x, y) && y != l.sprite.ymin + 3);
      if (exact || (!l.plainCanvas.ContainsPoint(x, y) && !l.tintedCanvas.ContainsPoint(x, y) &&
                    !l.scaledCanvas.ContainsPoint(x, y) && !l.box.ContainsPoint(x, y) &&
                    !l.sprite.ContainsPoint(x, y) && !l.addSprite.ContainsPoint(x, y))) {
        ASSERT_EQ(want, got);
      } else {
        ASSERT_LE(ChannelDifference(want, got), 3) << std::hex << want << " " << got;
      }
      ++compared;
    }
  // Only the ring around the scaled canvas goes uncompared: 26 x 22 - 22 x 18.
  EXPECT_EQ(kWidth * kHeight - 176, compared);
}

}  // namespace
