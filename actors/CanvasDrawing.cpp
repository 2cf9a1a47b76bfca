// Canvas drawing: pen walk, clipping and line stepping.
#include "actors/CanvasDrawing.h"

#include <cstdlib>

#include "sprite/KrColor.h"
#include "sprite/KrDrawTarget.h"

namespace {

// The ring count of a pen size: ring 1 for any size but 1, then rings 2,
// 3, 4 and 5 from sizes 3, 4, 8 and 13.
int RingsOf(int penSize) {
  // For example, size 2 gives 1 ring, 5 gives 3 and 20 gives 5; sizes 0 and below also give 1.
  if (penSize == 1) return 0;
  if (penSize >= 13) return 5;
  if (penSize >= 8) return 4;
  if (penSize >= 4) return 3;
  if (penSize >= 3) return 2;
  return 1;
}

bool Inside(int x, int y, const CanvasClip& area) {
  return x >= area.xmin && x < area.xmax && y >= area.ymin && y < area.ymax;
}

// Bit 1 is y above ymax, 2 is y below ymin, 4 is x above xmax and 8 is x below xmin. An edge value
// itself counts as inside here, unlike in Inside.
int OutCode(int64_t x, int64_t y, const CanvasClip& clip) {
  int code = 0;
  if (y > clip.ymax)
    code |= 1;
  else if (y < clip.ymin)
    code |= 2;
  if (x > clip.xmax)
    code |= 4;
  else if (x < clip.xmin)
    code |= 8;
  return code;
}

// v1 + (target - t1)(v2 - v1) / (t2 - t1), truncated toward zero. The
// product of two int differences needs more than 64 bits.
int64_t Intersect(int64_t v1, int64_t v2, int64_t t1, int64_t t2, int64_t target) {
  // t2 never equals t1 here: ClipLine cuts only along an axis on which the ends lie on opposite
  // sides. For example, v 0..10 over t 0..4 at target 2 gives 5.
  __int128 num = __int128(target - t1) * __int128(v2 - v1);
  return v1 + int64_t(num / __int128(t2 - t1));
}

// Unpacks the word into a KrColor for the target's PutPixel.
void WriteThroughTarget(void* context, int x, int y, uint32_t word) {
  KrColor colour;
  colour.FromU32(word);
  static_cast<KrDrawTarget*>(context)->PutPixel(x, y, colour);
}

}  // namespace

// Ring k starts k columns right of x on the previous ring's bottom row, goes down k rows, then
// back left to column x. For example, size 2 at (0,0) writes (0,0), (1,0), (1,1) and (0,1), 4
// pixels.
int WalkPenPoint(int x, int y, int penSize, const CanvasClip& area,
                 CanvasPixelWriter write, void* context, uint32_t word) {
  if (!Inside(x, y, area)) return 0;
  int written = 0;
  write(context, x, y, word);
  ++written;
  int64_t top = y;  // Y(k - 1)
  for (int k = 1, rings = RingsOf(penSize); k <= rings; ++k) {
    int64_t bottom = top + k;  // Y(k)
    int64_t column = int64_t(x) + k;
    // Going right and down only the far edges are checked, and coming back only xmin; the first
    // failed check ends the whole walk.
    if (column >= area.xmax) return written;
    write(context, int(column), int(top), word);
    ++written;
    for (int64_t row = top + 1; row <= bottom; ++row) {
      if (row >= area.ymax) return written;
      write(context, int(column), int(row), word);
      ++written;
    }
    for (int64_t c = column - 1; c >= x; --c) {
      if (c < area.xmin) return written;
      write(context, int(c), int(bottom), word);
      ++written;
    }
    top = bottom;
  }
  return written;
}

void PlotPen(KrDrawTarget* target, int x, int y, uint32_t word,
             const CanvasClip& clip, int penSize) {
  if (!target) return;
  WalkPenPoint(x, y, penSize, clip, WriteThroughTarget, target, word);
}

// Each pass moves one outside end onto the edge its outcode names. The loop ends when both codes
// are 0 (accept) or share a bit (both beyond one edge, reject).
bool ClipLine(int* x1, int* y1, int* x2, int* y2, const CanvasClip& clip) {
  int64_t ax = *x1, ay = *y1, bx = *x2, by = *y2;
  int codeA = OutCode(ax, ay, clip), codeB = OutCode(bx, by, clip);
  while (codeA | codeB) {
    if (codeA & codeB) return false;
    bool moveA = codeA != 0;
    int code = moveA ? codeA : codeB;
    int64_t nx, ny;
    // Bits 1 and 2 are the y edges, so the cut is at that row; otherwise it is at the x edge's
    // column.
    if (code & 3) {
      ny = (code & 1) ? clip.ymax : clip.ymin;
      nx = Intersect(ax, bx, ay, by, ny);
    } else {
      nx = (code & 4) ? clip.xmax : clip.xmin;
      ny = Intersect(ay, by, ax, bx, nx);
    }
    if (moveA) {
      ax = nx;
      ay = ny;
      codeA = OutCode(ax, ay, clip);
    } else {
      bx = nx;
      by = ny;
      codeB = OutCode(bx, by, clip);
    }
  }
  // Both ends now lie within the clip rectangle's edges, so they fit an int.
  *x1 = int(ax);
  *y1 = int(ay);
  *x2 = int(bx);
  *y2 = int(by);
  return true;
}

void DrawCanvasLine(KrDrawTarget* target, const CanvasClip& clip, int x1, int y1,
                    int x2, int y2, uint32_t word, int penSize) {
  if (!ClipLine(&x1, &y1, &x2, &y2, clip)) return;
  DrawPenLine(target, clip, x1, y1, x2, y2, word, penSize);
}

void DrawPenLine(KrDrawTarget* target, const CanvasClip& clip, int x1, int y1,
                 int x2, int y2, uint32_t word, int penSize) {
  // Doubled deltas keep the decision variable whole, and 64 bits hold the span of any two ints.
  int64_t ax = 2 * std::llabs(int64_t(x2) - x1), ay = 2 * std::llabs(int64_t(y2) - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int x = x1, y = y1;
  // The line is x-major when the x run is longer; ties take the y-major loop.
  if (ax > ay) {
    int64_t d = ay - (ax >> 1);
    for (;;) {
      PlotPen(target, x, y, word, clip, penSize);
      // The end point is drawn before this check, so a one-point line draws one pen point.
      if (x == x2) return;
      x += sx;
      if (d >= 0) {
        y += sy;
        d -= ax;
      }
      d += ay;
    }
  }
  int64_t d = ax - (ay >> 1);
  for (;;) {
    PlotPen(target, x, y, word, clip, penSize);
    if (y == y2) return;
    y += sy;
    if (d >= 0) {
      x += sx;
      d -= ay;
    }
    d += ax;
  }
}

// For example, 0.25 gives 191; negatives clamp to 0 and give 255.
uint8_t CanvasAlphaOf(double transparency) {
  double t = transparency < 0 ? 0 : transparency > 1 ? 1 : transparency;
  if (t != t) t = 0;  // a NaN counts as opaque
  return uint8_t(unsigned(255.0 - 255.0 * t));
}

uint8_t CanvasChannelOf(int value) {
  return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}
