// FixedBlockPool and LinearPool over MemAlloc memory. Blocks and links hold
// addresses, so the block size is at least a pointer's size here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "foundation/FixedBlockPool.h"
#include "foundation/LinearPool.h"

namespace {
constexpr unsigned kPtr = sizeof(void*);
}  // namespace

TEST(FixedBlockPoolTest, BlockSizeIsRaisedAndRounded) {
  struct Case {
    unsigned asked;
    int chunkBytes;
    unsigned blockSize;
  };
  const Case cases[] = {{0, 100, kPtr}, {3, 100, kPtr}, {kPtr, 100, kPtr}, {kPtr + 1, 100, 2 * kPtr}, {20, 100, 24}};
  for (const Case& c : cases) {
    FixedBlockPool pool(c.asked, c.chunkBytes);
    EXPECT_EQ(pool.BlockSize(), c.blockSize) << c.asked;
    EXPECT_EQ(pool.BlocksPerChunk(), (c.chunkBytes - kPtr) / c.blockSize) << c.asked;
  }
}

TEST(FixedBlockPoolTest, ChunkFullOfBlocksThenASecondChunk) {
  FixedBlockPool pool(3, 100);  // (100 - 8) / 8 = 11 blocks per chunk
  const unsigned perChunk = (100 - kPtr) / kPtr;
  ASSERT_EQ(pool.BlocksPerChunk(), perChunk);
  std::set<uintptr_t> seen;
  for (unsigned i = 0; i < perChunk; ++i) {
    char* block = static_cast<char*>(pool.Alloc());
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, pool.BlockSize());  // the whole block is usable
    EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(block)).second);
  }
  EXPECT_EQ(pool.ChunkCount(), 1);
  // Blocks of one chunk are blockSize apart and do not overlap.
  EXPECT_EQ(*seen.rbegin() - *seen.begin(), (perChunk - 1) * pool.BlockSize());
  ASSERT_NE(pool.Alloc(), nullptr);
  EXPECT_EQ(pool.ChunkCount(), 2);
}

TEST(FixedBlockPoolTest, FreedBlockIsReturnedNext) {
  FixedBlockPool pool(16, 256);
  void* a = pool.Alloc();
  void* b = pool.Alloc();
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
  pool.Free(b);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.Alloc(), b);
  pool.Free(nullptr);
  EXPECT_NE(pool.Alloc(), nullptr);
}

TEST(FixedBlockPoolTest, ChunkTooSmallForOneBlockGivesNull) {
  FixedBlockPool pool(64, 32);
  EXPECT_EQ(pool.BlocksPerChunk(), 0u);
  EXPECT_EQ(pool.Alloc(), nullptr);
  EXPECT_EQ(pool.ChunkCount(), 0);
  FixedBlockPool negative(8, -5);
  EXPECT_EQ(negative.Alloc(), nullptr);
}

TEST(LinearPoolTest, HandsOutFrontToBackAndExhausts) {
  LinearPool pool(100);
  char* base = pool.Base();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(pool.Alloc(60), base);
  EXPECT_EQ(pool.Alloc(60), nullptr);  // does not fit: the pool is exhausted
  EXPECT_EQ(pool.Alloc(10), nullptr);
}

TEST(LinearPoolTest, ExactFitThenNothing) {
  LinearPool pool(100);
  char* base = pool.Base();
  EXPECT_EQ(pool.Alloc(30), base);
  EXPECT_EQ(pool.Alloc(3), base + 30);  // no rounding
  EXPECT_EQ(pool.Alloc(67), base + 33);
  EXPECT_EQ(pool.Remaining(), 0u);
  EXPECT_EQ(pool.Alloc(1), nullptr);
  std::memset(base, 0, 100);  // every byte handed out is inside the buffer
}

TEST(LinearPoolTest, HugeRequestDoesNotWrapTheCursor) {
  LinearPool pool(16);
  EXPECT_EQ(pool.Alloc(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(pool.Alloc(1), nullptr);
}
