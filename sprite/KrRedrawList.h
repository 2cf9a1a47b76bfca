// KrRedrawList: the screen rectangles of one window that must be repainted
// in the next frame. The rectangles are kept disjoint, so that no pixel is
// painted twice, and there are never more than kMaxRects of them: when one
// more is needed the list is reduced to whole cells of an 8 x 4 grid over
// the window.
#ifndef TVK_SPRITE_KRREDRAWLIST_H
#define TVK_SPRITE_KRREDRAWLIST_H

#include <stdint.h>

#include "sprite/KrBounds.h"

class KrRedrawList {
 public:
  enum { kMaxRects = 128, kGridColumns = 8, kGridRows = 4 };

  struct Entry {
    KrBounds rect;
    uint32_t mask;  // bit row * 8 + column: the grid cells the rect touches
  };

  KrRedrawList();
  ~KrRedrawList() {}

  // Sets the window rectangle: added rectangles are cut to it from now on,
  // and the grid is laid over it.
  void SetGrid(const KrBounds& window);

  // Adds the area of rect, keeping the entries disjoint.
  void AddRect(const KrBounds& rect);

  // Reduces a full list together with the rectangle being added.
  void Collapse(const KrBounds& rect, uint32_t mask);

  int Count() const { return count; }
  void SetCount(int n) { count = n < 0 ? 0 : (n > kMaxRects ? kMaxRects : n); }
  void Clear() { count = 0; }
  const KrBounds& Rect(int i) const { return entries[i].rect; }
  uint32_t Mask(int i) const { return entries[i].mask; }
  const KrBounds& ClipRect() const { return clip; }
  bool IsClipped() const { return clipSet != 0; }

  // Grid cells touched by rect, under the current grid.
  uint32_t CellMask(const KrBounds& rect) const;

  int GridX0() const { return gridX0; }
  int GridY0() const { return gridY0; }
  int CellWidth() const { return cellWidth; }
  int CellHeight() const { return cellHeight; }

 private:
  void SetGridOnly(const KrBounds& window);
  void RemoveEntry(int i);
  void Append(const KrBounds& rect, uint32_t mask);
  void AppendClipped(KrBounds rect);

  Entry entries[kMaxRects];
  KrBounds clip;
  uint8_t clipSet;
  int count;
  int gridX0, gridY0, cellWidth, cellHeight;
};

#endif
