// Allocator of equal-sized blocks carved from chunks taken with MemAlloc. A
// chunk starts with a link to the chunk made before it; a free block holds
// the address of the next free block. Memory goes back to MemFree only when
// the pool is destroyed.
#ifndef TVK_FOUNDATION_FIXEDBLOCKPOOL_H
#define TVK_FOUNDATION_FIXEDBLOCKPOOL_H

#include <cstddef>

class FixedBlockPool {
 public:
  // Block sizes are raised to hold a pointer and rounded up to a multiple of
  // its size; every chunk is chunkBytes long.
  FixedBlockPool(unsigned blockSize, int chunkBytes);
  ~FixedBlockPool();
  FixedBlockPool(const FixedBlockPool&) = delete;
  FixedBlockPool& operator=(const FixedBlockPool&) = delete;

  // A free block, making a new chunk when none is left; null when no chunk
  // can be made (the chunk holds no block, or the allocation failed).
  void* Alloc();
  // Gives a block back; it is the next one Alloc returns. Nothing for null.
  void Free(void* block);
  // Makes a chunk and makes its blocks the free list.
  void AddChunk();

  unsigned BlockSize() const { return blockSize_; }
  unsigned BlocksPerChunk() const { return blocksPerChunk_; }
  int ChunkCount() const;

 private:
  static void* LinkAt(void* where);
  static void SetLinkAt(void* where, void* link);

  unsigned blockSize_;
  int chunkBytes_;
  unsigned blocksPerChunk_;
  void* chunks_ = nullptr;      // newest chunk
  void* freeBlocks_ = nullptr;  // first free block
};

#endif
