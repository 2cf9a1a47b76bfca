// Replacing a file's content never leaves it half-written, not even with
// two processes replacing it at once; temporaries left by killed saves are
// cleaned; files set aside never overwrite one another.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FileReplacement.h"
#include "foundation/LeftoverTemporaries.h"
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
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      names.insert(entry.path().filename().string());
    return names;
  }
  std::string directory_;
  std::string path_;
};

// A child process that has ended and been waited for: its id names no
// process (until the host hands it out again, which takes many processes).
long EndedProcessId() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return long(child);
}

// Content that tells whether it is one whole write: 4 bytes of length, 4 of
// a writer's mark, then byte i is (mark * 31 + i * 7) & 255.
std::vector<unsigned char> MarkedContent(uint32_t mark, uint32_t length) {
  std::vector<unsigned char> bytes(length);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = uint8_t(length >> (8 * i));
    bytes[4 + i] = uint8_t(mark >> (8 * i));
  }
  for (uint32_t i = 8; i < length; ++i) bytes[i] = uint8_t(mark * 31 + i * 7);
  return bytes;
}

// Empty when the bytes are one whole MarkedContent, else what is wrong.
std::string WholenessFault(const fixture::Bytes& bytes) {
  if (bytes.size() < 8) return "only " + std::to_string(bytes.size()) + " bytes";
  uint32_t length = 0, mark = 0;
  for (int i = 0; i < 4; ++i) {
    length |= uint32_t(bytes[i]) << (8 * i);
    mark |= uint32_t(bytes[4 + i]) << (8 * i);
  }
  if (length != bytes.size()) return "says " + std::to_string(length) + " bytes, has " + std::to_string(bytes.size());
  if (MarkedContent(mark, length) != std::vector<unsigned char>(bytes.begin(), bytes.end()))
    return "bytes of another write inside";
  return "";
}

const unsigned char kOld[] = {1, 2, 3};
const unsigned char kNew[] = {9, 8, 7, 6};

TEST_F(FileReplacementTest, NewContentReplacesTheOldAndNoTemporaryStays) {
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), kOld, sizeof kOld));
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), kNew, sizeof kNew));
  EXPECT_EQ(fixture::LoadFile(path_), fixture::Bytes(kNew, kNew + sizeof kNew));
  EXPECT_NE(access(ReplacementTemporaryPath(path_.c_str()).c_str(), F_OK), 0);
  EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"});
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

// Two processes replacing one file in a loop, each with its own sizes: the
// file is always one whole write of one of them, and no replacement fails.
TEST_F(FileReplacementTest, TwoProcessesReplacingOneFileLeaveItWholeAtEveryMoment) {
  const auto kRun = std::chrono::milliseconds(1500);
  const uint32_t kSizes[2][2] = {{600000, 1500000}, {900000, 300000}};
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), MarkedContent(7, 100).data(), 100));
  std::vector<pid_t> writers;
  for (int writer = 0; writer < 2; ++writer) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exit status: 0 when every replacement went through, 1 otherwise.
      int failures = 0;
      auto end = std::chrono::steady_clock::now() + kRun;
      for (uint32_t turn = 0; std::chrono::steady_clock::now() < end; ++turn) {
        uint32_t mark = uint32_t(writer) * 1000000u + turn;
        std::vector<unsigned char> bytes = MarkedContent(mark, kSizes[writer][turn % 2]);
        if (!ReplaceFileContents(path_.c_str(), bytes.data(), bytes.size())) ++failures;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    writers.push_back(child);
  }
  // Read meanwhile, as a third program loading the file would.
  std::set<std::string> faults;
  auto end = std::chrono::steady_clock::now() + kRun;
  while (std::chrono::steady_clock::now() < end) {
    std::string fault = WholenessFault(fixture::LoadFile(path_));
    if (!fault.empty()) faults.insert(fault);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (pid_t child : writers) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a replacement of writer " << child << " failed";
  }
  EXPECT_TRUE(faults.empty()) << "the file was once: " << *faults.begin();
  EXPECT_EQ(WholenessFault(fixture::LoadFile(path_)), "");
  EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"});
}

