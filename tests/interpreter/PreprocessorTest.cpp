// The preprocessor: directives, macros with #, ## and the expansion guard,
// the #if evaluator, includes from include paths, pragmas and messages. The
// expected texts are worked out by hand from the language's rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "interpreter/tracked_memory.h"
#include "interpreter/type_model.h"
#include "platform/tvkLog.h"
#include "tests/interpreter/FrontEndTestSupport.h"

namespace {

// One table row: name labels a failing case, input is the whole text handed to preprocess, output
// is the exact expected text, and messages is the exact concatenation of every reported message,
// so an empty string means nothing may be reported.
struct PreprocessCase {
    const char* name;
    const char* input;
    const char* output;
    const char* messages;
};

class PreprocessorTest : public FrontEndFixture {
protected:
    // Runs one case in isolation. Messages are cleared first so only this case's reports are
    // compared. The mark is taken before preprocessing so the reset afterwards drops whatever the
    // case defined or left open. Messages are compared whole, so their order and their line
    // numbers must match too.
    void check(const PreprocessCase& c) {
        messages().clear();
        macros_ = save_preprocessor_marks();
        EXPECT_EQ(preprocess(c.input), c.output) << c.name;
        EXPECT_EQ(messages(), c.messages) << c.name;
        // Each case starts from the same macros and conditional state.
        reset_preprocessor_to_marks(macros_);
    }
};

// Each expected text follows from the expansion rules. For example, operands of ## are pasted as
// written, so CAT(y, z) gives yz even though y is a macro. A name already being expanded is left
// alone, which is why X gives X+1 and A B stays A B.
TEST_F(PreprocessorTest, MacrosExpandAsTheLanguageSays) {
    const PreprocessCase cases[] = {
        {"object-like", "#define N 10\nx = N;", "x = 10;", ""},
        {"stringify quotes and backslashes", "#define S(x) #x\nS(a \"b\" \\ c)",
         "\"a \\\"b\\\" \\\\ c\"", ""},
        {"stringify after a blank", "#define S(x) # x\nS(hi)", "\"hi\"", ""},
        {"join", "#define CAT(a,b) a##b\nCAT(x, 1)", "x1", ""},
        {"join keeps macro names as written", "#define CAT(a,b) a ## b\n#define y 2\nCAT(y, z)",
         "yz", ""},
        // Expanded first, the second X would grow twice ("X_ X+1+1").
        {"no-expand wherever the parameter occurs", "#define C2(a) a##_ a\n#define X X+1\nC2(X)",
         "X_ X+1", ""},
        {"other arguments are expanded", "#define ID(a) a\n#define y 2\nID(y)", "2", ""},
        {"self mention", "#define F(x) F(x)+1\nF(2)", "F(2)+1", ""},
        {"object-like self mention", "#define X X+1\nX", "X+1", ""},
        {"mutual mention", "#define A B\n#define B A\nA B", "A B", ""},
        {"blank kept after parameter name", "#define F( a , b ) a+b\nF(1,2)", "1+2", ""},
        {"identifier taken for a longer parameter", "#define G(abc) ab\nG(7)", "7", ""},
        {"function-like name without call", "#define F(x) x\nF + 1", "F + 1", ""},
        {"call continued on the next line", "#define F(a,b) a+b\nF(1,\n2) end", "1+2 end", ""},
        {"nested parentheses and braces", "#define F(a) [a]\nF((1,2){3,4})", "[(1,2){3,4}]", ""},
        {"group after the call moves in", "#define CALL(f) f\n#define G(x) <x>\nCALL(G) (5)",
         "<5>", ""},
        {"wrong argument count", "#define F(a,b) a+b\nF(1)", "F(1)",
         "Error: line 2: Macro syntax error\n"},
        {"redeclaration keeps the first", "#define A 1\n#define A 1\n#define A 2\nA", "1",
         "Error: line 3: Re-declaration of macro A\n"},
        {"empty and non-empty differ", "#define E\n#define E 1\nE", "",
         "Error: line 2: Re-declaration of macro E\n"},
        {"undef", "#define A 1\n#undef A\nA", "A", ""},
        {"numbers offer no names", "#define e10 bad\n#define x1F bad\n1e10 0x1F", "1e10 0x1F", ""},
        {"quoted text is not expanded", "#define A 1\n\"A\" 'A' A", "\"A\" 'A' 1", ""},
        {"colon lines are not expanded", "#define X 1\n:X", ":X", ""},
        {"__LINE__ and __FILE__", "a\n__LINE__ __FILE__", "a\n2 \"STRING\"", ""},
        {"__STDC__", "__STDC__", "1", ""},
        {"comments", "a/*x\ny*/b // rest \\\n still comment\nc", "a b  \nc", ""},
        {"line splice", "int \\\nx;", "int x;", ""},
        {"unbalanced quote", "a \"b\nc", "a \"b\nc", "Error: line 1: unbalanced \"\n"},
        {"empty define", "#define\nx", "x", "Error: line 1: empty '#define' directive\n"},
        {"illegal definition", "#define F(a b) a\nx", "x", "Error: line 1: Illegal macro definition\n"},
        {"definition begins with ##", "#define J ## a\nx", "x",
         "Error: line 1: macro definition begins with ##\n"},
        {"definition ends with ##", "#define J a ##\nx", "x",
         "Error: line 1: macro definition ends with ##\n"},
        {"open quote in definition", "#define Q(a) \"a\nx", "x",
         "Error: line 1: unbalanced \"\nError: line 1: Missing end \" in macro token sequence\n"},
        {"unknown directive", "#foo\n#definitely\nx", "x",
         "Error: line 1: undefined or invalid # directive\n"
         "Error: line 2: undefined or invalid # directive\n"},
        {"a lone #", "#\nx", "x", ""},
        {"error directive expands its text", "#define W world\n#error hello W %d", "",
         "Error: line 2: hello world %d\n"},
    };
    // A failure names the case, and check resets the state between rows, so rows cannot affect
    // each other.
    for (const PreprocessCase& c : cases)
        check(c);
}

// Grouping, signedness and error cases of the #if evaluator. As these rows expect, - and / group
// from the right: 2-1-1 is read as 2-(1-1) = 2, so yes is kept, and 8/4/2 is 8/(4/2) = 4. A value
// not fitting int, such as 0xFFFFFFFF, is unsigned. Mixing with unsigned makes -1 < 0u compare
// 0xFFFFFFFF < 0, so the else branch is taken. When an #if fails with an error, its group is
// dropped, so several rows expect empty output.
TEST_F(PreprocessorTest, ConditionsFollowTheirRules) {
    const PreprocessCase cases[] = {
        {"minus groups from the right", "#if 2-1-1\nyes\n#else\nno\n#endif", "yes", ""},
        {"division groups from the right", "#if 8/4/2 == 4\nyes\n#endif", "yes", ""},
        {"5-3-1 is 3", "#if 5-3-1 == 3\nyes\n#endif", "yes", ""},
        {"large hexadecimal is unsigned", "#if 0xFFFFFFFF > 0\nyes\n#endif", "yes", ""},
        {"comparison with unsigned is unsigned", "#if -1 < 0u\nyes\n#else\nno\n#endif", "no", ""},
        {"signed comparison", "#if -1 < 0\nyes\n#endif", "yes", ""},
        {"precedence", "#if 1 + 2 * 3 == 7 && (1 | 2) == 3 && 1 << 3 == 8\nyes\n#endif", "yes", ""},
        {"character constants", "#if 'A' == 65 && '\\n' == 10 && '\\x41' == 65 && '\\101' == 65\nyes\n#endif",
         "yes", ""},
        {"undefined identifier is 0", "#if UNKNOWN\nyes\n#else\nno\n#endif", "no", ""},
        {"defined with and without parentheses",
         "#define A\n#if defined(A) && !defined B && defined A && !defined( B )\nyes\n#endif", "yes", ""},
        {"defined of a macro with a value", "#define V 0\n#if defined V\nyes\n#endif", "yes", ""},
        {"defined without a name", "#if defined\nyes\n#endif", "",
         "Error: line 1: Missing identifier\n"},
        {"defined with an open parenthesis", "#define A\n#if defined(A\nyes\n#endif", "",
         "Error: line 2: Missing ')'\n"},
        {"macros in conditions", "#define TWO 2\n#if TWO * TWO == 4\nyes\n#endif", "yes", ""},
        {"elif after a taken branch", "#if 1\na\n#elif 1\nb\n#else\nc\n#endif", "a", ""},
        {"elif taken", "#if 0\na\n#elif 2 > 1\nb\n#else\nc\n#endif", "b", ""},
        {"else taken", "#if 0\na\n#elif 0\nb\n#else\nc\n#endif", "c", ""},
        {"ifdef and ifndef", "#define A\n#ifdef A\n1\n#endif\n#ifndef A\n2\n#endif\n#ifndef B\n3\n#endif",
         "1\n3", ""},
        {"nested groups inside a skipped branch",
         "#if 0\n#if 1\nx\n#else\ny\n#endif\n#else\nz\n#endif", "z", ""},
        {"nested group after a taken branch", "#if 1\na\n#elif 1\n#if 0\n#else\nbad\n#endif\nworse\n#endif\nend",
         "a\nend", ""},
        {"unmatched else", "#else\nx", "x", "Error: line 1: Unmatched #else\n"},
        {"unmatched endif", "#endif\nx", "x", "Error: line 1: Unmatched #endif\n"},
        {"unterminated if", "#if 1\nx\n", "x", "Error: line 3: unterminated `#if' conditional\n"},
        {"unterminated if without final newline", "#if 0\nx", "",
         "Error: line 3: unterminated `#if' conditional\n"},
        {"empty if", "#if\nx\n#endif", "x", "Error: line 1: empty '#if' directive\n"},
        {"illegal macro identifier", "#ifdef 1A\nx\n#endif", "x", "Error: line 1: Illegal macro identifier\n"},
        {"division by zero", "#if 1/0\nx\n#endif", "", "Error: line 1: Division by zero in #if\n"},
        {"modulo by zero", "#if 1%0\nx\n#endif", "", "Error: line 1: Modulo by zero in #if\n"},
        {"INT_MIN / -1", "#if (-2147483647-1)/-1\nx\n#endif", "",
         "Error: line 1: Integer overflow in #if division\n"},
        {"INT_MIN % -1", "#if (-2147483647-1)%-1\nx\n#endif", "",
         "Error: line 1: Integer overflow in #if division\n"},
        {"unsigned division by -1 is fine", "#if (0x80000000 / 0xFFFFFFFF) == 0\nyes\n#endif", "yes", ""},
        {"large shift counts shift everything out", "#if (1 << 40) == 0 && (-8 >> 40) == -1\nyes\n#endif",
         "yes", ""},
        {"doubled plus", "#if ++1\nx\n#endif", "", "Error: line 1: ++ not allowed in operand of #if\n"},
        {"doubled minus", "#if --1\nx\n#endif", "", "Error: line 1: -- not allowed in operand of #if\n"},
        {"sizeof", "#if sizeof(int)\nx\n#endif", "", "Error: line 1: Illegal sizeof operator\n"},
        {"unbalanced parenthesis", "#if (1\nx\n#endif", "", "Error: line 1: Unbalanced parenthesis\n"},
        {"conditional operator", "#if 1 ? 1 : 0\nx\n#endif", "", "Error: line 1: ?: not allowed in operand of #if\n"},
        {"conditional operator in parentheses", "#if (0 ? 0 : 1)\nx\n#endif", "",
         "Error: line 1: ?: not allowed in operand of #if\n"},
        {"illegal constant", "#if 1 + \"s\"\nx\n#endif", "", "Error: line 1: Illegal constant expression\n"},
        {"bad escape", "#if '\\q'\nx\n#endif", "",
         "Error: line 1: Illegal character escape sequence `\\q'\n"},
        {"hex escape too large", "#if '\\x100'\nx\n#endif", "", "Error: line 1: Illegal character hex value\n"},
        {"missing closing quote", "#if 'ab'\nx\n#endif", "",
         "Error: line 1: Missing closing single quote '\n"},
    };
    // Same table-driven loop as above.
    for (const PreprocessCase& c : cases)
        check(c);
}

// Guards of the expansion and of the line: the bounds are reported, nothing
// overruns.
TEST_F(PreprocessorTest, ExpansionBoundsAreReported) {
    std::string chain;
    for (int i = 0; i < 300; ++i)
        chain += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + "\n";
    chain += "M0";
    EXPECT_EQ(preprocess(chain.c_str()), "M256");
    EXPECT_EQ(messages(), "Error: line 301: Macro expansion nested too deeply (more than 256 macros)\n");

    messages().clear();
    // 100000 nested parentheses must hit the evaluator's nesting bound rather than recurse without
    // limit. The failed condition drops x, so the output is empty.
    std::string deep = "#if " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\nx\n#endif";
    EXPECT_EQ(preprocess(deep.c_str()), "");
    EXPECT_EQ(messages(), "Error: line 1: Expression nested too deeply in #if\n");
    // A long run of unary ! nests just as deeply, without any parentheses, and must hit the same
    // bound.
    std::string unary = "#if " + std::string(100000, '!') + "1\nx\n#endif";
    messages().clear();
    EXPECT_EQ(preprocess(unary.c_str()), "");
    EXPECT_EQ(messages(), "Error: line 1: Expression nested too deeply in #if\n");

    messages().clear();
    // 2^21 bytes is over the limit of 1048575 (2^20 - 1) named in the message. The long line is
    // dropped, and the next line still comes through.
    std::string huge(1u << 21, 'x');
    huge += "\nnext";
    EXPECT_EQ(preprocess(huge.c_str()), "next");
    EXPECT_EQ(messages(), "Error: line 1: Line too long (more than 1048575 bytes)\n");

    messages().clear();
    // Each Bi expands to two copies of B(i-1), so B20 would give 2^20 copies of x. The nesting is
    // only 21 deep, so the depth guard does not fire and the size guard must. Only a substring of
    // the messages is checked, since more than one message may be reported.
    std::string doubling = "#define B0 x\n";
    for (int i = 1; i <= 20; ++i)
        doubling += "#define B" + std::to_string(i) + " B" + std::to_string(i - 1) + " B" +
                    std::to_string(i - 1) + "\n";
    doubling += "B20";
    EXPECT_EQ(preprocess(doubling.c_str()), "");
    EXPECT_NE(messages().find("Macro expansion too large"), std::string::npos) << messages();
}

TEST_F(PreprocessorTest, PragmasSetThePointerSafetyDefault) {
    reset_pointer_safety();
    macros_ = save_preprocessor_marks();
    // push_unsafeptr changes both the default and new_pointer_safety to 0.
    EXPECT_EQ(preprocess("#pragma push_unsafeptr\nx"), "x");
    EXPECT_EQ(pointer_safety_default(), 0);
    EXPECT_EQ(new_pointer_safety(), 0);
    // With fewer than two entries a pop goes back to safe and keeps the stack.
    preprocess("#pragma pop_ptr");
    EXPECT_EQ(pointer_safety_default(), 1);
    // With two entries pushed, the pop leaves the safe entry on top, so the default returns to 1.
    preprocess("#pragma push_safeptr\n#pragma push_unsafeptr");
    EXPECT_EQ(pointer_safety_default(), 0);
    preprocess("#pragma pop_ptr");
    EXPECT_EQ(pointer_safety_default(), 1);
    preprocess("#define P push_unsafeptr\n#pragma P");
    EXPECT_EQ(pointer_safety_default(), 0);
    EXPECT_EQ(messages(), "");
    // A roll-back takes the pushes of the failed text back.
    reset_preprocessor_to_marks(macros_);
    EXPECT_EQ(pointer_safety_default(), 1);
    EXPECT_EQ(new_pointer_safety(), 1);
    clear_script_failed();
    check({"unknown pragma", "\n#pragma once", "", "Warning: Unrecognised pragma (once): STRING line  2\n"});
    EXPECT_FALSE(script_failed());
    // Leaves the pointer-safety state at its default for later tests.
    reset_pointer_safety();
}

// Files for the include tests in a fresh directory.
class IncludeTest : public PreprocessorTest {
protected:
    // mkdtemp replaces the XXXXXX in place and creates a unique directory. paths_ records the
    // include-path count, so TearDown removes only the entries a test added.
    void SetUp() override {
        PreprocessorTest::SetUp();
        char pattern[] = "/tmp/tvk_include_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        paths_ = include_path_count();
    }
    void TearDown() override {
        // Removes dir_ from the include paths until the count is back at what SetUp saw. dir_ is
        // the only path these tests add.
        while (include_path_count() > paths_)
            remove_include_path(dir_.c_str());
        // rm -rf is used because the directory may hold a fifo and a subdirectory as well as
        // files.
        std::string command = "rm -rf " + dir_;
        EXPECT_EQ(system(command.c_str()), 0);
        PreprocessorTest::TearDown();
    }
    // Creates or overwrites name inside dir_. A failed open ends only this helper, through
    // ASSERT_NE, and the test then goes on.
    void write(const char* name, const char* text) {
        FILE* file = fopen((dir_ + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs(text, file);
        fclose(file);
    }
    std::string dir_;
    int paths_ = 0;
};

// one.h pulls in two.h with the quoted form, which is still found through the include path. A
// macro defined inside a header stays visible after it, so FROM_ONE becomes 1.
TEST_F(IncludeTest, NestedIncludesAreFoundOnTheIncludePaths) {
    write("one.h", "#include \"two.h\"\nONE\n#define FROM_ONE 1\n");
    write("two.h", "TWO");
    ASSERT_EQ(add_include_path(dir_.c_str()), 1);
    // Adding the same path again still returns 1, but the list does not grow.
    EXPECT_EQ(add_include_path(dir_.c_str()), 1);  // listed once
    EXPECT_EQ(include_path_count(), paths_ + 1);
    check({"nested", "#include <one.h>\nmain FROM_ONE", "TWO\nONE\nmain 1", ""});
    // An absolute name in quotes is opened as given, without searching the paths.
    std::string quoted = "#include \"" + dir_ + "/two.h\"\nend";
    check({"as given", quoted.c_str(), "TWO\nend", ""});
    check({"missing", "#include \"nope.h\"\nx", "x", "Error: line 1: failed to open include file nope.h\n"});
    check({"missing >", "#include <one.h\nx", "x", "Error: line 1: Missing >\n"});
    check({"empty", "#include\nx", "x", "Error: line 1: empty '#include' directive\n"});
    // The expected message shows HEADER's text, including its quotes, as the file name.
    check({"macro name", "#define HEADER \"two.h\"\n#include HEADER\nx", "x",
           "Error: line 2: failed to open include file \"two.h\"\n"});
}

// self.h includes itself until the nesting limit. Each level emits one S after its nested include,
// so max_include_nesting copies of S come out, joined by newlines.
TEST_F(IncludeTest, IncludeNestingIsLimited) {
    write("self.h", "#include \"self.h\"\nS\n");
    add_include_path(dir_.c_str());
    std::string expected;
    for (int i = 0; i < max_include_nesting; ++i)
        expected += i ? "\nS" : "S";
    // Captures log output for this scope. The error must also be logged exactly once, naming the
    // file, and the input stack must unwind back to the top-level text.
    tvkLogCapture log;
    check({"self include", "#include <self.h>", expected.c_str(),
           "Error: line 1: include files nested too deeply (32): self.h\n"});
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].text.find("self.h"), std::string::npos);
    EXPECT_EQ(input_depth(), 1);
}

// A fifo, a character device and a directory can all be opened by name, yet each must be refused
// with the same message as a missing file. Each must also produce exactly one log entry.
TEST_F(IncludeTest, OnlyRegularFilesAreIncluded) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    mkdir((dir_ + "/sub").c_str(), 0700);
    for (std::string name : {fifo, std::string("/dev/null"), dir_ + "/sub"}) {
        tvkLogCapture log;
        std::string text = "#include \"" + name + "\"\nx";
        std::string message = "Error: line 1: failed to open include file " + name + "\n";
        // The path itself doubles as the case name, so a failure shows which kind of file it was.
        check({name.c_str(), text.c_str(), "x", message.c_str()});
        EXPECT_EQ(log.Entries().size(), 1u) << name;
    }
}

