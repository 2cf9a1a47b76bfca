#include "foundation/LinearPool.h"

#include "foundation/MemoryPolicy.h"

LinearPool::LinearPool(int size) {
  size_t bytes = size > 0 ? static_cast<size_t>(size) : 0;
  base_ = static_cast<char*>(MemAlloc(bytes));
  next_ = base_;
  // A failed allocation leaves an empty pool.
  end_ = base_ ? base_ + bytes : base_;
}

LinearPool::~LinearPool() { MemFree(base_); }

void* LinearPool::Alloc(unsigned n) {
  if (next_ >= end_) return nullptr;
  if (n > static_cast<size_t>(end_ - next_)) {
    // The cursor passes the end: the pool is exhausted from now on.
    next_ = end_;
    return nullptr;
  }
  char* block = next_;
  next_ += n;
  return block;
}
