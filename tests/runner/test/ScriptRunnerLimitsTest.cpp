// What the runner does at the limits a hostile or runaway program meets, each
// program in a process of its own so that a crash fails the test instead of
// ending it: texts nested far beyond the compiler's bound, recursions whose
// frames are large, the limit of global variables, and an interrupt or
// SIGTERM while the program runs with its output going to a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "tests/runner/ScriptRunner.h"
#include "tests/runner/test/RunnerLoopReported.h"
#include "tests/runner/test/RunnerTestFiles.h"

namespace {

struct finished_t {
    int status;        // exit status, or -1 when a signal ended the process
    std::string output;
    std::string errors;
    long max_rss_kb;   // the process's peak resident memory
    int signal;        // the signal that ended the process, or 0
};

// Starts the runner on the file with both streams going to files of `dir`.
pid_t start_runner(const std::string& file, const TempDir& dir) {
    pid_t child = fork();
    if (child == 0) {
        int out = open((dir.path() + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((dir.path() + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        execl(TVK_SCRIPT_RUNNER, TVK_SCRIPT_RUNNER, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

finished_t wait_for_runner(pid_t child, const TempDir& dir) {
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(dir.path() + "/out"), read_text(dir.path() + "/err"),
            usage.ru_maxrss, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

finished_t run_runner(const std::string& text, const TempDir& dir) {
    std::string file = dir.path() + "/program.c";
    if (!write_text(file, text))
        return {-2, "", "", 0, 0};
    return wait_for_runner(start_runner(file, dir), dir);
}

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
        if (i % 1000 == 999)
            text += '\n';  // the preprocessor refuses lines beyond a megabyte
    }
    return text;
}

const int deep = 100000;
const char* const main_text = "int main(void) { return 0; }\n";

struct nested_case_t {
    const char* construct;
    std::string text;
};

// Every construct the compiler reads by recursion, nested 100,000 deep.
std::vector<nested_case_t> nested_cases() {
    std::string S = main_text;
    return {
        {"parentheses", "int x = " + repeated("(", deep) + "1" + repeated(")", deep) + ";\n" + S},
        {"calls", "int f(int a) { return a; }\nint main(void) { return " + repeated("f(", deep) + "1" +
                      repeated(")", deep) + "; }\n"},
        {"subscripts", "int a[2];\nint main(void) { return " + repeated("a[", deep) + "0" + repeated("]", deep) + "; }\n"},
        {"unary minus", "int x = " + repeated("- ", deep) + "1;\n" + S},
        {"logical not", "int x = " + repeated("!", deep) + "1;\n" + S},
        {"prefix increments", "int main(void) { int x = 0; return " + repeated("++", deep) + "x; }\n"},
        {"casts", "int x = " + repeated("(int)", deep) + "1;\n" + S},
        {"sizeof", "int y;\nint x = " + repeated("sizeof ", deep) + "y;\n" + S},
        {"conditionals in the last operand", "int x = " + repeated("1 ? 1 : ", deep) + "1;\n" + S},
        {"conditionals in the middle operand", "int x = " + repeated("1 ? ", deep) + "1" + repeated(" : 0", deep) + ";\n" + S},
        {"assignments", "int main(void) { int x; " + repeated("x = ", deep) + "1; return x; }\n"},
        {"declarator parentheses", "int " + repeated("(", deep) + "x" + repeated(")", deep) + ";\n" + S},
        {"pointer declarators", "int " + repeated("*", deep) + "x;\n" + S},
        {"abstract declarators", "int x = sizeof(int " + repeated("(*", deep) + repeated(")", deep) + ");\n" + S},
        {"parameter lists", "int f(" + repeated("int (", deep) + "int" + repeated(")", deep) + ");\n" + S},
        {"array declarators", "int a" + repeated("[1]", deep) + ";\n" + S},
        {"structure bodies", "struct " + repeated("{ struct ", deep) + "{ int x; }" + repeated(" m; }", deep) + " v;\n" + S},
        {"blocks", "int main(void) " + repeated("{", deep) + repeated("}", deep) + "\n"},
        {"blocks at file level", repeated("{", deep) + repeated("}", deep) + "\n" + S},
        {"if statements", "int main(void) { " + repeated("if (1) ", deep) + "; return 0; }\n"},
        {"if-else statements in then branches",
         "int main(void) { int x = 0; " + repeated("if (x) ", deep) + ";" + repeated(" else ;", deep) + " return 0; }\n"},
        {"else branches holding loops", "int main(void) { int x = 0; " + repeated("if (x) ; else while (x) ", deep) +
                                            "; return 0; }\n"},
        {"while loops", "int main(void) { " + repeated("while (0) ", deep) + "; return 0; }\n"},
        {"do loops", "int main(void) { " + repeated("do ", deep) + ";" + repeated(" while (0);", deep) + " return 0; }\n"},
        {"for loops", "int main(void) { " + repeated("for (;0;) ", deep) + "; return 0; }\n"},
        {"case labels", "int main(void) { switch (1) { " + [] {
             std::string labels;
             for (int i = 0; i < deep; ++i)
                 labels += "case " + std::to_string(i) + (i % 1000 == 999 ? ":\n" : ": ");
             return labels;
         }() + "; } return 0; }\n"},
        // Initialiser braces nest as deep as the type: structures nested by
        // typedefs (a text nests them no deeper by itself).
        {"initialiser braces", [] {
             const int levels = 2000;
             std::string text = "typedef struct { int a; } S0;\n";
             for (int i = 0; i < levels; ++i)
                 text += "typedef struct { S" + std::to_string(i) + " a; } S" + std::to_string(i + 1) + ";\n";
             return text + "S" + std::to_string(levels) + " v = " + repeated("{", levels + 1) + "1" +
                    repeated("}", levels + 1) + ";\n" + main_text;
         }()},
    };
}

TEST(ScriptRunnerLimits, TextsNestedTooDeeplyAreRefusedWithOneMessage) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (const nested_case_t& c : nested_cases()) {
        SCOPED_TRACE(c.construct);
        finished_t result = run_runner(c.text, dir);
        EXPECT_EQ(runner_compile_failed, result.status) << result.errors.substr(0, 300);
        EXPECT_NE(std::string::npos, result.errors.find(": Nesting too deep (more than 1024 levels)\n"))
            << result.errors.substr(0, 300);
        // The rest of the text is not read: no second error.
        EXPECT_EQ(result.errors.find("Error"), result.errors.rfind("Error")) << result.errors.substr(0, 300);
    }
}

// A condition made of one flat chain of 80,000 operators, a runner for each:
// the chain is evaluated in full, whatever its length, and the branch its
// value picks runs.
TEST(ScriptRunnerLimits, LongOperatorChainsInConditionsAreEvaluated) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const int operators = 80000;
    struct chain_t {
        const char* op;
        const char* value;  // of 80,001 ones joined by the operator
    } chains[] = {
        {"+", "80001"},
        {"-", "1"},  // 1-(1-(1-...)): 1 after an even number of operators, 0 after an odd one
        {"*", "1"},
        {"/", "1"},
        {"%", "0"},  // 1%(1%(...%1)) is 1%1 at the innermost, 0, and then a division by zero
        {"|", "1"},
        {"&&", "1"},
        {"<", "1"},  // ((1<1)<1)<1...: 0 after an odd number of operators, 1 after an even one
    };
    for (const chain_t& c : chains) {
        SCOPED_TRACE(c.op);
        std::string chain = "1";
        for (int i = 0; i < operators; ++i)
            chain += std::string(c.op) + "1";
        std::string text = "#if (" + chain + ") == " + c.value +
                           "\nint main(void) { printf(\"taken\\n\"); return 0; }\n"
                           "#else\nint main(void) { printf(\"not taken\\n\"); return 0; }\n#endif\n";
        finished_t result = run_runner(text, dir);
        if (std::string(c.op) == "%") {
            EXPECT_EQ(runner_compile_failed, result.status) << result.errors.substr(0, 300);
            EXPECT_NE(std::string::npos, result.errors.find("Modulo by zero in #if")) << result.errors.substr(0, 300);
            continue;
        }
        EXPECT_EQ(0, result.status) << result.errors.substr(0, 300);
        EXPECT_EQ("taken\n", result.output) << result.errors.substr(0, 300);
    }
}

// A chain of `else if` branches is one statement, not a nesting: a generated
// state machine of 100,000 branches compiles and takes the branch it should.
TEST(ScriptRunnerLimits, LongElseIfChainsCompileAndRun) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const int branches = 100000;
    std::string text = "int pick(int s) {\n    int r = -1;\n    if (s == 0) r = 0;\n";
    for (int i = 1; i < branches; ++i)
        text += "    else if (s == " + std::to_string(i) + ") r = " + std::to_string(i % 1000 * 3) + ";\n";
    text += "    else r = -2;\n    return r;\n}\n"
            "int main(void) { printf(\"%d %d %d %d\\n\", pick(0), pick(77777), pick(99999), pick(100000));"
            " return 0; }\n";
    finished_t result = run_runner(text, dir);
    EXPECT_EQ(0, result.status) << result.errors.substr(0, 300);
    // Branch i sets (i mod 1000) * 3; past the last branch the final else.
    EXPECT_EQ("0 2331 2997 -2\n", result.output) << result.errors.substr(0, 300);
}

// f(1000000) with frames of 4,000 and of 40,000 bytes of local arrays: the
// recursion ends when its frames' bytes reach the stack's 16 MiB, with the
// stack's message, long before script memory or the process fills up.
TEST(ScriptRunnerLimits, RecursionWithLargeFramesExhaustsTheScriptStack) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (int frame_bytes : {4000, 40000}) {
        SCOPED_TRACE(frame_bytes);
        std::string size = std::to_string(frame_bytes);
        finished_t result = run_runner(
            "int f(int n) { char buf[" + size + "]; buf[0] = n; return n ? f(n - 1) + buf[0] % 2 : 0; }\n"
            "int main(void) { printf(\"start\\n\"); return f(1000000); }\n",
            dir);
        EXPECT_EQ(runner_run_failed, result.status) << result.errors;
        EXPECT_EQ("start\n", result.output);
        EXPECT_NE(std::string::npos, result.errors.find("Script stack exhausted")) << result.errors;
        EXPECT_EQ(std::string::npos, result.errors.find("attempted beyond")) << result.errors;
        // 16 MiB of frames and the cells beside them; before, the process
        // grew to 373 MB.
        EXPECT_LT(result.max_rss_kb, 200 * 1024);
    }
}

// Two comment lines, then one global per line from line 3, then main.
std::string user_globals(int count) {
    std::string text = "/* globals from line 3 */\n/* and main after them */\n";
    for (int i = 0; i < count; ++i)
        text += "int u" + std::to_string(i) + ";\n";
    return text + "int main(void) { return 7; }\n";
}

// The line of the first "Error line N: Too many global variables"; 0 when
// there is none.
long line_of_too_many_globals(const std::string& errors) {
    size_t at = errors.find(": Too many global variables");
    size_t line = errors.rfind("Error line ", at);
    if (at == std::string::npos || line == std::string::npos)
        return 0;
    return strtol(errors.c_str() + line + 11, nullptr, 10);
}

std::string messages_seen;
void keep_message(const char* text) { messages_seen += text; }
int drop_output(void*, char) { return 1; }

// In a process of its own, which ends without taking its texts back: a
// text of 65,520 globals stays loaded, leaving a few of the 65,536 names
// free, and programs of 0 to 24 globals run after it, one at a time. One
// line per program: its globals, its exit code and the line of "Too many
// global variables" (0: none).
std::string programs_at_the_limit() {
    set_message_callback(keep_message);
    if (!ScriptRunner::Prepare())
        return "no environment\n";
    ScriptRunner::SetOutput(format_sink_t{drop_output, nullptr});
    std::string filler;
    for (int i = 0; i < 65520; ++i)
        filler += "int f" + std::to_string(i) + ";\n";
    if (run_named_script_text(filler.c_str(), "filler.c") != 0)
        return "the filler was refused: " + messages_seen.substr(0, 200) + "\n";
    std::string report;
    const char* const argv[] = {"prog"};
    for (int globals = 0; globals <= 24; ++globals) {
        messages_seen.clear();
        runner_outcome_t outcome = ScriptRunner::RunProgram(user_globals(globals).c_str(), "user.c", 1, argv);
        ScriptRunner::Forget("user.c");
        report += std::to_string(globals) + " " + std::to_string(outcome.exit_code) + " " +
                  std::to_string(line_of_too_many_globals(messages_seen)) + "\n";
    }
    return report;
}

// The runner's own argc and argv are globals too, declared before the file:
// a file that passes the limit of 65,536 is refused at its own line, never
// at a line of the runner's text (declared after the file, they failed at
// lines 1 and 2 of it), and the file one global shorter runs.
TEST(ScriptRunnerLimits, TooManyGlobalsIsSaidAtTheFilesOwnLine) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        std::string report = programs_at_the_limit();
        (void)!write(channel[1], report.data(), report.size());
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    int ran = 0, refused = 0, last_run = -1, first_refused = -1;
    int globals = 0, exit_code = 0;
    long line = 0;
    for (const char* row = report.c_str(); sscanf(row, "%d %d %ld", &globals, &exit_code, &line) == 3;
         row = strchr(row, '\n') + 1) {
        SCOPED_TRACE(std::to_string(globals) + " globals");
        if (exit_code == 7) {
            ++ran;
            last_run = globals;
            EXPECT_EQ(0, line);
            EXPECT_EQ(-1, first_refused) << "a longer file ran after a shorter one was refused";
        } else {
            ++refused;
            if (first_refused < 0)
                first_refused = globals;
            EXPECT_EQ(runner_compile_failed, exit_code);
            // Globals on lines 3 to globals + 2, main on the line after.
            EXPECT_GE(line, 3) << report;
            EXPECT_LE(line, globals + 3) << report;
        }
    }
    EXPECT_GT(ran, 0) << report;
    EXPECT_GT(refused, 0) << report;
    EXPECT_EQ(first_refused, last_run + 1) << report;
}

// In a process of its own, which ends without taking its texts back: a
// text of `filler` globals stays loaded, then each file runs in turn and is
// forgotten. One line per file: its exit code and the line of "Too many
// global variables" (0: none).
std::string files_run_in_turn(int filler, const std::vector<std::string>& files) {
    set_message_callback(keep_message);
    if (!ScriptRunner::Prepare())
        return "no environment\n";
    ScriptRunner::SetOutput(format_sink_t{drop_output, nullptr});
    std::string filler_text;
    for (int i = 0; i < filler; ++i)
        filler_text += "int f" + std::to_string(i) + ";\n";
    if (run_named_script_text(filler_text.c_str(), "filler.c") != 0)
        return "the filler was refused: " + messages_seen.substr(0, 200) + "\n";
    std::string report;
    const char* const argv[] = {"prog"};
    for (const std::string& file : files) {
        messages_seen.clear();
        runner_outcome_t outcome = ScriptRunner::RunProgram(file.c_str(), "names.c", 1, argv);
        ScriptRunner::Forget("names.c");
        report += std::to_string(outcome.exit_code) + " " + std::to_string(line_of_too_many_globals(messages_seen)) + "\n";
    }
    return report;
}

// What `files_run_in_turn` reports from a child process.
std::string report_of_files_run_in_turn(int filler, const std::vector<std::string>& files) {
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        close(channel[0]);
        std::string report = files_run_in_turn(filler, files);
        (void)!write(channel[1], report.data(), report.size());
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : "the child failed: " + report;
}

// The texts loaded at once hold 65,536 global names, and the runner's two
// (tvk_runner_argc and tvk_runner_argv) come with every file: after a text
// of 65,500 globals, a file holds 65,536 - 65,500 - 2 = 34 names, main and
// 33 variables (alone, 65,534). Names are one a line, main last, so the
// 35th name is refused at line 35 when every line before it is a name. A
// type is no name: untagged structures declared by typedef leave the count
// as it is, while a variable of one counts once.
TEST(ScriptRunnerLimits, AFileHoldsTheGlobalNamesTheRunnerLeaves) {
    const struct {
        int untagged_types;      // typedef struct { int a; } tN;
        int untagged_variables;  // struct { int a; } sN;
        int int_variables;       // int uN;
        int status;
        long refused_line;       // 0: none
    } cases[] = {
        {0, 0, 33, 7, 0},
        {0, 0, 34, runner_compile_failed, 35},
        {20, 0, 33, 7, 0},
        {0, 20, 13, 7, 0},
        {0, 20, 14, runner_compile_failed, 35},
    };
    std::vector<std::string> files;
    std::string expected;
    for (const auto& c : cases) {
        std::string text;
        for (int i = 0; i < c.untagged_types; ++i)
            text += "typedef struct { int a; } t" + std::to_string(i) + ";\n";
        for (int i = 0; i < c.untagged_variables; ++i)
            text += "struct { int a; } s" + std::to_string(i) + ";\n";
        for (int i = 0; i < c.int_variables; ++i)
            text += "int u" + std::to_string(i) + ";\n";
        files.push_back(text + "int main(void) { return 7; }\n");
        expected += std::to_string(c.status) + " " + std::to_string(c.refused_line) + "\n";
    }
    // One line per case, in the order of the table.
    EXPECT_EQ(expected, report_of_files_run_in_turn(65500, files));
}

// SIGINT while an endless loop runs with the output going to a file: what the
// program printed reaches the file and the runner exits with 130, saying
// nothing. SIGTERM ends it by the signal, saying nothing either.
TEST(ScriptRunnerLimits, AnInterruptKeepsWhatWasPrinted) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/endless.c";
    // The division by zero is reported on the unbuffered error stream, what
    // was printed before it written out first: it tells the test that the
    // printing is done and the loop has begun.
    ASSERT_TRUE(write_text(file,
                           "int main(void) { int i; int zero = 0; int spin = 0;\n"
                           " for (i = 0; i < 3; i++) printf(\"line %d\\n\", i);\n"
                           " spin = 1 / zero;\n"
                           " for (;;) spin++;\n"
                           " return 0; }\n"));
    struct signal_case_t {
        int signal;
        int status;    // the exit status, or -1 when it ends by the signal
        int ended_by;  // the signal that ended it, or 0
        const char* output;
    };
    const signal_case_t cases[] = {
        {SIGINT, runner_interrupted, 0, "line 0\nline 1\nline 2\n"},
        {SIGTERM, -1, SIGTERM, "line 0\nline 1\nline 2\n"},
    };
    for (const signal_case_t& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        // What the case before said must not pass for this run's word.
        unlink((dir.path() + "/out").c_str());
        unlink((dir.path() + "/err").c_str());
        pid_t child = start_runner(file, dir);
        ASSERT_GT(child, 0);
        // The signal goes only once the runner says that its loop runs: one
        // before main would end it by the signal's default action.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        if (!wait_until_loop_reported(dir.path() + "/err", deadline)) {
            kill(child, SIGKILL);
            wait_for_runner(child, dir);
            FAIL() << "the runner never said that its loop runs";
        }
        std::string said_before = read_text(dir.path() + "/err");
        kill(child, c.signal);
        // A runner that ignored the signal would loop for ever.
        std::thread stopper([child, deadline] {
            while (std::chrono::steady_clock::now() < deadline + std::chrono::seconds(30)) {
                siginfo_t info = {};
                if (waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == child)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            kill(child, SIGKILL);
        });
        finished_t result = wait_for_runner(child, dir);
        stopper.join();
        EXPECT_EQ(c.status, result.status) << result.errors;
        EXPECT_EQ(c.ended_by, result.signal);
        EXPECT_EQ(c.output, result.output) << result.errors;
        EXPECT_EQ(said_before, result.errors);
    }
}

// A function past the 65,536 global names (the runner's argc and argv take
// two, so a file holds 65,534) is refused once, at its own line: its body is
// not read as statements outside any function, which said "Misplaced return
// statement" of a return that stands in a function.
TEST(ScriptRunnerLimits, AFunctionPastTheGlobalNamesGetsOneMessage) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const int globals = 65534;  // lines 1 to 65,534; main on line 65,535
    std::string text;
    for (int i = 0; i < globals; ++i)
        text += "int g" + std::to_string(i) + ";\n";
    text += "int main(void) { int local = 3; if (local) return local; return 0; }\n";
    finished_t result = run_runner(text, dir);
    EXPECT_EQ(runner_compile_failed, result.status) << result.errors;
    size_t errors = 0;
    for (size_t at = result.errors.find("Error line "); at != std::string::npos;
         at = result.errors.find("Error line ", at + 1))
        ++errors;
    EXPECT_EQ(1u, errors) << result.errors;
    EXPECT_NE(std::string::npos, result.errors.find("Error line 65535: Too many global variables")) << result.errors;
}

}  // namespace