// Counts are read before taking the mark, so the reset can be checked against them.
TEST_F(PreprocessorTest, MarksCutMacrosPathsAndSourceNamesBack) {
    int sources = source_name_count();
    int paths = include_path_count();
    int count = save_preprocessor_marks();
    // The empty preprocess call reads the pushed second.c text, as the two new macros show. That
    // is also what registers second.c as a source name.
    push_named_input("#define ONE 1\n#define TWO 2", "second.c");
    EXPECT_EQ(preprocess(""), "");
    add_include_path("/nowhere");
    EXPECT_EQ(macro_count(), count + 2);
    EXPECT_TRUE(has_source_name("second.c"));
    // One reset must undo three kinds of state: the macros, the added include path and the new
    // source name.
    reset_preprocessor_to_marks(count);
    EXPECT_EQ(macro_count(), count);
    EXPECT_EQ(include_path_count(), paths);
    EXPECT_EQ(source_name_count(), sources);
    EXPECT_EQ(find_macro("ONE"), -1);
}

// Macro look-up against a plain list of the names in definition order: the
// index answered for names defined, removed from anywhere in the table, and
// never defined (among them anagrams, which share a name's hash sums).
TEST_F(PreprocessorTest, MacroLookupFollowsAListOfTheDefinedNames) {
    // before is the table size already present. A name defined in the test at position p of model
    // is expected to sit at index before + p.
    const int before = macro_count();
    std::vector<std::string> model;
    // 7919 mod 1000 is 919, which is coprime to 1000, so i*7919 % 1000 differs for every i below
    // 1000. All 700 names are therefore distinct. For example, i=1 gives M919_1, and i=3 gives
    // 23757 % 1000 = 757, then suffix 3, then X for a multiple of 3: M757_3X.
    auto name_of = [](int i) {
        std::string name = "M" + std::to_string(i * 7919 % 1000) + "_" + std::to_string(i % 13);
        return i % 3 == 0 ? name + "X" : name;
    };
    for (int i = 0; i < 600; ++i) {
        std::string name = name_of(i);
        // The option form NAME=value defines a macro, which is appended to the end of the table.
        define_macro_option((name + "=" + std::to_string(i)).c_str());
        model.push_back(name);
    }
    // Checks names 0 to 699, so the last 100 (and more once some are removed) must answer -1.
    // Names start with M and end with a digit or X, so a reversed name ends with M and can never
    // equal a defined name.
    auto check_all = [&](const char* when) {
        for (int i = 0; i < 700; ++i) {
            std::string name = name_of(i);
            auto at = std::find(model.begin(), model.end(), name);
            int expected = at == model.end() ? -1 : before + int(at - model.begin());
            ASSERT_EQ(find_macro(name.c_str()), expected) << name << " " << when;
            std::string anagram(name.rbegin(), name.rend());
            ASSERT_EQ(find_macro(anagram.c_str()), -1) << anagram << " " << when;
        }
    };
    check_all("after defining");
    for (int step = 0; step < 200; ++step) {
        // Spreads removals over the table. Step 0 removes the first entry and step 1 removes index
        // 37, while the size shrinks from 600 to 401. erase mirrors the table by moving later
        // names down one place.
        int k = (step * 37) % int(model.size());
        remove_macro_at(before + k);
        model.erase(model.begin() + k);
    }
    check_all("after removing");
    // The new names are appended after the survivors, so their expected index follows the shrunken
    // model.
    for (int i = 600; i < 650; ++i) {
        define_macro_option((name_of(i) + "=1").c_str());
        model.push_back(name_of(i));
    }
    check_all("after defining again");
    // Resetting to before drops every macro the test added. An empty model then expects -1 for all
    // of them.
    reset_preprocessor_to_marks(before);
    model.clear();
    check_all("after the reset");
}

