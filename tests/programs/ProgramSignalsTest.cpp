// Every program the project builds (both players, tvk-headless, the script
// runner, the benchmarks) with the readers of its standard output and
// standard error gone, and each signal 1-31 and 34-64 sent once it says it
// runs: how it ends and what it leaves in its temporary directory. The
// expected end is the README's where it promises one (the quits of
// "Quits and signals", the runner's and tvk-headless's exit codes, no
// program ending by SIGPIPE or SIGXFSZ) and otherwise the signal's default action in
// signal(7); nothing is left in the temporary directory but by SIGKILL.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/GameFolderTest.h"
#include "tests/programs/ProgramProcess.h"

namespace {

using programs::Describe;
using programs::ProcessEnd;
using programs::ProgramProcess;

// The default actions of signal(7).
enum class Default { kTerm, kCore, kIgnore, kContinue, kStop };

struct Signal {
  int number;
  std::string name;
  Default action;
};

// signal(7)'s table for x86-64 Linux: 1 to 31, then the real-time signals
// 34 to 64 (32 and 33 are the C library's own), which all end a process.
std::vector<Signal> EverySignal() {
  std::vector<Signal> signals = {
      {1, "SIGHUP", Default::kTerm},     {2, "SIGINT", Default::kTerm},     {3, "SIGQUIT", Default::kCore},
      {4, "SIGILL", Default::kCore},     {5, "SIGTRAP", Default::kCore},    {6, "SIGABRT", Default::kCore},
      {7, "SIGBUS", Default::kCore},     {8, "SIGFPE", Default::kCore},     {9, "SIGKILL", Default::kTerm},
      {10, "SIGUSR1", Default::kTerm},   {11, "SIGSEGV", Default::kCore},   {12, "SIGUSR2", Default::kTerm},
      {13, "SIGPIPE", Default::kTerm},   {14, "SIGALRM", Default::kTerm},   {15, "SIGTERM", Default::kTerm},
      {16, "SIGSTKFLT", Default::kTerm}, {17, "SIGCHLD", Default::kIgnore}, {18, "SIGCONT", Default::kContinue},
      {19, "SIGSTOP", Default::kStop},   {20, "SIGTSTP", Default::kStop},   {21, "SIGTTIN", Default::kStop},
      {22, "SIGTTOU", Default::kStop},   {23, "SIGURG", Default::kIgnore},  {24, "SIGXCPU", Default::kCore},
      {25, "SIGXFSZ", Default::kCore},   {26, "SIGVTALRM", Default::kTerm}, {27, "SIGPROF", Default::kTerm},
      {28, "SIGWINCH", Default::kIgnore}, {29, "SIGIO", Default::kTerm},    {30, "SIGPWR", Default::kTerm},
      {31, "SIGSYS", Default::kCore}};
  for (int number = 34; number <= 64; ++number) signals.push_back({number, "SIGRT" + std::to_string(number), Default::kTerm});
  return signals;
}

enum class Kind { kPlayer, kHeadless, kRunner, kBenchmark };

struct Program {
  const char* name;
  const char* path;
  Kind kind;
  // A benchmark's run: the one it runs, for longer than any test waits.
  const char* benchmark;
};

// Its name in a failed test's parameter.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

std::vector<Program> EveryProgram() {
  std::vector<Program> list = {{"player_handheld", TVK_PLAYER_HANDHELD, Kind::kPlayer, nullptr},
                               {"player_windows", TVK_PLAYER_WINDOWS, Kind::kPlayer, nullptr},
                               {"tvk_headless", TVK_HEADLESS, Kind::kHeadless, nullptr},
                               {"tvk_script_runner", TVK_SCRIPT_RUNNER, Kind::kRunner, nullptr}};
#ifdef TVK_BENCH_BLITTERS
  // Two of them: one with its own main, one with the library's.
  list.push_back({"bench_blitters", TVK_BENCH_BLITTERS, Kind::kBenchmark, "^16_Simple_Alpha/64/"});
  list.push_back({"bench_vm", TVK_BENCH_VM, Kind::kBenchmark, "^BM_CountingLoop$"});
#endif
  return list;
}

// How the README says the program ends on the signal, and if it does not,
// what happens instead.
struct Expected {
  enum Way { kEnds, kEndsBySanitizer, kRunsOn, kStops } way;
  ProcessEnd end;  // for kEnds; after kRunsOn and kStops, the quit's end
};

ProcessEnd Exit(int code) { return {ProcessEnd::kExit, code}; }
ProcessEnd BySignal(int number) { return {ProcessEnd::kSignal, number}; }

// What the README promises for SIGINT, SIGTERM and SIGHUP; false when it
// promises nothing for the signal.
bool PromisedQuit(const Program& program, int number, ProcessEnd* end) {
  if (number != SIGINT && number != SIGTERM && number != SIGHUP) return false;
  switch (program.kind) {
    case Kind::kPlayer:  // "Quits and signals": a quit, exit code 0
      *end = Exit(0);
      return true;
    case Kind::kHeadless:  // 130, 143 or 129
      *end = Exit(128 + number);
      return true;
    case Kind::kRunner:  // SIGINT exits 130; SIGTERM and SIGHUP end it by the signal
      *end = number == SIGINT ? Exit(130) : BySignal(number);
      return true;
    default:  // Ctrl-C ends them: the default action
      return false;
  }
}

#ifdef TVK_UNDER_ASAN
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

Expected ExpectedEnd(const Program& program, const Signal& signal) {
  ProcessEnd quit;
  PromisedQuit(program, SIGTERM, &quit) || (quit = BySignal(SIGTERM), true);
  ProcessEnd promised;
  if (PromisedQuit(program, signal.number, &promised)) return {Expected::kEnds, promised};
  // "No program ends by SIGPIPE", "nor by SIGXFSZ".
  if (signal.number == SIGPIPE || signal.number == SIGXFSZ) return {Expected::kRunsOn, quit};
  // The sanitizers report these three themselves, then end the process.
  if (kUnderSanitizer && (signal.number == SIGSEGV || signal.number == SIGBUS || signal.number == SIGFPE))
    return {Expected::kEndsBySanitizer, ProcessEnd()};
  switch (signal.action) {
    case Default::kTerm:
    case Default::kCore:
      return {Expected::kEnds, BySignal(signal.number)};
    case Default::kStop:
      return {Expected::kStops, quit};
    default:
      return {Expected::kRunsOn, quit};
  }
}

struct Observed {
  bool saidItRuns = false;
  bool wroteInTemporary = false;  // something was in its temporary directory while it ran
  int stoppedBy = 0;
  ProcessEnd end;
  std::vector<std::string> left;  // in its temporary directory after the end
};

std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
    closedir(listing);
  }
  return names;
}

