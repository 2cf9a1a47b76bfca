// KrPixelReader: reads and plots single pixels of a draw target's surface,
// for the places that work pixel by pixel (building run-length frames from a
// surface, the script canvas pen).
#ifndef TVK_SPRITE_KRPIXELREADER_H
#define TVK_SPRITE_KRPIXELREADER_H

#include <SDL/SDL.h>

#include "sprite/KrColor.h"

class KrDrawTarget;

class KrPixelReader {
 public:
  explicit KrPixelReader(const KrDrawTarget* target);
  explicit KrPixelReader(SDL_Surface* surface) : surface(surface) {}

  // Maps colour to the surface's format and stores it at (x, y) without
  // blending. No bounds check: callers clip. On an OpenGL surface the point
  // goes through the platform's drawing hooks instead.
  void PutPixel(int x, int y, const KrColor& color) const;

  // The colour at (x, y); alpha 255 when the format has none.
  KrColor GetPixel(int x, int y) const;

  // Consecutive pixels with alpha 0 from (x, y) rightward, up to xLast.
  int CountTransparentInRow(int x, int xLast, int y) const;
  // Consecutive pixels with alpha 0 from (x, y) downward, up to yLast.
  int CountTransparentInColumn(int y, int yLast, int x) const;

 private:
  SDL_Surface* surface;
};

#endif
