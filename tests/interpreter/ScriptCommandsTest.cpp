// Interactive commands: ":rm" of names, tags and leaked memory items, the
// include-path commands, the help hint and unknown commands.
#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_commands.h"
#include "interpreter/script_services.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

class ScriptCommandsTest : public CompilerFixture {
protected:
    static bool defined(const char* name) { return FindScriptSymbol(name) != nullptr; }
    static bool tag_defined(const char* name) { return lookup_symbol(namespace_tags, name) != nullptr; }
};

TEST_F(ScriptCommandsTest, RmRemovesEveryNamedSymbol) {
    ASSERT_EQ(0, run("int first = 1; int second = 2; int third = 3; int f() { return 4; }").status);
    outcome_t outcome = run(":rm first, f");
    EXPECT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_FALSE(defined("first"));
    EXPECT_FALSE(defined("f"));
    EXPECT_TRUE(defined("second"));
    // What the bridge does to remove one name.
    EXPECT_EQ(0, script_parseString(":rm %s", "second"));
    EXPECT_FALSE(defined("second"));
    EXPECT_EQ("3", run("out(\"%d\", third);").output);
    // A removed name can be declared anew.
    outcome = run("double first = 2.5; out(\"%g\", first);");
    EXPECT_EQ("2.5", outcome.output) << outcome.messages;
}

TEST_F(ScriptCommandsTest, RmOfAnUnknownNameReportsItAndGoesOn) {
    ASSERT_EQ(0, run("int before = 1; int after = 2;").status);
    outcome_t outcome = run(":rm before, nowhere, after");
    EXPECT_EQ(-1, outcome.status);
    EXPECT_EQ("Error line 1: Unknown identifier nowhere\n", outcome.messages);
    EXPECT_FALSE(defined("before"));
    EXPECT_FALSE(defined("after"));
    EXPECT_FALSE(defined("nowhere"));
}

TEST_F(ScriptCommandsTest, RmOfATagRemovesTheTag) {
    ASSERT_EQ(0, run("struct shape { int sides; };").status);
    ASSERT_TRUE(tag_defined("shape"));
    EXPECT_EQ(0, run(":rm shape").status);
    EXPECT_FALSE(tag_defined("shape"));
}

// Removing the symbol that owns a structure's description (its tag) hands
// the description to a variable that borrows it: the variables stay usable,
// one after the other, until the last goes.
TEST_F(ScriptCommandsTest, RemovingAStructuresOwnerKeepsItsVariablesUsable) {
    ASSERT_EQ(0, run("struct shape { int x; double y; }; struct shape a, b, c;").status);
    const char* order[] = {"shape", "a", "b"};
    const char* survivors[] = {"a", "b", "c"};
    for (int step = 0; step < 3; step++) {
        EXPECT_EQ(0, script_parseString(":rm %s", order[step]));
        std::string kept = survivors[step];
        std::string text = kept + ".x = 7; " + kept + ".y = 1.5; out(\"%d %g %d\", " + kept + ".x, " + kept +
                           ".y, (int)sizeof(" + kept + "));";
        outcome_t outcome = run(text);
        EXPECT_EQ(0, outcome.status) << order[step] << ": " << outcome.messages;
        EXPECT_EQ("7 1.5 16", outcome.output) << order[step];
    }
    EXPECT_FALSE(tag_defined("shape"));
    EXPECT_FALSE(defined("a"));
    EXPECT_FALSE(defined("b"));
    EXPECT_EQ(0, script_parseString(":rm c"));
}

// A structure used only as a member of another keeps its description when
// its tag goes; a structure that refers to itself goes whole.
TEST_F(ScriptCommandsTest, RemovingATagUsedAsAMemberKeepsTheOuterStructureWhole) {
    ASSERT_EQ(0, run("struct inner { int x; double y; }; struct outer { int n; struct inner in; } o;"
                     "struct node { struct node *next; int v; } first;").status);
    EXPECT_EQ(0, script_parseString(":rm inner, node"));
    outcome_t outcome = run("o.in.x = 3; o.in.y = 2.5; first.v = 4; first.next = &first;"
                            "out(\"%d %g %d %d\", o.in.x, o.in.y, (int)sizeof(o), first.next->v);");
    EXPECT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_EQ("3 2.5 24 4", outcome.output);
    EXPECT_EQ(0, script_parseString(":rm outer, o, first"));
}

