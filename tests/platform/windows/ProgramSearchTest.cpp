#include "platform/windows/ProgramSearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Three scratch folders: "a" holds a plain (not executable) "tool", "b" an
// executable "tool", "c" an executable "tool" too; the search must pass over
// the plain file and stop at the first executable one.
class ProgramSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvk-program-search-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* folder : {"a", "b", "c"}) mkdir((root_ + "/" + folder).c_str(), 0755);
    MakeFile("a/tool", 0644);
    MakeFile("b/tool", 0755);
    MakeFile("c/tool", 0755);
    const char* path = std::getenv("PATH");
    hadPath_ = path != nullptr;
    savedPath_ = path ? path : "";
    ASSERT_EQ(getcwd(savedDirectory_, sizeof savedDirectory_), savedDirectory_);
  }
  void TearDown() override {
    if (hadPath_) setenv("PATH", savedPath_.c_str(), 1);
    else unsetenv("PATH");
    ASSERT_EQ(chdir(savedDirectory_), 0);
    for (const char* file : {"a/tool", "b/tool", "c/tool"}) std::remove((root_ + "/" + file).c_str());
    for (const char* folder : {"a", "b", "c", ""}) rmdir((root_ + "/" + folder).c_str());
  }
  void MakeFile(const char* name, mode_t mode) {
    std::string path = root_ + "/" + name;
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    chmod(path.c_str(), mode);
  }

  std::string root_;
  std::string savedPath_;
  bool hadPath_ = false;
  char savedDirectory_[4096] = {};
};

TEST_F(ProgramSearchTest, FindsTheFirstExecutableOfTheNameOnThePath) {
  struct Case {
    std::string path;
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {root_ + "/a:" + root_ + "/b:" + root_ + "/c", "tool", root_ + "/b/tool"},  // a's is not executable
      {root_ + "/c:" + root_ + "/b", "tool", root_ + "/c/tool"},
      {root_ + "/a", "tool", ""},
      {root_ + "/b", "missing", ""},
      {root_ + "/b", "", ""},
      {root_ + "/a", root_ + "/c/tool", root_ + "/c/tool"},  // a path is taken as given
      {root_ + "/b", root_ + "/a/tool", ""},                  // not executable
  };
  for (const Case& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(FindProgramOnPath(c.name), c.expected) << c.path << " " << c.name;
  }
}

// An empty PATH entry would mean the current folder; a game's folder must
// never supply the program the player starts.
TEST_F(ProgramSearchTest, EmptyPathEntriesAreNotTheCurrentFolder) {
  ASSERT_EQ(chdir((root_ + "/b").c_str()), 0);
  for (const char* path : {"", ":", "::", "/nonexistent-folder:"}) {
    setenv("PATH", path, 1);
    EXPECT_EQ(FindProgramOnPath("tool"), "") << "PATH=" << path;
  }
}

}  // namespace
