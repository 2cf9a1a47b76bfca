// One name declared twice, in every pairing of declaration kinds and in both
// orders, followed by every use of the name and of what was declared with
// the first declaration. Whatever the second declaration meets (accepted,
// refused, taken for a shadow) the program is compiled or refused and run
// or stopped: the runner's exit codes 0, 2 or 3, and in the sanitizer tree
// no report (one ends the test; the program being compiled is printed).
// Every program then leaves the declared names as they were.
//
// TVK_REDECLARED_NAMES_OUT=folder writes every program there instead (one
// file each), to seed the compiler's fuzz corpora or to run them through the
// command-line runner one process each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/vm.h"
#include "tests/runner/ScriptRunner.h"

using namespace interp;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVK_REDECLARED_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TVK_REDECLARED_UNDER_ASAN 1
#endif

#ifdef TVK_REDECLARED_UNDER_ASAN
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace {

// A kind of declaration of the name `n`, and what a program may declare
// with it (an object of a typedef, a pointer to a function, ...) under the
// name `r`. Uses name `n` and `r`.
struct declaration_kind_t {
    const char* name;
    const char* declaration;
    const char* declared_with;  // "" when nothing is declared with it
};

const declaration_kind_t kinds[] = {
    {"typedef_function", "typedef int n(int);", "n r;"},
    {"typedef_function_other", "typedef double n(double, int);", "n *r;"},
    {"typedef_object", "typedef int n;", "n r = 1;"},
    {"typedef_object_other", "typedef double n;", "n r;"},
    {"typedef_pointer", "typedef int *n;", "n r;"},
    {"typedef_array", "typedef int n[4];", "n r;"},
    {"typedef_structure", "typedef struct S { int m; } n;", "n r;"},
    {"typedef_structure_other", "typedef struct T { double m; char c; } n;", "n r[2];"},
    {"function_declared", "int n(int);", "int (*r)(int) = n;"},
    {"function_declared_other", "double n(double);", "double (*r)(double) = &n;"},
    {"function_declared_any", "int n();", "int (*r)() = n;"},
    {"function_defined", "int n(int a) { return a + 1; }", "int (*r)(int) = n;"},
    {"function_defined_other", "double n(double a) { return a; }", "double (*r)(double) = n;"},
    {"function_static", "static int n(int a) { return a; }", "int (*r)(int) = n;"},
    {"variable", "int n;", "int *r = &n;"},
    {"variable_initialised", "int n = 3;", "int *r = &n;"},
    {"variable_other", "double n;", "double *r = &n;"},
    {"array", "int n[4];", "int *r = n;"},
    {"array_other", "char n[8];", "char *r = n;"},
    {"pointer", "int *n;", "int **r = &n;"},
    {"structure_variable", "struct S { int m; } n;", "struct S *r = &n;"},
    {"enumeration_constant", "enum E { n };", "enum E r = n;"},
    {"enumeration_tag", "enum n { A };", "enum n r;"},
    {"structure_tag", "struct n { int m; };", "struct n r;"},
    {"structure_tag_other", "struct n { double m; };", "struct n *r;"},
    {"union_tag", "union n { int m; char c; };", "union n r;"},
    {"structure_tag_incomplete", "struct n;", "struct n *r;"},
    {"extern_variable", "extern int n;", "int *r = &n;"},
    {"static_variable", "static int n;", "int *r = &n;"},
    {"static_array", "static int n[2];", "int *r = n;"},
};

// Uses of the name and of what was declared with it, each a statement in
// main or at the top of the file.
const char* const uses[] = {
    "n;",        "n(1);",     "sizeof n;", "sizeof(n);", "&n;",       "n.m;",     "n[1];",
    "*n;",       "n x; x;",   "r;",        "r(1);",      "(*r)(1);", "sizeof r;", "&r;",
    "r.m;",      "r[0];",     "*r;",       "r->m;",      "struct n y; y.m;",
};

// Where the second declaration stands, and where the use does.
enum placement_t {
    second_at_file_level,              // use in main
    second_at_file_level_used_at_top,  // use as a top-level statement
    second_in_main,                    // both in main's block
    placement_count
};

std::string program_text(const declaration_kind_t& first, bool with, const declaration_kind_t& second,
                         placement_t placement, const char* use) {
    std::string text = std::string(first.declaration) + "\n";
    if (with && *first.declared_with)
        text += std::string(first.declared_with) + "\n";
    if (placement != second_in_main)
        text += std::string(second.declaration) + "\n";
    if (placement == second_at_file_level_used_at_top)
        text += std::string(use) + "\n";
    text += "int main(void) {\n";
    if (placement == second_in_main)
        text += std::string("    ") + second.declaration + "\n";
    if (placement != second_at_file_level_used_at_top)
        text += std::string("    ") + use + "\n";
    text += "    return 0;\n}\n";
    return text;
}

// The programs of the class with the second declaration placed so, in a
// fixed order. A use of `r` only follows a first declaration that declared
// it.
std::vector<std::string> programs(placement_t placement) {
    std::vector<std::string> all;
    for (const declaration_kind_t& first : kinds)
        for (const declaration_kind_t& second : kinds)
            for (int with = 0; with < 2; ++with)
                for (const char* use : uses) {
                    bool uses_r = std::string(use).find('r') != std::string::npos &&
                                  std::string(use).find("struct") == std::string::npos;
                    if (uses_r && !with)
                        continue;
                    all.push_back(program_text(first, with, second, placement, use));
                }
    return all;
}

const char* program_being_run = nullptr;

[[maybe_unused]] void report_program_being_run() {
    if (program_being_run)
        fprintf(stderr, "\nwhile compiling or running this program:\n%s\n", program_being_run);
}

std::string& captured_messages() {
    static std::string text;
    return text;
}
void capture_message(const char* text) {
    if (captured_messages().size() < 4096)
        captured_messages() += text;
}
int drop_output(void*, char) { return 1; }

// Every declared name with its namespace, level and type code.
std::vector<std::string> declared_symbols() {
    std::vector<std::string> names;
    for (int i = 0; i < symbol_bucket_count; ++i)
        for (symbol_t* s = symbol_bucket(i); s; s = s->next)
            if (type_code(s->type) != type_code_undeclared)
                names.push_back(std::string(s->name) + "/" + std::to_string(s->name_space) + "/" +
                                std::to_string(s->level) + "/" + std::to_string(type_code(s->type)));
    std::sort(names.begin(), names.end());
    return names;
}

bool write_programs(const char* folder, placement_t placement, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string path =
            std::string(folder) + "/redeclared_" + std::to_string(placement) + "_" + std::to_string(i) + ".c";
        FILE* file = fopen(path.c_str(), "w");
        if (!file)
            return false;
        fputs(texts[i].c_str(), file);
        fclose(file);
    }
    return true;
}

