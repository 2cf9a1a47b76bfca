// The log channel: level filtering, the printed line, nested captures and
// entries logged from another thread.
#include "platform/tvkLog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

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

TEST(tvkLogTest, LongTextIsCutNotOverrun) {
  tvkLogCapture capture;
  std::string longText(5000, 'x');
  tvkLog(TVK_LOG_WARNING, "GAME", "%s", longText.c_str());
  std::vector<tvkLogEntry> entries = capture.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, std::string(1023, 'x'));
}
