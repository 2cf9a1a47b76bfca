// Forgetting many sources at once (as leaving a game does) ends where one
// interp_forget_source a name would: the same symbols, macros and source
// names go, and the cells go back to the free list in the same order, so
// the declarations that follow get the same cells.
#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_embedding.h"

using namespace interp;

namespace {

class ForgetSourcesTest : public CompilerFixture {
protected:
    void TearDown() override {
        for (const char* source : {"a.c", "b.c", "c.c", "d.c", "after.c"})
            interp_forget_source(source);
        for (const std::string& source : numbered_)
            interp_forget_source(source.c_str());
        CompilerFixture::TearDown();
    }

    static void compile(const char* text, const char* source) {
        messages().clear();
        ASSERT_EQ(0, run_named_script_text(text, source)) << source << ": " << messages();
    }

    // Code i defines M<i> and a function that uses it; every fourth code
    // also defines a macro of its own that stays (K<i>, from kept<i>.c).
    void compile_numbered(int count) {
        for (int i = 0; i < count; ++i) {
            std::string n = std::to_string(i);
            std::string text = "#define M" + n + " " + n + "\nint f" + n + "(void) { return M" + n + "; }\n";
            numbered_.push_back("code" + n + ".c");
            compile(text.c_str(), numbered_.back().c_str());
            if (i % 4 == 0) {
                numbered_.push_back("kept" + n + ".c");
                compile(("#define K" + n + " " + n + "\n").c_str(), numbered_.back().c_str());
            }
        }
    }

    std::vector<std::string> numbered_;

    static int cell_of(const char* name) {
        symbol_t* symbol = lookup_symbol(namespace_ordinary, name);
        return symbol ? int(symbol->value.ival) : -1;
    }
};

TEST_F(ForgetSourcesTest, ManySourcesGoAsTheyWouldOneByOne) {
    compile("int a1; int a2;\n#define FROM_A 1\n", "a.c");
    compile("int b1;\n#define FROM_B 2\n", "b.c");
    compile("int c1;\n#define FROM_C 3\n", "c.c");
    compile("int d1;\n", "d.c");
    const int a1 = cell_of("a1"), a2 = cell_of("a2"), b1 = cell_of("b1"), d1 = cell_of("d1");
    ASSERT_TRUE(a1 >= 0 && a2 >= 0 && b1 >= 0 && d1 >= 0);
    const int names_before = source_name_count();

    // b.c named twice and a name never compiled: each counts as one call
    // would (the second and the unknown one do nothing).
    const char* doomed[] = {"b.c", "nosuch.c", "a.c", "b.c", "d.c"};
    interp_forget_sources(doomed, 5);

    for (const char* name : {"a1", "a2", "b1", "d1"})
        EXPECT_EQ(nullptr, lookup_symbol(namespace_ordinary, name)) << name;
    EXPECT_NE(nullptr, lookup_symbol(namespace_ordinary, "c1"));
    EXPECT_FALSE(interp_macro_defined("FROM_A"));
    EXPECT_FALSE(interp_macro_defined("FROM_B"));
    EXPECT_TRUE(interp_macro_defined("FROM_C"));
    EXPECT_EQ(names_before - 3, source_name_count());
    for (const char* source : {"a.c", "b.c", "d.c"})
        EXPECT_FALSE(has_source_name(source)) << source;
    EXPECT_TRUE(has_source_name("c.c"));

    // One call a name frees b1, then a.c's two (a1's bucket, 41, before
    // a2's, 42), then d1; the free list hands the last freed out first.
    compile("int n1; int n2; int n3; int n4;\n", "after.c");
    EXPECT_EQ(d1, cell_of("n1"));
    EXPECT_EQ(a2, cell_of("n2"));
    EXPECT_EQ(a1, cell_of("n3"));
    EXPECT_EQ(b1, cell_of("n4"));
}

// Forgetting a game's codes all at once looks at each macro of the table
// once, not once per code, and leaves the macros the codes did not define
// in their order.
TEST_F(ForgetSourcesTest, ForgettingManySourcesWalksTheMacrosOnce) {
    const int codes = 40;
    const int macros_before = macro_count();
    compile_numbered(codes);
    const int kept = codes / 4;
    ASSERT_EQ(macros_before + codes + kept, macro_count());
    std::vector<const char*> doomed;
    for (int i = 0; i < codes; ++i)
        doomed.push_back(numbered_[size_t(i + (i + 3) / 4)].c_str());
    ASSERT_EQ("code1.c", std::string(doomed[1]));
    ASSERT_EQ("code4.c", std::string(doomed[4]));

    uint64_t steps = macro_removal_steps();
    interp_forget_sources(doomed.data(), uint32_t(doomed.size()));
    // One look at each macro the table held.
    EXPECT_EQ(uint64_t(macros_before + codes + kept), macro_removal_steps() - steps);

    EXPECT_EQ(macros_before + kept, macro_count());
    for (int i = 0; i < codes; ++i) {
        std::string n = std::to_string(i);
        EXPECT_FALSE(interp_macro_defined(("M" + n).c_str())) << n;
        EXPECT_EQ(nullptr, lookup_symbol(namespace_ordinary, ("f" + n).c_str())) << n;
        if (i % 4 == 0)
            EXPECT_EQ(macros_before + i / 4, find_macro(("K" + n).c_str())) << n;
    }
    // A name defined again after its source went is a new definition at the
    // end of the table.
    compile("#define M3 33\n#define K0 0\nint again = M3;\n", "after.c");
    EXPECT_EQ(macros_before + kept, find_macro("M3"));
    EXPECT_EQ(macros_before, find_macro("K0"));
}

}  // namespace
