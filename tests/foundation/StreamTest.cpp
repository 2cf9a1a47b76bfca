// File and memory streams: positions, bounded reads and writes, growth,
// character operations, and the SDL adapter.
#include "foundation/tvkRWops.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/EmbeddedFiles.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/SdlRWopsAdapter.h"
#include "foundation/StreamRead.h"
#include "tests/fixture/ByteWriter.h"

using fixture::Bytes;

namespace {

// Capacity of a memory stream: the distance from its buffer start to its stop, not the write
// position.
int64_t MemSize(tvkRWops* stream) { return stream->kind.mem.stop - stream->kind.mem.base; }

TEST(MemoryStream, GrowableStreamStartsAtFourBytesAndGrowsExactly) {
  // A null buffer of size zero makes a growable stream; memoryMarker reads 1 for it here and 0 for
  // a read-only stream in a later test.
  tvkRWops* stream = tvkRWFromMem(nullptr, 0);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->memoryMarker, 1u);
  EXPECT_EQ(MemSize(stream), 4);
  const char text[] = "0123456789";
  // Writing 10 bytes grows the 4-byte buffer to exactly 10, with no spare room.
  EXPECT_EQ(tvkRWwrite(stream, text, 1, 10), 10);
  EXPECT_EQ(MemSize(stream), 10);
  // Seeking past the end of a growable stream also grows it, to 50 here, so TakeMemStreamBuffer
  // later reports 50, not 10.
  EXPECT_EQ(tvkRWseek(stream, 50, SEEK_SET), 50);
  EXPECT_EQ(MemSize(stream), 50);
  EXPECT_EQ(tvkRWseek(stream, 0, SEEK_SET), 0);
  char back[10];
  EXPECT_EQ(tvkRWread(stream, back, 1, 10), 10);
  EXPECT_EQ(memcmp(back, text, 10), 0);
  int size = 0;
  // The buffer is handed to the caller, who frees it with MemFree after the stream is closed.
  unsigned char* buffer = TakeMemStreamBuffer(stream, &size);
  EXPECT_EQ(size, 50);
  EXPECT_EQ(tvkRWclose(stream), 0);
  MemFree(buffer);
}

