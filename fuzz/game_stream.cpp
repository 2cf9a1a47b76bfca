// Reads a whole game stream from the fuzzed bytes as a fresh load, then
// loads every actor the actor table names from its record, then reads the
// paths of the path index. Whatever the bytes, loading ends in a load or a
// refusal with a message, and nothing is left half-made: a refused load
// leaves no game stream behind and its message is not empty.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/AnimationDefinitions.h"
#include "actors/Axis.h"
#include "actors/RegionLoad.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "game/PendingScriptTexts.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"

#define CHECK(condition)                                                       \
  do {                                                                         \
    if (!(condition)) {                                                        \
      fprintf(stderr, "rule broken at line %d: %s\n", __LINE__, #condition);   \
      abort();                                                                 \
    }                                                                          \
  } while (0)

namespace {

std::vector<tvkString> Keys(GameControl* controller) {
  std::vector<tvkString> names;
  GlMapIterator<tvkString, stActorState, GlStringHash> it(controller->actorStates);
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(it.Key());
  return names;
}

std::vector<tvkString> PathNames(GameControl* controller) {
  std::vector<tvkString> names;
  GlMapIterator<tvkString, unsigned int, GlStringHash> it(controller->pathOffsets);
  for (it.Begin(); !it.Done(); it.Next()) names.push_back(it.Key());
  return names;
}

// Deepest actors first, so that no deletion moves a child.
void DeleteEveryActor(GameControl* controller) {
  for (;;) {
    std::vector<Actor*> live;
    GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller->registry.liveActors);
    for (it.Begin(); !it.Done(); it.Next()) live.push_back(it.Key());
    if (live.empty()) return;
    Actor* leaf = nullptr;
    for (Actor* candidate : live) {
      bool hasChild = false;
      for (Actor* other : live) hasChild = hasChild || other->GetParent() == candidate;
      if (!hasChild) {
        leaf = candidate;
        break;
      }
    }
    if (!leaf) leaf = live.front();
    if (leaf == controller->axis) controller->axis = nullptr;
    delete leaf;
  }
}

// Event tables nothing holds any more (the old layout reads them all at
// once); the game controller does not own them.
void DeleteUnusedActions() {
  for (bool again = true; again;) {
    again = false;
    GlMapIterator<tvkString, Action*, GlStringHash> it(Action::GetActionMap());
    for (it.Begin(); !it.Done(); it.Next()) {
      if (it.Value()->GetReferenceCount() != 0) continue;
      delete it.Value();  // leaves the map, may release its parent
      again = true;
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One stage and controller for the whole run (making a controller opens
  // audio); every input leaves them as it found them.
  static SDL_Surface* screen = nullptr;
  static KrStage* stage = nullptr;
  static GameControl* controller = nullptr;
  if (!controller) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 0;
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    stage = new KrStage(screen);
    controller = new GameControl;
  }
  if (size > (1 << 20)) return 0;
  tvkLogCapture quiet;  // refusals are expected here
  SetResourceFileVersion(0);
  SetGameFileVersion(0);
  controller->CreateAxis();
  std::vector<uint8_t> bytes(data, data + size);
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  if (controller->LoadGame(stream, false, 0)) {
    for (const tvkString& name : Keys(controller)) {
      tvkString key(name);
      Actor::LoadActorByName(key.GetCharBuf(), true);
    }
    for (tvkString name : PathNames(controller)) controller->GetPath(name);
  } else {
    const char* error = SDL_GetError();
    CHECK(error && error[0]);
    CHECK(controller->gameStream == nullptr || controller->gameStream != stream);
  }
  controller->gameStream = nullptr;
  RegionLoad::DetachAll();
  RegionLoad::DeleteAll();
  DeleteEveryActor(controller);
  controller->DeliverActorMessages();
  controller->ClearGame();
  CHECK(controller->registry.liveActors.numItems == 0);
  DeleteUnusedActions();
  tvkRWclose(stream);
  Actor::RemoveAllCloneCounters();
  ActorDepthCounter = 0;
  AnimationDefinitions().Clear();
  ThePendingScriptTexts().Clear();
  return 0;
}
