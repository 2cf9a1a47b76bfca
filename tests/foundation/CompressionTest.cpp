// Block expansion: the arithmetic decoder against the fixture's encoder, the
// codec chosen by game-file version, and every failure a damaged block or
// file can cause.
#include "foundation/Compression.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <random>

#include "foundation/ReadingSettings.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ArithmeticEncoder.h"
#include "tests/fixture/BlockCompressor.h"
#include "tests/fixture/SampleBytes.h"

using fixture::Bytes;
using fixture::Codec;
using fixture::RandomBytes;

namespace {

const uint32_t kArithmeticVersion = 18;
const uint32_t kLzoVersion = 19;
const uint32_t kUclVersion = 20;

class CompressionTest : public ::testing::Test {
 protected:
  void SetUp() override { savedVersion_ = GetGameFileVersion(); }
  void TearDown() override { SetGameFileVersion(savedVersion_); }

  // Expands block into size bytes under the game-version rule of version.
  static bool Expand(uint32_t version, const Bytes& block, Bytes& out, size_t size,
                     bool byGameVersion = true) {
    SetGameFileVersion(version);
    out.assign(size, 0xCD);
    Compression compression;
    return compression.Decompress(block.data(), uint32_t(block.size()), out.data(), uint32_t(size),
                                  byGameVersion);
  }

 private:
  uint32_t savedVersion_ = 0;
};

// Data whose bits are mostly one value, so that the contexts grow skewed.
Bytes Skewed(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes data(size);
  for (uint8_t& byte : data) byte = (generator() % 50 == 0) ? uint8_t(generator()) : 0;
  return data;
}

struct RoundTripCase {
  const char* label;
  Bytes data;
};

std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases = {
      {"one byte A", {0x41}},
      {"trailing zero", {0x41, 0x00}},
      {"only zeros", Bytes(37, 0)},
      {"zero then 0x80", {0x00, 0x80}},
      {"0x05 then 0x80", {0x05, 0x80}},
      {"zero then one", {0x00, 0x01}},
      {"zeros then 0x80 twice", {0x00, 0x00, 0x80, 0x80}},
      {"all ones", Bytes(64, 0xFF)},
      {"text", fixture::TextBytes("The quick brown fox jumps over the lazy dog; the player reads it back.")},
      {"long skewed", Skewed(20000, 7)},
      {"random binary", RandomBytes(3000, 1, 256)},
      {"random small alphabet", RandomBytes(5000, 2, 3)},
  };
  for (int value = 0; value < 256; value += 15) cases.push_back({"single byte", {uint8_t(value)}});
  for (uint32_t seed = 10; seed < 60; ++seed) {
    cases.push_back({"random length", RandomBytes(1 + seed * 7 % 300, seed, 1 + seed % 256)});
  }
  return cases;
}

TEST_F(CompressionTest, ArithmeticBlocksRoundTrip) {
  for (const RoundTripCase& c : RoundTripCases()) {
    Bytes block = fixture::CompressBlock(c.data, Codec::kArithmetic);
    Bytes out;
    EXPECT_TRUE(Expand(kArithmeticVersion, block, out, c.data.size())) << c.label;
    EXPECT_EQ(out, c.data) << c.label << " (" << c.data.size() << " bytes)";
    // With room to spare the decoder finds the end of the data by itself:
    // the short block is kept with a warning and the rest of the room is
    // zeroed.
    Bytes roomy;
    tvkLogCapture log;
    EXPECT_TRUE(Expand(kArithmeticVersion, block, roomy, c.data.size() + 4)) << c.label;
    EXPECT_EQ(Bytes(roomy.begin(), roomy.begin() + c.data.size()), c.data) << c.label;
    EXPECT_EQ(Bytes(roomy.end() - 4, roomy.end()), Bytes(4, 0)) << c.label;
    EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "BLOCK")) << c.label;
  }
}

TEST_F(CompressionTest, EveryTwoByteValueRoundTrips) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; second += 3) {
      Bytes data = {uint8_t(first), uint8_t(second)};
      Bytes out;
      ASSERT_TRUE(Expand(kArithmeticVersion, fixture::CompressBlock(data, Codec::kArithmetic), out, 2))
          << first << "," << second;
      ASSERT_EQ(out, data) << first << "," << second;
    }
  }
}

