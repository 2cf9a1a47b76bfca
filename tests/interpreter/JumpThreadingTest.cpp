// Jump threading: every function of a table of programs whose jumps form
// chains (nested loops with break and continue, && and || chains inside
// conditions, goto chains, switches inside loops) is compiled as written and
// threaded, and optimised on top; all three must print the same results for
// a range of arguments (a differential oracle), and no threaded jump may
// land on a jump it could have followed.
#include <string>

#include "CompilerTestSupport.h"
#include "interpreter/peephole.h"
#include "interpreter/script_compiler.h"
#include "interpreter/vm_opcodes.h"

using namespace interp;

namespace {

const char* const threading_programs[] = {
    // Nested loops: break and continue jump to the loops' own jumps.
    "int f(int n) { int s = 0; int i; int j;\n"
    "  for (i = 0; i < n; i++) { for (j = 0; j < n; j++) { if (j > i) break; if ((i + j) % 3 == 0) continue; s += i * j; } }\n"
    "  return s; }",
    // Chains of && and || in conditions of an if-else inside a loop.
    "int f(int n) { int c = 0; while (n > 0) { if (n % 2 && n % 3 && n % 5) c++; else if (n % 7 || n % 11) c += 2; n--; } return c; }",
    // Goto chains.
    "int f(int n) { int r = 0; if (n > 3) goto a; r = 1; goto b; a: goto c; c: goto d; d: r = 2;\n"
    "  b: if (n > 5) goto e; return r; e: return r + 10; }",
    // A switch inside a loop: break, continue, fall-through.
    "int f(int n) { int s = 0; int i; for (i = 0; i < n; i++) { switch (i % 4) { case 0: s += 1; break;\n"
    "  case 1: if (i > 4) break; s += 10; continue; case 2: s += 100; default: s += 1000; break; } s++; } return s; }",
    // Nested if-else whose branches end in jumps over one another.
    "int f(int n) { int k = 0; if (n < 0) n = -n; do { if (n & 1) { if (n & 2) k += 3; else k += 5; }\n"
    "  else { if (n & 4) k += 7; else k += 11; } n = n / 2; } while (n); return k; }",
    // Logical values (jumps to the end of a chain that feeds another chain).
    "int f(int n) { int a = n > 2 && n < 9 || n == 12; int b = !(n && n - 1) || (n > 4 && (n % 2 || n % 5));\n"
    "  if ((a || b) && (a && !b || !a && b)) return a * 10 + b + 100; return a * 10 + b; }",
    // An endless loop left by break only.
    "int f(int n) { int i = 0; while (1) { if (i >= n) break; if (i == 7) { i += 2; continue; } i++; } return i; }",
    // Conditionals as values inside loop conditions.
    "int f(int n) { int t = 0; while ((n > 0 ? n : -n) > 1 && t < 50) { n = n % 2 ? 3 * n + 1 : n / 2; t++; } return t; }",
};

class JumpThreadingTest : public CompilerFixture {
protected:
    void TearDown() override {
        set_jump_threading(1);
        remove_symbols_of_source("thread.c");
        CompilerFixture::TearDown();
    }

    static code_t* body_of(const char* name) {
        symbol_t* s = lookup_symbol(namespace_ordinary, name);
        if (!s || s->value.ival < 0)
            return nullptr;
        return code_of_handle(global_cells_of(script_environment())[s->value.ival].uival);
    }

    static bool is_jump(unsigned opcode) { return opcode >= op_jump && opcode <= op_jump_true_longlong; }

    // Jumps that land on a jump they could have followed (an unconditional
    // one, or one of their own kind), other than themselves.
    static int unthreaded_jumps(const code_t* code) {
        int count = 0;
        for (uint32_t i = 0; i < code->count; ++i) {
            const instr_t& jump = code->instructions[i];
            if (!is_jump(jump.opcode))
                continue;
            int64_t target = int64_t(i) + jump.operand.ival;
            if (target < 0 || target >= int64_t(code->count) || target == int64_t(i))
                continue;
            const instr_t& next = code->instructions[target];
            bool followable = next.opcode == op_jump || next.opcode == jump.opcode;
            if (followable && int64_t(target) + next.operand.ival != target)
                count++;
        }
        return count;
    }

    // Jumps whose chain is two or more jumps long (what one step of
    // threading leaves unfinished).
    static int long_chains(const code_t* code) {
        int count = 0;
        for (uint32_t i = 0; i < code->count; ++i) {
            const instr_t& jump = code->instructions[i];
            if (!is_jump(jump.opcode))
                continue;
            int64_t target = int64_t(i) + jump.operand.ival;
            int hops = 0;
            while (hops < 3 && target >= 0 && target < int64_t(code->count)) {
                const instr_t& next = code->instructions[target];
                if ((next.opcode != op_jump && next.opcode != jump.opcode) || next.operand.ival == 0)
                    break;
                target += next.operand.ival;
                hops++;
            }
            count += hops >= 2;
        }
        return count;
    }

