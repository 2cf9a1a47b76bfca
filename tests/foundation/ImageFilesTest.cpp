// Converting surfaces for display: the result's format by source depth, exact
// pixels, colour keys, and what happens to the source; loading images by name.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ImageFiles.h"

namespace {

struct Rgba {
  Uint8 r, g, b, a;
};

// Writes the low BytesPerPixel bytes of value at column x of the surface's first row, least
// significant byte first, so a 3-byte pixel 0x123456 lands in memory as 0x56, 0x34, 0x12.
void PutPixel(SDL_Surface* surface, int x, Uint32 value) {
  Uint8* at = static_cast<Uint8*>(surface->pixels) + x * surface->format->BytesPerPixel;
  for (int i = 0; i < surface->format->BytesPerPixel; ++i) at[i] = Uint8(value >> (8 * i));  // little-endian host
}

// Reads column x back as the inverse of PutPixel: it starts from the highest byte and shifts each
// one in, so the bytes 0x56, 0x34, 0x12 give 0x123456 again.
Uint32 PixelAt(const SDL_Surface* surface, int x) {
  const Uint8* at = static_cast<const Uint8*>(surface->pixels) + x * surface->format->BytesPerPixel;
  Uint32 value = 0;
  for (int i = surface->format->BytesPerPixel - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// Packs a colour by masks given as (shift, bits) per channel.
Uint32 Pack(const Rgba& c, int rShift, int rBits, int gShift, int gBits, int bShift, int bBits) {
  // Each channel keeps only its top bits, shifted down by 8 minus the width. As565 of {0x12, 0x34,
  // 0x56} gives red 2 << 11, green 0x0D << 5 and blue 0x0A, which is 0x11AA. Alpha is ignored
  // here.
  return Uint32(c.r >> (8 - rBits)) << rShift | Uint32(c.g >> (8 - gBits)) << gShift |
         Uint32(c.b >> (8 - bBits)) << bShift;
}
Uint32 As565(const Rgba& c) { return Pack(c, 11, 5, 5, 6, 0, 5); }
Uint32 As888(const Rgba& c) { return Pack(c, 16, 8, 8, 8, 0, 8); }
// Alpha goes in the top byte over the RGB888 value, matching the 32-bit result masks that
// ExpectFormat checks.
Uint32 As8888(const Rgba& c) { return Uint32(c.a) << 24 | As888(c); }

// One row of source pixels, the colours they stand for, and the key (index
// into the row, or -1 for none).
struct Source {
  std::string label;
  SDL_Surface* surface;
  std::vector<Rgba> colors;
  // Every builder below sets -1; the keyed tests instead pick the key by reading the pixel value
  // at column 1.
  int keyAt;
};

// The second colour, magenta, is the one the keyed tests use as the key. The third colour's alpha
// of 0x80 is expected back only from the 32-bit ABGR source; the other sources expect 0xFF.
const Rgba kColors[] = {{0x12, 0x34, 0x56, 0xFF}, {0xFF, 0x00, 0xFF, 0xFF}, {0xF0, 0x08, 0x88, 0x80}};

SDL_Surface* Row(int depth, Uint32 r, Uint32 g, Uint32 b, Uint32 a) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, depth, r, g, b, a);
}

Source Paletted() {
  SDL_Surface* surface = Row(8, 0, 0, 0, 0);
  // Palette entry 0 is never used, since the pixels hold indices 1 to 3. The palette's fourth
  // field carries no alpha, so the expected third colour gets 0xFF.
  SDL_Color palette[4] = {{0, 0, 0, 0}, {0x12, 0x34, 0x56, 0}, {0xFF, 0x00, 0xFF, 0}, {0xF0, 0x08, 0x88, 0}};
  SDL_SetColors(surface, palette, 0, 4);
  for (int x = 0; x < 3; ++x) PutPixel(surface, x, Uint32(x + 1));
  return {"8-bit", surface, {kColors[0], kColors[1], {0xF0, 0x08, 0x88, 0xFF}}, -1};
}

Source Rgb565() {
  SDL_Surface* surface = Row(16, 0xF800, 0x7E0, 0x1F, 0);
  std::vector<Rgba> colors;
  for (int x = 0; x < 3; ++x) {
    Rgba c = kColors[x];
    PutPixel(surface, x, As565(c));
    // Masking with 0xF8 keeps 5 bits and 0xFC keeps 6, as 565 does. For example 0x56 & 0xF8 =
    // 0x50, so As565 of this colour equals the pixel just stored.
    colors.push_back({Uint8(c.r & 0xF8), Uint8(c.g & 0xFC), Uint8(c.b & 0xF8), 0xFF});
  }
  return {"16-bit 565", surface, colors, -1};
}

// Green below 16 of 31: the widened and narrowed value is the same however
// the conversion rounds.
Source Rgb555() {
  SDL_Surface* surface = Row(16, 0x7C00, 0x3E0, 0x1F, 0);
  const Uint32 fives[3][3] = {{2, 6, 10}, {31, 0, 31}, {30, 15, 17}};
  std::vector<Rgba> colors;
  for (int x = 0; x < 3; ++x) {
    PutPixel(surface, x, fives[x][0] << 10 | fives[x][1] << 5 | fives[x][2]);
    // Each 5-bit value is widened by shifting left 3. For example 17 becomes 0x88 and 30 becomes
    // 0xF0; Expected later narrows these to 565.
    colors.push_back({Uint8(fives[x][0] << 3), Uint8(fives[x][1] << 3), Uint8(fives[x][2] << 3), 0xFF});
  }
  return {"16-bit 555", surface, colors, -1};
}

Source Rgb888(bool swapped) {
  SDL_Surface* surface = swapped ? Row(24, 0xFF, 0xFF00, 0xFF0000, 0) : Row(24, 0xFF0000, 0xFF00, 0xFF, 0);
  std::vector<Rgba> colors;
  for (int x = 0; x < 3; ++x) {
    Rgba c = kColors[x];
    // The swapped layout keeps red at bit 0 and blue at bit 16, while the expected result is
    // RGB888, so the conversion has to reorder the channels.
    PutPixel(surface, x, swapped ? Pack(c, 0, 8, 8, 8, 16, 8) : As888(c));
    colors.push_back({c.r, c.g, c.b, 0xFF});
  }
  return {swapped ? "24-bit BGR" : "24-bit RGB", surface, colors, -1};
}

Source Abgr8888() {
  SDL_Surface* surface = Row(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
  std::vector<Rgba> colors;
  for (int x = 0; x < 3; ++x) {
    Rgba c = kColors[x];
    PutPixel(surface, x, Uint32(c.a) << 24 | Pack(c, 0, 8, 8, 8, 16, 8));
    colors.push_back(c);
  }
  return {"32-bit ABGR", surface, colors, -1};
}

Source Xrgb8888() {
  SDL_Surface* surface = Row(32, 0xFF0000, 0xFF00, 0xFF, 0);
  std::vector<Rgba> colors;
  for (int x = 0; x < 3; ++x) {
    Rgba c = kColors[x];
    PutPixel(surface, x, 0xAB000000 | As888(c));  // the unused byte is no alpha
    // The expected alpha is 0xFF, so the 0xAB byte written into the masked-out position must not
    // become the result's alpha.
    colors.push_back({c.r, c.g, c.b, 0xFF});
  }
  return {"32-bit XRGB", surface, colors, -1};
}

// Builds fresh surfaces on each call, because the tests free, key or hand over the sources they
// get.
std::vector<Source> AllSources() {
  return {Paletted(), Rgb565(), Rgb555(), Rgb888(false), Rgb888(true), Abgr8888(), Xrgb8888()};
}

// The expected result pixel of a colour for a source of that many bytes.
Uint32 Expected(int sourceBytes, const Rgba& c) {
  if (sourceBytes == 4) return As8888(c);
  if (sourceBytes == 3) return As888(c);
  return As565(c);
}

// The masks follow the same byte-count rule as Expected, and the 3 by 1 size must not change.
void ExpectFormat(const SDL_Surface* result, int sourceBytes, const std::string& label) {
  const SDL_PixelFormat* f = result->format;
  struct Masks {
    int bits;
    Uint32 r, g, b, a;
  } expected = sourceBytes == 4   ? Masks{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}
               : sourceBytes == 3 ? Masks{24, 0xFF0000, 0xFF00, 0xFF, 0}
                                  : Masks{16, 0xF800, 0x7E0, 0x1F, 0};
  EXPECT_EQ(f->BitsPerPixel, expected.bits) << label;
  EXPECT_EQ(f->Rmask, expected.r) << label;
  EXPECT_EQ(f->Gmask, expected.g) << label;
  EXPECT_EQ(f->Bmask, expected.b) << label;
  EXPECT_EQ(f->Amask, expected.a) << label;
  EXPECT_EQ(result->w, 3) << label;
  EXPECT_EQ(result->h, 1) << label;
}

TEST(ConvertSurfaceForDisplay, CopiesEveryPixelIntoTheFormatOfItsDepth) {
  for (Source& source : AllSources()) {
    ASSERT_NE(source.surface, nullptr) << source.label;
    int bytes = source.surface->format->BytesPerPixel;
    // With the flag true, these tests never free the source themselves; with false, they keep it
    // and free it afterwards.
    SDL_Surface* result = ConvertSurfaceForDisplay(source.surface, true);
    ASSERT_NE(result, nullptr) << source.label;
    ExpectFormat(result, bytes, source.label);
    EXPECT_FALSE(result->flags & SDL_SRCCOLORKEY) << source.label;
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(PixelAt(result, x), Expected(bytes, source.colors[size_t(x)])) << source.label << " x " << x;
    }
    SDL_FreeSurface(result);
  }
}

TEST(ConvertSurfaceForDisplay, KeyedPixelsAreCopiedAndStayTransparent) {
  for (Source& source : AllSources()) {
    SDL_Surface* surface = source.surface;
    int bytes = surface->format->BytesPerPixel;
    // The key is in the source's own format, so for the 8-bit source it is palette index 2, not a
    // colour. The result's key is checked in the result's format instead.
    Uint32 key = PixelAt(surface, 1);  // magenta
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);
    SDL_Surface* result = ConvertSurfaceForDisplay(surface, false);
    ASSERT_NE(result, nullptr) << source.label;
    ExpectFormat(result, bytes, source.label);
    // The keyed pixel is in the result (a keyed blit would have left it
    // black) and the result's key is exactly its value.
    Uint32 magenta = Expected(bytes, source.colors[1]);
    EXPECT_EQ(PixelAt(result, 1), magenta) << source.label;
    EXPECT_TRUE(result->flags & SDL_SRCCOLORKEY) << source.label;
    EXPECT_EQ(result->format->colorkey, magenta) << source.label;
    EXPECT_EQ(PixelAt(result, 0), Expected(bytes, source.colors[0])) << source.label;
    // The kept source still has its key.
    EXPECT_TRUE(surface->flags & SDL_SRCCOLORKEY) << source.label;
    // Converting must not clear or rewrite the key on the source the caller keeps.
    EXPECT_EQ(surface->format->colorkey, key) << source.label;
    SDL_FreeSurface(result);
    SDL_FreeSurface(surface);
  }
}

