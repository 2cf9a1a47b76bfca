// The index that finds embedded files by name: which entry a name finds
// (the first of the table under every spelling the path comparison holds
// equal), checked against a brute-force model, and what an open costs
// whatever the size of the table; a quit during the table's reading or
// indexing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/EmbeddedFileTable.h"
#include "foundation/EmbeddedFiles.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ContainerWriter.h"
#include "tests/foundation/ScopedReadingSettings.h"
#include "tests/foundation/StopAtAsk.h"

using fixture::Bytes;

namespace {

// The model of a name match, written apart from the player's: same length,
// each character the same or both a separator.
bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    bool separators = (a[i] == '/' || a[i] == '\\') && (b[i] == '/' || b[i] == '\\');
    if (a[i] != b[i] && !separators) return false;
  }
  return true;
}

// Every text of up to maxLength characters of the alphabet.
std::vector<std::string> AllTexts(const std::string& alphabet, size_t maxLength) {
  std::vector<std::string> texts = {""};
  for (size_t from = 0; texts[from].size() < maxLength; ++from) {
    for (char c : alphabet) texts.push_back(texts[from] + c);
  }
  return texts;
}

// A container in memory whose embedded file i holds the two bytes of i
// (little-endian), its table read and registered as the player does.
class RegisteredTable {
 public:
  // stop: asked while the table is read and indexed (may be null).
  explicit RegisteredTable(const std::vector<std::string>& names, LoadStop* readStop = nullptr,
                           LoadStop* indexStop = nullptr) {
    fixture::ContainerWriter writer;
    writer.PlayerImage(Bytes(16, 0x90)).Vault(Bytes(8, 0x11)).GameStream(Bytes(8, 0x22));
    for (size_t i = 0; i < names.size(); ++i) writer.AddFile(names[i], {uint8_t(i), uint8_t(i >> 8)});
    bytes_ = writer.Build();
    container_ = tvkRWFromConstMem(bytes_.data(), int(bytes_.size()));
    stEmbeddedFile* list = nullptr;
    read_ = container_ && tvkRWseek(container_, int(writer.TableStart()), SEEK_SET) >= 0 &&
            ReadEmbeddedFileTable(container_, &list, readStop);
    position_ = container_ ? tvkRWtell(container_) : -1;
    tableStart_ = int(writer.TableStart());
    RegisterEmbeddedFiles(container_, writer.FilesBase(), list, indexStop);
  }
  ~RegisteredTable() {
    FreeEmbeddedFiles();
    if (container_) tvkRWclose(container_);
    RegisterEmbeddedFiles(nullptr, 0, nullptr);
  }
  bool Read() const { return read_; }
  // Where the reading of the table left the container, from the table's start.
  int ReadBytes() const { return position_ - tableStart_; }

  // The number of the entry the name opens, -1 when it opens none.
  static int EntryOpenedBy(const std::string& name) {
    tvkRWops* file = OpenEmbeddedFile(name.c_str(), "rb");
    if (!file) return -1;
    uint8_t bytes[2] = {0, 0};
    int got = tvkRWread(file, bytes, 1, 2);
    tvkRWclose(file);
    return got == 2 ? bytes[0] | bytes[1] << 8 : -2;
  }

 private:
  // Names as a game stream of version 30 stores them.
  ScopedReadingSettings settings_{true, 30, true};
  Bytes bytes_;
  tvkRWops* container_ = nullptr;
  bool read_ = false;
  int position_ = -1;
  int tableStart_ = 0;
};

TEST(EmbeddedFileIndex, ANameFindsTheFirstEntryOfEverySpellingOfIt) {
  // Both separators, both cases, a byte above 127 and doubled separators:
  // short texts of these repeat under many spellings.
  const std::string alphabet = "aA/\\\xe9";
  std::vector<std::string> queries = AllTexts(alphabet, 4);
  std::mt19937 random(76);
  for (int seed = 0; seed < 3; ++seed) {
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) names.push_back(queries[random() % queries.size()]);
    RegisteredTable table(names);
    ASSERT_TRUE(table.Read());
    int found = 0;
    for (const std::string& query : queries) {
      int expected = -1;
      for (size_t i = 0; i < names.size() && expected < 0; ++i)
        if (SameFileName(names[i], query)) expected = int(i);
      EXPECT_EQ(RegisteredTable::EntryOpenedBy(query), expected) << "\"" << query << "\"";
      EXPECT_EQ(IsEmbeddedFileName(query.c_str()), expected >= 0) << "\"" << query << "\"";
      found += expected >= 0;
    }
    // The tables hold duplicates and leave names out: both kinds of answer are asked.
    EXPECT_GT(found, 100);
    EXPECT_LT(found, int(queries.size()));
  }
}

