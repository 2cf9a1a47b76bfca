// Standard-library builtins: allocation under the game-memory ceiling, frees
// limited to the script's own blocks, conversions, and the environment
// through copies.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>

#include "ScriptLibTestSupport.h"
#include "interpreter/tracked_memory.h"
#include "platform/tvkLog.h"

using namespace interp;

namespace {

// query_game_mode answers this value to the tracked-memory layer once SetUp installs the query. A
// test sets 1 so that allocations count against tvkMaxGameMem. TearDown puts it back to 0.
int game_mode = 0;
int query_game_mode() { return game_mode; }

// Formats the tracked layer's report into a 1024-byte buffer, which vsnprintf cuts short if the
// text is longer. It then hands the text to script_error through "%s", so percent signs in the
// text are not read again as conversions.
void report_as_script_error(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char text[1024];
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    script_error("%s", text);
}

class ScriptLibStdlibTest : public ScriptLibFixture {
protected:
    // Saves the ceiling before any test changes it. It routes the tracked layer's mode query and
    // error reports into this file, so a refusal shows up in messages() and script_failed().
    void SetUp() override {
        ScriptLibFixture::SetUp();
        saved_ceiling_ = tvkMaxGameMem;
        set_tracked_game_mode_query(query_game_mode);
        set_tracked_error_reporter(report_as_script_error);
    }
    void TearDown() override {
        // Frees every recorded block through the script's own free, including a refused 4-byte
        // one, before the mode, ceiling and hooks are put back. The base fixture tears down last.
        for (const ptr_t& block : allocated_)
            call("free", {arg_pointer(block)});
        game_mode = 0;
        tvkMaxGameMem = saved_ceiling_;
        set_tracked_game_mode_query(nullptr);
        set_tracked_error_reporter(nullptr);
        ScriptLibFixture::TearDown();
    }
    // Allocates through the script's malloc and records the block so that TearDown frees it.
    ptr_t allocate(uint32_t size) {
        ptr_t block = call("malloc", {arg_int(int32_t(size))}).p;
        allocated_.push_back(block);
        return block;
    }