// Many variables of one wide structure (an actor variable per actor name,
// the Actor type of thousands of members) beside variables of a structure
// whose owner goes one after another: each removal searches the table for
// the next borrower, and the wide structure's members are searched once a
// search, not once per variable of that type.
TEST_F(ScriptCommandsTest, ASearchForABorrowerLooksAtEachStructuresMembersOnce) {
    const int members = 300, wide_variables = 100, removed = 40;
    std::string text = "struct wide {";
    for (int i = 0; i < members; ++i)
        text += " int m" + std::to_string(i) + ";";
    text += " };";
    for (int i = 0; i < wide_variables; ++i)
        text += " struct wide w" + std::to_string(i) + ";";
    text += " struct shape { int x; };";
    for (int i = 0; i < removed; ++i)
        text += " struct shape s" + std::to_string(i) + ";";
    ASSERT_EQ(0, run(text).status);
    ASSERT_EQ(0, script_parseString(":rm shape"));
    // The variable that owns the description now: removing it searches.
    auto owns = [](const std::string& name) {
        const symbol_t* symbol = lookup_symbol(namespace_ordinary, name.c_str());
        for (const type_node_t* node = symbol ? symbol->type : nullptr; node; node = node->next)
            if (node->code == type_code_struct && !node->borrowed)
                return true;
        return false;
    };
    std::vector<std::string> left;
    for (int i = 0; i < removed; ++i)
        left.push_back("s" + std::to_string(i));
    uint64_t before = borrower_search_steps();
    uint32_t table = symbol_count();
    while (!left.empty()) {
        size_t owner = 0;
        while (owner < left.size() && !owns(left[owner]))
            ++owner;
        ASSERT_LT(owner, left.size()) << "no variable owns the structure";
        ASSERT_EQ(0, script_parseString(":rm %s", left[owner].c_str()));
        left.erase(left.begin() + long(owner));
        if (!left.empty()) {
            outcome_t outcome = run(left[0] + ".x = 5; out(\"%d\", " + left[0] + ".x);");
            ASSERT_EQ("5", outcome.output) << outcome.messages;
        }
    }
    // Each of the removals walks the table once (a node or two a symbol)
    // and the wide structure's members once: at most about
    // removed x (table + members). Searching the members for every wide
    // variable costs removed x wide_variables x members, 1,200,000.
    uint64_t steps = borrower_search_steps() - before;
    uint64_t linear = uint64_t(removed) * (2 * table + members);
    EXPECT_LE(steps, linear) << "table " << table;
    EXPECT_EQ("3", run("w7.m299 = 3; out(\"%d\", w7.m299);").output);
}

TEST_F(ScriptCommandsTest, RmFreesLeakedMemoryItemsOnly) {
    void* leaked = tracked_malloc("", __LINE__, 24);
    ASSERT_NE(nullptr, leaked);
    uint32_t item = tracked_record_of(leaked)->item;
    ASSERT_EQ(1, set_block_mark("", __LINE__, leaked, tracked_mark_leak));
    void* kept = tracked_malloc("", __LINE__, 24);
    uint32_t kept_item = tracked_record_of(kept)->item;

    outcome_t outcome = run(":rm " + std::to_string(item));
    EXPECT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_EQ(-1, find_tracked_block(leaked));
    EXPECT_EQ(-1, block_mark_of_item(item));

    outcome = run(":rm " + std::to_string(kept_item));
    EXPECT_EQ(-1, outcome.status);
    EXPECT_EQ("Error line 1: Memory item " + std::to_string(kept_item) + " is not a leak\n\n", outcome.messages);
    EXPECT_NE(-1, find_tracked_block(kept));
    tracked_free("", __LINE__, kept);
}

TEST_F(ScriptCommandsTest, CommandMistakesAreReported) {
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {":nothing", "Error line 1: Unknown command\n"},
        {":12", "Error line 1: Expected an command\n"},
        {":rm +", "Error line 1: UnExpected input to rm\n"},
        {":- 5", "Error line 1: Expected command switch\n"},
        {":-Q somewhere", "Error line 1: Unknown command switch\n"},
        {":-I", "Warning line 1: Failed to add path\n"},
        {":-R not_a_listed_path", "Warning line 1: Failed to remove path\n"},
    };
    for (const auto& c : cases) {
        outcome_t outcome = run(c.text);
        EXPECT_EQ(c.message, outcome.messages) << c.text;
    }
    // The unknown command's name is not left behind as a command.
    EXPECT_EQ(nullptr, lookup_symbol(namespace_commands, "nothing"));
    EXPECT_NE(nullptr, lookup_symbol(namespace_commands, "rm"));
}

TEST_F(ScriptCommandsTest, IncludePathsAreAddedListedAndRemoved) {
    int paths = include_path_count();
    EXPECT_EQ(0, run(":-I /tmp/tvk\\ scripts").status);
    ASSERT_EQ(paths + 1, include_path_count());
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, run(":-L").status);
    std::string listed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, listed.find("/tmp/tvk scripts\n")) << listed;
    outcome_t removed = run(":-R /tmp/tvk\\ scripts");
    EXPECT_EQ("", removed.messages);
    EXPECT_EQ(paths, include_path_count());
}

TEST_F(ScriptCommandsTest, CommandsMixWithDeclarations) {
    outcome_t outcome = run("int one = 1;\n:rm one\nint two = 2; out(\"%d\", two);");
    EXPECT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_EQ("2", outcome.output);
    EXPECT_FALSE(defined("one"));
}

TEST_F(ScriptCommandsTest, AQuestionMarkWritesTheHelpHint) {
    testing::internal::CaptureStdout();
    outcome_t outcome = run("?");
    std::string written = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("\t If you want help, enter :help\n\n", written);
}

TEST_F(ScriptCommandsTest, FunctionCodesAreTold) {
    for (int code = 0; code < 30; code++) {
        bool function = code == 20 || code == 21 || code == 24;
        EXPECT_EQ(function ? 1 : 0, is_function_type(code)) << code;
        EXPECT_EQ(function ? 0 : 1, is_not_function_type(code)) << code;
    }
}

}  // namespace
