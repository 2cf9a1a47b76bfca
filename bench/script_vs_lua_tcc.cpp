// Compiled scripts against Lua 5.4 and tcc in the same run: the same
// algorithm written three times (script C, Lua, C for `tcc -run`), each
// printing a result that must agree, so that every engine does the same work.
//
// Method. The script side runs in this process on the script runner's
// environment: the workload's functions are compiled once, then each
// iteration compiles and runs a one-line call of work(), timed in this
// thread's CPU time. Lua and tcc run as subprocesses that time their own
// work() call in process CPU time (os.clock(); clock_gettime with
// CLOCK_PROCESS_CPUTIME_ID) and print it, so start-up, parsing and tcc's
// compilation are left out. Compile time: the script compiles a generated
// 5,000-line text in this process (thread CPU time); tcc compiles the same
// text with `tcc -c`, timed as the CPU time of the child process minus that
// of compiling an empty file. CPU time keeps the ratios steady on a loaded
// machine. A reference that is not installed is skipped with a message
// (scripts/install-deps.sh installs lua5.4 and tcc).
//
// Start-up: the script runner's whole process on a one-line program against
// lua5.4's on a one-line chunk, both in the child's CPU time (the engine's
// own set-up is bench_script_engine_init's `init_ms`).
//
// After the run a table gives every ratio (medians of the runs) next to its
// goal: the script at most 1.0x Lua's time on fib, the integer loop, n-body,
// the array walk, the sieve, the matrix multiply and the particles, a
// builtin call under 50 ns, compiling at most 3x tcc's time (2x on the text
// of game functions). A result that differs between the engines is shown as
// DIFFER in the table.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/vm.h"
#include "tests/runner/ScriptRunner.h"

using namespace interp;

