// Builtins whose work grows with their arguments let the host's stop poll
// through after a bounded amount of that work, not after a number of turns:
// a loop whose every turn fills a large block, and a single output whose
// padding runs to billions of characters, both end soon after the host asks.
// And the character count of formatted output past what an int holds.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CompilerTestSupport.h"
#include "VmTestSupport.h"
#include "interpreter/script_format.h"
#include "interpreter/script_library.h"
#include "interpreter/vm.h"
#include "foundation/GameFilePath.h"
#include "interpreter/script_lib_file.h"
#include "tests/fixture/ByteWriter.h"

using namespace interp;

namespace {

// Counts what it is given without keeping it; `run_pause` makes each run of
// repeated characters take a while, as a slow disk would.
struct counting_sink_t {
    uint64_t characters = 0;
    std::chrono::microseconds run_pause{0};
};
counting_sink_t counted;

int count_put(void*, char) {
    counted.characters++;
    return 1;
}
uint32_t count_run(void*, char, uint32_t count) {
    if (counted.run_pause.count())
        std::this_thread::sleep_for(counted.run_pause);
    counted.characters += count;
    return count;
}

// count_out(format, ...): formats into the counting sink; answers the count.
val_t count_out_builtin() {
    script_args_t args = script_args_t::current();
    script_text_t format = script_text(args.pointer_at(0));
    format_sink_t sink = {count_put, nullptr, count_run};
    return int_value(format_output(sink, format.text, format.length, args, 1));
}

int always_stop() { return 1; }

// A builtin of fixed but sizeable cost, as a save of a small file or a walk
// over thousands of actors is: each call sleeps 2 ms. The poll notes how
// many calls were made when it was asked, and says stop at its fourth.
int paused_calls = 0;
std::vector<int> calls_at_asks;
val_t pause_builtin() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    paused_calls++;
    return int_value(1);
}
int stop_at_fourth_ask() {
    calls_at_asks.push_back(paused_calls);
    return calls_at_asks.size() >= 4 ? 1 : 0;
}

// pause_ms(n): waits n ms without a turn of the run, so that the host's poll
// is due at the next work a builtin reports.
val_t pause_ms_builtin() {
    std::this_thread::sleep_for(std::chrono::milliseconds(script_args_t::current().int_at(0)));
    return int_value(0);
}

class VmBuiltinWorkTest : public CompilerFixture {
protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        // Registered once for the whole program, as the library's own
        // tests do.
        static bool library_registered = false;
        if (!library_registered) {
            register_script_library();
            library_registered = true;
        }
        script_add_builtinfunc("count_out", count_out_builtin);
        script_add_builtinfunc("pause_2ms", pause_builtin);
        script_add_builtinfunc("pause_ms", pause_ms_builtin);
        counted = counting_sink_t{};
    }
    void TearDown() override {
        set_vm_stop_poll(nullptr);
        CompilerFixture::TearDown();
    }

    // Runs the endless loop, which counts its turns in `turns`, with the
    // host's poll saying stop whenever it is asked; then, with the poll
    // gone, a run that reads the turns and runs `after`. Call it under
    // ASSERT_NO_FATAL_FAILURE.
    void run_until_stopped(const std::string& loop, const std::string& after, int* turns) {
        set_vm_stop_poll(always_stop);
        outcome_t outcome = run(loop);
        EXPECT_EQ(vm_stop_poll_message, outcome.messages);
        set_vm_stop_poll(nullptr);
        outcome = run("out(\"%d\", turns);" + after);
        ASSERT_NE("", outcome.output);
        *turns = std::stoi(outcome.output);
    }
};

// Counts worked out by hand: "%2147483646dX" of 1 is 2147483645 blanks, "1"
// and "X", INT_MAX characters; one more blank does not fit an int, and C's
// printf then answers a negative count. Every character still reaches the
// sink.
TEST_F(VmBuiltinWorkTest, AFormatCountPastIntMaxIsNegative) {
    ASSERT_EQ(0, run("int count_out(char *format, ...);").status);
    struct {
        const char* call;
        const char* expected;
        uint64_t characters;
    } cases[] = {
        {"count_out(\"%2147483646dX\", 1)", "2147483647", 2147483647ull},
        {"count_out(\"%2147483647dX\", 1)", "-1", 2147483648ull},
        {"count_out(\"%-2147483647d%2147483647d\", 1, 2)", "-1", 4294967294ull},
    };
    for (const auto& c : cases) {
        counted = counting_sink_t{};
        outcome_t outcome = run(std::string("out(\"%d\", ") + c.call + ");");
        EXPECT_EQ(c.expected, outcome.output) << c.call;
        EXPECT_EQ(c.characters, counted.characters) << c.call;
        EXPECT_EQ("", outcome.messages) << c.call;
    }
}

