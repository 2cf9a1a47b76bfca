// Texture state, failures and the registry on a real OpenGL screen: the
// filtering and texture modes each tint and scale select, a texture that
// cannot be made (logged, the image skipped, tried again next frame), a new
// view letting go of every texture, and boxes of every kind against the
// software path.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/tvkLog.h"
#include "platform/windows/DesktopGraphicsHooks.h"
#include "platform/windows/DesktopWindow.h"
#include "platform/windows/GLDrawing.h"
#include "platform/windows/GLFunctions.h"
#include "platform/windows/KrTexture.h"
#include "sprite/GraphicsHooks.h"
#include "sprite/KrBox.h"
#include "sprite/KrBoxResource.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "sprite/KrTint.h"
#include "tests/platform/windows/OpenGLScreen.h"

namespace {

// Rows are kWidth pixels wide both here and in every vector PixelAt indexes, so the box test's
// software surface and the OpenGL read-back must be this same 64 x 48.
const int kWidth = 64, kHeight = 48;
// Rgb(kBackground) is 0x000050, the value a pixel keeps where nothing was drawn over the cleared
// stage.
const KrColor kBackground = KrColor::Make(0, 0, 80);

// Signatures of the OpenGL query functions OpenScreen fetches at run time through
// SDL_GL_GetProcAddress.
typedef void(APIENTRY* GetTexParameterFn)(GLenum, GLenum, GLint*);
typedef void(APIENTRY* GetTexEnvFn)(GLenum, GLenum, GLint*);
typedef void(APIENTRY* GetTexEnvFloatFn)(GLenum, GLenum, GLfloat*);
typedef void(APIENTRY* GetFloatFn)(GLenum, GLfloat*);

class OpenGLTextureTest : public ::testing::Test {
 protected:
  // Puts back the default graphics hooks after every test, so the desktop hooks that OpenScreen
  // installs do not reach later tests.
  void TearDown() override { SetGraphicsHooks(DefaultGraphicsHooks()); }

  // False when the screen will not open or any of the four query functions cannot be found;
  // OPEN_OR_SKIP turns false into a skip or a failure.
  bool OpenScreen() {
    if (!screen.Open(kWidth, kHeight)) return false;
    InstallDesktopGraphicsHooks(nullptr);
    getTexParameter = reinterpret_cast<GetTexParameterFn>(SDL_GL_GetProcAddress("glGetTexParameteriv"));
    getTexEnv = reinterpret_cast<GetTexEnvFn>(SDL_GL_GetProcAddress("glGetTexEnviv"));
    getTexEnvFloat = reinterpret_cast<GetTexEnvFloatFn>(SDL_GL_GetProcAddress("glGetTexEnvfv"));
    getFloat = reinterpret_cast<GetFloatFn>(SDL_GL_GetProcAddress("glGetFloatv"));
    return getTexParameter && getTexEnv && getTexEnvFloat && getFloat;
  }

  // Queries whichever texture is bound to GL_TEXTURE_2D, so a caller binds the texture first.
  GLint TexParameter(GLenum name) {
    GLint value = 0;
    getTexParameter(GL_TEXTURE_2D, name, &value);
    return value;
  }
  GLint EnvMode() {
    GLint value = 0;
    getTexEnv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    return value;
  }
  // GL_TEXTURE_ENV_COLOR is texture environment state and is read through glGetTexEnvfv; any other
  // name, such as GL_CURRENT_COLOR, goes through glGetFloatv. Both fill four floats, red to alpha.
  std::vector<float> Colour(GLenum which) {
    std::vector<float> c(4);
    if (which == GL_TEXTURE_ENV_COLOR)
      getTexEnvFloat(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c.data());
    else
      getFloat(which, c.data());
    return c;
  }

  OpenGLScreen screen;
  GetTexParameterFn getTexParameter = nullptr;
  GetTexEnvFn getTexEnv = nullptr;
  GetTexEnvFloatFn getTexEnvFloat = nullptr;
  GetFloatFn getFloat = nullptr;
};

// With TVK_OPENGL_EXPECTED set, a missing OpenGL context fails the test with its reason instead of
// skipping it. FAIL and GTEST_SKIP return from the enclosing function, so this belongs directly in
// a test body.
#define OPEN_OR_SKIP()                                                \
  do {                                                                \
    if (!OpenScreen()) {                                              \
      if (std::getenv("TVK_OPENGL_EXPECTED")) FAIL() << screen.Why(); \
      GTEST_SKIP() << screen.Why();                                   \
    }                                                                 \
  } while (0)

void ExpectColour(const std::vector<float>& want, const std::vector<float>& got) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(want[i], got[i], 0.002) << "channel " << i;
}

KrTint Tint(int rm, int ra, int gm, int ga, int bm, int ba, int alpha) {
  KrTint t;
  t.Set(rm, ra, gm, ga, bm, ba, alpha);
  return t;
}

