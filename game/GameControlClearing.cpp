// What ClearGame and the destructor delete of other subsystems' objects.
#include <string>
#include <vector>

#include "actors/ActivationEventsCanvas.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/Path.h"
#include "actors/RegionLoad.h"
#include "game/PendingScriptTexts.h"
#include "game/ScriptLoadHooks.h"
#include "game/GameControl.h"
#include "game/GameScriptNameHooks.h"

namespace {

// What a cleared game deletes: running actors and editing copies.
bool GoesWithTheGame(const Actor* actor) { return actor->IsRunning() || actor->editingCopy; }

// Running actors and editing copies of the registry, the root actor aside.
// Collected first and deleted afterwards: a deletion changes the lists
// being walked.
std::vector<Actor*> CollectRunningActors(const Actor* root) {
  std::vector<Actor*> running;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next())
      if (GoesWithTheGame(it.Current()) && it.Current() != root) running.push_back(it.Current());
  }
  return running;
}

// Drops list entries of actors that no longer exist, and names left
// without actors.
void DropStaleRegistryEntries(const GameControl& controller) {
  ActorNameRegistry& registry = ActorsByName();
  std::vector<tvkString> emptied;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(registry);
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSList<Actor*>& list = names.Value();
    std::vector<Actor*> stale;
    GlSListIterator<Actor*> it(list);
    for (it.Begin(); !it.Done(); it.Next())
      if (!controller.IsValidActor(it.Current())) stale.push_back(it.Current());
    for (Actor* actor : stale) list.Remove(actor);
    if (list.Empty()) emptied.push_back(names.Key());
  }
  for (const tvkString& name : emptied) registry.Remove(name);
}

// Every registered actor but the root.
std::vector<Actor*> CollectActorsBut(const Actor* root) {
  std::vector<Actor*> actors;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next())
      if (it.Current() != root) actors.push_back(it.Current());
  }
  return actors;
}

}  // namespace

void GameControl::DeleteAllActorsButTheAxis() {
  DropStaleRegistryEntries(*this);
  const Actor* root = axis;
  for (std::vector<Actor*> actors = CollectActorsBut(root); !actors.empty(); actors = CollectActorsBut(root)) {
    for (Actor* actor : actors)
      if (IsValidActor(actor)) delete actor;
    DropStaleRegistryEntries(*this);
  }
}

void GameControl::DeleteGameActors() {
  ActorDepthCounter = 0;
  DropStaleRegistryEntries(*this);
  // A destructor might put another actor into play: repeat until none runs.
  const Actor* root = axis;
  for (std::vector<Actor*> running = CollectRunningActors(root); !running.empty();
       running = CollectRunningActors(root)) {
    for (Actor* actor : running)
      if (IsValidActor(actor) && GoesWithTheGame(actor)) delete actor;
  }
}

void GameControl::DeleteKeyListener() {
  if (IsValidActor(keyListener)) delete keyListener;
  keyListener = nullptr;
}

void GameControl::DeleteAxis() {
  if (IsValidActor(axis)) delete axis;
  axis = nullptr;
}

void GameControl::DeletePaths() {
  GlMapIterator<tvkString, Path*, GlStringHash> path(paths);
  for (path.Begin(); !path.Done(); path.Next()) delete path.Value();
  paths.Clear();
  for (Path* displaced : displacedPaths) delete displaced;
  displacedPaths.clear();
  pathsByOffset.Clear();
}

// The scripts of the table, then the game's global code, leave through the
// script bridge (which owns what they compiled).
void GameControl::DeleteScripts() {
  const ScriptLoadHooks& hooks = CurrentScriptLoadHooks();
  std::vector<Script*> owned;
  GlMapIterator<tvkString, Script*, GlStringHash> it(scripts);
  for (it.Begin(); !it.Done(); it.Next()) owned.push_back(it.Value());
  scripts.Clear();
  refusedScriptOffsets.Clear();
  outsideActorOffsets.Clear();
  if (hooks.deleteScript)
    for (Script* script : owned) hooks.deleteScript(script);
  if (hooks.gameCleared) hooks.gameCleared();
}

void GameControl::ForgetActorStateSymbols() {
  const GameScriptNameHooks& hooks = CurrentGameScriptNameHooks();
  if (!hooks.forgetActorName) return;
  std::vector<std::string> names;
  GlMapIterator<tvkString, stActorState, GlStringHash> it(actorStates);
  for (it.Begin(); !it.Done(); it.Next()) {
    tvkString name = it.Key();
    name.Narrow();
    names.push_back(name.GetCharBuf() ? name.GetCharBuf() : "");
  }
  for (const std::string& name : names) hooks.forgetActorName(name.substr(0, name.find('.')).c_str());
}

void GameControl::ForgetVariables() {
  GlMapIterator<tvkString, stVarInfo, GlStringHash> it(variables);
  for (it.Begin(); !it.Done(); it.Next()) ReleaseVariable(it.Value());
  variables.Clear();
}

void GameControl::ClearActorSideTables() {
  RegionLoad::DeleteAll();
  ThePendingScriptTexts().Clear();
  ActivationEventsCanvas::ClearLines();
  const GameScriptNameHooks& hooks = CurrentGameScriptNameHooks();
  if (hooks.resetActorVariables) hooks.resetActorVariables();
}
