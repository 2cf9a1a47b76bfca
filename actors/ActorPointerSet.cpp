#include "actors/ActorPointerSet.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr uint32_t kFirstCapacity = 8;
// A cleared array larger than this many slots per actor it held is freed.
constexpr uint32_t kSparseSlotsPerActor = 16;

uint32_t Log2(uint32_t powerOfTwo) {
  uint32_t bits = 0;
  while (powerOfTwo > 1) {
    powerOfTwo >>= 1;
    ++bits;
  }
  return bits;
}

}  // namespace

ActorPointerSet::ActorPointerSet(ActorPointerSet&& other) noexcept { *this = std::move(other); }

ActorPointerSet& ActorPointerSet::operator=(ActorPointerSet&& other) noexcept {
  if (this == &other) return *this;
  Release();
  std::swap(slots_, other.slots_);
  std::swap(capacity_, other.capacity_);
  std::swap(shift_, other.shift_);
  std::swap(count_, other.count_);
  std::swap(holdsNull_, other.holdsNull_);
  return *this;
}

// Fibonacci hashing: the product's top bits depend on every address bit, so
// actors allocated a fixed stride apart spread over the whole array.
uint32_t ActorPointerSet::SlotOf(const Actor* actor) const {
  uint64_t product = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(actor)) * 0x9E3779B97F4A7C15ULL;
  return static_cast<uint32_t>(product >> shift_);
}

bool ActorPointerSet::Contains(const Actor* actor) const {
  if (!actor) return holdsNull_;
  if (count_ == 0) return false;
  for (uint32_t i = SlotOf(actor);; i = (i + 1) & (capacity_ - 1)) {
    if (slots_[i] == actor) return true;
    if (!slots_[i]) return false;
  }
}

bool ActorPointerSet::Insert(Actor* actor) {
  if (!actor) {
    if (holdsNull_) return false;
    holdsNull_ = true;
    return true;
  }
  if (Contains(actor)) return false;
  // At most three quarters full, so probes stay short and a free slot
  // always ends them.
  if (4u * static_cast<uint32_t>(count_ + 1) > 3u * capacity_ && !Grow()) return false;
  uint32_t i = SlotOf(actor);
  while (slots_[i]) i = (i + 1) & (capacity_ - 1);
  slots_[i] = actor;
  ++count_;
  return true;
}

bool ActorPointerSet::Erase(const Actor* actor) {
  if (!actor) {
    bool was = holdsNull_;
    holdsNull_ = false;
    return was;
  }
  if (count_ == 0) return false;
  uint32_t mask = capacity_ - 1;
  uint32_t hole = SlotOf(actor);
  while (slots_[hole] != actor) {
    if (!slots_[hole]) return false;
    hole = (hole + 1) & mask;
  }
  // Backward shift: every later actor of the probe run that may sit in the
  // hole moves into it, so that no look-up stops early at a free slot.
  for (uint32_t next = (hole + 1) & mask; slots_[next]; next = (next + 1) & mask) {
    uint32_t home = SlotOf(slots_[next]);
    // The actor at next may move back when its home is not within (hole, next].
    bool homeInRun = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (homeInRun) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = nullptr;
  --count_;
  return true;
}

void ActorPointerSet::Clear() {
  holdsNull_ = false;
  if (!slots_) return;
  if (capacity_ > kFirstCapacity && capacity_ > kSparseSlotsPerActor * static_cast<uint32_t>(count_)) {
    Release();
    return;
  }
  std::memset(slots_, 0, sizeof(Actor*) * capacity_);
  count_ = 0;
}

void ActorPointerSet::Release() {
  delete[] slots_;
  slots_ = nullptr;
  capacity_ = 0;
  shift_ = 63;
  count_ = 0;
  holdsNull_ = false;
}

bool ActorPointerSet::Grow() {
  uint32_t newCapacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
  if (newCapacity <= capacity_) return false;
  Actor** fresh = new (std::nothrow) Actor*[newCapacity]();
  if (!fresh) return false;
  Actor** old = slots_;
  uint32_t oldCapacity = capacity_;
  slots_ = fresh;
  capacity_ = newCapacity;
  shift_ = 64 - Log2(newCapacity);
  for (uint32_t i = 0; i < oldCapacity; ++i) {
    if (!old[i]) continue;
    uint32_t j = SlotOf(old[i]);
    while (slots_[j]) j = (j + 1) & (capacity_ - 1);
    slots_[j] = old[i];
  }
  delete[] old;
  return true;
}
