// Lowering a thread's priority lowers that thread's only.
#include "platform/HostThreads.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

// On Linux, PRIO_PROCESS with a thread id reads the niceness of that single thread.
int OwnNice() { return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))); }

TEST(HostThreadsTest, LoweringTouchesTheCallingThreadOnly) {
  const int mainBefore = OwnNice();
  int before = 0, after = 0;
  std::thread worker([&] {
    before = OwnNice();
    LowerCurrentThreadPriority();
    after = OwnNice();
  });
  worker.join();
  // One step lower priority is niceness plus one, capped at 19, the lowest.
  EXPECT_EQ(before >= 19 ? 19 : before + 1, after);
  EXPECT_EQ(mainBefore, OwnNice());
}

}  // namespace
