// KrRedrawList under arbitrary AddRect sequences (test tooling: the list
// reads no outside data, but its invariants are easy to state and hard to
// reach by hand). Aborts when an entry is empty, outside the window, overlaps
// another, when the list grows past its cap, or when an added pixel of the
// window is no longer covered.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "sprite/KrRedrawList.h"

namespace {

int16_t Read16(const uint8_t*& p) {
  const int16_t v = int16_t(uint16_t(p[0]) | (uint16_t(p[1]) << 8));
  p += 2;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  // The window: 320 x 240, a small one (cells of 32 or less) or none.
  const int choice = *p++ % 3;
  const KrBounds window = choice == 0 ? KrBounds(0, 0, 319, 239)
                          : choice == 1 ? KrBounds(5, 3, 204, 102)
                                        : KrBounds(0, 0, 79, 79);
  const bool clipped = choice != 2;
  KrRedrawList list;
  if (clipped) list.SetGrid(window);
  const int w = window.Width(), h = window.Height();
  std::vector<char> added(size_t(w * h), 0);

  while (end - p >= 8) {
    const int16_t x = Read16(p), y = Read16(p), rw = Read16(p), rh = Read16(p);
    if (rw == -32768) {  // a frame painted
      list.Clear();
      std::fill(added.begin(), added.end(), 0);
      continue;
    }
    KrBounds r(x % 400 - 40, y % 300 - 30, 0, 0);
    r.xmax = r.xmin + rw % 200;
    r.ymax = r.ymin + rh % 200;
    list.AddRect(r);
    r.DoIntersection(window);
    if (r.IsValid())
      for (int yy = r.ymin; yy <= r.ymax; ++yy)
        for (int xx = r.xmin; xx <= r.xmax; ++xx)
          added[size_t((yy - window.ymin) * w + (xx - window.xmin))] = 1;
    if (list.Count() > KrRedrawList::kMaxRects) abort();
    for (int i = 0; i < list.Count(); ++i) {
      const KrBounds& a = list.Rect(i);
      if (!a.IsValid()) abort();
      if (clipped && !window.Contains(a)) abort();
      for (int j = i + 1; j < list.Count(); ++j)
        if (a.Intersects(list.Rect(j))) abort();
    }
  }
  // Paint the entries (disjoint, so at most the window's area) and compare.
  std::vector<char> covered(added.size(), 0);
  for (int i = 0; i < list.Count(); ++i) {
    KrBounds r = list.Rect(i);
    r.DoIntersection(window);
    if (!r.IsValid()) continue;
    for (int yy = r.ymin; yy <= r.ymax; ++yy)
      for (int xx = r.xmin; xx <= r.xmax; ++xx)
        covered[size_t((yy - window.ymin) * w + (xx - window.xmin))] = 1;
  }
  for (size_t i = 0; i < added.size(); ++i)
    if (added[i] && !covered[i]) abort();
  return 0;
}
