// File and memory streams: positions, bounded reads and writes, growth,
// character operations, and the SDL adapter.
#include "foundation/tvkRWops.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "foundation/MemoryPolicy.h"
#include "foundation/SdlRWopsAdapter.h"
#include "foundation/StreamRead.h"
#include "tests/fixture/ByteWriter.h"

using fixture::Bytes;

namespace {

int64_t MemSize(tvkRWops* stream) { return stream->kind.mem.stop - stream->kind.mem.base; }

TEST(MemoryStream, GrowableStreamStartsAtFourBytesAndGrowsExactly) {
  tvkRWops* stream = tvkRWFromMem(nullptr, 0);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->memoryMarker, 1u);
  EXPECT_EQ(MemSize(stream), 4);
  const char text[] = "0123456789";
  EXPECT_EQ(tvkRWwrite(stream, text, 1, 10), 10);
  EXPECT_EQ(MemSize(stream), 10);
  EXPECT_EQ(tvkRWseek(stream, 50, SEEK_SET), 50);
  EXPECT_EQ(MemSize(stream), 50);
  EXPECT_EQ(tvkRWseek(stream, 0, SEEK_SET), 0);
  char back[10];
  EXPECT_EQ(tvkRWread(stream, back, 1, 10), 10);
  EXPECT_EQ(memcmp(back, text, 10), 0);
  int size = 0;
  unsigned char* buffer = TakeMemStreamBuffer(stream, &size);
  EXPECT_EQ(size, 50);
  EXPECT_EQ(tvkRWclose(stream), 0);
  MemFree(buffer);
}