// One test a placement: each a third of the class, about ten seconds of
// processor time in the sanitizer tree.
class RedeclaredName : public ::testing::TestWithParam<placement_t> {};

TEST_P(RedeclaredName, EveryPairOfDeclarationsIsCompiledOrRefused) {
    std::vector<std::string> texts = programs(GetParam());
    ASSERT_GT(texts.size(), 2000u);
    if (const char* folder = getenv("TVK_REDECLARED_NAMES_OUT")) {
        ASSERT_TRUE(write_programs(folder, GetParam(), texts)) << folder;
        return;
    }
    set_message_callback(capture_message);
    ASSERT_TRUE(ScriptRunner::Prepare());
    ScriptRunner::SetOutput(format_sink_t{drop_output, nullptr});
#ifdef TVK_REDECLARED_UNDER_ASAN
    __sanitizer_set_death_callback(report_program_being_run);
#endif
    const char* const argv[] = {"prog"};
    release_vm_stacks();
    std::vector<std::string> before = declared_symbols();
    int compiled = 0, refused = 0;
    for (const std::string& text : texts) {
        captured_messages().clear();
        program_being_run = text.c_str();
        runner_outcome_t outcome = ScriptRunner::RunProgram(text.c_str(), "redeclared.c", 1, argv);
        ScriptRunner::Forget("redeclared.c");
        program_being_run = nullptr;
        EXPECT_TRUE(outcome.exit_code == 0 || outcome.exit_code == runner_compile_failed ||
                    outcome.exit_code == runner_run_failed)
            << outcome.exit_code << "\n" << text << captured_messages();
        (outcome.compiled ? compiled : refused)++;
        release_vm_stacks();
        std::vector<std::string> after = declared_symbols();
        if (after != before) {
            ADD_FAILURE() << "names left behind by\n" << text << captured_messages();
            before = after;
        }
    }
    // The class holds both: a generator that made only errors would test
    // little.
    EXPECT_GT(compiled, 100);
    EXPECT_GT(refused, 100);
    ScriptRunner::SetOutput(format_sink_t{nullptr, nullptr});
    set_message_callback(nullptr);
}

std::string placement_name(const ::testing::TestParamInfo<placement_t>& info) {
    static const char* const names[] = {"SecondAtFileLevel", "UsedAtTop", "SecondInMain"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Placements, RedeclaredName,
                         ::testing::Values(second_at_file_level, second_at_file_level_used_at_top, second_in_main),
                         placement_name);

}  // namespace
