// The stored form of tvkString: exact bytes of the current layout, the
// layout chosen by versions, the older layouts, scrambling, and reads of
// damaged data.
#include "foundation/StoredString.h"

#include <gtest/gtest.h>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"
#include "tests/fixture/StoredStringWriter.h"

using fixture::Bytes;
using fixture::StringLayout;

namespace {

// Saves and restores the process-wide reading settings around each test.
class StoredStringTest : public ::testing::Test {
 protected:
  // Three process-wide settings decide how stored strings are read, so they are saved before each
  // test and restored after it.
  void SetUp() override {
    game_ = GetGameFileVersion();
    resource_ = GetResourceFileVersion();
    scrambled_ = AreStringsScrambled();
  }
  void TearDown() override {
    SetGameFileVersion(game_);
    SetResourceFileVersion(resource_);
    SetStringsScrambled(scrambled_);
  }

  // Sets all three settings at once for the reads that follow.
  static void Settings(uint32_t game, uint32_t resource, bool scrambled) {
    SetGameFileVersion(game);
    SetResourceFileVersion(resource);
    SetStringsScrambled(scrambled);
  }

  // Writes text into a growable memory stream and copies the bytes from the buffer start to the
  // write position; the buffer is then taken out of the stream and freed here before the stream is
  // closed.
  static Bytes Written(const tvkString& text) {
    tvkRWops* stream = tvkRWFromMem(nullptr, 0);
    WriteStoredString(text, stream);
    Bytes bytes(stream->kind.mem.base, stream->kind.mem.here);
    MemFree(TakeMemStreamBuffer(stream, nullptr));
    tvkRWclose(stream);
    return bytes;
  }

  // Reads from a read-only view of bytes; consumed receives the stream position afterwards, which
  // is how many bytes the read used, and the result says whether the string was read complete.
  static bool Read(const Bytes& bytes, tvkString& text, bool force = false, int* consumed = nullptr) {
    tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
    bool complete = ReadStoredString(text, stream, force);
    if (consumed) *consumed = tvkRWtell(stream);
    tvkRWclose(stream);
    return complete;
  }

 private:
  uint32_t game_ = 0, resource_ = 0;
  bool scrambled_ = false;
};

// Scrambled by hand with the start value 0xA7: a = 0x61 ^ 0xA7 = 0xC6,
// b = 0x62 ^ 0xC6 = 0xA4, c = 0x63 ^ 0xA4 = 0xC7.
TEST_F(StoredStringTest, WritesTheCurrentLayoutByteForByte) {
  tvkString abc("abc");
  // The layout is a two-byte little-endian count, a mode byte (0 for narrow), then the scrambled
  // characters: 2 + 1 + 3 = 6 bytes.
  EXPECT_EQ(Written(abc), Bytes({0x03, 0x00, 0x00, 0xC6, 0xA4, 0xC7}));
  EXPECT_EQ(GetStoredStringWriteSize(abc), 6);
  EXPECT_TRUE(abc == tvkString("abc"));  // unchanged by writing

  tvkString empty;
  // An empty string is only its zero count, with no mode byte.
  EXPECT_EQ(Written(empty), Bytes({0x00, 0x00}));
  EXPECT_EQ(GetStoredStringWriteSize(empty), 2);

  const unsigned short smile[] = {0x263A, 0};
  tvkString wide(smile);
  // The unit above 0xFF makes the string wide, so its mode byte is 1 and each unit takes two
  // bytes.
  ASSERT_EQ(wide.mode, 1);
  // 0x263A ^ 0x00A7 = 0x269D, stored little-endian.
  EXPECT_EQ(Written(wide), Bytes({0x01, 0x00, 0x01, 0x9D, 0x26}));
  EXPECT_EQ(GetStoredStringWriteSize(wide), 5);
  // Writing leaves the caller's wide unit unscrambled.
  EXPECT_EQ(wide.wideBuf[0], 0x263A);
}

TEST_F(StoredStringTest, FixtureWriterMatchesThePlayersWriter) {
  // "\xE9t\xE9" covers narrow bytes above 0x7F.
  for (const char* text : {"", "a", "hello world", "\xE9t\xE9"}) {
    fixture::ByteWriter out;
    fixture::WriteStoredString(out, text);
    EXPECT_EQ(Written(tvkString(text)), out.Data()) << text;
  }
}

TEST_F(StoredStringTest, ChoosesTheLayoutFromTheVersions) {
  struct Case {
    uint32_t game, resource;
    bool force;
    StoredStringLayout layout;
  } cases[] = {
      {28, 0, false, StoredStringLayout::kCurrent},  {0xFFFFFFFF, 0, false, StoredStringLayout::kCurrent},
      {20, 4, false, StoredStringLayout::kCurrent},  {0, 5, false, StoredStringLayout::kCurrent},
      {0, 0, true, StoredStringLayout::kCurrent},    {26, 3, true, StoredStringLayout::kCurrent},
      {26, 0, false, StoredStringLayout::kOldWide},  {27, 2, false, StoredStringLayout::kOldWide},
      {20, 3, false, StoredStringLayout::kOldWide},  {25, 0, false, StoredStringLayout::kOldNarrow},
      {20, 2, false, StoredStringLayout::kOldNarrow}, {0, 0, false, StoredStringLayout::kOldNarrow},
  };
  // The table expects force, a game version of 28 or more, or a resource version of 4 or more to
  // select the current layout; failing that, game 26 or 27 or resource 3 selects the old wide
  // layout, and everything else old narrow.
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseStoredStringLayout(c.game, c.resource, c.force), c.layout)
        << c.game << "/" << c.resource << "/" << c.force;
  }
}