// A and B are recorded under a.c, and C is recorded under the input given to preprocess. Only
// a.c's macros may disappear.
TEST_F(PreprocessorTest, MacrosOfOneSourceAreRemovedTogether) {
    push_named_input("#define A 1\n#define B 2", "a.c");
    preprocess("#define C 3");
    ASSERT_GE(find_macro("A"), 0);
    remove_macros_of_source("a.c");
    EXPECT_EQ(find_macro("A"), -1);
    EXPECT_EQ(find_macro("B"), -1);
    EXPECT_GE(find_macro("C"), 0);
}

}  // namespace

#include <regex>

namespace {

// __DATE__ must have the form of a quoted month abbreviation, a space-padded day and a year.
// __TIME__ must be a quoted hh:mm:ss. The | between them is escaped in the pattern.
TEST_F(PreprocessorTest, DateAndTimeHaveTheShapesOfC) {
    std::string out = preprocess("__DATE__|__TIME__");
    EXPECT_TRUE(std::regex_match(out, std::regex("\"[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}\"\\|"
                                                 "\"[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\"")))
        << out;
}

}  // namespace

namespace {

// The printout renames parameters to a, b in order, writes ## with spaces around it, and puts a
// tab between the head and the body.
TEST_F(PreprocessorTest, MacrosArePrintedWithLettersForParameters) {
    preprocess("#define G(x, y) x##1 + y\n#define N 5");
    testing::internal::CaptureStdout();
    print_macro(find_macro("G"), "G");
    print_macro(find_macro("N"), "N");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "G -> #define G(a,b)\ta ## 1 + b\nN -> #define N\t5\n");
}

}  // namespace

