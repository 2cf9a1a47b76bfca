// The fixture writer's formats, pinned byte for byte on small cases worked
// out by hand, so that reader tests built on it test against the formats.
#include <gtest/gtest.h>

#include "tests/fixture/BlockCompressor.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ContainerWriter.h"
#include "tests/fixture/StoredStringWriter.h"
#include "tests/fixture/WavWriter.h"

using fixture::Bytes;
using fixture::StringLayout;

namespace {

TEST(FixtureWriter, WritesLittleEndianFields) {
  fixture::ByteWriter out;
  out.U8(0x01).LE16(0x0302).LE32(0x07060504).ZeroTerminated("ab").Fill(0xFF, 2);
  out.PatchLE32(1, 0xDDCCBBAA);
  EXPECT_EQ(out.Data(), Bytes({0x01, 0xAA, 0xBB, 0xCC, 0xDD, 0x06, 0x07, 'a', 'b', 0x00, 0xFF, 0xFF}));
}

// Start value 0xA7: "ab" scrambles to 0xC6 (0x61 ^ 0xA7), 0xA4 (0x62 ^ 0xC6).
TEST(FixtureWriter, WritesStoredStringsInEveryLayout) {
  struct Case {
    StringLayout layout;
    bool scrambled;
    Bytes bytes;
  } cases[] = {
      {StringLayout::kCurrent, true, {0x02, 0x00, 0x00, 0xC6, 0xA4}},
      {StringLayout::kCurrent, false, {0x02, 0x00, 0x00, 'a', 'b'}},
      {StringLayout::kOldNarrow, true, {0x02, 0x00, 0xC6, 0xA4}},
      {StringLayout::kOldWide, false, {0x02, 0x00, 'a', 0x00, 'b', 0x00}},
      {StringLayout::kOldWide, true, {0x02, 0x00, 0xC6, 0x00, 0xA4, 0x00}},
  };
  for (const Case& c : cases) {
    fixture::ByteWriter out;
    fixture::WriteStoredString(out, "ab", c.layout, c.scrambled);
    EXPECT_EQ(out.Data(), c.bytes) << int(c.layout) << c.scrambled;
  }
  fixture::ByteWriter wide;
  fixture::WriteStoredWideString(wide, {0x0100, 0x0041}, StringLayout::kCurrent, true);
  // 0x0100 ^ 0x00A7 = 0x01A7; 0x0041 ^ 0x01A7 = 0x01E6.
  EXPECT_EQ(wide.Data(), Bytes({0x02, 0x00, 0x01, 0xA7, 0x01, 0xE6, 0x01}));
  fixture::ByteWriter empty;
  fixture::WriteStoredString(empty, "");
  EXPECT_EQ(empty.Data(), Bytes({0x00, 0x00}));
}

TEST(FixtureWriter, WritesTheContainerLayoutAndTrailer) {
  fixture::ContainerWriter writer;
  writer.PlayerImage({0xAA}).Vault({0x01, 0x02}).GameStream({0x03});
  writer.AddFile("a", {0x10, 0x11}).PrefixedNames(false).TrailingBytes(2);
  Bytes expected = {
      0xAA,                    // player image
      0x01, 0x02, 0x03,        // vault at 1, game stream after it
      0x10, 0x11,              // embedded files at 4
      0x01, 0x00, 0x00, 0x00,  // table at 6: one entry
      'a',  0x00,              //   name
      0x00, 0x00, 0x00, 0x00,  //   offset from the files base
      0x02, 0x00, 0x00, 0x00,  //   size
      0x01, 0x00, 0x00, 0x00,  // dataStart
      0x04, 0x00, 0x00, 0x00,  // filesBase
      0x06, 0x00, 0x00, 0x00,  // tableStart
      'T',  'V',  'K',  'X',   // magic
      0xEE, 0xEE,              // trailing bytes
  };
  EXPECT_EQ(writer.Build(), expected);
  EXPECT_EQ(writer.DataStart(), 1u);
  EXPECT_EQ(writer.FilesBase(), 4u);
  EXPECT_EQ(writer.TableStart(), 6u);
}

TEST(FixtureWriter, WritesSizeFramedFiles) {
  EXPECT_EQ(fixture::SizeFramedRaw({7, 8, 9}),
            Bytes({0x03, 0, 0, 0, 0x03, 0, 0, 0, 7, 8, 9}));
  // Incompressible data stays raw; compressible data gets a smaller stored size.
  EXPECT_EQ(fixture::SizeFramed({7, 8, 9}, fixture::Codec::kUcl), fixture::SizeFramedRaw({7, 8, 9}));
  Bytes zeros(1000, 0);
  Bytes packed = fixture::SizeFramed(zeros, fixture::Codec::kLzo);
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 4), Bytes({0xE8, 0x03, 0, 0}));
  uint32_t stored = packed[4] | packed[5] << 8 | packed[6] << 16 | uint32_t(packed[7]) << 24;
  EXPECT_LT(stored, 1000u);
  EXPECT_EQ(packed.size(), 8u + stored);
}

TEST(FixtureWriter, WritesAPcmWaveHeader) {
  Bytes wav = fixture::WavFile({0x0102, -2}, 1, 8000);
  Bytes expected = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                    1,   0,   1,   0,   0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0,
                    'd', 'a', 't', 'a', 4, 0, 0, 0, 0x02, 0x01, 0xFE, 0xFF};
  EXPECT_EQ(wav, expected);
}

}  // namespace