// The decoder reads the first data bit as 1 only when the leading 62 code
// bits reach 2^61, but the starting interval reaches down to 2^61 - 1. Data
// whose first bit is followed by a long run of its opposite keeps narrowing
// the interval onto that lower edge: for 0x80 and n zero bytes the decoder's
// code minus low is at least 2^s after s shifts, while the room below each
// split, worked out of the interval arithmetic alone, drops under 2^s at the
// 552nd zero bit once n reaches 69, so no code at all expands to such data. The
// encoder must refuse it (the caller stores it raw) rather than hand out a
// block that expands to something else; shorter runs must round-trip. (At
// n = 68 the codes that expand to the data lie within 2^-9 above 2^61, out
// of reach of the encoder's ending; either answer is sound there.)
TEST_F(CompressionTest, DataTheArithmeticFormCannotCarryIsRefusedNeverMiscoded) {
  for (size_t zeros = 1; zeros <= 160; ++zeros) {
    for (uint8_t lead : {uint8_t(0x80), uint8_t(0x7F)}) {
      Bytes data(zeros + 1, lead == 0x80 ? 0x00 : 0xFF);
      data[0] = lead;
      Bytes block = fixture::CompressBlock(data, Codec::kArithmetic);
      if (lead == 0x80 && zeros <= 67) {
        EXPECT_FALSE(block.empty()) << zeros;
      }
      if (lead == 0x80 && zeros >= 69) {
        EXPECT_TRUE(block.empty()) << zeros;
      }
      if (block.empty()) continue;
      Bytes out;
      ASSERT_TRUE(Expand(kArithmeticVersion, block, out, data.size()));
      EXPECT_EQ(out, data) << int(lead) << " and " << zeros;
    }
  }
}

// Hand-worked, without the encoder: code bits 0 then 61 ones, the last of
// them the terminating bit (coded bytes 0xFE, 0xFF x 6, 0x3F; stored one
// less each, no borrow: 0xFD, 0xFE x 6, 0x3E). The code is 2^61 - 1, inside
// the starting interval, and still reads as a first data bit 0 (invert). The
// code then sits at the top of the interval, so each further symbol is 1,
// "equal to the first bit": the byte is 0x00.
TEST_F(CompressionTest, CodeJustBelowTheFirstBitThresholdReadsAsFirstBitZero) {
  Bytes block = {0xFD, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0x3E};
  Bytes out;
  EXPECT_TRUE(Expand(kArithmeticVersion, block, out, 1));
  EXPECT_EQ(out, Bytes({0x00}));
}

TEST_F(CompressionTest, SkewedDataCompresses) {
  Bytes data(4096, 0);
  Bytes block = fixture::CompressBlock(data, Codec::kArithmetic);
  EXPECT_LT(block.size(), data.size() / 20);
}

// Hand-worked: the data 0x80 is nothing but its end marker, so the encoder
// writes only the final 1 bit: coded byte 0x01, stored as 0x01 - 1 = 0x00.
// Its 62 code bits are that terminating bit and zeros: code = 2^61 exactly,
// the empty block, whose expansion is the lone end byte 0x80.
TEST_F(CompressionTest, EmptyBlockIsTheSingleByteZeroAndExpandsToTheEndByte) {
  EXPECT_EQ(fixture::CompressBlock({0x80}, Codec::kArithmetic), Bytes({0x00}));
  EXPECT_EQ(fixture::CompressBlock({}, Codec::kArithmetic), Bytes({0x00}));
  Bytes out;
  EXPECT_TRUE(Expand(kArithmeticVersion, {0x00}, out, 1));
  EXPECT_EQ(out, Bytes({0x80}));
}

TEST_F(CompressionTest, ArithmeticDataEndingEarlyKeepsItsBytesAndZeroesTheRest) {
  Bytes block = fixture::CompressBlock(fixture::TextBytes("abc"), Codec::kArithmetic);
  Bytes out;
  tvkLogCapture log;
  EXPECT_TRUE(Expand(kArithmeticVersion, block, out, 10));
  Bytes expected = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(expected, out);
  EXPECT_TRUE(log.Contains("BLOCK", "3 of the 10 bytes"));
}

TEST_F(CompressionTest, ZeroOutputSizeReturnsAtOnceForEveryCodec) {
  Bytes block = fixture::CompressBlock(fixture::TextBytes("abc"), Codec::kArithmetic);
  unsigned char sentinel = 0x5A;
  for (uint32_t version : {kArithmeticVersion, kLzoVersion, kUclVersion}) {
    SetGameFileVersion(version);
    Compression compression;
    EXPECT_FALSE(compression.Decompress(block.data(), uint32_t(block.size()), &sentinel, 0, true));
    EXPECT_EQ(sentinel, 0x5A);
  }
}

TEST_F(CompressionTest, GarbageArithmeticInputStopsAtTheOutputSize) {
  Bytes garbage = RandomBytes(64, 99, 256);
  Bytes out;
  Expand(kArithmeticVersion, garbage, out, 1000);
  EXPECT_EQ(out.size(), 1000u);
  Bytes empty;
  Expand(kArithmeticVersion, empty, out, 100);  // no code at all: bounded, no overrun
  EXPECT_EQ(out.size(), 100u);
}

struct LibraryCase {
  Codec codec;
  uint32_t version;
  bool byGameVersion;
};

TEST_F(CompressionTest, LibraryCodecsFollowTheVersionRule) {
  Bytes data = RandomBytes(5000, 3, 4);
  const LibraryCase cases[] = {
      {Codec::kLzo, kLzoVersion, true},
      {Codec::kUcl, kUclVersion, true},
      {Codec::kUcl, 48, true},
      {Codec::kUcl, kLzoVersion, false},         // no version rule: always UCL
      {Codec::kUcl, kArithmeticVersion, false},
  };
  for (const LibraryCase& c : cases) {
    Bytes block = fixture::CompressBlock(data, c.codec);
    ASSERT_FALSE(block.empty());
    Bytes out;
    EXPECT_TRUE(Expand(c.version, block, out, data.size(), c.byGameVersion)) << c.version;
    EXPECT_EQ(out, data) << c.version;
  }
}

