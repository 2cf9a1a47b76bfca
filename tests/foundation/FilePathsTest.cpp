// Paths: separators, splitting, shortening, opening.
#include "foundation/FilePaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/tvkString.h"
#include "platform/FileSystemHooks.h"

namespace {

// Fills a buffer of the input's length plus one with 'X' and lets NormalizePath write into it;
// reading back up to the first NUL drops the unused tail, so "a\\b//c\" (7 characters) comes back
// as "a/b/c/", while an output left without its terminator would show the Xs.
std::string Normalized(const char* path) {
  std::string out(strlen(path) + 1, 'X');
  NormalizePath(path, &out[0]);
  return out.c_str();
}

TEST(NormalizePath, FoldsSeparatorsIntoSingleSlashes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\\\b//c\\", "a/b/c/"}, {"\\\\server\\share", "/server/share"}, {"a/\\b", "a/b"},
      {"plain.txt", "plain.txt"}, {"", ""},                                {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.in), c.out) << c.in;
}

class SplitPathTest : public ::testing::Test {
 protected:
  // Resets the data directories after each test so the next test starts without the ones a test
  // set here.
  void TearDown() override { SetDataDirectories("", ""); }
  // Returns name and directory as one pair so each case checks both parts in a single expectation.
  static std::pair<std::string, std::string> Split(const char* path) {
    tvkString name, dir;
    SplitPath(tvkString(path), name, dir);
    return {name.GetCharBuf(), dir.GetCharBuf()};
  }
};

TEST_F(SplitPathTest, SplitsAtTheLastBackslashElseTheLastSlash) {
  struct Case {
    const char* path;
    const char* name;
    const char* dir;
  } cases[] = {
      {"C:\\games\\demo\\level.dat", "level.dat", "C:\\games\\demo"},
      {"a/b\\c/d", "c/d", "a/b"},  // a backslash is looked for first
      {"/root.txt", "root.txt", ""},
      {"bare.txt", "bare.txt", ""},
      {"dir/file", "file", "dir"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.path), std::make_pair(std::string(c.name), std::string(c.dir))) << c.path;
  }
}

TEST_F(SplitPathTest, PathsIntoTheDataFolderUseTheDataDirectory) {
  // With no data directory set, a leading "data" folder stays as written.
  EXPECT_EQ(Split("data/sound.wav").second, "data");
  EXPECT_EQ(Split("data").second, "data");
  // With only the second directory given, a path into "data" is rooted there: "/games/demo" plus
  // "/data", and the backslash splits it just as a slash would.
  SetDataDirectories("", "/games/demo");
  EXPECT_EQ(Split("data\\sound.wav"), std::make_pair(std::string("sound.wav"), std::string("/games/demo/data")));
  // A non-empty first directory takes the place of the second.
  SetDataDirectories("/editor", "/games/demo");
  EXPECT_EQ(Split("data/sound.wav").second, "/editor/data");
  // A folder that merely starts with the same letters is an ordinary folder.
  EXPECT_EQ(Split("database/table.bin").second, "database");
  // A path with no separator at all leaves the directory empty.
  EXPECT_EQ(Split("datafile.bin").second, "");
}

TEST(OpenFile, EmptyOrNullPathOpensNothing) {
  EXPECT_EQ(OpenFile("", "rb"), nullptr);
  EXPECT_EQ(OpenFile(nullptr, "rb"), nullptr);
  EXPECT_EQ(OpenFileUnchecked(nullptr, "rb"), nullptr);
}

