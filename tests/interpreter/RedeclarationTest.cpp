// Names declared again at file level by two sources (two global codes, or a
// global code and the action scripts): a source's names are its own, a
// static name is private to its source, a prototype and its body may come
// from different sources, and builtins keep their host functions.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"
#include "tests/interpreter/CompilerTestSupport.h"

using namespace interp;

namespace {

const char* const first_source = "first.c";
const char* const second_source = "second.c";
const char* const third_source = "third.c";
const char* const library_source = "::library::";

class RedeclarationTest : public CompilerFixture {
protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        register_math_builtins();
        register_string_builtins();
        // The library's prototypes, declared as the engine set-up does.
        for (const char* prototype : {"typedef unsigned int size_t;", "double sin(double a);",
                                      "size_t  strlen(const char *s);"})
            ASSERT_EQ(0, run_named_script_text(prototype, library_source)) << messages();
    }
    void TearDown() override {
        for (const char* source : {first_source, second_source, third_source, library_source})
            forget(source);
        CompilerFixture::TearDown();
    }

    static void forget(const char* source) {
        remove_symbols_of_source(source);
        remove_source_name(source);
    }

    static outcome_t run_in(const char* source, const char* text) {
        messages().clear();
        script_output().clear();
        outcome_t outcome;
        outcome.status = run_named_script_text(text, source);
        outcome.output = script_output();
        outcome.messages = messages();
        outcome.result = vm_run_result();
        return outcome;
    }
};

struct two_sources_case_t {
    const char* name;
    const char* first;            // compiled in the first source; must compile
    const char* second_source;    // where the second text is read
    const char* second;
    int status;                   // the second text's: 0 compiled, -1 refused
    const char* message;          // in the second text's messages; "" none at all
    const char* probe_first;      // then run in the first source (null: none)
    const char* output_first;
    const char* probe_second;     // then run in the second text's source
    const char* output_second;
};

class RedeclarationCaseTest : public RedeclarationTest,
                              public ::testing::WithParamInterface<two_sources_case_t> {};

TEST_P(RedeclarationCaseTest, SecondSourceDeclaresAgain) {
    const two_sources_case_t& c = GetParam();
    outcome_t first = run_in(first_source, c.first);
    ASSERT_EQ(0, first.status) << first.messages;
    outcome_t second = run_in(c.second_source, c.second);
    EXPECT_EQ(c.status, second.status) << second.messages;
    if (*c.message)
        EXPECT_NE(std::string::npos, second.messages.find(c.message)) << second.messages;
    else
        EXPECT_EQ("", second.messages);
    if (c.probe_first) {
        outcome_t probe = run_in(first_source, c.probe_first);
        EXPECT_EQ(c.output_first, probe.output) << probe.messages;
    }
    if (c.probe_second) {
        outcome_t probe = run_in(c.second_source, c.probe_second);
        EXPECT_EQ(c.output_second, probe.output) << probe.messages;
    }
}

const char* const redeclared_shared = " Redeclaration of parameter `shared'";