TEST(ConvertSurfaceForDisplay, KeyWithoutKeyedPixelsIsMappedByColour) {
  Source source = Rgb888(false);
  // No pixel has this value, so the key can only carry over by colour. Since a 3-byte source gives
  // the same RGB888 masks, the mapped key is unchanged.
  SDL_SetColorKey(source.surface, SDL_SRCCOLORKEY, 0x010203);
  SDL_Surface* result = ConvertSurfaceForDisplay(source.surface, true);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->format->colorkey, 0x010203u);
  SDL_FreeSurface(result);
}

TEST(ConvertSurfaceForDisplay, TranslucentSourceIsCopiedNotBlended) {
  Source source = Rgb565();
  // A per-surface alpha of 128 would halve the colours in a blended copy. The exact 565 values
  // below show the pixels were copied instead, and the source's alpha setting must survive.
  SDL_SetAlpha(source.surface, SDL_SRCALPHA, 128);
  SDL_Surface* result = ConvertSurfaceForDisplay(source.surface, false);
  ASSERT_NE(result, nullptr);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(result, x), As565(source.colors[size_t(x)])) << x;
  EXPECT_TRUE(source.surface->flags & SDL_SRCALPHA);
  EXPECT_EQ(source.surface->format->alpha, 128);
  SDL_FreeSurface(result);
  SDL_FreeSurface(source.surface);
}

