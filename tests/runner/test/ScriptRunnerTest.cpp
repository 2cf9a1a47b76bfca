// The script runner as a user meets it: the command-line tool on C files
// (the compiler's differential corpus and library programs, each checked
// against the host's C compiler, output and exit status alike), its exit
// codes for failures, and the in-process runs the fuzz target and the
// benchmarks rely on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "interpreter/script_driver.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm.h"
#include "tests/runner/ScriptRunner.h"
#include "tests/runner/test/RunnerTestFiles.h"

using namespace interp;

namespace {

struct process_result_t {
    int status;  // exit status, or -1 when the process did not exit normally
    std::string output;
    std::string errors;
};

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    return text;
}

// Runs a program with the arguments (no shell), collecting both streams.
process_result_t run_process(const std::vector<std::string>& arguments) {
    process_result_t result = {-1, "", ""};
    char error_path[] = "/tmp/tvk_runner_err_XXXXXX";
    int error_fd = mkstemp(error_path);
    int out_pipe[2];
    if (error_fd < 0 || pipe(out_pipe) != 0)
        return result;
    pid_t child = fork();
    if (child == 0) {
        dup2(out_pipe[1], 1);
        dup2(error_fd, 2);
        close(out_pipe[0]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    result.output = read_all(out_pipe[0]);
    close(out_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    lseek(error_fd, 0, SEEK_SET);
    result.errors = read_all(error_fd);
    close(error_fd);
    unlink(error_path);
    return result;
}

// The arguments a corpus file asks for on its first line: /* args: a "b c" */
std::vector<std::string> corpus_arguments(const std::string& text) {
    std::vector<std::string> arguments;
    const std::string tag = "/* args:";
    if (text.compare(0, tag.size(), tag) != 0)
        return arguments;
    std::string line = text.substr(tag.size(), text.find("*/") - tag.size());
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
        } else if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            arguments.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = line.find(' ', i);
            if (end == std::string::npos)
                end = line.size();
            arguments.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return arguments;
}

std::vector<std::string> corpus_files() {
    std::vector<std::string> files;
    if (DIR* dir = opendir(TVK_RUNNER_CORPUS)) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0)
                files.push_back(std::string(TVK_RUNNER_CORPUS) + "/" + name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The same program built by the host's C compiler (with the headers the
// interpreter declares by itself) and run with the same arguments.
process_result_t run_with_host_compiler(const TempDir& dir, const std::string& text,
                                        const std::vector<std::string>& arguments) {
    std::string source = dir.path() + "/host.c";
    std::string binary = dir.path() + "/host";
    write_text(source, "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <math.h>\n" + text);
    process_result_t compiled = run_process({"/bin/sh", "-c", "cc -w -o " + binary + " " + source + " -lm"});
    if (compiled.status != 0)
        return {-2, "", compiled.output + compiled.errors};
    std::vector<std::string> command = {binary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_process(command);
}

process_result_t run_with_runner(const std::string& file, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {TVK_SCRIPT_RUNNER, file};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_process(command);
}

TEST(ScriptRunnerTool, CorpusPrintsAndExitsAsTheHostCompilerBuildsIt) {
    if (system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no host C compiler";
    std::vector<std::string> files = corpus_files();
    ASSERT_GE(files.size(), 14u) << "corpus missing from " << TVK_RUNNER_CORPUS;
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (const std::string& file : files) {
        std::string text = read_text(file);
        std::vector<std::string> arguments = corpus_arguments(text);
        process_result_t expected = run_with_host_compiler(dir, text, arguments);
        ASSERT_GE(expected.status, 0) << file << "\n" << expected.errors;
        process_result_t actual = run_with_runner(file, arguments);
        EXPECT_EQ(actual.output, expected.output) << file << "\n" << actual.errors;
        EXPECT_EQ(actual.status, expected.status) << file << "\n" << actual.errors;
        EXPECT_EQ(actual.errors, "") << file;
    }
}

TEST(ScriptRunnerTool, FailuresHaveTheirOwnExitCodesAndMessages) {
    struct failure_case_t {
        const char* text;
        int status;
        const char* message;  // part of what the standard error stream shows
        const char* output;   // what was printed before the failure
    };
    const failure_case_t cases[] = {
        {"int main(void) { return x; }\n", runner_compile_failed, "Undeclared identifier x", ""},
        {"int main(void) { printf(\"a\\n\") return 0; }\n", runner_compile_failed, "Error line 1", ""},
        {"int helper(void) { return 1; }\n", runner_compile_failed, "No function main", ""},
        {"int main(int a, int b, int c, int d) { return 0; }\n", runner_compile_failed, "at most 3", ""},
        // A failed text runs nothing, not even what precedes the error.
        {"printf(\"top\\n\");\nint main(void) { return y; }\n", runner_compile_failed, "Undeclared identifier y", ""},
        {"int main(void) {\n int a[3]; int i;\n printf(\"before\\n\");\n for (i = 0; i < 5; i++) a[i] = i;\n"
         " printf(\"after\\n\");\n return 0;\n}\n",
         runner_run_failed, "WRITE attempted beyond allowed access area", "before\n"},
        // A division by zero is reported and the run goes on with the dividend.
        {"int main(void) { int z = 0; printf(\"%d\\n\", 5 / z); return 0; }\n", 0, "Illegal division by zero", "5\n"},
        {"printf(\"top\\n\"); exit(4);\nint main(void) { printf(\"main\\n\"); return 1; }\n", 4, "", "top\n"},
        // The runner reads no input: nothing declares the standard input.
        {"int main(void) { return getchar(); }\n", runner_compile_failed, "Undeclared identifier getchar", ""},
        {"int main(void) { int x; scanf(\"%d\", &x); return x; }\n", runner_compile_failed, "Undeclared identifier scanf", ""},
        {"int main(void) { char b[8]; return fgets(b, 8, stdin) != 0; }\n", runner_compile_failed, "Undeclared identifier stdin",
         ""},
        {"int main(void) { char b[8]; gets(b); return 0; }\n", runner_compile_failed, "Undeclared identifier gets", ""},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/case.c";
    for (const failure_case_t& c : cases) {
        ASSERT_TRUE(write_text(file, c.text));
        process_result_t result = run_with_runner(file, {});
        EXPECT_EQ(result.status, c.status) << c.text << result.errors;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.text << result.errors;
        EXPECT_EQ(result.output, c.output) << c.text;
    }
}

// C programs written outside the project, as a new user tries them: each
// gives what C gives, or a clear message of the dialect, and never ends the
// runner. `message` is part of the standard error stream, or null when that
// stream must stay empty.
TEST(ScriptRunnerTool, ProgramsWrittenElsewhereRunAsInC) {
    struct program_case_t {
        const char* name;
        const char* text;
        int status;
        const char* output;
        const char* message;
    };
    const program_case_t cases[] = {
        {"call through a cast to a function pointer type",
         "int f(int a, int b) { return a + b; }\n"
         "int main(void) { printf(\"%d\\n\", ((int (*)(int, int))f)(2, 3)); return 0; }\n",
         0, "5\n", nullptr},
        {"assignment of a cast to a function pointer type",
         "int add(int a, int b) { return a * 10 + b; }\n"
         "int main(void) { int (*f)(int, int); f = (int (*)(int, int))add; printf(\"%d\\n\", f(2, 3)); return 0; }\n",
         0, "23\n", nullptr},
        {"call through a cast to a function type without parameters",
         "int one(void) { return 1; }\n"
         "int main(void) { printf(\"%d\\n\", ((int (*)(void))one)()); return 0; }\n",
         0, "1\n", nullptr},
        {"function declared inside a block",
         "int f1(char *p) { return *p + 1; }\n"
         "int main() { char s = 1; int f1(char *); printf(\"%d\\n\", f1(&s)); if (f1(&s) != 2) return 1; return 0; }\n",
         0, "2\n", nullptr},
        {"function declared inside a block, defined later",
         "int main(void) { int g(int); printf(\"%d\\n\", g(1)); return g(40); }\n"
         "int g(int a) { return a + 1; }\n",
         41, "2\n", nullptr},
        {"function declared inside an inner block, called again after it",
         "int main(void) { { int g(int); if (g(1) != 2) return 9; } return g(5); }\n"
         "int g(int a) { return a + 1; }\n",
         6, "", nullptr},
        {"function declared inside a block with a structure of the file",
         "struct P { int x; };\n"
         "int main(void) { struct P p; int g(struct P *); p.x = 4; return g(&p); }\n"
         "int g(struct P *q) { return q->x * 3; }\n",
         12, "", nullptr},
        {"function declared inside a block, defined later with another result type",
         "int main(void) { int g(int); return g(1); }\n"
         "double g(int a) { return a + 0.5; }\n",
         runner_compile_failed, "", "Error line 2:  Redeclaration of parameter `g'"},
        {"function declared inside a block, defined later with other parameters",
         "int main(void) { int g(int, int); return g(1, 2); }\n"
         "int g(int a) { return a + 1; }\n",
         runner_compile_failed, "", "Error line 2:  Redeclaration of parameter `g'"},
        // Its type cannot outlive the block, so no later definition can be
        // it; the call must not reach another function (h).
        {"function declared inside a block with the block's own structure",
         "int h(void) { return 7; }\n"
         "int main(void) { int r = 0; { struct P { int x; } p; int g(struct P *); p.x = 1; r = g(&p); }"
         " return r + h(); }\n",
         runner_run_failed, "", "Link error: possible usage of a function pointer before assignment."},
        {"call through a function pointer assigned an integer",
         "int main(void) { void (*p)(void); p = (void (*)(void))0x1234; printf(\"before\\n\"); p(); return 0; }\n",
         runner_run_failed, "before\n", "Link error: the function pointer (0x1234) names no function.\n"},
        {"function declared inside a block, never defined",
         "int main(void) { int g(int); printf(\"before\\n\"); return g(1); }\n",
         runner_run_failed, "before\n", "Link error: undefined function :-> g"},
        {"differing prototype of a library function",
         "int strlen(char *);\nint main(void) { printf(\"%d\\n\", strlen(\"abcd\")); return 0; }\n",
         0, "4\n", "2nd prototype for builtin -> strlen"},
        {"function returning a function pointer, parameters named",
         "int f2(int c, int b) { return c * b; }\n"
         "int (*f1(int a, int b))(int c, int b) { if (a != b) return f2; return 0; }\n"
         "int main(void) { int (*g)(int, int); g = f1(1, 2); if (f1(3, 3) != 0) return 2; printf(\"%d\\n\", g(4, 5)); return 0; }\n",
         0, "20\n", nullptr},
        {"function addresses in global aggregate initialisers",
         "int zero(void) { return 0; }\nint one(void) { return 1; }\n"
         "struct S { int (*f)(void); int k; } s[2] = { { &zero, 5 }, { one, 6 } };\n"
         "int (*t[2])(void) = { one, &zero };\n"
         "int main(void) { printf(\"%d %d %d %d %d %d\\n\", s[0].f(), s[0].k, s[1].f(), s[1].k, t[0](), t[1]()); return 0; }\n",
         0, "0 5 1 6 1 0\n", nullptr},
        {"free of the first local array",
         "int main(void) { int a[4]; int b[4]; int i;\n"
         " for (i = 0; i < 4; i++) { a[i] = i; b[i] = 10 + i; }\n"
         " free(a); printf(\"%d %d\\n\", a[3], b[3]); return 0; }\n",
         0, "3 13\n", "free of address"},
        {"realloc of the first local array",
         "int main(void) { int a[4]; int b[4]; int *p; int i;\n"
         " for (i = 0; i < 4; i++) { a[i] = i; b[i] = 10 + i; }\n"
         " p = realloc(a, 64); printf(\"%d %d %d\\n\", p == 0, a[3], b[3]); return 0; }\n",
         0, "1 3 13\n", "realloc of address"},
        // 64 locals a frame exhaust the stack within a few thousand calls
        // (the value stack's own limit is met by the machine's tests).
        {"recursion deeper than the stack",
         "#define L8(p) int p##0 = n, p##1 = n, p##2 = n, p##3 = n, p##4 = n, p##5 = n, p##6 = n, p##7 = n;\n"
         "int down(int n) { L8(a) L8(b) L8(c) L8(d) L8(e) L8(f) L8(g) L8(h) if (n == 0) return 0;"
         " return 1 + down(h7 - 1); }\n"
         "int main(void) { printf(\"%d\\n\", down(3000)); printf(\"%d\\n\", down(1000000)); return 0; }\n",
         runner_run_failed, "3000\n", "Script stack exhausted"},
        {"long jump through a damaged buffer",
         "int main(void) { int buf[16]; int i; for (i = 0; i < 16; i++) buf[i] = 12345;\n"
         " printf(\"before\\n\"); if (buf[0]) __longjmp(buf, 1); return 0; }\n",
         runner_run_failed, "before\n", "Invalid jump buffer in __longjmp"},
        {"label named like a type name",
         "typedef int s;\nint main(void) { s v = 3; if (v) goto s; v = 5; s: return v; }\n", 3, "", nullptr},
        {"label named like a type name at the start of a block",
         "typedef int s;\nint main(void) { s v = 8; if (v) goto s; v = 5; { s: return v; } }\n", 8, "", nullptr},
        {"label named like a local type name and structure tag",
         "int main(void) { typedef struct s { int x; } s; s v; v.x = 4; if (v.x) goto s; v.x = 1; s: return v.x; }\n",
         4, "", nullptr},
        {"macro without parameters after a member operator",
         "#define y() f\nstruct T { int f; } s;\n"
         "int main(void) { s.f = 6; printf(\"%d\\n\", s.y()); return 0; }\n",
         0, "6\n", nullptr},
        {"macro without parameters called",
         "#define seven() 7\nint seven = 2;\nint main(void) { return seven() + seven; }\n", 9, "", nullptr},
        {"division by zero that the other operand of && or || makes harmless",
         "#if 0 && (0/0)\nint bad = 1;\n#endif\n#if 1 || (1%0)\nint good = 3;\n#endif\n"
         "#if (0/0) && 0\nint worse = 1;\n#endif\n"
         "int main(void) { return good; }\n",
         3, "", nullptr},
        {"members of structures returned by calls",
         "struct pos { int x; int y; };\nstruct box { int items[5]; };\n"
         "struct pos get_pos(void) { struct pos p; p.x = 3; p.y = 4; return p; }\n"
         "struct box make(int v) { struct box b; int i; for (i = 0; i < 5; i++) b.items[i] = v + i; return b; }\n"
         "int main(void) { printf(\"%d %d %d\\n\", make(7).items[3], get_pos().x, get_pos().y); return 0; }\n",
         0, "10 3 4\n", nullptr},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/program.c";
    for (const program_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_text(file, c.text));
        process_result_t result = run_with_runner(file, {});
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(result.output, c.output) << result.errors;
        if (c.message)
            EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        else
            EXPECT_EQ(result.errors, "");
    }
}

// A long jump follows only what a __setjmp wrote, in a frame still live.
// The program sets the buffer in main, jumps back once after the first turn
// and prints its state each turn; `change` runs before that jump. A buffer
// with any word changed (its pc, stack index, local top, frame, code or
// frame pointer), or one whose frame has returned, is refused once, with its
// message, and nothing else runs; a copy of an intact buffer is followed.
TEST(ScriptRunnerTool, LongJumpsFollowOnlyWhatASetjmpOfALiveFrameWrote) {
    const std::string program_head =
        "int jb[7]; int n; int saved[7];\n"
        "int work(int a, int b) { int loc[4]; loc[0] = a; loc[1] = b; if (b > 1 && __setjmp(jb) == 0) { }"
        " return loc[0] * loc[1] + a; }\n"
        "int main(void) {\n"
        "  int i, x = 3; double d = 1.5; char s[16];\n"
        "  n = 0;\n"
        "  if (__setjmp(jb) == 0) { for (i = 0; i < 7; i++) saved[i] = jb[i]; }\n"
        "  n++;\n"
        "  if (n > 4) { printf(\"stop\\n\"); return 0; }\n"
        "  x = work(x, n); d = d * 2; s[0] = 'a'; s[1] = 0;\n"
        "  printf(\"n=%d x=%d d=%g s=%s\\n\", n, x, d, s);\n";
    const std::string program_tail = "  printf(\"end\\n\");\n  return 0;\n}\n";
    // work(3, 1) = 3 * 1 + 3 and work(6, 2) = 6 * 2 + 6; d doubles each turn.
    const std::string first_turn = "n=1 x=6 d=3 s=a\n";
    const std::string both_turns = first_turn + "n=2 x=18 d=6 s=a\nend\n";
    const std::string refusal = "Invalid jump buffer in __longjmp\n";
    struct jump_case_t {
        const char* jump;  // the statements that end main's second turn or jump
        int status;
        std::string output;
        std::string errors;
    };
    const jump_case_t cases[] = {
        {"if (n == 1) { __longjmp(jb, 1); }", 0, both_turns, ""},
        {"if (n == 1) { jb[0] = 0; __longjmp(saved, 1); }", 0, both_turns, ""},
        {"if (n == 1) { jb[0] += 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[0] -= 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[0] = 144; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[1] += 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[1] = 0; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[2] += 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[3] += 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[4] += 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[5] += 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        {"if (n == 1) { jb[6] += 1; __longjmp(jb, 1); }", runner_run_failed, first_turn, refusal},
        // In the second turn jb holds what work's __setjmp wrote, and work
        // has returned.
        {"if (n < 3) { __longjmp(jb, 1); }", runner_run_failed, both_turns.substr(0, both_turns.size() - 4), refusal},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/jump.c";
    for (const jump_case_t& c : cases) {
        SCOPED_TRACE(c.jump);
        ASSERT_TRUE(write_text(file, program_head + "  " + c.jump + "\n" + program_tail));
        process_result_t result = run_with_runner(file, {});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// Frames that each set a buffer: a jump from the deepest to any one of them
// resumes there (past the point where old records are weeded out), and once
// that frame has returned, its buffer and those of the frames above it are
// refused.
TEST(ScriptRunnerTool, LongJumpsReachAnyLiveFrameOfARecursion) {
    const struct {
        int target;
        int then;  // a second jump after the first came back, or -1
        int status;
        const char* output;
        const char* errors;
    } cases[] = {
        {4, -1, 0, "104\n", ""},
        {0, -1, 0, "100\n", ""},
        {99, -1, 0, "199\n", ""},
        {40, 60, runner_run_failed, "140\n", "Invalid jump buffer in __longjmp\n"},
        {40, 40, runner_run_failed, "140\n", "Invalid jump buffer in __longjmp\n"},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/deep.c";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // (turns bounds the program should a jump resume in a frame that
        // returned and come back here.)
        std::string text = "int jb[100][7]; int turns;\n"
                           "int down(int n) { if (__setjmp(jb[n]) != 0) return 100 + n;"
                           " if (n == 99) __longjmp(jb[" +
                           std::to_string(c.target) +
                           "], 1); return down(n + 1); }\n"
                           "int main(void) { int r = down(0); printf(\"%d\\n\", r);" +
                           (c.then >= 0 ? " if (++turns < 3) __longjmp(jb[" + std::to_string(c.then) + "], 1);" : std::string()) +
                           " return 0; }\n";
        ASSERT_TRUE(write_text(file, text));
        process_result_t result = run_with_runner(file, {});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errors, c.errors);
    }
}

// The logical operators of `#if` forgive a division by zero only where the
// other operand decides the result: a division by zero that decides it, and
// every other error of either operand, fail the text as before.
TEST(ScriptRunnerTool, IfConditionsKeepTheirErrorsWhereTheyDecide) {
    struct if_case_t {
        const char* text;
        const char* message;
    };
    const if_case_t cases[] = {
        {"#if 1 && (1/0)\nint bad;\n#endif\nint main(void) { return 0; }\n", "Error: line 1: Division by zero in #if"},
        {"#if 0 || !(5%0)\nint bad;\n#endif\nint main(void) { return 0; }\n", "Error: line 1: Modulo by zero in #if"},
        {"#if (2/0) + 1 || 0\nint bad;\n#endif\nint main(void) { return 0; }\n", "Error: line 1: Division by zero in #if"},
        {"#if 0 && (1 +)\nint bad;\n#endif\nint main(void) { return 0; }\n", "Illegal constant expression"},
        {"#if 1 || (1 << ++2)\nint bad;\n#endif\nint main(void) { return 0; }\n", "++ not allowed in operand of #if"},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/condition.c";
    for (const if_case_t& c : cases) {
        ASSERT_TRUE(write_text(file, c.text));
        process_result_t result = run_with_runner(file, {});
        EXPECT_EQ(result.status, runner_compile_failed) << c.text << result.errors;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << c.text << result.errors;
    }
}

// Random whole programs over unsigned values (whose arithmetic C defines for
// every value): a table walked by index, guarded division, shifts, nested
// conditions and loops, each function's result printed by main, which also
// gives the exit status. Expressions are made of variables only: the
// dialect refuses constant expressions that overflow, which C wraps. Every
// random choice is its own statement, so that the program does not depend on
// the order in which a compiler evaluates operands.
class random_program_t {
public:
    explicit random_program_t(unsigned seed) : random_(seed) {}

    std::string text(int functions) {
        std::string out = "unsigned table[16];\n";
        for (int f = 0; f < functions; ++f)
            out += function(f);
        out += "int main(void) {\n    unsigned total = 0; unsigned r;\n";
        for (int f = 0; f < functions; ++f) {
            std::string a = number();
            std::string b = number();
            out += "    r = f" + std::to_string(f) + "(" + a + ", " + b + ");\n    printf(\"%u\\n\", r);\n"
                   "    total = total ^ r;\n";
        }
        return out + "    return (int)(total & 127u);\n}\n";
    }

private:
    std::string function(int f) {
        std::string c = number();
        std::string rounds = std::to_string(pick(6) + 1);
        std::string stored = expression(3);
        std::string tested = expression(2);
        std::string limit = number();
        std::string mixed = expression(2);
        std::string result = expression(3);
        return "unsigned f" + std::to_string(f) + "(unsigned a, unsigned b) {\n"
               "    unsigned c = " + c + "; unsigned i = 0;\n"
               "    while (i < " + rounds + "u) {\n"
               "        table[(a + i) & 15u] = " + stored + ";\n"
               "        if (" + tested + " > " + limit + ") c = c ^ " + mixed + ";\n"
               "        else a = a + table[(b ^ i) & 15u];\n"
               "        i = i + 1u;\n"
               "    }\n"
               "    return " + result + ";\n}\n";
    }
    int pick(int n) { return int(random_() % unsigned(n)); }
    std::string number() { return std::to_string(random_() % 100000u) + "u"; }
    std::string operand() {
        switch (pick(4)) {
        case 0: return "a";
        case 1: return "b";
        case 2: return "c";
        default: return "table[" + std::to_string(pick(16)) + "]";
        }
    }
    std::string expression(int depth) {
        if (depth == 0 || pick(4) == 0)
            return operand();
        std::string l = expression(depth - 1);
        std::string r = expression(depth - 1);
        std::string count = std::to_string(pick(31));
        switch (pick(9)) {
        case 0: return "(" + l + " + " + r + ")";
        case 1: return "(" + l + " - " + r + ")";
        case 2: return "(" + l + " * " + r + ")";
        case 3: return "(" + l + " / (" + r + " | 1u))";
        case 4: return "(" + l + " % (" + r + " | 1u))";
        case 5: return "(" + l + " << " + count + ")";
        case 6: return "(" + l + " >> " + count + ")";
        case 7: return "(" + l + (pick(2) ? " & " : " | ") + r + ")";
        default: return "(" + l + " < " + r + " ? " + r + " : " + l + ")";
        }
    }
    std::mt19937 random_;
};

TEST(ScriptRunnerTool, RandomProgramsPrintAndExitAsTheHostCompilerBuildsThem) {
    if (system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no host C compiler";
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/random.c";
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::string text = random_program_t(seed).text(8);
        ASSERT_TRUE(write_text(file, text));
        process_result_t expected = run_with_host_compiler(dir, text, {});
        ASSERT_GE(expected.status, 0) << text << expected.errors;
        ASSERT_EQ(std::count(expected.output.begin(), expected.output.end(), '\n'), 8) << expected.output;
        process_result_t actual = run_with_runner(file, {});
        EXPECT_EQ(actual.output, expected.output) << text << actual.errors;
        EXPECT_EQ(actual.status, expected.status) << text << actual.errors;
    }
}

// What the library refuses is refused in the program the user runs: the
// copy that does not fit leaves the target as it was, the program goes on,
// and the message is on the standard error stream.
TEST(ScriptRunnerTool, LibraryRefusalsLeaveTheProgramRunning) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/refusal.c";
    ASSERT_TRUE(write_text(file,
                           "int main(void) {\n"
                           "    char b[256]; char s[301]; int i;\n"
                           "    for (i = 0; i < 300; i++) s[i] = 'x';\n"
                           "    s[300] = 0;\n"
                           "    strcpy(b, \"keep\");\n"
                           "    strcpy(b, s);\n"
                           "    printf(\"%s %d\\n\", b, (int)strlen(b));\n"
                           "    printf(\"%5.1f|%-4d|%03d\\n\", 3.14159, 7, 5);\n"
                           "    return 6;\n"
                           "}\n"));
    process_result_t result = run_with_runner(file, {});
    EXPECT_EQ(result.output, "keep 4\n  3.1|7   |005\n");
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.errors.find("Access beyond array"), std::string::npos) << result.errors;
}

// fread and fwrite whose size times count passes 2^63 (as a signed 64-bit
// number it is negative) move nothing: each call is reported, the file and
// the block beside the buffer stay as they were, and the program goes on to
// its end.
TEST(ScriptRunnerTool, FreadAndFwritePastTwoToTheSixtyThreeMoveNothing) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string file = dir.path() + "/products.c";
    ASSERT_TRUE(write_text(file,
                           "int main(void) {\n"
                           "    char *block = malloc(64); char *beside = malloc(4096);\n"
                           "    FILE *f = fopen(\"products.bin\", \"w+\");\n"
                           "    int i, changed = 0, moved[4];\n"
                           "    memset(block, 'b', 64); memset(beside, 'g', 4096);\n"
                           "    for (i = 0; i < 300; i++) fputc('f', f);\n"
                           "    moved[0] = fwrite(block, -1, -1, f);\n"
                           "    moved[1] = fwrite(block, 3037000500u, 3037000500u, f);\n"
                           "    fseek(f, 0, SEEK_SET);\n"
                           "    moved[2] = fread(block, -1, -1, f);\n"
                           "    moved[3] = fread(block, 3037000500u, 3037000500u, f);\n"
                           "    for (i = 0; i < 64; i++) changed += block[i] != 'b';\n"
                           "    for (i = 0; i < 4096; i++) changed += beside[i] != 'g';\n"
                           "    fseek(f, 0, SEEK_END);\n"
                           "    printf(\"%d %d %d %d %d %d\\n\", moved[0], moved[1], moved[2], moved[3], changed,\n"
                           "           (int)ftell(f));\n"
                           "    fclose(f);\n"
                           "    return 5;\n"
                           "}\n"));
    process_result_t result =
        run_process({"/bin/sh", "-c", "cd '" + dir.path() + "' && exec '" TVK_SCRIPT_RUNNER "' products.c"});
    EXPECT_EQ("0 0 0 0 0 300\n", result.output) << result.errors;
    EXPECT_EQ(5, result.status) << result.errors;
    size_t reports = 0;
    for (size_t at = result.errors.find("Access beyond array"); at != std::string::npos;
         at = result.errors.find("Access beyond array", at + 1))
        reports++;
    EXPECT_EQ(4u, reports) << result.errors;
}

TEST(ScriptRunnerTool, UnreadableFileOrNoFileGivesTwo) {
    EXPECT_EQ(run_process({TVK_SCRIPT_RUNNER}).status, runner_compile_failed);
    process_result_t missing = run_process({TVK_SCRIPT_RUNNER, "/nonexistent/dir/file.c"});
    EXPECT_EQ(missing.status, runner_compile_failed);
    EXPECT_NE(missing.errors.find("cannot read"), std::string::npos) << missing.errors;
}

// Whatever the path names, the file is read whole before anything runs: a
// folder (even one named like a C file), a file it may not read, one whose
// reading fails or none at all is refused with the reason and exit code 2;
// a named pipe is read once its writer comes, to its end.
TEST(ScriptRunnerTool, AFileThatCannotBeReadIsRefusedWithTheReason) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string folder = dir.path() + "/d.c";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string locked = dir.path() + "/locked.c";
    ASSERT_TRUE(write_text(locked, "int main(void) { return 0; }\n"));
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    const std::string pipe = dir.path() + "/pipe.c";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string program = "int main(void) { printf(\"piped\\n\"); return 6; }\n";
    struct unreadable_case_t {
        const char* what;
        std::string path;
        int status;
        std::string errors;  // all of the standard error stream
        std::string output;
        bool piped;  // the program is written into the pipe
    };
    const std::string runner = TVK_SCRIPT_RUNNER;
    const unreadable_case_t cases[] = {
        {"a folder", folder, runner_compile_failed, runner + ": cannot read " + folder + ": " + strerror(EISDIR) + "\n", "",
         false},
        {"no read permission", locked, runner_compile_failed, runner + ": cannot read " + locked + ": " + strerror(EACCES) + "\n",
         "", false},
        // The runner's own memory at address 0, which no process maps: the
        // open works and the reading fails, also for root.
        {"a file whose reading fails", "/proc/self/mem", runner_compile_failed,
         runner + ": cannot read /proc/self/mem: " + strerror(EIO) + "\n", "", false},
        {"no such file", dir.path() + "/absent.c", runner_compile_failed,
         runner + ": cannot read " + dir.path() + "/absent.c: " + strerror(ENOENT) + "\n", "", false},
        {"a named pipe", pipe, 6, "", "piped\n", true},
    };
    for (const unreadable_case_t& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path == locked && geteuid() == 0) {
            printf("row \"%s\" skipped: root reads a file whatever its permissions\n", c.what);
            continue;
        }
        std::thread writer;
        if (c.piped) {
            writer = std::thread([&pipe, &program] {
                int fd = open(pipe.c_str(), O_WRONLY);  // waits for a reader
                if (fd < 0)
                    return;
                (void)!write(fd, program.data(), program.size());
                close(fd);
            });
        }
        process_result_t result = run_with_runner(c.path, {});
        if (writer.joinable()) {
            // A runner that never opened the pipe leaves the writer waiting
            // for a reader: this one releases it.
            int release = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            writer.join();
            if (release >= 0)
                close(release);
        }
        EXPECT_EQ(result.status, c.status) << result.errors;
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.output, c.output);
    }
}

// An ordinary C file includes the standard headers of the library the
// interpreter offers; the tool supplies them (in angle brackets or quotes).
TEST(ScriptRunnerTool, StandardHeadersOfTheLibraryCanBeIncluded) {
    TempDir dir;
    std::string file = dir.path() + "/ordinary.c";
    write_text(file,
               "#include <stdio.h>\n#include <stdlib.h>\n#include \"string.h\"\n#include <math.h>\n"
               "int main(void) { printf(\"%d %d %d\\n\", (int)strlen(\"four\"), atoi(\"12\"), (int)sqrt(49.0));"
               " return 5; }\n");
    process_result_t result = run_with_runner(file, {});
    EXPECT_EQ(result.output, "4 12 7\n") << result.errors;
    EXPECT_EQ(result.status, 5) << result.errors;
    // A header the library does not cover is still refused.
    std::string other = dir.path() + "/other.c";
    write_text(other, "#include <time.h>\nint main(void) { return 0; }\n");
    process_result_t refused = run_with_runner(other, {});
    EXPECT_EQ(refused.status, runner_compile_failed);
    EXPECT_NE(refused.errors.find("time.h"), std::string::npos) << refused.errors;
}

TEST(ScriptRunnerTool, HelpGivesTheUsageLineAndUnknownOptionsAreRefused) {
    for (const char* help : {"--help", "-h"}) {
        process_result_t result = run_process({TVK_SCRIPT_RUNNER, help});
        EXPECT_EQ(result.status, 0) << help;
        EXPECT_NE(result.output.find("usage: "), std::string::npos) << help << ": " << result.output;
        EXPECT_NE(result.output.find("FILE.c"), std::string::npos) << help;
    }
    process_result_t unknown = run_process({TVK_SCRIPT_RUNNER, "--verbose", "file.c"});
    EXPECT_EQ(unknown.status, runner_compile_failed);
    EXPECT_NE(unknown.errors.find("unknown option --verbose"), std::string::npos) << unknown.errors;
    EXPECT_NE(unknown.errors.find("usage: "), std::string::npos) << unknown.errors;
}

// In-process runs, as the fuzz target and the benchmarks make them.
std::string& captured_output() {
    static std::string text;
    return text;
}
// Output and messages are capped: a program that loops printing must not
// take all the memory there is.
const size_t capture_limit = 1 << 16;
int capture_output(void*, char c) {
    if (captured_output().size() >= capture_limit)
        return 0;
    captured_output() += c;
    return 1;
}
std::string& captured_messages() {
    static std::string text;
    return text;
}
void capture_message(const char* text) {
    if (captured_messages().size() < capture_limit)
        captured_messages() += text;
}

class ScriptRunnerInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        set_message_callback(capture_message);
        ASSERT_TRUE(ScriptRunner::Prepare()) << captured_messages();
        ScriptRunner::SetOutput(format_sink_t{capture_output, nullptr});
        captured_output().clear();
        captured_messages().clear();
    }
    void TearDown() override {
        ScriptRunner::SetOutput(format_sink_t{nullptr, nullptr});
        set_message_callback(nullptr);
    }
    runner_outcome_t run(const char* text, std::vector<const char*> arguments = {"prog"}) {
        captured_output().clear();
        return ScriptRunner::RunProgram(text, "inprocess.c", int(arguments.size()), arguments.data());
    }
};

TEST_F(ScriptRunnerInProcess, ProgramsRunOneAfterAnotherOnceForgotten) {
    const char* program = "int counter = 5;\nint bump(int by) { counter += by; return counter; }\n"
                          "int main(int argc, char **argv) { printf(\"%s %d\", argv[1], bump(argc)); return counter; }\n";
    for (int round = 0; round < 3; ++round) {
        runner_outcome_t outcome = run(program, {"prog", "x"});
        EXPECT_TRUE(outcome.compiled) << captured_messages();
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exit_code, 7);  // a fresh counter every time: 5 + argc
        EXPECT_EQ(captured_output(), "x 7");
        ScriptRunner::Forget("inprocess.c");
    }
    EXPECT_EQ(captured_messages(), "");
}

// Every declared name (identifiers the lexer met and nobody declared are
// bookkeeping, not definitions), with its namespace and level.
std::vector<std::string> declared_symbols() {
    std::vector<std::string> names;
    for (int i = 0; i < symbol_bucket_count; ++i)
        for (symbol_t* s = symbol_bucket(i); s; s = s->next)
            if (type_code(s->type) != type_code_undeclared)
                names.push_back(std::string(s->name) + "/" + std::to_string(s->name_space) + "/" +
                                std::to_string(s->level));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ScriptRunnerInProcess, FailedProgramLeavesNothingBehind) {
    run("int warm(void) { return 1; }\nint main(void) { return warm(); }\n");
    ScriptRunner::Forget("inprocess.c");
    release_vm_stacks();
    std::vector<std::string> symbols = declared_symbols();
    uint32_t strings = strings_count();
    uint64_t script_bytes = script_memory().bytes_in_use();
    // "name" and "size" are parameter names of the library's prototypes:
    // identifiers the lexer has already met.
    // Arguments no run has had: the runner's text that holds them is
    // taken back too.
    runner_outcome_t outcome = run("char *name = \"kept?\";\nint size(void) { return 42; }\n"
                                   "int f(int a) { return a * 2; }\nint main(void) { return f(undeclared); }\n",
                                   {"prog", "never-seen-before"});
    EXPECT_FALSE(outcome.compiled);
    EXPECT_EQ(outcome.exit_code, runner_compile_failed);
    EXPECT_NE(captured_messages().find("Undeclared identifier undeclared"), std::string::npos);
    ScriptRunner::Forget("inprocess.c");
    release_vm_stacks();
    EXPECT_EQ(declared_symbols(), symbols);
    EXPECT_EQ(strings_count(), strings);
    EXPECT_EQ(script_memory().bytes_in_use(), script_bytes);
    // Nothing the failed program defined can be reached by the next one.
    const char* const users[] = {"int main(void) { return size(); }\n", "int main(void) { return name == 0; }\n",
                                 "int main(void) { return f(1); }\n"};
    for (const char* user : users) {
        captured_messages().clear();
        outcome = run(user);
        EXPECT_FALSE(outcome.compiled) << user;
        EXPECT_NE(captured_messages().find("Undeclared identifier"), std::string::npos) << user << captured_messages();
        ScriptRunner::Forget("inprocess.c");
    }
}

// A program whose compilation runs out of memory at any one allocation fails
// and leaves nothing behind; an untagged structure whose hidden tag cannot be
// made is among them (the names it declares borrowed a structure nobody
// owned).
TEST_F(ScriptRunnerInProcess, EveryFailedAllocationOfAProgramIsRolledBack) {
    const char* program = "struct { int x; char name[8]; } items[3];\n"
                          "char *title = \"items\";\n"
                          "int total(int n) { int i; int s = 0; for (i = 0; i < n; i++) s += items[i].x; return s; }\n"
                          "int main(void) { items[1].x = 4; items[2].x = 5; printf(\"%s %d\", title, total(3)); return 0; }\n";
    run(program);
    ScriptRunner::Forget("inprocess.c");
    release_vm_stacks();
    // Identifiers earlier texts only mentioned are taken over by the program
    // that declares them and go with its roll-back: none may be left to
    // blur the count of blocks.
    std::vector<symbol_t*> stray;
    for (int i = 0; i < symbol_bucket_count; ++i)
        for (symbol_t* s = symbol_bucket(i); s; s = s->next)
            if (type_code(s->type) == type_code_undeclared)
                stray.push_back(s);
    for (symbol_t* s : stray)
        delete_symbol(s);
    std::vector<std::string> symbols = declared_symbols();
    uint32_t strings = strings_count();
    // Two sweeps: lists that grow on first use and are kept (the released
    // global cells among them) have grown in the first, so the count of
    // blocks is checked in the second.
    int failures = 0;
    for (int sweep = 0; sweep < 2; ++sweep) {
        uint32_t blocks = tracked_live_blocks();
        for (uint32_t countdown = 1; countdown < 5000; ++countdown) {
            captured_messages().clear();
            uint32_t requests = tracked_request_count();
            set_tracked_failure_countdown(countdown);
            runner_outcome_t outcome = run(program);
            set_tracked_failure_countdown(0);
            bool reached = tracked_request_count() - requests >= countdown;
            ScriptRunner::Forget("inprocess.c");
            strings_pop_to(strings);
            release_vm_stacks();
            if (!outcome.compiled) {
                ++failures;
                EXPECT_EQ(declared_symbols(), symbols) << "allocation " << countdown;
                if (sweep == 1) {
                    EXPECT_EQ(tracked_live_blocks(), blocks) << "allocation " << countdown;
                }
            }
            if (!reached)
                break;  // the whole program ran without meeting the failure
        }
    }
    EXPECT_GT(failures, 10);
    clear_script_failed();
    clear_script_recovering();
}

// A name the prelude's prototypes mention ("n") is an identifier the lexer
// already knows; when a later global shares its hash bucket, a block that
// declares the name must still take it away at its end (it stayed behind
// the global and outlived the block, with a type its block had freed).
TEST_F(ScriptRunnerInProcess, ABlockTakesItsNamesAwayWhateverShareTheirBucket) {
    std::string collider;
    for (int i = 0; collider.empty() && i < 100000; ++i) {
        std::string name = "g" + std::to_string(i);
        if (hash_name(name.c_str()) == hash_name("n"))
            collider = name;
    }
    ASSERT_FALSE(collider.empty());
    std::string program = "int " + collider + " = 3;\n"
                          "int main(void) { { struct item { int x; } *n; n = 0; } return n == 0; }\n";
    runner_outcome_t outcome = run(program.c_str());
    EXPECT_FALSE(outcome.compiled);
    EXPECT_NE(captured_messages().find("Undeclared identifier n"), std::string::npos) << captured_messages();
    ScriptRunner::Forget("inprocess.c");
    clear_script_failed();
    clear_script_recovering();
}

TEST_F(ScriptRunnerInProcess, NothingIsPrintedAfterExit) {
    runner_outcome_t outcome = run("int main(void) { printf(\"a\"); exit(9); printf(\"b\"); puts(\"c\"); putchar('d'); return 1; }\n");
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_code, 9);
    EXPECT_EQ(ScriptRunner::ExitStatus(), 9);
    EXPECT_EQ(captured_output(), "a");
    ScriptRunner::Forget("inprocess.c");
    // The stop request that exit made does not reach the next program.
    outcome = run("int main(void) { int i; int s = 0; for (i = 0; i < 10; i++) s += i; printf(\"%d\", s); return 0; }\n");
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(captured_output(), "45");
    ScriptRunner::Forget("inprocess.c");
}

}  // namespace
