// What a played game reads of the keys every frame (GetKeyState, not only
// the key events it gets): a key the input holds from one frame to another
// is held in GetKeyState for exactly the frames in between, whether it is
// one of SDL's keys or one of the handheld's buttons. And a key SDL finds
// up with no event (it read the keyboard again) stops its repeated Key Down
// actions as a release does, with no Key Up action (there was no event).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "game/KeyCodes.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

// Each key, and the frames (counted as the input counts them: an event at
// frame N comes after N frames ran) at which it goes down and up.
struct HeldKey {
  const char* what;
  int code;
  int downAt, upAt;
};
const HeldKey kHeld[] = {
    {"left arrow", SDLK_LEFT, 3, 9},
    {"space", SDLK_SPACE, 5, 6},
    {"the handheld's button A", kKeyButtonA, 4, 12},
};
constexpr int kFrames = 15;

// A probe whose every-frame script appends a line of GetKeyState()[code]
// for each key.
TEST(KeyStateGame, AKeyHeldByTheInputIsHeldInGetKeyStateForTheFramesBetween) {
  const std::string file = "key-state-probe.txt";
  const std::string path = ::testing::TempDir() + file;
  std::remove(path.c_str());
  std::string format, values;
  std::vector<harness::InputEvent> input;
  for (const HeldKey& key : kHeld) {
    format += " %d";
    values += ", k[" + std::to_string(key.code) + "]";
    input.push_back(harness::KeyAt(key.downAt, true, key.code));
    input.push_back(harness::KeyAt(key.upAt, false, key.code));
  }
  std::sort(
      input.begin(), input.end(),
      [](const harness::InputEvent& a, const harness::InputEvent& b) { return a.frame < b.frame; });
  std::string game =
      e2e::WriteGame(e2e::BoxRunningEveryFrame("char *k = GetKeyState(); FILE *f = fopen(\"" +
                                               file + "\", \"a\"); fprintf(f, \"" + format +
                                               "\\n\"" + values + "); fclose(f);"),
                     "key-state-probe");
  harness::RunResult run = e2e::PlayGame(game, kFrames, {}, input);
  ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, kFrames));

  std::ifstream in(path);
  std::vector<std::vector<int>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream values(line);
    std::vector<int> held;
    for (int value; values >> value;) held.push_back(value);
    lines.push_back(held);
  }
  // The game's first frames show no actor yet, so the lines start some
  // frames in: what is checked is each key held for as many frames as the
  // input held it, all keys counted from the same frame.
  bool first = true;
  int offset = 0;  // the line of the frame after the input's frame 0
  for (size_t i = 0; i < sizeof kHeld / sizeof kHeld[0]; ++i) {
    SCOPED_TRACE(kHeld[i].what);
    std::vector<int> heldLines;
    for (size_t line = 0; line < lines.size(); ++line) {
      ASSERT_EQ(lines[line].size(), sizeof kHeld / sizeof kHeld[0]) << "line " << line;
      if (lines[line][i] == 1) heldLines.push_back(int(line));
      EXPECT_TRUE(lines[line][i] == 0 || lines[line][i] == 1) << "line " << line;
    }
    ASSERT_EQ(heldLines.size(), size_t(kHeld[i].upAt - kHeld[i].downAt));
    EXPECT_EQ(heldLines.back() - heldLines.front() + 1, int(heldLines.size()))
        << "held, released and held again";
    if (first) offset = heldLines.front() - kHeld[i].downAt;
    first = false;
    EXPECT_EQ(heldLines.front() - kHeld[i].downAt, offset)
        << "held from another frame than the others";
  }
  std::remove(path.c_str());
}

// Keys pressed and let go in each way the input can; the box's Key Down
// actions (repeated while the key is held) and Key Up actions log each run.
// A press runs its action once, then the frames from the one after the
// press to the one before the release repeat it: 1 + (up - down) runs.
struct LetGoKey {
  const char* what;
  int code;
  std::vector<harness::InputEvent> input;
  int keyDownRuns, keyUpRuns;
};

TEST(KeyStateGame, AKeyReleasedUnheardStopsItsRepeatedKeyDownActionsLikeARelease) {
  constexpr int kDown = 3, kUp = 9, kAgain = 12, kUpAgain = 14;
  const std::vector<LetGoKey> keys = {
      {"released", 'a', {harness::KeyAt(kDown, true, 'a'), harness::KeyAt(kUp, false, 'a')}, 1 + (kUp - kDown), 1},
      {"released unheard", 'b', {harness::KeyAt(kDown, true, 'b'), harness::KeyUnheardAt(kUp, false, 'b')},
       1 + (kUp - kDown), 0},
      {"released unheard, then pressed and released", 'c',
       {harness::KeyAt(kDown, true, 'c'), harness::KeyUnheardAt(kUp, false, 'c'), harness::KeyAt(kAgain, true, 'c'),
        harness::KeyAt(kUpAgain, false, 'c')},
       1 + (kUp - kDown) + 1 + (kUpAgain - kAgain), 1},
  };
  const std::string file = "key-runs.txt";
  const std::string path = ::testing::TempDir() + file;
  std::remove(path.c_str());
  fixture::GameSpec spec = e2e::BoxRunningEveryFrame("");
  std::vector<harness::InputEvent> input;
  for (const LetGoKey& key : keys) {
    std::string code = std::to_string(key.code);
    for (bool down : {true, false}) {
      std::string name = std::string(down ? "down" : "up") + code;
      spec.scripts.push_back({name, "FILE *f = fopen(\"" + file + "\", \"a\"); fprintf(f, \"" + (down ? "D" : "U") +
                                        " " + code + "\\n\"); fclose(f);", {}});
      spec.actions[0].records.push_back(
          fixture::ActionRecordBuilder(kActionScriptEditor, down ? kEventKeyDown : kEventKeyUp)
              .Key(key.code)
              .ScriptName(name)
              .Data());
    }
    input.insert(input.end(), key.input.begin(), key.input.end());
  }
  std::stable_sort(
      input.begin(), input.end(),
      [](const harness::InputEvent& a, const harness::InputEvent& b) { return a.frame < b.frame; });
  std::string game = e2e::WriteGame(spec, "key-runs");
  constexpr int kFrames = 20;
  harness::RunResult run = e2e::PlayGame(game, kFrames, {}, input);
  ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, kFrames));

  std::ifstream in(path);
  std::map<int, int> downRuns, upRuns;
  for (std::string kind; in >> kind;) {
    int code = 0;
    ASSERT_TRUE(bool(in >> code));
    (kind == "D" ? downRuns : upRuns)[code]++;
  }
  for (const LetGoKey& key : keys) {
    SCOPED_TRACE(key.what);
    EXPECT_EQ(downRuns[key.code], key.keyDownRuns);
    EXPECT_EQ(upRuns[key.code], key.keyUpRuns);
  }
  std::remove(path.c_str());
}

}  // namespace