TEST_F(OpenGLTextureTest, FilteringAndModesFollowScaleAndTint) {
  OPEN_OR_SKIP();
  SetUpOpenGLView(kWidth, kHeight, 0, 0, 0);
  // Textures made elsewhere may still be live, so counts are checked against this baseline.
  const int live = LiveTextureCount();
  std::vector<uint8_t> pixels(30 * 20 * 4, 0xff);
  void* slot = CreateTexture(pixels.data(), 30, 20, true);
  ASSERT_NE(nullptr, slot);
  // Registering the slot is what puts it in RegisteredTextureSlots and lets ReleaseTexture clear
  // it.
  RegisterTextureSlot(&slot);
  KrTexture* texture = static_cast<KrTexture*>(slot);
  EXPECT_NE(0u, texture->record->glName);
  EXPECT_EQ(1, texture->record->referenceCount);
  EXPECT_EQ(live + 1, LiveTextureCount());
  // 32 x 32 whatever the (power-of-two) maximum: 1/32 .. 29/32, 19/32.
  EXPECT_FLOAT_EQ(1 / 32.f, texture->s0);
  EXPECT_FLOAT_EQ(29 / 32.f, texture->s1);
  EXPECT_FLOAT_EQ(19 / 32.f, texture->t1);

  // Binding this texture makes TexParameter report its parameters.
  GL().glBindTexture(GL_TEXTURE_2D, texture->record->glName);
  // Untinted and unscaled: nearest filtering, edges clamped, the texels replacing the colour, and
  // a current colour of plain white.
  SetGLTextureState(texture, KrTint(), false);
  EXPECT_EQ(GL_NEAREST, TexParameter(GL_TEXTURE_MIN_FILTER));
  EXPECT_EQ(GL_NEAREST, TexParameter(GL_TEXTURE_MAG_FILTER));
  EXPECT_EQ(GL_CLAMP_TO_EDGE, TexParameter(GL_TEXTURE_WRAP_S));
  EXPECT_EQ(GL_REPLACE, EnvMode());
  ExpectColour({1, 1, 1, 1}, Colour(GL_CURRENT_COLOR));

  SetGLTextureState(texture, KrTint(), true);
  EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_MIN_FILTER));
  EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_MAG_FILTER));

  // Multiply only: modulate by (1, 128/255, 0, alpha/255).
  SetGLTextureState(texture, Tint(255, 0, 128, 0, 0, 0, 51), false);
  EXPECT_EQ(GL_MODULATE, EnvMode());
  ExpectColour({1, 128 / 255.f, 0, 0.2f}, Colour(GL_CURRENT_COLOR));

  // Add as well: blend from the add colour towards multiply + add.
  SetGLTextureState(texture, Tint(100, 50, 20, 10, 0, 255, 255), false);
  EXPECT_EQ(GL_BLEND, EnvMode());
  // GL_BLEND yields texel * env + (1 - texel) * current colour, so the current colour holds the
  // add (50, 10, 255) and the env colour holds multiply + add (100+50=150, 20+10=30, 0+255=255); a
  // black texel draws the add, a white one the sum.
  ExpectColour({50 / 255.f, 10 / 255.f, 1, 1}, Colour(GL_CURRENT_COLOR));
  ExpectColour({150 / 255.f, 30 / 255.f, 1, 1}, Colour(GL_TEXTURE_ENV_COLOR));

  // A resampled texture filters linearly even unscaled.
  texture->record->noBorder = 1;
  SetGLTextureState(texture, KrTint(), false);
  // With noBorder set, linear filtering holds even with the scale flag false.
  EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_MAG_FILTER));

  // Release clears the slot, removes it from the registry and frees the texture, putting the live
  // count back to the baseline.
  ReleaseTexture(&slot);
  EXPECT_EQ(nullptr, slot);
  EXPECT_EQ(0, RegisteredTextureSlots());
  EXPECT_EQ(live, LiveTextureCount());
}

// Expects a kWidth-wide vector, rows from the top, as OpenGLScreen::Read returns.
uint32_t PixelAt(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * kWidth + x]; }

// Packs the colour as 0x00RRGGBB like OpenGLScreen::Read; (200, 100, 50) gives 0xC86432.
uint32_t Rgb(const KrColor& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }

