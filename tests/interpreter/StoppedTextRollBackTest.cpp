// A text may be cut short anywhere: its run stopped at any call, return or
// builtin call (a stop raised at the k-th of them, for every k), its memory
// short at any allocation (each failing in turn), or both at once. Whatever
// the text then did, the interpreter is left as an earlier text left it:
// a failed text gives back everything, and a text that got through gives
// back everything once its own definitions are removed by its source name.
// The one thing a failed text keeps is what its commands took away of the
// older state (an include path removed stays removed, as a name removed by
// ":rm" does): each such path freed its one stored copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interpreter/preprocessor.h"
#include "interpreter/script_embedding.h"
#include "interpreter/script_env.h"
#include "interpreter/script_library.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "tests/interpreter/FrontEndTestSupport.h"

using namespace interp;

namespace {

// Cells kept for the names of removed bindings (the list and a name copy
// each) are left by design by a text that got through.
uint32_t waiting_name_blocks() {
    const script_env_t* env = symbol_environment();
    return env && env->bound_cells ? 1 + env->bound_cell_count : 0;
}

struct State {
    uint32_t blocks;
    uint32_t symbols;
    int macros;
    int sources;
    uint32_t strings;
    int depth;
    int if_depth;
    int paths;
    uint32_t waiting;
    uint32_t changes;

    static State now() {
        release_vm_stacks();
        const script_env_t* env = symbol_environment();
        return {tracked_live_blocks() - waiting_name_blocks(), symbol_count(), macro_count(),
                source_name_count(), strings_count(), input_depth(), interp::if_depth(), include_path_count(),
                env ? env->bound_cell_count : 0, pending_symbol_changes()};
    }
    std::string describe() const {
        char text[200];
        snprintf(text, sizeof text,
                 "blocks %u symbols %u macros %d sources %d strings %u depth %d if %d paths %d waiting %u "
                 "changes %u",
                 blocks, symbols, macros, sources, strings, depth, if_depth, paths, waiting, changes);
        return text;
    }
};

bool same_but_waiting(const State& a, const State& b) {
    return a.blocks == b.blocks && a.symbols == b.symbols && a.macros == b.macros && a.sources == b.sources &&
           a.strings == b.strings && a.depth == b.depth && a.if_depth == b.if_depth && a.paths == b.paths &&
           a.changes == b.changes;
}

// The stop raised at the stop_at-th event of the runs (0: never).
uint32_t events = 0;
uint32_t stop_at = 0;
void event() {
    if (++events == stop_at)
        set_vm_stop_request(1);
}
void on_start_run(script_env_t*) { event(); }
void on_enter_function(const char*) { event(); }
void on_leave_function() { event(); }
int on_builtin_call(builtin_fn) {
    event();
    return 1;
}

const char* const source = "cut_short.c";
const char* const earlier_source = "earlier.c";
const char* const kept_paths[] = {"/tvk_kept_path_a", "/tvk_kept_path_b", "/tvk_kept_path_c"};

// Macros and literals in numbers, functions that call one another and
// builtins, and a loop at the top level.
std::string many_names_text() {
    std::string text;
    for (int i = 0; i < 24; ++i) {
        std::string n = std::to_string(i);
        text += "#define CUT_M" + n + " " + n + "\nchar *cut_s" + n + " = \"cut text " + n + "\";\n";
    }
    text += "int cut_twice(int x) { int i; for (i = 0; i < 3; i++) x = x + strlen(cut_s7) + CUT_M3; return x; }\n"
            "int cut_total;\n"
            "int cut_sum(int n) { int i, t = 0; for (i = 0; i < n; i++) t = t + cut_twice(i) + kept_f(i); "
            "return t; }\n"
            "cut_total = cut_sum(3);\n"
            "cut_total = cut_total + strlen(cut_s20) + CUT_M23;\n";
    return text;
}

// The include paths in their order.
std::vector<std::string> listed_paths() {
    ::testing::internal::CaptureStdout();
    print_include_paths();
    std::string listed = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> paths;
    size_t start = 0;
    for (size_t end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1)
        paths.push_back(listed.substr(start, end - start));
    return paths;
}

std::string join(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths)
        text += path + " ";
    return text;
}

// The paths a text's command lines of that kind (":-R " or ":-I ") name.
std::vector<std::string> command_paths(const std::string& text, const std::string& command) {
    std::vector<std::string> paths;
    for (size_t at = text.find(command); at != std::string::npos; at = text.find(command, at + 1)) {
        size_t start = at + command.size();
        paths.push_back(text.substr(start, text.find('\n', start) - start));
    }
    return paths;
}

bool holds(const std::vector<std::string>& paths, const std::string& path) {
    for (const std::string& listed : paths)
        if (listed == path)
            return true;
    return false;
}

// How the paths after a text follow from those before it: some that it
// removes taken out, the others in their order, then some that it adds at
// the end (their number in *added). The number taken out, or -1 when the
// paths do not follow so.
int paths_taken_away(const std::vector<std::string>& before, const std::vector<std::string>& after,
                     const std::vector<std::string>& removable, const std::vector<std::string>& addable,
                     int* added) {
    size_t j = 0;
    int removed = 0;
    for (const std::string& path : before) {
        if (j < after.size() && after[j] == path) {
            ++j;
        } else if (holds(removable, path)) {
            ++removed;
        } else {
            return -1;
        }
    }
    *added = 0;
    for (; j < after.size(); ++j, ++*added)
        if (!holds(addable, after[j]) || holds(before, after[j]))
            return -1;
    return removed;
}

class StoppedTextRollBackTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        register_script_library();
        vm_hooks_t hooks = {on_start_run, on_enter_function, on_leave_function, on_builtin_call, nullptr};
        set_vm_hooks(hooks);
        std::string earlier;
        for (const char* path : kept_paths)
            earlier += std::string(":-I ") + path + "\n";
        earlier += "#define KEPT 7\nint kept_cell = 3;\nint kept_f(int x) { return x * KEPT; }\n"
                   "struct kept_tag { int a; };\nkept_cell = kept_f(2);\n";
        ASSERT_EQ(0, run_named_script_text(earlier.c_str(), earlier_source)) << messages();
    }
    void TearDown() override {
        set_vm_hooks(vm_hooks_t{});
        set_vm_stop_request(0);
        set_tracked_failure_countdown(0);
        for (const char* path : kept_paths)
            remove_include_path(path);
        remove_symbols_of_source(earlier_source);
        remove_macros_of_source(earlier_source);
        remove_source_name(earlier_source);
        FrontEndFixture::TearDown();
    }

    // The earlier text's paths, put back where a text took them away.
    static void restore_kept_paths() {
        for (const char* path : kept_paths)
            add_include_path(path);
    }

    // One run of the text, the failing-th allocation failing and the stop
    // raised at the stop-th event; checks what it left. Answers the events
    // the run met.
    static uint32_t run_cut_short(const std::string& text, uint32_t failing, uint32_t stop, bool check = true) {
        restore_kept_paths();
        clear_script_failed();
        clear_script_recovering();
        State before = State::now();
        std::vector<std::string> before_paths = listed_paths();
        events = 0;
        stop_at = stop;
        set_tracked_failure_countdown(failing);
        int result = run_named_script_text(text.c_str(), source);
        set_tracked_failure_countdown(0);
        set_vm_stop_request(0);
        stop_at = 0;
        uint32_t met = events;
        std::string where = "allocation " + std::to_string(failing) + " failing, stop at event " +
                            std::to_string(stop) + ", result " + std::to_string(result) + "\n" +
                            text.substr(0, 120);
        if (!check) {
            remove_symbols_of_source(source);
            remove_macros_of_source(source);
            remove_source_name(source);
            strings_pop_to(before.strings);
        } else {
            bool failed = result != 0;
            if (failed) {
                // Only the name of the text itself, pushed before its marks, stays.
                remove_source_name(source);
            } else {
                remove_symbols_of_source(source);
                remove_macros_of_source(source);
                remove_source_name(source);
                strings_pop_to(before.strings);
            }
            std::vector<std::string> after_paths = listed_paths();
            int added = 0;
            int removed = paths_taken_away(before_paths, after_paths, command_paths(text, ":-R "),
                                           command_paths(text, ":-I "), &added);
            EXPECT_GE(removed, 0) << where << "\npaths left: " << join(after_paths);
            if (failed)
                EXPECT_EQ(0, added) << where << "\npaths left: " << join(after_paths);
            State after = State::now();
            State expected = before;
            expected.paths += added - removed;
            expected.blocks += uint32_t(added - removed);
            bool same = same_but_waiting(after, expected) && (!failed || after.waiting == expected.waiting);
            EXPECT_TRUE(same) << where << "\nleft " << after.describe() << "\ninstead of " << expected.describe();
            for (const std::string& path : command_paths(text, ":-I "))
                remove_include_path(path.c_str());
        }
        clear_script_failed();
        clear_script_recovering();
        return met;
    }

    // Every allocation failing in turn (and none), each with a stop at every
    // event the run meets (and none).
    static void cut_everywhere(const std::string& text) {
        run_cut_short(text, 0, 0, false);  // buffers reach their size, state settles
        uint32_t first = tracked_request_count();
        run_cut_short(text, 0, 0);
        uint32_t requests = tracked_request_count() - first;
        ASSERT_GT(requests, 0u);
        for (uint32_t failing = 0; failing <= requests + 1; ++failing) {
            uint32_t met = run_cut_short(text, failing, 0);
            for (uint32_t stop = 1; stop <= met; ++stop)
                run_cut_short(text, failing, stop);
            if (::testing::Test::HasFailure())
                return;
        }
    }
};

TEST_F(StoppedTextRollBackTest, ATextCutShortAnywhereLeavesTheEarlierState) {
    const std::string texts[] = {
        // A command that takes away an older path, then an error.
        ":-R /tvk_kept_path_b\n:-I /tvk_cut_path\nint after_removal = ;\n",
        // The same without the error: the text gets through.
        ":-R /tvk_kept_path_a\n:-I /tvk_cut_path\nint cut_after = kept_f(1) + KEPT;\ncut_after = kept_f(cut_after);\n",
        // Older names changed in place, then an error.
        "#undef KEPT\n#define KEPT 9\nint kept_f(int x) { return x + KEPT; }\nkept_cell = kept_f(1);\n"
        "struct cut_tag { int b; } cut_value;\n#error cut here\n",
        many_names_text(),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        cut_everywhere(text);
        if (HasFailure())
            return;
    }
}

}  // namespace
