// The desktop's URL opener, with a stand-in xdg-open on PATH (a script in a
// scratch directory), so that no test starts the machine's real opener: the
// address arrives as one argument, untouched by any shell, and the game does
// not wait for the opener.
#include "platform/windows/DesktopUrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class DesktopUrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvk-url-opener-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    for (const char* name : {"xdg-open", "go", "argument", "count", "count.part", "marker"})
      std::remove((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }

  // The stand-in waits (at most about 10 s) until the test lets it go, then
  // writes its first argument and its argument count. It sets its own PATH:
  // the test's PATH holds only the scratch directory, where `sleep` is not,
  // and without it the wait would end at once. The count appears by rename,
  // so a test that sees the file sees it whole.
  void InstallStandIn() {
    std::string script = dir_ + "/xdg-open";
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "PATH=/usr/bin:/bin\n"
        << "i=0\n"
        << "while [ ! -e '" << dir_ << "/go' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
        << "[ -e '" << dir_ << "/go' ] || exit 1\n"
        << "printf '%s' \"$1\" > '" << dir_ << "/argument'\n"
        << "printf '%s' \"$#\" > '" << dir_ << "/count.part'\n"
        << "mv '" << dir_ << "/count.part' '" << dir_ << "/count'\n";
    out.close();
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    setenv("PATH", dir_.c_str(), 1);
  }

  bool Exists(const char* name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }
  std::string Read(const char* name) const {
    std::ifstream in(dir_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits up to about 20 s for the stand-in's output.
  bool WaitFor(const char* name) const {
    for (int i = 0; i < 400 && !Exists(name); ++i) usleep(50000);
    return Exists(name);
  }

  std::string dir_;
  std::string savedPath_;
};

TEST_F(DesktopUrlOpenerTest, StartsTheOpenerWithTheAddressAsOneArgumentWithoutWaiting) {
  InstallStandIn();
  const std::string address =
      std::string("http://example.org/a b?x=1;touch ") + dir_ + "/marker&y=$(touch " + dir_ + "/marker)'\"`id`";
  ASSERT_TRUE(StartSystemUrlOpener(address.c_str()));
  // Had the call waited for the opener, the opener would have given up
  // before the test let it go, and written nothing.
  std::ofstream(dir_ + "/go").close();
  ASSERT_TRUE(WaitFor("count"));
  EXPECT_EQ(Read("count"), "1");
  EXPECT_EQ(Read("argument"), address);
  EXPECT_FALSE(Exists("marker"));
}

TEST_F(DesktopUrlOpenerTest, WithoutAnOpenerOnPathNothingStarts) {
  setenv("PATH", dir_.c_str(), 1);
  EXPECT_FALSE(StartSystemUrlOpener("http://example.org/"));
  EXPECT_FALSE(StartSystemUrlOpener(nullptr));
}

}  // namespace
