// Shared pieces of the widget tests: a block font from the fixture writer
// with a hand-kept table of its glyphs, an expected-screen painter that lays
// text out by the rules of the text box (written independently of it), SDL
// event builders, and a fixture with a stage on a headless 32-bit screen.
#ifndef TVK_TESTS_SPRITE_WIDGETTESTSUPPORT_H
#define TVK_TESTS_SPRITE_WIDGETTESTSUPPORT_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <stdint.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrInputRouter.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrStage.h"
#include "sprite/KrWidgetHooks.h"
#include "tests/fixture/BlockFont.h"

namespace wtest {

// Glyph cells: a block width x 5 at the top left, the advance, the colour.
// The space is an empty frame; its advance equals the mean advance (the
// font's space width), so that codes without a glyph, which borrow the
// space's frame, advance by the same amount.
const int kLineHeight = 7;
const int kGlyphHeight = 5;
const int kSpaceAdvance = 3;

inline std::vector<fixture::BlockGlyph> Glyphs() {
  return {
      {'A', 3, kGlyphHeight, 4, 0xE03020},
      {'B', 4, kGlyphHeight, 5, 0x20C040},
      {'C', 2, kGlyphHeight, 3, 0x3040F0},
      {'{', 2, kGlyphHeight, 3, 0xC0C020},
      {'}', 2, kGlyphHeight, 3, 0xC020C0},
      {' ', 0, 0, kSpaceAdvance, 0},
  };
}

inline int Advance(unsigned short c) {
  for (const auto& g : Glyphs())
    if (g.code == c) return g.advance;
  return kSpaceAdvance;
}

inline int TextWidth(const std::u16string& s) {
  int w = 0;
  for (char16_t c : s) w += Advance(c);
  return w;
}

// The block font, read through the resource factory; the caller owns it.
inline KrFontResource* LoadFont(uint16_t breakFlag = 0) {
  SetStreamStringPrefixed(false);
  SetResourceFileVersion(5);
  static fixture::Bytes bytes;
  bytes = fixture::BlockFontRecord(
      fixture::BlockFontSpec(Glyphs(), kLineHeight, breakFlag), 5);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  KrFontResource::RegisterReader();
  KrResource* r = KrResourceFactory::Instance()->Create(
      KrResource::kFont, uint32_t(bytes.size()), stream);
  tvkRWclose(stream);
  SetResourceFileVersion(0);
  return r ? r->AsFont() : nullptr;
}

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

inline SDL_Event KeyDown(int sym, int mod = 0, int unicode = 0) {
  SDL_Event ev = {};
  ev.type = SDL_KEYDOWN;
  ev.key.state = SDL_PRESSED;
  ev.key.keysym.sym = SDLKey(sym);
  ev.key.keysym.mod = SDLMod(mod);
  ev.key.keysym.unicode = Uint16(unicode);
  return ev;
}

inline SDL_Event KeyUp(int sym, int mod = 0) {
  SDL_Event ev = KeyDown(sym, mod);
  ev.type = SDL_KEYUP;
  ev.key.state = SDL_RELEASED;
  return ev;
}

// A printable key: the symbol and the Unicode value are the character.
inline SDL_Event Typed(char16_t c) { return KeyDown(int(c), 0, int(c)); }

inline SDL_Event Motion(int x, int y) {
  SDL_Event ev = {};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.x = Uint16(x);
  ev.motion.y = Uint16(y);
  return ev;
}

inline SDL_Event Button(int button, bool pressed, int x, int y) {
  SDL_Event ev = {};
  ev.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  ev.button.button = Uint8(button);
  ev.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  ev.button.x = Uint16(x);
  ev.button.y = Uint16(y);
  return ev;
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
