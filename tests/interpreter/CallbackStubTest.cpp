// Callback stubs: a script function passed to a builtin reaches the builtin
// as a stub, which calls the function with its parameters' defaults (zero of
// each type); and the first comment of a function body is kept with it.
#include <string>

#include "CompilerTestSupport.h"
#include "interpreter/callback_stub.h"
#include "interpreter/script_compiler.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

// The tests' builtin that calls back: runs the stub it was given and answers
// the callee's int result, or -1 when nothing ran.
val_t call_back_builtin() {
    ptr_t stub = script_args_t::current().pointer_at(0);
    val_t result = {};
    if (!run_callback_stub(stub.p, &result))
        return int_value(-1);
    return int_value(result.ival);
}

val_t forty_two_builtin() { return int_value(42); }

class CallbackStubTest : public CompilerFixture {
protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        script_add_builtinfunc("call_back", call_back_builtin);
        script_add_builtinfunc("forty_two", forty_two_builtin);
        stubs_before_ = callback_stub_count();
    }
    void TearDown() override {
        remove_symbols_of_source("stub.c");
        CompilerFixture::TearDown();
    }

    outcome_t run_source(const char* text) {
        messages().clear();
        script_output().clear();
        outcome_t outcome;
        outcome.status = run_named_script_text(text, "stub.c");
        outcome.output = script_output();
        outcome.messages = messages();
        outcome.result = vm_run_result();
        return outcome;
    }

    static const char* comment_of(const char* name) {
        return function_comment(lookup_symbol(namespace_ordinary, name));
    }

    int stubs_before_ = 0;
};

TEST_F(CallbackStubTest, BuiltinCallsTheFunctionWithParameterDefaults) {
    struct stub_case_t {
        const char* text;
        const char* output;
    };
    const stub_case_t cases[] = {
        {"int seven(void) { return 7; } out(\"%d\", call_back(seven));", "7"},
        {"int eight(void) { return 8; } out(\"%d\", call_back(&eight));", "8"},
        // Each parameter receives the zero of its type.
        {"int show(int a, double b, char *p, unsigned u, float f) {\n"
         "  out(\"[%d %g %d %u %g]\", a, b, p == 0, u, f); return a + 3; }\n"
         "out(\"%d\", call_back(show));",
         "[0 0 1 0 0]3"},
        // Declared first, defined after the call is compiled: the stub
        // follows the function to its body.
        {"int later(int x); int r; r = call_back(later); out(\"%d\", r); int later(int x) { return x + 40; }",
         "40"},
        // Results of another type than int are converted by the callee's
        // return; the builtin sees the value cell.
        {"char small(void) { return 'A'; } out(\"%d\", call_back(small));", "65"},
    };
    for (const stub_case_t& c : cases) {
        outcome_t outcome = run_source(c.text);
        EXPECT_EQ(outcome.status, 0) << c.text << outcome.messages;
        EXPECT_EQ(outcome.output, c.output) << c.text << outcome.messages;
        EXPECT_EQ(outcome.messages, "") << c.text;
        remove_symbols_of_source("stub.c");
    }
    EXPECT_EQ(callback_stub_count(), stubs_before_);  // released with their functions
}

TEST_F(CallbackStubTest, OneStubPerFunctionReleasedWithIt) {
    outcome_t outcome = run_source(
        "int n; int bump(void) { n = n + 1; return n; } call_back(bump); call_back(bump); out(\"%d\", call_back(bump));");
    EXPECT_EQ(outcome.output, "3") << outcome.messages;
    EXPECT_EQ(callback_stub_count(), stubs_before_ + 1);
    remove_symbols_of_source("stub.c");
    EXPECT_EQ(callback_stub_count(), stubs_before_);
}

