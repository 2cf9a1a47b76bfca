// The controller object: defaults, reserved names, clearing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/KeyCodes.h"
#include "game/GameControl.h"
#include "game/ScriptLoadHooks.h"

namespace {

// Constructing a GameControl makes it the one TheGameControl returns, and the values checked here
// are the ones a controller starts with before any game is loaded.
TEST(GameControl, FreshControllerHasTheDocumentedDefaults) {
  GameControl controller;
  EXPECT_EQ(TheGameControl(), &controller);
  EXPECT_EQ(controller.width, 320);
  EXPECT_EQ(controller.height, 240);
  EXPECT_EQ(controller.frameRate, 30);
  EXPECT_EQ(controller.stereo, 1);
  EXPECT_EQ(controller.mixingChannels, 8);
  EXPECT_EQ(controller.audioRate, 22050);
  EXPECT_EQ(controller.suspendOnFocusLoss, 1);
  EXPECT_EQ(controller.escQuits, 1);
  EXPECT_EQ(controller.showCursorInPlay, 0);
  EXPECT_EQ(controller.viewMargin, 20);
  EXPECT_EQ(controller.reservedWord3, -1);
  EXPECT_FALSE(controller.InGameMode());
}

// The free functions InGameModeNow and IsStandaloneNow read through TheGameControl and give false
// when there is none. Destroying the controller at the end of the inner block puts that pointer
// back to null.
TEST(GameControl, NoControllerMeansNotInPlay) {
  EXPECT_EQ(TheGameControl(), nullptr);
  EXPECT_FALSE(InGameModeNow());
  EXPECT_FALSE(IsStandaloneNow());
  {
    GameControl controller;
    controller.gameMode = 1;
    controller.standalone = 1;
    EXPECT_TRUE(InGameModeNow());
    EXPECT_TRUE(IsStandaloneNow());
  }
  EXPECT_EQ(TheGameControl(), nullptr);
  EXPECT_FALSE(InGameModeNow());
}

// The reserved names are entered in both the running and inactive indexes as small pointer values
// rather than actors: 1 to 4 for the special targets and 0 for Axis. A fresh running index holds
// exactly these five names.
TEST(GameControl, ReservedNamesStandForTheSpecialTargets) {
  GameControl controller;
  const struct {
    const char* name;
    uintptr_t value;
  } cases[] = {{"Event Actor", 1}, {"Parent Actor", 2}, {"Creator Actor", 3}, {"Collide Actor", 4}, {"Axis", 0}};
  for (const auto& c : cases) {
    for (ActorIndex* index :
         {&controller.registry.runningActors, &controller.registry.inactiveActors}) {
      Actor** found = index->Find(tvkString(c.name));
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(*found), c.value) << c.name;
    }
  }
  EXPECT_EQ(controller.registry.runningActors.numItems, 5u);
}

}  // namespace

namespace {

// What ClearGame decides about, as plain values.
struct ClearableState {
  std::string gameFileName, loadDirectory, editorDirectory, text1, text2;
  int keepClear, screenFlag, thirdScreenFlag, motionCompensation, clearing;
  int variables, timerDefinitions, sounds, paths, scripts, deviceKeys;
  int mappedA;

