// Dirty-rectangle list: the invariants under random use, every case of the
// trim-or-merge table, and the grid collapse of a full list.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sprite/KrRedrawList.h"

namespace {

// Copies the entries in index order. Callers sort the copy before comparing, since the tests check
// which rectangles are present and not their order.
std::vector<KrBounds> Entries(const KrRedrawList& list) {
  std::vector<KrBounds> v;
  for (int i = 0; i < list.Count(); ++i) v.push_back(list.Rect(i));
  return v;
}

// Orders rectangles by top, then left, then bottom, then right. Two lists holding the same
// rectangles then sort to the same sequence, and their descriptions compare equal.
bool Less(const KrBounds& a, const KrBounds& b) {
  if (a.ymin != b.ymin) return a.ymin < b.ymin;
  if (a.xmin != b.xmin) return a.xmin < b.xmin;
  if (a.ymax != b.ymax) return a.ymax < b.ymax;
  return a.xmax < b.xmax;
}

std::vector<KrBounds> Sorted(std::vector<KrBounds> v) {
  std::sort(v.begin(), v.end(), Less);
  return v;
}

std::string Describe(const std::vector<KrBounds>& v) {
  std::string s;
  for (const KrBounds& b : v)
    s += "(" + std::to_string(b.xmin) + "," + std::to_string(b.ymin) + "," +
         std::to_string(b.xmax) + "," + std::to_string(b.ymax) + ") ";
  return s;
}

// The cells a rectangle touches, computed cell by cell.
uint32_t OracleMask(const KrBounds& r, int x0, int y0, int cw, int ch) {
  uint32_t mask = 0;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 8; ++col) {
      // Cell (col, row) spans cw by ch pixels from the window origin, and bit row*8+col marks it,
      // so the 8 by 4 grid fills all 32 bits. With cw 40 and ch 60, cell 9 (row 1, col 1) is (40,
      // 60, 79, 119).
      const KrBounds cell(x0 + col * cw, y0 + row * ch, x0 + (col + 1) * cw - 1, y0 + (row + 1) * ch - 1);
      if (cell.Intersects(r)) mask |= 1u << (row * 8 + col);
    }
  return mask;
}

// Invalid (empty) rectangles have area zero, so a cut that leaves nothing adds nothing to the
// covered total. The sides multiply as 64-bit values so large boxes cannot overflow int.
int64_t Area(const KrBounds& r) {
  return r.IsValid() ? int64_t(r.Width()) * int64_t(r.Height()) : 0;
}

// Checks the list's invariants and that every rectangle in `added` is
// covered: the entries are disjoint, so their intersections with an added
// rectangle sum to its area exactly when none of its pixels was lost.
void CheckInvariants(const KrRedrawList& list, const KrBounds& window,
                     const std::vector<KrBounds>& added) {
  // A failed ASSERT returns only from this helper, at the first broken invariant.
  ASSERT_LE(list.Count(), KrRedrawList::kMaxRects);
  for (int i = 0; i < list.Count(); ++i) {
    const KrBounds& r = list.Rect(i);
    ASSERT_TRUE(r.IsValid()) << i;
    ASSERT_TRUE(window.Contains(r)) << Describe({r});
    // Each entry's stored cell mask must equal the cells it touches, recomputed here from the
    // list's own cell size.
    ASSERT_EQ(OracleMask(r, window.xmin, window.ymin, list.CellWidth(), list.CellHeight()), list.Mask(i));
    for (int j = i + 1; j < list.Count(); ++j)
      ASSERT_FALSE(r.Intersects(list.Rect(j))) << Describe({r, list.Rect(j)});
  }
  for (const KrBounds& a : added) {
    int64_t covered = 0;
    for (int i = 0; i < list.Count(); ++i) {
      KrBounds part = list.Rect(i);
      part.DoIntersection(a);
      covered += Area(part);
    }
    ASSERT_EQ(Area(a), covered) << "lost pixels of " << Describe({a});
  }
}

