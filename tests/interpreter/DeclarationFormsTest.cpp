// Declarations as C writes them: initialisers of nested aggregates written
// as a flat run, partly flat or partly braced (each compiled as a global and
// as a local by the script compiler and by the host's C compiler, which must
// print the same bytes; runs longer than the object are refused with the
// dialect's message), abstract declarators in parentheses, and declarations
// that follow a statement.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "CompilerTestSupport.h"
#include "HostCompilerRun.h"

namespace {

struct initialiser_case_t {
    const char* type;         // declaration text before the name, with the tag
    const char* suffix;       // declarator text after the name
    const char* initialiser;  // the text after `=`
};

// Every type here is free of padding, so that the bytes printed are the
// initialiser's (a host compiler need not clear padding).
const initialiser_case_t initialiser_cases[] = {
    {"struct pair { int x, y; }", "[2]", "{1, 2, 3, 4}"},
    {"struct pair { int x, y; }", "[2]", "{1, 2, 3}"},
    {"struct pair { int x, y; }", "[2]", "{{1, 2}, 3, 4}"},
    {"struct pair { int x, y; }", "[2]", "{1, 2, {3}}"},
    {"struct pair { int x, y; }", "[2]", "{{1}, 3, 4}"},
    {"struct pair { int x, y; }", "[2]", "{1, 2, 3, 4,}"},
    {"struct pair { int x, y; }", "[]", "{1, 2, 3, 4, 5}"},
    {"int", "[2][2]", "{1, 2, 3, 4}"},
    {"int", "[2][2]", "{1, 2, 3}"},
    {"int", "[2][2]", "{{1}, 3, 4}"},
    {"int", "[2][2]", "{1, 2, {3}}"},
    {"int", "[][3]", "{1, 2, 3, 4}"},
    {"int", "[2][2][2]", "{1, 2, 3, 4, 5, 6, 7}"},
    {"int", "[2][2][2]", "{{1, 2, 3}, 4, 5, {6}}"},
    {"short", "[3][2]", "{1, 2, 3, 4, 5}"},
    {"struct holder { int a[3]; int n; }", "", "{1, 2, 3, 4}"},
    {"struct holder { int a[3]; int n; }", "", "{1, 2}"},
    {"struct holder { int a[3]; int n; }", "", "{{1}, 4}"},
    {"struct holder { int a[3]; int n; }", "[2]", "{1, 2, 3, 4, 5, 6, 7, 8}"},
    {"struct holder { int a[3]; int n; }", "[2]", "{{1, 2, 3, 4}, 5, 6}"},
    {"struct line { struct point { int x, y; } from, to; int width; }", "", "{1, 2, 3, 4, 5}"},
    {"struct line { struct point { int x, y; } from, to; int width; }", "", "{{1, 2}, 3, 4, 5}"},
    {"struct line { struct point { int x, y; } from, to; int width; }", "[2]",
     "{1, 2, 3, 4, 5, {{6, 7}, {8}, 9}}"},
    {"struct line { struct point { int x, y; } from, to; int width; }", "[2]",
     "{1, 2, 3, 4, 5, {6, 7, {8}, 9}}"},
    {"struct named { char name[4]; int value; }", "[2]", "{\"ab\", 1, \"cde\", 2}"},
    {"struct named { char name[4]; int value; }", "[2]", "{'a', 'b', 'c', 'd', 1, \"x\"}"},
    {"union number { int i; char c[4]; }", "[2]", "{1, 2}"},
    {"struct mixed { short s[2]; int i; }", "[2]", "{1, 2, 3, 4}"},
};

// Prints the object's bytes, then the object's size: the whole of what the
// initialiser decided.
std::string case_program(const initialiser_case_t& c, bool global, const char* function = "program") {
    std::string declaration = std::string(c.type) + " v" + c.suffix + " = " + c.initialiser + ";\n";
    std::string text;
    if (global)
        text += declaration;
    text += std::string("void ") + function + "(void) {\n";
    if (!global)
        text += declaration;
    text += "unsigned char *w = (unsigned char *)&v; int i;\n"
            "for (i = 0; i < (int)sizeof v; i++) out(\"%d \", w[i]);\n"
            "out(\"| %d\\n\", (int)sizeof v);\n}\n";
    return text;
}

class DeclarationFormsTest : public CompilerFixture {
protected:
    void TearDown() override {
        remove_symbols_of_source("declarations.c");
        CompilerFixture::TearDown();
    }

