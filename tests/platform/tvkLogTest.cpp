// The log channel: level filtering, the printed line, nested captures and
// entries logged from another thread.
#include "platform/tvkLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class ShownLevelGuard {
 public:
  explicit ShownLevelGuard(tvkLogLevel level) : saved_(tvkLogShownLevel()) {
    tvkLogSetShownLevel(level);
  }
  ~ShownLevelGuard() { tvkLogSetShownLevel(saved_); }

 private:
  tvkLogLevel saved_;
};

}  // namespace

TEST(tvkLogTest, PrintsLevelTagAndTextOnStandardErrorUpToTheShownLevel) {
  ShownLevelGuard guard(TVK_LOG_WARNING);
  testing::internal::CaptureStderr();
  tvkLog(TVK_LOG_WARNING, "VAULT", "record '%s' refused: %d bytes left\n", "hero", 3);
  tvkLog(TVK_LOG_INFO, "VAULT", "not shown");
  tvkLog(TVK_LOG_ERROR, "GAME", "shown");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning VAULT: record 'hero' refused: 3 bytes left\nerror GAME: shown\n");
}

TEST(tvkLogTest, CaptureRecordsEveryLevelWithoutPrintingAndNests) {
  ShownLevelGuard guard(TVK_LOG_ERROR);
  testing::internal::CaptureStderr();
  tvkLogCapture outer;
  tvkLog(TVK_LOG_DEBUG, "FRAME", "one");
  {
    tvkLogCapture inner;
    tvkLog(TVK_LOG_WARNING, "FRAME", "two %d", 2);
    EXPECT_EQ(inner.Count(TVK_LOG_WARNING, "FRAME"), 1u);
    EXPECT_TRUE(inner.Contains("FRAME", "two 2"));
    EXPECT_FALSE(inner.Contains("FRAME", "one"));
  }
  tvkLog(TVK_LOG_ERROR, "MEM", "three");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<tvkLogEntry> entries = outer.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].level, TVK_LOG_DEBUG);
  EXPECT_EQ(entries[0].text, "one");
  EXPECT_EQ(entries[1].tag, "MEM");
  EXPECT_EQ(outer.Count(TVK_LOG_WARNING), 0u);
  EXPECT_FALSE(outer.Contains(nullptr, "two"));
  outer.Clear();
  EXPECT_TRUE(outer.Entries().empty());
}

TEST(tvkLogTest, EntriesFromAnotherThreadReachTheCapture) {
  tvkLogCapture capture;
  std::thread worker([] { tvkLog(TVK_LOG_WARNING, "AUDIO", "from the worker"); });
  worker.join();
  EXPECT_TRUE(capture.Contains("AUDIO", "from the worker"));
}

// A record holds 1,023 characters: a longer text keeps its start and ends
// with a mark saying how many characters are missing (48 are kept for the
// mark, so 975 of the text stay and 5000 - 975 = 4025 go).
TEST(tvkLogTest, LongTextIsCutNotOverrunAndTheCutIsMarked) {
  tvkLogCapture capture;
  std::string longText(5000, 'x');
  tvkLog(TVK_LOG_WARNING, "GAME", "%s", longText.c_str());
  std::vector<tvkLogEntry> entries = capture.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, std::string(975, 'x') + " [record cut: 4025 more characters]");
  EXPECT_LE(entries[0].text.size(), 1023u);
  // A text that fits is left whole, without a mark.
  capture.Clear();
  tvkLog(TVK_LOG_WARNING, "GAME", "%s", std::string(1023, 'y').c_str());
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Entries()[0].text, std::string(1023, 'y'));
}

