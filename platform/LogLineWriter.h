// LogLineWriter: writes the log's lines to a file descriptor (standard error)
// without ever waiting for whoever reads it.
//
// A player whose standard error is a pipe that nobody reads would otherwise
// stop in its next write once the pipe is full (64 KiB on Linux), holding the
// log's lock: its script, its frames and its quit would all wait for a reader
// that never comes. So a line goes out whole at once or not at all, and the
// lines that could not go are counted and said with the next line that can.
// A regular file is written as usual (it never makes a writer wait on a
// reader). A pipe is written through a non-blocking description of its own
// (the one standard error shares with other processes is left as it is); any
// other kind (terminal, socket) only when poll says it takes data now.
//
// A line is at most kLineBytes long and goes out in one write with the count
// before it, less than PIPE_BUF together, so a pipe takes both whole or
// neither. Standard error may be redirected between two lines
// (tests do): the descriptor's file is looked at again for every line.
//
// Not thread-safe on its own: tvkLog holds its lock around every call.
#ifndef TVK_PLATFORM_LOGLINEWRITER_H
#define TVK_PLATFORM_LOGLINEWRITER_H

#include <sys/types.h>

#include <cstddef>

class LogLineWriter {
 public:
  static constexpr size_t kLineBytes = 2048;
  static constexpr size_t kPendingBytes = 128;  // the line counting dropped ones

  // streamName names the stream in the line counting dropped lines.
  explicit LogLineWriter(int fd, const char* streamName = "standard error");
  ~LogLineWriter();
  LogLineWriter(const LogLineWriter&) = delete;
  LogLineWriter& operator=(const LogLineWriter&) = delete;

  // Writes the line (its text and end, cut to kLineBytes) now or drops it.
  // True when it was written. After lines were dropped, a line saying how
  // many goes first, when there is room for both.
  bool Write(const char* line, size_t length);
  // Lines dropped since the last one that went out.
  long long Dropped() const { return dropped_; }

 private:
  int DescriptorForNow();
  bool WriteWhole(int fd, const char* bytes, size_t length);
  // Writes the line counting the dropped lines into `into` (kPendingBytes);
  // its length, 0 when none were dropped.
  size_t PendingLine(char* into) const;

  int fd_;
  int ownPipeFd_;  // non-blocking description of the pipe below, or -1
  dev_t pipeDevice_;
  ino_t pipeInode_;
  long long dropped_;
  const char* streamName_;
};

#endif
