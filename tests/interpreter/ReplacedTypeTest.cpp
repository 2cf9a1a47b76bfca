// A declaration that gives a typedef name or a tag another type, accepted or
// refused, leaves what was declared with the old type usable: the structure
// or function record the old chain owns stays with the name while it lives
// and goes with it, or with the roll-back of the text that replaced it.
#include <string>

#include "CompilerTestSupport.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

const char* const first_source = "declares.c";

class ReplacedTypeTest : public CompilerFixture {
protected:
    void TearDown() override {
        remove_symbols_of_source(first_source);
        remove_source_name(first_source);
        CompilerFixture::TearDown();
    }
    static int run_in_source(const char* text) {
        messages().clear();
        return run_named_script_text(text, first_source);
    }
};

struct refused_case_t {
    const char* earlier;  // a text of the same source before it ("" none)
    const char* text;     // fails as a whole
    const char* message;  // among its messages
};

// A name given another type in the failing text itself, and a name of an
// earlier text given other types twice (the second chain is the failing
// text's own).
const refused_case_t refused_cases[] = {
    {"", "typedef int PT(int);\nPT r;\nint PT(double);\nr;\n", "Illegal use of typedef PT"},
    {"", "int v;\nint *r = &v;\nenum E { v };\n*r = 1;\n", " Redeclaration of parameter `v'"},
    {"", "struct n { int m; };\nstruct n r;\nunion n { char c; };\nsizeof r;\nr.m = undeclared_name;\n",
     "Undeclared identifier undeclared_name"},
    {"struct n { int m; };\n",
     "struct n r;\nunion n { char c; };\nstruct n { double d; };\nr.m = 1;\nr.m = undeclared_name;\n",
     "Undeclared identifier undeclared_name"},
    {"typedef double DT(double);\n", "DT r;\nint DT(int);\nDT s;\nr;\ns;\nundeclared_name;\n",
     "Undeclared identifier undeclared_name"},
};

TEST_F(ReplacedTypeTest, AFailedTextLeavesTheNamesAndTheirTypesAsTheyWere) {
    // A first failure keeps what is kept for good (its messages' counts).
    run_in_source("typedef int PT(int);\nPT r;\nint PT(double);\nr;\nundeclared_name;\n");
    for (const refused_case_t& c : refused_cases) {
        SCOPED_TRACE(c.text);
        if (*c.earlier) {
            ASSERT_EQ(0, run_in_source(c.earlier)) << messages();
        }
        uint32_t blocks = tracked_live_blocks();
        uint32_t kept = replaced_type_count();
        uint32_t names = symbol_count();
        EXPECT_EQ(-1, run_in_source(c.text));
        EXPECT_NE(std::string::npos, messages().find(c.message)) << messages();
        EXPECT_EQ(blocks, tracked_live_blocks());
        EXPECT_EQ(kept, replaced_type_count());
        EXPECT_EQ(names, symbol_count());
        remove_symbols_of_source(first_source);
    }
}

// An object of a structure keeps its members however a later text declares
// the tag; the record goes with the tag. The first round leaves what is kept
// for good (the literal of the call of out); the later ones leave nothing.
TEST_F(ReplacedTypeTest, AnObjectOutlivesItsTagsNewType) {
    uint32_t blocks = 0;
    uint32_t kept = replaced_type_count();
    for (int round = 0; round < 3; ++round) {
        for (const char* retag : {"union n { char c; double d; };", "union n;"}) {
            SCOPED_TRACE(retag);
            ASSERT_EQ(0, run_in_source("struct n { int m; char c; };\nstruct n r;\n")) << messages();
            run_in_source(retag);  // taken or refused: r is what it was
            outcome_t used = run("r.m = 7; r.c = 2; out(\"%d %d\", r.m + r.c, sizeof r);");
            EXPECT_EQ(0, used.status) << used.messages;
            EXPECT_EQ("9 8", used.output);  // an int and a char, padded to 8
            remove_symbols_of_source(first_source);
            EXPECT_EQ(kept, replaced_type_count());
            if (round == 0)
                blocks = tracked_live_blocks();
            else
                EXPECT_EQ(blocks, tracked_live_blocks()) << "round " << round;
        }
    }
}

// A function defined again holds one record: the name of a function lends
// its type to no declaration.
TEST_F(ReplacedTypeTest, AFunctionDefinedAgainKeepsNoEarlierType) {
    const char* definition = "int again(int a) { return a + 1; }\n";
    ASSERT_EQ(0, run_in_source(definition)) << messages();
    uint32_t blocks = tracked_live_blocks();
    uint32_t kept = replaced_type_count();
    for (int round = 0; round < 3; ++round)
        ASSERT_EQ(0, run_in_source(definition)) << messages();
    EXPECT_EQ(kept, replaced_type_count());
    EXPECT_EQ(blocks, tracked_live_blocks());
}

}  // namespace