TEST(MemoryStream, FixedStreamReadsAndWritesOnlyWholeItemsThatFit) {
  unsigned char buffer[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  tvkRWops* stream = tvkRWFromMem(buffer, sizeof buffer);
  uint32_t items[10] = {};
  // With 9 bytes, only two whole 4-byte items fit; the read returns 2 and stops at 8, leaving the
  // last byte for getc.
  EXPECT_EQ(tvkRWread(stream, items, 4, 10), 2);
  EXPECT_EQ(tvkRWtell(stream), 8);
  EXPECT_EQ(tvkRWgetc(stream), 9);
  // At the end getc gives -1.
  EXPECT_EQ(tvkRWgetc(stream), -1);
  EXPECT_EQ(tvkRWputc(stream, 'x'), -1);  // a fixed stream does not grow
  tvkRWseek(stream, 0, SEEK_SET);
  const uint32_t words[3] = {0, 0, 0};
  // Writes are also cut to whole items: two words go in and the ninth byte keeps its 9.
  EXPECT_EQ(tvkRWwrite(stream, words, 4, 3), 2);
  EXPECT_EQ(buffer[8], 9);
  EXPECT_EQ(tvkRWseek(stream, 100, SEEK_CUR), 9);  // stops at the end
  EXPECT_EQ(tvkRWseek(stream, -100, SEEK_END), 0);  // and at the start
  // A whence that is none of SEEK_SET, SEEK_CUR or SEEK_END fails with -1 and sets the SDL error
  // text.
  EXPECT_EQ(tvkRWseek(stream, 0, 42), -1);
  EXPECT_STREQ(SDL_GetError(), "Unknown value for 'whence'");
  tvkRWclose(stream);
}

TEST(MemoryStream, PutcGrowsAGrowableStreamOneByteAtATime) {
  tvkRWops* stream = tvkRWFromMem(nullptr, 0);
  // A fresh growable stream holds 4 bytes, so this puts the position at 4 and the putc below grows
  // the buffer to 5.
  tvkRWseek(stream, 0, SEEK_END);
  // putc returns the value it was given, 0x141, though only 0x41 is stored.
  EXPECT_EQ(tvkRWputc(stream, 0x141), 0x141);  // stores the low 8 bits
  EXPECT_EQ(MemSize(stream), 5);
  EXPECT_EQ(stream->kind.mem.base[4], 0x41);
  MemFree(TakeMemStreamBuffer(stream, nullptr));
  tvkRWclose(stream);
}

TEST(MemoryStream, ReadOnlyStreamRefusesWrites) {
  const char text[] = "abc";
  tvkRWops* stream = tvkRWFromConstMem(text, 3);
  // A read-only stream has marker 0, refuses writes with an SDL error, has no character operations
  // and gives no buffer to take.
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
  // Zero or negative sizes and counts, and a size times count that wraps, all read nothing and
  // leave the position at 0.
  EXPECT_EQ(tvkRWread(stream, out, 0, 5), 0);
  EXPECT_EQ(tvkRWread(stream, out, -1, 5), 0);
  EXPECT_EQ(tvkRWread(stream, out, 1, -5), 0);
  EXPECT_EQ(tvkRWread(stream, out, 0x40000000, 0x40000000), 0);  // size x count wraps 32 bits
  EXPECT_EQ(tvkRWtell(stream), 0);
  tvkRWclose(stream);
}

// Each test works on the file at path_, which TearDown deletes.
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
  // expectedPosition counts the bytes written: four from the LE32 and one from putc.
  EXPECT_EQ(out->expectedPosition, 5);
  tvkRWclose(out);
  EXPECT_EQ(fixture::LoadFile(path_), Bytes({1, 2, 3, 4, 0xAB}));

  tvkRWops* in = tvkRWFromFile(path_.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // actualPosition follows the underlying file: two bytes read, so two bytes moved.
  EXPECT_EQ(StreamReadLE16(in), 0x0201);
  EXPECT_EQ(in->actualPosition, 2);
  EXPECT_EQ(tvkRWgetc(in), 3);
  // The sentinel 7 shows that a failed read writes nothing to its output.
  uint32_t value = 7;
  EXPECT_FALSE(StreamReadLE32(in, &value));  // two bytes left
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(in->actualPosition, 5);  // the partial item moved the file to its end
  EXPECT_EQ(tvkRWseek(in, 1, SEEK_SET), 1);
  // After seeking to 1, four of the five bytes are left.
  EXPECT_EQ(StreamBytesLeft(in), 4);
  EXPECT_EQ(tvkRWtell(in), 1);
  // A negative absolute seek fails with -1 and the SDL error text.
  EXPECT_EQ(tvkRWseek(in, -1, SEEK_SET), -1);
  EXPECT_STREQ(SDL_GetError(), "Error seeking in datastream");
  tvkRWclose(in);
}

TEST_F(FileStreamTest, MissingFileReportsItsName) {
  // A failed open sets the SDL error to name the path; a null path also gives nullptr.
  EXPECT_EQ(tvkRWFromFile("/nonexistent/dir/x.bin", "rb"), nullptr);
  EXPECT_STREQ(SDL_GetError(), "Couldn't open /nonexistent/dir/x.bin");
  EXPECT_EQ(tvkRWFromFile(nullptr, "rb"), nullptr);
}

TEST_F(FileStreamTest, SdlAdapterLetsSdlReadThePlayerStream) {
  ASSERT_TRUE(fixture::ByteWriter().LE32(0xCAFEBABE).LE16(0x1234).SaveToFile(path_));
  tvkRWops* stream = tvkRWFromFile(path_.c_str(), "rb");
  // MakeSdlRWops wraps the stream so that SDL's own readers use it, and their reads move the
  // position SDL_RWtell reports.
  SDL_RWops* context = MakeSdlRWops(stream);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(SDL_ReadLE32(context), 0xCAFEBABEu);
  EXPECT_EQ(SDL_RWtell(context), 4);
  EXPECT_EQ(SDL_ReadLE16(context), 0x1234);
  EXPECT_EQ(SDL_RWclose(context), 0);  // closes the player stream too (ASan sees leaks)
  // A null stream gets no wrapper.
  EXPECT_EQ(MakeSdlRWops(nullptr), nullptr);
}

TEST(StreamRead, ShortReadsLeaveNoUndefinedValue) {
  const unsigned char bytes[] = {0x34, 0x12, 0x78};
  tvkRWops* stream = tvkRWFromConstMem(bytes, 3);
  // The one-argument readers return the value, and 0 when the bytes run out; one byte is still
  // left after the failed LE32.
  EXPECT_EQ(StreamReadLE16(stream), 0x1234);
  EXPECT_EQ(StreamReadLE32(stream), 0u);
  uint16_t value = 99;
  // The two-argument form reports failure and leaves value at 99.
  EXPECT_FALSE(StreamReadLE16(stream, &value));
  EXPECT_EQ(value, 99);
  unsigned char byte = 0;
  EXPECT_TRUE(StreamReadExact(stream, &byte, 1, 1));  // failed reads consumed nothing
  EXPECT_EQ(byte, 0x78);
  EXPECT_FALSE(StreamReadExact(stream, &byte, 1, 1));
  // A null stream is refused.
  EXPECT_FALSE(StreamReadExact(nullptr, &byte, 1, 1));
  tvkRWclose(stream);
}

// The little-endian readers over every kind of memory stream: values, results
// and positions must be what the stream's own read operation gives, also for
// reads that run past the end.
enum class ReadKind { kLE16, kLE32, kExact };
// One read in a script: which reader, its item size and count, whether it must succeed, and the
// position the stream must be at afterwards.
struct ReadStep {
  ReadKind kind;
  int size;  // kExact only
  int count;
  bool ok;
  int positionAfter;
};

// Decodes width bytes at position as little-endian, highest byte first into the shift, giving what
// a reader should return there.
uint32_t LittleEndianAt(const Bytes& bytes, size_t position, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[position + size_t(i)];
  return value;
}

// Runs the steps over stream (whose bytes are data) and checks every result
// against the bytes themselves.
void RunReadSteps(tvkRWops* stream, const Bytes& data, const ReadStep* steps, size_t stepCount,
                  const std::string& label) {
  // position mirrors where the stream should be before each step, so values are checked against
  // data at that point.
  int position = 0;
  for (size_t i = 0; i < stepCount; ++i) {
    const ReadStep& step = steps[i];
    std::string where = label + " step " + std::to_string(i);
    if (step.kind == ReadKind::kLE16) {
      // The sentinels 0xBEEF and 0xDEADBEEF show that a failed read leaves its output untouched.
      uint16_t value = 0xBEEF;
      EXPECT_EQ(StreamReadLE16(stream, &value), step.ok) << where;
      EXPECT_EQ(value, step.ok ? LittleEndianAt(data, size_t(position), 2) : 0xBEEFu) << where;
    } else if (step.kind == ReadKind::kLE32) {
      uint32_t value = 0xDEADBEEF;
      EXPECT_EQ(StreamReadLE32(stream, &value), step.ok) << where;
      EXPECT_EQ(value, step.ok ? LittleEndianAt(data, size_t(position), 4) : 0xDEADBEEFu) << where;
    } else {
      // out is filled with 0xA5 so bytes the read did not deliver can be told from data.
      Bytes out(size_t(step.size) * size_t(step.count), 0xA5);
      EXPECT_EQ(StreamReadExact(stream, out.data(), step.size, step.count), step.ok) << where;
      // Whole items are taken even by a read that fails.
      size_t taken = size_t(step.positionAfter - position);
      // Bytes below taken must equal the data at the old position; the rest must still be 0xA5.
      for (size_t b = 0; b < out.size(); ++b) {
        EXPECT_EQ(out[b], b < taken ? data[size_t(position) + b] : 0xA5) << where << " byte " << b;
      }
    }
    position = step.positionAfter;
    // tell, actualPosition and expectedPosition must all agree with the script after every step.
    EXPECT_EQ(tvkRWtell(stream), position) << where;
    EXPECT_EQ(stream->actualPosition, position) << where;
    EXPECT_EQ(stream->expectedPosition, position) << where;
  }
}

// Over 11 bytes: 2 + 4 + 2 x 2 bytes reach 10; with one byte left the LE16, LE32 and 2-byte item
// reads fail without moving, a 1-byte read takes the last byte, and at 11 every read fails.
const ReadStep kReadSteps[] = {
    {ReadKind::kLE16, 0, 1, true, 2},   {ReadKind::kLE32, 0, 1, true, 6},
    {ReadKind::kExact, 2, 2, true, 10}, {ReadKind::kLE16, 0, 1, false, 10},
    {ReadKind::kLE32, 0, 1, false, 10}, {ReadKind::kExact, 2, 1, false, 10},
    {ReadKind::kExact, 1, 1, true, 11}, {ReadKind::kLE16, 0, 1, false, 11},
    {ReadKind::kExact, 1, 1, false, 11},
};
// Four-byte items with 9 bytes left: two whole items go, the read fails.
const ReadStep kPartialItemSteps[] = {
    {ReadKind::kExact, 4, 10, false, 8}, {ReadKind::kExact, 1, 1, true, 9},
    {ReadKind::kLE32, 0, 1, false, 9},
};

Bytes ElevenBytes() {
  Bytes data(11);
  // 0x81 + 37 i, kept to a byte, gives each of the bytes a distinct value because 37 is odd, so a
  // read from the wrong place shows.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(0x81 + i * 37);
  return data;
}

TEST(StreamRead, ReadersOverEveryMemoryStreamKeepTheReadOperationsResults) {
  struct Script {
    const ReadStep* steps;
    size_t count;
    size_t dataSize;
  } scripts[] = {{kReadSteps, sizeof kReadSteps / sizeof kReadSteps[0], 11},
                 {kPartialItemSteps, sizeof kPartialItemSteps / sizeof kPartialItemSteps[0], 9}};
  // Each script runs over a fixed, a read-only and a growable stream holding the same bytes, so
  // all three kinds must give identical results and positions.
  for (const Script& script : scripts) {
    Bytes data = ElevenBytes();
    // The partial-item script uses only the first 9 bytes.
    data.resize(script.dataSize);
    Bytes writable = data;
    tvkRWops* fixed = tvkRWFromMem(writable.data(), int(writable.size()));
    RunReadSteps(fixed, data, script.steps, script.count, "fixed");
    tvkRWclose(fixed);
    tvkRWops* readOnly = tvkRWFromConstMem(data.data(), int(data.size()));
    RunReadSteps(readOnly, data, script.steps, script.count, "read-only");
    tvkRWclose(readOnly);
    tvkRWops* growable = tvkRWFromMem(nullptr, 0);
    ASSERT_EQ(tvkRWwrite(growable, data.data(), 1, int(data.size())), int(data.size()));
    // The growable stream was filled by writing, so it is rewound before the script reads it.
    ASSERT_EQ(tvkRWseek(growable, 0, SEEK_SET), 0);
    RunReadSteps(growable, data, script.steps, script.count, "growable");
    // The buffer is taken out and freed while the stream is still open.
    MemFree(TakeMemStreamBuffer(growable, nullptr));
    // Without its buffer the stream holds nothing to read.
    uint32_t value = 5;
    EXPECT_FALSE(StreamReadLE32(growable, &value));
    EXPECT_EQ(value, 5u);
    tvkRWclose(growable);
  }
}

TEST(StreamRead, NullStreamsAndNonsenseSizesReadNothing) {
  uint16_t half = 3;
  uint32_t word = 4;
  // Null streams fail and leave the outputs as they were; the one-argument form gives 0.
  EXPECT_FALSE(StreamReadLE16(nullptr, &half));
  EXPECT_FALSE(StreamReadLE32(nullptr, &word));
  EXPECT_EQ(StreamReadLE32(nullptr), 0u);
  EXPECT_EQ(half, 3);
  EXPECT_EQ(word, 4u);
  Bytes data = ElevenBytes();
  tvkRWops* stream = tvkRWFromConstMem(data.data(), int(data.size()));
  Bytes buffer(16);
  unsigned char* out = buffer.data();
  // A zero size or count is refused.
  EXPECT_FALSE(StreamReadExact(stream, out, 0, 1));
  EXPECT_FALSE(StreamReadExact(stream, out, 1, 0));
  EXPECT_FALSE(StreamReadExact(stream, out, -4, -4));  // the product is positive
  EXPECT_FALSE(StreamReadExact(stream, nullptr, 1, 1));
  // 11 << 13 is 90112, and 90112 x 90112 bytes is about 8 GB, more than an int holds and far
  // beyond the 11 bytes there.
  int huge = int(data.size()) << 13;  // gigabytes asked of 11 bytes
  EXPECT_FALSE(StreamReadExact(stream, out, huge, huge));
  // None of the refused reads moved the position.
  EXPECT_EQ(tvkRWtell(stream), 0);
  tvkRWclose(stream);
}

// A memory stream registered as the container: an embedded file's read moves
// its cursor, and the container's own next read must start where it left off.
TEST(StreamRead, ContainerInMemoryReadsFromItsOwnPositionAfterAnEmbeddedRead) {
  Bytes data(32);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
  const uint32_t filesBase = 16;
  tvkRWops* container = tvkRWFromConstMem(data.data(), int(data.size()));
  // inside.bin is registered as 16 bytes from offset 0 of the files that start at byte filesBase
  // of the container, and tvkRWFromFile then opens it by that name.
  RegisterEmbeddedFiles(container, filesBase, NewEmbeddedFile("inside.bin", 0, 16));
  tvkRWops* inside = tvkRWFromFile("inside.bin", "rb");
  ASSERT_NE(inside, nullptr);

  // Reads alternate between the two streams: inside starts at byte 16 of the container's data, and
  // each stream must resume at its own position, not where the other left the shared memory.
  EXPECT_EQ(StreamReadLE32(container), LittleEndianAt(data, 0, 4));
  EXPECT_EQ(StreamReadLE32(inside), LittleEndianAt(data, filesBase, 4));
  EXPECT_EQ(StreamReadLE16(container), LittleEndianAt(data, 4, 2));
  EXPECT_EQ(StreamReadLE16(inside), LittleEndianAt(data, filesBase + 4, 2));
  unsigned char out[4];
  EXPECT_TRUE(StreamReadExact(container, out, 2, 2));
  EXPECT_EQ(LittleEndianAt(Bytes(out, out + 4), 0, 4), LittleEndianAt(data, 6, 4));
  // 4 + 2 + 4 bytes were read by the container itself, whatever inside read in between.
  EXPECT_EQ(tvkRWtell(container), 10);
  EXPECT_EQ(StreamReadLE32(inside), LittleEndianAt(data, filesBase + 6, 4));

  // inside is closed before its container, and the registration is freed last.
  tvkRWclose(inside);
  tvkRWclose(container);
  FreeEmbeddedFiles();
}

}  // namespace
