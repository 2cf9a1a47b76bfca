// When memory for a tracked block cannot be had: the desktop answers null,
// the handheld reports the failed check and ends the program through the
// platform's exit hook (which the tests make return).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/tracked_memory.h"
#include "platform/PlatformHooks.h"

using namespace interp;

namespace {

// One list of every code passed to the exit hook, held in a function-local static; SetUp empties
// it, so each test sees only the exits it caused.
std::vector<int>& exit_codes() {
    static std::vector<int> codes;
    return codes;
}
// Installed as ExitProcess, so a failed check on the handheld records its code and returns instead
// of ending the test process.
void record_exit(int code) { exit_codes().push_back(code); }

class TrackedMemoryExhaustionTest : public ::testing::Test {
protected:
    void SetUp() override {
        exit_codes().clear();
        // Starts from the hooks now in force and replaces only ExitProcess; the
        // ScopedPlatformHooks holding them lives until TearDown deletes it.
        PlatformHooks hooks = CurrentPlatformHooks();
        hooks.ExitProcess = record_exit;
        scoped_ = new ScopedPlatformHooks(hooks);
    }
    void TearDown() override {
        // Clears any forced failure still pending and puts back the desktop policy, so the next
        // test starts with real allocation and null on exhaustion.
        set_tracked_failure_countdown(0);
        set_tracked_exhaustion_policy(tracked_exhaustion_returns_null);
        delete scoped_;
    }

    struct output_t {
        std::string error;
        std::string standard;
    };
    template <typename Action>
    static output_t capture(Action action) {
        // Both streams are captured only around the action, so the expectations see just what the
        // tracked call printed.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        action();
        output_t output;
        output.standard = testing::internal::GetCapturedStdout();
        output.error = testing::internal::GetCapturedStderr();
        return output;
    }

    ScopedPlatformHooks* scoped_ = nullptr;
};

TEST_F(TrackedMemoryExhaustionTest, TheDesktopAnswersNullAndGoesOn) {
    void* block = nullptr;
    output_t output = capture([&] {
        // A countdown of 1 makes the next tracked allocation fail; the desktop policy then returns
        // null without printing or calling the exit hook.
        set_tracked_failure_countdown(1);
        block = tracked_script_malloc("", 12, 64);
    });
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ("", output.error);
    EXPECT_EQ("", output.standard);
    EXPECT_TRUE(exit_codes().empty());
}

TEST_F(TrackedMemoryExhaustionTest, TheHandheldReportsAFailedAllocationAndEnds) {
    set_tracked_exhaustion_policy(tracked_exhaustion_ends_program);
    void* block = nullptr;
    uint64_t total = 0;
    output_t output = capture([&] {
        // Read inside the capture, just before the failing call, because the standard-output line
        // reports this total.
        total = tracked_total_bytes();
        set_tracked_failure_countdown(1);
        block = tracked_script_malloc("", 77, 64);
    });
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ("ASSERT : pheap==NULL, At line 235 in file tracked_memory.cpp.\nCalled From: ", output.error);
    EXPECT_EQ("line 77 in file : tot_seen  " + std::to_string(total) + "\n", output.standard);
    // The hook was called exactly once; since it returns, the allocation still answers null.
    EXPECT_EQ(std::vector<int>{tracked_exhaustion_exit_code}, exit_codes());
}

TEST_F(TrackedMemoryExhaustionTest, TheHandheldReportsAFailedResizeAndEnds) {
    void* block = tracked_script_malloc("", 5, 16);
    ASSERT_NE(nullptr, block);
    set_tracked_exhaustion_policy(tracked_exhaustion_ends_program);
    void* resized = block;
    output_t output = capture([&] {
        set_tracked_failure_countdown(1);
        resized = tracked_script_realloc("", 91, block, 4096);
    });
    EXPECT_EQ(nullptr, resized);
    EXPECT_EQ("ASSERT : nbytes && newp == NULL, At line 285 in file tracked_memory.cpp.\nCalled From: ",
              output.error);
    EXPECT_EQ("line 91 in file \n", output.standard);
    EXPECT_EQ(std::vector<int>{tracked_exhaustion_exit_code}, exit_codes());
    // The old block is still there.
    EXPECT_NE(-1, find_tracked_block(block));
    tracked_free("", __LINE__, block);
}

// Script memory that is really full (no test hook): the same check.
TEST_F(TrackedMemoryExhaustionTest, AnAllocationLargerThanScriptMemoryEndsTheHandheld) {
    set_tracked_exhaustion_policy(tracked_exhaustion_ends_program);
    // No forced failure here: the request, just under 4 GiB, cannot fit the script space, and it
    // trips the same check as a forced failure.
    output_t output = capture([&] { EXPECT_EQ(nullptr, tracked_script_malloc("", 3, 0xFFFFFFF0u)); });
    EXPECT_EQ(0u, output.error.find("ASSERT : pheap==NULL")) << output.error;
    EXPECT_EQ(1u, exit_codes().size());
    // Back under the desktop policy the same request gives null silently, and the exit count stays
    // at one.
    set_tracked_exhaustion_policy(tracked_exhaustion_returns_null);
    output = capture([&] { EXPECT_EQ(nullptr, tracked_script_malloc("", 3, 0xFFFFFFF0u)); });
    EXPECT_EQ("", output.error);
    EXPECT_EQ(1u, exit_codes().size());
}

}  // namespace