TEST(ConvertSurfaceForDisplay, NullSourceGivesNull) { EXPECT_EQ(ConvertSurfaceForDisplay(nullptr, true), nullptr); }

TEST(ConvertSurfaceTo32, ConvertsToThirtyTwoBitsAndFreesTheSource) {
  Source source = Rgb888(true);
  SDL_SetColorKey(source.surface, SDL_SRCCOLORKEY, PixelAt(source.surface, 1));
  SDL_Surface* result = ConvertSurfaceTo32(source.surface);  // the source is freed (LeakSanitizer watches)
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->format->BitsPerPixel, 32);
  EXPECT_EQ(result->format->Rmask, 0xFF0000u);
  EXPECT_EQ(result->format->Gmask, 0xFF00u);
  EXPECT_EQ(result->format->Bmask, 0xFFu);
  EXPECT_EQ(result->format->Amask, 0xFF000000u);
  for (int x = 0; x < 3; ++x) {
    // Every colour here has alpha 0xFF, so As8888 also checks that the result is opaque.
    EXPECT_EQ(PixelAt(result, x), As8888(source.colors[size_t(x)])) << x;
  }
  EXPECT_TRUE(result->flags & SDL_SRCCOLORKEY);
  // Only the colour bits are compared. Magenta reads 0xFF00FF in either channel order, so the
  // BGR-to-RGB swap cannot change it.
  EXPECT_EQ(result->format->colorkey & 0xFFFFFF, 0xFF00FFu);
  SDL_FreeSurface(result);
  // Checked after the earlier source was already handed over, so nothing is leaked here.
  EXPECT_EQ(ConvertSurfaceTo32(nullptr), nullptr);
}

