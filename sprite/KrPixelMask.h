// KrPixelMask: one bit per pixel of an image at one scale, for pixel-exact
// collision tests. Rows of 32-bit words; pixel (x, y) is bit 31 - (x % 32)
// of word x / 32 of row y, so the leftmost pixel of each group of 32 is the
// most significant bit. Bits past the width stay 0.
#ifndef TVK_SPRITE_KRPIXELMASK_H
#define TVK_SPRITE_KRPIXELMASK_H

#include <stddef.h>
#include <stdint.h>

#include "foundation/FixedPoint.h"
#include "sprite/KrBounds.h"

class KrPixelMask {
 public:
  // A cleared mask of width x height pixels made for the given scales. When
  // the bits cannot be allocated the mask has none and never collides.
  KrPixelMask(FixedPoint xScale, FixedPoint yScale, int width, int height);
  ~KrPixelMask();
  KrPixelMask(const KrPixelMask&) = delete;
  KrPixelMask& operator=(const KrPixelMask&) = delete;

  // Number of set bits both masks share where they overlap. This mask is the
  // one further left: other's column 0 lies at column xOffset of this mask
  // and other's row 0 at row yOffset (negative when other starts above).
  // rect is the overlap of the two images: its width and height give the
  // columns and rows compared. Only pixels inside both masks count.
  int Collide(int xOffset, int yOffset, const KrBounds& rect,
              const KrPixelMask& other) const;

  // Number of set bits under the solid rectangle of rect's size whose
  // top-left corner lies at column xOffset, row yOffset of this mask: in its
  // rows, every whole 32-bit word that holds one of its columns counts, so
  // set bits beside its first or last column in the same word count too (the
  // parts outside the mask count nothing).
  int CountOverlap(int xOffset, int yOffset, const KrBounds& rect) const;

  // Sets or reads pixel (x, y); outside the mask nothing happens (false).
  void SetPixel(int x, int y);
  bool IsSet(int x, int y) const;

  // Row y's words (null outside the mask or without bits).
  uint32_t* Row(int y) { return RowStart(y); }
  const uint32_t* Row(int y) const { return RowStart(y); }

  bool HasBits() const { return bits != 0; }
  int WordsPerRow() const { return wordsPerRow; }
  int Rows() const { return rows; }
  int Width() const { return width; }
  FixedPoint XScale() const { return xScale; }
  FixedPoint YScale() const { return yScale; }

 private:
  uint32_t* RowStart(int y) const {
    return bits && y >= 0 && y < rows ? bits + size_t(y) * size_t(wordsPerRow) : 0;
  }
  // 32 bits of row starting at column start (MSB first); zeros outside.
  uint32_t BitsAt(const uint32_t* row, int start) const;

  int wordsPerRow;
  int rows;
  uint32_t* bits;
  FixedPoint xScale;
  FixedPoint yScale;
  int width;
};

#endif