    uint32_t saved_ceiling_ = 0;
    std::vector<ptr_t> allocated_;
};

TEST_F(ScriptLibStdlibTest, MallocBeyondTheCeilingInGameModeGivesAFourByteArea) {
    // The calls' code is tracked memory too: build it, and run once so the
    // machine has its stack, before the ceiling is set.
    CodeBuilder first, second;
    // Both calls are built now because their code is itself tracked memory and must already be
    // counted in the total read below.
    build_call(first, "malloc", {arg_int(60)});
    build_call(second, "malloc", {arg_int(50)});
    call("strlen", {arg_pointer(text_area("warm"))});
    game_mode = 1;
    uint64_t total = tracked_total_bytes();
    // With total T, the ceiling is T + 100. The 60-byte block brings the sum to T + 60, which
    // fits. The 50-byte one would reach T + 110, so it is refused, and the message asks for T + 60
    // + 50.
    tvkMaxGameMem = uint32_t(total + 100);
    ptr_t fitting = run_call(first).p;
    allocated_.push_back(fitting);
    ASSERT_NE(0u, fitting.p);
    EXPECT_EQ(60u, fitting.ep - fitting.sp);
    EXPECT_EQ("", messages());
    // A refusal in game mode still answers a live, zeroed 4-byte block rather than null.
    ptr_t refused = run_call(second).p;
    allocated_.push_back(refused);
    ASSERT_NE(0u, refused.p);
    EXPECT_EQ(4u, refused.ep - refused.sp);
    EXPECT_EQ(0, memcmp(native(refused), "\0\0\0\0", 4));
    char expected[256];
    snprintf(expected, sizeof expected,
             "Attempt to access 50 bytes.\n    If is correct, set the variable tvkMaxGameMem=%lu or more\n"
             "    in an action before the allocation",
             static_cast<unsigned long>(total + 60 + 50));
    EXPECT_NE(std::string::npos, messages().find(expected)) << messages();
    EXPECT_EQ(1, script_failed());

    // Outside game mode the ceiling no longer applies: the same 50 bytes are given whole, even
    // though the total already exceeds the ceiling.
    game_mode = 0;
    clear_script_recovering();
    ptr_t outside = allocate(50);
    EXPECT_EQ(50u, outside.ep - outside.sp);
}

TEST_F(ScriptLibStdlibTest, CallocZeroesAndReallocKeepsTheContents) {
    // calloc(4, 3) gives 4 × 3 = 12 bytes.
    ptr_t block = call("calloc", {arg_int(4), arg_int(3)}).p;
    ASSERT_EQ(12u, block.ep - block.sp);
    EXPECT_EQ(0, memcmp(native(block), std::string(12, '\0').data(), 12));
    // Copies 11 letters plus their terminator, filling all 12 bytes.
    memcpy(native(block), "abcdefghijk", 12);
    ptr_t grown = call("realloc", {arg_pointer(block), arg_int(100)}).p;
    ASSERT_EQ(100u, grown.ep - grown.sp);
    EXPECT_EQ("abcdefghijk", text_at(grown));
    EXPECT_EQ(0u, call("realloc", {arg_pointer(grown), arg_int(0)}).p.p);  // freed
    // realloc of a null pointer allocates, as malloc would.
    ptr_t fresh = call("realloc", {arg_pointer(ptr_t{0, 0, 0}), arg_int(8)}).p;
    EXPECT_EQ(8u, fresh.ep - fresh.sp);
    allocated_.push_back(fresh);
}

TEST_F(ScriptLibStdlibTest, FreeAndReallocRefuseWhatTheScriptDidNotAllocate) {
    // The pointer covers a global's 16-byte cell area, which is not a block from malloc.
    ptr_t variable = {global_address(3), global_address(3), global_address(3) + 16};
    ptr_t block = allocate(32);
    // This pointer lies 16 bytes inside a live block, so its address is not the block's start.
    ptr_t inside = {block.p + 16, block.sp, block.ep};
    uint32_t blocks = tracked_live_blocks();
    tvkLogCapture capture;
    call("free", {arg_pointer(variable)});
    call("free", {arg_pointer(inside)});
    EXPECT_EQ(0u, call("realloc", {arg_pointer(variable), arg_int(64)}).p.p);
    EXPECT_EQ(0u, call("realloc", {arg_pointer(inside), arg_int(64)}).p.p);
    // Each of the four refused calls logs one warning under "SCRIPT". No block is freed, and the
    // globals stay in place.
    EXPECT_EQ(4u, capture.Count(TVK_LOG_WARNING, "SCRIPT"));
    EXPECT_EQ(blocks, tracked_live_blocks());
    EXPECT_NE(nullptr, global_cells_of(&env));
}

TEST_F(ScriptLibStdlibTest, ConversionsReadTheTextInsideItsArea) {
    // atoi skips the leading spaces and stops at the first non-digit, as in C.
    EXPECT_EQ(-42, call_int("atoi", {arg_pointer(text_area("  -42xyz"))}));
    EXPECT_EQ(123, call_int("atol", {arg_pointer(text_area("123"))}));
    EXPECT_DOUBLE_EQ(2.5e3, call_double("atof", {arg_pointer(text_area("2.5e3"))}));
    EXPECT_EQ(0, call_int("atoi", {arg_pointer(ptr_t{0, 0, 0})}));
    ptr_t block = area(16);
    memcpy(native(block), "9876543210", 10);
    // The area of this pointer ends after three bytes and holds no terminator, so atoi reads only
    // "987" of the ten digits.
    ptr_t cut = {block.p, block.p, block.p + 3};
    EXPECT_EQ(987, call_int("atoi", {arg_pointer(cut)}));
}

TEST_F(ScriptLibStdlibTest, TheEnvironmentIsReachedThroughCopies) {
    // Starts without the variable, whatever the host environment held before.
    unsetenv("TVK_SCRIPT_TEST");
    EXPECT_EQ(0u, call("getenv", {arg_pointer(text_area("TVK_SCRIPT_TEST"))}).p.p);

    ptr_t setting = text_area("TVK_SCRIPT_TEST=first");
    EXPECT_EQ(0, call_int("putenv", {arg_pointer(setting)}));
    memcpy(native(setting), "TVK_SCRIPT_TEST=later", 21);  // the environment kept its own copy
    EXPECT_STREQ("first", getenv("TVK_SCRIPT_TEST"));

    val_t value = call("getenv", {arg_pointer(text_area("TVK_SCRIPT_TEST"))});
    ASSERT_NE(0u, value.p.p);
    // The copy holds "first" (5 characters) plus its terminator, so the area is 6 bytes.
    EXPECT_EQ(6u, value.p.ep - value.p.sp);
    EXPECT_EQ("first", text_at(value.p));
    native(value.p)[0] = 'F';  // changing the copy leaves the environment alone
    EXPECT_STREQ("first", getenv("TVK_SCRIPT_TEST"));

    // A setting without '=' removes the variable.
    EXPECT_EQ(0, call_int("putenv", {arg_pointer(text_area("TVK_SCRIPT_TEST"))}));
    EXPECT_EQ(nullptr, getenv("TVK_SCRIPT_TEST"));
    // An empty name is refused with -1, and so is a null pointer.
    EXPECT_EQ(-1, call_int("putenv", {arg_pointer(text_area("=x"))}));
    EXPECT_EQ(-1, call_int("putenv", {arg_pointer(ptr_t{0, 0, 0})}));
}

// getenv takes names of at most 255 characters (a script string): putenv
// sets and removes such names, and refuses a longer one at once, whatever
// follows it. A name set again, or removed, is replaced whole.
TEST_F(ScriptLibStdlibTest, PutenvTakesTheNamesGetenvTakes) {
    // "TVK_" plus 251 letters makes 255 characters, the longest name getenv takes.
    std::string longest = "TVK_" + std::string(251, 'N');
    std::string too_long = longest + "N";
    ASSERT_EQ(255u, longest.size());
    EXPECT_EQ(0, call_int("putenv", {arg_pointer(text_area(longest + "=one"))}));
    EXPECT_EQ("one", text_at(call("getenv", {arg_pointer(text_area(longest))}).p));
    EXPECT_EQ(0, call_int("putenv", {arg_pointer(text_area(longest + "=two"))}));
    EXPECT_STREQ("two", getenv(longest.c_str()));
    EXPECT_EQ(0, call_int("putenv", {arg_pointer(text_area(longest))}));
    EXPECT_EQ(nullptr, getenv(longest.c_str()));

    unsetenv(too_long.c_str());
    EXPECT_EQ(-1, call_int("putenv", {arg_pointer(text_area(too_long + "=one"))}));
    EXPECT_EQ(nullptr, getenv(too_long.c_str()));
    // The variable is set directly through the host so the test can show that the refused putenv
    // of the bare name does not remove it.
    ASSERT_EQ(0, setenv(too_long.c_str(), "kept", 1));
    EXPECT_EQ(-1, call_int("putenv", {arg_pointer(text_area(too_long))}));
    EXPECT_STREQ("kept", getenv(too_long.c_str()));
    unsetenv(too_long.c_str());
}

}  // namespace