// Counts the calls, so the test can tell which paths reach the installed lookup.
int imageLookups = 0;
// Only "logo" yields a surface: a 2 by 2, 24-bit RGB surface filled with 0x123456. Any other name
// gives null.
SDL_Surface* LookUpLogo(const char* name) {
  ++imageLookups;
  if (std::string(name) != "logo") return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  if (surface) SDL_FillRect(surface, nullptr, 0x123456);
  return surface;
}

TEST(LoadImage, FilesAreNotDecodedAndGameDataGoesThroughTheInstalledLookup) {
  imageLookups = 0;
  EXPECT_EQ(LoadImageFile("picture.png"), nullptr);
  EXPECT_EQ(LoadImageFromGameData("logo"), nullptr);  // nothing installed yet
  EXPECT_EQ(LoadImageSurface("logo", true), nullptr);
  InstallGameDataImageLookup(LookUpLogo);
  // Empty and null names return before the lookup is ever called, as the count of 0 below shows.
  EXPECT_EQ(LoadImageFromGameData(""), nullptr);
  EXPECT_EQ(LoadImageFromGameData(nullptr), nullptr);
  EXPECT_EQ(imageLookups, 0);
  EXPECT_EQ(LoadImageSurface("logo", false), nullptr);  // the game data is not allowed
  EXPECT_EQ(imageLookups, 0);
  // This call reaches the lookup, so it accounts for one of the two counted calls.
  EXPECT_EQ(LoadImageSurface("missing", true), nullptr);
  // Found: converted for display, the loaded surface freed (LeakSanitizer).
  SDL_Surface* logo = LoadImageSurface("logo", true);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->format->BitsPerPixel, 24);
  EXPECT_EQ(logo->w, 2);
  // A 3-byte source stays 24-bit. The first byte is blue, 0x56, the low byte of 0x123456 as
  // PutPixel's byte order shows.
  EXPECT_EQ(*static_cast<Uint8*>(logo->pixels), 0x56);
  EXPECT_EQ(imageLookups, 2);
  SDL_FreeSurface(logo);
  // Installing null removes the lookup, so the game data again yields nothing.
  InstallGameDataImageLookup(nullptr);
  EXPECT_EQ(LoadImageFromGameData("logo"), nullptr);
}

}  // namespace
