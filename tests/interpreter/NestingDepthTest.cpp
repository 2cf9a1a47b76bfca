// Texts nested as deeply as the compiler allows compile on the smallest stack
// it runs on: from inside a builtin of the innermost of 200 nested runs.
// Beyond the bound a text is refused with one message and rolled back. (The
// runner's tests give every construct 100,000 levels in a process of its own.)
#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "interpreter/symbol_table.h"

using namespace interp;

namespace {

const char* const nesting_message = "Nesting too deep (more than 1024 levels)";

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
        if (i % 200 == 199)
            text += '\n';  // lines of ordinary length
    }
    return text;
}

// What the innermost run compiles, and what became of it.
std::string& innermost_text() {
    static std::string text;
    return text;
}
int& innermost_result() {
    static int result;
    return result;
}
int& deepest_nesting() {
    static int nesting;
    return nesting;
}

// Runs itself again until every run the machine allows but one is active,
// then compiles the text there (the last run is the text's own).
val_t descend_builtin() {
    if (vm_nesting_count() < max_vm_nesting - 1) {
        run_script_text("descend();");
        return int_value(0);
    }
    deepest_nesting() = vm_nesting_count();
    innermost_result() = run_script_text(innermost_text().c_str());
    return int_value(0);
}

class NestingDepthTest : public CompilerFixture {
protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        script_add_builtinfunc("descend", descend_builtin);
        ASSERT_EQ(0, run_script_text("void descend();"));
        deepest_nesting() = 0;
        innermost_result() = 1;
    }

    // Compiles the text at the deepest run nesting; its status (0 or -1).
    int compile_innermost(const std::string& text) {
        innermost_text() = text;
        messages().clear();
        script_output().clear();
        run_script_text("descend();");
        EXPECT_EQ(max_vm_nesting - 1, deepest_nesting());
        return innermost_result();
    }
};

struct deep_text_t {
    const char* construct;
    std::string text;
    int expected;  // the value of `deep` the text leaves
};

// Each text nests one construct about as deep as the bound allows (a
// parenthesis costs four levels, a unary minus two, the others one), and
// prints `deep`, whose value is worked out by hand.
std::vector<deep_text_t> deepest_accepted_texts() {
    return {
        {"parentheses", "int deep = " + repeated("(", 250) + "7" + repeated(")", 250) + ";", 7},
        {"calls", "int id(int a) { return a; }\nint deep;\ndeep = " + repeated("id(", 250) + "8" + repeated(")", 250) + ";", 8},
        {"subscripts", "int a[2] = {1, 0};\nint deep;\ndeep = " + repeated("a[", 250) + "0" + repeated("]", 250) + ";",
         0},  // a[0] is 1, a[1] is 0: an even count of levels gives 0
        {"unary minus", "int deep = " + repeated("- ", 500) + "9;", 9},
        {"casts", "int deep = " + repeated("(int)", 1000) + "10;", 10},
        {"conditionals", "int deep = " + repeated("0 ? 1 : ", 1000) + "11;", 11},
        {"blocks", "int deep;\n" + repeated("{", 1000) + "deep = 12;" + repeated("}", 1000), 12},
        {"else-if chain", "int deep; int k = 1000;\nif (k == 0) deep = 0;\n" + [] {
             std::string chain;
             for (int i = 1; i <= 1000; ++i)
                 chain += "else if (k == " + std::to_string(i) + ") deep = " + std::to_string(i + 13) + ";\n";
             return chain;
         }(),
         1013},
        // A safe pointer holds its address and its area's bounds: 12 bytes.
        {"pointer declarators", "int " + repeated("*", 1000) + "p;\nint deep = sizeof p;", 12},
        {"structures", "struct " + repeated("{ struct ", 1000) + "{ int x; }" + repeated(" m; }", 1000) +
                           " nested;\nint deep = sizeof nested;",
         4},
    };
}

TEST_F(NestingDepthTest, TextsNestedUpToTheBoundCompileInsideTheDeepestRun) {
    int index = 0;
    for (const deep_text_t& c : deepest_accepted_texts()) {
        SCOPED_TRACE(c.construct);
        // Names of their own, so that no text redeclares another's.
        std::string text = c.text + "\nout(\"%d\", deep);";
        std::string name = "deep" + std::to_string(index++);
        for (size_t at = text.find("deep"); at != std::string::npos; at = text.find("deep", at + name.size()))
            text.replace(at, 4, name);
        EXPECT_EQ(0, compile_innermost(text)) << messages();
        EXPECT_EQ(std::string::npos, messages().find("Error")) << messages();
        EXPECT_EQ(std::to_string(c.expected), script_output());
    }
}

TEST_F(NestingDepthTest, ADeeperTextIsRefusedOnceAndRolledBack) {
    const std::string deeper[] = {
        "int refused = " + repeated("(", 100000) + "1" + repeated(")", 100000) + ";",
        "int refused;\n" + repeated("{", 100000) + repeated("}", 100000),
        "int " + repeated("*", 100000) + "refused;",
    };
    for (const std::string& text : deeper) {
        EXPECT_EQ(-1, compile_innermost(text));
        EXPECT_NE(std::string::npos, messages().find(nesting_message)) << messages().substr(0, 300);
        // One error: the rest of the text is not read.
        EXPECT_EQ(messages().find("Error"), messages().rfind("Error")) << messages().substr(0, 300);
        EXPECT_EQ(nullptr, lookup_symbol(namespace_ordinary, "refused"));
    }
    // The refusal ends with its text: the next one is read in full.
    EXPECT_EQ(0, run_script_text("int after_refusal = (((3)));"));
}

}  // namespace
