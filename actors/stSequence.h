// stSequence: the animation table shared by every actor of one name: its
// sequences by name, the same sequences in the order they were added (the
// first two of a loaded actor are its built-in "icon" and "text"
// animations), and the number of actors that use the table.
#ifndef TVK_ACTORS_STSEQUENCE_H
#define TVK_ACTORS_STSEQUENCE_H

#include "foundation/GlMap.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

class Sequence;

struct stSequence {
  // A name has a handful of animations, and the table is only looked up by
  // name (never walked in an order anyone sees): the smallest bucket count
  // serves it; 137 buckets cost a kilobyte per actor name.
  stSequence() : actorCount(0), byName(0, 60) {}
  stSequence(const stSequence& other) = default;
  stSequence& operator=(const stSequence& other) {
    if (this != &other) {
      actorCount = other.actorCount;
      byName = other.byName;
      inOrder = other.inOrder;
    }
    return *this;
  }

  int actorCount;
  GlMap<tvkString, Sequence*, GlStringHash> byName;
  GlSList<Sequence*> inOrder;
};

#endif
