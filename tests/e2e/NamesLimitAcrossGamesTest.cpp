// Games played one after another in one process share the scripts' 65,536
// global names: a game's declaration texts stay when the next game loads.
// When a game finds too few names left for its actor variables, its author
// is told once what was left out and why: not that script memory is full,
// and not only by the undeclared names its scripts then meet.
//
// The first game leaves `spare` names free for the second: its box runs
// `spare` small scripts, each compiled into a function of its own name,
// then one that needs the game's declaration texts, which then take every
// name left. The next game's load removes the first game's scripts, so
// their names are free again. Each chain plays in a process of its own: the
// names taken stay taken for the life of the process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "platform/tvkLog.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr int kFrames = 3;
const char kUsedUp[] = "global names are used up";

// Declaration texts of globals: 32 of 2,048 (more than all the names),
// then 1,024, 512, ... 1. Each takes its names if they are all free and is
// refused whole otherwise, so together they take every name left. (A text
// of the game stream holds less than 64 KiB.)
std::vector<std::string> FillingTexts() {
  std::vector<int> sizes(32, 2048);
  for (int size = 1024; size >= 1; size /= 2) sizes.push_back(size);
  std::vector<std::string> texts;
  for (size_t part = 0; part < sizes.size(); ++part) {
    std::string text;
    for (int i = 0; i < sizes[part]; ++i)
      text += "int f" + std::to_string(part) + "_" + std::to_string(i) + ";";
    texts.push_back(text);
  }
  return texts;
}

fixture::GameSpec BoxGame() {
  return fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, e2e::kGreen)});
}

// The box runs the scripts, in this order, when it is made.
void AddCreateScripts(fixture::GameSpec& spec, const std::vector<std::string>& scripts) {
  fixture::ActionTable table;
  table.name = "box";
  for (size_t i = 0; i < scripts.size(); ++i) {
    std::string name = "onCreate" + std::to_string(i);
    spec.scripts.push_back({name, scripts[i], {}});
    table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor)
                                .ScriptName(name)
                                .Data());
  }
  spec.actions.push_back(table);
}

fixture::GameSpec FillingGame(int spare) {
  fixture::GameSpec spec = BoxGame();
  spec.declarations = FillingTexts();
  // A game played from its own file compiles its declarations when a script
  // first needs them, and only with a named global code beside them.
  spec.globalCodes.push_back({"helpers", "int twice(int n) { return 2 * n; }", {}});
  std::vector<std::string> scripts(size_t(spare), ";");
  scripts.push_back("f0_0 = 1;");
  AddCreateScripts(spec, scripts);
  return spec;
}

fixture::GameSpec GameWithActorVariables(
    std::vector<std::pair<std::string, int>> variables = {{"hp", 0}, {"mana", 1}}) {
  fixture::GameSpec spec = BoxGame();
  spec.actorVariables = {};
  for (const auto& variable : variables) spec.actorVariables.push_back({variable.first, static_cast<uint8_t>(variable.second)});
  AddCreateScripts(spec, {"hp = 5; mana = 2.5;"});
  return spec;
}

// Plays the filling game, then the game with actor variables, in a child
// process; what the second game logged at the warning level, one entry a
// line (its lines joined by " | ").
std::string SecondGamesWarnings(int spare, const fixture::GameSpec& secondGame = GameWithActorVariables()) {
  // The games' files are named after the test's process too: copies of
  // the test that run at once (and the tests of this file, which ctest may
  // run side by side) share the temporary directory, and a game file
  // written over while another process reads it plays as some other game.
  pid_t testProcess = getpid();
  int channel[2];
  if (pipe(channel) != 0) return "no pipe";
  pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(channel[0]);
    std::string tag = std::to_string(spare) + "-" + std::to_string(testProcess);
    std::string report;
    std::string filling = e2e::WriteGame(FillingGame(spare), "names-filling-" + tag);
    e2e::PlayGame(filling, kFrames);
    unlink(filling.c_str());
    {
      tvkLogCapture log;
      std::string shortOfNames = e2e::WriteGame(secondGame, "names-short-" + tag);
      harness::RunResult second = e2e::PlayGame(shortOfNames, kFrames);
      unlink(shortOfNames.c_str());
      if (!second.opened) report += "not opened\n";
      for (const tvkLogEntry& entry : log.Entries()) {
        if (entry.level != TVK_LOG_WARNING) continue;
        std::string text = entry.text;
        for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, " | ");
        report += text + "\n";
      }
    }
    (void)!write(channel[1], report.data(), report.size());
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, size_t(n));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "the chain's process failed\n";
  return report;
}

size_t LinesWith(const std::string& report, const std::string& part) {
  size_t count = 0;
  for (size_t at = report.find(part); at != std::string::npos; at = report.find(part, at + 1))
    ++count;
  return count;
}

TEST(NamesLimitAcrossGames, AGameLeftWithTooFewNamesForItsActorVariablesSaysSoOnce) {
  int limitMet = 0, allDeclared = 0;
  // None left, too few to measure the script type Actor, too few for both,
  // for one, and enough.
  for (int spare : {0, 1, 2, 3, 6}) {
    SCOPED_TRACE(std::to_string(spare) + " names left");
    std::string report = SecondGamesWarnings(spare);
    EXPECT_EQ(LinesWith(report, "not opened"), 0u) << report;
    EXPECT_EQ(LinesWith(report, "process failed"), 0u) << report;
    EXPECT_EQ(LinesWith(report, "script memory is full"), 0u) << report;
    size_t usedUp = LinesWith(report, kUsedUp);
    EXPECT_LE(usedUp, 1u) << report;
    if (usedUp == 0) {
      // Both declared: the script that sets them compiles.
      ++allDeclared;
      EXPECT_EQ(LinesWith(report, "Undeclared identifier"), 0u) << report;
      continue;
    }
    ++limitMet;
    // The line names what was left out, and the scripts' undeclared names
    // are among those.
    size_t named = report.find(kUsedUp);
    std::string line = report.substr(named, report.find('\n', named) - named);
    bool hp = LinesWith(line, " hp") > 0, mana = LinesWith(line, "mana") > 0;
    EXPECT_TRUE(hp || mana) << line;
    if (LinesWith(report, "Undeclared identifier hp")) EXPECT_TRUE(hp) << report;
    if (LinesWith(report, "Undeclared identifier mana")) EXPECT_TRUE(mana) << report;
  }
  // With no name left the limit is met; with six, all is declared.
  EXPECT_GT(limitMet, 0);
  EXPECT_GT(allDeclared, 0);
}

// With no name left, the line lists what was left out in the order the
// game declares it, whatever order the names would hash to.
TEST(NamesLimitAcrossGames, TheActorVariablesLeftOutAreListedAsTheGameDeclaresThem) {
  const std::vector<std::vector<std::string>> orders = {
      {"hp", "mana"}, {"mana", "hp"}, {"zeta", "alpha", "mid", "beta", "omega"}};
  for (const std::vector<std::string>& order : orders) {
    std::vector<std::pair<std::string, int>> variables;
    std::string listed;
    for (const std::string& name : order) {
      variables.push_back({name, 0});
      listed += (listed.empty() ? "" : ", ") + name;
    }
    SCOPED_TRACE(listed);
    std::string report = SecondGamesWarnings(0, GameWithActorVariables(variables));
    EXPECT_EQ(LinesWith(report, "the actor variables " + listed + " are not declared"), 1u) << report;
  }
}

}  // namespace
