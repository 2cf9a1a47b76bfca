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

// Instruction sets the blitters may use beyond the x86-64 baseline, in
// order: a level includes those below it.
enum KrSimdLevel { kSimdBaseline, kSimdSsse3, kSimdAvx512 };

// The highest level this processor (and system) runs; found once.
KrSimdLevel KrBestSimdLevel();

// The same choice at a given level (capped at KrBestSimdLevel, which
// KrScreenBlitterSet takes); lets the sets of every level below the
// processor's be checked on it.
const KrBlitterSet* KrScreenBlitterSetFor(const KrDrawTarget& target,
                                          KrSimdLevel level);

// The set for memory targets (bytes blue, green, red, alpha; alpha written),
// at the best level or a given one.
const KrBlitterSet* KrMemoryBlitterSet();
const KrBlitterSet* KrMemoryBlitterSetFor(KrSimdLevel level);

// The level of blitter when it is the SSSE3 or AVX-512 simple member for
// 32-bit targets with full 8-bit channels at red 16, green 8, blue 0, which
// writes opaque 3-byte rows as the plain expansion 0x00RRGGBB; -1 for any
// other function. Drawing code with many short runs may then do that
// expansion itself at that level, saving a call per run.
int KrThreeByteExpansionLevel(KrBlitter blitter);

#endif