TEST(MemoryStream, FixedStreamReadsAndWritesOnlyWholeItemsThatFit) {
  unsigned char buffer[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  tvkRWops* stream = tvkRWFromMem(buffer, sizeof buffer);
  uint32_t items[10] = {};
  EXPECT_EQ(tvkRWread(stream, items, 4, 10), 2);
  EXPECT_EQ(tvkRWtell(stream), 8);
  EXPECT_EQ(tvkRWgetc(stream), 9);
  EXPECT_EQ(tvkRWgetc(stream), -1);
  EXPECT_EQ(tvkRWputc(stream, 'x'), -1);  // a fixed stream does not grow
  tvkRWseek(stream, 0, SEEK_SET);
  const uint32_t words[3] = {0, 0, 0};
  EXPECT_EQ(tvkRWwrite(stream, words, 4, 3), 2);
  EXPECT_EQ(buffer[8], 9);
  EXPECT_EQ(tvkRWseek(stream, 100, SEEK_CUR), 9);  // stops at the end
  EXPECT_EQ(tvkRWseek(stream, -100, SEEK_END), 0);  // and at the start
  EXPECT_EQ(tvkRWseek(stream, 0, 42), -1);
  EXPECT_STREQ(SDL_GetError(), "Unknown value for 'whence'");
  tvkRWclose(stream);
}

TEST(MemoryStream, PutcGrowsAGrowableStreamOneByteAtATime) {
  tvkRWops* stream = tvkRWFromMem(nullptr, 0);
  tvkRWseek(stream, 0, SEEK_END);
  EXPECT_EQ(tvkRWputc(stream, 0x141), 0x141);  // stores the low 8 bits
  EXPECT_EQ(MemSize(stream), 5);
  EXPECT_EQ(stream->kind.mem.base[4], 0x41);
  MemFree(TakeMemStreamBuffer(stream, nullptr));
  tvkRWclose(stream);
}

TEST(MemoryStream, ReadOnlyStreamRefusesWrites) {
  const char text[] = "abc";
  tvkRWops* stream = tvkRWFromConstMem(text, 3);
  EXPECT_EQ(stream->memoryMarker, 0u);
  EXPECT_EQ(tvkRWwrite(stream, "x", 1, 1), -1);
  EXPECT_STREQ(SDL_GetError(), "Can't write to read-only memory");
  EXPECT_EQ(tvkRWgetc(stream), -1);  // no character operations
  EXPECT_EQ(tvkRWputc(stream, 'x'), -1);
  EXPECT_EQ(TakeMemStreamBuffer(stream, nullptr), nullptr);
  tvkRWclose(stream);
}

TEST(MemoryStream, NonsenseSizesReadNothing) {
  const char text[] = "abcdef";
  tvkRWops* stream = tvkRWFromConstMem(text, 6);
  char out[8];
  EXPECT_EQ(tvkRWread(stream, out, 0, 5), 0);
  EXPECT_EQ(tvkRWread(stream, out, -1, 5), 0);
  EXPECT_EQ(tvkRWread(stream, out, 1, -5), 0);
  EXPECT_EQ(tvkRWread(stream, out, 0x40000000, 0x40000000), 0);  // size x count wraps 32 bits
  EXPECT_EQ(tvkRWtell(stream), 0);
  tvkRWclose(stream);
}

class FileStreamTest : public ::testing::Test {
 protected:
  void TearDown() override { remove(path_.c_str()); }
  const std::string path_ = fixture::TemporaryPath("file_stream");
};

TEST_F(FileStreamTest, ReadsWritesAndTracksPositions) {
  tvkRWops* out = tvkRWFromFile(path_.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(StreamWriteLE32(out, 0x04030201));
  EXPECT_EQ(tvkRWputc(out, 0xAB), 0xAB);
  EXPECT_EQ(out->expectedPosition, 5);
  tvkRWclose(out);
  EXPECT_EQ(fixture::LoadFile(path_), Bytes({1, 2, 3, 4, 0xAB}));

  tvkRWops* in = tvkRWFromFile(path_.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(StreamReadLE16(in), 0x0201);
  EXPECT_EQ(in->actualPosition, 2);
  EXPECT_EQ(tvkRWgetc(in), 3);
  uint32_t value = 7;
  EXPECT_FALSE(StreamReadLE32(in, &value));  // two bytes left
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(in->actualPosition, 5);  // the partial item moved the file to its end
  EXPECT_EQ(tvkRWseek(in, 1, SEEK_SET), 1);
  EXPECT_EQ(StreamBytesLeft(in), 4);
  EXPECT_EQ(tvkRWtell(in), 1);
  EXPECT_EQ(tvkRWseek(in, -1, SEEK_SET), -1);
  EXPECT_STREQ(SDL_GetError(), "Error seeking in datastream");
  tvkRWclose(in);
}

TEST_F(FileStreamTest, MissingFileReportsItsName) {
  EXPECT_EQ(tvkRWFromFile("/nonexistent/dir/x.bin", "rb"), nullptr);
  EXPECT_STREQ(SDL_GetError(), "Couldn't open /nonexistent/dir/x.bin");
  EXPECT_EQ(tvkRWFromFile(nullptr, "rb"), nullptr);
}

TEST_F(FileStreamTest, SdlAdapterLetsSdlReadThePlayerStream) {
  ASSERT_TRUE(fixture::ByteWriter().LE32(0xCAFEBABE).LE16(0x1234).SaveToFile(path_));
  tvkRWops* stream = tvkRWFromFile(path_.c_str(), "rb");
  SDL_RWops* context = MakeSdlRWops(stream);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(SDL_ReadLE32(context), 0xCAFEBABEu);
  EXPECT_EQ(SDL_RWtell(context), 4);
  EXPECT_EQ(SDL_ReadLE16(context), 0x1234);
  EXPECT_EQ(SDL_RWclose(context), 0);  // closes the player stream too (ASan sees leaks)
  EXPECT_EQ(MakeSdlRWops(nullptr), nullptr);
}

TEST(StreamRead, ShortReadsLeaveNoUndefinedValue) {
  const unsigned char bytes[] = {0x34, 0x12, 0x78};
  tvkRWops* stream = tvkRWFromConstMem(bytes, 3);
  EXPECT_EQ(StreamReadLE16(stream), 0x1234);
  EXPECT_EQ(StreamReadLE32(stream), 0u);
  uint16_t value = 99;
  EXPECT_FALSE(StreamReadLE16(stream, &value));
  EXPECT_EQ(value, 99);
  unsigned char byte = 0;
  EXPECT_TRUE(StreamReadExact(stream, &byte, 1, 1));  // failed reads consumed nothing
  EXPECT_EQ(byte, 0x78);
  EXPECT_FALSE(StreamReadExact(stream, &byte, 1, 1));
  EXPECT_FALSE(StreamReadExact(nullptr, &byte, 1, 1));
  tvkRWclose(stream);
}

}  // namespace
