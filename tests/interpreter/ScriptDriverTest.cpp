// The interpreter's entry points: messages once per error episode, roll-back
// of failed texts, execute_top_level, nested entries from builtins, the
// failed state of earlier runs, and the host's stop poll.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CompilerTestSupport.h"
#include "VmTestSupport.h"
#include "interpreter/script_embedding.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_services.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

// Texts the "nest" builtin hands to run_script_text while a script runs.
std::vector<std::string>& nested_texts() {
    static std::vector<std::string> texts;
    return texts;
}
std::vector<int>& nested_results() {
    static std::vector<int> results;
    return results;
}

val_t nest_builtin() {
    std::vector<std::string>& texts = nested_texts();
    if (texts.empty())
        return int_value(-2);
    std::string text = texts.front();
    texts.erase(texts.begin());
    int result = run_script_text(text.c_str());
    nested_results().push_back(result);
    return int_value(result);
}

// A run-time error reported the way the nesting limit and the memory
// ceiling report theirs.
val_t fail_builtin() {
    script_error("Run-time failure");
    return int_value(0);
}

// run_nested(): each call runs a short script of its own, as an actor's
// Create Actor script runs inside CreateActor; that script naps 2 ms. Past
// 2,000 calls (4 s and more, where the host should have been asked within
// 125 ms) it asks every run to end, so that a poll never let through fails
// the test rather than hangs it.
int nested_runs = 0;
val_t nap_builtin() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return int_value(0);
}
val_t run_nested_builtin() {
    if (++nested_runs >= 2000)
        set_vm_stop_request(1);
    return int_value(run_script_text("nap_2ms();"));
}

val_t first_host() { return int_value(100 + getargs()[-1].ival); }
val_t second_host() { return int_value(200 + getargs()[-1].ival); }

class ScriptDriverTest : public CompilerFixture {
protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        script_add_builtinfunc("nest", nest_builtin);
        script_add_builtinfunc("fail_now", fail_builtin);
        script_add_builtinfunc("nap_2ms", nap_builtin);
        script_add_builtinfunc("run_nested", run_nested_builtin);
        ASSERT_EQ(0, run_script_text("int nest(); int fail_now(); int nap_2ms(); int run_nested();"));
        nested_texts().clear();
        nested_results().clear();
        execute_top_level = 1;
    }
    void TearDown() override {
        execute_top_level = 1;
        set_vm_stop_poll(nullptr);
        CompilerFixture::TearDown();
    }

    static int count_of(const std::string& text, const std::string& part) {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            count++;
        return count;
    }
    static bool defined(const char* name) { return FindScriptSymbol(name) != nullptr; }
};

TEST_F(ScriptDriverTest, OneMessagePerErrorEpisode) {
    struct {
        const char* text;
        int errors;
        const char* first;
    } cases[] = {
        // Several faults in one statement: one episode.
        {"int a = 1 +* / 3 ) ];", 1, "Error line 1: "},
        // The semicolon ends the episode: the next statement reports again.
        {"int b = ;\nint c = ;", 2, "Error line 1: "},
        // The line is the line of the faulty token.
        {"int d;\n\nint e = d +;", 1, "Error line 3: "},
    };
    for (const auto& c : cases) {
        outcome_t outcome = run(c.text);
        EXPECT_EQ(-1, outcome.status) << c.text;
        EXPECT_EQ(c.errors, count_of(outcome.messages, "Error line")) << c.text << "\n" << outcome.messages;
        EXPECT_EQ(0u, outcome.messages.find(c.first)) << outcome.messages;
        EXPECT_EQ(0, script_failed());
        EXPECT_EQ(0, script_message_count());
    }
}

TEST_F(ScriptDriverTest, AnEmptyTextCompilesAndSaysNothing) {
    for (const char* text : {"", "\n\n", "   ", "/* nothing */"}) {
        outcome_t outcome = run(text);
        EXPECT_EQ(0, outcome.status) << text;
        EXPECT_EQ("", outcome.messages) << text;
        EXPECT_EQ("", outcome.output) << text;
    }
}

