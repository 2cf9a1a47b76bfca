// What a compilation holds at its worst moment, against what it keeps.
#include <cstdio>
#include <string>

#include "CompilerTestSupport.h"
#include "interpreter/code_block.h"
#include "interpreter/tracked_memory.h"
#include "tests/interpreter/ResidentMemory.h"

using namespace interp;

namespace {

class CompileMemoryTest : public CompilerFixture {};

std::string function_of_statements(int statements) {
    std::string text = "int out(char *format, ...);\nint memory_total;\nvoid memory_statements(void) {\n";
    for (int i = 0; i < statements; ++i)
        text += "    memory_total = memory_total + " + std::to_string(i % 100) + ";\n";
    text += "}\nmemory_statements();\nout(\"%d\", memory_total);\n";
    return text;
}

// A function body is the largest block a compilation builds. Its frame
// (the instructions that reserve its locals) goes in front of it; were the
// body copied behind the frame, the compilation would hold the body twice,
// and its peak would be at least the text (the driver's copy) and twice the
// code it keeps. Grown by half again while it is read, the body alone is at
// most one and a half times that code.
TEST_F(CompileMemoryTest, AFunctionBodyIsHeldOnceWhileItIsFramed) {
    const int statements = 20000;
    const std::string text = function_of_statements(statements);
    const uint64_t before = tracked_total_bytes();
    reset_tracked_peak();
    outcome_t outcome = run(text);
    ASSERT_EQ(0, outcome.status) << outcome.messages;
    const uint64_t kept = tracked_total_bytes() - before;
    const uint64_t peak = tracked_peak_bytes() - before;
    // Each statement keeps several instructions: the kept bytes are the code.
    ASSERT_GT(kept, uint64_t(statements) * 2 * sizeof(instr_t));
    EXPECT_LT(double(peak), double(text.size()) + 1.75 * double(kept))
        << "peak " << peak << " kept " << kept << " text " << text.size();
    // And the statements ran: 0 + 1 + ... + 99, once per hundred statements.
    EXPECT_EQ(std::to_string(statements / 100 * 4950), outcome.output);
}

// Script memory comes zeroed, and memory never used before is zero without
// being touched: a large global or a local's large initialiser image costs
// the machine only the pages written, not the object's size.
TEST_F(CompileMemoryTest, ALargeObjectTakesOnlyThePagesItsDeclarationWrites) {
    const uint64_t object = 300u << 20;
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"char large_global[314572800];\nlarge_global[314572799] = 5; out(\"%d\", large_global[1000] + large_global[314572799]);", "5"},
        // A global given a short initialiser: the initialiser's bytes are
        // written into storage that is zero already.
        {"struct large_pair { int a; char name[314572800]; };\n"
         "struct large_pair large_initialised = {7, \"ab\"};\n"
         "out(\"%d %d\", large_initialised.a + large_initialised.name[1], large_initialised.name[314572799]);",
         "105 0"},
        {"struct large_image { int a; char name[314572800]; };\n"
         // Compiled, not called: its frame would not fit a script stack.
         "int large_user(void) { struct large_image p = {7, \"ab\"}; return p.a + p.name[1]; }\n"
         "out(\"%d\", sizeof(struct large_image) > 314572800);",
         "1"},
    };
    for (const auto& c : cases) {
        uint64_t before = resident_bytes();
        outcome_t outcome = run(c.text);
        uint64_t after = resident_bytes();
        EXPECT_EQ(0, outcome.status) << outcome.messages;
        EXPECT_EQ(c.expected, outcome.output) << c.text;
        // A tenth of the object leaves room for everything else the run does.
        EXPECT_LT(after, before + object / 10) << c.text << "\nresident before " << before << " after " << after;
    }
}

// An array size refused as too large for 32 bits goes on cut to its low
// bits; nothing of that cut size is built. 4394967296 is 2^32 + 100000000:
// the same text with the cut size written out builds a block of that size
// (the peak the test reads sees it), the refused one none.
TEST_F(CompileMemoryTest, AnArraySizeRefusedAsTooLargeBuildsNothingOfItsCutSize) {
    const uint64_t cut = 100000000;
    // SIZE is the array's size, N makes each text's names its own.
    const char* const texts[] = {
        "struct cut_pairN { int a; char name[SIZE]; };\nstruct cut_pairN cut_bareN;\n",
        "struct cut_givenN { int a; char name[SIZE]; };\nstruct cut_givenN cut_pairN = {7, \"ab\"};\n",
        "char cut_arrayN[SIZE] = \"ab\";\n",
    };
    const struct {
        const char* size;
        bool refused;
    } sizes[] = {{"100000000", false}, {"4394967296", true}};
    int number = 0;
    for (const auto& size : sizes)
        for (const char* pattern : texts) {
            std::string text = pattern;
            for (size_t at; (at = text.find("SIZE")) != std::string::npos;)
                text.replace(at, 4, size.size);
            for (size_t at; (at = text.find('N')) != std::string::npos;)
                text.replace(at, 1, std::to_string(number));
            number++;
            SCOPED_TRACE(text);
            const uint64_t before = tracked_total_bytes();
            reset_tracked_peak();
            outcome_t outcome = run(text);
            const uint64_t peak = tracked_peak_bytes() - before;
            if (size.refused) {
                EXPECT_EQ(-1, outcome.status);
                EXPECT_NE(std::string::npos, outcome.messages.find("Value is too large (max=4294967295)"))
                    << outcome.messages;
                EXPECT_LT(peak, uint64_t(1) << 20);
            } else {
                EXPECT_EQ(0, outcome.status) << outcome.messages;
                EXPECT_GE(peak, cut);
            }
        }
}

}  // namespace