const two_sources_case_t two_sources_cases[] = {
    // A public name is one object of one source.
    {"public_name_declared_by_two_sources", "int shared = 1;", second_source, "int shared = 2;", -1,
     redeclared_shared, "out(\"%d\", shared);", "1", nullptr, nullptr},
    {"public_name_declared_again_by_its_source", "int shared = 1;", first_source, "int shared; out(\"%d\", shared);", 0,
     "", nullptr, nullptr, nullptr, nullptr},
    {"own_name_with_another_type", "int shared;", first_source, "double shared;", -1, redeclared_shared, nullptr,
     nullptr, nullptr, nullptr},
    // A static name is the source's own.
    {"static_name_beside_a_public_one", "int shared = 1;", second_source, "static int shared = 2;", 0, "",
     "out(\"%d\", shared);", "1", "out(\"%d\", shared);", "2"},
    {"public_name_over_a_private_one", "static int shared = 1;", second_source, "int shared = 2;", -1,
     redeclared_shared, "out(\"%d\", shared);", "1", nullptr, nullptr},
    {"two_private_names", "static int shared = 1;", second_source, "static int shared = 2;", 0, "",
     "out(\"%d\", shared);", "1", "out(\"%d\", shared);", "2"},
    {"static_function_beside_a_prototype", "int which(void);", second_source, "static int which(void) { return 2; }",
     0, "", nullptr, nullptr, "out(\"%d\", which());", "2"},
    // Functions: a body belongs with the source that has the function, a
    // prototype may be given its body anywhere.
    {"body_for_another_sources_function", "int twice(int a) { return 2 * a; }", second_source,
     "int twice(int a) { return 3 * a; }", -1, " Redeclaration of parameter `twice'", "out(\"%d\", twice(5));",
     "10", nullptr, nullptr},
    {"body_again_in_its_own_source", "int twice(int a) { return 2 * a; }", first_source,
     "int twice(int a) { return 3 * a; }", 0, "Warning line 1: Function Re-definition of twice",
     "out(\"%d\", twice(5));", "15", nullptr, nullptr},
    {"static_body_for_another_sources_function", "int twice(int a) { return 2 * a; }", second_source,
     "static int twice(int a) { return 3 * a; }", -1, " Redeclaration of parameter `twice'", nullptr, nullptr,
     "out(\"%d\", twice(5));", "10"},
    {"prototype_of_another_sources_function", "int twice(int a) { return 2 * a; }", second_source,
     "int twice(int a);", -1, " Redeclaration of parameter `twice'", nullptr, nullptr, nullptr, nullptr},
    {"body_for_another_sources_prototype", "int half(int a);", second_source, "int half(int a) { return a / 2; }", 0,
     "", "out(\"%d\", half(8));", "4", nullptr, nullptr},
    {"prototype_takes_a_differing_type", "int scaled(int a);", second_source,
     "int scaled(double a) { return (int)(a * 4); }", 0, "", nullptr, nullptr, "out(\"%d\", scaled(1.5));", "6"},
    // Builtins keep their host functions.
    {"body_for_a_declared_builtin", "", second_source, "double sin(double a) { return a; }", -1,
     "Illegal redefinition of builtin function sin", nullptr, nullptr, "out(\"%.3f\", sin(1.0));", "0.841"},
    {"body_for_a_builtin_without_prototype", "", second_source, "int out(char *format, ...) { return 0; }", -1,
     "Illegal redefinition of builtin function out", nullptr, nullptr, "out(\"%d\", 4);", "4"},
    {"differing_prototype_of_a_builtin", "", second_source, "int strlen(char *);\nout(\"%d\", strlen(\"abc\"));", 0,
     "Warning line 1: 2nd prototype for builtin -> strlen", nullptr, nullptr, nullptr, nullptr},
    {"same_prototype_of_a_builtin_again", "", second_source, "double sin(double a);\nout(\"%.3f\", sin(1.0));", 0,
     "Warning line 1: 2nd prototype for builtin -> sin", nullptr, nullptr, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(TwoSources, RedeclarationCaseTest, ::testing::ValuesIn(two_sources_cases),
                         [](const ::testing::TestParamInfo<two_sources_case_t>& info) {
                             return std::string(info.param.name);
                         });

// A differing prototype of a builtin is the builtin's type from then on; the
// builtin is still called.
TEST_F(RedeclarationTest, ADifferingPrototypeOfABuiltinRuns) {
    outcome_t outcome = run_in(second_source, "int strlen(char *);\nout(\"%d\", strlen(\"abc\"));");
    EXPECT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_EQ("3", outcome.output) << outcome.messages;
    forget(second_source);
    outcome = run_in(third_source, "out(\"%d\", strlen(\"abcd\"));");
    EXPECT_EQ("4", outcome.output) << outcome.messages;
}

// The source that gives a function its body owns the function: removing
// the source that only declared its prototype leaves it, removing the
// source of its body takes it.
TEST_F(RedeclarationTest, ASourceThatGaveTheBodyOwnsTheFunction) {
    ASSERT_EQ(0, run_in(first_source, "int half(int a);").status);
    ASSERT_EQ(0, run_in(second_source, "int half(int a) { return a / 2; }").status);
    forget(first_source);
    outcome_t kept = run_in(third_source, "out(\"%d\", half(8));");
    EXPECT_EQ("4", kept.output) << kept.messages;
    forget(second_source);
    outcome_t gone = run_in(third_source, "out(\"%d\", half(8));");
    EXPECT_EQ(-1, gone.status);
    EXPECT_NE(std::string::npos, gone.messages.find("Undeclared identifier half")) << gone.messages;
}

// Removing a source takes neither another source's names nor its own
// private name's namesakes.
TEST_F(RedeclarationTest, RemovingASourceLeavesTheNamesOfOthers) {
    ASSERT_EQ(0, run_in(first_source, "int total = 3; int first_total(void) { return total; }").status);
    ASSERT_EQ(0, run_in(second_source, "static int total = 5; int second_total(void) { return total; }").status);
    forget(second_source);
    outcome_t after = run_in(third_source, "out(\"%d %d\", total, first_total());");
    EXPECT_EQ("3 3", after.output) << after.messages;
    forget(first_source);
    EXPECT_EQ(nullptr, lookup_symbol(namespace_ordinary, "total"));
}

// A text that takes a symbol over and then fails gives it back: the
// prototype is again the first source's, and removing that source takes it.
TEST_F(RedeclarationTest, AFailedTextGivesTakenSymbolsBack) {
    ASSERT_EQ(0, run_in(first_source, "int half(int a);").status);
    outcome_t failed = run_in(second_source, "int half(int a) { return a / 2; } int broken = ;");
    ASSERT_EQ(-1, failed.status);
    symbol_t* half = lookup_symbol(namespace_ordinary, "half");
    ASSERT_NE(nullptr, half);
    EXPECT_FALSE(half->has_body);
    forget(first_source);
    EXPECT_EQ(nullptr, lookup_symbol(namespace_ordinary, "half"));
}

// A name bound to an address may be declared again with its plain type,
// from any source; it still reaches the bound storage.
// A function declared inside a block through a typedef takes the typedef's
// function type. A typedef of the file outlives the block, so the prototype
// declares the file's function; a typedef of the block goes with it, and so
// does the prototype, like one naming the block's structures.
TEST_F(RedeclarationTest, APrototypeThroughABlocksTypedefStaysInTheBlock) {
    const struct {
        const char* text;
        int status;
        const char* output;
    } cases[] = {
        // The file's typedef: the later body must match the prototype.
        {"typedef int file_fn(int);\nint via_file(void) { file_fn file_helper; return file_helper(4); }\n"
         "int file_helper(int a) { return a * 3; }\nout(\"%d\", via_file());",
         0, "12"},
        {"typedef int file_fn2(int);\nint via_file2(void) { file_fn2 file_helper2; return 0; }\n"
         "int file_helper2(int a, int b) { return a * b; }",
         -1, ""},
        // The block's typedef: the name is the block's, the file defines its own.
        {"int via_block(void) { typedef int block_fn(int); block_fn block_helper; return 1; }\n"
         "int block_helper(int a, int b) { return a * b; }\nout(\"%d\", block_helper(6, 7) + via_block());",
         0, "43"},
        // Named again after the block, where its typedef is gone.
        {"{ typedef int gone_fn(int); gone_fn(gone_helper); }\ngone_helper;", -1, ""},
    };
    for (const auto& c : cases) {
        outcome_t outcome = run_in(first_source, c.text);
        EXPECT_EQ(c.status, outcome.status) << c.text << "\n" << outcome.messages;
        EXPECT_EQ(c.output, outcome.output) << c.text << "\n" << outcome.messages;
        forget(first_source);
    }
}

TEST_F(RedeclarationTest, ABoundNameTakesItsPlainType) {
    script_addr_t address = 0;
    int32_t* host = static_cast<int32_t*>(script_bind_host_variable(4, &address));
    ASSERT_NE(host, nullptr);
    std::string binding = "int bound_here @ " + std::to_string(address) + ";";
    ASSERT_EQ(0, run_in(first_source, binding.c_str()).status) << messages();
    for (const char* source : {first_source, second_source}) {
        outcome_t outcome = run_in(source, "int bound_here; bound_here = 41; out(\"%d\", bound_here);");
        EXPECT_EQ(0, outcome.status) << source << outcome.messages;
        EXPECT_EQ("41", outcome.output) << source;
        EXPECT_EQ(41, host[0]) << source;
        host[0] = 0;
    }
    // An initialiser assigns the bound object and leaves the binding.
    outcome_t initialised = run_in(second_source, "int bound_here = 7;");
    EXPECT_EQ(0, initialised.status) << initialised.messages;
    EXPECT_EQ(7, host[0]);
    outcome_t through = run_in(third_source, "bound_here = 8;");
    EXPECT_EQ(0, through.status) << through.messages;
    EXPECT_EQ(8, host[0]);
    outcome_t other_type = run_in(second_source, "double bound_here;");
    EXPECT_EQ(-1, other_type.status);
    forget(first_source);
    forget(second_source);
    script_release_host_variable(address);
}

// Code compiled against a bound name outlives the name (a game's functions
// outlive the variables of the game that is cleared). It reaches the object
// that name is bound to next, never one that took over the name's place in
// between, and meets no object while the name is unbound.
TEST_F(RedeclarationTest, CodeOfARemovedBindingReachesOnlyTheNextBindingOfItsName) {
    const int others = 8;
    script_addr_t first_address = 0, next_address = 0, other_address = 0;
    int32_t* first = static_cast<int32_t*>(script_bind_host_variable(4, &first_address));
    int32_t* next = static_cast<int32_t*>(script_bind_host_variable(4, &next_address));
    int32_t* other = static_cast<int32_t*>(script_bind_host_variable(4 * others, &other_address));
    ASSERT_TRUE(first && next && other);
    std::string binding = "int bound_v @ " + std::to_string(first_address) + ";";
    ASSERT_EQ(0, run_in(first_source, binding.c_str()).status) << messages();
    ASSERT_EQ(0, run_in(second_source, "int get_bound(void) { return bound_v; }\n"
                                       "void set_bound(int n) { bound_v = n; }")
                     .status)
        << messages();
    first[0] = 11;
    EXPECT_EQ("11", run_in(third_source, "out(\"%d\", get_bound());").output);

    forget(first_source);
    // Other names take cells now, bound ones and plain ones.
    std::string declarations;
    for (int i = 0; i < others; ++i)
        declarations += "int other" + std::to_string(i) + " @ " + std::to_string(other_address + 4 * i) +
                        "; int plain" + std::to_string(i) + ";";
    ASSERT_EQ(0, run_in(first_source, declarations.c_str()).status) << messages();
    outcome_t unbound = run_in(third_source, "set_bound(5); out(\"%d\", get_bound());");
    EXPECT_NE("", unbound.messages);
    EXPECT_EQ(11, first[0]);
    for (int i = 0; i < others; ++i)
        EXPECT_EQ(0, other[i]) << i;
    outcome_t plain = run_in(third_source, "out(\"%d %d %d\", plain0, plain3, plain7);");
    EXPECT_EQ("0 0 0", plain.output) << plain.messages;

    binding = "int bound_v @ " + std::to_string(next_address) + ";";
    ASSERT_EQ(0, run_in(first_source, binding.c_str()).status) << messages();
    outcome_t rebound = run_in(third_source, "set_bound(42); out(\"%d\", get_bound());");
    EXPECT_EQ("42", rebound.output) << rebound.messages;
    EXPECT_EQ(42, next[0]);
    EXPECT_EQ(11, first[0]);
    for (int i = 0; i < others; ++i)
        EXPECT_EQ(0, other[i]) << i;
    forget(first_source);
    forget(second_source);
    for (script_addr_t address : {first_address, next_address, other_address})
        script_release_host_variable(address);
}

}  // namespace
