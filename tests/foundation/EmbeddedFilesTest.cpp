// Files embedded in the container: lookup by name, bounds of each entry, the
// shared container's position, and registration replacing the list.
#include "foundation/EmbeddedFiles.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "platform/tvkLog.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "foundation/EmbeddedFileTable.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ContainerWriter.h"
#include "tests/foundation/ScopedReadingSettings.h"

using fixture::Bytes;

namespace {

// Bytes count up from first and wrap at 256, so every offset has known content. In Sequence(300,
// 7), index 248 holds 255 and index 249 holds 0.
Bytes Sequence(size_t size, uint8_t first) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(first + i);
  return bytes;
}

// Reads one byte at a time from the current position until a read returns something other than 1.
// It therefore stops at the end of an entry or on an error.
Bytes ReadAll(tvkRWops* stream) {
  Bytes bytes;
  int c;
  unsigned char byte;
  while ((c = tvkRWread(stream, &byte, 1, 1)) == 1) bytes.push_back(byte);
  return bytes;
}

// A container file on disk with three embedded files, registered as the
// player does after loading a game.
class EmbeddedFilesTest : public ::testing::Test {
 protected:
  // The container holds a 64-byte player image, a 32-byte vault, the game stream, the table and
  // then the file data. The embedded files are registered against the open container file, as the
  // player does after loading a game.
  void SetUp() override {
    music_ = Sequence(300, 7);
    level_ = Sequence(9, 100);
    gameStream_ = Sequence(200, 50);
    fixture::ContainerWriter writer;
    writer.PlayerImage(Bytes(64, 0x90)).Vault(Bytes(32, 0x11)).GameStream(gameStream_);
    writer.AddFile("data\\music.ogg", music_).AddFile("levels/one.dat", level_);
    // This name differs from the first entry only in case and separator. Test 533 uses it to show
    // that separators are interchangeable but case is not.
    writer.AddFile("DATA/music.ogg", Bytes(5, 0xEE));
    ASSERT_TRUE(fixture::ByteWriter().Raw(writer.Build()).SaveToFile(path_));
    filesBase_ = writer.FilesBase();
    // 32 is the vault's length, so the game stream is taken to start right after the vault at
    // DataStart.
    gameStreamStart_ = writer.DataStart() + 32;
    container_ = tvkRWFromFile(path_.c_str(), "rb");
    ASSERT_NE(container_, nullptr);
    // The table is read from the container's current position, so the container must first be
    // placed at TableStart.
    ASSERT_EQ(tvkRWseek(container_, int(writer.TableStart()), SEEK_SET), int(writer.TableStart()));
    stEmbeddedFile* list = nullptr;
    ASSERT_TRUE(ReadEmbeddedFileTable(container_, &list));
    // The list read from the table is registered, and this fixture frees it only through
    // FreeEmbeddedFiles in TearDown.
    RegisterEmbeddedFiles(container_, filesBase_, list);
  }

  // container_ is null when a test has already closed the container (see test 633), which avoids
  // closing it twice.
  void TearDown() override {
    if (container_) tvkRWclose(container_);
    FreeEmbeddedFiles();
    remove(path_.c_str());
  }

  const std::string path_ = fixture::TemporaryPath("container");
  tvkRWops* container_ = nullptr;
  uint32_t filesBase_ = 0;
  uint32_t gameStreamStart_ = 0;
  Bytes music_, level_, gameStream_;
  // Names as a game stream of version 30 stores them (set before SetUp,
  // put back after TearDown).
  ScopedReadingSettings settings_{true, 30, true};
};

// tvkRWFromFile looks up embedded names first. "Data/music.ogg" matches no entry in case and
// exists nowhere on disk, so it opens nothing.
TEST_F(EmbeddedFilesTest, NamesMatchWithEitherSeparatorButWithCase) {
  tvkRWops* music = tvkRWFromFile("data/music.ogg", "rb");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(ReadAll(music), music_);
  tvkRWclose(music);
  tvkRWops* upper = tvkRWFromFile("DATA\\music.ogg", "rb");
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(ReadAll(upper), Bytes(5, 0xEE));
  tvkRWclose(upper);
  EXPECT_EQ(tvkRWFromFile("Data/music.ogg", "rb"), nullptr);
}

