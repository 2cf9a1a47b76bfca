// Size-framed files: loading both framings, refusing damaged ones, and
// storing a file in the raw framing.
#include "foundation/PackedFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "tests/fixture/BlockCompressor.h"
#include "tests/fixture/SampleBytes.h"
#include "tests/fixture/ByteWriter.h"

using fixture::Bytes;
using fixture::Codec;
using fixture::RandomBytes;

namespace {

// Each test writes its bytes to a temporary file at path_, which TearDown deletes; the
// process-wide game file version is saved in SetUp and put back in TearDown, so whatever a load
// does to it does not reach later tests.
class CompressedFileTest : public ::testing::Test {
 protected:
  void SetUp() override { savedVersion_ = GetGameFileVersion(); }
  void TearDown() override {
    remove(path_.c_str());
    SetGameFileVersion(savedVersion_);
  }
  const std::string path_ = fixture::TemporaryPath("compressed_file");

 private:
  uint32_t savedVersion_ = 0;
};

TEST_F(CompressedFileTest, DecompressFileReadsBothFramings) {
  Bytes data = RandomBytes(3000, 6, 4);
  // The same data goes through both framings, so one loop checks that the UCL-compressed file and
  // the raw file load back to identical bytes and the same size.
  for (bool compressed : {true, false}) {
    Bytes file = compressed ? fixture::SizeFramed(data, Codec::kUcl) : fixture::SizeFramedRaw(data);
    ASSERT_TRUE(fixture::ByteWriter().Raw(file).SaveToFile(path_));
    uint32_t size = 0;
    unsigned char* loaded = PackedFile::DecompressFile(path_.c_str(), &size);
    ASSERT_NE(loaded, nullptr) << compressed;
    EXPECT_EQ(size, data.size());
    EXPECT_EQ(Bytes(loaded, loaded + size), data);
    // DecompressFile hands back memory that the caller frees with MemFree.
    MemFree(loaded);
  }
}

TEST_F(CompressedFileTest, DecompressFileRefusesDamagedFiles) {
  Bytes data = RandomBytes(3000, 8, 4);
  Bytes compressed = fixture::SizeFramed(data, Codec::kUcl);
  Bytes raw = fixture::SizeFramedRaw(data);
  // Each entry must be refused with nullptr: a compressed block 10 bytes short, raw data one byte
  // short, a six-byte file shorter than the two 32-bit header words, two header words of
  // 0xFFFFFFF0 with nothing after them, and a 0x7FFFFFFF header word before a 16-byte body.
  std::vector<Bytes> damaged = {
      Bytes(compressed.begin(), compressed.end() - 10),  // block cut short
      Bytes(raw.begin(), raw.end() - 1),                 // raw bytes cut short
      Bytes(raw.begin(), raw.begin() + 6),               // header cut short
      fixture::ByteWriter().LE32(0xFFFFFFF0u).LE32(0xFFFFFFF0u).Data(),  // size off the file
      fixture::ByteWriter().LE32(0x7FFFFFFFu).LE32(16).Fill(1, 16).Data(),
  };
  for (const Bytes& file : damaged) {
    ASSERT_TRUE(fixture::ByteWriter().Raw(file).SaveToFile(path_));
    uint32_t size = 0;
    EXPECT_EQ(PackedFile::DecompressFile(path_.c_str(), &size), nullptr) << file.size();
  }
  // Once the file is gone, the missing-file case must also give nullptr, and a null size pointer
  // is accepted for it.
  remove(path_.c_str());
  EXPECT_EQ(PackedFile::DecompressFile(path_.c_str(), nullptr), nullptr);
}

TEST_F(CompressedFileTest, StoreFileWritesTheRawFraming) {
  Bytes data = fixture::TextBytes("stored as is");
  ASSERT_TRUE(fixture::ByteWriter().Raw(data).SaveToFile(path_));
  std::string destination = path_ + ".packed";
  // StoreFile returns the number of bytes written: the data plus an 8-byte header, so the 12 bytes
  // of text give 20.
  EXPECT_EQ(PackedFile::StoreFile(path_.c_str(), destination.c_str()), int(data.size()) + 8);
  EXPECT_EQ(fixture::LoadFile(destination), fixture::SizeFramedRaw(data));
  // A source file that does not exist makes StoreFile return 0.
  EXPECT_EQ(PackedFile::StoreFile((path_ + ".missing").c_str(), destination.c_str()), 0);
  remove(destination.c_str());
}

}  // namespace