TEST_F(ScriptDriverTest, AFailedTextRemovesTheFunctionsItDefinedAndNothingElse) {
    ASSERT_EQ(0, run("int kept_before() { return 41; }\nint kept_global = 7;").status);
    uint32_t symbols = symbol_count();
    uint64_t bytes = 0;
    for (int attempt = 0; attempt < 2; attempt++) {
    if (attempt == 1)
        bytes = tracked_total_bytes();
    outcome_t failed = run("int gone_first() { return 1; }\n"
                           "int gone_global = 3;\n"
                           "#define GONE_MACRO 5\n"
                           "int gone_second() { return gone_first() + 1; }\n"
                           "int broken = gone_second( ;\n");
    EXPECT_EQ(-1, failed.status);
    for (const char* name : {"gone_first", "gone_second", "gone_global", "broken"})
        EXPECT_FALSE(defined(name)) << name;
    EXPECT_LT(find_macro("GONE_MACRO"), 0);
    EXPECT_EQ(symbols, symbol_count());
    }
    // The first failure may leave the free list of global cells grown (it is
    // kept across roll-backs); a second one leaves nothing at all.
    EXPECT_EQ(bytes, tracked_total_bytes());
    // What was there before still works.
    outcome_t after = run("out(\"%d %d\", kept_before(), kept_global);");
    EXPECT_EQ(0, after.status) << after.messages;
    EXPECT_EQ("41 7", after.output);
}

TEST_F(ScriptDriverTest, WithoutExecuteTopLevelStatementsCompileButDoNotRun) {
    ASSERT_EQ(0, run("int counter = 1;").status);
    execute_top_level = 0;
    outcome_t quiet = run("counter = 5; out(\"ran\"); int later() { return counter; }");
    EXPECT_EQ(0, quiet.status) << quiet.messages;
    EXPECT_EQ("", quiet.output);
    execute_top_level = 1;
    outcome_t check = run("out(\"%d %d\", counter, later());");
    EXPECT_EQ("1 1", check.output) << check.messages;
}

// The controller's declaration texts read back what they declared: their
// statements run while its flag is raised.
TEST_F(ScriptDriverTest, DeclarationTextsRunTheirStatementsWhenTopLevelIsOff) {
    script_addr_t cell = script_memory().allocate_zeroed(4);
    ASSERT_NE(0u, cell);
    execute_top_level = 0;
    script_declaring = 1;
    EXPECT_EQ(0, script_parseString("long _probeAddr @ %u; double declared_value[10]; "
                                    "_probeAddr = sizeof(declared_value);", cell));
    script_declaring = 0;
    int32_t size = 0;
    memcpy(&size, script_translate(cell, 4), 4);
    EXPECT_EQ(80, size);
    // Without the flag the same statements stay unrun.
    memset(script_translate(cell, 4), 0, 4);
    EXPECT_EQ(0, script_parseString("_probeAddr = 7;"));
    memcpy(&size, script_translate(cell, 4), 4);
    EXPECT_EQ(0, size);
    EXPECT_EQ(0, script_parseString(":rm _probeAddr, declared_value"));
    script_memory().free(cell);
}

TEST_F(ScriptDriverTest, TabsOutsideQuotesGoAndInsideQuotesStay) {
    outcome_t outcome = run("int\tjoined = 2; out(\"a\tb\");");
    // "int\tjoined" reads "intjoined": a statement of an undeclared name.
    EXPECT_EQ(-1, outcome.status);
    outcome = run("out(\"a\tb\");");
    EXPECT_EQ("a\tb", outcome.output);
}

TEST_F(ScriptDriverTest, ParseStringTakesFormatsOfAnyLength) {
    std::string format = "int %s = %d; /* " + std::string(300, 'x') + " */ int %s_too = %d;";
    ASSERT_GT(format.size(), 127u);
    EXPECT_EQ(0, script_parseString(format.c_str(), "long_one", 9, "long_one", 10)) << messages();
    EXPECT_EQ("9 10", run("out(\"%d %d\", long_one, long_one_too);").output);
}

TEST_F(ScriptDriverTest, ARunTimeErrorFailsItsOwnTextOnly) {
    outcome_t failed = run("int made_by_failing = 1; fail_now();");
    EXPECT_EQ(-1, failed.status);
    EXPECT_EQ(1, count_of(failed.messages, "Error line 1: Run-time failure"));
    EXPECT_FALSE(defined("made_by_failing"));
    outcome_t good = run("int made_after = 2; out(\"%d\", made_after);");
    EXPECT_EQ(0, good.status) << good.messages;
    EXPECT_EQ("2", good.output);
    EXPECT_TRUE(defined("made_after"));
}

