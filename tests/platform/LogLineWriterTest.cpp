// Lines written without waiting for the reader: into a pipe nobody reads, as
// many whole lines as it holds, then none, each one counted; the count said
// first once the pipe takes lines again. A file takes every line. The
// descriptor handed over keeps its own (blocking) flags.
#include "platform/LogLineWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Line i: its number, dots up to `length` bytes, the line end.
std::string NumberedLine(int i, size_t length) {
  std::string line = "line " + std::to_string(i) + " ";
  line.resize(length - 1, '.');
  return line + "\n";
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
}

TEST(LogLineWriterTest, APipeNobodyReadsTakesWholeLinesUntilFullThenTheRestAreCounted) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int kLines = 200;
  const size_t kLength = 1000;
  std::string sent;
  int written = 0;
  {
    LogLineWriter writer(ends[1]);
    for (int i = 0; i < kLines; ++i) {
      std::string line = NumberedLine(i, kLength);
      if (writer.Write(line.data(), line.size())) {
        EXPECT_EQ(written, i) << "a line went in after one was dropped";
        sent += line;
        ++written;
      }
    }
    // 200,000 bytes do not fit in a pipe (64 KiB unless raised); some do.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, kLines);
    EXPECT_EQ(writer.Dropped(), kLines - written);
    EXPECT_EQ(fcntl(ends[1], F_GETFL) & O_NONBLOCK, 0) << "the shared description was made non-blocking";

    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(ReadAll(ends[0]), sent);
    std::string last = NumberedLine(kLines, 50);
    EXPECT_TRUE(writer.Write(last.data(), last.size()));
    EXPECT_EQ(writer.Dropped(), 0);
    EXPECT_EQ(ReadAll(ends[0]), "warning LOG: " + std::to_string(kLines - written) +
                                    " log lines were not written: standard error took no more\n" + last);
  }
  close(ends[0]);
  close(ends[1]);
}

TEST(LogLineWriterTest, AFileTakesEveryLine) {
  char path[] = "/tmp/tvk_log_lines_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string sent;
  {
    LogLineWriter writer(fd);
    for (int i = 0; i < 200; ++i) {
      std::string line = NumberedLine(i, 1000);
      EXPECT_TRUE(writer.Write(line.data(), line.size()));
      sent += line;
    }
    EXPECT_EQ(writer.Dropped(), 0);
  }
  lseek(fd, 0, SEEK_SET);
  EXPECT_EQ(ReadAll(fd), sent);
  close(fd);
  unlink(path);
}

}  // namespace