TEST_F(StoredStringTest, ReadsBackWhateverSelectsTheCurrentLayout) {
  struct Case {
    uint32_t game, resource;
    bool force;
  } cases[] = {{30, 0, false}, {0, 4, false}, {20, 2, true}, {26, 3, true}};
  // stored was written scrambled, and every case below turns scrambling on, so only the way the
  // layout is chosen varies.
  Bytes stored = Written(tvkString("abc"));
  for (const Case& c : cases) {
    Settings(c.game, c.resource, true);
    // The read must replace earlier content, not append to it.
    tvkString text("old content");
    int consumed = 0;
    EXPECT_TRUE(Read(stored, text, c.force, &consumed));
    EXPECT_TRUE(text == tvkString("abc")) << c.game << "/" << c.resource;
    EXPECT_EQ(text.length, 3);
    EXPECT_EQ(consumed, 6);
  }
}

TEST_F(StoredStringTest, EmptyStoredStringEqualsADefaultString) {
  Settings(30, 0, true);
  tvkString text("x");
  int consumed = 0;
  // Two zero bytes are a complete empty string, and the result must be narrow.
  EXPECT_TRUE(Read({0x00, 0x00}, text, false, &consumed));
  EXPECT_TRUE(text == tvkString());
  EXPECT_EQ(text.mode, 0);
  EXPECT_EQ(consumed, 2);
}

TEST_F(StoredStringTest, WideTextOfSmallUnitsReadsNarrow) {
  Settings(30, 0, true);
  fixture::ByteWriter out;
  // Every unit fits in one byte, 0xE9 included, so the reader stores the text narrow.
  fixture::WriteStoredWideString(out, {'h', 'i', 0xE9});
  tvkString text;
  EXPECT_TRUE(Read(out.Data(), text));
  EXPECT_EQ(text.mode, 0);
  EXPECT_EQ(text.length, 3);
  EXPECT_STREQ(text.charBuf, "hi\xE9");

  fixture::ByteWriter wide;
  // One unit above 0xFF keeps the whole string wide.
  fixture::WriteStoredWideString(wide, {'x', 0x263A});
  EXPECT_TRUE(Read(wide.Data(), text));
  EXPECT_EQ(text.mode, 1);
  ASSERT_EQ(text.length, 2);
  EXPECT_EQ(text.wideBuf[1], 0x263A);
}

TEST_F(StoredStringTest, ReadsTheOlderLayouts) {
  // Game 26 with scrambling off selects the old wide layout: a count of 2 and two-byte units,
  // which come back as narrow text.
  Settings(26, 0, false);
  tvkString text;
  EXPECT_TRUE(Read({0x02, 0x00, 'a', 0x00, 'b', 0x00}, text));
  EXPECT_TRUE(text == tvkString("ab"));
  EXPECT_EQ(text.mode, 0);

  // Game 20 with resource 2 selects old narrow; the count 4 includes the terminating zero, so the
  // length is 3.
  Settings(20, 2, false);
  EXPECT_TRUE(Read({0x04, 0x00, 'a', 'b', 'c', 0x00}, text));
  EXPECT_EQ(text.length, 3);
  EXPECT_TRUE(text == tvkString("abc"));

  // Resource 3 selects old wide again, this time with scrambling on, matching what the fixture
  // writer produces.
  Settings(20, 3, true);
  fixture::ByteWriter out;
  fixture::WriteStoredString(out, "wide", StringLayout::kOldWide);
  EXPECT_TRUE(Read(out.Data(), text));
  EXPECT_TRUE(text == tvkString("wide"));
}

