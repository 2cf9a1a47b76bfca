// The block font of the widget tests and fuzz targets (from the fixture
// writer) with a hand-kept table of its glyphs, and SDL event builders.
#ifndef TVK_TESTS_SPRITE_WIDGETTESTFONT_H
#define TVK_TESTS_SPRITE_WIDGETTESTFONT_H

#include <SDL/SDL.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrResourceFactory.h"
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

}  // namespace wtest

#endif
