// A test whose games, and the files their scripts write (the programs play
// with it as their working folder), lie in a folder of its own, removed with
// all in it when the test ends.
#ifndef TVK_TESTS_PLAYERS_GAMEFOLDERTEST_H
#define TVK_TESTS_PLAYERS_GAMEFOLDERTEST_H

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fixture/ByteWriter.h"

namespace players {

class GameFolderTest : public ::testing::Test {
 protected:
  // The folder is a fresh temporary one whose name starts with stem.
  explicit GameFolderTest(const char* stem) : stem_(stem) {}

  // A test that sets up more calls this first, under ASSERT_NO_FATAL_FAILURE.
  void SetUp() override {
    directory_ = fixture::TemporaryPath(stem_);
    ASSERT_EQ(mkdir(directory_.c_str(), 0700), 0);
  }
  void TearDown() override { (void)!system(("rm -rf '" + directory_ + "'").c_str()); }

  std::string PathOf(const std::string& name) const { return directory_ + "/" + name; }

  // A shell script of the folder, with "#!/bin/sh" and the body, that a
  // program may start; its path, empty when it could not be written.
  std::string WriteShellScript(const std::string& name, const std::string& body) const {
    const std::string path = PathOf(name);
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return std::string();
    bool written = std::fprintf(file, "#!/bin/sh\n%s", body.c_str()) > 0;
    written = std::fclose(file) == 0 && written;
    return written && chmod(path.c_str(), 0700) == 0 ? path : std::string();
  }

  std::string directory_;

 private:
  const char* stem_;
};

}  // namespace players

#endif
