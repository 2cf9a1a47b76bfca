// Fuzz target: event tables read from fuzzed bytes at every game-file
// version, then random events dispatched to them.
// Input: byte 0 picks the version (and so the record form, the codec, the
// gates of the Action record), byte 1 the layout (bit 0: the old format's
// block of Actions, else one Action; bit 1: length-prefixed strings), then
// an LE16 length and that many bytes of table data; the remaining bytes are
// events, 4 bytes each: which actor, which event, two arguments. Every
// Action loaded gets two running actors of its name, which the events reach
// through their entry points and handlers (deferred records included).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <SDL/SDL.h>

#include <vector>

#include "actors/Action.h"
#include "actors/ActionScriptHooks.h"
#include "actors/Actor.h"
#include "actors/stActorVars.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/ActorWorld.h"
#include "fuzz/FuzzInput.h"

namespace {

const uint32_t kVersions[] = {5, 16, 17, 18, 19, 20, 26, 27, 28, 32, 33, 40, 41, 47, 48, 60};

bool RunScript(Script*, const char* name, Actor*, Actor*) { return name != nullptr; }

// Conditions hold for names of even length; names starting with 'x' have
// no script.
bool RunCondition(const char* name, Actor*, Actor*, int* result) {
  if (name[0] == 'x') return false;
  *result = (strlen(name) % 2) == 0;
  return true;
}

void Dispatch(Actor* actor, uint32_t event, int a, int b) {
  Action* action = actor->GetAction();
  if (!action) return;
  switch (event % 18) {
    case 0: actor->OnDrawActor(); break;
    case 1: action->HandleAnimationFinish(actor); break;
    case 2: action->HandlePathFinish(actor); break;
    case 3: action->HandleMouseEnter(actor); break;
    case 4: action->HandleMouseLeave(actor); break;
    case 5: actor->createEventFired = 0; action->HandleCreateActor(actor); break;
    case 6: action->HandleDestroyActor(actor); break;
    case 7: action->HandleOutOfVision(actor); break;
    case 8: action->HandleMoveFinish(actor); break;
    case 9: action->HandleTimer(actor, reinterpret_cast<tvkTimerID>(uintptr_t(a))); break;
    case 10: action->HandleKeyDown(actor, a * 2 + (b & 1), b % 4); break;
    case 11: action->HandleKeyUp(actor, a * 2); break;
    case 12: action->HandleMouseButtonDown(actor, 0, 0, a % 5); break;
    case 13: action->HandleMouseButtonUp(actor, 0, 0, a % 5); break;
    case 14: action->HandleActivationEvent(actor, actor); break;
    case 15:
      if (actor->Vars()) actor->Vars()->animpos = a % 12;
      actor->RunPendingActions();
      break;
    case 16:
      // Keys held and pressed lately, for the key combinations.
      TheGameControl()->keysDown.Add(static_cast<SDLKey>(a * 2), 1);
      TheGameControl()->keyHistory.PushFront(static_cast<unsigned short>(b * 2));
      break;
    default: {
      // Every record once, directly, with and without its block.
      for (stAction* r = action->GetFirstRecord(); r; r = r->next) {
        Action::Execute(r, actor, nullptr, (a & 1) != 0, (b & 1) != 0);
      }
      action->HasAnyActorCollision();
      action->HasKeyDown(true);
      action->RegisterKeyActions();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Refusals of fuzzed data are expected by the thousand.
  static bool quiet = [] {
    tvkLogSetShownLevel(TVK_LOG_ERROR);
    return true;
  }();
  static fuzz::ActorWorld world;
  (void)quiet;
  fuzz::Reader in{data, size};
  uint32_t version = kVersions[in.take(1) % (sizeof kVersions / sizeof kVersions[0])];
  uint32_t layout = in.take(1);
  uint32_t length = in.take(2);
  if (length > in.size) length = uint32_t(in.size);
  SetGameFileVersion(version);
  SetStreamStringPrefixed((layout & 2) != 0);
  SetStringsScrambled(true);
  ActionScriptHooks hooks = {};
  hooks.runScript = RunScript;
  hooks.runCondition = RunCondition;
  ScopedActionScriptHooks scoped(hooks);

  tvkRWops* stream = tvkRWFromConstMem(in.data, int(length));
  in.data += length;
  in.size -= length;
  if (layout & 1) {
    Action::LoadAll(stream);
  } else {
    Action* action = new Action;
    action->Load(stream);
    // A table refused whole stands in no map: nobody else will delete it.
    if (action->RefusedWhole()) delete action;
  }
  tvkRWclose(stream);

  std::vector<Actor*> actors;
  Action::ForEachAction(Action::GetActionMap(), [&actors](Action* action) {
    for (int i = 0; i < 2; ++i) {
      Actor* actor = new Actor(action->GetName(), nullptr, kActorFilledRect, 8, 8, false, nullptr, false, -1);
      actor->Activate();
      actor->GetAction(false);
      actors.push_back(actor);
    }
  });
  for (int events = 0; in.size >= 4 && events < 256 && !actors.empty(); ++events) {
    Actor* actor = actors[in.take(1) % actors.size()];
    uint32_t event = in.take(1);
    int a = int(in.take(1));
    int b = int(in.take(1));
    Dispatch(actor, event, a, b);
  }
  world.controller->DeliverActorMessages();
  for (Actor* actor : actors) delete actor;
  world.controller->keysDown.Clear();
  world.controller->keyHistory.Clear();
  Action::ForEachAction(Action::GetActionMap(), [](Action* action) { delete action; });
  return 0;
}