// Text mode and write modes are refused. "rb+" opens the entry, but writes return 0 items.
TEST_F(EmbeddedFilesTest, OnlyReadBinaryModesOpenEmbeddedFiles) {
  EXPECT_EQ(OpenEmbeddedFile("levels/one.dat", "r"), nullptr);
  EXPECT_EQ(OpenEmbeddedFile("levels/one.dat", "wb"), nullptr);
  EXPECT_EQ(OpenEmbeddedFile(nullptr, "rb"), nullptr);
  tvkRWops* stream = OpenEmbeddedFile("levels/one.dat", "rb+");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(tvkRWwrite(stream, "x", 1, 1), 0);
  // getc is not served by an embedded stream: it returns -1, and test 556 shows that it leaves the
  // position unchanged.
  EXPECT_EQ(tvkRWgetc(stream), -1);
  tvkRWclose(stream);
}

// Seeks are clamped to the 9-byte entry: 100 past the end lands on 9, and 100 back from there
// lands on 0. An unknown whence value (7) gives -1.
TEST_F(EmbeddedFilesTest, SeeksAreClampedToTheEntry) {
  tvkRWops* level = tvkRWFromFile("levels/one.dat", "rb");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(tvkRWseek(level, 100, SEEK_END), 9);
  EXPECT_EQ(tvkRWseek(level, -100, SEEK_CUR), 0);
  EXPECT_EQ(tvkRWseek(level, 3, SEEK_SET), 3);
  EXPECT_EQ(tvkRWgetc(level), -1);
  unsigned char byte = 0;
  EXPECT_EQ(tvkRWread(level, &byte, 1, 1), 1);
  EXPECT_EQ(byte, level_[3]);
  EXPECT_EQ(tvkRWseek(level, 0, 7), -1);
  tvkRWclose(level);
}

// 9 bytes hold two whole 4-byte items. The partial third item is neither counted nor consumed, so
// the position stays at 8 rather than 9.
TEST_F(EmbeddedFilesTest, ReadsOnlyWholeItemsWithinTheEntry) {
  tvkRWops* level = tvkRWFromFile("levels/one.dat", "rb");
  uint32_t items[10] = {};
  EXPECT_EQ(tvkRWread(level, items, 4, 10), 2);  // 9 bytes: 2 items, 1 byte left
  EXPECT_EQ(tvkRWtell(level), 8);
  unsigned char last = 0;
  EXPECT_EQ(tvkRWread(level, &last, 1, 5), 1);
  EXPECT_EQ(last, level_[8]);
  EXPECT_EQ(tvkRWread(level, &last, 1, 1), 0);
  tvkRWclose(level);
}

// Forty rounds read 40×5 = 200 bytes of container, which is the whole game stream, and 40×3 = 120
// bytes of music. The level stream runs dry after 9 one-byte rounds. Every stream keeps its own
// position even though all of them read through the same container.
TEST_F(EmbeddedFilesTest, InterleavedReadsOfContainerAndEmbeddedFilesDoNotMix) {
  ASSERT_EQ(tvkRWseek(container_, int(gameStreamStart_), SEEK_SET), int(gameStreamStart_));
  tvkRWops* music = tvkRWFromFile("data/music.ogg", "rb");
  tvkRWops* level = tvkRWFromFile("levels/one.dat", "rb");
  Bytes fromContainer, fromMusic, fromLevel;
  for (int round = 0; round < 40; ++round) {
    unsigned char chunk[5];
    int got = tvkRWread(container_, chunk, 1, 5);
    fromContainer.insert(fromContainer.end(), chunk, chunk + got);
    got = tvkRWread(music, chunk, 1, 3);
    fromMusic.insert(fromMusic.end(), chunk, chunk + got);
    if (tvkRWread(level, chunk, 1, 1) == 1) fromLevel.push_back(chunk[0]);
  }
  EXPECT_EQ(fromContainer, gameStream_);
  EXPECT_EQ(fromMusic, Bytes(music_.begin(), music_.begin() + 120));
  EXPECT_EQ(fromLevel, level_);
  EXPECT_EQ(tvkRWtell(container_), int(gameStreamStart_ + gameStream_.size()));
  tvkRWclose(music);
  tvkRWclose(level);
}

