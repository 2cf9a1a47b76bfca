// The script compiler, end to end: texts compiled and run, checked against
// outputs and messages worked out by hand from C's rules (and the dialect's
// listed differences).
#include "CompilerTestSupport.h"

namespace {

struct program_case_t {
    const char* name;
    const char* text;
    const char* output;    // what "out" prints
    const char* messages;  // a text every message list must contain ("" none expected)
    int status;            // 0 compiles and runs, -1 refused
};

class CompilerProgramTest : public CompilerFixture,
                            public ::testing::WithParamInterface<program_case_t> {};

TEST_P(CompilerProgramTest, RunsWithExpectedOutputAndMessages) {
    const program_case_t& c = GetParam();
    outcome_t outcome = run(c.text);
    EXPECT_EQ(outcome.status, c.status) << outcome.messages;
    EXPECT_EQ(outcome.output, c.output) << outcome.messages;
    if (c.messages[0])
        EXPECT_NE(outcome.messages.find(c.messages), std::string::npos) << outcome.messages;
    else
        EXPECT_EQ(outcome.messages, "");
}

const program_case_t program_cases[] = {
    {"arithmetic", "out(\"%d %d %d\\n\", 1 + 2 * 3, 7 / 2, -7 % 3);", "7 3 -1\n", "", 0},
    {"globals", "int a = 4; int b; b = a * 5; out(\"%d\\n\", b + a);", "24\n", "", 0},
    {"function", "int sq(int x) { return x * x; } out(\"%d\\n\", sq(9));", "81\n", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Programs, CompilerProgramTest, ::testing::ValuesIn(program_cases),
                         [](const ::testing::TestParamInfo<program_case_t>& info) { return std::string(info.param.name); });

}  // namespace