// A run that no entry point started (as the bridge runs action scripts):
// its error must neither fail the next text nor silence the next run.
TEST_F(ScriptDriverTest, AnErrorOfAnEarlierRunDoesNotFailTheNextText) {
    uint32_t handle = find_script_builtin("fail_now");
    ASSERT_NE(0u, handle);
    script_env_t* env = script_environment();
    for (int run_number = 0; run_number < 2; run_number++) {
        CodeBuilder code;
        code.push_int(int32_t(handle)).push_int(0).op(op_call_builtin, 0, 0).halt();
        code_t saved = env->code;
        env->code = code.code();
        vm_execute(env);
        env->code = saved;
    }
    EXPECT_EQ(2, count_of(messages(), "Run-time failure")) << messages();
    outcome_t next = run("int after_runs = 3; out(\"%d\", after_runs);");
    EXPECT_EQ(0, next.status) << next.messages;
    EXPECT_EQ("3", next.output);
    EXPECT_TRUE(defined("after_runs"));
}

TEST_F(ScriptDriverTest, ANestedTextRunsInsideTheOuterRun) {
    nested_texts() = {"out(\"b\"); int from_inner = 4;"};
    outcome_t outcome = run("int from_outer = 1; out(\"a\"); nest(); out(\"c%d\", from_inner);");
    // from_inner is not declared when the outer text compiles.
    EXPECT_EQ(-1, outcome.status);
    nested_texts() = {"out(\"b\"); int from_inner = 4;"};
    outcome = run("int from_outer = 1; out(\"a\"); nest(); out(\"c\");");
    EXPECT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_EQ("abc", outcome.output);
    EXPECT_TRUE(defined("from_outer"));
    EXPECT_TRUE(defined("from_inner"));
    ASSERT_EQ(1u, nested_results().size());
    EXPECT_EQ(0, nested_results()[0]);
}

// The inner text fails while the outer one runs a function with locals: the
// inner roll-back takes what the inner text made, not the outer text's
// definitions, its code or its locals.
TEST_F(ScriptDriverTest, AFailingNestedTextLeavesTheOuterRunAlone) {
    nested_texts() = {"int inner_made = 1; int inner_broken = ;"};
    outcome_t outcome = run("int outer_made = 5;\n"
                            "int work(int a) { int local = a * 3; int r = nest(); "
                            "out(\"%d %d %d|\", local, a, r); return local + a; }\n"
                            "out(\"%d\", work(7));\n");
    EXPECT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_EQ("21 7 -1|28", outcome.output);
    EXPECT_EQ(1, count_of(outcome.messages, "Error line 1:")) << outcome.messages;
    EXPECT_EQ(0, count_of(outcome.messages, "Reset Local Stack Pointer"));
    EXPECT_TRUE(defined("outer_made"));
    EXPECT_TRUE(defined("work"));
    EXPECT_FALSE(defined("inner_made"));
    EXPECT_FALSE(defined("inner_broken"));
    EXPECT_EQ(0u, script_environment()->local_top);
    // The outer text's function still runs.
    EXPECT_EQ("3 1 -2|4", run("out(\"%d\", work(1));").output);
}

// The outer text failed on its own before the nested one started: that
// failure survives the nested text and rolls the outer text back.
TEST_F(ScriptDriverTest, TheOuterFailureSurvivesAGoodNestedText) {
    nested_texts() = {"int inner_fine = 1;"};
    outcome_t outcome = run("int outer_doomed = 1; fail_now(); nest();");
    EXPECT_EQ(-1, outcome.status);
    EXPECT_FALSE(defined("outer_doomed"));
}

