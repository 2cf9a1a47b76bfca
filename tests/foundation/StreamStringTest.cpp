// Stream strings: zero-terminated or stored, as the process-wide setting
// last said.
#include "foundation/StreamString.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"
#include "tests/fixture/StoredStringWriter.h"

using fixture::Bytes;

namespace {

class StreamStringTest : public ::testing::Test {
 protected:
  // Game version 30 and scrambling on make the stored form use the current scrambled layout that
  // the fixture writer produces, so the tests only vary the prefixed setting.
  void SetUp() override {
    prefixed_ = IsStreamStringPrefixed();
    game_ = GetGameFileVersion();
    scrambled_ = AreStringsScrambled();
    SetGameFileVersion(30);
    SetStringsScrambled(true);
  }
  void TearDown() override {
    SetStreamStringPrefixed(prefixed_);
    SetGameFileVersion(game_);
    SetStringsScrambled(scrambled_);
  }

 private:
  bool prefixed_ = false, scrambled_ = false;
  uint32_t game_ = 0;
};

TEST_F(StreamStringTest, ReadsTheFormTheLastSettingChose) {
  fixture::ByteWriter out;
  // One buffer holds a stored string and then two zero-terminated strings, the last one empty, so
  // each read must leave the stream exactly at the next record.
  fixture::WriteStreamString(out, "stored", true);
  fixture::WriteStreamString(out, "plain", false);
  fixture::WriteStreamString(out, "", false);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  tvkString text;
  SetStreamStringPrefixed(false);
  SetStreamStringPrefixed(true);  // the last call is in force
  EXPECT_TRUE(ReadStreamString(stream, text));
  EXPECT_TRUE(text == tvkString("stored"));
  SetStreamStringPrefixed(false);
  // With the setting turned off between reads, the next record is read as zero-terminated.
  EXPECT_TRUE(ReadStreamString(stream, text));
  EXPECT_TRUE(text == tvkString("plain"));
  EXPECT_TRUE(ReadStreamString(stream, text));
  EXPECT_EQ(text.length, 0);
  // All three records are consumed, so -1 shows the stream is at its end.
  EXPECT_EQ(ReadStreamByte(stream), -1);
  tvkRWclose(stream);
}

TEST_F(StreamStringTest, ZeroTerminatedStringCutByTheEndHoldsWhatWasThere) {
  SetStreamStringPrefixed(false);
  // A thousand bytes with no zero byte: the read fails at the end of the stream but keeps all 1000
  // characters, the 'y' in the middle included.
  std::string longText(1000, 'z');
  longText[500] = 'y';
  tvkRWops* stream = tvkRWFromConstMem(longText.data(), int(longText.size()));
  tvkString text;
  EXPECT_FALSE(ReadStreamString(stream, text));
  EXPECT_EQ(text.length, 1000);
  EXPECT_EQ(std::string(text.charBuf), longText);
  tvkRWclose(stream);
}

TEST_F(StreamStringTest, WriterAndReaderAgreeInBothForms) {
  for (bool prefixed : {false, true}) {
    SetStreamStringPrefixed(prefixed);
    tvkRWops* stream = tvkRWFromMem(nullptr, 0);
    // The form given to the writer matches the setting in force, so the reader expects what was
    // written.
    WriteStreamString(stream, tvkString("first"), prefixed);
    WriteStreamString(stream, tvkString(""), prefixed);
    // A byte after the strings shows that the reader stops exactly at the end of the empty string.
    WriteStreamByte(stream, 0x7F);
    // Rewinds to read back what was just written.
    tvkRWseek(stream, 0, SEEK_SET);
    tvkString text;
    EXPECT_TRUE(ReadStreamString(stream, text));
    EXPECT_TRUE(text == tvkString("first")) << prefixed;
    EXPECT_TRUE(ReadStreamString(stream, text));
    EXPECT_EQ(text.length, 0);
    EXPECT_EQ(ReadStreamByte(stream), 0x7F);
    MemFree(TakeMemStreamBuffer(stream, nullptr));
    tvkRWclose(stream);
  }
}

// A long record (a damaged one runs to the end of the file) is read whole in
// linear time, with or without its terminator.
TEST_F(StreamStringTest, MegabyteStringIsReadWhole) {
  SetStreamStringPrefixed(false);
  const int kLength = 1 << 20;
  std::string record(kLength, 'a');
  // Letters vary with position and shift every 4093 bytes, so a chunk read twice or out of place
  // would not compare equal.
  for (int i = 0; i < kLength; ++i) record[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  for (bool terminated : {true, false}) {
    std::string bytes = record;
    // The zero ends the record, and the 0x42 after it must still be in the stream, unread.
    if (terminated) bytes += std::string("\0\x42", 2);
    tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
    tvkString text;
    EXPECT_EQ(ReadStreamString(stream, text), terminated);
    ASSERT_EQ(text.length, kLength) << terminated;
    EXPECT_EQ(std::string(text.charBuf, kLength), record) << terminated;
    // charBuf is zero-terminated even when the input had no terminator.
    EXPECT_EQ(text.charBuf[kLength], 0) << terminated;
    EXPECT_EQ(ReadStreamByte(stream), terminated ? 0x42 : -1);
    tvkRWclose(stream);
  }
}

}  // namespace
