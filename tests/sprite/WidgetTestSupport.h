// Shared pieces of the widget tests: an expected-screen painter that lays
// text out by the rules of the text box (written independently of it), and a
// fixture with a stage on a headless 32-bit screen, the block font, a fresh
// router and test hooks.
#ifndef TVK_TESTS_SPRITE_WIDGETTESTSUPPORT_H
#define TVK_TESTS_SPRITE_WIDGETTESTSUPPORT_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <stdint.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sprite/KrInputRouter.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "sprite/KrWidgetHooks.h"
#include "tests/sprite/WidgetTestFont.h"

namespace wtest {

// An expected screen of 0xRRGGBB values.
class Picture {
 public:
  Picture(int width, int height, uint32_t background)
      : w(width), h(height), px(size_t(width) * height, background) {}

  void Fill(int x0, int y0, int width, int height, uint32_t rgb) {
    for (int y = y0; y < y0 + height; ++y)
      for (int x = x0; x < x0 + width; ++x)
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = rgb;
  }
  // Glyph blocks of s laid side by side from x (the caller passes only the
  // characters that are shown).
  void Text(int x, int y, const std::u16string& s) {
    for (char16_t c : s) {
      for (const auto& g : Glyphs())
        if (g.code == c && g.width > 0) Fill(x, y, g.width, g.height, g.rgb);
      x += Advance(c);
    }
  }
  uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
  int Width() const { return w; }
  int Height() const { return h; }

 private:
  int w, h;
  std::vector<uint32_t> px;
};

inline uint32_t ScreenRgb(SDL_Surface* s, int x, int y) {
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch +
                     x * s->format->BytesPerPixel;
  uint32_t raw = *reinterpret_cast<const uint32_t*>(p);
  uint8_t r, g, b;
  SDL_GetRGB(raw, s->format, &r, &g, &b);
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Empty when the screen equals the picture; else the first differences.
inline std::string Differences(SDL_Surface* s, const Picture& expected) {
  std::ostringstream out;
  int shown = 0;
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x) {
      uint32_t got = ScreenRgb(s, x, y);
      if (got != expected.At(x, y) && shown++ < 8)
        out << "(" << x << "," << y << ") got " << std::hex << got
            << " want " << expected.At(x, y) << std::dec << "; ";
    }
  if (shown > 8) out << shown << " pixels differ";
  return out.str();
}

// The clock and game-state answers the tests control.
struct HookState {
  uint32_t ticks = 100000;
  bool inGameMode = true;
  bool standalone = false;
  bool acceptsInput = true;
  int autoIndentQuestions = 0;
};
inline HookState& Hooks() {
  static HookState state;
  return state;
}
inline KrWidgetHooks TestHooks() {
  KrWidgetHooks h = {};
  h.ActorAcceptsInput = [](void*) { return Hooks().acceptsInput; };
  h.InGameMode = [] { return Hooks().inGameMode; };
  h.IsStandalone = [] { return Hooks().standalone; };
  h.TextAutoIndentEnabled = [] {
    ++Hooks().autoIndentQuestions;
    return false;
  };
  h.Ticks = [] { return Hooks().ticks; };
  return h;
}

const uint32_t kBackground = 0x102030;

// A stage on a headless 32-bit screen, a fresh router, the block font and
// the test hooks.
class WidgetScreenTest : public ::testing::Test {
 protected:
  static const int kScreenWidth = 96;
  static const int kScreenHeight = 64;

  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, 32, SDL_SWSURFACE);
    ASSERT_TRUE(screen);
    delete KrInputRouter::Existing();
    Hooks() = HookState();
    scopedHooks = new ScopedWidgetHooks(TestHooks());
    stage = new KrStage(screen);
    KrColor bg;
    bg.FromU32(0xFF000000u | kBackground);
    stage->SetBackgroundColor(&bg);
    tree = stage->Tree();
    font = LoadFont();
    ASSERT_TRUE(font);
  }
  void TearDown() override {
    delete stage;
    delete KrInputRouter::Existing();
    delete scopedHooks;
    delete font;
    SDL_Quit();
  }

  void Draw() { stage->Draw(); }
  void Send(const SDL_Event& ev) {
    KrInputRouter::Instance()->HandleEvent(&ev, stage);
  }
  Picture Blank() const {
    return Picture(kScreenWidth, kScreenHeight, kBackground);
  }

  SDL_Surface* screen = nullptr;
  KrStage* stage = nullptr;
  KrNodeTree* tree = nullptr;
  KrFontResource* font = nullptr;
  ScopedWidgetHooks* scopedHooks = nullptr;
};

}  // namespace wtest

#endif