TEST_F(OpenGLTextureTest, ATextureThatCannotBeMadeIsLoggedSkippedAndTriedAgain) {
  OPEN_OR_SKIP();
  KrCanvasResource canvas(tvkString("c"), 8, 8, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) canvas.Bitmap().PixelAt(x, y) = KrColor::Make(200, 100, 50);
  canvas.MarkPixelsChanged();
  {
    // The block ends the stage before the fixture's screen closes.
    KrStage stage(screen.Surface());
    stage.SetBackgroundColor(&kBackground);
    KrCanvas* node = new KrCanvas(&canvas, nullptr);
    node->SetPosition(FixedPoint(10), FixedPoint(10));
    stage.Tree()->Insert(0, node);

    tvkLogCapture log;
    // Only the next texture creation fails; the draw after it succeeds.
    FailNextTextureCreations(1);
    stage.Draw();
    EXPECT_TRUE(log.Contains("GL", "no texture for a 8 x 8 image"));
    EXPECT_EQ(nullptr, *canvas.TextureSlot());
    // The canvas covers 10..17 on both axes, so (12, 12) is inside it and shows its canvas pixel
    // (2, 2).
    EXPECT_EQ(Rgb(kBackground), PixelAt(screen.Read(), 12, 12));  // skipped, nothing else

    stage.Draw();  // the next frame tries again
    EXPECT_NE(nullptr, *canvas.TextureSlot());
    EXPECT_EQ(0xC86432u, PixelAt(screen.Read(), 12, 12));

    // Changed pixels let go of the texture; the next draw uploads them.
    canvas.Bitmap().PixelAt(2, 2) = KrColor::Make(1, 2, 3);
    canvas.MarkPixelsChanged();
    // Marking the pixels changed clears the slot at once rather than at the next draw.
    EXPECT_EQ(nullptr, *canvas.TextureSlot());
    stage.Draw();
    EXPECT_EQ(0x010203u, PixelAt(screen.Read(), 12, 12));

    // Restoring saved pixels shows them on the next draw.
    canvas.SavePixels(0);
    canvas.Bitmap().PixelAt(2, 2) = KrColor::Make(9, 9, 9);
    canvas.MarkPixelsChanged();
    stage.Draw();
    EXPECT_EQ(0x090909u, PixelAt(screen.Read(), 12, 12));
    canvas.RestorePixels(0);
    // Restoring lets go of the texture just as a change does.
    EXPECT_EQ(nullptr, *canvas.TextureSlot());
    stage.Draw();
    EXPECT_EQ(0x010203u, PixelAt(screen.Read(), 12, 12));

    // A new view (a new screen) lets go of every texture; drawing makes it
    // again.
    const int live = LiveTextureCount();
    KrBounds whole(0, 0, kWidth - 1, kHeight - 1);
    stage.Init(screen.Surface(), 1, &whole, &kBackground);
    EXPECT_EQ(nullptr, *canvas.TextureSlot());
    EXPECT_EQ(0, RegisteredTextureSlots());
    EXPECT_EQ(live - 1, LiveTextureCount());
    stage.Draw();
    EXPECT_EQ(0x010203u, PixelAt(screen.Read(), 12, 12));
    // Drawing again registers the canvas's slot anew.
    EXPECT_EQ(1, RegisteredTextureSlots());
  }
}

// Every kind of box, opaque and untinted, against the software path.
TEST_F(OpenGLTextureTest, BoxesOfEveryKindMatchTheSoftwarePath) {
  const KrColor colour = KrColor::Make(250, 240, 10);
  struct Placed {
    int kind, x, y, w, h;
  };
  // Both kinds of cross, one with odd sides and one with even, and an outline one pixel wide,
  // besides a plain outline and a filled box.
  const Placed boxes[] = {{KrBoxResource::kOutline, 3, 4, 12, 9},
                          {KrBoxResource::kFilled, 20, 4, 7, 5},
                          {KrBoxResource::kCross, 40, 20, 11, 9},
                          {KrBoxResource::kCross, 20, 30, 10, 8},
                          {KrBoxResource::kOutline, 50, 4, 1, 6}};
  // Both stages are built by this one function, so their scenes match exactly.
  auto build = [&](KrStage* stage) {
    stage->SetBackgroundColor(&kBackground);
    for (const Placed& p : boxes) {
      KrBox* box = new KrBox(p.w, p.h, colour, p.kind);
      box->SetPosition(FixedPoint(p.x), FixedPoint(p.y));
      stage->Tree()->Insert(0, box);
    }
  };
  // The software reference is drawn with SDL alone and SDL shut down again before OPEN_OR_SKIP, so
  // the screen's SDL_Init starts afresh.
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  // With red in 0xff0000, green in 0xff00 and blue in 0xff, masking a pixel with 0xffffff gives
  // the same 0x00RRGGBB that Read gives.
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0xff0000, 0xff00, 0xff, 0);
  std::vector<uint32_t> expected;
  {
    KrStage stage(s);
    build(&stage);
    stage.Draw();
    // A row is pitch / 4 words, which may be more than kWidth, so rows are stepped by pitch rather
    // than by width.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        expected.push_back(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xffffff);
  }
  SDL_FreeSurface(s);
  SDL_Quit();

  OPEN_OR_SKIP();
  std::vector<uint32_t> drawn;
  {
    KrStage stage(screen.Surface());
    build(&stage);
    stage.Draw();
    drawn = screen.Read();
  }
  // ASSERT stops at the first differing pixel instead of reporting every one.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(PixelAt(expected, x, y), PixelAt(drawn, x, y)) << "pixel " << x << "," << y;
}

// The window the screen opened in has a handle (its X11 window here).
TEST_F(OpenGLTextureTest, TheGameWindowHasAHandle) {
  OPEN_OR_SKIP();
  EXPECT_NE(0u, GameWindowHandle());
}

}  // namespace
