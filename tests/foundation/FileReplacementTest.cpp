// Replacing a file's content never leaves it half-written; files set aside
// never overwrite one another.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/FileReplacement.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ByteWriter.h"

namespace {

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvk_replace_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    path_ = directory_ + "/save.dat";
  }
  void TearDown() override {
    std::string command = "rm -rf '" + directory_ + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
  std::string directory_;
  std::string path_;
};

const unsigned char kOld[] = {1, 2, 3};
const unsigned char kNew[] = {9, 8, 7, 6};

TEST_F(FileReplacementTest, NewContentReplacesTheOldAndNoTemporaryStays) {
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), kOld, sizeof kOld));
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), kNew, sizeof kNew));
  EXPECT_EQ(fixture::LoadFile(path_), fixture::Bytes(kNew, kNew + sizeof kNew));
  EXPECT_NE(access(ReplacementTemporaryPath(path_.c_str()).c_str(), F_OK), 0);
  std::vector<unsigned char> read;
  EXPECT_EQ(ReadWholeFile(path_.c_str(), read), FileReadResult::kRead);
  EXPECT_EQ(read, std::vector<unsigned char>(kNew, kNew + sizeof kNew));
  EXPECT_EQ(ReadWholeFile((directory_ + "/absent").c_str(), read), FileReadResult::kMissing);
  EXPECT_TRUE(read.empty());
}

TEST_F(FileReplacementTest, ATemporaryThatCannotBeWrittenLeavesTheOldFileAndIsReported) {
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), kOld, sizeof kOld));
  // A directory where the temporary file would go: it cannot be created.
  ASSERT_EQ(mkdir(ReplacementTemporaryPath(path_.c_str()).c_str(), 0700), 0);
  tvkLogCapture capture;
  EXPECT_FALSE(ReplaceFileContents(path_.c_str(), kNew, sizeof kNew));
  EXPECT_EQ(fixture::LoadFile(path_), fixture::Bytes(kOld, kOld + sizeof kOld));
  EXPECT_TRUE(capture.Contains("FILE", "not saved"));
}

TEST_F(FileReplacementTest, FilesSetAsideTakeTheNextFreeName) {
  const char* contents[] = {"one", "two", "three"};
  std::vector<std::string> names;
  for (const char* text : contents) {
    ASSERT_TRUE(fixture::ByteWriter().Text(text).SaveToFile(path_));
    names.push_back(SetFileAside(path_.c_str(), ".damaged"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{path_ + ".damaged", path_ + ".damaged2", path_ + ".damaged3"}));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(fixture::LoadFile(names[i]), fixture::ByteWriter().Text(contents[i]).Data());
  }
  EXPECT_NE(access(path_.c_str(), F_OK), 0);
  tvkLogCapture capture;
  EXPECT_EQ(SetFileAside(path_.c_str(), ".damaged"), "");  // nothing to rename
  EXPECT_TRUE(capture.Contains("FILE", "could not be renamed"));
}

}  // namespace
