// The compiler's checks on pointers (a local's address returned, const lost
// on assignment or conversion) and the run-time refusal of accesses to freed
// blocks, reached from C text.
#include "CompilerTestSupport.h"
#include "interpreter/script_library.h"

using namespace interp;

namespace {

// One row of the table below. Its name becomes the instantiated test's name, so each name must be
// unique and made only of letters, digits and underscores.
struct check_case_t {
    const char* name;
    const char* text;
    const char* output;    // what "out" prints
    const char* messages;  // a text the messages must contain ("" none at all)
    int status;            // 0 compiles and runs, -1 refused
};

// Each instantiation runs one check_case_t, which it gets from GetParam, in a fresh compiler
// fixture.
class CompilerCheckTest : public CompilerFixture, public ::testing::WithParamInterface<check_case_t> {
protected:
    // Some cases declare malloc, free and strcpy and then call them, so the library builtins are
    // registered before every case, including cases that never use them.
    void SetUp() override {
        CompilerFixture::SetUp();
        register_stdlib_builtins();
        register_string_builtins();
    }
};

// Status and output are always compared exactly. For write_to_freed_block the output is "5 "
// because the run stops at the refused write and out("never") is never reached. Its status is
// still 0: a run-time refusal does not turn into -1 the way a compile error does.
TEST_P(CompilerCheckTest, ReportsExactlyWhatTheCaseExpects) {
    const check_case_t& c = GetParam();
    outcome_t outcome = run(c.text);
    EXPECT_EQ(outcome.status, c.status) << outcome.messages;
    EXPECT_EQ(outcome.output, c.output) << outcome.messages;
    // A non-empty expectation only has to appear somewhere in the messages. An empty one requires
    // the messages to be empty, so a case marked as fine also fails on any stray warning.
    if (c.messages[0])
        EXPECT_NE(outcome.messages.find(c.messages), std::string::npos) << outcome.messages;
    else
        EXPECT_EQ(outcome.messages, "");
}

// String-literal concatenation puts these prototypes in front of the heap cases' texts. The
// trailing newline puts each case's own code on a separate line after them.
#define ALLOCATION "void *malloc(unsigned n); void free(void *p); char *strcpy(char *d, const char *s);\n"

// A dangling-pointer warning still lets the text compile and run, so those rows expect status 0.
// Losing const is an error and expects -1. An explicit cast, adding const or taking a static's or
// global's address must say nothing at all.
const check_case_t check_cases[] = {
    // A local's address outlives its frame.
    {"dangling_scalar", "int *f(void) { int x; x = 1; return &x; }", "",
     "Warning line 1: Possible dangling pointer", 0},
    {"dangling_parameter", "int *f(int x) { return &x; }", "", "Warning line 1: Possible dangling pointer", 0},
    {"dangling_structure", "struct S { int a; }; struct S *f(void) { struct S s; return &s; }", "",
     "Warning line 1: Possible dangling pointer", 0},
    {"dangling_through_a_cast", "char *f(void) { int x; return (char*)&x; }", "",
     "Warning line 1: Possible dangling pointer", 0},
    {"dangling_in_a_conditional", "int *f(int *p) { int x; return p ? p : &x; }", "",
     "Warning line 1: Possible dangling pointer", 0},
    {"address_before_a_comma_is_fine", "int g; int *f(void) { int x; return (&x, &g); } *f() = 2; out(\"%d\", g);",
     "2", "", 0},
    {"static_local_address_is_fine", "int *f(void) { static int x; return &x; } *f() = 4; out(\"%d\", *f());",
     "4", "", 0},
    {"global_address_is_fine", "int g; int *f(void) { return &g; } *f() = 6; out(\"%d\", g);", "6", "", 0},
    {"pointer_argument_is_fine", "int *f(int *p) { return p; } int v = 3; out(\"%d\", *f(&v));", "3", "", 0},
    {"value_of_a_local_is_fine", "int f(void) { int x; x = 9; return *&x; } out(\"%d\", f());", "9", "", 0},
    // const of the object pointed to.
    {"assignment_loses_const", "const char *c = \"a\"; char *p; p = c;", "",
     "Error line 1: Assignment loses a const qualifier", -1},
    {"assignment_loses_const_of_int", "int f(const int *c) { int *p; p = c; return 0; }", "",
     "Error line 1: Assignment loses a const qualifier", -1},
    {"argument_loses_const", "int f(char *s) { return 0; } const char *c = \"x\"; f(c);", "",
     "Error line 1: Cast loses const qualifier", -1},
    {"return_loses_const", "char *f(const char *s) { return s; }", "", "Error line 1: Cast loses const qualifier", -1},
    {"explicit_cast_keeps_quiet", "const char *c = \"ab\"; char *p; p = (char*)c; out(\"%c\", p[1]);", "b", "", 0},
    {"adding_const_is_fine", "char s[3] = \"hi\"; const char *c; c = s; out(\"%s\", c);", "hi", "", 0},
    {"const_argument_to_const_parameter",
     "int len(const char *s) { int n = 0; while (s[n]) n++; return n; } const char *c = \"four\"; out(\"%d\", len(c));",
     "4", "", 0},
    // Arguments for void parameters.
    {"argument_for_a_void_parameter", "int f(int a, void); f(1, 2);", "",
     "Error line 1: Illegal parameter no. [2]", -1},
    {"void_argument", "void g(void) { } int f(int a, int b) { return a; } f(1, g());", "",
     "Error line 1: Illegal void parameter no [2]", -1},
    // Freed blocks are out of reach, whatever the pointer's area says.
    {"write_to_freed_block", ALLOCATION "int *p = malloc(8); p[1] = 5; out(\"%d \", p[1]); free(p); p[1] = 2; out(\"never\");",
     "5 ", "WRITE error in invalid memory area", 0},
    {"read_of_freed_block", ALLOCATION "int *p = malloc(8); free(p); out(\"%d\", p[0]);", "",
     "READ error in invalid memory area", 0},
    {"local_array_after_its_frame",
     "int *f(void) { int a[4]; a[0] = 5; return a; } int *q; q = f(); out(\"%d\", q[0]);", "",
     "READ error in invalid memory area", 0},
    {"library_refuses_freed_block", ALLOCATION "char *s = malloc(8); free(s); strcpy(s, \"abc\"); out(\"after\");",
     "after", "Access beyond array", 0},
    {"live_block_still_works", ALLOCATION "char *s = malloc(8); strcpy(s, \"abc\"); s[3] = 'd'; s[4] = 0; out(\"%s\", s); free(s);",
     "abcd", "", 0},
};

// The generator takes each test's suffix from the case's name field, so failures are reported by
// name rather than by index.
INSTANTIATE_TEST_SUITE_P(Checks, CompilerCheckTest, ::testing::ValuesIn(check_cases),
                         [](const ::testing::TestParamInfo<check_case_t>& info) { return std::string(info.param.name); });

}  // namespace
