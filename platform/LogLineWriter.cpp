#include "platform/LogLineWriter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>

static_assert(LogLineWriter::kPendingBytes + LogLineWriter::kLineBytes <= PIPE_BUF,
              "a pipe takes a line and its count whole only within PIPE_BUF");

LogLineWriter::LogLineWriter(int fd, const char* streamName)
    : fd_(fd), ownPipeFd_(-1), pipeDevice_(0), pipeInode_(0), dropped_(0), streamName_(streamName) {}

LogLineWriter::~LogLineWriter() {
  if (ownPipeFd_ >= 0) close(ownPipeFd_);
}

bool LogLineWriter::Write(const char* line, size_t length) {
  if (length > kLineBytes) length = kLineBytes;
  int fd = DescriptorForNow();
  // The count of dropped lines and the line go in one write: both or none.
  char joined[kPendingBytes + kLineBytes];
  size_t pending = PendingLine(joined);
  memcpy(joined + pending, line, length);
  bool written = fd >= 0 && WriteWhole(fd, joined, pending + length);
  dropped_ = written ? 0 : dropped_ + 1;
  return written;
}

// The descriptor to write the next line through; -1 when it would wait.
int LogLineWriter::DescriptorForNow() {
  struct stat file;
  if (fstat(fd_, &file) != 0) return -1;
  if (S_ISREG(file.st_mode)) return fd_;
  if (S_ISFIFO(file.st_mode)) {
    if (ownPipeFd_ >= 0 && file.st_dev == pipeDevice_ && file.st_ino == pipeInode_) return ownPipeFd_;
    if (ownPipeFd_ >= 0) close(ownPipeFd_);
    ownPipeFd_ = -1;
    // Opening the descriptor's own link gives the same pipe a description
    // of its own, whose flags no other process shares.
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
    int own = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat opened;
    if (own >= 0 && fstat(own, &opened) == 0 && opened.st_dev == file.st_dev && opened.st_ino == file.st_ino) {
      ownPipeFd_ = own;
      pipeDevice_ = file.st_dev;
      pipeInode_ = file.st_ino;
      return own;
    }
    if (own >= 0) close(own);
  }
  pollfd ready = {fd_, POLLOUT, 0};
  return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) ? fd_ : -1;
}

// Through a non-blocking pipe a line of at most PIPE_BUF bytes goes whole or
// fails at once; a file takes it in as many writes as it needs.
bool LogLineWriter::WriteWhole(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= size_t(n);
  }
  return true;
}

size_t LogLineWriter::PendingLine(char* into) const {
  if (dropped_ == 0) return 0;
  int length = std::snprintf(into, kPendingBytes,
                             "warning LOG: %lld log line%s not written: %s took no more\n", dropped_,
                             dropped_ == 1 ? " was" : "s were", streamName_);
  return length > 0 && size_t(length) < kPendingBytes ? size_t(length) : 0;
}
