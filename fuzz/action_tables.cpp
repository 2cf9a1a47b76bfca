// Fuzz target: event tables read from fuzzed bytes at every game-file
// version, then random events dispatched to them.
// Input: byte 0 picks the version (and so the record form, the codec, the
// gates of the Action record), byte 1 the layout (bit 0: the old format's
// block of Actions, else one Action; bit 1: length-prefixed strings), then
// an LE16 length and that many bytes of table data; the remaining bytes are
// events, 4 bytes each: which Action, which event, two arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "actors/Action.h"
#include "actors/ActionScriptHooks.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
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

Action* PickAction(uint32_t which) {
  Action::ActionMap& map = Action::GetActionMap();
  if (map.numItems == 0) return nullptr;
  Action*** values = map.GetValues();
  return values ? *values[which % uint32_t(map.numItems)] : nullptr;
}

void Dispatch(Action* action, uint32_t event, int a, int b) {
  switch (event % 16) {
    case 0: action->HandleDrawActor(nullptr); break;
    case 1: action->HandleAnimationFinish(nullptr); break;
    case 2: action->HandlePathFinish(nullptr); break;
    case 3: action->HandleMouseEnter(nullptr); break;
    case 4: action->HandleMouseLeave(nullptr); break;
    case 5: action->HandleCreateActor(nullptr); break;
    case 6: action->HandleDestroyActor(nullptr); break;
    case 7: action->HandleOutOfVision(nullptr); break;
    case 8: action->HandleMoveFinish(nullptr); break;
    case 9: action->HandleTimer(nullptr, reinterpret_cast<tvkTimerID>(uintptr_t(a))); break;
    case 10: action->HandleKeyDown(nullptr, a * 2 + (b & 1), b % 4); break;
    case 11: action->HandleKeyUp(nullptr, a * 2); break;
    case 12: action->HandleMouseButtonDown(nullptr, 0, 0, a % 5); break;
    case 13: action->HandleMouseButtonUp(nullptr, 0, 0, a % 5); break;
    case 14: action->HandleActivationEvent(nullptr, nullptr); break;
    default: {
      // Every record once, directly, with and without its block.
      for (stAction* r = action->GetFirstRecord(); r; r = r->next) {
        Action::Execute(r, nullptr, nullptr, (a & 1) != 0, (b & 1) != 0);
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
  }
  tvkRWclose(stream);

  for (int events = 0; in.size >= 4 && events < 256; ++events) {
    Action* action = PickAction(in.take(1));
    uint32_t event = in.take(1);
    int a = int(in.take(1));
    int b = int(in.take(1));
    if (action) Dispatch(action, event, a, b);
  }
  Action::ForEachAction(Action::GetActionMap(), [](Action* action) { delete action; });
  return 0;
}