TEST_F(CallbackStubTest, BuiltinsArePassedByTheirOwnHandle) {
    outcome_t outcome = run_source("int forty_two(void); out(\"%d %d\", call_back(forty_two), call_back(&forty_two));");
    EXPECT_EQ(outcome.status, 0) << outcome.messages;
    EXPECT_EQ(outcome.output, "42 42") << outcome.messages;
    outcome = run_source("out(\"%d\", call_back(forty_two));");  // without a prototype
    EXPECT_EQ(outcome.output, "42") << outcome.messages;
    EXPECT_EQ(callback_stub_count(), stubs_before_);  // nothing kept for builtins
}

TEST_F(CallbackStubTest, VariableArgumentsHaveNoDefaults) {
    outcome_t outcome = run_source("int v(int a, ...) { return a; } out(\"%d\", call_back(v));");
    EXPECT_EQ(outcome.status, -1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_NE(outcome.messages.find("\nError\n"), std::string::npos) << outcome.messages;
    EXPECT_EQ(callback_stub_count(), stubs_before_);
}

// A text that fails after building a stub leaves nothing behind: the stub
// goes with the function that the roll-back removes.
TEST_F(CallbackStubTest, AFailedTextLeavesNoStub) {
    // What a first run allocates for good (level stacks, handle tables) is
    // allocated before the count starts.
    // The level stacks are held by a text that ran and given back by one
    // that failed: counted without them.
    ASSERT_EQ(run_source("int warm(int a) { return a; } call_back(warm); call_back(&warm);").status, 0);
    remove_symbols_of_source("stub.c");
    release_vm_stacks();
    uint32_t blocks = tracked_live_blocks();
    uint64_t bytes = tracked_total_bytes();
    outcome_t outcome = run_source("int f(int a) { return a; } call_back(f); call_back(&f);\nundeclared_name = 1;");
    EXPECT_EQ(outcome.status, -1);
    EXPECT_EQ(callback_stub_count(), stubs_before_);
    release_vm_stacks();
    EXPECT_EQ(tracked_live_blocks(), blocks);
    EXPECT_EQ(tracked_total_bytes(), bytes);
}

TEST_F(CallbackStubTest, OnlyStubsAreRun) {
    // An integer made into a pointer names no stub; nor does a function's own
    // code handle.
    outcome_t outcome = run_source("int g(void) { return 1; } out(\"%d\", call_back((void*)5));");
    EXPECT_EQ(outcome.output, "-1") << outcome.messages;
    symbol_t* g = lookup_symbol(namespace_ordinary, "g");
    ASSERT_NE(g, nullptr);
    uint32_t body = global_cells_of(script_environment())[g->value.ival].uival;
    ASSERT_NE(code_of_handle(body), nullptr);
    EXPECT_EQ(run_callback_stub(body, nullptr), 0);
}

// Comments reach the compiler as the preprocessor reads lines, so the body's
// comments are those of the lines after the one that opens it.
TEST_F(CallbackStubTest, FirstCommentOfTheBodyStaysWithTheFunction) {
    ASSERT_EQ(run_source("/* outside */ int a(void) {\n"
                         "  /* adds one */\n"
                         "  return 1;\n"
                         "}\n"
                         "int b(void) {\n"
                         "  // first\n"
                         "  /* second */ return 2;\n"
                         "}\n"
                         "int c(void) {\n"
                         "  return 3;\n"
                         "}\n"
                         "/* after c */\n"
                         "int d(void) {\n"
                         "  /* old */ return 4;\n"
                         "}\n"
                         "int d(void) {\n"
                         "  return 5;\n"
                         "}\n")
                  .status,
              0)
        << messages();
    ASSERT_NE(comment_of("a"), nullptr);
    EXPECT_STREQ(comment_of("a"), " adds one ");
    ASSERT_NE(comment_of("b"), nullptr);
    EXPECT_STREQ(comment_of("b"), " first");
    EXPECT_EQ(comment_of("c"), nullptr);
    EXPECT_EQ(comment_of("d"), nullptr);  // the new body has none
}

}  // namespace
