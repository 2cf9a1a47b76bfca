// Fonts for actor text tests, registered in the stage's vault by name and
// held by the test (one ActorServices use) so that they outlive the Texts
// made from them: the widget tests' block font under "block font", and a
// font with "O", a few letters and the digits under "text font".
#ifndef TVK_TESTS_ACTORS_TEXTTESTSUPPORT_H
#define TVK_TESTS_ACTORS_TEXTTESTSUPPORT_H

#include <vector>

#include "actors/ActorServices.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"
#include "tests/fixture/BlockFont.h"
#include "tests/sprite/WidgetTestFont.h"

namespace ttest {

const char* const kFontName = "block font";
const char* const kTextFontName = "text font";
const int kLineHeight = 7;

// Glyphs of the text font: a block width x 5 at the top left of the cell.
inline std::vector<fixture::BlockGlyph> TextGlyphs() {
  std::vector<fixture::BlockGlyph> glyphs = {
      {'O', 4, 5, 5, 0xFF0000}, {'a', 2, 5, 3, 0x00FF00}, {'b', 3, 5, 4, 0x0000FF},
      {'c', 1, 5, 2, 0xFFFF00}, {'-', 2, 1, 3, 0x00FFFF}, {'.', 1, 1, 2, 0xFF00FF},
      {' ', 0, 0, 3, 0}};
  for (char d = '0'; d <= '9'; ++d) glyphs.push_back({uint16_t(d), 3, 5, 4, 0x808080});
  return glyphs;
}

// The advance of a code in the text font (the space's for codes without a
// glyph).
inline int TextAdvance(char c) {
  for (const auto& g : TextGlyphs())
    if (g.code == uint16_t(c)) return g.advance;
  return 3;
}

inline KrFontResource* ReadFont(const fixture::FontSpec& spec) {
  SetStreamStringPrefixed(false);
  SetResourceFileVersion(5);
  fixture::Bytes bytes = fixture::BlockFontRecord(spec, 5);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  KrFontResource::RegisterReader();
  KrResource* r = KrResourceFactory::Instance()->Create(KrResource::kFont,
                                                        uint32_t(bytes.size()), stream);
  tvkRWclose(stream);
  SetResourceFileVersion(0);
  return r ? r->AsFont() : nullptr;
}

inline KrFontResource* Hold(KrStage* stage, KrFontResource* font) {
  if (!font) return nullptr;
  stage->Vault()->Register(font);
  ActorServices::AcquireResource(font);
  return font;
}

// The block font of the widget tests, under "block font".
inline KrFontResource* HoldFont(KrStage* stage) { return Hold(stage, wtest::LoadFont()); }

// The text font, under "text font" or another name.
inline KrFontResource* HoldTextFont(KrStage* stage, const char* name = kTextFontName) {
  fixture::FontSpec spec = fixture::BlockFontSpec(TextGlyphs(), kLineHeight);
  spec.sprite.name = name;
  return Hold(stage, ReadFont(spec));
}

inline void ReleaseFont(KrFontResource* font) {
  if (font) ActorServices::ReleaseResource(font);
}

}  // namespace ttest

#endif
