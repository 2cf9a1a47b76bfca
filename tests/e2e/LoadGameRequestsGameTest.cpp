// Games that ask for another game again and again, within one frame and
// without end, played headless. A request names the game to load; the game
// loaded is the one named last, once, however many requests came before
// the player took the first. The counts expected follow from the games'
// scripts; the player's log line "playing <path>" counts the loads, and the
// game loaded writes one line to a file each time its box is created.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "actors/ActionKinds.h"
#include "interpreter/script_embedding.h"
#include "platform/tvkLog.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/ScreenGame.h"

namespace {

using e2e::AreaOf;
using e2e::kGreen;
using e2e::kRed;

const char kLostRequest[] = "was lost: the event queue is full";

// Entries of the capture whose text holds the part.
size_t EntriesWith(const tvkLogCapture& log, const char* part) {
  size_t count = 0;
  for (const tvkLogEntry& entry : log.Entries()) count += entry.text.find(part) != std::string::npos;
  return count;
}

size_t LinesIn(const std::string& path) {
  std::ifstream in(path);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

class LoadGameRequestsGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests run side by side in processes of their own: each names its
    // own game and starts file.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    startsFile_ = test + "-starts.txt";
    startsPath_ = ::testing::TempDir() + startsFile_;
    std::remove(startsPath_.c_str());
    nextGame_ = WriteNextGame(startsFile_, "next-game-of-" + test);
  }
  void TearDown() override { std::remove(startsPath_.c_str()); }

  // The game loaded: a green box whose Create Actor script appends a line
  // to the starts file (in the game's directory).
  static std::string WriteNextGame(const std::string& startsFile, const std::string& name) {
    fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("green", 100, 50, 20, 30, kGreen)});
    spec.scripts.push_back(
        {"started", std::string("FILE *f = fopen(\"") + startsFile + "\", \"a\"); fputs(\"started\\n\", f); fclose(f);", {}});
    AddScript(spec, "green", kEventCreateActor, "started");
    return e2e::WriteGame(spec, name);
  }

  // A game of one red box whose Draw Actor script is the text.
  static std::string WriteAskingGame(const std::string& name, const std::string& script) {
    fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("red", 10, 20, 30, 40, kRed)});
    spec.scripts.push_back({"ask", script, {}});
    AddScript(spec, "red", kEventDrawActor, "ask");
    return e2e::WriteGame(spec, name);
  }

  static void AddScript(fixture::GameSpec& spec, const std::string& actor, int32_t event, const std::string& script) {
    fixture::ActionTable table;
    table.name = actor;
    table.records.push_back(fixture::ActionRecordBuilder(kActionScriptEditor, event).ScriptName(script).Data());
    spec.actions.push_back(table);
  }

  std::string startsFile_;
  std::string startsPath_;
  std::string nextGame_;
};

// 300 requests in frame 3 (whose scripts see 2 frames run), each naming a game that does not exist, then one
// naming the next game: the next game starts once (in frame 4 its box shows
// and the red one is gone), nothing is said lost, and a game named before
// the last is never tried (it would end the player).
TEST_F(LoadGameRequestsGameTest, ManyRequestsInOneFrameLoadTheGameNamedLastOnce) {
  const std::string missing = ::testing::TempDir() + "no-such-game-";
  const std::string game = WriteAskingGame(
      "asks-300-times", "if (frame == 2) { int i; char name[256]; for (i = 0; i < 300; i++) { sprintf(name, \"" +
                            missing + "%d\", i); LoadGame(name); } LoadGame(\"" + nextGame_ + "\"); }");
  tvkLogCapture log;
  harness::RunResult run = e2e::PlayGame(game, 6, {3, 5});
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_FALSE(run.ended);
  EXPECT_FALSE(run.stalled);
  EXPECT_EQ(run.framesRun, 6);
  EXPECT_EQ(EntriesWith(log, ("playing " + nextGame_).c_str()), 1u);
  EXPECT_EQ(LinesIn(startsPath_), 1u);
  EXPECT_EQ(EntriesWith(log, kLostRequest), 0u);
  EXPECT_EQ(AreaOf(run.screens[3], kRed).pixels, 30 * 40);
  EXPECT_EQ(AreaOf(run.screens[5], kRed).pixels, 0);
  EXPECT_EQ(AreaOf(run.screens[5], kGreen).pixels, 20 * 30);
}

// A stand-in for someone asking the player to quit while a script asks for
// a game without end: at the script's first stop poll a quit is posted, as a
// signal's would be, and the player's own poll decides. A quit that finds no
// room stops the script all the same, so that the test ends and says so.
vm_stop_poll_t gPlayersPoll = nullptr;
bool gQuitFoundRoom = false;
int gStopPolls = 0;

int QuitFromOutside() {
  ++gStopPolls;
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  gQuitFoundRoom = SDL_PushEvent(&quit) == 0;
  if (!gQuitFoundRoom) return 1;
  return gPlayersPoll ? gPlayersPoll() : 1;
}

void QuitFromOutsideAfterFirstFrame(int frame, void*) {
  if (frame != 1) return;
  vm_stop_poll_t players = interp_set_stop_poll(QuitFromOutside);
  if (players != QuitFromOutside) gPlayersPoll = players;
}

// `while (1) LoadGame(...)` in frame 3: the quit asked for finds room in
// the queue and stops the script; the request waiting is handled first (the
// next game is loaded, once), then the quit ends the game before the next
// game's first frame. Nothing is said lost.
TEST_F(LoadGameRequestsGameTest, EndlessRequestsLeaveRoomForAQuitAndLoadTheGameOnce) {
  const std::string game = WriteAskingGame("asks-forever", "if (frame == 2) { while (1) { LoadGame(\"" + nextGame_ + "\"); } }");
  gStopPolls = 0;
  gQuitFoundRoom = false;
  tvkLogCapture log;
  harness::RunResult run = e2e::PlayGame(game, 10, {}, {}, QuitFromOutsideAfterFirstFrame);
  interp_set_stop_poll(gPlayersPoll);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(gStopPolls, 1);
  EXPECT_TRUE(gQuitFoundRoom);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.framesRun, 3);
  EXPECT_EQ(EntriesWith(log, ("playing " + nextGame_).c_str()), 1u);
  EXPECT_EQ(EntriesWith(log, kLostRequest), 0u);
}

}  // namespace