namespace {

// A function-local static lets a plain function pointer, which has no captures, collect the hooked
// text.
std::string& hooked_comments() {
    static std::string text;
    return text;
}
// Brackets mark where each comment's text begins and ends.
void hook_comment(const char* text) { hooked_comments() += std::string("[") + text + "]"; }

// Each comment becomes a space in the output. The spliced line comment runs on to the next line,
// and the hook receives its text with the backslash removed but the newline kept. After the hook
// is set to nullptr, no comment text is delivered.
TEST_F(PreprocessorTest, CommentsReachTheHookWhileItIsInstalled) {
    hooked_comments().clear();
    set_comment_hook(hook_comment);
    EXPECT_EQ(preprocess("int f() /* adds ** one */ { // to x \\\n and y\nreturn 1; }"),
              "int f()   {  \nreturn 1; }");
    set_comment_hook(nullptr);
    preprocess("/* not seen */ x");
    EXPECT_EQ(hooked_comments(), "[ adds ** one ][ to x \n and y]");
}

}  // namespace

#include <random>

using namespace interp;

namespace {

// Random fully parenthesised #if expressions against the host's own int and
// unsigned arithmetic: the value and whether it is unsigned must agree.
struct IfValue {
    // The 32-bit pattern is stored once. is_unsigned says whether that pattern is read as unsigned
    // or as int.
    uint32_t bits;
    bool is_unsigned;
};

struct IfExpression {
    std::string text;
    IfValue value;
};

// Computes the reference result with the host's own operators. Comparisons, && and || give a
// signed 0 or 1. Shifts take the type of the left operand, and their count is masked to 0..31.
// Other operators are unsigned if either side is. == compares bits, since equal bits compare equal
// under either reading.
IfValue host_binary(const std::string& op, IfValue a, IfValue b) {
    bool u = a.is_unsigned || b.is_unsigned;
    int32_t x = int32_t(a.bits), y = int32_t(b.bits);
    uint32_t ux = a.bits, uy = b.bits;
    auto boolean = [](bool value) { return IfValue{value ? 1u : 0u, false}; };
    if (op == "<") return boolean(u ? ux < uy : x < y);
    if (op == ">=") return boolean(u ? ux >= uy : x >= y);
    if (op == "==") return boolean(ux == uy);
    if (op == "&&") return boolean(ux && uy);
    if (op == "||") return boolean(ux || uy);
    if (op == "<<") return {ux << (uy & 31), a.is_unsigned};
    if (op == ">>") return {a.is_unsigned ? ux >> (uy & 31) : uint32_t(x >> (uy & 31)), a.is_unsigned};
    if (op == "+") return {ux + uy, u};
    if (op == "-") return {ux - uy, u};
    if (op == "*") return {ux * uy, u};
    if (op == "&") return {ux & uy, u};
    if (op == "^") return {ux ^ uy, u};
    if (op == "|") return {ux | uy, u};
    // Callers must not pass a zero divisor, or a signed 0x80000000 divided by 0xFFFFFFFF, because
    // the host int division would then be undefined.
    if (op == "/") return {u ? ux / uy : uint32_t(x / y), u};
    return {u ? ux % uy : uint32_t(x % y), u};  // %
}

// Builds a random expression whose every subexpression is parenthesised, together with its
// expected value. values runs parallel to constants. By that table, 0x80000000 does not fit int
// and is unsigned, 'a' is 97, and '\xff' is the signed value -1.
IfExpression random_expression(std::mt19937& random, int depth) {
    static const char* const constants[] = {"0", "1", "7", "100", "0x7FFFFFFF", "0x80000000", "5u",
                                            "0xFFFFFFFF", "12345", "3U", "'a'", "'\\xff'"};
    static const IfValue values[] = {{0, false}, {1, false}, {7, false}, {100, false},
                                     {0x7FFFFFFF, false}, {0x80000000u, true}, {5, true},
                                     {0xFFFFFFFFu, true}, {12345, false}, {3, true}, {97, false},
                                     {0xFFFFFFFFu, false}};
    // A constant is chosen at depth 0, and also one time in four at other depths, so trees stay
    // small.
    if (depth == 0 || random() % 4 == 0) {
        size_t pick = random() % (sizeof constants / sizeof constants[0]);
        return {constants[pick], values[pick]};
    }
    if (random() % 6 == 0) {
        IfExpression operand = random_expression(random, depth - 1);
        switch (random() % 3) {
        case 0: return {"-(" + operand.text + ")", {0u - operand.value.bits, false}};
        // ~ keeps the operand's signedness, and ! gives a signed 0 or 1.
        case 1: return {"~(" + operand.text + ")", {~operand.value.bits, operand.value.is_unsigned}};
        default: return {"!(" + operand.text + ")", {operand.value.bits == 0 ? 1u : 0u, false}};
        }
    }
    static const char* const ops[] = {"<", ">=", "==", "&&", "||", "<<", ">>", "+", "-",
                                      "*", "&", "^", "|", "/", "%"};
    std::string op = ops[random() % (sizeof ops / sizeof ops[0])];
    IfExpression left = random_expression(random, depth - 1);
    IfExpression right = random_expression(random, depth - 1);
    // Shift counts are replaced by a plain decimal below 32. The initializer's two random() calls
    // draw independently, so the next statement re-reads the bits from the text to make the two
    // agree.
    if (op == "<<" || op == ">>")
        right = {std::to_string(random() % 32), {uint32_t(random() % 32), false}};
    if (op == "<<" || op == ">>")
        right.value.bits = uint32_t(std::stoul(right.text));
    bool divides = op == "/" || op == "%";
    bool is_unsigned = left.value.is_unsigned || right.value.is_unsigned;
    // A division with undefined host behaviour is turned into +, both in the text and in the
    // computed value. For example, (x) / (0) becomes (x) + (0).
    if (divides && (right.value.bits == 0 ||
                    (!is_unsigned && left.value.bits == 0x80000000u && right.value.bits == 0xFFFFFFFFu)))
        op = "+";
    return {"(" + left.text + ") " + op + " (" + right.text + ")", host_binary(op, left.value, right.value)};
}

// The fixed seed makes the 400 expressions the same on every run.
TEST_F(PreprocessorTest, ConditionsAgreeWithTheHostsArithmetic) {
    std::mt19937 random(2026);
    for (int i = 0; i < 400; ++i) {
        IfExpression e = random_expression(random, 4);
        char text[4096];
        // Comparing with an unsigned constant compares the bits; comparing
        // with 0 tells the sign class.
        snprintf(text, sizeof text, "#if ((%s) == 0x%Xu) && (((%s) < 0) == %d)\nyes\n#else\nno\n#endif",
                 e.text.c_str(), e.value.bits, e.text.c_str(),
                 !e.value.is_unsigned && int32_t(e.value.bits) < 0 ? 1 : 0);
        messages().clear();
        EXPECT_EQ(preprocess(text), "yes") << e.text << " = " << e.value.bits
                                           << (e.value.is_unsigned ? "u" : "");
        EXPECT_EQ(messages(), "") << e.text;
        // Drops anything left between iterations, so each expression starts from the same state.
        reset_preprocessor_to_marks(macros_);
    }
}

// Flat chains of operators without parentheses: an independent reading of
// the grouping rules (levels 1 to 8 from the left, 9 and 10 from the right)
// over the host's arithmetic gives the value the condition must have.
struct ChainOracle {
    // A recursive-descent reading of a flat chain: read(level) gathers the operators of that
    // level. Levels 9 and 10 read their right operand at the same level, which makes them group
    // from the right. Lower levels read it one level up, which makes them group from the left. For
    // example, 2-1-1 reads 2, then read(9) on 1-1 gives 0, so the result is 2.
    const std::vector<IfValue>& operands;
    const std::vector<std::string>& ops;
    // After operand n is read, next is n+1. The loop therefore stops when next - 1 reaches
    // ops.size(), which happens after the last operand.
    size_t next = 0;  // the operand read next; ops[next - 1] follows operand next - 1
    // Set when any division in the chain would be undefined on the host. The whole chain is then
    // skipped, not checked.
    bool undefined = false;