// What each library block damage gives: UCL fails on any error the library
// reports; LZO fails on damaged input but keeps an output that filled the
// destination or left input over. Short output is kept and zero-padded.
struct LibraryDamageCase {
  const char* label;
  Codec codec;
  int sizeChange;   // destination size relative to the data's
  bool truncate;    // only the first half of the block
  bool expanded;
};

TEST_F(CompressionTest, DamagedLibraryBlocksAreRefusedWithAWarning) {
  const Bytes data = RandomBytes(4000, 4, 5);
  const LibraryDamageCase cases[] = {
      {"LZO truncated", Codec::kLzo, 0, true, false},
      {"LZO output too small", Codec::kLzo, -1, false, true},
      {"LZO output not filled", Codec::kLzo, +1, false, true},
      {"UCL truncated", Codec::kUcl, 0, true, false},
      {"UCL output too small", Codec::kUcl, -1, false, false},
      {"UCL output not filled", Codec::kUcl, +1, false, true},
  };
  for (const LibraryDamageCase& c : cases) {
    uint32_t version = c.codec == Codec::kLzo ? kLzoVersion : kUclVersion;
    Bytes block = fixture::CompressBlock(data, c.codec);
    if (c.truncate) block.resize(block.size() / 2);
    size_t size = data.size() + c.sizeChange;
    Bytes out;
    tvkLogCapture log;
    EXPECT_EQ(c.expanded, Expand(version, block, out, size)) << c.label;
    if (!c.expanded || c.sizeChange > 0) {
      EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "BLOCK")) << c.label;
    }
    if (!c.expanded) continue;
    // What was produced is the data's start; whatever the block did not
    // fill is zero.
    size_t same = 0;
    while (same < size && same < data.size() && out[same] == data[same]) ++same;
    EXPECT_GT(same, data.size() / 2) << c.label;
    EXPECT_EQ(Bytes(size - same, 0), Bytes(out.begin() + same, out.end())) << c.label;
  }
}

TEST_F(CompressionTest, GarbledLibraryBlocksNeverOverrunAndWarnWhenRefused) {
  const Bytes data = RandomBytes(4000, 4, 5);
  for (Codec codec : {Codec::kLzo, Codec::kUcl}) {
    uint32_t version = codec == Codec::kLzo ? kLzoVersion : kUclVersion;
    Bytes garbled = fixture::CompressBlock(data, codec);
    for (size_t i = 0; i < garbled.size(); i += 3) garbled[i] ^= 0xA5;
    Bytes out(data.size() + 16, 0xEE);
    SetGameFileVersion(version);
    tvkLogCapture log;
    Compression compression;
    bool expanded = compression.Decompress(garbled.data(), uint32_t(garbled.size()), out.data(),
                                           uint32_t(data.size()), true);
    EXPECT_EQ(Bytes(16, 0xEE), Bytes(out.end() - 16, out.end()));
    if (!expanded) {
      EXPECT_EQ(1u, log.Count(TVK_LOG_WARNING, "BLOCK"));
    }
  }
}

TEST_F(CompressionTest, ReadBlockTreatsStoredSizeAtLeastFullAsRaw) {
  Bytes raw = fixture::TextBytes("raw bytes");
  tvkRWops* stream = tvkRWFromConstMem(raw.data(), int(raw.size()));
  ASSERT_NE(stream, nullptr);
  unsigned char out[16] = {};
  Compression compression;
  EXPECT_FALSE(compression.ReadBlock(stream, uint32_t(raw.size()), out, uint32_t(raw.size())));
  EXPECT_FALSE(compression.ReadBlock(stream, uint32_t(raw.size()) + 1, out, uint32_t(raw.size())));
  EXPECT_EQ(tvkRWtell(stream), 0);  // nothing read
  tvkRWclose(stream);
}

TEST_F(CompressionTest, ReadBlockExpandsUclAndRefusesShortStreams) {
  Bytes data = RandomBytes(2000, 5, 3);
  Bytes block = fixture::CompressBlock(data, Codec::kUcl);
  SetGameFileVersion(kArithmeticVersion);  // ReadBlock never follows the version rule
  Bytes out(data.size());
  tvkRWops* stream = tvkRWFromConstMem(block.data(), int(block.size()));
  Compression compression;
  EXPECT_TRUE(compression.ReadBlock(stream, uint32_t(block.size()), out.data(), uint32_t(out.size())));
  EXPECT_EQ(out, data);
  tvkRWclose(stream);

  stream = tvkRWFromConstMem(block.data(), int(block.size()) - 1);
  EXPECT_FALSE(compression.ReadBlock(stream, uint32_t(block.size()), out.data(), uint32_t(out.size())));
  EXPECT_EQ(tvkRWtell(stream), 0);
  tvkRWclose(stream);
}

}  // namespace
