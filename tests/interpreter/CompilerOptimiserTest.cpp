// Fused instructions against the code they replace, on compiled functions
// whose expressions put jump targets inside the optimiser's windows (the end
// of a conditional right before the operation that takes its value).
#include <string>

#include "CompilerTestSupport.h"
#include "interpreter/peephole.h"
#include "interpreter/vm_opcodes.h"

using namespace interp;

namespace {

// Compiles test functions under the source name "fused.c", reaches their compiled code through the
// symbol table, and counts how much of that code the optimiser fused.
class CompilerOptimiserTest : public CompilerFixture {
protected:
    // Removing the "fused.c" symbols here also covers a test that stops at a failed ASSERT before
    // its own removal. Without it, f, g and h would stay defined for the next test.
    void TearDown() override {
        remove_symbols_of_source("fused.c");
        CompilerFixture::TearDown();
    }

    // The symbol's value indexes the script environment's global cells, and that cell's uival is a
    // code handle. Returns nullptr for an unknown name or a negative index.
    static code_t* body_of(const char* name) {
        symbol_t* s = lookup_symbol(namespace_ordinary, name);
        if (!s || s->value.ival < 0)
            return nullptr;
        return code_of_handle(global_cells_of(script_environment())[s->value.ival].uival);
    }

    // Treats every opcode numbered from op_load_var_unsafe_pointer_bump upward as a fused one.
    static int fused_count(const code_t* code) {
        int count = 0;
        for (uint32_t i = 0; i < code->count; ++i)
            count += code->instructions[i].opcode >= op_load_var_unsafe_pointer_bump;
        return count;
    }
};

struct type_case_t {
    const char* type;
    const char* left;
    const char* first;
    const char* second;
    // Entries after the last operator are null, and the loop stops at the first of them. The int
    // and unsigned rows fill all 16 slots.
    const char* ops[16];
};

// The double row leaves out %, the shifts and the bitwise operators, which C refuses on doubles.
const type_case_t type_cases[] = {
    {"int", "100", "3", "5", {"+", "-", "*", "/", "%", "<<", ">>", "<", "<=", "==", "!=", ">", ">=", "|", "^", "&"}},
    {"unsigned", "100u", "3u", "5u", {"+", "-", "*", "/", "%", "<<", ">>", "<", "<=", "==", "!=", ">", ">=", "|", "^", "&"}},
    {"double", "7.5", "2.0", "4.0", {"+", "-", "*", "/", "<", "<=", "==", "!=", ">", ">="}},
};

TEST_F(CompilerOptimiserTest, FusedFormsAgreeWithUnfusedCodeAcrossJumpTargets) {
    for (const type_case_t& t : type_cases) {
        for (const char* op : t.ops) {
            if (!op)
                break;
            // Worked example with int and "+": f(0) = (100 + 5) * 10 = 1050, g(1) = (100 + 3) * 10
            // = 1030 and h(0) = 5 * 10 = 50. Scaling by 10 before the cast keeps the first decimal
            // of a double result, so 7.5 / 4.0 prints as 18.
            std::string T = t.type;
            // The conditional's end is the operation's slot (window 2) and,
            // in the second function, the bump of a window 3.
            std::string text = "int f(int c) { " + T + " a = " + t.left + "; return (int)((a " + op +
                               " (c ? " + t.first + " : " + t.second + ")) * 10); }\n" +
                               "int g(int c) { " + T + " a = " + t.left + "; return (int)(((c ? a : " +
                               t.second + ") " + op + " " + t.first + ") * 10); }\n" +
                               "int h(int c) { " + T + " x; " + T + " *p = &x; *p = c ? " + t.first +
                               " : " + t.second + "; return (int)(x * 10); }\n";
            ASSERT_EQ(run_named_script_text(text.c_str(), "fused.c"), 0) << text << messages();
            const char* call = "out(\"%d %d %d %d %d %d\", f(0), f(1), g(0), g(1), h(0), h(1));";
            // This run is the unoptimised baseline. optimise_code below then rewrites the very
            // bodies these calls reached.
            outcome_t plain = run(call);
            int fused = 0;
            for (const char* name : {"f", "g", "h"}) {
                code_t* body = body_of(name);
                ASSERT_NE(body, nullptr);
                optimise_code(body);
                fused += fused_count(body);
            }
            outcome_t optimised = run(call);
            // Without at least one fused instruction, the comparison would only set unoptimised
            // code against itself.
            EXPECT_GT(fused, 0) << text;
            EXPECT_EQ(optimised.output, plain.output) << text << optimised.messages;
            EXPECT_EQ(optimised.messages, plain.messages) << text;
            EXPECT_EQ(optimised.messages.find("Compilation error"), std::string::npos) << text;
            // Removes f, g and h so the next operator's text can define them again.
            remove_symbols_of_source("fused.c");
        }
    }
}

// The values themselves, worked by hand, for one operation of each window.
TEST_F(CompilerOptimiserTest, FusedConditionalSumsGiveTheirValues) {
    // Worked by hand: f(0) = 5 - 2 = 3, f(1) = 5 - 1 = 4, g(0) = 2 + 3 = 5 and g(1) = 5 + 3 = 8.
    ASSERT_EQ(run_named_script_text("int f(int c) { int d = 5; return d - (c ? 1 : 2); }\n"
                                    "int g(int c) { int d = 5; return (c ? d : 2) + 3; }",
                                    "fused.c"),
              0);
    for (const char* name : {"f", "g"})
        optimise_code(body_of(name));
    outcome_t outcome = run("out(\"%d %d %d %d\", f(0), f(1), g(0), g(1));");
    EXPECT_EQ(outcome.output, "3 4 5 8");
    EXPECT_EQ(outcome.messages, "");
}

}  // namespace