// Registering again drops the earlier entries. "other.bin" at offset 0 from the files base covers
// the first 4 bytes of music, which was added first.
TEST_F(EmbeddedFilesTest, ASecondRegistrationReplacesTheList) {
  stEmbeddedFile* other = NewEmbeddedFile("other.bin", 0, 4);
  RegisterEmbeddedFiles(container_, filesBase_, other);
  EXPECT_EQ(OpenEmbeddedFile("levels/one.dat", "rb"), nullptr);
  tvkRWops* stream = tvkRWFromFile("other.bin", "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(stream), Bytes(music_.begin(), music_.begin() + 4));
  tvkRWclose(stream);
}

// "past.bin" starts 3 bytes before the end of the container and claims a huge size, so it is cut
// to 3 bytes. The offset of "beyond.bin" plus its size runs past 32 bits, and the entry must still
// read as empty. Each cut entry logs one warning that names it.
TEST_F(EmbeddedFilesTest, EntriesReachingPastTheContainerAreCut) {
  int64_t size = tvkRWseek(container_, 0, SEEK_END);
  stEmbeddedFile* entries = NewEmbeddedFile("past.bin", uint32_t(size - filesBase_ - 3), 0xFFFFFFF0u);
  entries->next = NewEmbeddedFile("beyond.bin", 0xFFFFFFF0u, 0x20);
  tvkLogCapture log;
  RegisterEmbeddedFiles(container_, filesBase_, entries);
  EXPECT_EQ(2u, log.Count(TVK_LOG_WARNING, "FILES"));
  EXPECT_TRUE(log.Contains("FILES", "\"past.bin\""));
  EXPECT_TRUE(log.Contains("FILES", "\"beyond.bin\""));
  tvkRWops* past = tvkRWFromFile("past.bin", "rb");
  ASSERT_NE(past, nullptr);
  // These are the last three bytes of the container as the writer builds it.
  EXPECT_EQ(ReadAll(past), Bytes({'V', 'K', 'X'}));
  // A seek far past the end stops at the cut size, not the size stored in the entry.
  EXPECT_EQ(tvkRWseek(past, 0x7FFFFFFF, SEEK_SET), 3);
  tvkRWclose(past);
  tvkRWops* beyond = tvkRWFromFile("beyond.bin", "rb");
  ASSERT_NE(beyond, nullptr);
  EXPECT_TRUE(ReadAll(beyond).empty());
  tvkRWclose(beyond);
}

// After the container is closed, no embedded name opens. A stream opened before the close gets 0
// from reads and -1 from seeks. container_ is cleared so that TearDown does not close it again.
TEST_F(EmbeddedFilesTest, AfterTheContainerClosesNamesOpenFromDisk) {
  tvkRWops* open = tvkRWFromFile("levels/one.dat", "rb");
  tvkRWclose(container_);
  container_ = nullptr;
  EXPECT_EQ(OpenEmbeddedFile("levels/one.dat", "rb"), nullptr);
  unsigned char byte;
  EXPECT_EQ(tvkRWread(open, &byte, 1, 1), 0);  // no container left to read from
  EXPECT_EQ(tvkRWseek(open, 0, SEEK_SET), -1);
  tvkRWclose(open);
}

// Not a fixture, so the reading settings are saved and restored by hand. Both string layouts must
// read back the same two entries, including a size that uses all 32 bits.
TEST(EmbeddedFileTable, ReadsZeroTerminatedAndPrefixedNames) {
  bool saved = IsStreamStringPrefixed();
  uint32_t savedVersion = GetGameFileVersion();
  bool savedScrambled = AreStringsScrambled();
  SetGameFileVersion(30);
  SetStringsScrambled(true);
  for (bool prefixed : {false, true}) {
    SetStreamStringPrefixed(prefixed);
    fixture::ByteWriter out;
    fixture::WriteEmbeddedFileTable(out, {{"a.wav", 0, 10}, {"dir\\b.ogg", 10, 0x12345678}}, prefixed);
    tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
    stEmbeddedFile* list = nullptr;
    ASSERT_TRUE(ReadEmbeddedFileTable(stream, &list));
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->name, "a.wav");
    EXPECT_EQ(list->size, 10u);
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->name, "dir\\b.ogg");
    EXPECT_EQ(list->next->offset, 10u);
    EXPECT_EQ(list->next->size, 0x12345678u);
    EXPECT_EQ(list->next->next, nullptr);
    FreeEmbeddedFileList(list);
    tvkRWclose(stream);
  }
  SetStreamStringPrefixed(saved);
  SetGameFileVersion(savedVersion);
  SetStringsScrambled(savedScrambled);
}

