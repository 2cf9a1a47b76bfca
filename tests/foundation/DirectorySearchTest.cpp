// Directory search: patterns, attribute bits and masks, and the table of
// open searches.
#include "foundation/DirectorySearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/fixture/ByteWriter.h"

namespace {

// Attributes and size of one listed entry. operator== and the PrintTo below let gtest compare
// these values and print them on failure.
struct Listed {
  int attributes;
  int64_t size;
  bool operator==(const Listed& other) const { return attributes == other.attributes && size == other.size; }
};
using Listing = std::map<std::string, Listed>;

// Found by argument-dependent lookup, so failure messages show {attributes, size} instead of raw
// bytes.
void PrintTo(const Listed& listed, std::ostream* os) { *os << "{" << listed.attributes << ", " << listed.size << "}"; }

// A scratch directory holding one entry of every kind.
class DirectorySearchTest : public ::testing::Test {
 protected:
  // Each file's mode is chosen so that it carries exactly one attribute bit, or none at all. Mode
  // 0200 leaves the owner unable to read, and names with a leading dot are hidden.
  void SetUp() override {
    ASSERT_EQ(mkdir(root_.c_str(), 0700), 0);
    Create("a.txt", 5, 0644);
    Create("b.dat", 3, 0444);      // read-only
    Create(".hidden", 1, 0644);
    Create("noread", 2, 0200);     // the owner may not read
    Create("plain", 7, 0644);      // no extension
    ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/.hiddendir").c_str(), 0755), 0);
  }

  // Files go first and the root goes last, because rmdir fails on a directory that still has
  // entries.
  void TearDown() override {
    for (const char* name : {"a.txt", "b.dat", ".hidden", "noread", "plain"}) remove((root_ + "/" + name).c_str());
    rmdir((root_ + "/sub").c_str());
    rmdir((root_ + "/.hiddendir").c_str());
    rmdir(root_.c_str());
  }

  void Create(const char* name, size_t size, mode_t mode) {
    std::string path = root_ + "/" + name;
    ASSERT_TRUE(fixture::ByteWriter().Fill(0x5A, size).SaveToFile(path));
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }

  // Everything one search returns, closing it.
  static Listing List(const std::string& pattern, int mask) {
    Listing listing;
    stSearchEntry entry;
    int handle = DirectorySearchFirst(pattern.c_str(), mask, &entry);
    if (handle < 0) return listing;
    do {
      EXPECT_EQ(listing.count(entry.name), 0u) << entry.name;
      listing[entry.name] = {entry.attributes, entry.size};
    } while (DirectorySearchNext(handle, &entry) == 0);
    // Once Next has reported the end, a further call must still return -1 rather than wrap or
    // crash.
    EXPECT_EQ(DirectorySearchNext(handle, &entry), -1);  // stays at the end
    EXPECT_EQ(DirectorySearchClose(handle), 0);
    return listing;
  }

  // std::map iterates in byte order, so the names come back sorted. '.' sorts before letters,
  // which gives ".", "..", ".hidden" before "a.txt".
  std::vector<std::string> Names(const std::string& pattern, int mask) const {
    std::vector<std::string> names;
    for (const auto& item : List(pattern, mask)) names.push_back(item.first);
    return names;
  }

