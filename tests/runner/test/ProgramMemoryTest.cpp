// Programs run one after another in one process, each forgotten before the
// next, leave no tracked block behind: what a program's functions own (the
// images their local aggregates are initialised from among it) goes with
// them.
#include <gtest/gtest.h>
#include <string>
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "tests/runner/ScriptRunner.h"

using namespace interp;

namespace {

std::string& program_messages() {
    static std::string text;
    return text;
}
void keep_message(const char* text) { program_messages() += text; }
int drop_output(void*, char) { return 1; }

class ProgramMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_message_callback(keep_message);
        ASSERT_TRUE(ScriptRunner::Prepare());
        ScriptRunner::SetOutput(format_sink_t{drop_output, nullptr});
        program_messages().clear();
    }
    void TearDown() override {
        ScriptRunner::SetOutput(format_sink_t{nullptr, nullptr});
        set_message_callback(nullptr);
    }
};

TEST_F(ProgramMemoryTest, ProgramsWithLocalAggregateInitialisersLeaveNoBlocks) {
    struct {
        const char* text;
        int exit_code;  // worked by hand from the initialisers
    } programs[] = {
        {"int main(void) { char text[32] = \"differential\"; return 0; }\n", 0},
        {"int main(void) { char text[32] = \"differential\"; return text[4] - text[11]; }\n", 101 - 108 + 256},
        {"struct pair { int a; int b; };\n"
         "int sum(void) { struct pair p = {20, 22}; int v[3] = {1, 2}; return p.a + p.b + v[1] + v[2]; }\n"
         "int main(void) { return sum(); }\n",
         44},
    };
    const char* const argv[] = {"prog"};
    for (const auto& program : programs) {
        uint32_t baseline = 0;
        for (int round = 0; round < 5; ++round) {
            runner_outcome_t outcome = ScriptRunner::RunProgram(program.text, "memory.c", 1, argv);
            EXPECT_TRUE(outcome.finished) << program.text << program_messages();
            EXPECT_EQ(program.exit_code, outcome.exit_code & 0xff) << program.text;
            ScriptRunner::Forget("memory.c");
            release_vm_stacks();
            // The first run may leave what is kept for good (literals of the
            // call of main); every later one leaves nothing.
            if (round == 0)
                baseline = tracked_live_blocks();
            else
                EXPECT_EQ(baseline, tracked_live_blocks()) << program.text << " round " << round;
        }
    }
}

}  // namespace
