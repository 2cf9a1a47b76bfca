#include "sprite/KrRedrawList.h"

namespace {

// Bits first..last of a grid row (0 when last < first); columns beyond the
// grid contribute nothing.
uint32_t RowBits(int first, int last) {
  if (first < 0) first = 0;
  if (last > KrRedrawList::kGridColumns - 1) last = KrRedrawList::kGridColumns - 1;
  if (last < first) return 0;
  return ((1u << (last + 1)) - 1) & ~((1u << first) - 1);
}

// Which side of the entry the new rectangle sticks out on.
enum { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

}  // namespace

KrRedrawList::KrRedrawList() : clipSet(0), count(0) {
  for (int i = 0; i < kMaxRects; ++i) entries[i].mask = 0;
  SetGridOnly(KrBounds(0, 0, 80, 80));
}

void KrRedrawList::SetGridOnly(const KrBounds& window) {
  gridX0 = window.xmin;
  gridY0 = window.ymin;
  cellWidth = (window.xmax - window.xmin + kGridColumns) / kGridColumns;
  cellHeight = (window.ymax - window.ymin + kGridRows) / kGridRows;
  // A window narrower than the grid would give empty cells; one pixel keeps
  // the cell arithmetic defined.
  if (cellWidth < 1) cellWidth = 1;
  if (cellHeight < 1) cellHeight = 1;
}

void KrRedrawList::SetGrid(const KrBounds& window) {
  clip = window;
  clipSet = 1;
  SetGridOnly(window);
}

uint32_t KrRedrawList::CellMask(const KrBounds& rect) const {
  const int firstColumn = (rect.xmin - gridX0) / cellWidth;
  const int lastColumn = (rect.xmax - gridX0) / cellWidth;
  int firstRow = (rect.ymin - gridY0) / cellHeight;
  int lastRow = (rect.ymax - gridY0) / cellHeight;
  const uint32_t row = RowBits(firstColumn, lastColumn);
  if (firstRow < 0) firstRow = 0;
  if (lastRow > kGridRows - 1) lastRow = kGridRows - 1;
  uint32_t mask = 0;
  for (int r = firstRow; r <= lastRow; ++r) mask |= row << (r * kGridColumns);
  return mask;
}

void KrRedrawList::RemoveEntry(int i) {
  if (count > 1) entries[i] = entries[count - 1];
  --count;
}

void KrRedrawList::Append(const KrBounds& rect, uint32_t mask) {
  entries[count].rect = rect;
  entries[count].mask = mask;
  ++count;
}

void KrRedrawList::AddRect(const KrBounds& rectIn) {
  KrBounds rect = rectIn;
  if (clipSet) rect.DoIntersection(clip);
  if (!rect.IsValid()) return;
  uint32_t mask = CellMask(rect);

  int i = 0;
  while (i < count) {
    Entry& e = entries[i];
    // The cell masks describe rectangles exactly only inside the window, so
    // they may reject a pair only once the window is set.
    if ((clipSet && !(e.mask & mask)) || !e.rect.Intersects(rect)) {
      ++i;
      continue;
    }
    if (e.rect.Contains(rect)) return;

    bool merge = rect.Contains(e.rect) ||
                 (rect.xmin == e.rect.xmin && rect.xmax == e.rect.xmax) ||
                 (rect.ymin == e.rect.ymin && rect.ymax == e.rect.ymax);
    if (!merge) {
      const int sides = (rect.xmin < e.rect.xmin ? kLeft : 0) |
                        (rect.xmax > e.rect.xmax ? kRight : 0) |
                        (rect.ymin < e.rect.ymin ? kUp : 0) |
                        (rect.ymax > e.rect.ymax ? kDown : 0);
      switch (sides) {
        case kLeft: rect.xmax = e.rect.xmin - 1; mask = CellMask(rect); continue;
        case kRight: rect.xmin = e.rect.xmax + 1; mask = CellMask(rect); continue;
        case kUp: rect.ymax = e.rect.ymin - 1; mask = CellMask(rect); continue;
        case kDown: rect.ymin = e.rect.ymax + 1; mask = CellMask(rect); continue;
        case kLeft | kRight | kUp:
          e.rect.ymin = rect.ymax + 1; e.mask = CellMask(e.rect); continue;
        case kLeft | kRight | kDown:
          e.rect.ymax = rect.ymin - 1; e.mask = CellMask(e.rect); continue;
        case kLeft | kUp | kDown:
          e.rect.xmin = rect.xmax + 1; e.mask = CellMask(e.rect); continue;
        case kRight | kUp | kDown:
          e.rect.xmax = rect.xmin - 1; e.mask = CellMask(e.rect); continue;
        default: merge = true; break;
      }
    }
    // Merge: the bounding box replaces both and may now meet entries that
    // were already passed, so the scan starts over.
    rect.DoUnion(e.rect);
    mask = CellMask(rect);
    RemoveEntry(i);
    i = 0;
  }

  if (count < kMaxRects)
    Append(rect, mask);
  else
    Collapse(rect, mask);
}

void KrRedrawList::AppendClipped(KrBounds rect) {
  if (clipSet) rect.DoIntersection(clip);
  if (!rect.IsValid()) return;
  Append(rect, CellMask(rect));
}

namespace {
int CountBits(uint32_t bits) {
  int n = 0;
  for (; bits; bits &= bits - 1) ++n;
  return n;
}
}  // namespace

void KrRedrawList::Collapse(const KrBounds& rect, uint32_t mask) {
  // Without a window the cells need not cover the entries, so only the
  // bounding box is sure to keep every dirty pixel.
  if (!clipSet || cellWidth <= 32 || cellHeight <= 32) {
    KrBounds all = rect;
    for (int i = 0; i < count; ++i) all.DoUnion(entries[i].rect);
    count = 0;
    Append(all, CellMask(all));
    return;
  }

  uint32_t combined = mask;
  for (int i = 0; i < count; ++i) combined |= entries[i].mask;
  count = 0;

  // When the cells to repaint make up half of the window or more, the whole
  // window is cheaper: one rectangle to paint, and every later rectangle of
  // the frame is contained at once instead of being merged into the cells.
  if (combined == 0xffffffffu || CountBits(combined) * 2 >= kGridColumns * kGridRows) {
    Append(clip, CellMask(clip));
    return;
  }
  for (int r = 0; r < kGridRows; ++r) {
    const uint32_t rowBits = 0xffu << (r * kGridColumns);
    if ((combined & rowBits) != rowBits) continue;
    AppendClipped(KrBounds(gridX0, gridY0 + r * cellHeight, clip.xmax,
                           gridY0 + (r + 1) * cellHeight - 1));
    combined &= ~rowBits;
  }
  for (int k = 0; k < kGridColumns * kGridRows; ++k) {
    if (!(combined & (1u << k))) continue;
    const int column = k % kGridColumns;
    const int row = k / kGridColumns;
    AppendClipped(KrBounds(gridX0 + column * cellWidth,
                           gridY0 + row * cellHeight,
                           gridX0 + (column + 1) * cellWidth - 1,
                           gridY0 + (row + 1) * cellHeight - 1));
  }
}
