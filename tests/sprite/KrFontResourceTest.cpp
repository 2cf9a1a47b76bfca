/*
 * Builds font records in memory with the fixture writer, reads them back through the resource
 * factory and checks glyph lookup, widths, space handling and glyph drawing. MadeFont sets the
 * global resource file version before both writing and reading, so the layout that depends on the
 * version (a per-glyph code list from version 3) is exercised at each version. Font builds one
 * action whose frames carry each glyph's advance and the line height. SetUp turns off prefixed
 * stream strings and TearDown sets the version back to 0. Each test owns the font it gets and
 * deletes it.
 */
#include "sprite/KrFontResource.h"

#include <gtest/gtest.h>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrAction.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrTint.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/sprite/RunFrameTestSupport.h"

using namespace rftest;

namespace {

// Fully opaque pixel whose low bits are x * 40 + y, so a drawn pixel can be traced to its source
// position; (0, 0) gives 0xff000000, whose low 24 bits are 0.
uint32_t Opaque(int x, int y) { return 0xff000000u | uint32_t(x * 40 + y); }

class FontResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStreamStringPrefixed(false); }
  // The version is global, so resetting it keeps one test's version from reaching the next.
  void TearDown() override { SetResourceFileVersion(0); }

  // Writes the record at the given version, opens a stream over the bytes kept in the member and
  // lets the factory build a kFont resource of that size. consumedAll reports whether the reader
  // stopped exactly at the end of the written bytes. Returns null when the factory refuses the
  // record or the resource is not a font.
  KrFontResource* MadeFont(const fixture::FontSpec& spec, uint32_t version,
                           bool* consumedAll = nullptr) {
    SetResourceFileVersion(version);
    fixture::ByteWriter w;
    fixture::WriteFontRecord(w, spec, version, false);
    bytes = w.Data();
    tvkRWops* stream = StreamOver(bytes);
    EXPECT_TRUE(KrFontResource::RegisterReader());
    KrResource* r = KrResourceFactory::Instance()->Create(
        KrResource::kFont, uint32_t(bytes.size()), stream);
    // The position must be read before the stream is closed.
    if (consumedAll) *consumedAll = tvkRWtell(stream) == int(bytes.size());
    tvkRWclose(stream);
    return r ? r->AsFont() : nullptr;
  }

  // Glyph frames with the given advances; glyph i is 1 + i pixels wide.
  static fixture::FontSpec Font(const std::vector<int>& advances,
                                int lineHeight = 11) {
    fixture::FontSpec font;
    font.sprite.name = "font";
    fixture::ActionSpec glyphs;
    glyphs.name = "glyphs";
    for (size_t i = 0; i < advances.size(); ++i) {
      fixture::FrameLayout f = fixture::SolidFrame(1 + int(i % 4), 2, Opaque);
      // deltaX is the glyph's advance and deltaY the line height, which GetLineHeight reports (11
      // by default).
      f.deltaX = advances[i];
      f.deltaY = lineHeight;
      glyphs.frames.push_back(f);
    }
    font.sprite.actions.push_back(glyphs);
    return font;
  }

  fixture::Bytes bytes;
};

// Below version 3 the glyphs map to a run of codes from firstCode: 95 glyphs from 32 cover 32 to
// 126, so code c gives index c - 32 and 127 has no glyph.
TEST_F(FontResourceTest, RunOnCodesBeforeVersionThree) {
  fixture::FontSpec spec = Font(std::vector<int>(95, 7));
  spec.firstCode = 32;
  spec.codes = {1, 2, 3};  // not written below version 3
  bool all = false;
  KrFontResource* font = MadeFont(spec, 2, &all);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(all);
  for (int code = 32; code <= 126; ++code)
    EXPECT_EQ(font->GlyphIndex(uint16_t(code)), code - 32);
  EXPECT_FALSE(font->HasGlyph(127, false));
  EXPECT_EQ(font->AsSprite(), font);
  EXPECT_EQ(font->AsFont(), font);
  EXPECT_EQ(font->KindId(), KrResource::kFont);
  EXPECT_TRUE(font->KindName() == tvkString("Font"));
  EXPECT_EQ(font->GetLineHeight(), 11);
  delete font;
}

// From version 3 each glyph lists its code; 65 is listed for glyphs 0 and 2 and maps to 2, and an
// unlisted 67 gives index 0. A list shorter than the glyph count makes the factory return null.
TEST_F(FontResourceTest, ListedCodesFromVersionThreeLaterWins) {
  fixture::FontSpec spec = Font({4, 5, 6});
  spec.codes = {65, 66, 65};
  bool all = false;
  KrFontResource* font = MadeFont(spec, 5, &all);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(all);
  EXPECT_EQ(font->GlyphIndex(65), 2);
  EXPECT_EQ(font->GlyphIndex(66), 1);
  EXPECT_EQ(font->GlyphIndex(67), 0);
  delete font;
  // Codes missing at the end of the record: refused.
  spec.codes = {65};
  EXPECT_EQ(MadeFont(spec, 5), nullptr);
}