// Every turn fills 32 MiB (over a millisecond at 20 GB/s). The host's poll
// says stop whenever it is asked, and is asked 100 ms into the run: a few
// hundred turns at most, far fewer than the thousands of jumps and calls
// after which the machine itself looks at the clock.
TEST_F(VmBuiltinWorkTest, ALoopOfLargeFillsEndsWhenTheHostAsks) {
    int turns = 0;
    ASSERT_NO_FATAL_FAILURE(run_until_stopped(
        "void *malloc(unsigned n); void *memset(void *d, int c, unsigned n); void free(void *p);\n"
        "int turns = 0; char *block = malloc(32 << 20);\n"
        "while (1) { memset(block, turns, 32 << 20); turns++; }",
        " free(block);", &turns));
    // The first fill may take the whole 100 ms on a busy machine (its pages
    // are new): no lower bound.
    EXPECT_LT(turns, 500);
}

// One output whose padding alone would take 2048 runs of a slow sink (1 ms
// each): the host's poll ends it part-way, with the run.
TEST_F(VmBuiltinWorkTest, ASingleLongOutputEndsPartWayWhenTheHostAsks) {
    ASSERT_EQ(0, run("int count_out(char *format, ...);").status);
    counted.run_pause = std::chrono::milliseconds(1);
    set_vm_stop_poll(always_stop);
    outcome_t outcome = run("int done = 0; count_out(\"%2147483647d\", 1); done = 1;");
    EXPECT_EQ(vm_stop_poll_message, outcome.messages);
    EXPECT_GT(counted.characters, 0u);
    EXPECT_LT(counted.characters, 2147483647ull / 4);
    set_vm_stop_poll(nullptr);
    EXPECT_EQ("0", run("out(\"%d\", done);").output);
}

// Every turn asks for an 8 MiB environment value: its search and its copy
// are work, as a fill of the same size is.
TEST_F(VmBuiltinWorkTest, ALoopOfLargeEnvironmentCopiesEndsWhenTheHostAsks) {
    std::string value(8u << 20, 'v');
    ASSERT_EQ(0, setenv("TVK_LARGE_VALUE", value.c_str(), 1));
    int turns = 0;
    ASSERT_NO_FATAL_FAILURE(run_until_stopped("char *getenv(char *name); int turns = 0;\n"
                                              "while (1) { getenv(\"TVK_LARGE_VALUE\"); turns++; }",
                                              "", &turns));
    EXPECT_LT(turns, 500);
    unsetenv("TVK_LARGE_VALUE");
}

// The host is asked every 100 ms of a run, however the run spends them:
// here in calls of 2 ms, some 50 of them between two asks (fewer on a busy
// machine, where each sleep lasts longer). Counted by turns, the machine let
// at least 1,024 such calls pass between two looks at its clock. Both a
// builtin called in the loop itself and one called through a script
// function.
TEST_F(VmBuiltinWorkTest, SlowBuiltinCallsLetTheHostBeAskedEveryInterval) {
    ASSERT_EQ(0, run("int pause_2ms(void);").status);
    const char* const loops[] = {
        "while (1) pause_2ms();",
        "int step(void) { return pause_2ms(); } while (step()) { }",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        paused_calls = 0;
        calls_at_asks.clear();
        set_vm_stop_poll(stop_at_fourth_ask);
        outcome_t outcome = run(loop);
        set_vm_stop_poll(nullptr);
        EXPECT_EQ(vm_stop_poll_message, outcome.messages);
        ASSERT_EQ(4u, calls_at_asks.size());
        // The first ask comes once the run has gone on 100 ms (plus up to
        // a quarter of that to see its turn).
        int before = 0;
        for (int calls : calls_at_asks) {
            EXPECT_LT(calls - before, 200) << "calls between two asks";
            before = calls;
        }
        EXPECT_EQ(calls_at_asks.back(), paused_calls) << "the run went on after the host said stop";
    }
}

