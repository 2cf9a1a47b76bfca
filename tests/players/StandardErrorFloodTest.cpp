// What a player says on standard error when a script makes it refuse
// something on every turn of a loop: each refusal shows its first 32 lines,
// then is counted and said once more at the end with the count and the last
// one, so standard error stays small. A standard error that nobody reads
// never keeps the player from quitting. A run with thousands of run-time
// messages shows the first ones, how many more there were and the last one.
// Damaged records are named where they are refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/DamagedScriptRecord.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"
#include "tests/players/QuitBounds.h"

namespace {

using players::ChildOutcome;
using players::ChildRun;
using players::CountOccurrences;

// The lines one place shows before it only counts.
const int kShownPerPlace = 32;

using e2e::BoxRunningOnCreate;

std::string WriteGame(const fixture::GameFileWriter& written, const std::string& name) {
  fixture::GameFileWriter game = written;
  std::string path = fixture::TemporaryPath(name);
  return game.WriteTo(path) ? path : std::string();
}

struct Program {
  const char* name;
  const char* path;
};
const Program kPlayers[] = {{"player-handheld", TVK_PLAYER_HANDHELD}, {"player-windows", TVK_PLAYER_WINDOWS}};

const std::vector<std::pair<std::string, std::string>> kEnvironment = {{"SDL_VIDEODRIVER", "dummy"},
                                                                       {"SDL_AUDIODRIVER", "dummy"},
                                                                       {"TVK_LOG", "warning"},
                                                                       {"TVK_DEVICE_MENU", "/nonexistent/tvk-menu"},
                                                                       {"TVK_DIALOG_PROGRAM", ""}};

ChildRun RunOf(const Program& program, const std::string& game) {
  ChildRun run;
  run.argv = {program.path, game};
  run.env = kEnvironment;
  run.timeoutSeconds = 120;
  return run;
}

// The lines of text that contain part.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// ---- A flood of refusals, counted --------------------------------------

// Each case: declarations, then a statement refused on every turn, and the
// words of its refusal.
struct Refusal {
  const char* what;
  const char* setUp;
  const char* turn;
  const char* said;
};
const Refusal kRefusals[] = {
    {"a free of an array", "int a[2];", "free(a);", "free of address "},
    {"a realloc of an array", "int a[2];", "realloc(a, 16);", "realloc of address "},
    {"a format without its argument", "char s[64];", "sprintf(s, \"%d\");", "format conversion without an argument"},
    {"a file name without an end", "char t[4]; memset(t, 'x', 4);", "fopen(t, \"r\");", "file name refused"},
    {"a text argument without an end", "char t[4]; memset(t, 'x', 4);", "ChangeAnimation(t, \"a\", 0);",
     "ChangeAnimation: argument 1 refused"},
};

// Each refusal, 20,000 times, then the game ends: the first 32 shown, and
// at the end one line with the 19,968 others counted and the last of them.
TEST(StandardErrorFlood, ARefusalSaidOnEveryCallShowsItsFirstLinesThenItsCount) {
  const int kTurns = 20000;
  for (const Refusal& r : kRefusals) {
    const std::string script = std::string("int k; ") + r.setUp + " for (k = 0; k < " + std::to_string(kTurns) +
                               "; k++) " + r.turn + " ExitGame();";
    const std::string game = WriteGame(fixture::MinimalGameOf(BoxRunningOnCreate(script)), "flood.dat");
    ASSERT_NE(game, "");
    for (const Program& program : kPlayers) {
      SCOPED_TRACE(std::string(program.name) + ", " + r.what);
      ChildOutcome outcome = players::RunChild(RunOf(program, game));
      EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
      std::vector<std::string> lines = LinesWith(outcome.err, r.said);
      ASSERT_EQ(lines.size(), size_t(kShownPerPlace + 1)) << outcome.err.substr(0, 4000);
      const std::string counted =
          "... and " + std::to_string(kTurns - kShownPerPlace) + " more like it, not shown; the last of them: ";
      EXPECT_NE(lines.back().find(counted), std::string::npos) << lines.back();
      EXPECT_NE(lines.back().find(r.said, lines.back().find(counted)), std::string::npos) << lines.back();
      // What the flood costs standard error: its 33 lines (each well under
      // 200 bytes) and the few lines of an ordinary run.
      EXPECT_LT(outcome.err.size(), 16384u) << outcome.err.substr(0, 4000);
    }
    std::remove(game.c_str());
  }
}

// ---- A standard error that nobody reads --------------------------------

struct QuitOutcome {
  bool started = false;  // the script said it runs
  bool ended = false;    // the player ended after the quit
  int exitCode = -1;
  double secondsFromQuitToEnd = -1;
  double cpuSecondsFromQuitToEnd = -1;
};

// Runs the player with standard error a pipe that nobody reads; once the
// script has written its file (it runs), the pipe is filled to the brim and
// the player gets SIGTERM. A player that waits for standard error never ends:
// it is killed after a minute.
QuitOutcome QuitWithStandardErrorFull(const Program& program, const std::string& game, const std::string& sign) {
  QuitOutcome outcome;
  std::remove(sign.c_str());
  int ends[2];
  if (pipe(ends) != 0) return outcome;
  pid_t child = fork();
  if (child == 0) {
    int nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, 1);
    dup2(ends[1], 2);
    close(ends[0]);
    for (const auto& variable : kEnvironment) setenv(variable.first.c_str(), variable.second.c_str(), 1);
    execl(program.path, program.path, game.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  struct stat file;
  while (!(outcome.started = stat(sign.c_str(), &file) == 0) && Clock::now() - start < std::chrono::seconds(120) &&
         waitpid(child, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (outcome.started) {
    // Filled through a description of our own: the one the player shares
    // stays blocking, as a parent's pipe is.
    int filler = open(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), O_WRONLY | O_NONBLOCK);
    const std::string page(4096, '.');
    while (filler >= 0 && write(filler, page.data(), page.size()) > 0) {
    }
    while (filler >= 0 && write(filler, page.data(), 1) > 0) {
    }
    if (filler >= 0) close(filler);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpuAtQuit = players::CpuSecondsSoFar(child);
    kill(child, SIGTERM);
    const Clock::time_point quit = Clock::now();
    int status = 0;
    rusage usage = {};
    while (wait4(child, &status, WNOHANG, &usage) == 0 && Clock::now() - quit < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    outcome.ended = WIFEXITED(status) || WIFSIGNALED(status);
    if (outcome.ended) {
      outcome.secondsFromQuitToEnd = std::chrono::duration<double>(Clock::now() - quit).count();
      if (cpuAtQuit >= 0) outcome.cpuSecondsFromQuitToEnd = players::CpuSecondsOf(usage) - cpuAtQuit;
      outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  if (!outcome.ended) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(ends[0]);
  close(ends[1]);
  std::remove(sign.c_str());
  return outcome;
}

// The quits of an endless plain loop and of an endless refusing script, both
// with standard error full, are bounded as in tests/players/QuitBounds.h: a
// player that waits for the pipe never ends.
TEST(StandardErrorFlood, AStandardErrorThatNobodyReadsNeverKeepsThePlayerFromQuitting) {
  const std::string sign = fixture::TemporaryName("flood-runs");
  const std::string says = "FILE *f = fopen(\"" + sign + "\", \"w\"); fputs(\"runs\", f); fclose(f); ";
  const std::string plain = WriteGame(
      fixture::MinimalGameOf(BoxRunningOnCreate("int k = 0; " + says + "while (1) k++;")), "endless-plain.dat");
  const std::string refusing = WriteGame(
      fixture::MinimalGameOf(BoxRunningOnCreate("int a[2]; " + says + "while (1) free(a);")), "endless-free.dat");
  ASSERT_NE(plain, "");
  ASSERT_NE(refusing, "");
  const std::string signPath = fixture::TemporaryDirectory() + "/" + sign;
  for (const Program& program : kPlayers) {
    SCOPED_TRACE(program.name);
    const struct {
      const char* what;
      const std::string& game;
    } loops[] = {{"the plain loop", plain}, {"the refusing loop", refusing}};
    for (const auto& loop : loops) {
      SCOPED_TRACE(loop.what);
      QuitOutcome outcome = QuitWithStandardErrorFull(program, loop.game, signPath);
      ASSERT_TRUE(outcome.started);
      ASSERT_TRUE(outcome.ended) << "it did not quit";
      EXPECT_EQ(outcome.exitCode, 0);
      EXPECT_TRUE(players::QuitWithinBounds(outcome.secondsFromQuitToEnd, outcome.cpuSecondsFromQuitToEnd));
    }
  }
  std::remove(plain.c_str());
  std::remove(refusing.c_str());
}

// ---- The count of further messages --------------------------------------

// 5,000 divisions by zero in one run: the report shows the first messages in
// one record, then "... and N more messages" and the last one in a record
// of its own; together they account for all 5,000.
TEST(StandardErrorFlood, ARunsReportShowsTheCountOfFurtherMessagesAndTheLast) {
  const int kMessages = 5000;
  const std::string game =
      WriteGame(fixture::MinimalGameOf(BoxRunningOnCreate("int z = 0; int i; int k; for (k = 0; k < " +
                                                      std::to_string(kMessages) + "; k++) i = 1 / z; ExitGame();")),
                "divisions.dat");
  ASSERT_NE(game, "");
  const std::string message = "Illegal division by zero";
  for (const Program& program : kPlayers) {
    SCOPED_TRACE(program.name);
    ChildOutcome outcome = players::RunChild(RunOf(program, game));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
    const std::string& err = outcome.err;
    // The first record: its first message after the prefix, the others on
    // lines of their own, up to the count line.
    size_t head = err.find("warning SCRIPT: " + message + "\n");
    ASSERT_NE(head, std::string::npos) << err.substr(0, 2000);
    size_t countLine = err.find("warning SCRIPT: ... and ", head);
    ASSERT_NE(countLine, std::string::npos) << err.substr(0, 4000);
    const std::string record = err.substr(head, countLine - head);
    EXPECT_LE(record.size(), std::string("warning SCRIPT: \n").size() + 1023);
    EXPECT_EQ(record.find("record cut"), std::string::npos) << "the head is whole messages";
    const long long shown = (long long)CountOccurrences(record, message + "\n");
    EXPECT_EQ(CountOccurrences(record, "\n"), size_t(shown)) << "only the messages in the first record";
    long long more = std::atoll(err.c_str() + countLine + std::string("warning SCRIPT: ... and ").size());
    const std::string expectedCount = "warning SCRIPT: ... and " + std::to_string(more) + " more messages\n" + message +
                                      "\n";
    EXPECT_EQ(err.compare(countLine, expectedCount.size(), expectedCount), 0) << err.substr(countLine, 200);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(shown + more + 1, kMessages);
  }
  std::remove(game.c_str());
}

// ---- Names of damaged records -------------------------------------------

// One damaged action table, stored as "ball" and filed under six names, and
// the script "broken" whose record is cut short, each asked for again and
// again: each refusal is said once, naming its record.
fixture::GameFileWriter DamagedRecordsAskedForOften() {
  const std::vector<std::string> names = {"ball1", "ball2", "ball", "ball3", "ball4", "ball5"};
  std::string script = "int k; for (k = 0; k < 5; k++) {";
  for (const std::string& name : names)
    script += "CreateActor(\"" + name + "\", \"\", \"(none)\", \"(none)\", 200, 100, 1); DestroyActor(\"" + name +
              "\");";
  script += "CreateActor(\"puck\", \"\", \"(none)\", \"(none)\", 200, 100, 1); DestroyActor(\"puck\"); } ExitGame();";
  fixture::GameSpec spec = BoxRunningOnCreate(script);
  for (const std::string& name : names) spec.actors.push_back(fixture::SolidCanvasActor(name, 200, 100, 10, 10, 0xFC));
  spec.actors.push_back(fixture::SolidCanvasActor("puck", 200, 100, 10, 10, 0xFC));
  fixture::ActionTable ball;
  ball.name = "ball";
  ball.form = fixture::RecordForm::kBlockAsGiven;
  ball.records.push_back(fixture::Bytes{0xFF});
  ball.indexNames = names;
  spec.actions.push_back(ball);
  fixture::NamedText broken{"broken", "int unused = 1;", {}};
  spec.scripts.push_back(broken);
  fixture::ActionTable puck;
  puck.name = "puck";
  puck.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("broken").Data());
  spec.actions.push_back(puck);
  bool found = false;
  fixture::GameFileWriter game = fixture::WithScriptRecordClaimingEveryName(spec, broken, &found);
  EXPECT_TRUE(found);
  return game;
}

TEST(StandardErrorFlood, RefusedRecordsAreNamedOnceEach) {
  const std::string game = WriteGame(DamagedRecordsAskedForOften(), "damaged-names.dat");
  ASSERT_NE(game, "");
  for (const Program& program : kPlayers) {
    SCOPED_TRACE(program.name);
    ChildOutcome outcome = players::RunChild(RunOf(program, game));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(LinesWith(outcome.err, "action record").size(), 1u) << outcome.err;
    EXPECT_EQ(CountOccurrences(outcome.err, "warning ACTION: action record of \"ball\" refused: its 1 compressed "
                                            "bytes do not expand to a record\n"),
              1u)
        << outcome.err;
    EXPECT_EQ(LinesWith(outcome.err, "script record").size(), 1u) << outcome.err;
    EXPECT_EQ(CountOccurrences(outcome.err,
                               "warning SCRIPT: the script record of \"broken\" is cut short; the script is not used\n"),
              1u)
        << outcome.err;
  }
  std::remove(game.c_str());
}

}  // namespace