TEST(EmbeddedFileIndex, AnOpenComparesAsFewNamesInALargeTableAsInASmallOne) {
  for (int count : {8, 4096}) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("sounds/s" + std::to_string(i) + ".wav");
    RegisteredTable table(names);
    ASSERT_TRUE(table.Read());
    uint64_t most = 0;
    for (int i = 0; i < count; ++i) {
      // The other separator finds the same entry.
      std::string name = (i % 2 ? "sounds\\s" : "sounds/s") + std::to_string(i) + ".wav";
      uint64_t before = EmbeddedNameComparisons();
      ASSERT_EQ(RegisteredTable::EntryOpenedBy(name), i) << name;
      uint64_t missingBefore = EmbeddedNameComparisons();
      EXPECT_EQ(RegisteredTable::EntryOpenedBy(name + "x"), -1);
      uint64_t after = EmbeddedNameComparisons();
      most = std::max({most, missingBefore - before, after - missingBefore});
    }
    // A walk of the table compares i + 1 names to open entry i, and all
    // of them to miss.
    EXPECT_LE(most, 2u) << count << " files";
  }
}

// A quit while the table is read: the reading stops at the entry where the
// stop first says so, nothing of the table answers, and it is said once.
// Entries are laid as the table's layout says: "f<i>" of 4 characters as a
// stored string (2 bytes of count, a mode byte, the text) and two words,
// 15 bytes each, after the 4 bytes of the count.
TEST(EmbeddedFileIndex, AQuitWhileTheTableIsReadStopsItAtTheNextEntry) {
  std::vector<std::string> names;
  for (int i = 100; i < 400; ++i) names.push_back("f" + std::to_string(i));
  const struct {
    int stopAt;
    int entriesRead;
  } cases[] = {{1, 0}, {7, 6}, {300, 299}, {0, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stopAt);
    tvkLogCapture log;
    StopAtAsk stop(c.stopAt);
    RegisteredTable table(names, &stop);
    ASSERT_TRUE(table.Read());
    EXPECT_EQ(table.ReadBytes(), 4 + 15 * c.entriesRead);
    EXPECT_EQ(stop.Asks(), c.stopAt ? c.stopAt : 300);
    bool stopped = c.stopAt > 0;
    EXPECT_EQ(IsEmbeddedFileName("f100"), !stopped);
    EXPECT_EQ(RegisteredTable::EntryOpenedBy("f399"), stopped ? -1 : 299);
    EXPECT_EQ(log.Count(TVK_LOG_INFO, "FILES"), stopped ? 1u : 0u);
    if (stopped) {
      std::string said = "the load was stopped at entry " + std::to_string(c.entriesRead + 1) + " of 300";
      EXPECT_TRUE(log.Contains("FILES", said.c_str()));
    }
  }
}

// A quit while the table is indexed: the index is left, and every name
// still finds its first entry (by a walk of the table, until the quit).
TEST(EmbeddedFileIndex, AQuitWhileTheTableIsIndexedLeavesEveryNameFound) {
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) names.push_back("d/f" + std::to_string(i % 1500));
  StopAtAsk stop(2);
  RegisteredTable table(names, nullptr, &stop);
  ASSERT_TRUE(table.Read());
  EXPECT_EQ(stop.Asks(), 2);
  for (int i = 0; i < 1500; i += 7) EXPECT_EQ(RegisteredTable::EntryOpenedBy("d\\f" + std::to_string(i)), i);
  EXPECT_EQ(RegisteredTable::EntryOpenedBy("d/f1500"), -1);
}

}  // namespace
