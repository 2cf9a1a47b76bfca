// Game-file paths: the file part of a name placed in the game's directory,
// and names that would leave it refused.
#include <gtest/gtest.h>

#include <string>

#include "foundation/GameFilePath.h"
#include "platform/tvkLog.h"

namespace {

class GameFilePathTest : public ::testing::Test {
 protected:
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
               {"..x", "/games/demo/..x"}};
  for (const auto& c : cases) {
    const char* path = MakeGameFilePath(c.name);
    ASSERT_NE(nullptr, path) << c.name;
    EXPECT_STREQ(c.expected, path) << c.name;
  }
}

TEST_F(GameFilePathTest, NamesThatLeaveTheDirectoryOrNameNoFileAreRefusedAndLogged) {
  for (const char* name : {"", ".", "..", "../x", "data/../x", "..\\x", "/etc/passwd", "\\x", "C:x.txt", "dir/",
                           "dir/.", "dir\\.."}) {
    tvkLogCapture capture;
    EXPECT_EQ(nullptr, MakeGameFilePath(name)) << name;
    EXPECT_EQ(1u, capture.Count(TVK_LOG_WARNING, "FILE")) << name;
  }
  EXPECT_EQ(nullptr, MakeGameFilePath(nullptr));
}

TEST_F(GameFilePathTest, WithoutAStartDirectoryTheCurrentOneIsUsed) {
  SetGameStartDirectory(nullptr);
  EXPECT_STREQ(".", GetGameStartDirectory());
  EXPECT_STREQ("./save.txt", MakeGameFilePath("save.txt"));
}

}  // namespace
