// A set of actor pointers in one flat array (open addressing, linear
// probing, at most three quarters full). The collision pair sets keep one per actor:
// a look-up reads a few neighbouring slots of that actor's array, where a
// map of pairs reads a node somewhere in a heap of every pair in the game;
// among hundreds of overlapping clones that heap outgrows the caches, and
// the cost of each collision event grew with the number of clones.
//
// The iteration order (slot order) depends on the addresses: callers use it
// only where the order cannot be seen (removing pairs without events).
// Main thread only, like the actors.
#ifndef TVK_ACTORS_ACTORPOINTERSET_H
#define TVK_ACTORS_ACTORPOINTERSET_H

#include <cstdint>

class Actor;

class ActorPointerSet {
 public:
  ActorPointerSet() = default;
  ActorPointerSet(const ActorPointerSet&) = delete;
  ActorPointerSet& operator=(const ActorPointerSet&) = delete;
  ActorPointerSet(ActorPointerSet&& other) noexcept;
  ActorPointerSet& operator=(ActorPointerSet&& other) noexcept;
  ~ActorPointerSet() { Release(); }

  bool Contains(const Actor* actor) const;
  // True when the actor was not there and is now; false when it was there
  // already, or when no larger array could be had (the set is unchanged).
  bool Insert(Actor* actor);
  // True when the actor was there.
  bool Erase(const Actor* actor);
  // Empties the set and keeps its array for the next use, unless the array
  // is much larger than what it held (a set that held many actors once and
  // few now gives the room back).
  void Clear();
  // Empties the set and frees its array.
  void Release();

  int Count() const { return count_ + (holdsNull_ ? 1 : 0); }
  bool Empty() const { return Count() == 0; }

  // Calls visit(actor) for each actor held. The set must not change during
  // the walk.
  template <typename Visit>
  void ForEach(Visit visit) const {
    if (holdsNull_) visit(static_cast<Actor*>(nullptr));
    for (uint32_t i = 0; i < capacity_; ++i)
      if (slots_[i]) visit(slots_[i]);
  }

 private:
  uint32_t SlotOf(const Actor* actor) const;
  bool Grow();

  // Null marks a free slot; a null actor is held by holdsNull_.
  Actor** slots_ = nullptr;
  uint32_t capacity_ = 0;  // zero or a power of two
  uint32_t shift_ = 63;    // 64 - log2 of the capacity (unused while it is 0)
  int count_ = 0;          // non-null actors held
  bool holdsNull_ = false;
};

#endif