// The outer text's preprocessor marks outlive a nested text: when the outer
// text fails afterwards, the include path it added goes too.
TEST_F(ScriptDriverTest, AnOuterTextFailingAfterANestedOneIsRolledBackWhole) {
    int paths = include_path_count();
    uint32_t symbols = symbol_count();
    nested_texts() = {"int inner_fine = 1;"};
    outcome_t outcome = run(":-I /tmp/tvk_outer_path\nint outer_made = 2; nest(); fail_now();");
    EXPECT_EQ(-1, outcome.status);
    EXPECT_EQ(paths, include_path_count());
    EXPECT_EQ(symbols, symbol_count());
    EXPECT_FALSE(defined("inner_fine"));
    EXPECT_FALSE(defined("outer_made"));
}

// A builtin registered again under its name replaces the earlier host
// function, prototype included.
TEST_F(ScriptDriverTest, ASecondRegistrationReplacesTheBuiltin) {
    script_add_builtinfunc("swapped", first_host);
    ASSERT_EQ(0, script_parseString("int swapped(int n);"));
    EXPECT_EQ("101", run("out(\"%d\", swapped(1));").output);
    script_add_builtinfunc("swapped", second_host);
    EXPECT_EQ("202", run("out(\"%d\", swapped(2));").output);
    ASSERT_EQ(0, script_parseString("int swapped(int n);")) << messages();
    outcome_t outcome = run("out(\"%d\", swapped(3));");
    EXPECT_EQ("203", outcome.output) << outcome.messages;
    // The new prototype is checked.
    EXPECT_EQ(-1, run("swapped(\"text\", 4);").status);
    // The same function again changes nothing.
    script_add_builtinfunc("swapped", second_host);
    EXPECT_EQ(-1, run("swapped(\"text\", 4);").status);
}

TEST_F(ScriptDriverTest, SavedMarksTakeTheInterpreterBack) {
    ASSERT_EQ(0, run("int before_marks = 10;").status);
    save_reset_marks();
    ASSERT_EQ(0, run("int after_marks = 1; before_marks = 99; int later() { return 2; }").status);
    reset_to_marks();
    EXPECT_FALSE(defined("after_marks"));
    EXPECT_FALSE(defined("later"));
    EXPECT_EQ("10", run("out(\"%d\", before_marks);").output);
}

// The stop poll: a script that never ends is stopped once the host answers
// non-zero, and the host is asked no more than once per 100 ms of the run.
TEST_F(ScriptDriverTest, TheStopPollEndsAnEndlessLoop) {
    static std::vector<std::chrono::steady_clock::time_point> calls;
    calls.clear();
    set_vm_stop_poll([]() {
        calls.push_back(std::chrono::steady_clock::now());
        return calls.size() >= 3 ? 1 : 0;
    });
    auto start = std::chrono::steady_clock::now();
    outcome_t outcome = run("int spins = 0; while (1) { spins++; }");
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ(vm_stop_poll_message, outcome.messages);
    ASSERT_EQ(3u, calls.size());
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    for (size_t i = 1; i < calls.size(); i++)
        EXPECT_GE(calls[i] - calls[i - 1], std::chrono::milliseconds(vm_stop_poll_interval_ms));
    // A loop inside a function is stopped too, and the function's locals
    // are given back.
    calls.clear();
    outcome = run("int step(int n) { int local = n; while (local) local++; return local; } step(1);");
    EXPECT_EQ(vm_stop_poll_message, outcome.messages);
    EXPECT_EQ(0u, script_environment()->local_top);
}

// The host is asked every 100 ms of the outermost run, also when that time
// goes in runs a builtin starts: they see the poll's turn first. And a stop
// the host asks for inside one of them ends the outer run too, at once: one
// ask that says stop, one message. Here the poll says stop at its second
// ask, some 200 ms (about 100 calls) into the loop.
TEST_F(ScriptDriverTest, RunsStartedByABuiltinLetTheHostBeAsked) {
    static int asks = 0;
    asks = 0;
    nested_runs = 0;
    set_vm_stop_poll([]() { return ++asks >= 2 ? 1 : 0; });
    outcome_t outcome = run("while (1) run_nested();");
    set_vm_stop_request(0);
    set_vm_stop_poll(nullptr);
    EXPECT_EQ(vm_stop_poll_message, outcome.messages);
    EXPECT_EQ(2, asks);
    EXPECT_LT(nested_runs, 1000);
}