// Every truncation of a two-entry table must fail, log exactly one entry and give back a null
// list. The list starts as a non-null sentinel to prove it is written.
TEST(EmbeddedFileTable, TruncatedTablesAndHugeCountsFailCleanly) {
  bool saved = IsStreamStringPrefixed();
  SetStreamStringPrefixed(false);
  fixture::ByteWriter full;
  fixture::WriteEmbeddedFileTable(full, {{"a.wav", 0, 10}, {"b.wav", 10, 20}}, false);
  for (size_t cut = 0; cut < full.Size(); ++cut) {
    tvkRWops* stream = tvkRWFromConstMem(full.Data().data(), int(cut));
    stEmbeddedFile* list = reinterpret_cast<stEmbeddedFile*>(1);
    tvkLogCapture log;
    SDL_ClearError();
    EXPECT_FALSE(ReadEmbeddedFileTable(stream, &list)) << cut;
    // Recorded once; the player shows where the table ended.
    EXPECT_EQ(1u, log.Count(TVK_LOG_INFO, "FILES")) << cut;
    EXPECT_EQ(1u, log.Entries().size()) << cut;
    // Each entry takes 14 bytes ("a.wav" and its zero is 6 bytes, plus two 4-byte words). Cuts 0
    // to 3 end inside the count, cuts 4 to 17 end inside entry 1, and the rest end inside entry 2.
    EXPECT_STREQ(SDL_GetError(), cut < 4        ? "it ends inside its count"
                                 : cut < 4 + 14 ? "entry 1 of 2 is cut off"
                                                : "entry 2 of 2 is cut off")
        << cut;
    EXPECT_EQ(list, nullptr);
    tvkRWclose(stream);
  }
  fixture::ByteWriter huge;
  // A count of 0xFFFFFFFF followed by one entry must fail at entry 2, which shows the table is
  // read entry by entry.
  huge.LE32(0xFFFFFFFFu).ZeroTerminated("x").LE32(1).LE32(2);
  tvkRWops* stream = tvkRWFromConstMem(huge.Data().data(), int(huge.Size()));
  stEmbeddedFile* list = nullptr;
  tvkLogCapture log;
  EXPECT_FALSE(ReadEmbeddedFileTable(stream, &list));
  EXPECT_TRUE(log.Contains("FILES", "entry 2 of 4294967295"));
  tvkRWclose(stream);
  fixture::ByteWriter empty;
  empty.LE32(0);
  // A count of 0 succeeds with an empty list.
  stream = tvkRWFromConstMem(empty.Data().data(), 4);
  EXPECT_TRUE(ReadEmbeddedFileTable(stream, &list));
  EXPECT_EQ(list, nullptr);
  tvkRWclose(stream);
  SetStreamStringPrefixed(saved);
}

// Only the sign of the result is compared. Apart from separators, characters compare by byte: 'D'
// is below 'd', and a name that is a prefix of another is smaller.
TEST(PathCompare, SeparatorsAreEqualOtherCharactersExact) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"data/music.ogg", "data\\music.ogg", 0}, {"a\\b/c", "a/b\\c", 0},
      {"DATA/x", "data/x", -1},                 {"data/x", "data/x2", -1},
      {"b", "a", 1},                            {"", "", 0},
  };
  for (const Case& c : cases) {
    int result = PathCompare(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
  }
}

}  // namespace