  const std::string root_ = fixture::TemporaryPath("dir_search");
};

TEST_F(DirectorySearchTest, EveryEntryCarriesItsAttributesAndSize) {
  // The size of a directory depends on the filesystem, so it is taken from stat rather than
  // written as a constant.
  int64_t directorySize = 0;
  struct stat info;
  ASSERT_EQ(stat((root_ + "/sub").c_str(), &info), 0);
  directorySize = info.st_size;
  // Mask 15 holds all four attribute bits, so every entry passes.
  Listing all = List(root_ + "/*", 15);
  EXPECT_EQ(all["a.txt"], (Listed{0, 5}));
  EXPECT_EQ(all["b.dat"], (Listed{kEntryReadOnly, 3}));
  EXPECT_EQ(all[".hidden"], (Listed{kEntryHidden, 1}));
  EXPECT_EQ(all["noread"], (Listed{kEntryUnreadable, 2}));
  EXPECT_EQ(all["plain"], (Listed{0, 7}));
  EXPECT_EQ(all["sub"], (Listed{kEntryDirectory, directorySize}));
  EXPECT_EQ(all[".hiddendir"].attributes, kEntryDirectory | kEntryHidden);
  // glob lists the directory itself and its parent as hidden directories.
  EXPECT_EQ(all["."].attributes, kEntryDirectory | kEntryHidden);
  EXPECT_EQ(all[".."].attributes, kEntryDirectory | kEntryHidden);
  // Nine entries: five files, "sub", ".hiddendir", "." and "..".
  EXPECT_EQ(all.size(), 9u);
}

// An entry is listed when its attribute bits are a subset of the mask. For example, "b.dat"
// (read-only) needs the read-only bit, and plain files pass even with mask 0. The directory bit is
// the exception, as the cases below show.
TEST_F(DirectorySearchTest, OnlyEntriesWhoseAttributesLieWithinTheMaskAreListed) {
  using Names = std::vector<std::string>;
  struct Case {
    int mask;
    Names names;
  } cases[] = {
      {0, {"a.txt", "plain"}},
      {kEntryReadOnly, {"a.txt", "b.dat", "plain"}},
      {kEntryHidden, {".hidden", "a.txt", "plain"}},
      {kEntryUnreadable, {"a.txt", "noread", "plain"}},
      // 8 and 10 ask for directories only.
      {kEntryDirectory, {"sub"}},
      {kEntryDirectory | kEntryHidden, {".", "..", ".hiddendir", "sub"}},
      // Any other mask with the directory bit lists files as well.
      {kEntryDirectory | kEntryReadOnly, {"a.txt", "b.dat", "plain", "sub"}},
      {kEntryDirectory | kEntryHidden | kEntryReadOnly,
       {".", "..", ".hidden", ".hiddendir", "a.txt", "b.dat", "plain", "sub"}},
  };
  // The local alias Names hides the member function of the same name, so the member has to be
  // reached through this->.
  for (const Case& c : cases) EXPECT_EQ(this->Names(root_ + "/*", c.mask), c.names) << "mask " << c.mask;
}

TEST_F(DirectorySearchTest, PatternsAreNormalisedAndStarDotStarMeansEveryName) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(this->Names(root_ + "/*.*", 0), (Names{"a.txt", "plain"}));
  // The literal holds two backslash characters. They must be read as a separator, giving the same
  // result as "/".
  EXPECT_EQ(this->Names(root_ + "\\\\*.*", 0), (Names{"a.txt", "plain"}));
  EXPECT_EQ(this->Names(root_ + "/*.txt", 0), (Names{"a.txt"}));
  // "p*.*" is matched literally, so it needs a dot, and "plain" has none.
  EXPECT_EQ(this->Names(root_ + "/p*.*", 0), (Names{}));  // only a whole "*.*" component is widened
  // A pattern without wildcards lists just that entry. Mask 8 is needed because "sub" is a
  // directory.
  EXPECT_EQ(this->Names(root_ + "/sub", 8), (Names{"sub"}));
}

// Every failure gives -1: no match, an entry outside the mask, null arguments, and handles that
// are out of range or not open. Handle 0 is not open in this test.
TEST_F(DirectorySearchTest, NothingToListGivesNoSearch) {
  stSearchEntry entry;
  EXPECT_EQ(DirectorySearchFirst((root_ + "/*.none").c_str(), 15, &entry), -1);
  EXPECT_EQ(DirectorySearchFirst((root_ + "/.hidden").c_str(), 0, &entry), -1);  // outside the mask
  EXPECT_EQ(DirectorySearchFirst(nullptr, 15, &entry), -1);
  EXPECT_EQ(DirectorySearchFirst((root_ + "/*").c_str(), 15, nullptr), -1);
  EXPECT_EQ(DirectorySearchNext(-1, &entry), -1);
  EXPECT_EQ(DirectorySearchNext(kMaxDirectorySearches, &entry), -1);
  EXPECT_EQ(DirectorySearchClose(0), -1);
  EXPECT_EQ(DirectorySearchClose(kMaxDirectorySearches), -1);
}

// Handles are checked to be distinct by sorting them and then looking for adjacent duplicates.
TEST_F(DirectorySearchTest, AtMostThirtyTwoSearchesAreOpenAtOnce) {
  std::string pattern = root_ + "/*.txt";
  stSearchEntry entry;
  std::vector<int> handles;
  for (int i = 0; i < kMaxDirectorySearches; ++i) {
    int handle = DirectorySearchFirst(pattern.c_str(), 0, &entry);
    ASSERT_GE(handle, 0) << i;
    EXPECT_STREQ(entry.name, "a.txt");
    handles.push_back(handle);
  }
  std::vector<int> sorted = handles;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // With all kMaxDirectorySearches slots taken, one more search must fail even though the pattern
  // matches.
  EXPECT_EQ(DirectorySearchFirst(pattern.c_str(), 0, &entry), -1);
  // A closed search frees its handle for the next one.
  int freed = handles[7];
  EXPECT_EQ(DirectorySearchClose(freed), 0);
  // A second close of the same handle fails, because its slot is already free.
  EXPECT_EQ(DirectorySearchClose(freed), -1);
  // The freed slot is the only free one, so the next search must get exactly that handle back.
  EXPECT_EQ(DirectorySearchFirst(pattern.c_str(), 0, &entry), freed);
  for (int handle : handles) EXPECT_EQ(DirectorySearchClose(handle), 0);
}

}  // namespace