TEST_F(ScriptDriverTest, ShortRunsNeverAskTheStopPoll) {
    static int calls = 0;
    calls = 0;
    set_vm_stop_poll([]() { return ++calls, 1; });
    outcome_t outcome = run("int i; int sum = 0; for (i = 0; i < 1000; i++) sum += i; out(\"%d\", sum);");
    EXPECT_EQ("499500", outcome.output);
    EXPECT_EQ(0, calls);
}

}  // namespace

// A failed text that changed a symbol an earlier text made (a function
// defined again, a prototype given its body, a variable declared again with
// another type) leaves that symbol exactly as the earlier texts made it;
// a text that succeeds keeps its change. Each case is a sequence of texts
// with the status each must have, then a check whose output was worked out
// from the texts that succeeded.
TEST_F(ScriptDriverTest, AFailedTextGivesRedefinedSymbolsTheirEarlierState) {
    struct step_t {
        const char* text;
        int status;
    };
    struct case_t {
        const char* name;
        std::vector<step_t> steps;
        const char* check;
        const char* expected;
    };
    const case_t cases[] = {
        {"body fails to compile",
         {{"double stepz() { return 1; }", 0}, {"double stepz() { return STd; }", -1}},
         "double vz; vz = stepz(); out(\"%g\", vz);", "1"},
        {"text fails after the new body",
         {{"int gz() { return 1; }", 0}, {"int gz() { return 2; } int badz = ;", -1}},
         "int vz2; vz2 = gz(); out(\"%d\", vz2);", "1"},
        {"defined twice in the failed text",
         {{"int tz() { return 1; }", 0}, {"int tz() { return 2; } int tz() { return 3; } int badt = ;", -1}},
         "out(\"%d\", tz());", "1"},
        {"new parameter names and types",
         {{"int pn(int a, int b) { return a - b; }", 0},
          {"int pn(int x, int y) { return x + y; } int badp = ;", -1}},
         "out(\"%d\", pn(7, 2));", "5"},
        {"callers compiled earlier call the earlier body",
         {{"int cz() { return 1; } int callcz() { return cz() * 10; }", 0},
          {"int cz() { return 5; } int badc = ;", -1}},
         "out(\"%d\", callcz());", "10"},
        {"a successful redefinition stays",
         {{"int kz() { return 1; }", 0}, {"int kz() { return 2; }", 0}, {"int kz() { return 3; } int badk = ;", -1}},
         "out(\"%d\", kz());", "2"},
        {"prototype defined in a failed text, defined again later",
         {{"int pz(int a);", 0}, {"int pz(int a) { return a * 2; } int badz = ;", -1},
          {"int pz(int a) { return a * 3; }", 0}},
         "out(\"%d\", pz(5));", "15"},
        {"variable declared again with another type",
         {{"int vv = 7;", 0}, {"double vv;", -1}, {"double vv = 1.5; int badv = ;", -1}},
         "out(\"%d\", vv + 1);", "8"},
        {"a name met as a member, declared in a failed text",
         {{"struct mq { int xq; }; struct mq m1;", 0}, {"int xq = 3; int badx = ;", -1}},
         "int xq = 4; m1.xq = 5; out(\"%d %d\", xq, m1.xq);", "4 5"},
        {"a structure declared earlier, its body in a failed text",
         {{"struct sq; struct sq *sp;", 0}, {"struct sq { int a; int b; }; int bads = ;", -1}},
         "struct sq { int a; double c; }; struct sq v; v.c = 2.5; sp = &v; out(\"%g\", sp->c);", "2.5"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        for (const step_t& step : c.steps) {
            outcome_t outcome = run(step.text);
            ASSERT_EQ(step.status, outcome.status) << step.text << "\n" << outcome.messages;
            EXPECT_EQ(0u, pending_symbol_changes());
        }
        outcome_t outcome = run(c.check);
        EXPECT_EQ(0, outcome.status) << outcome.messages;
        EXPECT_EQ(c.expected, outcome.output) << outcome.messages;
    }
}

// A prototype whose body came in a failed text is a prototype again: no body,
// and the next definition is a first definition, not a re-definition.
TEST_F(ScriptDriverTest, APrototypeDefinedInAFailedTextIsAPrototypeAgain) {
    ASSERT_EQ(0, run("int later_body(int a);").status);
    ASSERT_EQ(-1, run("int later_body(int a) { return a; } int broken = ;").status);
    symbol_t* symbol = lookup_symbol(namespace_ordinary, "later_body");
    ASSERT_NE(nullptr, symbol);
    EXPECT_EQ(type_code_declared_function, type_code(symbol->type));
    EXPECT_EQ(0, symbol->has_body);
    outcome_t outcome = run("int later_body(int a) { return a + 1; } out(\"%d\", later_body(1));");
    EXPECT_EQ("2", outcome.output) << outcome.messages;
    EXPECT_EQ(std::string::npos, outcome.messages.find("Re-definition")) << outcome.messages;
}

// A redefinition made by a nested text that succeeded belongs to the outer
// text too: when the outer text fails, the earlier body comes back.
TEST_F(ScriptDriverTest, AnOuterFailureUndoesANestedRedefinition) {
    ASSERT_EQ(0, run("int nz() { return 1; }").status);
    nested_texts() = {"int nz() { return 2; }"};
    outcome_t failed = run("out(\"%d\", nest()); out(\"%d\", nz()); fail_now();");
    EXPECT_EQ(-1, failed.status);
    EXPECT_EQ("02", failed.output) << failed.messages;
    EXPECT_EQ(0u, pending_symbol_changes());
    EXPECT_EQ("1", run("out(\"%d\", nz());").output);
    nested_texts() = {"int nz() { return 3; }"};
    EXPECT_EQ(0, run("nest();").status);
    EXPECT_EQ("3", run("out(\"%d\", nz());").output);
}

// Saved marks take back redefinitions made since, however many texts made
// them: a function gets the body it had at the marks, a prototype given its
// body since is a prototype again, a structure completed since is
// incomplete again.
TEST_F(ScriptDriverTest, SavedMarksGiveRedefinedSymbolsTheirStateAtTheMarks) {
    ASSERT_EQ(0, run("int marked_f() { return 1; } int marked_p(int a); struct marked_s;").status);
    save_reset_marks();
    ASSERT_EQ(0, run("int marked_f() { return 2; } int marked_p(int a) { return a; } struct marked_s { int a; };").status);
    ASSERT_EQ(0, run("int marked_f() { return 3; }").status);
    ASSERT_EQ("3", run("out(\"%d\", marked_f());").output);
    reset_to_marks();
    EXPECT_EQ(0u, pending_symbol_changes());
    EXPECT_EQ("1", run("out(\"%d\", marked_f());").output);
    outcome_t prototype = run("int marked_p(int a) { return a * 4; } out(\"%d\", marked_p(2));");
    EXPECT_EQ("8", prototype.output) << prototype.messages;
    EXPECT_EQ(std::string::npos, prototype.messages.find("Re-definition")) << prototype.messages;
    outcome_t structure = run("struct marked_s { double d; }; struct marked_s v; v.d = 0.5; out(\"%g\", v.d);");
    EXPECT_EQ("0.5", structure.output) << structure.messages;
}

// The host runs a function's code outside any text (as an actor's script
// is run) and a builtin it calls defines that function again: the body
// under way stays until a text ends with nothing running.
TEST_F(ScriptDriverTest, ABodyUnderWayOutlivesItsRedefinition) {
    ASSERT_EQ(0, run("int host_run() { nest(); out(\"%d\", 1); return 1; }").status);
    symbol_t* function = FindScriptSymbol("host_run");
    ASSERT_NE(nullptr, function);
    uint32_t handle = global_cells_of(script_environment())[function->value.ival].uival;
    code_t* body = code_of_handle(handle);
    ASSERT_NE(nullptr, body);
    nested_texts() = {"int host_run() { return 2; }"};
    script_env_t* env = script_environment();
    code_t saved = env->code;
    env->code.count = body->count;
    env->code.capacity = body->capacity;
    env->code.instructions = body->instructions;
    vm_execute(env);
    env->code = saved;
    ASSERT_EQ(std::vector<int>{0}, nested_results());
    EXPECT_EQ("1", script_output());
    EXPECT_EQ(1u, pending_symbol_changes());
    EXPECT_EQ("2", run("out(\"%d\", host_run());").output);
    EXPECT_EQ(0u, pending_symbol_changes());
}

// A failed text that took away an include path and added another: the one
// it added goes with its roll-back, not only what lies past the old count.
TEST_F(ScriptDriverTest, AFailedTextTakesBackTheIncludePathsItAdded) {
    int paths = include_path_count();
    ASSERT_EQ(0, run(":-I /w3uaf_first\n").status);
    ASSERT_EQ(paths + 1, include_path_count());
    ASSERT_EQ(-1, run(":-R /w3uaf_first\n:-I /w3uaf_second\nint broken = ;").status);
    EXPECT_EQ(paths, include_path_count());
    EXPECT_EQ(0, remove_include_path("/w3uaf_second"));
    ASSERT_EQ(0, run(":-I /w3uaf_third\n").status);
    EXPECT_EQ(paths + 1, include_path_count());
    EXPECT_EQ(1, remove_include_path("/w3uaf_third"));
}

// The macros the earlier texts and the host defined, in definition order, as
// the roll-back tests lay them out; the names no earlier text defined.
struct expected_macro_t {
    const char* name;
    const char* replacement;
};

class MacroRollBackTest : public ScriptDriverTest {
protected:
    void SetUp() override {
        ScriptDriverTest::SetUp();
        count_before_ = macro_count();
    }
    void TearDown() override {
        interp_forget_source("early.c");
        for (const char* name : {"HOST_M", "O1", "O2", "N1", "N2"})
            interp_remove_macro(name);
        EXPECT_EQ(count_before_, macro_count());
        ScriptDriverTest::TearDown();
    }

    // The host's macro, then an earlier text's three.
    static void define_earlier_macros() {
        interp_define_macro("HOST_M=7");
        ASSERT_EQ(0, run_named_script_text("#define M1 1\n#define M2 2\n#define M3 3\n", "early.c"));
    }

    // Each macro is found with its replacement, in definition order (the
    // index grows with it); each absent name is not found at all.
    void expect_macros(const std::vector<expected_macro_t>& present, const std::vector<const char*>& absent) {
        int previous = -1;
        for (const expected_macro_t& macro : present) {
            int index = find_macro(macro.name);
            ASSERT_GE(index, 0) << macro.name;
            EXPECT_STREQ(macro.replacement, macro_replacement(index)) << macro.name;
            EXPECT_LT(previous, index) << macro.name << " moved in the definition order";
            previous = index;
        }
        for (const char* name : absent)
            EXPECT_EQ(-1, find_macro(name)) << name;
    }

    // What a text compiled now computes from the macros: the values, and a
    // word for each name that is defined although it should not be.
    static std::string probe(const std::vector<const char*>& values, const std::vector<const char*>& absent) {
        std::string text = "out(\"";
        for (size_t i = 0; i < values.size(); ++i)
            text += i ? " %d" : "%d";
        text += "\"";
        for (const char* name : values)
            text += std::string(", ") + name;
        text += ");\n";
        for (const char* name : absent)
            text += std::string("#ifdef ") + name + "\nout(\" " + name + "\");\n#endif\n";
        outcome_t outcome = run(text);
        return outcome.status == 0 ? outcome.output : "failed: " + outcome.messages;
    }

    int count_before_ = 0;
};

// A failed text that took macros of earlier texts (or the host's) away,
// defined them again, or defined new ones leaves the macro table exactly as
// it found it: the earlier macros with their replacements, in their places,
// and none of its own. Nothing is freed twice, and nothing is kept: a second
// round of the same texts ends with the tracked bytes it began with.
TEST_F(MacroRollBackTest, AFailedTextGivesTheMacroTableBackAsItWas) {
    struct case_t {
        const char* name;
        const char* text;
        const char* source_name;  // null: an anonymous text
    };
    const case_t cases[] = {
        {"undefines an older macro, then defines new ones",
         "#undef M1\n#define N1 10\n#define N2 20\nint broken = ;", "late.c"},
        {"undefines an older macro and defines its name again", "#undef M2\n#define M2 99\nint broken = ;",
         "late.c"},
        {"undefines a macro it defined itself", "#define N1 10\n#undef N1\n#define N2 20\nint broken = ;",
         nullptr},
        {"defines an older macro again with another body", "#define N1 10\n#define M3 33\nint broken = ;",
         "late.c"},
        {"undefines the host's macro and defines its name again",
         "#undef HOST_M\n#define HOST_M 70\n#define N2 2\nint broken = ;", nullptr},
        {"undefines an older macro twice over", "#undef M1\n#define M1 5\n#undef M1\n#define N1 1\nint broken = ;",
         "late.c"},
        {"undefines every older macro, then fails in the preprocessor",
         "#undef M3\n#undef M1\n#undef HOST_M\n#undef M2\n#define M1 11\n#define N1 1\n#error stop here\n",
         "late.c"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t bytes = 0;
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                bytes = tracked_total_bytes();
            define_earlier_macros();
            int status = c.source_name ? run_named_script_text(c.text, c.source_name) : run_script_text(c.text);
            ASSERT_EQ(-1, status);
            EXPECT_EQ(count_before_ + 4, macro_count());
            expect_macros({{"HOST_M", "7"}, {"M1", "1"}, {"M2", "2"}, {"M3", "3"}}, {"N1", "N2"});
            EXPECT_EQ("7 1 2 3", probe({"HOST_M", "M1", "M2", "M3"}, {"N1", "N2"}));
            interp_forget_source("early.c");
            interp_forget_source("late.c");
            interp_remove_macro("HOST_M");
            EXPECT_EQ(count_before_, macro_count());
        }
        EXPECT_EQ(bytes, tracked_total_bytes());
    }
}

// Nested texts: a failed inner text gives back the macros it took from the
// outer text and from earlier texts; an outer text that fails after a
// successful inner one takes the inner text's changes back with its own; a
// success inside a success keeps them.
TEST_F(MacroRollBackTest, NestedTextsTakeBackTheMacroChangesOfTheirOwnRun) {
    define_earlier_macros();
    nested_texts() = {"#undef O1\n#undef M1\n#define N1 1\n#define M1 10\nint broken = ;"};
    outcome_t outcome = run("#define O1 5\nout(\"%d\", nest());");
    ASSERT_EQ(0, outcome.status) << outcome.messages;
    EXPECT_EQ("-1", outcome.output);
    expect_macros({{"HOST_M", "7"}, {"M1", "1"}, {"M2", "2"}, {"M3", "3"}, {"O1", "5"}}, {"N1", "N2"});
    EXPECT_EQ("5 1", probe({"O1", "M1"}, {"N1", "N2"}));

    nested_texts() = {"#undef M2\n#undef O1\n#define N2 2\n#define M2 22\n"};
    outcome = run("#define O2 6\nout(\"%d\", nest());\nfail_now();");
    ASSERT_EQ(-1, outcome.status);
    EXPECT_EQ("0", outcome.output);
    expect_macros({{"HOST_M", "7"}, {"M1", "1"}, {"M2", "2"}, {"M3", "3"}, {"O1", "5"}}, {"N1", "N2", "O2"});
    EXPECT_EQ("5 2", probe({"O1", "M2"}, {"N1", "N2", "O2"}));

    nested_texts() = {"#undef M3\n#undef O1\n#define N1 9\n"};
    outcome = run("out(\"%d\", nest());");
    ASSERT_EQ(0, outcome.status) << outcome.messages;
    expect_macros({{"HOST_M", "7"}, {"M1", "1"}, {"M2", "2"}, {"N1", "9"}}, {"M3", "O1", "N2", "O2"});
    EXPECT_EQ("1 9", probe({"M1", "N1"}, {"M3", "O1"}));
}

// Going back to saved marks takes away the macros defined since, even when a
// text in between took an older macro away first (which shifted them below
// the count the table had at the marks); the older macros it left alone stay
// as they were.
TEST_F(MacroRollBackTest, SavedMarksTakeAwayTheMacrosDefinedSince) {
    define_earlier_macros();
    save_reset_marks();
    ASSERT_EQ(0, run("#undef M1\n#define N1 10\n#define N2 20\n").status);
    reset_to_marks();
    expect_macros({{"HOST_M", "7"}, {"M2", "2"}, {"M3", "3"}}, {"N1", "N2"});
    EXPECT_EQ("7 2 3", probe({"HOST_M", "M2", "M3"}, {"N1", "N2"}));
}