// "C:\games\demo\level.dat" is 23 long: at 20 the start "C:", "..." and the tail "\demo\level.dat"
// (15) add to exactly 20, at 19 only "\level.dat" fits (2+3+10=15), and below 15 just the name (9)
// is left.
TEST(ShortenPath, KeepsTheStartDotsAndTheLongestTailThatFits) {
  struct Case {
    const char* path;
    int maxLength;
    bool keepName;
    const char* shortened;
  } cases[] = {
      {"C:\\games\\demo\\level.dat", 23, false, "C:\\games\\demo\\level.dat"},  // fits as it is
      {"C:\\games\\demo\\level.dat", 20, false, "C:...\\demo\\level.dat"},
      {"C:\\games\\demo\\level.dat", 19, false, "C:...\\level.dat"},
      {"C:\\games\\demo\\level.dat", 15, false, "C:...\\level.dat"},
      {"C:\\games\\demo\\level.dat", 14, false, "level.dat"},  // only the name fits
      {"C:\\games\\demo\\level.dat", 5, true, "level.dat"},
      {"C:\\games\\demo\\level.dat", 5, false, ""},
      {"/usr/local/share/games/demo/x.png", 25, false, "/usr.../games/demo/x.png"},
      {"/usr/local/share/games/demo/x.png", 13, false, "/usr.../x.png"},
      {"/usr/local/share/games/demo/x.png", 12, false, "x.png"},
      {"a/b\\c/d", 6, false, "a.../d"},  // either separator starts a tail
      {"averyveryverylongname.txt", 10, true, "averyveryverylongname.txt"},
      {"averyveryverylongname.txt", 10, false, ""},
      {"", 0, false, ""},
      {"abc", -4, true, "abc"},
      {"abc", -4, false, ""},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that the cases expecting "" show the result is overwritten rather than
    // left as it was.
    tvkString result("stale");
    ShortenPath(result, tvkString(c.path), c.maxLength, c.keepName);
    std::string shortened = result.GetCharBuf();
    EXPECT_EQ(shortened, c.shortened) << c.path << " " << c.maxLength << " " << c.keepName;
    // The promise of the function: never longer than asked, unless the name
    // alone is kept on purpose.
    if (!c.keepName) {
      // Clamping with std::max makes a negative limit demand an empty result instead of a
      // comparison against a negative size.
      EXPECT_LE(int(shortened.size()), std::max(c.maxLength, 0)) << c.path;
    }
  }
}

// The working directory comes from the installed table; any failure leaves
// an empty text rather than what the buffer held.
int workingDirectoryCalls = 0;
// Hook that counts its calls, writes a fixed path and reports success.
bool GamesDemo(char* buffer, size_t size) {
  ++workingDirectoryCalls;
  snprintf(buffer, size, "%s", "/games/demo");
  return true;
}
// Hook that writes text but reports failure, so the test can see that the buffer is emptied rather
// than left holding what the hook wrote.
bool CannotTell(char* buffer, size_t size) {
  ++workingDirectoryCalls;
  snprintf(buffer, size, "%s", "garbage");
  return false;
}

// Passes a buffer of 'X's of the given size (at least one, so &buffer[0] is valid) and returns it
// up to the first NUL; when nothing wrote a NUL, find gives npos and the whole buffer comes back,
// which is how size 0 yields "X".
std::string WorkingDirectory(int size) {
  std::string buffer(size_t(size > 0 ? size : 1), 'X');
  GetWorkingDirectory(&buffer[0], size);
  return buffer.substr(0, buffer.find('\0'));
}

TEST(GetWorkingDirectory, AsksTheInstalledHookAndEmptiesTheTextOnFailure) {
  char expected[512];
  ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
  EXPECT_EQ(WorkingDirectory(512), expected);  // the default asks the process
  workingDirectoryCalls = 0;
  {
    ScopedFileSystemHooks demo(FileSystemHooks{GamesDemo});
    EXPECT_EQ(WorkingDirectory(256), "/games/demo");
    EXPECT_EQ(WorkingDirectory(0), "X");  // no room: untouched, not asked
    // A null buffer does not reach the hook either: the count stays at the single call made for
    // size 256.
    GetWorkingDirectory(nullptr, 256);
    EXPECT_EQ(workingDirectoryCalls, 1);
  }
  {
    ScopedFileSystemHooks failing(FileSystemHooks{CannotTell});
    EXPECT_EQ(WorkingDirectory(256), "");
  }
  {
    // A table without a function gives the same empty text as a failing hook.
    ScopedFileSystemHooks none(FileSystemHooks{nullptr});
    EXPECT_EQ(WorkingDirectory(256), "");
  }
  EXPECT_EQ(WorkingDirectory(512), expected);  // the previous table is back
}

}  // namespace
