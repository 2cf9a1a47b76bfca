// Hands out one MemAlloc buffer front to back, with no rounding, and frees it
// whole when destroyed.
#ifndef TVK_FOUNDATION_LINEARPOOL_H
#define TVK_FOUNDATION_LINEARPOOL_H

#include <cstddef>

class LinearPool {
 public:
  explicit LinearPool(int size);
  ~LinearPool();
  LinearPool(const LinearPool&) = delete;
  LinearPool& operator=(const LinearPool&) = delete;

  // The next n bytes, or null when they do not fit; a request that does not
  // fit exhausts the pool.
  void* Alloc(unsigned n);

  char* Base() const { return base_; }
  size_t Remaining() const { return static_cast<size_t>(end_ - next_); }

 private:
  char* base_;
  char* next_;
  char* end_;
};

#endif