    // The script's output for a program, after it compiled without a message.
    std::string script_run(const std::string& program) {
        script_output().clear();
        messages().clear();
        EXPECT_EQ(run_named_script_text(program.c_str(), "declarations.c"), 0) << messages();
        EXPECT_EQ(run_script_text("program();"), 0) << messages();
        EXPECT_EQ(messages(), "");
        remove_symbols_of_source("declarations.c");
        return script_output();
    }
};

TEST_F(DeclarationFormsTest, FlatAndMixedRunsFillAsTheHostCompilerFillsThem) {
    if (system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no host C compiler";
    for (const initialiser_case_t& c : initialiser_cases) {
        // One host program prints both forms, the local one first (its
        // declaration hides the global one).
        std::string both = case_program(c, true, "program_global") + case_program(c, false, "program_local");
        std::string error;
        std::string expected =
            run_with_host_compiler(both, &error, "int main(void) { program_local(); program_global(); return 0; }\n");
        ASSERT_EQ(error, "") << both;
        size_t line_end = expected.find('\n');
        ASSERT_NE(line_end, std::string::npos) << both;
        std::string expected_local = expected.substr(0, line_end + 1);
        std::string expected_global = expected.substr(line_end + 1);
        std::string local = case_program(c, false);
        EXPECT_EQ(script_run(local), expected_local) << local;
        std::string global = case_program(c, true);
        EXPECT_EQ(script_run(global), expected_global) << global;
    }
}

TEST_F(DeclarationFormsTest, RunsLongerThanTheObjectAreRefused) {
    const initialiser_case_t too_long[] = {
        {"struct pair { int x, y; }", "[2]", "{1, 2, 3, 4, 5}"},
        {"struct pair { int x, y; }", "[2]", "{{1, 2}, 3, 4, 5}"},
        {"int", "[2][2]", "{1, 2, 3, 4, 5}"},
        {"int", "[2][2]", "{1, 2, {3, 4}, 5}"},
        {"struct holder { int a[3]; int n; }", "", "{1, 2, 3, 4, 5}"},
        {"struct line { struct point { int x, y; } from, to; int width; }", "", "{1, 2, 3, 4, 5, 6}"},
        // The braces after the first element are the second element's own.
        {"struct line { struct point { int x, y; } from, to; int width; }", "[2]",
         "{1, 2, 3, 4, 5, {6, 7}, {8}, 9}"},
    };
    for (const initialiser_case_t& c : too_long) {
        for (bool global : {true, false}) {
            std::string program = case_program(c, global);
            SCOPED_TRACE(program);
            messages().clear();
            EXPECT_EQ(run_named_script_text(program.c_str(), "declarations.c"), -1);
            EXPECT_NE(messages().find("Too many initialisers"), std::string::npos) << messages();
            remove_symbols_of_source("declarations.c");
        }
    }
}

// Abstract declarators with the shapes of declarators: parenthesised arrays
// in parameters and in sizeof, beside the forms that worked before.
TEST_F(DeclarationFormsTest, ParenthesisedAbstractDeclaratorsAreTypeNames) {
    if (system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no host C compiler";
    const char* const programs[] = {
        "int f8(int ([4]), int);\n"
        "int f8(int *a, int b) { return a[1] * 10 + b; }\n"
        "void program(void) { int a[4] = {1, 2, 3, 4}; out(\"%d\\n\", f8(a, 5)); }\n",
        "int g(int ([2][3]), int);\n"
        "int g(int (*a)[3], int n) { return a[1][2] * 10 + n; }\n"
        "void program(void) { int m[2][3] = {1, 2, 3, 4, 5, 6}; out(\"%d\\n\", g(m, 7)); }\n",
        "void program(void) {\n"
        " out(\"%d %d %d %d %d\\n\", (int)sizeof(int ([4])), (int)sizeof(char ((([5])))),\n"
        "     (int)sizeof(short ([2])[3]), (int)sizeof(int [4]), (int)sizeof(double ([2])));\n"
        "}\n",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        std::string error;
        std::string expected = run_with_host_compiler(program, &error);
        ASSERT_EQ(error, "");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(script_run(program), expected);
    }
}

// A declaration after a statement is an error that names the object it
// declares; the declaration is compiled all the same, so the statements that
// use the object report nothing more.
TEST_F(DeclarationFormsTest, DeclarationAfterAStatementNamesItsObject) {
    struct misplaced_case_t {
        const char* text;
        const char* message;
    };
    const misplaced_case_t cases[] = {
        {"struct fred { int a; };\nint f(void) { int k;\n k = 1;\n struct fred s;\n s.a = 1;\n return s.a + k; }\n",
         "Error line 4: Unexpected declaration s\n"},
        {"int f(void) { int k;\n k = 1;\n int arr[2];\n arr[1] = k;\n return arr[1]; }\n",
         "Error line 3: Unexpected declaration arr\n"},
        {"struct fred { int a; };\nint f(void) { int k;\n k = 1;\n struct fred *sp, t;\n sp = &t;\n"
         " sp->a = k;\n return t.a; }\n",
         "Error line 4: Unexpected declaration sp\n"},
        {"int f(void) { int k;\n k = 1;\n unsigned int u;\n u = k;\n return u; }\n",
         "Error line 3: Unexpected declaration u\n"},
        {"typedef struct { int a; } rec;\nint f(void) { int k;\n k = 1;\n rec r;\n r.a = k;\n return r.a; }\n",
         "Error line 4: Unexpected declaration r\n"},
        {"int f(void) { int k;\n k = 1;\n struct late { int b; };\n return k; }\n",
         "Error line 3: Unexpected declaration\n"},
    };
    for (const misplaced_case_t& c : cases) {
        SCOPED_TRACE(c.text);
        messages().clear();
        EXPECT_EQ(run_named_script_text(c.text, "declarations.c"), -1);
        EXPECT_EQ(messages(), c.message);
        remove_symbols_of_source("declarations.c");
    }
}

}  // namespace
