// KrFontResource: a bitmap font. A sprite resource whose first action holds
// one frame per glyph, plus a map from character codes to frame positions.
// A glyph's advance is its frame's delta x; the line height is the delta y
// of the first glyph.
#ifndef TVK_SPRITE_KRFONTRESOURCE_H
#define TVK_SPRITE_KRFONTRESOURCE_H

#include <stdint.h>

#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "sprite/KrSpriteResource.h"

class KrRunFrame;

class KrFontResource : public KrSpriteResource {
 public:
  typedef GlMap<unsigned short, unsigned short, GlNumberHash<unsigned short> >
      GlyphMap;

  // Reads a font record: the sprite record, first glyph code, break flag,
  // space code and (from resource-file version 3 on) one code per glyph.
  KrFontResource(uint32_t size, tvkRWops* stream);
  ~KrFontResource() override;

  // The factory's reader of record type 5: null for a record cut short.
  static KrResource* ReadRecord(uint32_t size, tvkRWops* stream);
  static bool RegisterReader();

  int KindId() const override { return kFont; }
  const tvkString& KindName() const override { return NameOfKind(kFont); }
  KrFontResource* AsFont() override { return this; }

  // Frame position of a code; 0 when the code has no glyph.
  uint16_t GlyphIndex(uint16_t code) const;
  // The glyph frame of a code. A code without an entry gets, when remember
  // is set and code 32 has a glyph, code 32's glyph (and keeps it as its
  // own from then on); otherwise null.
  KrRunFrame* GetGlyph(uint16_t code, bool remember);
  bool HasGlyph(uint16_t code, bool remember);
  // The advance of a code: the space width for the space code, else the
  // glyph's delta x, else the space width.
  int GlyphWidth(uint16_t code);
  // Sums of GlyphWidth. Narrow bytes widen as signed values (0xE9 measures
  // code 0xFFE9). A null text measures 0.
  int TextWidth(const char* text);
  int TextWidth(const uint16_t* text, int maxUnits);
  int TextWidth(const uint16_t* text);
  int GetLineHeight() const;
  // Draws a code's glyph; nothing for the space code or a code without an
  // entry.
  void DrawGlyph(KrDrawTarget* target, uint16_t code,
                 const KrPlacement& placement, const KrTint& tint,
                 const KrBounds& clip, int window);
  // Enters code -> frame position (replacing an earlier entry).
  void AddGlyph(uint16_t code, uint16_t position);

  uint32_t FirstGlyphCode() const { return firstCode; }
  uint32_t SpaceCode() const { return spaceCode; }
  int SpaceWidth() const { return spaceWidth; }
  uint16_t BreakFlag() const { return breakFlag; }

 private:
  KrAction* Glyphs() const;
  void ReadGlyphCodes(tvkRWops* stream);
  void CalcSpaceWidth();

  uint32_t firstCode;
  uint32_t spaceCode;
  int32_t spaceWidth;
  uint16_t breakFlag;
  GlyphMap glyphMap;
};

#endif
