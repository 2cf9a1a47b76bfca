// The index that finds embedded files by name: which entry a name finds
// (the first of the table under every spelling the path comparison holds
// equal), checked against a brute-force model, and what an open costs
// whatever the size of the table.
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
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/ContainerWriter.h"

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
  explicit RegisteredTable(const std::vector<std::string>& names) {
    savedPrefixed_ = IsStreamStringPrefixed();
    savedVersion_ = GetGameFileVersion();
    savedScrambled_ = AreStringsScrambled();
    SetStreamStringPrefixed(true);
    SetGameFileVersion(30);
    SetStringsScrambled(true);
    fixture::ContainerWriter writer;
    writer.PlayerImage(Bytes(16, 0x90)).Vault(Bytes(8, 0x11)).GameStream(Bytes(8, 0x22));
    for (size_t i = 0; i < names.size(); ++i) writer.AddFile(names[i], {uint8_t(i), uint8_t(i >> 8)});
    bytes_ = writer.Build();
    container_ = tvkRWFromConstMem(bytes_.data(), int(bytes_.size()));
    stEmbeddedFile* list = nullptr;
    read_ = container_ && tvkRWseek(container_, int(writer.TableStart()), SEEK_SET) >= 0 &&
            ReadEmbeddedFileTable(container_, &list);
    RegisterEmbeddedFiles(container_, writer.FilesBase(), list);
  }
  ~RegisteredTable() {
    FreeEmbeddedFiles();
    if (container_) tvkRWclose(container_);
    RegisterEmbeddedFiles(nullptr, 0, nullptr);
    SetStreamStringPrefixed(savedPrefixed_);
    SetGameFileVersion(savedVersion_);
    SetStringsScrambled(savedScrambled_);
  }
  bool Read() const { return read_; }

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
  Bytes bytes_;
  tvkRWops* container_ = nullptr;
  bool read_ = false;
  bool savedPrefixed_ = false;
  uint32_t savedVersion_ = 0;
  bool savedScrambled_ = false;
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

}  // namespace