namespace {

// SDL_mixer's audio thread reads music from the container while the main
// thread reads records from it: each must see its own bytes.
TEST_F(EmbeddedFilesTest, ConcurrentReadersOfTheSharedContainerSeeTheirOwnBytes) {
  tvkRWops* music = tvkRWFromFile("data/music.ogg", "rb");  // makes the stream mutex
  ASSERT_NE(music, nullptr);
  bool musicCorrect = true;
  // The audio thread rewinds and rereads the music while the main thread rereads the game stream.
  // Each flag is written by one thread and read only after join.
  std::thread audio([&] {
    for (int round = 0; round < 200; ++round) {
      tvkRWseek(music, 0, SEEK_SET);
      Bytes got = ReadAll(music);
      if (got != music_) musicCorrect = false;
    }
  });
  bool containerCorrect = true;
  for (int round = 0; round < 200; ++round) {
    tvkRWseek(container_, int(gameStreamStart_), SEEK_SET);
    Bytes got;
    unsigned char chunk[7];
    int n;
    // Reads come in 7-byte chunks: 28 chunks give 196 bytes, and the 29th takes the total to 203,
    // running into the bytes after the stream. The resize trims the result back to 200 before
    // comparing.
    while (got.size() < gameStream_.size() && (n = tvkRWread(container_, chunk, 1, 7)) > 0) {
      got.insert(got.end(), chunk, chunk + n);
    }
    got.resize(std::min(got.size(), gameStream_.size()));
    if (got != gameStream_) containerCorrect = false;
  }
  audio.join();
  tvkRWclose(music);
  EXPECT_TRUE(musicCorrect);
  EXPECT_TRUE(containerCorrect);
}

}  // namespace

namespace {

// An embedded entry is registered under a real disk path. "rb" gets the embedded bytes, the first
// 3 of music, while "r" bypasses the list and reads the 4 bytes on disk.
TEST_F(EmbeddedFilesTest, OtherModesOpenTheNameOnDisk) {
  std::string diskPath = path_ + ".disk";
  ASSERT_TRUE(fixture::ByteWriter().Text("disk").SaveToFile(diskPath));
  RegisterEmbeddedFiles(container_, filesBase_, NewEmbeddedFile(diskPath.c_str(), 0, 3));
  tvkRWops* embedded = tvkRWFromFile(diskPath.c_str(), "rb");
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(ReadAll(embedded), Bytes(music_.begin(), music_.begin() + 3));
  tvkRWclose(embedded);
  tvkRWops* disk = tvkRWFromFile(diskPath.c_str(), "r");
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(ReadAll(disk), Bytes({'d', 'i', 's', 'k'}));
  tvkRWclose(disk);
  remove(diskPath.c_str());
}

// Not a fixture: a memory container gets the same sharing as a file.
TEST(EmbeddedFilesInMemory, AMemoryContainerIsSharedTheSameWay) {
  Bytes image;
  for (int i = 0; i < 64; ++i) image.push_back(uint8_t(i));
  tvkRWops* container = tvkRWFromConstMem(image.data(), int(image.size()));
  stEmbeddedFile* list = NewEmbeddedFile("inner", 8, 16);
  // The files base is 32 and the offset is 8, so the entry's 16 bytes are 40 to 55 of the image.
  RegisterEmbeddedFiles(container, 32, list);  // the entry covers 40..55
  tvkRWops* inner = tvkRWFromFile("inner", "rb");
  ASSERT_NE(inner, nullptr);
  unsigned char a[4], b[4];
  ASSERT_EQ(tvkRWread(container, a, 1, 4), 4);
  ASSERT_EQ(tvkRWread(inner, b, 1, 4), 4);
  EXPECT_EQ(Bytes(a, a + 4), Bytes({0, 1, 2, 3}));
  EXPECT_EQ(Bytes(b, b + 4), Bytes({40, 41, 42, 43}));
  ASSERT_EQ(tvkRWread(container, a, 1, 4), 4);
  EXPECT_EQ(Bytes(a, a + 4), Bytes({4, 5, 6, 7}));
  // Reads of the inner entry do not move the container's own position.
  EXPECT_EQ(tvkRWtell(container), 8);
  // 2 bytes before the end of the 16-byte entry is 14, so only 2 of the 4 bytes asked for remain.
  EXPECT_EQ(tvkRWseek(inner, -2, SEEK_END), 14);
  ASSERT_EQ(tvkRWread(inner, b, 1, 4), 2);
  EXPECT_EQ(Bytes(b, b + 2), Bytes({54, 55}));
  tvkRWclose(inner);
  tvkRWclose(container);
  // Frees the list and registers nothing, so later tests find no container left behind.
  FreeEmbeddedFiles();
  RegisterEmbeddedFiles(nullptr, 0, nullptr);
}

}  // namespace
