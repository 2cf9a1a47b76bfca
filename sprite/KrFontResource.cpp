/*
 * Reads font records and answers glyph lookups. The constructor reads the sprite record and then
 * the font fields. It marks the font complete only after the glyph code table is read, and
 * ReadRecord, entered with the factory at static initialisation, deletes any font left incomplete.
 * Codes map to frame positions of the first action through glyphMap. GetGlyph with remember fills
 * a missing code with code 32's frame, and the width and draw methods build on these lookups. The
 * space code is treated separately and measures the mean glyph advance.
 */
#include "sprite/KrFontResource.h"

#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrAction.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrRunFrame.h"

namespace {

// This is the code whose glyph GetGlyph hands to unknown codes when asked to remember them.
const uint16_t kAliasCode = 32;
// First resource-file version that lists a code per glyph.
const uint32_t kListedCodesVersion = 3;

// Runs during static initialisation, entering ReadRecord with the factory for font records before
// any stream is read.
const bool readerEntered = KrFontResource::RegisterReader();

}  // namespace

KrFontResource::KrFontResource(uint32_t size, tvkRWops* stream)
    : KrSpriteResource(size, stream),
      firstCode(0),
      spaceCode(0),
      spaceWidth(1),
      breakFlag(0),
      glyphMap(64, 60) {
  // If the base sprite record failed, the font stays incomplete. Otherwise complete is reset, so
  // any short read below leaves the font for ReadRecord to delete.
  if (!complete) return;
  complete = false;
  if (!StreamReadLE32(stream, &firstCode) ||
      !StreamReadLE16(stream, &breakFlag) ||
      !StreamReadLE32(stream, &spaceCode))
    return;
  ReadGlyphCodes(stream);
  CalcSpaceWidth();
}

KrFontResource::~KrFontResource() {}

void KrFontResource::ReadGlyphCodes(tvkRWops* stream) {
  KrAction* glyphs = Glyphs();
  const int count = glyphs ? glyphs->NumFrames() : 0;
  // Version 3 and later list one 16-bit code per frame. Older files number the frames
  // consecutively from firstCode: firstCode 33 with 3 frames gives codes 33, 34 and 35.
  if (GetResourceFileVersion() >= kListedCodesVersion) {
    for (int position = 0; position < count; ++position) {
      uint16_t code = 0;
      // A code list cut short returns before complete is set. The codes read so far stay in the
      // map, but ReadRecord discards the font.
      if (!StreamReadLE16(stream, &code)) return;
      AddGlyph(code, uint16_t(position));
    }
  } else {
    for (int position = 0; position < count; ++position)
      AddGlyph(uint16_t(firstCode + uint32_t(position)), uint16_t(position));
  }
  complete = true;
}

void KrFontResource::CalcSpaceWidth() {
  KrAction* glyphs = Glyphs();
  const int count = glyphs ? glyphs->NumFrames() : 0;
  int64_t sum = 0;
  // The space width is the mean advance of all glyphs, truncated and at least 1. Advances 6, 7 and
  // 9 give 22 / 3 = 7, and a font with no glyphs gives 1.
  for (int i = 0; i < count; ++i) sum += glyphs->GetFrame(i)->DeltaX();
  int64_t width = count > 0 ? sum / count : 0;
  spaceWidth = width < 1 ? 1 : int32_t(width);
}

KrResource* KrFontResource::ReadRecord(uint32_t size, tvkRWops* stream) {
  KrFontResource* font = new KrFontResource(size, stream);
  if (font->IsComplete()) return font;
  delete font;
  return 0;
}

bool KrFontResource::RegisterReader() {
  return KrResourceFactory::SetReader(kFont, &KrFontResource::ReadRecord);
}

KrAction* KrFontResource::Glyphs() const {
  return actions.Count() > 0 ? actions[0] : 0;
}

void KrFontResource::AddGlyph(uint16_t code, uint16_t position) {
  glyphMap.Add(code, position);
}

uint16_t KrFontResource::GlyphIndex(uint16_t code) const {
  unsigned short* position = glyphMap.Find(code);
  return position ? *position : 0;
}

KrRunFrame* KrFontResource::GetGlyph(uint16_t code, bool remember) {
  KrAction* glyphs = Glyphs();
  if (!glyphs) return 0;
  if (unsigned short* position = glyphMap.Find(code))
    return glyphs->GetFrame(*position);
  if (!remember) return 0;
  // For an unknown code, this borrows code 32's position and enters it under the new code. Later
  // lookups, including DrawGlyph, then find that code directly.
  unsigned short* alias = glyphMap.Find(kAliasCode);
  if (!alias) return 0;
  const unsigned short position = *alias;
  glyphMap.Add(code, position);
  return glyphs->GetFrame(position);
}

bool KrFontResource::HasGlyph(uint16_t code, bool remember) {
  return GetGlyph(code, remember) != 0;
}

int KrFontResource::GlyphWidth(uint16_t code) {
  // The space code is tested before any lookup, so it always measures spaceWidth, even when it has
  // a glyph of its own.
  if (uint32_t(code) == spaceCode) return spaceWidth;
  KrRunFrame* glyph = GetGlyph(code, true);
  return glyph ? glyph->DeltaX() : spaceWidth;
}

// Widths are summed as the 32-bit values they are stored as: absurd
// advances in a damaged font wrap instead of overflowing.
int KrFontResource::TextWidth(const char* text) {
  if (!text) return 0;
  uint32_t width = 0;
  for (; *text; ++text)
    width += uint32_t(
        GlyphWidth(uint16_t(int16_t(static_cast<signed char>(*text)))));
  return int(width);
}

int KrFontResource::TextWidth(const uint16_t* text, int maxUnits) {
  if (!text) return 0;
  uint32_t width = 0;
  // Stops after maxUnits units or at a zero unit, whichever comes first. A maxUnits of 0 or less
  // measures 0.
  for (int i = 0; i < maxUnits && text[i]; ++i)
    width += uint32_t(GlyphWidth(text[i]));
  return int(width);
}

int KrFontResource::TextWidth(const uint16_t* text) {
  if (!text) return 0;
  uint32_t width = 0;
  for (; *text; ++text) width += uint32_t(GlyphWidth(*text));
  return int(width);
}

int KrFontResource::GetLineHeight() const {
  KrAction* glyphs = Glyphs();
  // The first glyph's delta y serves as the line height. A font without glyphs, or without a frame
  // 0, gives 0.
  KrRunFrame* first = glyphs ? glyphs->GetFrame(0) : 0;
  return first ? first->DeltaY() : 0;
}

void KrFontResource::DrawGlyph(KrDrawTarget* target, uint16_t code,
                               const KrPlacement& placement,
                               const KrTint& tint, const KrBounds& clip,
                               int window) {
  // Unlike GlyphWidth, drawing never borrows code 32: only codes already in the map draw anything.
  if (uint32_t(code) == spaceCode) return;
  unsigned short* position = glyphMap.Find(code);
  KrAction* glyphs = Glyphs();
  if (!position || !glyphs) return;
  glyphs->Draw(target, *position, placement, tint, clip, 0);
}