    std::string results() {
        outcome_t outcome = run("int i; for (i = -3; i < 16; i++) out(\"%d \", f(i));");
        EXPECT_EQ(outcome.messages, "");
        return outcome.output;
    }
};

TEST_F(JumpThreadingTest, ThreadedAndOptimisedCodeComputesWhatTheCodeAsWrittenComputes) {
    int chains_as_written = 0;
    for (const char* program : threading_programs) {
        set_jump_threading(0);
        ASSERT_EQ(run_named_script_text(program, "thread.c"), 0) << program << messages();
        code_t* written = body_of("f");
        ASSERT_NE(written, nullptr);
        chains_as_written += long_chains(written);
        std::string expected = results();
        remove_symbols_of_source("thread.c");

        set_jump_threading(1);
        ASSERT_EQ(run_named_script_text(program, "thread.c"), 0) << program << messages();
        code_t* threaded = body_of("f");
        ASSERT_NE(threaded, nullptr);
        EXPECT_EQ(unthreaded_jumps(threaded), 0) << program;
        EXPECT_EQ(results(), expected) << program;
        optimise_code(threaded);
        EXPECT_EQ(results(), expected) << program << " (optimised)";
        remove_symbols_of_source("thread.c");
    }
    // The table really holds chains that one step would not finish.
    EXPECT_GT(chains_as_written, 0);
}

// Top-level statements are threaded too: the same loops at file level print
// the same with and without threading.
TEST_F(JumpThreadingTest, TopLevelCodeComputesTheSameThreaded) {
    const char* program =
        "int s = 0; int i; int j;\n"
        "for (i = 0; i < 12; i++) { for (j = 0; j < 12; j++) { if (j > i) break; if ((i + j) % 3 == 0) continue;\n"
        "  if (i % 2 && j % 3 && i + j < 15) s += i * j; else if (i % 5 || j % 7) s -= 1; } }\n"
        "while (1) { if (s > 1000) break; s = s * 2 + 1; }\n"
        "out(\"%d %d %d\", s, i, j);";
    set_jump_threading(0);
    outcome_t written = run(program);
    set_jump_threading(1);
    outcome_t threaded = run(program);
    EXPECT_EQ(written.status, 0) << written.messages;
    EXPECT_FALSE(written.output.empty());
    EXPECT_EQ(threaded.output, written.output);
    EXPECT_EQ(threaded.messages, written.messages);
}

// A chain that loops on itself (an endless loop of jumps) is threaded
// without hanging the compiler; the function is never called.
TEST_F(JumpThreadingTest, LoopingChainsEndTheWalk) {
    const char* program = "int f(int n) { a: goto b; b: goto c; c: goto a; return n; }";
    ASSERT_EQ(run_named_script_text(program, "thread.c"), 0) << messages();
    code_t* body = body_of("f");
    ASSERT_NE(body, nullptr);
    for (uint32_t i = 0; i < body->count; ++i) {
        const instr_t& jump = body->instructions[i];
        if (is_jump(jump.opcode)) {
            int64_t target = int64_t(i) + jump.operand.ival;
            EXPECT_GE(target, 0);
            EXPECT_LE(target, int64_t(body->count));
        }
    }
}

// Threading alone, as the driver may run it over top-level code.
TEST_F(JumpThreadingTest, ThreadJumpsFollowsChainsOfItsOwnKind) {
    code_t code = {};
    auto add = [&](unsigned opcode, int32_t distance) {
        ASSERT_TRUE(emit_instruction(&code, opcode, int_value(distance), 0));
    };
    add(op_jump_false_int, 2);  // 0 -> 2
    add(op_halt, 0);            // 1
    add(op_jump, 2);            // 2 -> 4
    add(op_halt, 0);            // 3
    add(op_jump_false_int, 2);  // 4 -> 6 (same kind as 0)
    add(op_halt, 0);            // 5
    add(op_jump_true_int, 2);   // 6 -> 8 (another kind: the walk stops)
    add(op_halt, 0);            // 7
    add(op_halt, 0);            // 8
    thread_jumps(&code);
    EXPECT_EQ(code.instructions[0].operand.ival, 6);  // lands on 6
    EXPECT_EQ(code.instructions[2].operand.ival, 2);  // 4 is not its kind
    EXPECT_EQ(code.instructions[4].operand.ival, 2);
    free_code_block(&code);
}

}  // namespace