// A replacement removes the temporaries of its file that nobody holds
// (this process's earlier ones, those of ended processes, one named after a
// running process that is not writing it) and leaves the others: one a
// writer holds, other files', names not its own, a folder of such a name.
TEST_F(FileReplacementTest, AReplacementRemovesOnlyTheTemporariesNobodyHolds) {
  const std::string ended = std::to_string(EndedProcessId());
  const std::string self = std::to_string(getpid());
  const std::string running = std::to_string(getppid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"save.dat.tvktmp." + ended + ".3", true},
      {"save.dat.tvktmp." + self + ".999", true},
      {"save.dat.tvktmp." + running + ".1", true},
      {"other.dat.tvktmp." + ended + ".1", false},
      {"save.dat.tvktmp." + ended, false},
      {"save.dat.tvktmp." + ended + ".", false},
      {"save.dat.tvktmp.x" + ended + ".1", false},
      {"save.dat.tvktmp", false},
      {"save.dat.damaged", false},
  };
  std::set<std::string> kept = {"save.dat"};
  for (const auto& c : cases) {
    ASSERT_TRUE(fixture::ByteWriter().Text("left").SaveToFile(directory_ + "/" + c.name));
    if (!c.removed) kept.insert(c.name);
  }
  // A writer's temporary, held as its writer holds it (flock), whatever
  // process id its name gives; and a folder of a temporary's name.
  const std::string held = "save.dat.tvktmp." + ended + ".7";
  ASSERT_TRUE(fixture::ByteWriter().Text("being written").SaveToFile(directory_ + "/" + held));
  int holder = open((directory_ + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  kept.insert(held);
  const std::string folder = "save.dat.tvktmp." + ended + ".8";
  ASSERT_EQ(mkdir((directory_ + "/" + folder).c_str(), 0700), 0);
  kept.insert(folder);
  tvkLogCapture capture;
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), kNew, sizeof kNew));
  EXPECT_EQ(Entries(), kept);
  EXPECT_EQ(fixture::LoadFile(path_), fixture::Bytes(kNew, kNew + sizeof kNew));
  EXPECT_EQ(capture.Count(TVK_LOG_INFO, "FILE"), 3u);
  EXPECT_TRUE(capture.Contains("FILE", "did not finish"));
  // Its writer gone, the next replacement of the file removes it.
  close(holder);
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), kOld, sizeof kOld));
  kept.erase(held);
  EXPECT_EQ(Entries(), kept);
}

// A program that cannot see the writer's process (another PID namespace: a
// container sharing the folder) saves the file while the writer is half-way
// through its temporary: it leaves the temporary alone, and both saves go
// through whole.
TEST_F(FileReplacementTest, ASaverInAnotherPidNamespaceLeavesAWritersTemporaryAlone) {
  const std::vector<unsigned char> writerContent = MarkedContent(1, 300000);
  const std::vector<unsigned char> otherContent = MarkedContent(2, 200000);
  ASSERT_TRUE(ReplaceFileContents(path_.c_str(), MarkedContent(7, 100).data(), 100));
  int halfWay[2], goOn[2];
  ASSERT_EQ(pipe(halfWay), 0);
  ASSERT_EQ(pipe(goOn), 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Writes half, says so, waits for the word, writes the rest. Exit
    // status 0 when the replacement went through.
    struct Pause {
      const std::vector<unsigned char>* bytes;
      int say, wait;
    } pause = {&writerContent, halfWay[1], goOn[0]};
    auto write = [](FILE* file, void* context) {
      const Pause& p = *static_cast<const Pause*>(context);
      size_t half = p.bytes->size() / 2;
      char word = 0;
      bool written = fwrite(p.bytes->data(), 1, half, file) == half && fflush(file) == 0 &&
                     ::write(p.say, "h", 1) == 1 && read(p.wait, &word, 1) == 1 &&
                     fwrite(p.bytes->data() + half, 1, p.bytes->size() - half, file) == p.bytes->size() - half;
      return written;
    };
    _exit(ReplaceFileByWriting(path_.c_str(), write, &pause) ? 0 : 1);
  }
  char word = 0;
  ASSERT_EQ(read(halfWay[0], &word, 1), 1);
  // The other saver: the first process of a PID namespace of its own, where
  // the writer's process id names no process.
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    if (unshare(CLONE_NEWPID) != 0) _exit(77);
    pid_t inside = fork();
    // A program of its own: it has not looked at the folder yet.
    LeftoverTemporaries::ForgetFolders();
    if (inside == 0) _exit(ReplaceFileContents(path_.c_str(), otherContent.data(), otherContent.size()) ? 0 : 1);
    int status = -1;
    waitpid(inside, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
  }
  int otherStatus = -1;
  ASSERT_EQ(waitpid(other, &otherStatus, 0), other);
  const bool unshared = !(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 77);
  // The other saver's file is in place; the writer's comes next.
  if (unshared) {
    EXPECT_EQ(WholenessFault(fixture::LoadFile(path_)), "");
  }
  ASSERT_EQ(write(goOn[1], "g", 1), 1);
  int writerStatus = -1;
  ASSERT_EQ(waitpid(writer, &writerStatus, 0), writer);
  for (int fd : {halfWay[0], halfWay[1], goOn[0], goOn[1]}) close(fd);
  if (!unshared) GTEST_SKIP() << "no PID namespace of its own (unshare: not allowed here)";
  EXPECT_TRUE(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0) << "the other namespace's save failed";
  EXPECT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0) << "the writer's save failed";
  EXPECT_EQ(fixture::LoadFile(path_), fixture::Bytes(writerContent.begin(), writerContent.end()));
  EXPECT_EQ(Entries(), std::set<std::string>{"save.dat"});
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