void RandomSequence(const KrBounds& window, unsigned seed, int maxSize) {
  KrRedrawList list;
  list.SetGrid(window);
  std::mt19937 rng(seed);
  const int w = window.Width(), h = window.Height();
  std::vector<KrBounds> added;
  for (int step = 0; step < 1500; ++step) {
    if (step % 300 == 0) {  // a frame painted: the stage empties the list
      list.Clear();
      added.clear();
    }
    // Positions reach 20 pixels past each side of the window, so some rectangles lie partly or
    // wholly outside it and must be cut to it.
    const int x = window.xmin - 20 + int(rng() % unsigned(w + 40));
    const int y = window.ymin - 20 + int(rng() % unsigned(h + 40));
    // Bounds are inclusive, so rw and rh from 0 to maxSize-1 give sides of 1 to maxSize pixels.
    const int rw = int(rng() % unsigned(maxSize)), rh = int(rng() % unsigned(maxSize));
    KrBounds r(x, y, x + rw, y + rh);
    // About one rectangle in sixteen has xmax below xmin. AddRect must accept it and add nothing.
    if (rng() % 16 == 0) r = KrBounds(x, y, x - 1, y + rh);  // empty
    list.AddRect(r);
    // Only the part inside the window is recorded, since that is the part the list must cover.
    r.DoIntersection(window);
    if (r.IsValid()) added.push_back(r);
    SCOPED_TRACE(step);
    CheckInvariants(list, window, added);
    // Because CheckInvariants' ASSERTs return only from that helper, this check stops the sequence
    // at the first failing step.
    if (testing::Test::HasFailure()) return;
  }
}

TEST(KrRedrawList, RandomAddsKeepEntriesDisjointInsideAndCovering) {
  const KrBounds windows[] = {KrBounds(0, 0, 319, 239), KrBounds(13, 7, 332, 246),
                              KrBounds(0, 0, 199, 99)};
  const int sizes[] = {6, 30, 120};
  // Every window and size pair gets its own seed in a fixed order, so a traced failure reproduces.
  unsigned seed = 1;
  for (const KrBounds& window : windows)
    for (int size : sizes) {
      SCOPED_TRACE(testing::Message() << "window " << Describe({window}) << " size " << size);
      RandomSequence(window, seed++, size);
    }
}

TEST(KrRedrawList, GridOfConstructorAndSetGrid) {
  KrRedrawList list;
  EXPECT_EQ(0, list.Count());
  EXPECT_FALSE(list.IsClipped());
  EXPECT_EQ(11, list.CellWidth());
  EXPECT_EQ(21, list.CellHeight());
  list.SetGrid(KrBounds(0, 0, 319, 239));
  EXPECT_TRUE(list.IsClipped());
  EXPECT_EQ(40, list.CellWidth());
  EXPECT_EQ(60, list.CellHeight());
  // Cells are 320/8 = 40 wide and 240/4 = 60 tall. A column-0 box down to y 60 touches cell 0 and,
  // through its last pixel, cell 8, giving bits 0 and 8. Row 3 starts at y 180, so y 200 to 239
  // sets bits 24 to 31.
  EXPECT_EQ(0x0101u, list.CellMask(KrBounds(0, 0, 0, 60)));
  EXPECT_EQ(0xFFu << 24, list.CellMask(KrBounds(0, 200, 319, 239)));
}

struct MergeCase {
  const char* name;
  KrBounds added;
  std::vector<KrBounds> expected;  // with the entry (100, 100, 199, 199)
};

