// The controller's construction, destruction, clearing and small accessors.
#include "game/GameControl.h"

#include <cstring>

#include "actors/Action.h"
#include "actors/stActorVars.h"
#include "game/ActorNameTables.h"
#include "foundation/FilePaths.h"
#include "game/GameClock.h"
#include "game/ScriptLoadHooks.h"
#include "foundation/MemoryPolicy.h"
#include "interpreter/script_embedding.h"
#include "sprite/KrStage.h"

uint32_t gFrameCounter = 0;
int real_fps = 30;

namespace {

GameControl* gController = nullptr;
// 1 while a controller exists.
uint8_t gControllerAlive = 0;

tvkString& WorkingDirectoryAtConstruction() {
  static tvkString directory;
  return directory;
}

// Every purgeable block goes when a game is cleared.
constexpr size_t kPurgeEverything = 0x10000000;
constexpr int kWorkingDirectoryLength = 256;

}  // namespace

GameControl* TheGameControl() { return gController; }
bool InGameModeNow() { return gController && gController->InGameMode(); }
bool IsStandaloneNow() { return gController && gController->IsStandalone(); }
const tvkString& ControllerWorkingDirectory() { return WorkingDirectoryAtConstruction(); }

GameControl::GameControl() : framePacer(&msPerFrame) {
  gControllerAlive = 1;
  gFrameCounter = 0;
  gController = this;
  SetActorHost(this);
  ActorNameTables::Install();
  InstallActorGameHooks();
  // No audio format is open yet: the properties below open the mixer.
  audioRate = 0;
  SetGameProperties(320, 240, 30, 0, 44100, 1, 8, 1, tvkString(), tvkString(), 1, backgroundColor, 1, 20, 1);
  char directory[kWorkingDirectoryLength + 1] = {};
  GetWorkingDirectory(directory, kWorkingDirectoryLength);
  WorkingDirectoryAtConstruction() = tvkString(directory);
  SetDefaultKeyMap();
  registry.AddReservedActorNames();
  reservedWord3 = -1;
}

GameControl::~GameControl() {
  gControllerAlive = 0;
  framePacer.Stop();
  DeleteKeyListener();
  ClearGame();
  DeleteAxis();
  CloseAudio();
  registry.DeleteQueuedMessages();
  // The clock is process-wide: a game paused or suspended when its
  // controller goes must not leave the next one's clock standing.
  if (paused || suspended) ResumeGameClock();
  if (gController == this) {
    gController = nullptr;
    SetActorHost(nullptr);
  }
}

void GameControl::ClearGame() {
  PurgeMemory(kPurgeEverything);
  if (!imageFiles) {
    gameFileName.Clear();
    loadDirectory.Clear();
    editorDirectory.Clear();
    text2.Clear();
    keepClear = 0;
  }
  text1.Clear();
  screenFlag = 0;
  thirdScreenFlag = 0;
  motionCompensation = 0;
  DeletePaths();
  clearing = 1;
  DeleteGameActors();
  clearing = 0;
  Action::ReleaseDamagedActions();
  ForgetActorStateSymbols();
  DeleteScripts();
  ReleaseAudio(false);
  ForgetVariables();
  timerDefinitions.Clear();
  ClearActorSideTables();
  // No script of this game is left to hold a pointer to a retired block.
  stActorVars::ReleaseRetiredBlocks();
  SetDefaultKeyMap();
  const ScriptLoadHooks& hooks = CurrentScriptLoadHooks();
  if (hooks.clearFinished) hooks.clearFinished(0);
}

void GameControl::SetBackgroundColor(const KrColor& colour) {
  backgroundColor = colour;
  if (KrStage* engine = KrStage::Engine()) engine->SetBackgroundColor(&backgroundColor);
}

void GameControl::ClearVariables() {
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(variables);
  for (it.Begin(); !it.Done(); it.Next()) {
    const stVarInfo& var = it.Value();
    if (var.data == 0 || var.size == 0) continue;
    if (void* value = script_translate(var.data, var.size)) memset(value, 0, var.size);
  }
}
