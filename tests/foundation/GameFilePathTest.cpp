// Game-file paths: the file part of a name placed in the game's directory,
// whatever its directory part, and names whose file part names no file
// refused.
#include <gtest/gtest.h>

#include <string>

#include "foundation/GameFilePath.h"
#include "platform/tvkLog.h"

namespace {

class GameFilePathTest : public ::testing::Test {
 protected:
  // Every test starts from the same start directory. TearDown clears it so that later tests see
  // the default.
  void SetUp() override { SetGameStartDirectory("/games/demo"); }
  void TearDown() override { SetGameStartDirectory(nullptr); }
};

TEST_F(GameFilePathTest, TheFilePartLandsInTheGameDirectory) {
  struct {
    const char* name;
    const char* expected;
  } cases[] = {{"save.txt", "/games/demo/save.txt"},
               {"data/save.txt", "/games/demo/save.txt"},
               {"data\\sub/level.dat", "/games/demo/level.dat"},
               {"a/b\\c.txt", "/games/demo/c.txt"},
               {"./x.txt", "/games/demo/x.txt"},
               {"..x", "/games/demo/..x"},
               // The directory part goes, wherever it pointed.
               {"/etc/passwd", "/games/demo/passwd"},
               {"/saves/x.txt", "/games/demo/x.txt"},
               {"\\x", "/games/demo/x"},
               {"C:\\games\\save.txt", "/games/demo/save.txt"},
               {"C:x.txt", "/games/demo/C:x.txt"},
               {"../up.txt", "/games/demo/up.txt"},
               {"data/../x", "/games/demo/x"},
               {"..\\x", "/games/demo/x"},
               {"../..\\a/..\\b.txt", "/games/demo/b.txt"}};
  // Only the text after the last '/' or '\\' is kept. "C:x.txt" has neither, so the drive part
  // stays in the file name, and "..x" is an ordinary file name.
  for (const auto& c : cases) {
    const char* path = MakeGameFilePath(c.name);
    ASSERT_NE(nullptr, path) << c.name;
    EXPECT_STREQ(c.expected, path) << c.name;
  }
}

TEST_F(GameFilePathTest, NamesWhoseFilePartNamesNoFileAreRefusedAndLogged) {
  // Each name leaves a file part that is empty, "." or "..". Each refusal logs exactly one FILE
  // warning that quotes the name.
  for (const char* name : {"", ".", "..", "/", "\\", "C:\\", "../", "dir/", "dir/.", "dir\\..", "a\\b/.."}) {
    tvkLogCapture capture;
    EXPECT_EQ(nullptr, MakeGameFilePath(name)) << name;
    EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "FILE")) << name;
    EXPECT_TRUE(capture.Contains("FILE", ("\"" + std::string(name) + "\"").c_str())) << name;
  }
  tvkLogCapture capture;
  // A null name is refused and logged the same way, once.
  EXPECT_EQ(nullptr, MakeGameFilePath(nullptr));
  EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "FILE"));
}

TEST_F(GameFilePathTest, WithoutAStartDirectoryTheCurrentOneIsUsed) {
  SetGameStartDirectory(nullptr);
  // With no start directory the current one, ".", is reported and used as the prefix.
  EXPECT_STREQ(".", GetGameStartDirectory());
  EXPECT_STREQ("./save.txt", MakeGameFilePath("save.txt"));
}

}  // namespace