namespace {

// One benchmark program written three ways. The script and tcc compile the same C text, and Lua
// gets a hand-written twin. All three must print the same result string so that the table can
// check they did the same work.
struct workload_t {
    const char* name;
    const char* c_text;    // defines work(); the script and tcc both compile it
    // Its format decides the main() that BM_Tcc writes. A text containing "%.6f" gets a double
    // result, and any other gets an int. The tcc output then has the same form as the script's.
    const char* c_print;   // printf of work()'s result
    const char* lua_text;  // defines work()
    // A Lua expression that reads the local `r`, which the wrapper in BM_Lua assigns from work().
    // It must format `r` exactly as c_print does, or the results are reported as DIFFER.
    const char* lua_print; // string.format of work()'s result, given `r`
};

// The two versions keep the same numeric behaviour. Lua's fixed loops run the same number of
// passes as C's (pass = 1, 100 against 0..99). Particles use `//` to match C's integer `i / 100`.
// The churn reads `[1]` of a one-element table where C reads `[0]`. The sieve's outer loop is a
// while loop because its bound is `i * i`. Only the count from the last of the 12 repetitions is
// returned.
const workload_t workloads[] = {
    {"fib27",
     "int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
     "int work(void) { return fib(27); }\n",
     "printf(\"%d\\n\", work());",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "function work() return fib(27) end\n",
     "string.format('%d', r)"},
    {"int_loop_1e7",
     "int work(void) { int i; int s = 0; for (i = 0; i < 10000000; i++) s = (s + (i & 255)) & 1048575; return s; }\n",
     "printf(\"%d\\n\", work());",
     "function work() local s = 0 for i = 0, 9999999 do s = (s + (i & 255)) & 1048575 end return s end\n",
     "string.format('%d', r)"},
    {"nbody_double",
     "double x[5]; double y[5]; double z[5]; double vx[5]; double vy[5]; double vz[5]; double mass[5];\n"
     "void setup(void) { int i; for (i = 0; i < 5; i++) { x[i] = i * 1.5; y[i] = i * 0.5 - 1.0; z[i] = 0.25 * i * i;\n"
     "  vx[i] = 0.01 * i; vy[i] = -0.02 * i; vz[i] = 0.005; mass[i] = 1.0 + i; } }\n"
     "void advance(double dt) {\n"
     "  int i; int j; double dx; double dy; double dz; double d2; double mag;\n"
     "  for (i = 0; i < 5; i++) for (j = i + 1; j < 5; j++) {\n"
     "    dx = x[i] - x[j]; dy = y[i] - y[j]; dz = z[i] - z[j];\n"
     "    d2 = dx * dx + dy * dy + dz * dz + 0.01;\n"
     "    mag = dt / (d2 * sqrt(d2));\n"
     "    vx[i] = vx[i] - dx * mass[j] * mag; vy[i] = vy[i] - dy * mass[j] * mag; vz[i] = vz[i] - dz * mass[j] * mag;\n"
     "    vx[j] = vx[j] + dx * mass[i] * mag; vy[j] = vy[j] + dy * mass[i] * mag; vz[j] = vz[j] + dz * mass[i] * mag;\n"
     "  }\n"
     "  for (i = 0; i < 5; i++) { x[i] = x[i] + dt * vx[i]; y[i] = y[i] + dt * vy[i]; z[i] = z[i] + dt * vz[i]; }\n"
     "}\n"
     "double work(void) { int s; setup(); for (s = 0; s < 20000; s++) advance(0.01); return x[0] + y[1] + z[2]; }\n",
     "printf(\"%.6f\\n\", work());",
     "local x, y, z, vx, vy, vz, mass = {}, {}, {}, {}, {}, {}, {}\n"
     "local sqrt = math.sqrt\n"
     "local function setup() for i = 0, 4 do x[i] = i * 1.5; y[i] = i * 0.5 - 1.0; z[i] = 0.25 * i * i\n"
     "  vx[i] = 0.01 * i; vy[i] = -0.02 * i; vz[i] = 0.005; mass[i] = 1.0 + i end end\n"
     "local function advance(dt)\n"
     "  for i = 0, 4 do for j = i + 1, 4 do\n"
     "    local dx = x[i] - x[j]; local dy = y[i] - y[j]; local dz = z[i] - z[j]\n"
     "    local d2 = dx * dx + dy * dy + dz * dz + 0.01\n"
     "    local mag = dt / (d2 * sqrt(d2))\n"
     "    vx[i] = vx[i] - dx * mass[j] * mag; vy[i] = vy[i] - dy * mass[j] * mag; vz[i] = vz[i] - dz * mass[j] * mag\n"
     "    vx[j] = vx[j] + dx * mass[i] * mag; vy[j] = vy[j] + dy * mass[i] * mag; vz[j] = vz[j] + dz * mass[i] * mag\n"
     "  end end\n"
     "  for i = 0, 4 do x[i] = x[i] + dt * vx[i]; y[i] = y[i] + dt * vy[i]; z[i] = z[i] + dt * vz[i] end\n"
     "end\n"
     "function work() setup() for s = 1, 20000 do advance(0.01) end return x[0] + y[1] + z[2] end\n",
     "string.format('%.6f', r)"},
    {"array_walk",
     "int data[10000];\n"
     "int work(void) { int pass; int i; int total = 0;\n"
     "  for (i = 0; i < 10000; i++) data[i] = i & 255;\n"
     "  for (pass = 0; pass < 100; pass++) for (i = 0; i < 10000; i++) total = (total + data[i]) & 1048575;\n"
     "  return total; }\n",
     "printf(\"%d\\n\", work());",
     "local data = {}\n"
     "function work() local total = 0\n"
     "  for i = 0, 9999 do data[i] = i & 255 end\n"
     "  for pass = 1, 100 do for i = 0, 9999 do total = (total + data[i]) & 1048575 end end\n"
     "  return total end\n",
     "string.format('%d', r)"},
    {"string_functions",
     "int work(void) { char buf[64]; char acc[64]; int i; int total = 0;\n"
     "  for (i = 0; i < 100000; i++) {\n"
     "    sprintf(buf, \"item%d\", i); strcpy(acc, \"key-\"); strcat(acc, buf);\n"
     "    total = total + strlen(acc);\n"
     "    if (strcmp(acc, \"key-item5000\") == 0) total = total + 1000;\n"
     "  }\n"
     "  return total; }\n",
     "printf(\"%d\\n\", work());",
     "function work() local total = 0\n"
     "  for i = 0, 99999 do\n"
     "    local buf = string.format('item%d', i); local acc = 'key-' .. buf\n"
     "    total = total + #acc\n"
     "    if acc == 'key-item5000' then total = total + 1000 end\n"
     "  end\n"
     "  return total end\n",
     "string.format('%d', r)"},
    {"malloc_free_churn",
     "int work(void) { char *ring[64]; int i; int slot; int total = 0;\n"
     "  for (i = 0; i < 64; i++) ring[i] = 0;\n"
     "  for (i = 0; i < 200000; i++) {\n"
     "    slot = i & 63;\n"
     "    if (ring[slot]) { total = total + ring[slot][0]; free(ring[slot]); }\n"
     "    ring[slot] = malloc((i & 63) + 8);\n"
     "    ring[slot][0] = i & 7;\n"
     "  }\n"
     "  for (i = 0; i < 64; i++) free(ring[i]);\n"
     "  return total; }\n",
     "printf(\"%d\\n\", work());",
     // Lua has no malloc: a fresh table per block, collected by its GC.
     "function work() local ring = {} local total = 0\n"
     "  for i = 0, 199999 do\n"
     "    local slot = i & 63\n"
     "    if ring[slot] then total = total + ring[slot][1] end\n"
     "    ring[slot] = { i & 7 }\n"
     "  end\n"
     "  return total end\n",
     "string.format('%d', r)"},
    {"sieve_1e6_x12",
     "char sieve_flags[1000001];\n"
     "int work(void) { int rep; int i; int j; int count = 0;\n"
     "  for (rep = 0; rep < 12; rep++) {\n"
     "    count = 0;\n"
     "    for (i = 0; i <= 1000000; i++) sieve_flags[i] = 1;\n"
     "    for (i = 2; i * i <= 1000000; i++) if (sieve_flags[i]) for (j = i * i; j <= 1000000; j += i) sieve_flags[j] = 0;\n"
     "    for (i = 2; i <= 1000000; i++) if (sieve_flags[i]) count++;\n"
     "  }\n"
     "  return count; }\n",
     "printf(\"%d\\n\", work());",
     "function work() local flags = {} local count = 0\n"
     "  for rep = 1, 12 do\n"
     "    count = 0\n"
     "    for i = 0, 1000000 do flags[i] = true end\n"
     "    local i = 2\n"
     "    while i * i <= 1000000 do\n"
     "      if flags[i] then for j = i * i, 1000000, i do flags[j] = false end end\n"
     "      i = i + 1\n"
     "    end\n"
     "    for k = 2, 1000000 do if flags[k] then count = count + 1 end end\n"
     "  end\n"
     "  return count end\n",
     "string.format('%d', r)"},
    // Entries are multiples of 1/8 and every sum stays far below 2^50, so
    // both engines compute the checksum exactly.
    {"matmul_120_x10",
     "double ma[120][120]; double mb[120][120]; double mc[120][120];\n"
     "double work(void) { int rep; int i; int j; int k; double s; double total = 0.0;\n"
     "  for (i = 0; i < 120; i++) for (j = 0; j < 120; j++) { ma[i][j] = (i + j) % 7 * 0.5; mb[i][j] = (i + 2 * j) % 5 * 0.25; }\n"
     "  for (rep = 0; rep < 10; rep++) {\n"
     "    for (i = 0; i < 120; i++) for (j = 0; j < 120; j++) {\n"
     "      s = 0.0; for (k = 0; k < 120; k++) s = s + ma[i][k] * mb[k][j]; mc[i][j] = s; }\n"
     "    ma[rep][rep] = ma[rep][rep] + 1.0;\n"
     "  }\n"
     "  for (i = 0; i < 120; i++) for (j = 0; j < 120; j++) total = total + mc[i][j] * (1 + (i + j) % 3);\n"
     "  return total; }\n",
     "printf(\"%.6f\\n\", work());",
     "local ma, mb, mc = {}, {}, {}\n"
     "function work() local total = 0.0\n"
     "  for i = 0, 119 do ma[i] = {}; mb[i] = {}; mc[i] = {}\n"
     "    for j = 0, 119 do ma[i][j] = (i + j) % 7 * 0.5; mb[i][j] = (i + 2 * j) % 5 * 0.25 end end\n"
     "  for rep = 0, 9 do\n"
     "    for i = 0, 119 do local ai = ma[i]; local ci = mc[i]; for j = 0, 119 do\n"
     "      local s = 0.0; for k = 0, 119 do s = s + ai[k] * mb[k][j] end; ci[j] = s end end\n"
     "    ma[rep][rep] = ma[rep][rep] + 1.0\n"
     "  end\n"
     "  for i = 0, 119 do for j = 0, 119 do total = total + mc[i][j] * (1 + (i + j) % 3) end end\n"
     "  return total end\n",
     "string.format('%.6f', r)"},
    {"particles_2000x2500",
     "struct particle { double x; double y; double vx; double vy; };\n"
     "struct particle parts[2000];\n"
     "double work(void) { int i; int f; double sum = 0.0; struct particle *p;\n"
     "  for (i = 0; i < 2000; i++) { p = &parts[i]; p->x = (i % 100) * 3.0; p->y = (i / 100) * 15.0;\n"
     "    p->vx = (i % 7) - 3.0; p->vy = (i % 11) * 0.5 - 2.5; }\n"
     "  for (f = 0; f < 2500; f++)\n"
     "    for (i = 0; i < 2000; i++) {\n"
     "      p = &parts[i];\n"
     "      p->vy = p->vy + 0.25;\n"
     "      p->x = p->x + p->vx; p->y = p->y + p->vy;\n"
     "      if (p->x < 0.0) { p->x = -p->x; p->vx = -p->vx; }\n"
     "      if (p->x > 300.0) { p->x = 600.0 - p->x; p->vx = -p->vx; }\n"
     "      if (p->y > 300.0) { p->y = 600.0 - p->y; p->vy = -p->vy * 0.75; }\n"
     "    }\n"
     "  for (i = 0; i < 2000; i++) sum = sum + parts[i].x + parts[i].y;\n"
     "  return sum; }\n",
     "printf(\"%.6f\\n\", work());",
     "local parts = {}\n"
     "function work() local sum = 0.0\n"
     "  for i = 0, 1999 do parts[i] = { x = (i % 100) * 3.0, y = (i // 100) * 15.0,\n"
     "    vx = (i % 7) - 3.0, vy = (i % 11) * 0.5 - 2.5 } end\n"
     "  for f = 0, 2499 do\n"
     "    for i = 0, 1999 do\n"
     "      local p = parts[i]\n"
     "      p.vy = p.vy + 0.25\n"
     "      p.x = p.x + p.vx; p.y = p.y + p.vy\n"
     "      if p.x < 0.0 then p.x = -p.x; p.vx = -p.vx end\n"
     "      if p.x > 300.0 then p.x = 600.0 - p.x; p.vx = -p.vx end\n"
     "      if p.y > 300.0 then p.y = 600.0 - p.y; p.vy = -p.vy * 0.75 end\n"
     "    end\n"
     "  end\n"
     "  for i = 0, 1999 do sum = sum + parts[i].x + parts[i].y end\n"
     "  return sum end\n",
     "string.format('%.6f', r)"},
};

// Per workload and engine: seconds of one work() call, and its printed result.
struct measurement_t {
    // The sum over all recorded runs. Divided by `runs` it gives the mean, which only the
    // builtin-call counter uses. The summary table uses the median of `samples` instead.
    double seconds = 0;
    int runs = 0;
    // One entry per record() call, in run order. print_summary copies this before sorting, so the
    // order is kept.
    std::vector<double> samples;
    // Overwritten on every run, so it holds the last run's output. For the timing-only workloads
    // it is empty, and these show "-" in the results column.
    std::string result;
    std::string skipped;
};
// Indexed first by workload name, then by engine ("script", "lua" or "tcc"). record() and skip()
// fill it, and print_summary and the builtin-call counter read it. Any benchmark can create
// entries, since operator[] inserts them.
std::map<std::string, std::map<std::string, measurement_t>> measured;

// This counts CPU time for the calling thread only. Time spent blocked, or in other threads and
// processes, does not enter the script's measurements.
double thread_cpu_seconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Created at most once, on the first call. The static then returns the same directory for every
// file the benchmarks write.
std::string temp_directory() {
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/tvk_bench_script_XXXXXX";
        // mkdtemp replaces the XXXXXX in `pattern` in place. On failure the shared "/tmp" is used,
        // and main then leaves it alone instead of deleting it.
        path = mkdtemp(pattern) ? pattern : "/tmp";
    }
    return path;
}

