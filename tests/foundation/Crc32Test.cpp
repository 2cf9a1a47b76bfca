// CRC-32 against the published check value and a bit-by-bit reference, and
// of files from an offset.
#include "foundation/Crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/fixture/ByteWriter.h"

namespace {

// The defining computation: one bit at a time, reflected polynomial.
uint32_t BitwiseCrc32(const unsigned char* data, size_t length) {
  // Starting from all ones and inverting at the end makes an empty input come out as 0, which the
  // check-value test expects of Crc32 too.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

TEST(Crc32, MatchesThePublishedCheckValue) {
  const unsigned char text[] = "123456789";
  EXPECT_EQ(Crc32(text, 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(text, 0), 0u);
  // A null buffer with a nonzero length must give 0 like an empty one rather than be read.
  EXPECT_EQ(Crc32(nullptr, 5), 0u);
}

TEST(Crc32, MatchesTheBitwiseReferenceAtEveryLengthAndAlignment) {
  std::mt19937 generator(17);
  std::vector<unsigned char> data(5000);
  for (unsigned char& byte : data) byte = uint8_t(generator());
  // Starts 0 to 8 cover every alignment of an 8-byte word. Lengths step by 7 below 300 and then by
  // 611 (0, 7, …, 294, 301, 912, 1523, …), so short tails of every residue and long runs are both
  // compared.
  for (size_t start = 0; start < 9; ++start) {
    for (size_t length = 0; start + length <= data.size(); length += length < 300 ? 7 : 611) {
      EXPECT_EQ(Crc32Update(0, data.data() + start, length), BitwiseCrc32(data.data() + start, length))
          << start << "+" << length;
    }
  }
}

TEST(Crc32, UpdatingInPiecesEqualsTheWhole) {
  std::vector<unsigned char> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
  uint32_t whole = Crc32(data.data(), int(data.size()));
  for (size_t cut : {size_t(0), size_t(1), size_t(8), size_t(333), size_t(999)}) {
    // The running value of the first piece is fed in as the seed of the second. Cut 0 makes the
    // first piece empty, and cut 999 leaves a one-byte second piece.
    EXPECT_EQ(Crc32Update(Crc32Update(0, data.data(), cut), data.data() + cut, data.size() - cut), whole);
  }
  BuildCrc32Table();  // a second build changes nothing
  EXPECT_EQ(Crc32(data.data(), int(data.size())), whole);
}

using fixture::Bytes;

class FileCrcTest : public ::testing::Test {
 protected:
  // Runs even when an assertion stopped the test, so no temporary file is left behind.
  void TearDown() override { remove(path_.c_str()); }
  const std::string path_ = fixture::TemporaryPath("file_crc");
};

TEST_F(FileCrcTest, ChecksTheBytesFromTheOffset) {
  Bytes data(40000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + (i >> 8));
  ASSERT_TRUE(fixture::ByteWriter().Raw(data).SaveToFile(path_));
  EXPECT_EQ(FileCrc32(path_.c_str(), 0), Crc32(data.data(), int(data.size())));
  EXPECT_EQ(FileCrc32(path_.c_str(), 8), Crc32(data.data() + 8, int(data.size()) - 8));
  EXPECT_EQ(FileCrc32(path_.c_str(), int(data.size()) - 1), Crc32(&data.back(), 1));
  // An offset at the end of the file, a negative offset and a missing file all give 0, the same
  // value as an empty tail.
  EXPECT_EQ(FileCrc32(path_.c_str(), int(data.size())), 0u);
  EXPECT_EQ(FileCrc32(path_.c_str(), -1), 0u);
  EXPECT_EQ(FileCrc32((path_ + ".missing").c_str(), 0), 0u);
}

}  // namespace
