#include "sprite/KrPixelMask.h"

#include "foundation/MemoryPolicy.h"

namespace {

int PopCount(uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0Fu;
  return int((v * 0x01010101u) >> 24);
}

// Bits of the columns first..last (inclusive, both inside word) of the word
// whose column 0 is wordStart, MSB first.
uint32_t ColumnBits(int wordStart, int first, int last) {
  const int from = first > wordStart ? first - wordStart : 0;
  const int to = last < wordStart + 31 ? last - wordStart : 31;
  if (to < from) return 0;
  const uint32_t fromMask = 0xFFFFFFFFu >> from;
  const uint32_t toMask = 0xFFFFFFFFu << (31 - to);
  return fromMask & toMask;
}

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }

}  // namespace

KrPixelMask::KrPixelMask(FixedPoint xs, FixedPoint ys, int w, int h)
    : wordsPerRow(w > 0 ? (w + 31) / 32 : 0), rows(h > 0 ? h : 0), bits(0),
      xScale(xs), yScale(ys), width(w > 0 ? w : 0) {
  if (wordsPerRow > 0 && rows > 0)
    bits = static_cast<uint32_t*>(
        MemCalloc(size_t(wordsPerRow) * size_t(rows), sizeof(uint32_t)));
}

KrPixelMask::~KrPixelMask() { MemFree(bits); }

void KrPixelMask::SetPixel(int x, int y) {
  uint32_t* row = RowStart(y);
  if (!row || x < 0 || x >= width) return;
  row[x >> 5] |= 0x80000000u >> (x & 31);
}

bool KrPixelMask::IsSet(int x, int y) const {
  const uint32_t* row = RowStart(y);
  if (!row || x < 0 || x >= width) return false;
  return (row[x >> 5] & (0x80000000u >> (x & 31))) != 0;
}

uint32_t KrPixelMask::BitsAt(const uint32_t* row, int start) const {
  // Floor division, so that columns left of 0 read as an empty word.
  const int word = start >= 0 ? start / 32 : -((-start + 31) / 32);
  const int shift = start - word * 32;
  const uint32_t high = word >= 0 && word < wordsPerRow ? row[word] : 0;
  if (shift == 0) return high;
  const uint32_t low = word + 1 >= 0 && word + 1 < wordsPerRow ? row[word + 1] : 0;
  return (high << shift) | (low >> (32 - shift));
}

int KrPixelMask::Collide(int xOffset, int yOffset, const KrBounds& rect,
                         const KrPixelMask& other) const {
  if (!bits || !other.bits || !rect.IsValid()) return 0;
  // This mask's columns and rows that lie in the rectangle and in both masks.
  const int firstColumn = Max(xOffset, 0);
  const int lastColumn = Min(Min(xOffset + rect.Width() - 1, width - 1),
                             xOffset + other.width - 1);
  if (lastColumn < firstColumn) return 0;
  int total = 0;
  for (int i = 0; i < rect.Height(); ++i) {
    const int thisY = yOffset >= 0 ? i + yOffset : i;
    const int otherY = yOffset >= 0 ? i : i - yOffset;
    const uint32_t* mine = RowStart(thisY);
    const uint32_t* theirs = other.RowStart(otherY);
    if (!mine || !theirs) continue;
    for (int w = firstColumn >> 5; w <= lastColumn >> 5; ++w) {
      const uint32_t shared =
          mine[w] & other.BitsAt(theirs, w * 32 - xOffset);
      if (shared) total += PopCount(shared & ColumnBits(w * 32, firstColumn, lastColumn));
    }
  }
  return total;
}

int KrPixelMask::CountOverlap(int xOffset, int yOffset, const KrBounds& rect) const {
  if (!bits || !rect.IsValid()) return 0;
  const int firstColumn = Max(xOffset, 0);
  const int lastColumn = Min(xOffset + rect.Width() - 1, width - 1);
  const int firstRow = Max(yOffset, 0);
  const int lastRow = Min(yOffset + rect.Height() - 1, rows - 1);
  if (lastColumn < firstColumn) return 0;
  // Whole words are counted: set pixels that share a word with the box's
  // first or last column count as under it. Games are tuned to when solid
  // actors collide, and the side counts of their response, by this rule.
  int total = 0;
  for (int y = firstRow; y <= lastRow; ++y) {
    const uint32_t* row = RowStart(y);
    for (int w = firstColumn >> 5; w <= lastColumn >> 5; ++w) total += PopCount(row[w]);
  }
  return total;
}
