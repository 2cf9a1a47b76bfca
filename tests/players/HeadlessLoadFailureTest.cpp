// tvk-headless ends a game whose script asks for a game that does not open
// as the players end it (the reason, exit code 1), and its summary says why
// the game ended: the game to load could not be opened, not damaged data.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "actors/ActionKinds.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/players/ChildProcess.h"

namespace {

constexpr int kLoadKey = 'l';
constexpr int kPressFrame = 5;
constexpr int kFrames = 20;

// A red box whose Key Down 'l' runs the script.
std::string WriteLoadingGame(const std::string& name) {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("red", 10, 20, 30, 40, 0xF80000)});
  spec.scripts.push_back({"load", "LoadGame(\"missing.dat\"); ExitGame();", {}});
  fixture::ActionTable table;
  table.name = "red";
  table.records.push_back(
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(kLoadKey).ScriptName("load").Data());
  spec.actions.push_back(table);
  fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
  std::string path = ::testing::TempDir() + name;
  EXPECT_TRUE(game.WriteTo(path));
  return path;
}

TEST(HeadlessLoadFailure, AGameToLoadThatDoesNotOpenIsSaidToHaveEndedTheGame) {
  std::string game = WriteLoadingGame("headless-loads-missing.dat");
  std::string input = ::testing::TempDir() + "headless-loads-missing.input";
  FILE* file = std::fopen(input.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fprintf(file, "%d key down %d\n%d key up %d\n", kPressFrame, kLoadKey, kPressFrame, kLoadKey);
  std::fclose(file);

  players::ChildRun run;
  run.argv = {TVK_HEADLESS, game, input, std::to_string(kFrames)};
  run.env = {{"TVK_LOG", "warning"}};
  run.timeoutSeconds = 60;
  players::ChildOutcome outcome = players::RunChild(run);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
  // The players' reason, said once.
  std::string reason = players::LineStartingWith(outcome.err, "tvk-headless: No game to play: none of these files opens: ");
  EXPECT_NE(reason.find("missing.dat (not found)"), std::string::npos) << outcome.err;
  EXPECT_EQ(players::CountOccurrences(outcome.err, "No game to play"), 1u) << outcome.err;
  // The key reaches the game once kPressFrame frames have run; the load it
  // asks for is taken before another frame.
  EXPECT_EQ(players::LineStartingWith(outcome.err, "tvk-headless: ran "),
            "tvk-headless: ran " + std::to_string(kPressFrame) + " of " + std::to_string(kFrames) +
                " frames; the game to load could not be opened, which ended the game after frame " +
                std::to_string(kPressFrame))
      << outcome.err;
  EXPECT_EQ(outcome.err.find("damaged"), std::string::npos) << outcome.err;
  std::remove(input.c_str());
  std::remove(game.c_str());
}

}  // namespace
