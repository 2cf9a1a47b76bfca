// Keeps a purgeable block locked for the life of a scope, so that a purge
// triggered by an allocation inside the scope cannot free it while it is in
// use. Blocks that did not come from AllocPurgeable are left alone.
#ifndef TVK_FOUNDATION_PURGEABLELOCK_H
#define TVK_FOUNDATION_PURGEABLELOCK_H

#include "foundation/MemoryPolicy.h"

class PurgeableLock {
 public:
  PurgeableLock(void* block, bool purgeable) : block_(purgeable ? block : nullptr) {
    LockPurgeable(block_);
  }
  ~PurgeableLock() { UnlockPurgeable(block_); }
  PurgeableLock(const PurgeableLock&) = delete;
  PurgeableLock& operator=(const PurgeableLock&) = delete;

 private:
  void* block_;
};

#endif