// The stored count of older files includes a terminating zero. Whether the
// last character is that zero is a question about the text, so it is asked
// after unscrambling.
TEST_F(StoredStringTest, TerminatorRuleLooksAtThePlainText) {
  // Old narrow with scrambling on, so the terminator rule has scrambled bytes to see through.
  Settings(20, 2, true);
  fixture::ByteWriter withZero;
  fixture::WriteStoredString(withZero, std::string("abc\0", 4), StringLayout::kOldNarrow);
  tvkString text;
  EXPECT_TRUE(Read(withZero.Data(), text));
  EXPECT_EQ(text.length, 3);
  EXPECT_TRUE(text == tvkString("abc"));

  // 0x61 scrambles to 0xC6, and a plain 0xC6 after it scrambles to 0: the
  // stored last byte is zero but the text's last character is not.
  const std::string plain("\x61\xC6", 2);
  fixture::ByteWriter zeroStored;
  fixture::WriteStoredString(zeroStored, plain, StringLayout::kOldNarrow);
  ASSERT_EQ(zeroStored.Data().back(), 0x00);
  EXPECT_TRUE(Read(zeroStored.Data(), text));
  EXPECT_EQ(text.length, 2);
  EXPECT_EQ(std::string(text.charBuf, 2), plain);
}

TEST_F(StoredStringTest, EveryTruncationFailsWithAnEmptyUsableString) {
  Settings(30, 0, true);
  Bytes narrow = Written(tvkString("truncate me"));
  fixture::ByteWriter wide;
  fixture::WriteStoredWideString(wide, {0x100, 0x200, 0x300});
  for (const Bytes& full : {narrow, wide.Data()}) {
    // Every prefix shorter than the full record, from zero bytes upward, must fail, for a narrow
    // and a wide record alike.
    for (size_t cut = 0; cut < full.size(); ++cut) {
      tvkString text("previous");
      EXPECT_FALSE(Read(Bytes(full.begin(), full.begin() + cut), text)) << cut;
      // A failed read leaves an empty narrow string that copies and writes as the two-byte empty
      // record, with no stale or half-filled text.
      EXPECT_EQ(text.length, 0);
      EXPECT_EQ(text.mode, 0);
      EXPECT_TRUE(text == tvkString());
      tvkString copy(text);
      EXPECT_EQ(GetStoredStringWriteSize(copy), 2);
    }
  }
}

TEST_F(StoredStringTest, ScrambleAndUnscrambleAreInverse) {
  tvkString narrow("Scramble me, any text at all");
  // Scrambling changes the text in place; UnscrambleString is given true for this narrow string
  // and false for the wide one below.
  ScrambleString(narrow);
  EXPECT_FALSE(narrow == tvkString("Scramble me, any text at all"));
  UnscrambleString(narrow, true);
  EXPECT_STREQ(narrow.charBuf, "Scramble me, any text at all");

  // 0xFFFF and 0x0100 are units whose high byte is set.
  const unsigned short units[] = {0x41, 0x263A, 0xFFFF, 0x0100, 0};
  tvkString wide(units);
  ScrambleString(wide);
  UnscrambleString(wide, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wide.wideBuf[i], units[i]);

  // Empty text must pass through both calls unchanged.
  tvkString empty;
  ScrambleString(empty);
  UnscrambleString(empty, true);
  EXPECT_TRUE(empty == tvkString());
}

TEST_F(StoredStringTest, OverlongStringsAreWrittenCutToTheLongestStoredText) {
  // 70000 characters is more than the record can hold, so the writer cuts the text to
  // kMaxStoredLength characters.
  std::string longText(70000, 'q');
  tvkString text(longText.c_str());
  Bytes stored = Written(text);
  EXPECT_EQ(int(stored.size()), GetStoredStringWriteSize(text));
  // Three header bytes, count and mode, plus kMaxStoredLength characters; the size helper must
  // agree with the bytes actually written.
  EXPECT_EQ(stored.size(), 3u + kMaxStoredLength);
  Settings(30, 0, true);
  tvkString back;
  // Reading needs the current layout with scrambling on, matching how the record was written.
  EXPECT_TRUE(Read(stored, back));
  EXPECT_EQ(back.length, kMaxStoredLength);
}

}  // namespace
