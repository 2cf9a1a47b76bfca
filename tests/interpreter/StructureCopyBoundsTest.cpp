// Whole structures read and written through a pointer are held to the
// pointer's area like any single member: each way a structure is copied
// (assignment both ways, argument, return value, initialiser, element of an
// array of structures), with the storage local or global, once one byte
// short of the structure (the access must be refused with the READ or WRITE
// report) and once exactly fitting (the copy must work).
#include "CompilerTestSupport.h"

namespace {

// 16 bytes, no padding: the values below are worked out by hand.
const char* const structure_text =
    "struct big { int a[4]; };\n"
    "int first(struct big v) { return v.a[0]; }\n"
    "struct big give(struct big *q) { return *q; }\n"
    "void put(struct big *q, struct big v) { *q = v; }\n";

struct copy_case_t {
    const char* name;
    int elements;        // structures the storage must hold for the copy
    const char* access;  // the report when the storage is one byte short
    const char* body;    // p points at the storage, b is a structure
    const char* output;  // what the copy prints when the storage fits
};

// Reads first store 7 into the first int of the structure read (inside the
// short storage too); writes copy b = {10, 11, 12, 13}.
const copy_case_t copy_cases[] = {
    {"assignment from *p", 1, "READ", "p->a[0] = 7; b = *p; out(\"%d\\n\", b.a[0]);", "7\n"},
    {"argument *p", 1, "READ", "p->a[0] = 7; out(\"%d\\n\", first(*p));", "7\n"},
    {"return of *q", 1, "READ", "p->a[0] = 7; b = give(p); out(\"%d\\n\", b.a[0]);", "7\n"},
    {"initialiser from *p", 1, "READ", "p->a[0] = 7; { struct big c = *p; out(\"%d\\n\", c.a[0]); }", "7\n"},
    {"array element read", 2, "READ", "p[1].a[0] = 7; b = p[1]; out(\"%d\\n\", b.a[0]);", "7\n"},
    {"assignment to *p", 1, "WRITE", "*p = b; out(\"%d %d\\n\", p->a[0], p->a[3]);", "10 13\n"},
    {"call result to *p", 1, "WRITE", "*p = give(&b); out(\"%d %d\\n\", p->a[0], p->a[3]);", "10 13\n"},
    {"assignment through a parameter", 1, "WRITE", "put(p, b); out(\"%d %d\\n\", p->a[0], p->a[3]);",
     "10 13\n"},
    {"array element write", 2, "WRITE", "p[1] = b; out(\"%d %d\\n\", p[1].a[0], p[1].a[3]);", "10 13\n"},
};

// The storage is a char array starting one byte before the structures, so
// that a short array ends on a multiple of 8: its area ends there, not at the
// next aligned object. Locally the array is the function's first aggregate.
std::string program_text(const copy_case_t& c, bool global, bool short_by_one) {
    int bytes = 1 + 16 * c.elements - (short_by_one ? 1 : 0);
    std::string storage = "char buf[" + std::to_string(bytes) + "]; struct big b;\n";
    std::string text = structure_text;
    if (global)
        text += storage;
    text += "void program(void) {\n";
    if (!global)
        text += storage;
    text += "struct big *p = (struct big *)(buf + 1);\n"
            "b.a[0] = 10; b.a[1] = 11; b.a[2] = 12; b.a[3] = 13;\n";
    text += c.body;
    text += "\n}\n";
    return text;
}

class StructureCopyBoundsTest : public CompilerFixture {
protected:
    void TearDown() override {
        remove_symbols_of_source("copy.c");
        // The runs that ended early keep the machine's stacks; they go as a
        // rolled-back text's do, for tests that count live blocks.
        release_vm_stacks();
        CompilerFixture::TearDown();
    }
};

TEST_F(StructureCopyBoundsTest, CopiesThroughAPointerStayInsideItsArea) {
    for (const copy_case_t& c : copy_cases) {
        for (bool global : {false, true}) {
            for (bool short_by_one : {false, true}) {
                std::string text = program_text(c, global, short_by_one);
                SCOPED_TRACE(std::string(c.name) + (global ? ", global" : ", local") +
                             (short_by_one ? ", one byte short" : ", fitting") + "\n" + text);
                script_output().clear();
                messages().clear();
                EXPECT_EQ(run_named_script_text(text.c_str(), "copy.c"), 0) << messages();
                run_script_text("program();");
                if (short_by_one) {
                    EXPECT_EQ(script_output(), "");
                    EXPECT_EQ(messages(), std::string(c.access) + " attempted beyond allowed access area\n");
                } else {
                    EXPECT_EQ(script_output(), c.output);
                    EXPECT_EQ(messages(), "");
                }
                remove_symbols_of_source("copy.c");
            }
        }
    }
}

}  // namespace