// {5, 6, 6} sums to 17, and 17 / 3 truncates to 5; means below 1 ({0, 0, 1} gives 0, {-4, 2} gives
// -1) and an empty font all report 1.
TEST_F(FontResourceTest, SpaceWidthIsTruncatedMeanOfAdvances) {
  const struct {
    std::vector<int> advances;
    int expected;
  } cases[] = {{{5, 6, 6}, 5}, {{0, 0, 1}, 1}, {{-4, 2}, 1}, {{9}, 9}, {{}, 1}};
  for (const auto& c : cases) {
    fixture::FontSpec spec = Font(c.advances);
    spec.firstCode = 40;
    KrFontResource* font = MadeFont(spec, 2);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->SpaceWidth(), c.expected);
    delete font;
  }
}

// spaceCode 1000 matches no glyph. Asking for absent code 90 with remembering on returns code 32's
// glyph and records the alias, so GlyphIndex(90) then gives 1. A null string or a count of 0
// measures 0, and a count of 2 stops after two characters.
TEST_F(FontResourceTest, AbsentCodesAliasCodeThirtyTwoOnlyWhenRemembered) {
  fixture::FontSpec spec = Font({3, 8, 5});
  spec.codes = {65, 32, 66};
  spec.spaceCode = 1000;
  KrFontResource* font = MadeFont(spec, 4);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyph(90, false), nullptr);
  EXPECT_EQ(font->GlyphIndex(90), 0);
  KrRunFrame* alias = font->GetGlyph(90, true);
  EXPECT_EQ(alias, font->GetGlyph(32, false));
  EXPECT_EQ(font->GlyphIndex(90), 1);
  // Narrow 0xE9 widens to 0xFFE9 and measures like code 32.
  EXPECT_EQ(font->TextWidth("A\xe9"), 3 + 8);
  EXPECT_EQ(font->GlyphIndex(0xFFE9), 1);
  const uint16_t wide[] = {65, 66, 66, 0};
  EXPECT_EQ(font->TextWidth(wide), 3 + 5 + 5);
  EXPECT_EQ(font->TextWidth(wide, 2), 3 + 5);
  EXPECT_EQ(font->TextWidth(wide, 0), 0);
  EXPECT_EQ(font->TextWidth(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(font->TextWidth(static_cast<const uint16_t*>(nullptr), 5), 0);
  delete font;
}

// With spaceCode 32, its width is the space width, (4 + 10) / 2 = 7. Drawing code 32 or an absent
// code 99 leaves every pixel 0; code 65 paints (1, 1) with the glyph's first pixel minus its alpha
// byte.
TEST_F(FontResourceTest, SpaceCodeMeasuresSpaceWidthAndDrawsNothing) {
  fixture::FontSpec spec = Font({4, 10});
  spec.codes = {65, 32};
  spec.spaceCode = 32;
  KrFontResource* font = MadeFont(spec, 5);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GlyphWidth(32), font->SpaceWidth());
  EXPECT_EQ(font->SpaceWidth(), 7);
  SDL_Surface* s = MakeScreen32(8, 8, 0);
  KrDrawTarget target(s);
  font->DrawGlyph(&target, 32, At(1, 1), KrTint(), KrBounds(0, 0, 7, 7), 0);
  font->DrawGlyph(&target, 99, At(1, 1), KrTint(), KrBounds(0, 0, 7, 7), 0);
  for (uint32_t v : Snapshot32(s)) EXPECT_EQ(v, 0u);
  font->DrawGlyph(&target, 65, At(1, 1), KrTint(), KrBounds(0, 0, 7, 7), 0);
  EXPECT_EQ(Pixel32(s, 1, 1), uint32_t(Opaque(0, 0) & 0xffffff));
  SDL_FreeSurface(s);
  delete font;
}

// Covers a font with no actions and one with an empty action. With no glyphs each character
// measures the space width of 1, so "abc" is 3; the draw call is only required to return.
TEST_F(FontResourceTest, FontWithoutGlyphsAnswersSafely) {
  fixture::FontSpec noActions;
  noActions.sprite.name = "blank";
  for (fixture::FontSpec spec : {noActions, Font({})}) {
    KrFontResource* font = MadeFont(spec, 5);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->SpaceWidth(), 1);
    EXPECT_EQ(font->GetLineHeight(), 0);
    EXPECT_EQ(font->GetGlyph(65, true), nullptr);
    EXPECT_EQ(font->TextWidth("abc"), 3);
    SDL_Surface* s = MakeScreen32(4, 4, 0);
    KrDrawTarget target(s);
    font->DrawGlyph(&target, 65, At(1, 1), KrTint(), KrBounds(0, 0, 3, 3), 0);
    SDL_FreeSurface(s);
    delete font;
  }
}

}  // namespace
