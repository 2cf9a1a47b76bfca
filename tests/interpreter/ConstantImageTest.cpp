// The image a local aggregate's initialiser is copied from belongs to the
// function code it was compiled into: it goes when that code goes (removal,
// redefinition, a failed text's roll-back), once, and survives the optimiser.
#include <string>

#include "CompilerTestSupport.h"
#include "interpreter/peephole.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_services.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

using namespace interp;

namespace {

class ConstantImageTest : public CompilerFixture {
protected:
    static bool defined(const char* name) { return FindScriptSymbol(name) != nullptr; }

    static code_t* code_of_function(const char* name) {
        symbol_t* symbol = FindScriptSymbol(name);
        script_env_t* env = script_environment();
        if (!symbol || !env || symbol->value.ival < 0)
            return nullptr;
        return code_of_handle(global_cells_of(env)[symbol->value.ival].uival);
    }

    static int image_copies(const code_t* code) {
        int count = 0;
        for (uint32_t i = 0; code && i < code->count; ++i)
            count += code->instructions[i].opcode == op_copy_const_block;
        return count;
    }

    // Defines `image_user` from a text of its own, checks what it returns
    // (worked by hand from the initialiser), and removes it again.
    void define_call_and_remove(const std::string& definition, const char* expected) {
        ASSERT_EQ(0, run_named_script_text(definition.c_str(), "image.c")) << messages();
        ASSERT_TRUE(defined("image_user"));
        outcome_t called = run("out(\"%d\", image_user());");
        EXPECT_EQ(0, called.status) << called.messages;
        EXPECT_EQ(expected, called.output) << definition;
        remove_symbols_of_source("image.c");
        remove_source_name("image.c");
        ASSERT_FALSE(defined("image_user"));
    }
};

struct image_case_t {
    const char* definition;
    const char* expected;
};

// Characters, ints, a structure, two images in one function and one in a
// nested block, arrays sized by their initialisers.
const image_case_t image_cases[] = {
    {"int image_user(void) { char text[32] = \"differential\"; return text[0] + text[11] + text[12]; }",
     "208"},  // 'd' 100 + 'l' 108 + the zero fill
    {"int image_user(void) { int v[4] = {1, 2, 3, 4}; return v[0] * 1000 + v[3] * 10 + v[2]; }", "1043"},
    {"struct image_point { int x; int y; };\n"
     "int image_user(void) { struct image_point p = {3, 4}; return p.x * p.x + p.y * p.y; }",
     "25"},
    {"int image_user(void) { int a[2] = {5, 6}; char s[4] = \"ab\"; { int b[3] = {7}; return a[1] + s[1] + b[0] + b[2]; } }",
     "111"},  // 6 + 'b' 98 + 7 + 0
    // Sizes the initialisers give: the areas are filled all the same.
    {"int image_user(void) { char s[] = \"abc\"; int v[] = {4, 5, 6}; return sizeof(s) * 100 + s[1] + v[2]; }",
     "504"},  // 4 * 100 + 'b' 98 + 6
    // A large object (within a frame) with a short initialiser: the zeros
    // past what it gives.
    {"struct image_large { int a; char name[4000000]; int z; };\n"
     "int image_user(void) { struct image_large p = {7, \"ab\", 9}; return p.a + p.name[1] + p.z + p.name[3999999]; }",
     "114"},  // 7 + 'b' 98 + 9 + 0
};

TEST_F(ConstantImageTest, RemovedFunctionsLeaveNoImageBehind) {
    for (const image_case_t& c : image_cases) {
        // The first round may leave bookkeeping that is kept (the free list
        // of global cells, a structure tag's record); later ones add nothing.
        define_call_and_remove(c.definition, c.expected);
        uint32_t baseline = tracked_live_blocks();
        for (int round = 0; round < 4; ++round) {
            define_call_and_remove(c.definition, c.expected);
            EXPECT_EQ(baseline, tracked_live_blocks()) << c.definition << " round " << round;
        }
    }
}

TEST_F(ConstantImageTest, RmAndRedefinitionFreeTheImage) {
    const char* definition = "int image_user(void) { char text[32] = \"differential\"; return text[1]; }";
    // The first round leaves what is kept for good (the call's literal);
    // the later ones must leave nothing.
    uint32_t baseline = 0;
    for (int round = 0; round < 4; ++round) {
        if (round == 1)
            baseline = tracked_live_blocks();
        ASSERT_EQ(0, run(definition).status);
        uint32_t defined_once = tracked_live_blocks();
        // A body given again replaces the old one and its image.
        ASSERT_EQ(0, run(definition).status) << messages();
        ASSERT_EQ(0, run(definition).status) << messages();
        EXPECT_EQ(defined_once, tracked_live_blocks()) << "round " << round;
        EXPECT_EQ("105", run("out(\"%d\", image_user());").output);  // 'i'
        ASSERT_EQ(0, run(":rm image_user").status);
        EXPECT_FALSE(defined("image_user"));
        if (round >= 1) {
            EXPECT_EQ(baseline, tracked_live_blocks()) << "round " << round;
        }
    }
}

TEST_F(ConstantImageTest, FailedTextsFreeTheirImagesOnce) {
    // Failing in the body after the image was made, failing after a body
    // with an image was complete, an image at top level, which is refused,
    // and negative sizes.
    const char* failing[] = {
        "int image_gone(void) { char t[8] = \"ab\"; return no_such_name; }",
        "int image_gone(void) { int v[3] = {1, 2, 3}; return v[2]; }\nint broken = ;",
        "struct image_pair { int a; int b; };\n"
        "int image_gone(void) { struct image_pair p = {1, 2}; return p.b; }\n"
        "int image_later(void) { char s[4] = \"x\"; return s[0] + ; }",
        "{ char t[4] = \"ab\"; }",
        // A count below zero is refused, not taken as a huge image.
        "int image_gone(void) { char t[~31] = \"abc\"; return t[0]; }",
        "char image_gone[-4] = \"abc\";",
    };
    const char* good = "int image_user(void) { char text[16] = \"kept\"; return text[3]; }";
    uint32_t baseline = 0;
    for (int round = 0; round < 4; ++round) {
        if (round == 1)
            baseline = tracked_live_blocks();
        ASSERT_EQ(0, run(good).status);
        for (const char* text : failing) {
            EXPECT_EQ(-1, run(text).status) << text;
            EXPECT_FALSE(defined("image_gone")) << text;
        }
        // The function defined before the failures keeps its image.
        EXPECT_EQ("116", run("out(\"%d\", image_user());").output);  // 't'
        ASSERT_EQ(0, run(":rm image_user").status);
        if (round >= 1) {
            EXPECT_EQ(baseline, tracked_live_blocks()) << "round " << round;
        }
    }
}

TEST_F(ConstantImageTest, TopLevelAggregatesAndTheirStatementsLeaveNothing) {
    // File-level aggregates own their storage; the top-level code that uses
    // them is discarded after it ran.
    const char* text =
        "char image_text[32] = \"differential\";\n"
        "int image_numbers[3] = {4, 5, 6};\n"
        "int image_user(void) { char local[8] = \"dif\"; return local[2] + image_text[3]; }\n"
        "out(\"%d %d\", image_user(), image_numbers[1]);";
    uint32_t before = 0;
    for (int round = 0; round < 4; ++round) {
        if (round == 1)
            before = tracked_live_blocks();
        script_output().clear();
        ASSERT_EQ(0, run_named_script_text(text, "image.c")) << messages();
        EXPECT_EQ("204 5", script_output());  // 'f' 102 + 'f' 102
        remove_symbols_of_source("image.c");
        remove_source_name("image.c");
        if (round >= 1) {
            EXPECT_EQ(before, tracked_live_blocks()) << "round " << round;
        }
    }
}

TEST_F(ConstantImageTest, TheOptimiserKeepsTheImageCopyOnce) {
    const char* definition =
        "int image_user(void) { int total = 0; int v[4] = {1, 2, 3, 4}; char s[4] = \"ab\";"
        " total = total + 1; return total + v[3] + s[1]; }";
    uint32_t baseline = 0;
    for (int round = 0; round < 4; ++round) {
        if (round == 1)
            baseline = tracked_live_blocks();
        ASSERT_EQ(0, run(definition).status) << messages();
        code_t* code = code_of_function("image_user");
        ASSERT_NE(nullptr, code);
        EXPECT_EQ(2, image_copies(code));
        // The bridge optimises the code of its action scripts in place.
        optimise_code(code);
        optimise_code(code);
        EXPECT_EQ(2, image_copies(code));
        EXPECT_EQ("103", run("out(\"%d\", image_user());").output);  // 1 + 4 + 'b' 98
        ASSERT_EQ(0, run(":rm image_user").status);
        if (round >= 1) {
            EXPECT_EQ(baseline, tracked_live_blocks()) << "round " << round;
        }
    }
}

}  // namespace
