// A text that fails always says why: when memory runs short anywhere on the
// way (the interpreter's tables, the copy of the text, its input, the
// compilation itself), the entry point that answers -1 has posted a reason,
// so the host's "does not compile:" line never ends at its colon.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "tests/interpreter/FrontEndTestSupport.h"

using namespace interp;

namespace {

const char* const text = "int reason_total = 3; int reason_twice(int x) { return x * 2; }\n";
const char* const source = "reason.c";

struct EntryPoint {
    const char* name;
    int (*run)();
};

int run_plain() { return run_script_text(text); }
int run_named() { return run_named_script_text(text, source); }
int run_formatted() { return script_parseString("%s", text); }

const EntryPoint entry_points[] = {
    {"run_script_text", run_plain},
    {"run_named_script_text", run_named},
    {"script_parseString", run_formatted},
};

std::string& collected() {
    static std::string messages;
    return messages;
}
void collect(const char* message) { collected() += message; }

// What a text left, so that the next attempt starts as the first did.
void forget_text() {
    release_vm_stacks();
    remove_symbols_of_source(source);
    remove_macros_of_source(source);
    remove_source_name(source);
    run_script_text(":rm reason_total");
    run_script_text(":rm reason_twice");
}

// The interpreter's tables are made by the first text: each of their
// allocations is failed in turn, through each entry point, until the
// tables stand. Needs a process where no text ran yet (ctest runs each
// test alone).
TEST(CompileFailureReasonTest, RefusedTablesAreReported) {
    if (script_environment() != nullptr)
        GTEST_SKIP() << "the interpreter's tables already stand in this process";
    set_message_callback(collect);
    int refusals = 0;
    for (uint32_t n = 1; n < 100000 && !script_environment(); ++n) {
        const EntryPoint& entry = entry_points[n % 3];
        collected().clear();
        set_tracked_failure_countdown(n);
        int result = entry.run();
        set_tracked_failure_countdown(0);
        if (result != 0) {
            ++refusals;
            EXPECT_NE(collected().find("Out of memory"), std::string::npos)
                << entry.name << " with allocation " << n << " failing said only \"" << collected() << "\"";
        }
    }
    ASSERT_NE(script_environment(), nullptr);
    EXPECT_GT(refusals, 0);
    // The tables that stand work.
    collected().clear();
    EXPECT_EQ(run_script_text("int reason_after = 1;"), 0) << collected();
    set_message_callback(nullptr);
}

class CompileFailureReasonFixture : public FrontEndFixture {
protected:
    void TearDown() override {
        set_tracked_failure_countdown(0);
        forget_text();
        FrontEndFixture::TearDown();
    }
};

// Every allocation a text needs, failed in turn through each entry point:
// every run that fails has said something.
TEST_F(CompileFailureReasonFixture, EveryFailedRunSaysWhy) {
    for (const EntryPoint& entry : entry_points) {
        ASSERT_EQ(entry.run(), 0) << entry.name << ": " << messages();
        forget_text();
        uint32_t first = tracked_request_count();
        ASSERT_EQ(entry.run(), 0) << entry.name << ": " << messages();
        uint32_t requests = tracked_request_count() - first;
        forget_text();
        ASSERT_GT(requests, 0u);
        int failed_runs = 0;
        for (uint32_t n = 1; n <= requests; ++n) {
            messages().clear();
            set_tracked_failure_countdown(n);
            int result = entry.run();
            set_tracked_failure_countdown(0);
            std::string said = messages();
            forget_text();
            if (result == 0)
                continue;
            ++failed_runs;
            EXPECT_FALSE(said.empty()) << entry.name << " with allocation " << n << " of " << requests
                                       << " failing said nothing";
        }
        // The first request (the text's own copy) at least is refused.
        EXPECT_GT(failed_runs, 0) << entry.name;
    }
}

}  // namespace
