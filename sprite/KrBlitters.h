// The row blitters behind KrDrawTarget: one family of functions, one per
// target depth (16, 24, 32 bits and the 32-bit memory target), colour
// transform kind (simple, colour, alpha, both) and source alpha, plus a
// stepped copy per depth. The draw target installs a set by depth; drawing
// code reaches them only through KrDrawTarget::GetBlitter.
#ifndef TVK_SPRITE_KRBLITTERS_H
#define TVK_SPRITE_KRBLITTERS_H

#include "sprite/KrDrawTarget.h"

// The functions of one set, in table order.
struct KrBlitterSet {
  KrBlitter blitters[KrDrawTarget::kBlitterCount];
  KrSteppedBlitter steppedCopy;
};

// The screen set for 2, 3 or 4 bytes per pixel; redGreenBlueShifts16_8_0
// picks the whole-word copy for 32-bit targets laid out red 16, green 8,
// blue 0. Null for any other depth.
const KrBlitterSet* KrScreenBlitterSet(int bytesPerPixel,
                                       bool redGreenBlueShifts16_8_0);

// The set for memory targets (bytes blue, green, red, alpha; alpha written).
const KrBlitterSet* KrMemoryBlitterSet();

#endif
