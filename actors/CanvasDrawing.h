// Canvas drawing: the pen walk, the clipped line and its stepping, shared by
// the canvas operations of actors. Everything writes pixel words straight
// into a 32-bit canvas bitmap; nothing is blended, so the pen's alpha byte
// lands in the bitmap as it is.
//
// The pen point is a staircase that grows down and to the right with the
// pen size (not a square): rings 1 to 5 around the start pixel, each ring
// k one column further right and k rows further down. A walk ends at the
// first position outside its allowed area; what it wrote before stays.
#ifndef TVK_ACTORS_CANVASDRAWING_H
#define TVK_ACTORS_CANVASDRAWING_H

#include <cstdint>

class KrDrawTarget;

// A clip rectangle: columns xmin <= x < xmax and rows ymin <= y < ymax are
// drawable (the clipping step itself lets ends reach xmax and ymax).
struct CanvasClip {
  int xmin, ymin, xmax, ymax;
};

// Writes one pixel word (alpha << 24 | red << 16 | green << 8 | blue).
typedef void (*CanvasPixelWriter)(void* context, int x, int y, uint32_t word);

// The pen point of a size at (x, y) inside area: calls write for each
// pixel in walk order; nothing when the start lies outside. Returns the
// number of pixels written.
int WalkPenPoint(int x, int y, int penSize, const CanvasClip& area,
                 CanvasPixelWriter write, void* context, uint32_t word);

// The pen point through the draw target's pixel writer.
void PlotPen(KrDrawTarget* target, int x, int y, uint32_t word,
             const CanvasClip& clip, int penSize);

// Cohen-Sutherland clipping of the segment to clip; false when nothing of
// it lies inside. The intersections are computed wide, so any int
// coordinates are safe.
bool ClipLine(int* x1, int* y1, int* x2, int* y2, const CanvasClip& clip);

// Clips the segment and draws it with DrawPenLine.
void DrawCanvasLine(KrDrawTarget* target, const CanvasClip& clip, int x1, int y1,
                    int x2, int y2, uint32_t word, int penSize);

// Bresenham steps from (x1, y1) to (x2, y2), a pen point at every step.
void DrawPenLine(KrDrawTarget* target, const CanvasClip& clip, int x1, int y1,
                 int x2, int y2, uint32_t word, int penSize);

// The pen alpha of a transparency (clamped to 0..1): 255 opaque, 0 clear.
uint8_t CanvasAlphaOf(double transparency);
// A colour channel clamped to 0..255.
uint8_t CanvasChannelOf(int value);

#endif
