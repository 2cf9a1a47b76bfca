/*
 * Keeps two singly linked lists inside the memory it hands out: chunks_ runs through the first
 * word of each chunk, freeBlocks_ through the first word of each free block. Alloc takes from the
 * front of the free list and Free pushes onto it.
 */
#include "foundation/FixedBlockPool.h"

#include <cstring>

#include "foundation/MemoryPolicy.h"

namespace {
// Chunk links and free-list links are addresses, so they take a pointer's
// size in this native build.
constexpr unsigned kLinkSize = sizeof(void*);
}  // namespace

FixedBlockPool::FixedBlockPool(unsigned blockSize, int chunkBytes) : chunkBytes_(chunkBytes) {
  if (blockSize < kLinkSize) blockSize = kLinkSize;
  // For example, a 12-byte block with 8-byte links becomes (12 + 7) / 8 * 8 = 16 bytes.
  blockSize_ = (blockSize + kLinkSize - 1) / kLinkSize * kLinkSize;
  // The chunk's first link-sized word is its link, so 256-byte chunks of 16-byte blocks hold (256
  // - 8) / 16 = 15 blocks. A chunkBytes no larger than a link gives 0, and AddChunk then makes
  // nothing.
  blocksPerChunk_ = chunkBytes > static_cast<int>(kLinkSize)
                        ? (static_cast<unsigned>(chunkBytes) - kLinkSize) / blockSize_
                        : 0;
}

FixedBlockPool::~FixedBlockPool() {
  // The older chunk's link is read before the chunk is freed.
  while (chunks_) {
    void* older = LinkAt(chunks_);
    MemFree(chunks_);
    chunks_ = older;
  }
}

void* FixedBlockPool::LinkAt(void* where) {
  void* link;
  // memcpy reads the link without assuming the address is aligned for a pointer.
  std::memcpy(&link, where, sizeof link);
  return link;
}

void FixedBlockPool::SetLinkAt(void* where, void* link) { std::memcpy(where, &link, sizeof link); }

void FixedBlockPool::AddChunk() {
  if (blocksPerChunk_ == 0) return;
  char* chunk = static_cast<char*>(MemAlloc(static_cast<size_t>(chunkBytes_)));
  if (!chunk) return;
  SetLinkAt(chunk, chunks_);
  chunks_ = chunk;
  char* first = chunk + kLinkSize;
  for (unsigned i = 0; i < blocksPerChunk_; ++i) {
    char* block = first + static_cast<size_t>(i) * blockSize_;
    // The last block's link is null, which ends the free list.
    SetLinkAt(block, i + 1 < blocksPerChunk_ ? block + blockSize_ : nullptr);
  }
  freeBlocks_ = first;
}

void* FixedBlockPool::Alloc() {
  if (!freeBlocks_) AddChunk();
  if (!freeBlocks_) return nullptr;
  void* block = freeBlocks_;
  freeBlocks_ = LinkAt(block);
  return block;
}

void FixedBlockPool::Free(void* block) {
  if (!block) return;
  SetLinkAt(block, freeBlocks_);
  freeBlocks_ = block;
}

int FixedBlockPool::ChunkCount() const {
  int count = 0;
  for (void* chunk = chunks_; chunk; chunk = LinkAt(chunk)) ++count;
  return count;
}
