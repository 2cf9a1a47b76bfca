// MadeOrderSet: a set of objects kept in the order they were made, by the
// instance number each carries (GetInstanceNumber: it only grows, and no
// two objects share one). The order is kept as members come and go, so a
// walk over the set costs what it walks and is never sorted again for a
// use; the numbers are the same in every run, the addresses are not.
//
// Each member keeps the number it had when it was added: a member deleted
// meanwhile (whose number can no longer be asked) is still found and removed
// by its address, and an address the heap gave to a newer object is moved
// to that object's number when it is added again.
//
// Main thread only.
#ifndef TVK_ACTORS_MADEORDERSET_H
#define TVK_ACTORS_MADEORDERSET_H

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

template <typename T>
class MadeOrderSet {
 public:
  typedef std::map<uint32_t, T*> Order;
  typedef typename Order::const_iterator const_iterator;

  // Adds a live object under its number; false when it was there already
  // under that number.
  bool Add(T* item) {
    uint32_t number = item->GetInstanceNumber();
    auto held = numbers_.find(item);
    if (held != numbers_.end()) {
      if (held->second == number) return false;
      order_.erase(held->second);
      held->second = number;
    } else {
      numbers_.emplace(item, number);
    }
    // New objects have the highest numbers: most adds land at the end.
    order_.emplace_hint(order_.end(), number, item);
    return true;
  }

  // Removes the member at this address, live or not; false when none.
  bool Remove(T* item) {
    auto held = numbers_.find(item);
    if (held == numbers_.end()) return false;
    order_.erase(held->second);
    numbers_.erase(held);
    return true;
  }

  void Clear() {
    numbers_.clear();
    order_.clear();
  }

  bool Contains(T* item) const { return numbers_.count(item) != 0; }
  // The number the member was added under, or null for a non-member.
  const uint32_t* NumberOf(T* item) const {
    auto held = numbers_.find(item);
    return held == numbers_.end() ? nullptr : &held->second;
  }
  int Count() const { return int(order_.size()); }
  bool Empty() const { return order_.empty(); }
  // The first made member, or null.
  T* First() const { return order_.empty() ? nullptr : order_.begin()->second; }

  // By number, first made first: (number, member) pairs.
  const_iterator begin() const { return order_.begin(); }
  const_iterator end() const { return order_.end(); }

  // The members in order, copied for a walk whose steps may change the set.
  std::vector<T*> InOrder() const {
    std::vector<T*> members;
    members.reserve(order_.size());
    for (const auto& member : order_) members.push_back(member.second);
    return members;
  }

 private:
  std::unordered_map<T*, uint32_t> numbers_;
  Order order_;
};

#endif
