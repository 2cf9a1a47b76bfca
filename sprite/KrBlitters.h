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

// The screen set for the target's depth (2, 3 or 4 bytes per pixel) and
// channel layout, read from its format fields: 32-bit targets laid out red
// 16, green 8, blue 0 get the whole-word copy; that layout with full 8-bit
// channels, and 16-bit 5-6-5, get sets with the packing fixed at compile
// time. Null for any other depth.
const KrBlitterSet* KrScreenBlitterSet(const KrDrawTarget& target);

// The same choice, with or without the sets that need SSSE3 (which
// KrScreenBlitterSet takes when the processor has it); lets the baseline
// sets be checked on any machine.
const KrBlitterSet* KrScreenBlitterSetFor(const KrDrawTarget& target,
                                          bool useSsse3);

// The set for memory targets (bytes blue, green, red, alpha; alpha written).
const KrBlitterSet* KrMemoryBlitterSet();

#endif
