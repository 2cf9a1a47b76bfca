// Growable array whose capacity follows the count in powers of two. Items are
// stored by value in one array allocation (every slot a constructed object)
// and copied in and out by assignment; an array of pointers never deletes
// what it points to. Not thread-safe.
#ifndef TVK_FOUNDATION_GLGROWARRAY_H
#define TVK_FOUNDATION_GLGROWARRAY_H

#include <climits>

template <typename T>
class GlGrowArray {
 public:
  GlGrowArray() = default;
  ~GlGrowArray() { delete[] items_; }

  // A copy takes the source's capacity as well as its items.
  GlGrowArray(const GlGrowArray& other) { CopyFrom(other); }
  GlGrowArray& operator=(const GlGrowArray& other) {
    if (this != &other) {
      Clear();
      CopyFrom(other);
    }
    return *this;
  }

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  bool Empty() const { return count_ == 0; }
  // The item storage (null when the capacity is 0).
  T* Items() { return items_; }
  const T* Items() const { return items_; }
  // Unchecked access; the caller keeps 0 <= index < Count().
  T& operator[](int index) { return items_[index]; }
  const T& operator[](int index) const { return items_[index]; }
  T& Item(int index) { return items_[index]; }
  const T& Item(int index) const { return items_[index]; }

  // Sets the count, reallocating to the power of two >= n unless n equals
  // the capacity. Slots between the old and the new count keep what they
  // hold until the caller stores into them.
  void SetCount(int n) {
    if (n < 0 || n == count_) return;
    if (n != capacity_) ResizeToPowerOfTwo(n);
    count_ = n;
  }

  // Appends, growing when full; returns the index of the new item.
  int PushBack(const T& item) {
    if (count_ + 1 > capacity_) {
      if (InStorage(item)) {
        T copy = item;  // the growth releases the storage item lives in
        return PushBack(copy);
      }
      ResizeToPowerOfTwo(count_ + 1);
    }
    items_[count_] = item;
    return count_++;
  }

  // Inserts at index (clamped to 0 .. count), shifting later items up.
  void Insert(const T& item, int index) {
    if (InStorage(item)) {
      T copy = item;  // the shift or the growth would change or free it
      Insert(copy, index);
      return;
    }
    if (index > count_) index = count_;
    if (index < 0) index = 0;
    if (count_ + 1 > capacity_) ResizeToPowerOfTwo(count_ + 1);
    for (int i = count_; i > index; --i) items_[i] = items_[i - 1];
    items_[index] = item;
    ++count_;
  }

  // Stores item at index when 0 <= index < count; otherwise nothing.
  void SetItem(int index, const T& item) {
    if (items_ && index >= 0 && index < count_) items_[index] = item;
  }

  // Removes the item at index, shifting later items down; the capacity stays.
  void RemoveAt(int index) {
    if (index < 0 || index >= count_) return;
    for (int i = index; i + 1 < count_; ++i) items_[i] = items_[i + 1];
    --count_;
  }

  // Removes the first equal item; false when there is none.
  bool Remove(const T& item) {
    int index = Find(item);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
  }

  // Index of the first equal item, -1 when there is none.
  int Find(const T& item) const {
    for (int i = 0; i < count_; ++i) {
      if (items_[i] == item) return i;
    }
    return -1;
  }

  // Releases the storage: count and capacity 0.
  void Clear() {
    delete[] items_;
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
  }

  // Reallocates to exactly capacity slots (nothing for capacity <= 0 or the
  // current capacity); items past the new capacity are dropped.
  void Resize(int capacity) {
    if (capacity <= 0 || capacity == capacity_) return;
    T* fresh = new T[capacity];
    int kept = count_ < capacity ? count_ : capacity;
    for (int i = 0; i < kept; ++i) fresh[i] = items_[i];
    delete[] items_;
    items_ = fresh;
    count_ = kept;
    capacity_ = capacity;
  }

  // Resize to the smallest power of two >= n (1 for n <= 1).
  void ResizeToPowerOfTwo(int n) {
    long long p = 1;
    while (p < n) p *= 2;
    Resize(p > INT_MAX ? n : static_cast<int>(p));
  }

 private:
  bool InStorage(const T& item) const {
    return items_ && &item >= items_ && &item < items_ + capacity_;
  }

  void CopyFrom(const GlGrowArray& other) {
    if (other.capacity_ == 0) return;
    items_ = new T[other.capacity_];
    capacity_ = other.capacity_;
    for (int i = 0; i < other.count_; ++i) items_[i] = other.items_[i];
    count_ = other.count_;
  }

  int count_ = 0;
  int capacity_ = 0;
  T* items_ = nullptr;
};

#endif