  bool operator==(const ClearableState& o) const {
    return gameFileName == o.gameFileName && loadDirectory == o.loadDirectory &&
           editorDirectory == o.editorDirectory && text1 == o.text1 && text2 == o.text2 &&
           keepClear == o.keepClear && screenFlag == o.screenFlag && thirdScreenFlag == o.thirdScreenFlag &&
           motionCompensation == o.motionCompensation && clearing == o.clearing && variables == o.variables &&
           timerDefinitions == o.timerDefinitions && sounds == o.sounds && paths == o.paths &&
           scripts == o.scripts && deviceKeys == o.deviceKeys && mappedA == o.mappedA;
  }
};

// A tvkString with no buffer becomes an empty std::string, so cleared texts compare equal to "".
std::string Text(tvkString text) { return text.GetCharBuf() ? text.GetCharBuf() : ""; }

// The snapshot reads the mapping of device key 429 with gameMode set to 1 and then restores the
// saved mode, so taking a snapshot leaves the controller as it was.
ClearableState Snapshot(GameControl& c) {
  uint8_t mode = c.gameMode;
  c.gameMode = 1;
  int mappedA = c.MapDeviceKey(static_cast<SDLKey>(429));
  c.gameMode = mode;
  return {Text(c.gameFileName), Text(c.loadDirectory), Text(c.editorDirectory), Text(c.text1), Text(c.text2),
          c.keepClear, c.screenFlag, c.thirdScreenFlag, c.motionCompensation, c.clearing,
          c.variables.numItems, c.timerDefinitions.numItems, c.soundCache.numItems, c.paths.numItems,
          c.scripts.numItems, c.deviceKeyMap.numItems, mappedA};
}

// FillGame sets every field ClearGame decides about to a non-default value. Key 429 maps to space,
// and one extra pair maps F1 to F2.
void FillGame(GameControl& c) {
  c.gameFileName = "game.tvk";
  c.loadDirectory = "/games";
  c.editorDirectory = "/editor";
  c.text1 = "one";
  c.text2 = "Caption";
  c.keepClear = 1;
  c.screenFlag = 1;
  c.thirdScreenFlag = 1;
  c.motionCompensation = 1;
  stVarInfo var;
  var.name = "score";
  c.variables.Add(var.name, var);
  c.timerDefinitions.Add(tvkString("tick"), stTimerDefinition());
  c.deviceKeyMap.Add(static_cast<SDLKey>(429), SDLK_SPACE);
  c.deviceKeyMap.Add(SDLK_F1, SDLK_F2);
}

// After clearing, all texts are empty, the flags and collections are 0, and the device key map
// holds 35 entries again with 429 mapped back to 'a'. A second ClearGame must produce exactly the
// same snapshot.
TEST(GameControlClearing, ClearGameDropsTheGameAndTwiceLeavesTheSameState) {
  GameControl controller;
  FillGame(controller);
  controller.ClearGame();
  ClearableState once = Snapshot(controller);
  ClearableState expected = {"", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 35, SDLK_a};
  EXPECT_TRUE(once == expected);
  controller.ClearGame();
  EXPECT_TRUE(Snapshot(controller) == once);
}

// What the script engine's clearing saw each time it was called.
struct ClearFinishedCall {
  // This is the argument the hook was called with, which the hook returns unchanged.
  int value;
  int deviceKeys;  // entries of the device key map then
  int mappedA;     // what the button 429 gave then
};
// The hook appends to this global; the test empties it before clearing so that only that test's
// calls are counted.
std::vector<ClearFinishedCall> clearFinishedCalls;

// The hook finds the controller through TheGameControl, so it may run only while a controller
// exists. Like Snapshot, it reads key 429's mapping with gameMode set to 1 and restores the mode
// afterwards.
int RecordClearFinished(int value) {
  GameControl& c = *TheGameControl();
  uint8_t mode = c.gameMode;
  c.gameMode = 1;
  int mappedA = c.MapDeviceKey(static_cast<SDLKey>(429));
  c.gameMode = mode;
  clearFinishedCalls.push_back({value, int(c.deviceKeyMap.numItems), mappedA});
  return value;
}

// The script engine's own clearing is the last step of every clearing: the
// game's key map (429 to space) is back to the defaults (429 to 'a') when
// it runs.
TEST(GameControlClearing, TheScriptEnginesClearingRunsLastEachTime) {
  GameControl controller;
  FillGame(controller);
  // The hooks start zeroed so that only clearFinished is set. The saved hooks go back before the
  // ASSERT below, so a failure cannot leave the recorder installed for later tests.
  ScriptLoadHooks hooks = {};
  hooks.clearFinished = RecordClearFinished;
  ScriptLoadHooks saved = SetScriptLoadHooks(hooks);
  clearFinishedCalls.clear();
  controller.ClearGame();
  ClearableState cleared = Snapshot(controller);
  controller.ClearGame();
  SetScriptLoadHooks(saved);
  ASSERT_EQ(clearFinishedCalls.size(), 2u);
  for (const ClearFinishedCall& call : clearFinishedCalls) {
    EXPECT_EQ(call.value, 0);
    EXPECT_EQ(call.mappedA, SDLK_a);
    // On each call the key map already has the size of the cleared map and 429 already maps to
    // 'a', which shows the defaults were restored before the hook ran.
    EXPECT_EQ(call.deviceKeys, cleared.deviceKeys);
  }
}

// With imageFiles set, ClearGame keeps the file name, both directories, text2 and keepClear. It
// still clears text1, screenFlag and the variables.
TEST(GameControlClearing, ImageFilesFlagKeepsTheFileAndDirectoryTexts) {
  GameControl controller;
  FillGame(controller);
  controller.imageFiles = 1;
  controller.ClearGame();
  ClearableState state = Snapshot(controller);
  EXPECT_EQ(state.gameFileName, "game.tvk");
  EXPECT_EQ(state.loadDirectory, "/games");
  EXPECT_EQ(state.editorDirectory, "/editor");
  EXPECT_EQ(state.text2, "Caption");
  EXPECT_EQ(state.keepClear, 1);
  EXPECT_EQ(state.text1, "");
  EXPECT_EQ(state.screenFlag, 0);
  EXPECT_EQ(state.variables, 0);
}

// GetActorStateOffset gives 0 for a removed actor unless its second argument is true, and 0 for an
// unknown name either way. Marking an unknown name as removed adds no entry.
TEST(GameControlLookups, OffsetsAndTimerDefinitionsByName) {
  GameControl controller;
  stActorState state;
  state.offset = 1234;
  controller.actorStates.Add(tvkString("ship.0"), state);
  EXPECT_EQ(controller.GetActorStateOffset(tvkString("ship.0"), false), 1234u);
  controller.MarkActorRemoved(tvkString("ship.0"));
  EXPECT_EQ(controller.GetActorStateOffset(tvkString("ship.0"), false), 0u);
  EXPECT_EQ(controller.GetActorStateOffset(tvkString("ship.0"), true), 1234u);
  EXPECT_EQ(controller.GetActorStateOffset(tvkString("rock.0"), true), 0u);
  controller.MarkActorRemoved(tvkString("rock.0"));  // unknown: nothing
  EXPECT_EQ(controller.actorStates.numItems, 1u);

  // An unknown actor name gives action offset 0 rather than failing.
  controller.actionOffsets.Add(tvkString("ship"), 77);
  EXPECT_EQ(controller.GetActionOffset(tvkString("ship")), 77u);
  EXPECT_EQ(controller.GetActionOffset(tvkString("rock")), 0u);

  stTimerDefinition tick;
  tick.interval = 500;
  controller.timerDefinitions.Add(tvkString("tick"), tick);
  // The timer lookup uses the text before " (", so "tick (ship.0)" and plain "tick" both find the
  // "tick" definition, while "tock (ship.0)" finds nothing.
  const stTimerDefinition* found = controller.GetTimerDefinition(tvkString("tick (ship.0)"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->interval, 500u);
  EXPECT_NE(controller.GetTimerDefinition(tvkString("tick")), nullptr);
  EXPECT_EQ(controller.GetTimerDefinition(tvkString("tock (ship.0)")), nullptr);
}

}  // namespace

#include "interpreter/script_memory.h"

namespace {

// ClearVariables writes zeros over exactly `size` bytes at each variable's script-memory address.
// A variable with no data address set sits in the same map, and the bound ones are still cleared.
TEST(GameControlVariables, ClearVariablesZeroesEveryValueInScriptMemory) {
  GameControl controller;
  script_addr_t scoreAddress = 0, namesAddress = 0;
  unsigned char* score = static_cast<unsigned char*>(script_bind_host_variable(4, &scoreAddress));
  unsigned char* names = static_cast<unsigned char*>(script_bind_host_variable(40, &namesAddress));
  ASSERT_NE(score, nullptr);
  ASSERT_NE(names, nullptr);
  // Non-zero patterns make any zeroing visible, and they also show the bytes past a variable's
  // size are left alone.
  memset(score, 0x5A, 4);
  memset(names, 0x33, 40);
  stVarInfo scoreVar, namesVar, unbound;
  scoreVar.name = "score";
  scoreVar.data = scoreAddress;
  scoreVar.size = 4;
  namesVar.name = "names";
  namesVar.data = namesAddress;
  // This variable is bound to 40 bytes but declares a size of 32, so bytes 32 to 39 must keep
  // 0x33.
  namesVar.size = 32;  // the last 8 bytes are not the variable's
  unbound.name = "unbound";
  controller.variables.Add(scoreVar.name, scoreVar);
  controller.variables.Add(namesVar.name, namesVar);
  controller.variables.Add(unbound.name, unbound);
  controller.ClearVariables();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(score[i], 0) << i;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(names[i], 0) << i;
  for (int i = 32; i < 40; ++i) EXPECT_EQ(names[i], 0x33) << i;
  // Both host bindings are released at the end so script memory does not carry them into other
  // tests.
  script_release_host_variable(scoreAddress);
  script_release_host_variable(namesAddress);
}

}  // namespace
