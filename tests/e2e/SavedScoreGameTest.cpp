// Saved variables end to end: a game whose script saves a score and quits,
// then a second game that loads the score and shows it by placing a box at
// x = score. Both games are written by the fixture writer and played
// headless; the file lies in the games' own directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::kGreen;
using e2e::LeftEdgeOf;

class SavedScoreGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = ::testing::TempDir() + "saved_score_game/";
    mkdir(directory_.c_str(), 0700);
    std::remove((directory_ + "score.sav").c_str());
  }
  void TearDown() override {
    for (const char* name : {"score.sav", "saver.game", "shower.game"})
      std::remove((directory_ + name).c_str());
  }

  // A 320 x 240 game: a view, and a green box whose Create Actor event runs
  // the script; the game declares the variable score in the group "hiscore".
  fixture::GameSpec GameRunning(const std::string& script) {
    fixture::GameSpec spec =
        fixture::ScreenGameWith({fixture::SolidCanvasActor("box", 0, 50, 10, 10, kGreen)});
    fixture::VariableSpec score;
    score.name = "score";
    score.type = 0;  // a script long
    score.count = 0;  // a single value, not an array
    score.size = 4;
    score.group = "hiscore";
    spec.variables.push_back(score);
    spec.scripts.push_back({"onCreate", script, {}});
    fixture::ActionTable table;
    table.name = "box";
    table.records.push_back(
        fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor).ScriptName("onCreate").Data());
    spec.actions.push_back(table);
    return spec;
  }

  std::string Write(const fixture::GameSpec& spec, const std::string& name) {
    fixture::GameFileWriter game = fixture::MinimalGameOf(spec);
    std::string path = directory_ + name;
    EXPECT_TRUE(game.WriteTo(path));
    return path;
  }

  static harness::RunResult Play(const std::string& game, int frames) {
    return e2e::PlayGame(game, frames, {frames});
  }

  bool SavedFileExists() const {
    struct stat info;
    return stat((directory_ + "score.sav").c_str(), &info) == 0 && info.st_size > 10;
  }

  std::string directory_;
};

TEST_F(SavedScoreGameTest, AScoreSavedByOneRunIsLoadedAndShownByTheNext) {
  std::string shower = Write(GameRunning("loadVars(\"score.sav\", \"hiscore\"); x = score;"), "shower.game");
  // Without a saved file the score stays 0 and the box stays at the left.
  harness::RunResult before = Play(shower, 3);
  ASSERT_TRUE(before.opened) << before.output;
  int leftWithoutFile = LeftEdgeOf(before.screens[3], kGreen);
  ASSERT_GE(leftWithoutFile, 0);

  std::string saver = Write(GameRunning("score = 123; saveVars(\"score.sav\", \"hiscore\"); ExitGame();"),
                            "saver.game");
  harness::RunResult saved = Play(saver, 5);
  ASSERT_TRUE(saved.opened) << saved.output;
  EXPECT_LT(saved.framesRun, 5) << "ExitGame ends the run";
  ASSERT_TRUE(SavedFileExists());

  harness::RunResult after = Play(shower, 3);
  ASSERT_TRUE(after.opened) << after.output;
  EXPECT_EQ(LeftEdgeOf(after.screens[3], kGreen), leftWithoutFile + 123);
}

}  // namespace