const char kRunningFile[] = "running";

class ProgramSignals : public players::GameFolderTest, public ::testing::WithParamInterface<Program> {
 protected:
  ProgramSignals() : GameFolderTest("program-signals") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameFolderTest::SetUp());
    // Hundreds of processes end by a core-dumping signal.
    rlimit noCore = {0, 0};
    getrlimit(RLIMIT_CORE, &noCore);
    noCore.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &noCore);
    // The game logs a refusal (standard error), then says it runs and plays on.
    fixture::GameFileWriter writer;
    writer.Game(e2e::BoxRunningOnCreate(std::string("fopen(\"refused\", 0);\nfclose(fopen(\"") + kRunningFile +
                                        "\", \"w\"));\n"));
    ASSERT_TRUE(writer.WriteTo(PathOf("signals.dat")));
    // The runner's program prints more than a pipe holds, has a division
    // by zero reported on standard error, says it runs and prints on.
    std::ofstream program(PathOf("endless.c"));
    program << "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <math.h>\n"
               "int main(void) {\n"
               "    int i; int zero = 0; int spin = 0;\n"
               "    for (i = 0; i < 2000; i++) printf(\"line %d, for a reader that has gone\\n\", i);\n"
               "    spin = 1 / zero;\n"
               "    fclose(fopen(\"" << kRunningFile << "\", \"w\"));\n"
               "    for (;;) printf(\"%d\\n\", spin++);\n"
               "    return 0;\n"
               "}\n";
    ASSERT_TRUE(program.good());
  }

  // A game writes only in its own folder: each run has its copy.
  std::vector<std::string> Arguments(const Program& program, const std::string& folder) const {
    switch (program.kind) {
      case Kind::kPlayer:
        return {program.path, folder + "/signals.dat"};
      case Kind::kHeadless:
        return {program.path, folder + "/signals.dat", "-", "10000000"};
      case Kind::kRunner:
        return {program.path, PathOf("endless.c")};
      default:
        return {program.path, std::string("--benchmark_filter=") + program.benchmark, "--benchmark_min_time=100000"};
    }
  }

  // One run: the signal once it says it runs, then what the expectation
  // asks to watch for (a stop, or the signal taken and the program running
  // on to the quit), its end and what it left.
  Observed Run(const Program& program, const Signal& signal, const Expected& expected) const {
    Observed observed;
    const std::string folder = PathOf(std::string(program.name) + "-" + std::to_string(signal.number));
    const std::string temporary = folder + "/tmp";
    if (mkdir(folder.c_str(), 0700) != 0 || mkdir(temporary.c_str(), 0700) != 0) return observed;
    {
      std::ifstream game(PathOf("signals.dat"), std::ios::binary);
      std::ofstream(folder + "/signals.dat", std::ios::binary) << game.rdbuf();
    }
    ProgramProcess process(Arguments(program, folder),
                           {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TVK_DEVICE_MENU=/nonexistent/tvk-menu",
                            "TVK_DIALOG_PROGRAM=", "TMPDIR=" + temporary},
                           folder);
    if (!process.Start(program.kind == Kind::kBenchmark ? "Run on (" : "")) return observed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    observed.saidItRuns = process.WaitForSign(folder + "/" + kRunningFile, deadline);
    if (!observed.saidItRuns) {
      observed.end = process.WaitForEnd(std::chrono::steady_clock::now());
      return observed;
    }
    observed.wroteInTemporary = !EntriesOf(temporary).empty();
    process.Send(signal.number);
    if (expected.way == Expected::kRunsOn && process.WaitUntilTaken(signal.number, deadline)) {
      process.Send(SIGTERM);
    } else if (expected.way == Expected::kStops) {
      observed.stoppedBy = process.WaitForStop(deadline);
      process.Send(SIGCONT);
      process.Send(SIGTERM);
    }
    observed.end = process.WaitForEnd(deadline);
    observed.left = EntriesOf(temporary);
    return observed;
  }
};