// A single call on a text of a few megabytes stops part-way when the host's
// poll, asked between two slices of its work, says stop (a call that works
// through the whole text first reports it all at its end). The poll is asked
// at most every 100 ms of a run, so the run first waits for one ask; then a
// pause whose return brings the next ask, which takes a nap of over 100 ms
// and answers go on. The call comes next with no look between: its first
// report finds the poll due again, and this time it says stop.
int part_way_asks = 0;
bool part_way_armed = false;
bool part_way_napped = false;
int nap_then_stop() {
    ++part_way_asks;
    if (part_way_napped)
        return 1;
    if (part_way_armed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(vm_stop_poll_interval_ms + 20));
        part_way_napped = true;
    }
    return 0;
}
val_t asks_builtin() { return int_value(part_way_asks); }
val_t arming_pause_builtin() {
    std::this_thread::sleep_for(std::chrono::milliseconds(vm_stop_poll_interval_ms + 50));
    part_way_armed = true;
    return int_value(0);
}

class VmBuiltinPartWayTest : public VmBuiltinWorkTest {
protected:
    void SetUp() override {
        VmBuiltinWorkTest::SetUp();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
        SetGameStartDirectory(folder_.c_str());
        script_add_builtinfunc("asks", asks_builtin);
        script_add_builtinfunc("arming_pause", arming_pause_builtin);
        ASSERT_EQ(0, run("void *malloc(unsigned n); void *calloc(unsigned n, unsigned s);\n"
                         "void *memset(void *d, int c, unsigned n); void *memcpy(void *d, void *s, unsigned n);\n"
                         "int strlen(char *s);\n"
                         "int pause_ms(int ms); int asks(void); int arming_pause(void); int done = 0;")
                         .status);
    }
    void TearDown() override {
        close_all_script_files();
        SetGameStartDirectory(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        VmBuiltinWorkTest::TearDown();
    }

    // Runs the call with the poll due at its first report; the run must end
    // with the poll's message before `done = 1`.
    void run_stopped(const std::string& setup, const std::string& call) {
        part_way_asks = 0;
        part_way_armed = part_way_napped = false;
        set_vm_stop_poll(nap_then_stop);
        outcome_t outcome = run(setup + "\nwhile (asks() == 0) pause_ms(10);\narming_pause();\n" + call + "\ndone = 1;");
        set_vm_stop_poll(nullptr);
        EXPECT_EQ(vm_stop_poll_message, outcome.messages);
        EXPECT_EQ("0", run("out(\"%d\", done);").output);
    }

    const std::string folder_ = fixture::TemporaryPath("builtin_part_way");
};

const uint32_t kLineBytes = 4u << 20;

TEST_F(VmBuiltinPartWayTest, FgetsOfALongLineStopsPartWay) {
    std::ofstream(folder_ + "/line.txt") << std::string(kLineBytes, 'l') << "\n";
    ASSERT_EQ(0, run("char *fgets(char *s, int n, void *f); void *fopen(char *name, char *mode);\n"
                     "void *file = fopen(\"line.txt\", \"r\"); char *line = calloc(8 << 20, 1);")
                     .status);
    ASSERT_NO_FATAL_FAILURE(run_stopped("", "fgets(line, 8 << 20, file);"));
    int read = std::stoi(run("out(\"%d\", strlen(line));").output);
    EXPECT_GT(read, 0);
    EXPECT_LT(read, int(kLineBytes));
}

TEST_F(VmBuiltinPartWayTest, PutenvOfALongTextStopsPartWayAndSetsNothing) {
    unsetenv("TVK_PART_WAY");
    ASSERT_EQ(0, run("int putenv(char *text); char *text = malloc((4 << 20) + 1);\n"
                     "memset(text, 'v', 4 << 20); text[4 << 20] = 0; memcpy(text, \"TVK_PART_WAY=\", 13);")
                     .status);
    ASSERT_NO_FATAL_FAILURE(run_stopped("", "putenv(text);"));
    EXPECT_EQ(nullptr, getenv("TVK_PART_WAY"));
    unsetenv("TVK_PART_WAY");
}

}  // namespace