namespace {

// One place that speaks: every call of it is the same place to the log
// (kept out of line, so that the compiler copies it nowhere).
__attribute__((noinline)) void RefuseFree(int address) {
  tvkLog(TVK_LOG_WARNING, "SCRIPT", "free of address %d refused", address);
  asm volatile("" ::: "memory");  // not a tail call: the place stays here
}

void RefuseFrees(int from, int count) {
  for (int i = from; i < from + count; ++i) RefuseFree(i);
}

// Another place.
__attribute__((noinline)) void RefuseRead(int address) {
  tvkLog(TVK_LOG_WARNING, "SCRIPT", "read of address %d refused", address);
  asm volatile("" ::: "memory");
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

// A place that speaks on every call shows its first 32 records; the rest are
// counted, and said with the last of them once, at the end of the episode.
// Another place is not held back by it; a capture still gets every record.
TEST(tvkLogTest, APlaceShowsItsFirst32RecordsThenCountsAndSaysTheCountOnce) {
  ShownLevelGuard guard(TVK_LOG_WARNING);
  tvkLogSayCounted();  // every place starts afresh
  testing::internal::CaptureStderr();
  tvkLogCapture everything(true);
  RefuseFrees(0, 100);
  tvkLog(TVK_LOG_ERROR, "GAME", "another place");
  EXPECT_EQ(everything.Count(TVK_LOG_WARNING, "SCRIPT"), 100u);
  std::vector<std::string> shown = LinesOf(testing::internal::GetCapturedStderr());
  ASSERT_EQ(shown.size(), 33u);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(shown[size_t(i)], "warning SCRIPT: free of address " + std::to_string(i) + " refused");
  EXPECT_EQ(shown[31].rfind("warning SCRIPT: free of address 31 refused [said 32 times: ", 0), 0u) << shown[31];
  EXPECT_EQ(shown[32], "error GAME: another place");

  testing::internal::CaptureStderr();
  tvkLogSayCounted();
  tvkLogSayCounted();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning SCRIPT: ... and 68 more like it, not shown; the last of them: free of address 99 refused\n");

  // A new episode: the place shows again.
  testing::internal::CaptureStderr();
  RefuseFrees(500, 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning SCRIPT: free of address 500 refused\nwarning SCRIPT: free of address 501 refused\n");
}

// What a place says while a record of game data is read is bounded by the
// file: every line is shown and none counts against the place, which is
// held to its first 32 lines again once the scope ends. The scope is its
// thread's: another thread's place stays limited meanwhile.
TEST(tvkLogTest, WhatIsSaidWhileGameDataIsReadIsShownWholeAndLeavesThePlacesCountAlone) {
  ShownLevelGuard guard(TVK_LOG_WARNING);
  tvkLogSayCounted();
  testing::internal::CaptureStderr();
  {
    tvkLogGameDataScope outer;
    RefuseFrees(0, 30);
    {
      tvkLogGameDataScope inner;  // nested: still the record's
      RefuseFrees(30, 20);
    }
    RefuseFrees(50, 10);
    std::thread other([] {
      for (int i = 0; i < 40; ++i) RefuseRead(i);
    });
    other.join();
  }
  std::vector<std::string> shown = LinesOf(testing::internal::GetCapturedStderr());
  std::vector<std::string> ours, others;
  for (const std::string& line : shown) {
    (line.find("read of") != std::string::npos ? others : ours).push_back(line);
  }
  ASSERT_EQ(ours.size(), 60u);
  for (int i = 0; i < 60; ++i)
    EXPECT_EQ(ours[size_t(i)], "warning SCRIPT: free of address " + std::to_string(i) + " refused");
  EXPECT_EQ(others.size(), 32u) << "the other thread's lines were not limited";

  // Out of the scope the place starts from its first line: the 60 did not count.
  testing::internal::CaptureStderr();
  RefuseFrees(100, 40);
  shown = LinesOf(testing::internal::GetCapturedStderr());
  ASSERT_EQ(shown.size(), 32u);
  EXPECT_EQ(shown[31].rfind("warning SCRIPT: free of address 131 refused [said 32 times: ", 0), 0u) << shown[31];
  testing::internal::CaptureStderr();
  tvkLogSayCounted();
  std::string counted = testing::internal::GetCapturedStderr();
  EXPECT_NE(counted.find("... and 8 more like it, not shown; the last of them: free of address 139 refused\n"),
            std::string::npos)
      << counted;
  EXPECT_NE(counted.find("... and 8 more like it, not shown; the last of them: read of address 39 refused\n"),
            std::string::npos)
      << counted;
}

// Standard error a pipe that nobody reads, full: a record is dropped, not
// waited for, and once the pipe takes lines again the next record comes
// after a line counting the dropped ones.
TEST(tvkLogTest, AFullStandardErrorPipeDropsRecordsInsteadOfWaiting) {
  ShownLevelGuard guard(TVK_LOG_WARNING);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fflush(stderr);
  int savedError = dup(2);
  ASSERT_GE(savedError, 0);
  ASSERT_EQ(dup2(ends[1], 2), 2);
  // Filled through a description of its own, so that the pipe's shared one
  // stays blocking, as a parent's pipe would be.
  int filler = open(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string page(4096, '.');
  size_t filled = 0;
  for (ssize_t n; (n = write(filler, page.data(), page.size())) > 0;) filled += size_t(n);
  for (ssize_t n; (n = write(filler, page.data(), 1)) > 0;) filled += size_t(n);
  close(filler);

  std::atomic<bool> done(false);
  std::thread speaker([&done] {
    for (int i = 0; i < 5; ++i) tvkLog(TVK_LOG_WARNING, "GAME", "said to nobody %d", i);
    done = true;
  });
  // Only a guard against hanging here for ever: five lines that are not
  // waited for take microseconds.
  for (int i = 0; i < 3000 && !done; ++i) usleep(10000);
  bool finished = done;
  // Whatever happened, the pipe is drained so that the speaker can end.
  std::string read;
  char buffer[4096];
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  while (read.size() < filled || !done) {
    ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n > 0) read.append(buffer, size_t(n));
    else usleep(1000);
  }
  speaker.join();
  EXPECT_TRUE(finished) << "a record waited for a full standard error";
  EXPECT_EQ(read, std::string(filled, '.')) << "nothing of the records got in";

  tvkLog(TVK_LOG_WARNING, "GAME", "said again");
  fflush(stderr);
  dup2(savedError, 2);
  close(savedError);
  close(ends[1]);
  std::string after;
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) after.append(buffer, size_t(n));
  close(ends[0]);
  EXPECT_EQ(after,
            "warning LOG: 5 log lines were not written: standard error took no more\n"
            "warning GAME: said again\n");
}

namespace {

// A place that repeats a text of its caller's choosing.
__attribute__((noinline)) void SayLong(const std::string& text) {
  tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s", text.c_str());
  asm volatile("" ::: "memory");
}

// The text part of a printed line: what follows "warning SCRIPT: ".
std::string TextOf(const std::string& line) {
  const std::string head = "warning SCRIPT: ";
  EXPECT_EQ(line.rfind(head, 0), 0u) << line;
  return line.substr(head.size());
}

}  // namespace

// The words a line adds to a record (the 32nd line's note, the closing
// count's lead-in) come out of the record's own room: no line's text passes
// 1,023 characters, and the mark counts every character of the record that
// is not shown, also of one already cut as it was logged.
TEST(tvkLogTest, WhatAPlacesLastLinesAddStaysWithinTheBoundOfALine) {
  ShownLevelGuard guard(TVK_LOG_WARNING);
  const std::string note = " [said 32 times: the next ones are counted and said at the end]";
  struct Case {
    size_t length;  // of the record's text, before any cut
  };
  for (Case c : {Case{1023 - note.size()}, Case{1000}, Case{1023}, Case{5000}}) {
    SCOPED_TRACE(c.length);
    const std::string record(c.length, 'z');
    tvkLogSayCounted();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 32 + 5; ++i) SayLong(record);
    tvkLogSayCounted();
    std::vector<std::string> lines = LinesOf(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 33u);

    // The 32nd: the record, cut where the note would pass the bound, then the note.
    std::string last = TextOf(lines[31]);
    EXPECT_LE(last.size(), 1023u);
    ASSERT_GE(last.size(), note.size());
    EXPECT_EQ(last.substr(last.size() - note.size()), note);
    std::string shown = last.substr(0, last.size() - note.size());
    const size_t room = 1023 - note.size();
    if (c.length <= room) {
      EXPECT_EQ(shown, record);
    } else {
      const size_t kept = room - 48;
      EXPECT_EQ(shown, std::string(kept, 'z') + " [record cut: " + std::to_string(c.length - kept) +
                           " more characters]");
    }

    // The closing line: its lead-in, then the record cut to what is left.
    const std::string lead = "... and 5 more like it, not shown; the last of them: ";
    std::string closing = TextOf(lines[32]);
    EXPECT_LE(closing.size(), 1023u);
    ASSERT_EQ(closing.rfind(lead, 0), 0u) << closing;
    std::string kept = closing.substr(lead.size());
    const size_t closingRoom = 1023 - lead.size();
    if (c.length <= closingRoom) {
      EXPECT_EQ(kept, record);
    } else {
      const size_t keptLength = closingRoom - 48;
      EXPECT_EQ(kept, std::string(keptLength, 'z') + " [record cut: " + std::to_string(c.length - keptLength) +
                          " more characters]");
    }
  }
}
