// A map from actor pointers to values in one flat array (open addressing,
// linear probing, at most three quarters full), for the collision pair sets'
// per-actor records. A look-up is a multiply, a shift and a few neighbouring
// slots: the collision step looks up both actors of every pair it tests,
// most of them with no record at all, and a node-based map's division and
// pointer chase per look-up made a sparse step slower than the pairs it
// found.
//
// Values live in the array: any Add or Erase may move them, so a pointer
// from Find or Add is good until the next Add or Erase. The walk order
// depends on the addresses: callers use it only where the order cannot be
// seen. Main thread only, like the actors.
#ifndef TVK_ACTORS_ACTORSLOTMAP_H
#define TVK_ACTORS_ACTORSLOTMAP_H

#include <cstdint>
#include <new>
#include <utility>
#include <vector>


class Actor;

template <typename V>
class ActorSlotMap {
 public:
  ActorSlotMap() = default;
  ActorSlotMap(const ActorSlotMap&) = delete;
  ActorSlotMap& operator=(const ActorSlotMap&) = delete;
  ~ActorSlotMap() { Clear(); }

  int Count() const { return count_ + (nullEntry_ ? 1 : 0); }

  // The actor's value, or null.
  V* Find(const Actor* actor) {
    if (!actor) return nullEntry_;
    if (count_ == 0) return nullptr;
    for (uint32_t i = SlotOf(actor);; i = (i + 1) & (capacity_ - 1)) {
      if (slots_[i].key == actor) return &slots_[i].value;
      if (!slots_[i].key) return nullptr;
    }
  }
  const V* Find(const Actor* actor) const { return const_cast<ActorSlotMap*>(this)->Find(actor); }

  // The actor's value, made with V() when absent; null when no room could
  // be had.
  V* Add(Actor* actor) {
    if (V* found = Find(actor)) return found;
    if (!actor) {
      nullEntry_ = new (std::nothrow) V();
      return nullEntry_;
    }
    if (4u * static_cast<uint32_t>(count_ + 1) > 3u * capacity_ && !Grow()) return nullptr;
    uint32_t i = SlotOf(actor);
    while (slots_[i].key) i = (i + 1) & (capacity_ - 1);
    slots_[i].key = actor;
    slots_[i].value = V();
    ++count_;
    return &slots_[i].value;
  }

  // True when the actor had a value (now dropped).
  bool Erase(const Actor* actor) {
    if (!actor) {
      bool had = nullEntry_ != nullptr;
      delete nullEntry_;
      nullEntry_ = nullptr;
      return had;
    }
    if (count_ == 0) return false;
    uint32_t mask = capacity_ - 1;
    uint32_t hole = SlotOf(actor);
    while (slots_[hole].key != actor) {
      if (!slots_[hole].key) return false;
      hole = (hole + 1) & mask;
    }
    // Backward shift: every later entry of the probe run that may sit in
    // the hole moves into it, so that no look-up stops early at a free slot.
    for (uint32_t next = (hole + 1) & mask; slots_[next].key; next = (next + 1) & mask) {
      uint32_t home = SlotOf(slots_[next].key);
      bool homeInRun = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (homeInRun) continue;
      slots_[hole].key = slots_[next].key;
      slots_[hole].value = std::move(slots_[next].value);
      hole = next;
    }
    slots_[hole].key = nullptr;
    slots_[hole].value = V();
    --count_;
    return true;
  }

  // Keeps the entries whose value keep(actor, value) answers true for (it
  // may change the value), drops the others.
  template <typename Keep>
  void Filter(Keep keep) {
    dropped_.clear();
    ForEach([&](Actor* actor, V& value) {
      if (!keep(actor, value)) dropped_.push_back(actor);
    });
    for (Actor* actor : dropped_) Erase(actor);
    dropped_.clear();
  }

  // Calls visit(actor, value) for each entry. The map must not change
  // during the walk.
  template <typename Visit>
  void ForEach(Visit visit) {
    if (nullEntry_) visit(static_cast<Actor*>(nullptr), *nullEntry_);
    for (uint32_t i = 0; i < capacity_; ++i)
      if (slots_[i].key) visit(slots_[i].key, slots_[i].value);
  }

  void Clear() {
    delete nullEntry_;
    nullEntry_ = nullptr;
    delete[] slots_;
    slots_ = nullptr;
    capacity_ = 0;
    shift_ = 63;
    count_ = 0;
  }

 private:
  struct Slot {
    Actor* key = nullptr;  // null: free
    V value;
  };

  // Fibonacci hashing: the product's top bits depend on every address bit.
  uint32_t SlotOf(const Actor* actor) const {
    uint64_t product = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(actor)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<uint32_t>(product >> shift_);
  }

  bool Grow() {
    uint32_t newCapacity = capacity_ ? capacity_ * 2 : 8;
    if (newCapacity <= capacity_) return false;
    Slot* fresh = new (std::nothrow) Slot[newCapacity];
    if (!fresh) return false;
    Slot* old = slots_;
    uint32_t oldCapacity = capacity_;
    slots_ = fresh;
    capacity_ = newCapacity;
    shift_ = 64;
    for (uint32_t c = newCapacity; c > 1; c >>= 1) --shift_;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
      if (!old[i].key) continue;
      uint32_t j = SlotOf(old[i].key);
      while (slots_[j].key) j = (j + 1) & (capacity_ - 1);
      slots_[j].key = old[i].key;
      slots_[j].value = std::move(old[i].value);
    }
    delete[] old;
    return true;
  }

  Slot* slots_ = nullptr;
  uint32_t capacity_ = 0;  // zero or a power of two
  uint32_t shift_ = 63;    // 64 - log2 of the capacity (unused while it is 0)
  int count_ = 0;          // entries with a non-null actor
  V* nullEntry_ = nullptr;  // the null actor's value, when it has one
  std::vector<Actor*> dropped_;  // Filter's, kept for the next one
};

#endif