// Each letter names a side of the entry that the added rectangle sticks out past: Left, Right, Up,
// Down. Sticking out on one side trims the new rectangle, and on two sides merges both into their
// bounding box. On three sides the entry is trimmed instead. Sharing the entry's full columns or
// rows also merges.
TEST(KrRedrawList, TrimOrMergeTable) {
  const KrBounds e(100, 100, 199, 199);
  const MergeCase cases[] = {
      {"inside: nothing added", {120, 120, 180, 180}, {e}},
      {"L: new trimmed", {50, 120, 150, 180}, {e, {50, 120, 99, 180}}},
      {"R: new trimmed", {150, 120, 250, 180}, {e, {200, 120, 250, 180}}},
      {"LR: merge", {50, 120, 250, 180}, {{50, 100, 250, 199}}},
      {"U: new trimmed", {120, 50, 180, 150}, {e, {120, 50, 180, 99}}},
      {"LU: merge", {50, 50, 150, 150}, {{50, 50, 199, 199}}},
      {"RU: merge", {150, 50, 250, 150}, {{100, 50, 250, 199}}},
      {"LRU: entry trimmed", {50, 50, 250, 150}, {{100, 151, 199, 199}, {50, 50, 250, 150}}},
      {"D: new trimmed", {120, 150, 180, 250}, {e, {120, 200, 180, 250}}},
      {"LD: merge", {50, 150, 150, 250}, {{50, 100, 199, 250}}},
      {"RD: merge", {150, 150, 250, 250}, {{100, 100, 250, 250}}},
      {"LRD: entry trimmed", {50, 150, 250, 250}, {{100, 100, 199, 149}, {50, 150, 250, 250}}},
      {"UD: merge", {120, 50, 180, 250}, {{100, 50, 199, 250}}},
      {"LUD: entry trimmed", {50, 50, 150, 250}, {{151, 100, 199, 199}, {50, 50, 150, 250}}},
      {"RUD: entry trimmed", {150, 50, 250, 250}, {{100, 100, 149, 199}, {150, 50, 250, 250}}},
      {"contains: replaces", {50, 50, 250, 250}, {{50, 50, 250, 250}}},
      {"same columns: merge", {100, 150, 199, 250}, {{100, 100, 199, 250}}},
      {"same rows: merge", {150, 100, 250, 199}, {{100, 100, 250, 199}}},
      {"touching edge pixel overlaps", {200 - 1, 120, 260, 130}, {e, {200, 120, 260, 130}}},
      {"adjacent stays apart", {200, 120, 260, 130}, {e, {200, 120, 260, 130}}},
      {"outside the window", {500, 10, 600, 20}, {e}},
  };
  for (const MergeCase& c : cases) {
    KrRedrawList list;
    list.SetGrid(KrBounds(0, 0, 399, 399));
    // Each case starts from this single entry in a 400 by 400 window, so the last case's rectangle
    // is cut to nothing.
    list.AddRect(e);
    list.AddRect(c.added);
    EXPECT_EQ(Describe(Sorted(c.expected)), Describe(Sorted(Entries(list)))) << c.name;
  }
}

TEST(KrRedrawList, MergeRestartsAndSwallowsEarlierEntries) {
  KrRedrawList list;
  list.SetGrid(KrBounds(0, 0, 319, 239));
  list.AddRect(KrBounds(0, 0, 9, 9));
  list.AddRect(KrBounds(50, 0, 59, 9));
  list.AddRect(KrBounds(100, 100, 109, 109));
  // Same rows as the second entry: the merged box then reaches the first.
  list.AddRect(KrBounds(5, 0, 55, 9));
  // The merged box (5, 0, 59, 9) overlaps the first entry and shares its rows. The expected result
  // shows it merged again into (0, 0, 59, 9), while the distant third entry is unchanged.
  EXPECT_EQ(Describe(Sorted({{0, 0, 59, 9}, {100, 100, 109, 109}})), Describe(Sorted(Entries(list))));
}

// Adds 128 disjoint one-pixel rectangles, one in each cell listed (several
// per cell), then a 129th.
KrRedrawList FillThenOverflow(const KrBounds& window, const std::vector<int>& cells, const KrBounds& last) {
  KrRedrawList list;
  list.SetGrid(window);
  const int cw = list.CellWidth(), ch = list.CellHeight();
  for (int i = 0; i < KrRedrawList::kMaxRects; ++i) {
    const int cell = cells[size_t(i) % cells.size()];
    const int k = int(i / cells.size());
    // Pixels sit two apart, ten to a row, so none touch or merge; the k-th pixel of a cell lies at
    // (2*(k%10), 2*(k/10)) from its corner. With ten cells, i = 25 picks cells[5] with k = 2.
    const int x = window.xmin + (cell % 8) * cw + 2 * (k % 10);
    const int y = window.ymin + (cell / 8) * ch + 2 * (k / 10);
    list.AddRect(KrBounds(x, y, x, y));
  }
  // The extra rectangle added next is the one that must force the collapse.
  EXPECT_EQ(KrRedrawList::kMaxRects, list.Count());
  list.AddRect(last);
  return list;
}