TEST_P(ProgramSignals, EachSignalDuringARunEndsItAsTheReadmeSaysAndLeavesNothing) {
  const Program program = GetParam();
  const std::vector<Signal> signals = EverySignal();
  std::vector<Expected> expected;
  for (const Signal& signal : signals) expected.push_back(ExpectedEnd(program, signal));
  // The runs go four at a time: most of each is the program's start.
  std::vector<Observed> observed(signals.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < signals.size();) observed[i] = Run(program, signals[i], expected[i]);
    });
  for (std::thread& worker : workers) worker.join();

  for (size_t i = 0; i < signals.size(); ++i) {
    const Signal& signal = signals[i];
    const Observed& seen = observed[i];
    SCOPED_TRACE(std::string(program.name) + ", " + signal.name + " (" + std::to_string(signal.number) + ")");
    ASSERT_TRUE(seen.saidItRuns) << "it never said it runs: " << Describe(seen.end);
    if (expected[i].way == Expected::kEndsBySanitizer) {
      EXPECT_NE(seen.end.kind, ProcessEnd::kRunning);
      EXPECT_FALSE(seen.end == Exit(0)) << "a sanitizer's end is a failure";
    } else {
      EXPECT_EQ(Describe(seen.end), Describe(expected[i].end));
    }
    EXPECT_EQ(seen.stoppedBy, expected[i].way == Expected::kStops ? signal.number : 0);
    // The runner's headers are there while it runs, and go however it ends
    // but by SIGKILL.
    if (program.kind == Kind::kRunner) {
      EXPECT_TRUE(seen.wroteInTemporary);
    }
    if (signal.number != SIGKILL) {
      EXPECT_EQ(::testing::PrintToString(seen.left), "{}");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramSignals, ::testing::ValuesIn(EveryProgram()),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A run to its own end with no reader on either stream: the exit code.
ProcessEnd EndWithReadersGone(const std::vector<std::string>& arguments, const std::string& folder) {
  ProgramProcess process(arguments, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TMPDIR=" + folder}, folder);
  if (!process.Start()) return ProcessEnd();
  return process.WaitForEnd(std::chrono::steady_clock::now() + std::chrono::seconds(120));
}

class GoneReaders : public players::GameFolderTest {
 protected:
  GoneReaders() : GameFolderTest("gone-readers") {}
};

// `tvk-script-runner --help | true`, `tvk-script-runner prog.c | head -c 10`
// and a warning to a closed standard error: the runner exits with its
// program's code (README: main's result, 2 when the file does not compile).
TEST_F(GoneReaders, TheRunnerExitsWithItsProgramsCode) {
  std::ofstream(PathOf("prints.c")) << "int main(void) { int i; int zero = 0; int spin;\n"
                                       "    for (i = 0; i < 2000; i++) printf(\"line %d of many\\n\", i);\n"
                                       "    spin = 1 / zero;\n"
                                       "    for (i = 0; i < 2000; i++) printf(\"line %d of many more\\n\", i);\n"
                                       "    return 7; }\n";
  std::ofstream(PathOf("broken.c")) << "int main(void) { return undeclared; }\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
  } cases[] = {
      {"--help", {"--help"}, 0},
      {"a program that prints and divides by zero", {PathOf("prints.c")}, 7},
      {"a program that does not compile", {PathOf("broken.c")}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {TVK_SCRIPT_RUNNER};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(Describe(EndWithReadersGone(arguments, directory_)), Describe(Exit(c.exitCode)));
  }
}

#ifdef TVK_BENCH_PROGRAMS
// Every benchmark program outlives the readers of its output: its list of
// benchmarks (`bench_blitters --benchmark_list_tests | true`) and a whole
// short run end with exit code 0.
TEST_F(GoneReaders, EveryBenchmarkEndsAsItWould) {
  std::ifstream list(TVK_BENCH_PROGRAMS);
  std::vector<std::string> benchmarks;
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) benchmarks.push_back(line);
  ASSERT_GE(benchmarks.size(), 2u) << TVK_BENCH_PROGRAMS;
  std::vector<std::vector<std::string>> runs;
  for (const std::string& benchmark : benchmarks) runs.push_back({benchmark, "--benchmark_list_tests"});
  runs.push_back({TVK_BENCH_VM, "--benchmark_filter=^BM_CountingLoop$", "--benchmark_min_time=0.01"});
  std::vector<ProcessEnd> ends(runs.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 4; ++worker)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < runs.size();) ends[i] = EndWithReadersGone(runs[i], directory_);
    });
  for (std::thread& worker : workers) worker.join();
  for (size_t i = 0; i < runs.size(); ++i)
    EXPECT_EQ(Describe(ends[i]), Describe(Exit(0))) << runs[i][0] << " " << runs[i][1];
}
#endif

}  // namespace
