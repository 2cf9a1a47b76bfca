// The same game, seed and input give the same run every time: the same
// frames and the same files, wherever the heap happens to put the actors.
// The game is a crowd of testers whose collision and timer events change
// the game's state (a shared counter, the actors' places) and log each
// event to a file, so any change in the order of events shows in the log
// and, through the places, on the screen. Each run starts with the heap
// laid out differently (blocks of another size and number held before it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr int kClones = 12;
constexpr int kFrames = 30;
constexpr const char* kLogFile = "same-run-events.txt";

// Appends "frame counter what event-actor collide-actor" to the log after
// the statement given (which changes the counter and a place).
std::string Logged(const std::string& change, const std::string& what, const std::string& other) {
  return change + " { FILE *f = fopen(\"" + std::string(kLogFile) +
         "\", \"a\"); fprintf(f, \"%d %d " + what + " %s %s\\n\", frame, n, clonename, " + other +
         "); fclose(f); }";
}

// Three names of kClones each, every ant.i overlapping its bee.i and cat.i:
// ant tests Any Actor, bee tests cat by name, cat tests ant by name and runs
// a timer.
// Every event moves its actor by an amount that follows the counter.
fixture::GameSpec CrowdGame() {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < kClones; ++i) {
    int x = 20 + 45 * (i % 6), y = 30 + 60 * (i / 6);
    actors.push_back(fixture::SolidCanvasActor("ant", x, y, 14, 14, 0x00FF00, i));
    actors.push_back(fixture::SolidCanvasActor("bee", x + 7, y + 5, 14, 14, 0xFF0000, i));
    actors.push_back(fixture::SolidCanvasActor("cat", x + 3, y + 10, 14, 14, 0x0000FF, i));
  }
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  fixture::VariableSpec counter;
  counter.name = "n";
  counter.type = 0;
  counter.size = 4;
  counter.count = 0;  // one number, not an array
  spec.variables.push_back(counter);
  spec.scripts.push_back({"hitA", Logged("n++; x = x + (n % 3) - 1;", "any", "collide.clonename"), {}});
  spec.scripts.push_back({"hitB", Logged("n++; y = y + (n % 3) - 1;", "byname", "collide.clonename"), {}});
  spec.scripts.push_back({"hitC", Logged("n += 2; x = x + 1 - (n % 4);", "byname", "collide.clonename"), {}});
  spec.scripts.push_back({"tickC", Logged("n += 3; y = y + 1 - (n % 3);", "timer", "\"-\""), {}});
  fixture::TimerSpec tick;
  tick.name = "tick";
  tick.interval = 100;
  spec.timers.push_back(tick);

  fixture::ActionTable a;
  a.name = "ant";
  a.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                          .Collision("Any Actor", 0, false)
                          .ScriptName("hitA")
                          .Data());
  fixture::ActionTable b;
  b.name = "bee";
  b.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                          .Collision("cat", 0, false)
                          .ScriptName("hitB")
                          .Data());
  fixture::ActionTable c;
  c.name = "cat";
  c.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
                          .Collision("ant", 0, false)
                          .ScriptName("hitC")
                          .Data());
  c.records.push_back(fixture::ActionRecordBuilder(kActionCreateTimer, kEventCreateActor)
                          .Target("Event Actor")
                          .TimerParams("tick", 100)
                          .Data());
  c.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventTimer).EventName("tick").ScriptName("tickC").Data());
  spec.actions.push_back(a);
  spec.actions.push_back(b);
  spec.actions.push_back(c);
  return spec;
}

// What one run left: the captured screens and the event log.
struct Outcome {
  harness::RunResult run;
  std::string log;
};

// Plays the game with `blocks` heap blocks of `size` bytes held from before
// the start to the end, so that the player's objects land elsewhere.
Outcome PlayWithHeapShifted(const std::string& game, int blocks, size_t size) {
  std::string logPath = ::testing::TempDir() + kLogFile;
  std::remove(logPath.c_str());
  std::vector<void*> held;
  for (int i = 0; i < blocks; ++i) held.push_back(std::malloc(size));
  Outcome outcome;
  outcome.run = e2e::PlayGame(game, kFrames, {5, 15, 30});
  for (void* block : held) std::free(block);
  std::ifstream in(logPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  outcome.log = text.str();
  std::remove(logPath.c_str());
  return outcome;
}

int LinesWith(const std::string& log, const std::string& word) {
  int count = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" " + word + " ") != std::string::npos) ++count;
  return count;
}

TEST(SameRunEveryTimeGame, FramesAndFilesAreTheSameWhateverTheHeapLayout) {
  std::string game = e2e::WriteGame(CrowdGame(), "same-run-crowd");
  const struct {
    int blocks;
    size_t size;
  } layouts[] = {{0, 0}, {1, 40}, {97, 72}, {13, 5000}, {301, 24}};
  std::vector<Outcome> outcomes;
  for (const auto& layout : layouts) {
    SCOPED_TRACE(std::to_string(layout.blocks) + " blocks of " + std::to_string(layout.size));
    outcomes.push_back(PlayWithHeapShifted(game, layout.blocks, layout.size));
    ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(outcomes.back().run, kFrames));
  }
  // The game did what the comparison needs: events of every kind, in
  // numbers where their order matters.
  const Outcome& first = outcomes.front();
  EXPECT_GT(LinesWith(first.log, "any"), kClones);
  EXPECT_GT(LinesWith(first.log, "byname"), kClones);
  EXPECT_GT(LinesWith(first.log, "timer"), kClones);
  for (size_t k = 1; k < outcomes.size(); ++k) {
    SCOPED_TRACE("layout " + std::to_string(k));
    const Outcome& other = outcomes[k];
    EXPECT_TRUE(other.log == first.log) << "the event logs differ";
    EXPECT_EQ(other.run.output, first.run.output);
    for (int frame : {5, 15, 30}) {
      ASSERT_EQ(first.run.screens.count(frame), 1u);
      ASSERT_EQ(other.run.screens.count(frame), 1u);
      const harness::Screen& a = first.run.screens.at(frame);
      const harness::Screen& b = other.run.screens.at(frame);
      EXPECT_EQ(a.width, b.width);
      EXPECT_EQ(a.height, b.height);
      EXPECT_TRUE(a.pixels == b.pixels) << "frame " << frame << " differs";
    }
  }
}

}  // namespace