// After the overflow each touched cell becomes a whole cell. A row with all eight cells touched
// becomes one full-width rectangle instead of eight.
TEST(KrRedrawList, CollapseToWholeCellsAndRowsAt320x240) {
  const KrBounds window(0, 0, 319, 239);
  // Row 1 fully touched, plus cells 3 (row 0) and 30 (row 3); the 129th
  // rectangle touches cell 18 (row 2).
  std::vector<int> cells = {3, 30};
  for (int c = 8; c < 16; ++c) cells.push_back(c);
  // (85, 125) is in column 85/40 = 2 and row 125/60 = 2, which is cell 18.
  const KrRedrawList list = FillThenOverflow(window, cells, KrBounds(85, 125, 86, 126));
  const std::vector<KrBounds> expected = {
      {0, 60, 319, 119},   // row 1
      {120, 0, 159, 59},   // cell 3
      {80, 120, 119, 179},  // cell 18
      {240, 180, 279, 239},  // cell 30
  };
  EXPECT_EQ(Describe(Sorted(expected)), Describe(Sorted(Entries(list))));
}

// With all 32 cells touched, the collapse leaves the whole window as the only entry.
TEST(KrRedrawList, CollapseOfEveryCellIsTheWindow) {
  const KrBounds window(0, 0, 319, 239);
  std::vector<int> cells;
  for (int c = 0; c < 32; ++c) cells.push_back(c);
  const KrRedrawList list = FillThenOverflow(window, cells, KrBounds(300, 230, 300, 230));
  ASSERT_EQ(1, list.Count());
  EXPECT_EQ(window, list.Rect(0));
}

TEST(KrRedrawList, CollapseOnSmallCellsIsOneBoundingBox) {
  // 256 x 128: cells of 32 x 32, too small for the grid collapse.
  const KrBounds window(0, 0, 255, 127);
  // Cells 1, 9 and 18 take 43, 43 and 42 of the 128 pixels. Cell 18's pixels end at (82, 72),
  // inside the box.
  const KrRedrawList list = FillThenOverflow(window, {1, 9, 18}, KrBounds(250, 120, 251, 121));
  ASSERT_EQ(1, list.Count());
  KrBounds box(32, 32, 251, 121);  // from cell 9's first pixel to the last rect
  // Cell 1's first pixel at (32, 0) moves the top to 0, giving (32, 0, 251, 121).
  box.DoUnion(KrBounds(32, 0, 32, 0));  // cell 1
  EXPECT_EQ(Describe({box}), Describe(Entries(list)));
}

TEST(KrRedrawList, WithoutAWindowNothingIsCutAndNothingIsLost) {
  KrRedrawList list;  // SetGrid never called
  std::vector<KrBounds> added;
  for (int i = 0; i < 129; ++i) {
    // Spaced three apart, these one-pixel rectangles never touch, and they lie far outside the
    // default 88 by 84 grid. Without a window none is cut, and the 129th collapses the list to one
    // box holding them all.
    const KrBounds r(1000 + 3 * i, -500, 1000 + 3 * i, -500);
    list.AddRect(r);
    added.push_back(r);
  }
  ASSERT_EQ(1, list.Count());
  for (const KrBounds& r : added) EXPECT_TRUE(list.Rect(0).Contains(r));
  // Overlapping rectangles far outside the default grid still merge.
  KrRedrawList other;
  other.AddRect(KrBounds(500, 500, 600, 600));
  // This rectangle overlaps the first and shares its rows, so the two merge even though no cell of
  // the default grid covers them.
  other.AddRect(KrBounds(550, 500, 700, 600));
  ASSERT_EQ(1, other.Count());
  EXPECT_EQ(KrBounds(500, 500, 700, 600), other.Rect(0));
}

}  // namespace