// Writes in binary mode. The result is true only if every byte was written and the close
// succeeded.
bool write_file(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose runs even when the write came up short, so the file is closed on both paths.
    return fclose(file) == 0 && ok;
}

// Asks the shell whether the program can be found. system() returns 0 only when `command -v`
// succeeds, and the redirection keeps its output out of the benchmark log.
bool on_path(const char* program) {
    std::string command = std::string("command -v ") + program + " > /dev/null 2>&1";
    return system(command.c_str()) == 0;
}

// What run_child reports about one finished subprocess.
struct child_result_t {
    // -1 stands for "did not exit normally" and also for "never started", since a failed pipe()
    // returns this default.
    int status = -1;
    std::string output;
    double cpu_seconds = 0;  // user + system time of the child
};

// Runs a program (no shell) and collects its standard output and CPU time.
child_result_t run_child(const std::vector<std::string>& arguments) {
    child_result_t result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    // The parent and the child share the code up to here. The child takes the branch below and
    // never returns from it.
    pid_t child = fork();
    if (child == 0) {
        // The child's standard output now goes into the pipe. Standard error is not redirected, so
        // a failing engine's error text goes to the benchmark's own stderr, not into `output`.
        dup2(out[1], 1);
        close(out[0]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // execvp searches PATH, so bare names such as "lua5.4" and "tcc" work. The argument
        // strings stay alive because the child's copy of `arguments` is never freed before exec.
        execvp(argv[0], argv.data());
        // Reached only if exec failed. Exit code 127 makes every caller see a nonzero status and
        // skip.
        _exit(127);
    }
    // The parent must close its write end, or the read loop below would never see end-of-file.
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    // The pipe is drained before waiting. A child that prints more than the pipe can hold would
    // otherwise block forever while the parent waits for it.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage = {};
    // wait4 both reaps the child and fills `usage` with that child's own resource use. This gives
    // its CPU time without counting this process.
    wait4(child, &status, 0, &usage);
    // A child killed by a signal gets -1 here. Callers treat that like any nonzero exit.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // User and system time are added together: the seconds fields, then the microsecond fields
    // scaled by 1e-6.
    result.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return result;
}

// "result seconds" as the reference programs print it.
bool parse_reference_output(const std::string& output, std::string* result, double* seconds) {
    // The last space splits the line. For "832040 0.123456789\n", result becomes "832040" and
    // seconds 0.123456789, because atof stops at the newline. A result containing spaces keeps all
    // of them.
    size_t space = output.rfind(' ');
    if (space == std::string::npos)
        return false;
    *result = output.substr(0, space);
    *seconds = atof(output.c_str() + space + 1);
    // Zero seconds counts as failure too. That covers atof finding no number and a reference whose
    // clock showed no time.
    return *seconds > 0;
}

// Every engine's timed run goes through here, so the summary table and the benchmark library see
// the same seconds. The benchmarks use manual time, which is why the iteration time is set here.
void record(benchmark::State& state, const std::string& workload, const std::string& engine, double seconds,
            const std::string& result) {
    measurement_t& m = measured[workload][engine];
    // A running total kept alongside the samples. Dividing by `runs` gives the mean, which the
    // builtin-call counter reports.
    m.seconds += seconds;
    m.runs += 1;
    m.samples.push_back(seconds);
    // Only the latest result is kept. A workload whose output changed between runs would show only
    // the last one.
    m.result = result;
    // With UseManualTime, this value and not the wall time of the iteration is what the library
    // reports.
    state.SetIterationTime(seconds);
}

// Records why the engine produced nothing and marks the benchmark as failed. Each caller returns
// or breaks out of its loop right after calling this.
void skip(benchmark::State& state, const std::string& workload, const std::string& engine, const std::string& why) {
    measured[workload][engine].skipped = why;
    state.SkipWithError(why.c_str());
}

// Script side ---------------------------------------------------------------

std::string& script_output() {
    // A function-local static, so it exists before the first capture callback can use it. It is
    // shared by every script benchmark.
    static std::string text;
    return text;
}
// Output sink for the script runner. Every character the scripts print is appended to
// script_output(), which time_script_call clears before each call.
int capture_output(void*, char c) {
    script_output() += c;
    return 1;
}
std::string& script_messages() {
    static std::string text;
    return text;
}
void capture_message(const char* text) { script_messages() += text; }

// Returns its first integer argument unchanged. with_call therefore sums the same values as
// without_call, and the two loops differ only by the builtin call.
val_t bench_nop_builtin() { return int_value(script_args_t::current().int_at(0)); }

// One-time set-up of the script environment, shared by every script benchmark in the run. Its
// outcome is cached in `ok` for all later calls.
bool prepare_scripts() {
    static bool ready = false;
    static bool ok = false;
    if (ready)
        return ok;
    // `ready` is set before any work is done. A failed set-up is therefore not retried, and every
    // later script benchmark skips with the cached `ok`.
    ready = true;
    // Installed before Prepare, so messages from preparing the runner are already captured in
    // script_messages().
    set_message_callback(capture_message);
    ok = ScriptRunner::Prepare();
    ScriptRunner::SetOutput(format_sink_t{capture_output, nullptr});
    // Registering the builtin returns nonzero on success. The declaration is then compiled under
    // the name "::prelude::", so later texts such as the builtin-call loops can call bench_nop.
    ok = ok && script_add_builtinfunc("bench_nop", bench_nop_builtin) != 0 &&
         run_named_script_text("int bench_nop(int v);", "::prelude::") == 0;
    return ok;
}

// For example, "fib27" gives "bench_fib27.c". BM_Script uses this name both to compile the
// workload and to pass to Forget afterwards.
std::string source_name_of(const char* workload) { return std::string("bench_") + workload + ".c"; }

// Compiles and runs the call; answers its CPU seconds (negative on failure).
double time_script_call(const std::string& call) {
    // Cleared first, so the captured output contains only what this call prints.
    script_output().clear();
    // The timed span covers both compiling the one-line call and running it. Compiling a single
    // line is small next to the workloads' run time.
    double start = thread_cpu_seconds();
    int status = run_script_text(call.c_str());
    double seconds = thread_cpu_seconds() - start;
    // Any nonzero status is reported as -1. Real CPU time is never negative, so callers can test
    // for failure with `< 0`.
    return status == 0 ? seconds : -1;
}

// The workload's functions are compiled once, before the timed loop. Each iteration then times
// only the one-line c_print call through time_script_call.
void BM_Script(benchmark::State& state, const workload_t* w) {
    std::string source = source_name_of(w->name);
    // Set-up failure and compile failure share one skip. The message carries whatever the script
    // runner reported through capture_message.
    if (!prepare_scripts() || run_named_script_text(w->c_text, source.c_str()) != 0) {
        skip(state, w->name, "script", "the workload did not compile: " + script_messages());
        return;
    }
    for (auto _ : state) {
        // c_print is a complete statement, such as printf("%d\n", work());, so its output is the
        // workload's result followed by a newline.
        double seconds = time_script_call(w->c_print);
        if (seconds < 0) {
            skip(state, w->name, "script", "the call failed: " + script_messages());
            break;
        }
        std::string result = script_output();
        // The trailing newline is removed so the string compares equal to what
        // parse_reference_output extracts from the Lua and tcc lines.
        if (!result.empty() && result.back() == '\n')
            result.pop_back();
        record(state, w->name, "script", seconds, result);
    }
    // Reached after the loop ends normally and after a failed call's break. It is given the same
    // name the workload text was compiled under.
    ScriptRunner::Forget(source.c_str());
}

// References ------------------------------------------------------------------

void BM_Lua(benchmark::State& state, const workload_t* w) {
    // Checked before each Lua workload. Without the interpreter, the workload gets a skip reason
    // and no samples, and its row in the table shows "-".
    if (!on_path("lua5.4")) {
        skip(state, w->name, "lua", "lua5.4 is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    std::string path = temp_directory() + "/" + w->name + ".lua";
    // The file is the workload's definitions followed by a wrapper. The wrapper times only work()
    // with os.clock() and writes "result seconds", so interpreter start-up and parsing stay
    // outside the measured span.
    write_file(path, std::string(w->lua_text) +
                         "local start = os.clock()\nlocal r = work()\nlocal seconds = os.clock() - start\n"
                         "io.write(" + w->lua_print + ", ' ', string.format('%.9f', seconds), '\\n')\n");
    for (auto _ : state) {
        // Each iteration starts a fresh interpreter. The recorded time is the one the script
        // printed, not the child's total CPU time.
        child_result_t child = run_child({"lua5.4", path});
        std::string result;
        double seconds = 0;
        if (child.status != 0 || !parse_reference_output(child.output, &result, &seconds)) {
            skip(state, w->name, "lua", "lua5.4 failed: " + child.output);
            break;
        }
        // `seconds` comes from the Lua program's own os.clock() difference, parsed from its
        // output.
        record(state, w->name, "lua", seconds, result);
    }
}

// Headers for everything the workload texts and the generated main() call: printf and sprintf,
// malloc, the string functions, sqrt and clock_gettime.
const char* const c_prelude =
    "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <math.h>\n#include <time.h>\n";

// The generated main() times work() in process CPU time and prints "result seconds" in the same
// form as the Lua wrapper. For example, nbody's c_print contains "%.6f", so its main stores a
// double and prints it with "%.6f". fib27's prints an int with "%d".
void BM_Tcc(benchmark::State& state, const workload_t* w) {
    if (!on_path("tcc")) {
        skip(state, w->name, "tcc", "tcc is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    std::string path = temp_directory() + "/" + w->name + ".c";
    // The program prints work()'s result, then the CPU seconds it took.
    std::string main_text =
        std::string("static double cpu_now(void) { struct timespec t; clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);"
                    " return t.tv_sec + t.tv_nsec * 1e-9; }\n"
                    "int main(void) { double start = cpu_now(); ") +
        (strstr(w->c_print, "%.6f") ? "double r = work(); double seconds = cpu_now() - start; "
                                      "printf(\"%.6f %.9f\\n\", r, seconds);"
                                    : "int r = work(); double seconds = cpu_now() - start; "
                                      "printf(\"%d %.9f\\n\", r, seconds);") +
        " return 0; }\n";
    // Headers first, then the workload, then main(). The order lets main call work() without
    // another declaration.
    write_file(path, std::string(c_prelude) + w->c_text + main_text);
    for (auto _ : state) {
        // `tcc -run` compiles and runs in one process. The compile is left out of the measurement
        // because main() starts its clock only after compiling is done.
        child_result_t child = run_child({"tcc", "-run", path});
        std::string result;
        double seconds = 0;
        if (child.status != 0 || !parse_reference_output(child.output, &result, &seconds)) {
            skip(state, w->name, "tcc", "tcc -run failed: " + child.output);
            break;
        }
        record(state, w->name, "tcc", seconds, result);
    }
}

// Builtin call ----------------------------------------------------------------

const int builtin_calls = 1000000;

// Estimates the cost of one builtin call. It times a loop with the call and the same loop without
// it, then takes the difference over the call count.
void BM_ScriptBuiltinCall(benchmark::State& state) {
    const char* text =
        "int with_call(void) { int i; int s = 0; for (i = 0; i < 1000000; i++) s = s + bench_nop(i & 1); return s; }\n"
        "int without_call(void) { int i; int s = 0; for (i = 0; i < 1000000; i++) s = s + (i & 1); return s; }\n";
    if (!prepare_scripts() || run_named_script_text(text, "bench_builtin.c") != 0) {
        skip(state, "builtin_call", "script", "the loops did not compile: " + script_messages());
        return;
    }
    for (auto _ : state) {
        double with = time_script_call("with_call();");
        double without = time_script_call("without_call();");
        // For example, 30 ms with the call and 5 ms without gives 25 ms / 1,000,000 = 25 ns a
        // call. builtin_calls must equal the 1000000 bound in both loops.
        double per_call = (with - without) / builtin_calls;
        // Noise can make the loop with calls measure faster than the one without. The negative
        // difference is clamped to 0.
        record(state, "builtin_call", "script", per_call < 0 ? 0 : per_call, "");
    }
    // The mean of the recorded per-call seconds, in nanoseconds. The summary table uses the median
    // of the same samples instead.
    state.counters["ns_per_call"] = measured["builtin_call"]["script"].seconds /
                                    measured["builtin_call"]["script"].runs * 1e9;
    ScriptRunner::Forget("bench_builtin.c");
}

void BM_LuaBuiltinCall(benchmark::State& state) {
    if (!on_path("lua5.4")) {
        skip(state, "builtin_call", "lua", "lua5.4 is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    std::string path = temp_directory() + "/builtin_call.lua";
    // math.abs stands in for the builtin. Because i & 1 is never negative, both Lua loops sum the
    // same values. The program prints "0 " before the estimate so parse_reference_output accepts
    // the line.
    write_file(path,
               "local abs = math.abs\n"
               "local function with_call() local s = 0 for i = 0, 999999 do s = s + abs(i & 1) end return s end\n"
               "local function without_call() local s = 0 for i = 0, 999999 do s = s + (i & 1) end return s end\n"
               "local t0 = os.clock(); with_call(); local t1 = os.clock(); without_call(); local t2 = os.clock()\n"
               "io.write('0 ', string.format('%.12f', ((t1 - t0) - (t2 - t1)) / 1000000), '\\n')\n");
    // Only three iterations, each a fresh lua5.4 process that measures both loops itself.
    for (auto _ : state) {
        child_result_t child = run_child({"lua5.4", path});
        std::string result;
        double seconds = 0;
        if (child.status != 0 || !parse_reference_output(child.output, &result, &seconds))
            seconds = 1e-12;  // faster than the clock can tell
        // A failed run or a difference not above zero gets 1e-12 s instead. parse_reference_output
        // rejects non-positive seconds, so every iteration still records a sample.
        record(state, "builtin_call", "lua", seconds, "");
    }
}

// Compile time ----------------------------------------------------------------

// A 5,000-line program of ordinary C: functions with loops, conditions,
// arrays and arithmetic, and nothing from any library.
std::string generated_program(int lines) {
    // Each pass of the loop appends one function of 12 lines and its table. Lines not filled by
    // whole functions become int declarations.
    std::string text;
    int count = 0;
    int function = 0;
    // For 5000 lines, 416 functions fill 4992 lines. One more would need 5004, so the loop stops
    // there.
    while (count + 12 <= lines) {
        std::string f = std::to_string(function++);
        text += "int table" + f + "[16];\n";
        text += "int f" + f + "(int a, int b) {\n";
        text += "    int i; int s = a; int t = b * 3;\n";
        text += "    for (i = 0; i < 16; i++) table" + f + "[i] = i * a - b;\n";
        text += "    for (i = 0; i < b; i++) {\n";
        text += "        s = s + table" + f + "[i & 15] * 7 - t / (i + 1);\n";
        text += "        if (s > 100000) s = s - 99991; else if (s < -100000) s = s + 99991;\n";
        text += "        t = (t ^ (s << 2)) & 65535;\n";
        text += "    }\n";
        text += "    while (t > 10) { t = t / 2; s = s + t % 3; }\n";
        text += "    return s + t;\n";
        text += "}\n";
        count += 12;
    }
    // The post-increment runs the test before counting. From 4992 this appends filler4993 through
    // filler5000, which is 8 lines, and leaves the text at exactly `lines`.
    while (count++ < lines)
        text += "int filler" + std::to_string(count) + ";\n";
    return text;
}

// A 5,000-line text of typical game functions: per structure of doubles a
// table of them and four functions (a motion step, a switch state machine,
// a sprintf label, a loop over the table and an update calling them),
// about 700 functions in all.
// sprintf comes from the script's library; tcc gets <stdio.h>, whose parse
// its empty reference file repeats, so that only the text is timed.
std::string generated_game_functions(int lines) {
    // Builds the compile-time text of game-style code. Each group gets its own struct type, global
    // array and functions, all named with the group number so no name repeats.
    std::string text;
    int count = 0;
    int group = 0;
    // `count` grows by 36 for each group. For 5000 that gives 138 groups, with the last 32 counts
    // filled by int declarations below.
    while (count + 36 <= lines) {
        std::string g = std::to_string(group++);
        std::string b = "struct body" + g;
        // The struct holds doubles, ints and a char array. The group's functions access these
        // through pointers, a switch, sprintf and array indexing.
        text += b + " { double x, y; double vx, vy; int state; int hits; char label[24]; };\n";
        text += b + " bodies" + g + "[8];\n";
        text += "void step" + g + "(" + b + " *b, double dt) {\n";
        text += "    b->x = b->x + b->vx * dt;\n";
        text += "    b->y = b->y + b->vy * dt;\n";
        text += "    if (b->y > 480.0) { b->y = 480.0; b->vy = -b->vy * 0.8; }\n";
        text += "    if (b->x < 0.0 || b->x > 640.0) b->vx = -b->vx;\n";
        text += "}\n";
        text += "int think" + g + "(" + b + " *b, int input) {\n";
        text += "    switch (b->state) {\n";
        text += "    case 0: if (input & 1) b->state = 1; break;\n";
        text += "    case 1: b->vx = b->vx + 0.5; if (input & 2) b->state = 2; break;\n";
        text += "    case 2: b->vy = -4.0; b->state = 3; break;\n";
        text += "    case 3: if (b->y >= 480.0) b->state = 0; break;\n";
        text += "    default: b->state = 0; break;\n";
        text += "    }\n";
        text += "    return b->state;\n";
        text += "}\n";
        text += "int label" + g + "(" + b + " *b, int score) {\n";
        // A group-specific string literal is embedded in each format, so the compiler sees a
        // different string in every group.
        text += "    return sprintf(b->label, \"p" + g + ":%d %.1f\", score, b->x);\n";
        text += "}\n";
        text += "double energy" + g + "(int count) {\n";
        text += "    int i;\n";
        text += "    double e = 0.0;\n";
        text += "    for (i = 0; i < count && i < 8; i++) {\n";
        text += "        " + b + " *b = &bodies" + g + "[i];\n";
        text += "        e = e + 0.5 * (b->vx * b->vx + b->vy * b->vy) + 9.81 * b->y;\n";
        text += "        b->hits = b->hits + (e > 1000.0 ? 1 : 0);\n";
        text += "    }\n";
        text += "    return e;\n";
        text += "}\n";
        text += "double update" + g + "(int input) {\n";
        text += "    int i;\n";
        text += "    for (i = 0; i < 8; i++) {\n";
        text += "        think" + g + "(&bodies" + g + "[i], input + i);\n";
        text += "        step" + g + "(&bodies" + g + "[i], 0.016);\n";
        text += "    }\n";
        text += "    return energy" + g + "(8);\n";
        text += "}\n";
        count += 36;
    }
    // Same filler scheme as generated_program, covering what remains of `count` after the last
    // whole group.
    while (count++ < lines)
        text += "int filler" + std::to_string(count) + ";\n";
    return text;
}

// Both compile benchmarks, for the script and for tcc, generate their text with this same count,
// so each pair compiles identical input.
const int compile_lines = 5000;

// One compile-time comparison: which generator makes the text, and the name it appears under in
// the table.
struct compile_text_t {
    const char* workload;
    std::string (*generate)(int lines);
    // Written before the text and also into tcc's empty reference file. What it costs to parse is
    // then subtracted out of tcc's measurement.
    const char* tcc_prelude;  // what tcc needs before the text (and its empty file)
};
// The game text needs <stdio.h> under tcc for sprintf. The plain text calls nothing, so it has an
// empty prelude.
const compile_text_t compile_texts[] = {
    {"compile_5000_lines", generated_program, ""},
    {"compile_game_5000", generated_game_functions, "#include <stdio.h>\n"},
};

void BM_ScriptCompile(benchmark::State& state, const compile_text_t* c) {
    // Generated once, outside the timed loop, so every iteration compiles the identical string.
    const std::string text = c->generate(compile_lines);
    if (!prepare_scripts()) {
        skip(state, c->workload, "script", "the interpreter could not be set up");
        return;
    }
    for (auto _ : state) {
        double start = thread_cpu_seconds();
        // Timed in thread CPU time, the same clock as the script's run-time workloads.
        int status = run_named_script_text(text.c_str(), "bench_compile.c");
        double seconds = thread_cpu_seconds() - start;
        // Called before the status check, so it follows every compile, including one that failed.
        ScriptRunner::Forget("bench_compile.c");
        if (status != 0) {
            skip(state, c->workload, "script", "the text did not compile: " + script_messages());
            break;
        }
        record(state, c->workload, "script", seconds, "");
    }
}

// Measures tcc's compile time as the child's CPU time on the full text minus that on an almost
// empty file with the same prelude. Process start-up and header parsing cancel out.
void BM_TccCompile(benchmark::State& state, const compile_text_t* c) {
    if (!on_path("tcc")) {
        skip(state, c->workload, "tcc", "tcc is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    std::string path = temp_directory() + "/compile.c";
    std::string empty = temp_directory() + "/empty.c";
    std::string object = temp_directory() + "/compile.o";
    // The prelude is a const char* and the generated text a std::string, so operator+ yields one
    // string for the file.
    write_file(path, c->tcc_prelude + c->generate(compile_lines));
    // The one declaration keeps the reference file a valid, non-empty translation unit with the
    // same headers as the full text.
    write_file(empty, std::string(c->tcc_prelude) + "int nothing;\n");
    for (auto _ : state) {
        // The baseline is measured anew in every iteration, so each difference pairs two runs
        // taken close together in time.
        child_result_t base = run_child({"tcc", "-c", empty, "-o", object});
        child_result_t full = run_child({"tcc", "-c", path, "-o", object});
        if (full.status != 0 || base.status != 0) {
            skip(state, c->workload, "tcc", "tcc -c failed");
            break;
        }
        // For example, 40 ms for the full text and 8 ms for the empty file gives 32 ms of
        // compiling the text itself.
        double seconds = full.cpu_seconds - base.cpu_seconds;
        // A floor of one microsecond keeps each sample positive, so the summary's ratios stay
        // defined even when noise makes the difference zero or negative.
        record(state, c->workload, "tcc", seconds > 1e-6 ? seconds : 1e-6, "");
    }
}

// Start-up -------------------------------------------------------------------

// From nothing to the first statement of a one-line program: the whole
// process of the script runner (loading, set-up with the library's
// declarations, compiling and running the line) in CPU time, against the
// whole process of lua5.4 running a one-line chunk.
const char* const start_workload = "start_one_line";

// Runs the script runner binary, whose path is given by the TVK_SCRIPT_RUNNER macro, on a file
// with an empty main(). It records the child's total CPU time, start-up included.
void BM_RunnerStart(benchmark::State& state) {
    std::string path = temp_directory() + "/one_line.c";
    write_file(path, "int main(void) { return 0; }\n");
    for (auto _ : state) {
        // Nothing here checks that the runner is on the path. A failure to start shows up as exit
        // code 127 and leads to the skip below.
        child_result_t child = run_child({TVK_SCRIPT_RUNNER, path});
        if (child.status != 0) {
            skip(state, start_workload, "script", "the runner failed: " + child.output);
            break;
        }
        // The whole process's CPU time, unlike the workloads, where each engine timed only work().
        record(state, start_workload, "script", child.cpu_seconds, "");
    }
}

void BM_LuaStart(benchmark::State& state) {
    if (!on_path("lua5.4")) {
        skip(state, start_workload, "lua", "lua5.4 is not installed (scripts/install-deps.sh installs it)");
        return;
    }
    std::string path = temp_directory() + "/one_line.lua";
    // The smallest chunk that still defines and calls a function, mirroring the runner's one-line
    // main().
    write_file(path, "local function main() return 0 end\nmain()\n");
    for (auto _ : state) {
        child_result_t child = run_child({"lua5.4", path});
        if (child.status != 0) {
            skip(state, start_workload, "lua", "lua5.4 failed: " + child.output);
            break;
        }
        record(state, start_workload, "lua", child.cpu_seconds, "");
    }
}

// Every benchmark uses manual time, so the reported time is what record() passes. Iteration counts
// are fixed: 5 runs per workload, 3 for Lua's builtin call and 10 for each compile benchmark. The
// library may run them in a different order, but the table order is fixed in print_summary.
void register_benchmarks() {
    // Registered before benchmark::Initialize parses the command line, so a --benchmark_filter
    // flag can select among these names.
    benchmark::RegisterBenchmark("Lua/start_one_line", BM_LuaStart)
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Script/start_one_line", BM_RunnerStart)
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    // Each workload is registered for Lua, then tcc, then the script. Each receives a pointer into
    // the static table, which outlives the run.
    for (const workload_t& w : workloads) {
        benchmark::RegisterBenchmark((std::string("Lua/") + w.name).c_str(), BM_Lua, &w)
            ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Tcc/") + w.name).c_str(), BM_Tcc, &w)
            ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Script/") + w.name).c_str(), BM_Script, &w)
            ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    }
    // Times are shown in nanoseconds because the recorded values are per-call costs of a few
    // nanoseconds or less.
    benchmark::RegisterBenchmark("Lua/builtin_call", BM_LuaBuiltinCall)
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("Script/builtin_call", BM_ScriptBuiltinCall)
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kNanosecond);
    for (const compile_text_t& c : compile_texts) {
        benchmark::RegisterBenchmark((std::string("Tcc/") + c.workload).c_str(), BM_TccCompile, &c)
            ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Script/") + c.workload).c_str(), BM_ScriptCompile, &c)
            ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    }
}

// The table of ratios, with the goals. False when some engine printed
// another result than the script: the comparison would then be void.
bool print_summary() {
    // Becomes false as soon as any row finds a reference whose result differs from the script's.
    // The return value becomes main's exit status.
    bool all_agree = true;
    struct row_t {
        const char* workload;
        const char* goal;
    };
    // Fixed order of the table rows. An empty goal means the row is informational and carries no
    // target.
    const row_t rows[] = {
        {"fib27", "script <= 1.0x Lua"}, {"int_loop_1e7", "script <= 1.0x Lua"},
        {"nbody_double", "script <= 1.0x Lua"}, {"array_walk", "script <= 1.0x Lua"},
        {"string_functions", ""}, {"malloc_free_churn", ""}, {"sieve_1e6_x12", "script <= 1.0x Lua"},
        {"matmul_120_x10", "script <= 1.0x Lua"}, {"particles_2000x2500", "script <= 1.0x Lua"},
        {"builtin_call", "script < 50 ns a call"}, {"compile_5000_lines", "script <= 3x tcc"},
        {"compile_game_5000", "script <= 2x tcc"}, {"start_one_line", "script <= 10 ms CPU, whole process"},
    };
    // Only workloads that ran get a row (a filter or --benchmark_list_tests
    // runs some or none); no table at all when nothing ran.
    auto ran = [](const char* workload) {
        auto found = measured.find(workload);
        if (found == measured.end())
            return false;
        for (const auto& engine : found->second)
            if (!engine.second.samples.empty())
                return true;
        return false;
    };
    bool any_ran = false;
    for (const row_t& row : rows)
        any_ran = any_ran || ran(row.workload);
    // With a filter that matched none of these rows, nothing is printed and the run still counts
    // as agreeing.
    if (!any_ran)
        return true;
    // Column headers. The time columns hold medians in milliseconds, or nanoseconds for the
    // builtin-call row.
    printf("\n%-20s %12s %12s %12s %9s %9s  %-8s %s\n", "workload", "script ms", "lua ms", "tcc ms", "x Lua",
           "x tcc", "results", "goal");
    for (const row_t& row : rows) {
        if (!ran(row.workload))
            continue;
        auto& engines = measured[row.workload];
        // Medians: one run disturbed by the shared machine does not move them.
        auto median = [&](const char* engine) {
            // A copy, so sorting for the median leaves the recorded run order in place. An engine
            // with no samples gives 0, which later shows "-" as its ratio.
            std::vector<double> samples = engines[engine].samples;
            if (samples.empty())
                return 0.0;
            std::sort(samples.begin(), samples.end());
            size_t middle = samples.size() / 2;
            // For example, samples {3, 1, 2, 5} sort to {1, 2, 3, 5}. middle is 2 and the count is
            // even, so the median is (2 + 3) / 2 = 2.5. For {4, 1, 3}, the sorted {1, 3, 4} gives
            // 3.
            return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
        };
        double script = median("script"), lua = median("lua"), tcc = median("tcc");
        std::string agree = "-";
        // Results are checked only when the script printed one. Timing-only rows such as compile
        // and start-up record "", so they show "-".
        const std::string& r = engines["script"].result;
        if (!r.empty()) {
            agree = "agree";
            for (const char* engine : {"lua", "tcc"})
                if (engines[engine].runs && engines[engine].result != r) {
                    agree = std::string("DIFFER(") + engine + ")";
                    all_agree = false;
                }
        }
        // Only this row's medians are per-call seconds. Scaling them by 1e9 gives nanoseconds,
        // while every other row is scaled by 1e3 to milliseconds.
        bool nanoseconds = std::string(row.workload) == "builtin_call";
        double scale = nanoseconds ? 1e9 : 1e3;
        char lua_ratio[32] = "-", tcc_ratio[32] = "-";
        // A ratio is printed only when both medians are positive. A missing engine or a skipped
        // script leaves "-" in its place.
        if (script > 0 && lua > 0)
            snprintf(lua_ratio, sizeof lua_ratio, "%.2f", script / lua);
        if (script > 0 && tcc > 0)
            snprintf(tcc_ratio, sizeof tcc_ratio, "%.2f", script / tcc);
        printf("%-20s %12.3f %12.3f %12.3f %9s %9s  %-8s %s%s\n", row.workload, script * scale, lua * scale,
               tcc * scale, lua_ratio, tcc_ratio, agree.c_str(), row.goal, nanoseconds ? " (times in ns)" : "");
    }
    if (!all_agree)
        printf("\nSome engine printed another result than the script: those ratios compare different work.\n");
    return all_agree;
}

}  // namespace

// Benchmarks must be registered before Initialize, which consumes the library's own flags from
// argv.
int main(int argc, char** argv) {
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    // Any argument the library did not recognise ends the run with status 1 before anything is
    // measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    bool agree = print_summary();
    // Removes the directory mkdtemp created. When that failed and the shared "/tmp" was used,
    // nothing is deleted. The call also creates a directory if none exists yet, and then removes
    // it.
    if (temp_directory() != "/tmp")
        (void)!system(("rm -rf " + temp_directory()).c_str());
    // A nonzero exit status marks a run where some engine's result differed from the script's,
    // even though every benchmark finished.
    return agree ? 0 : 1;
}
