// Action scripts and global code from fuzzed records, compiled and run
// against a small game: two running actors ("a" and "b", b a child of a),
// the bridge installed and the engine started. The first byte picks the
// game-file version the records are read in; then comes a global-code
// block, then one script record. Whatever the bytes, loading refuses or
// compiles, a run ends (a watchdog stops endless loops), the run state is
// back to idle, and clearing the global code leaves no code behind. The
// interpreter then goes back to the marks saved once the game stood, so
// that each input starts from the same interpreter and a fault found after
// many inputs reproduces from its own input alone.
#include <SDL/SDL.h>

#include <cstdlib>

#include "actors/Actor.h"
#include "actors/Axis.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScriptFuzzSupport.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/symbol_table.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "script/GenericScript.h"
#include "script/Script.h"
#include "script/ScriptBridge.h"
#include "script/ScriptEngine.h"
#include "sprite/KrStage.h"

using namespace interp;

namespace {

const uint32_t kVersions[] = {1, 8, 9, 14, 33, 34, 48};

struct SmallGame {
  GameControl* controller = nullptr;
  Actor* a = nullptr;
  Actor* b = nullptr;
};

SmallGame& Game() {
  static SmallGame* game = nullptr;
  if (game) return *game;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SDL_Init(SDL_INIT_VIDEO);
  game = new SmallGame;
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  new KrStage(screen);
  game->controller = new GameControl;
  game->controller->CreateAxis();
  InstallScriptBridge();
  InitScriptEngine();
  game->a = new Actor(tvkString("a"), nullptr, kActorFilledRect, 8, 8, false, nullptr, false, -1);
  game->a->Activate();
  game->b = new Actor(tvkString("b"), game->a, kActorFilledRect, 8, 8, false, nullptr, false, -1);
  game->b->Activate();
  // What the interpreter holds once the game stands: symbols, macros,
  // strings, source names, global cells and tracked memory; every input's
  // own go after it.
  save_reset_marks();
  return *game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = fuzz::QuietWarnings();
  static fuzz::run_watchdog_t* watchdog = new fuzz::run_watchdog_t;
  (void)quiet;
  SmallGame& game = Game();
  if (size < 2) return 0;
  uint32_t version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
  bool standalone = data[1] & 1;
  bool withCollide = data[1] & 2;
  game.controller->gameFileVersion = version;
  game.controller->standalone = standalone ? 1 : 0;
  SetGameFileVersion(version);
  SetResourceFileVersion(0);
  SetStreamStringPrefixed(version >= 15);
  SetStringsScrambled(version >= 16);

  tvkRWops* stream = tvkRWFromConstMem(data + 2, int(size - 2));
  GenericScript::Load(stream, false);
  Script* script = new Script;
  if (script->Load(stream, version)) {
    if (!script->Compile(true, false)) {
      GenericScript::CompileDeferred();
      script->Compile(true, false);
    }
    watchdog->arm(200);
    script->Execute(game.b, withCollide ? game.a : nullptr);
    watchdog->disarm();
  }
  tvkRWclose(stream);
  fuzz::check(ScriptNestingDepth() == 0);
  delete script;
  GenericScript::RemoveAll();
  GenericScript::LoadTexts({}, {}, false);
  fuzz::check(GenericScript::StoredCount() == 0);
  reset_to_marks();
  ClearScriptMessages();
  return 0;
}