    static int level_of(const std::string& op) {
        static const std::pair<const char*, int> levels[] = {
            {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6}, {"<", 7}, {"<=", 7},
            {">", 7},  {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
        for (const auto& entry : levels)
            if (op == entry.first)
                return entry.second;
        // 0 matches no level from 1 to 10, so an unknown operator ends every loop.
        return 0;
    }
    IfValue read(int level) {
        if (level > 10)
            return operands[next++];
        IfValue left = read(level + 1);
        while (next - 1 < ops.size() && level_of(ops[next - 1]) == level) {
            std::string op = ops[next - 1];
            // Right operands at levels 9 and 10 recurse at the same level and swallow the rest of
            // their run. That is how 8/4/2 becomes 8/(4/2).
            IfValue right = level >= 9 ? read(level) : read(level + 1);
            bool u = left.is_unsigned || right.is_unsigned;
            if ((op == "/" || op == "%") &&
                (right.bits == 0 || (!u && left.bits == 0x80000000u && right.bits == 0xFFFFFFFFu)))
                undefined = true;
            else
                left = host_binary(op, left, right);
        }
        return left;
    }
};

TEST_F(PreprocessorTest, OperatorChainsGroupByTheirLevels) {
    // values runs parallel to constants. Shifts are left out of ops, so a count can never reach or
    // exceed 32 here.
    static const char* const constants[] = {"1", "2", "7", "100", "0x80000000", "5u", "3", "0xFFFFFFFF"};
    static const IfValue values[] = {{1, false}, {2, false}, {7, false}, {100, false},
                                     {0x80000000u, true}, {5, true}, {3, false}, {0xFFFFFFFFu, true}};
    static const char* const ops[] = {"<", ">=", "==", "&&", "||", "+", "-", "*", "&", "^", "|", "/", "%"};
    std::mt19937 random(7);
    int checked = 0;
    // Only chains that the oracle can evaluate count towards 300, so skipped chains do not shorten
    // the run.
    while (checked < 300) {
        // Each chain has 2 to 13 operands, and one fewer operators.
        size_t count = 2 + random() % 12;
        std::vector<IfValue> operands;
        std::vector<std::string> chain_ops;
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            size_t pick = random() % (sizeof constants / sizeof constants[0]);
            operands.push_back(values[pick]);
            if (i > 0) {
                chain_ops.push_back(ops[random() % (sizeof ops / sizeof ops[0])]);
                text += " " + chain_ops.back() + " ";
            }
            text += constants[pick];
        }
        ChainOracle oracle{operands, chain_ops};
        IfValue expected = oracle.read(1);
        if (oracle.undefined)
            continue;
        ++checked;
        // The expected bits are written as an unsigned decimal, so the comparison matches bits
        // whatever the chain's signedness.
        std::string condition = "#if (" + text + ") == " + std::to_string(expected.bits) + "u\nyes\n#else\nno\n#endif";
        messages().clear();
        EXPECT_EQ(preprocess(condition.c_str()), "yes") << text << " = " << expected.bits;
        EXPECT_EQ(messages(), "") << text;
        reset_preprocessor_to_marks(macros_);
    }
}

}  // namespace
