// Drives the built-in actions the way scripts may: any name (special names,
// clone names, names no actor has, arbitrary bytes), any number (out of
// range, not a number), timers firing on a virtual clock, Create Actor
// events that create each other, destruction through the marker. After each
// step it checks what must always hold: every timer belongs to a live
// actor, the system timer list holds exactly the live timers, and each
// event table knows exactly the timers of its actors under one key each.
#include <SDL/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "actors/Action.h"
#include "actors/ActionExecutors.h"
#include "actors/ActionScriptHooks.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/Path.h"
#include "actors/stTimer.h"
#include "foundation/ReadingSettings.h"
#include "game/TimerList.h"
#include "foundation/tvkRWops.h"
#include "fuzz/FuzzInput.h"
#include "game/GameControl.h"
#include "platform/ClockHooks.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"
#include "tests/fixture/ActionTableWriter.h"

// Unlike fuzz::check, prints which rule broke, and where, before aborting, so a crash report names
// the broken rule.
#define CHECK(condition)                                                     \
  do {                                                                       \
    if (!(condition)) {                                                      \
      fprintf(stderr, "rule broken at line %d: %s\n", __LINE__, #condition); \
      abort();                                                               \
    }                                                                        \
  } while (0)

namespace {

// "a" and "b" are the two templates loaded below; the rest are clone-style names, names no actor
// carries, an empty name and special names, so each executor is also driven with names it must
// resolve specially or fail to find.
const char* const kNames[] = {"a",           "b",           "a.0",          "b.1",
                              "Event Actor", "Collide Actor", "Parent Actor", "Creator Actor",
                              "Axis",        "",            "zz.9",         "Game Center",
                              "Mouse Position"};
// Thirteen entries; NameSource picks among them by modulo.
constexpr int kNameCount = int(sizeof kNames / sizeof kNames[0]);

// Names of the input: a listed one, or up to 40 bytes of the input itself.
struct NameSource {
  fuzz::Reader* in;
  // push_back on a deque keeps earlier elements in place, so every pointer Next has returned stays
  // valid for the whole input.
  std::deque<std::string> made;  // a deque: earlier names stay where they are
  // One byte decides: 7 of every 8 values pick a listed name (pick 20 gives kNames[20 % 13],
  // "Axis"); a value with pick % 8 == 7 reads a length of 0 to 40 and that many bytes, cut short
  // when the input ends.
  const char* Next() {
    uint32_t pick = in->take(1);
    if (pick % 8 != 7) return kNames[pick % kNameCount];
    std::string text;
    for (uint32_t n = in->take(1) % 41; n > 0 && in->size; --n) text += char(in->take(1));
    made.push_back(text);
    return made.back().c_str();
  }
};

// Cases 0 and 1 give NaN and ±1e300; case 2 the full int32 range; cases 3 to 5 a signed 16-bit
// value over 64, so -512 to about 511.98 in steps of 1/64 (0xFFC0 gives -1.0).
double NumberOf(fuzz::Reader* in) {
  switch (in->take(1) % 6) {
    case 0: return std::nan("");
    case 1: return 1e300 * (in->take(1) & 1 ? 1 : -1);
    case 2: return double(int32_t(in->take(4)));
    default: return double(int16_t(in->take(2))) / 64.0;
  }
}

// Builds and loads a version-50 table for `name` with three records: a Create Actor event that
// creates `creates`, and a timer event "t" that creates `creates` and starts a 5-unit timer "u" on
// the event actor. The Action is not held here; the reference-count sweep at the end of the run
// deletes it.
void LoadActionOf(const char* name, const char* creates) {
  fixture::ActionTable table;
  table.name = name;
  table.records = {
      fixture::ActionRecordBuilder(kActionCreateActor, kEventCreateActor)
          .CreateActorParams(creates, "x", "", "", 1, 1, false)
          .Data(),
      fixture::ActionRecordBuilder(kActionCreateActor, kEventTimer)
          .EventName("t")
          .CreateActorParams(creates, "x", "Event Actor", "p", 0, 0, true)
          .Data(),
      fixture::ActionRecordBuilder(kActionCreateTimer, kEventTimer)
          .EventName("t")
          .TimerParams("u", 5)
          .Target("Event Actor")
          .Data()};
  fixture::ByteWriter out;
  fixture::WriteActionTable(out, table, 50);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  (new Action)->Load(stream);
  tvkRWclose(stream);
}

// Leaves first, so that no deletion moves a child.
void DeleteActors(GameControl* controller) {
  // The live set is gathered again after each deletion, because deleting an actor changes the
  // registry being walked.
  for (;;) {
    GlGrowArray<Actor*> live;
    GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller->registry.liveActors);
    for (it.Begin(); !it.Done(); it.Next())
      if (it.Key() != controller->axis) live.PushBack(it.Key());
    if (live.Count() == 0) return;
    for (int i = 0; i < live.Count(); ++i) {
      bool hasChild = false;
      // An actor counts as a leaf when no other live actor names it as parent; only one leaf is
      // deleted per pass.
      for (int j = 0; j < live.Count() && !hasChild; ++j) hasChild = live[j]->GetParent() == live[i];
      if (!hasChild) {
        delete live[i];
        break;
      }
    }
  }
}

// Each actor's timer map must hold only live timers, each owned by that actor and keyed by its own
// id. The total must equal both the stTimer live count and the system timer count. perAction adds
// up the timers of all actors sharing an Action, and that sum must match both of the Action's
// tables.
void CheckTimers(GameControl* controller) {
  int owned = 0;
  GlMap<Action*, int, GlPointerHash<Action*> > perAction(64, 60);
  GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller->registry.liveActors);
  for (it.Begin(); !it.Done(); it.Next()) {
    Actor* actor = it.Key();
    GlMapIterator<tvkTimer*, stTimer*, GlPointerHash<tvkTimer*> > timer(actor->timers);
    for (timer.Begin(); !timer.Done(); timer.Next()) {
      CHECK(stTimer::IsLive(timer.Value()));
      CHECK(timer.Value()->owner == actor);
      CHECK(timer.Value()->timerId == timer.Key());
      ++owned;
    }
    if (Action* action = actor->GetAction()) *perAction.FindOrAdd(action) += actor->timers.numItems;
  }
  CHECK(owned == stTimer::LiveCount());
  CHECK(owned == tvkTimerCount());
  GlMapIterator<Action*, int, GlPointerHash<Action*> > action(perAction);
  for (action.Begin(); !action.Done(); action.Next()) {
    CHECK(int(action.Key()->GetTimersById().numItems) == action.Value());
    CHECK(int(action.Key()->GetTimerIdsByKey().numItems) == action.Value());
  }
}

void Step(fuzz::Reader& in, NameSource& names, GameControl* controller, ScopedVirtualClock& clock) {
  // One byte picks one of 16 operations; each operation then reads its own fields from the input.
  switch (in.take(1) % 16) {
    case 0: ExecChangeAnimation(names.Next(), names.Next(), int(in.take(1) % 10)); break;
    case 1: ExecChangePath(names.Next(), in.take(1) & 1 ? "p" : "random path", int(in.take(1) % 4)); break;
    case 2: ExecChangeTransparency(names.Next(), NumberOf(&in)); break;
    case 3: ExecChangeParent(names.Next(), names.Next()); break;
    case 4: ExecCreateTimer(names.Next(), names.Next(), int(int16_t(in.take(2)))); break;
    case 5: ExecDestroyTimer(names.Next()); break;
    case 6: ExecDestroyActor(names.Next()); break;
    case 7: ExecCreateActor(names.Next(), "x", names.Next(), "p", int(int16_t(in.take(2))),
                            int(int16_t(in.take(2))), uint8_t(in.take(1))); break;
    case 8: ExecChangeZDepth(names.Next(), NumberOf(&in)); break;
    // The low bit of one byte chooses between enabling and disabling; the event number is a full
    // signed 32-bit value.
    case 9: (in.take(1) & 1 ? ExecEventEnable : ExecEventDisable)(names.Next(), int(int32_t(in.take(4)))); break;
    case 10: ExecMoveTo(names.Next(), NumberOf(&in), NumberOf(&in), NumberOf(&in), names.Next(), "", 0); break;
    case 11: ExecSendActivationEvent(names.Next()); break;
    case 12: ExecActorCount(names.Next()); break;
    case 13:
      // Actors are deleted between events, never while one runs (the frame
      // delivers its messages first).
      if (Action::GetEventActor() == nullptr) controller->DeliverActorMessages();
      break;
    case 14: {
      // Advances by 0 to 255 and fires due timers until none are left, since a firing timer may
      // start another that is already due.
      clock.Advance(in.take(1));
      while (tvkRunDueTimers()) {
      }
      break;
    }
    default: {
      GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller->registry.liveActors);
      for (it.Begin(); !it.Done(); it.Next()) it.Key()->UpdateMoveTo();
      break;
    }
  }
}

// Step 15 runs further steps as the action of an event of a live actor
// (with another as the collide actor), the way the dispatcher runs a record.
struct EventRun {
  fuzz::Reader* in;
  NameSource* names;
  GameControl* controller;
  ScopedVirtualClock* clock;
  int depth;
};
EventRun* currentRun = nullptr;

void StepMaybeAsEvent(fuzz::Reader& in, NameSource& names, GameControl* controller,
                      ScopedVirtualClock& clock);

// The hook receives only script arguments, so it reaches the input through currentRun. A depth
// check before each increment allows four nested levels, each running 0 to 3 steps; outside the
// main loop currentRun is null and scripts do nothing.
bool RunScript(Script*, const char*, Actor*, Actor*) {
  EventRun* run = currentRun;
  if (!run || run->depth > 3) return true;
  ++run->depth;
  for (uint32_t n = run->in->take(1) % 4; n > 0; --n)
    StepMaybeAsEvent(*run->in, *run->names, run->controller, *run->clock);
  --run->depth;
  return true;
}

// Leaves out the axis; returns null when no other actor is live, so an event may run with no event
// actor.
Actor* PickLive(fuzz::Reader& in, GameControl* controller) {
  GlGrowArray<Actor*> live;
  GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller->registry.liveActors);
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Key() != controller->axis) live.PushBack(it.Key());
  if (live.Count() == 0) return nullptr;
  return live[int(in.take(1) % uint32_t(live.Count()))];
}

void StepMaybeAsEvent(fuzz::Reader& in, NameSource& names, GameControl* controller,
                      ScopedVirtualClock& clock) {
  // Three of every four values of this byte run a plain step; the fourth runs the step as an
  // event.
  if (in.take(1) % 4 != 0) {
    Step(in, names, controller, clock);
    return;
  }
  Actor* eventActor = PickLive(in, controller);
  Actor* collideActor = in.take(1) & 1 ? PickLive(in, controller) : nullptr;
  // Built once: a script-editor record naming script "step"; each event step decodes a fresh
  // stAction from these bytes.
  static fixture::Bytes bytes =
      fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("step").Data();
  stAction record;
  record.FromBytes(bytes.data());
  Action::Execute(&record, eventActor, collideActor, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    // The third argument 0 keeps drivers already chosen in the environment; SDL is set up once per
    // process, and if it fails every input returns at once.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    ready = true;
  }
  tvkLogCapture quiet;
  ScopedVirtualClock clock(1000);
  // These settings must match the version 50 that LoadActionOf writes, or its tables would not
  // read back.
  SetStringsScrambled(true);
  SetStreamStringPrefixed(true);
  SetGameFileVersion(50);
  fuzz::Reader in{data, size};
  NameSource names{&in, {}};
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  KrStage* stage = new KrStage(screen);
  GameControl* controller = new GameControl;
  controller->CreateAxis();
  controller->gameMode = 1;
  // Path "p" is the one that Create Actor and Change Path steps may name.
  controller->paths.Add(tvkString("p"), new Path(tvkString("p"), 2, 10));
  // Each template's Create Actor event creates the other, so creations chain back and forth.
  LoadActionOf("a", "b");
  LoadActionOf("b", "a");
  for (const char* name : {"a", "b"}) {
    Actor* templateActor = new Actor(tvkString(name), nullptr, kActorFilledRect, 8, 8, false,
                                     nullptr, false, -1);
    templateActor->loadedActor = 1;
    templateActor->GetAction(true);
    controller->IndexInactiveActor(templateActor);
  }
  ActionScriptHooks hooks = {};
  hooks.runScript = RunScript;
  ScopedActionScriptHooks scripts(hooks);
  EventRun run{&in, &names, controller, &clock, 0};
  currentRun = &run;
  // At most 300 steps, ending early when the input runs out; the timer rules are checked after
  // every step.
  for (int step = 0; step < 300 && in.size; ++step) {
    StepMaybeAsEvent(in, names, controller, clock);
    CheckTimers(controller);
  }
  // Cleared before teardown, so scripts run by the final deliveries consume no input.
  currentRun = nullptr;
  controller->DeliverActorMessages();
  DeleteActors(controller);
  CheckTimers(controller);
  // With every actor but the axis gone, no timer may remain in the system list.
  CHECK(tvkTimerCount() == 0);
  Actor* axis = controller->axis;
  // The axis is taken out of the controller before it is deleted, and the messages that deletion
  // leaves are delivered before the controller goes.
  controller->axis = nullptr;
  delete axis;
  controller->DeliverActorMessages();
  delete controller;
  delete stage;
  SDL_FreeSurface(screen);
  // Actions still referenced stay; the unreferenced ones, both templates' tables among them, are
  // deleted.
  Action::ForEachAction(Action::GetActionMap(), [](Action* action) {
    if (action->GetReferenceCount() == 0) delete action;
  });
  // Clone counters, the depth counter and the reading settings are reset, so the next input starts
  // from the same state.
  Actor::RemoveAllCloneCounters();
  ActorDepthCounter = 0;
  SetStringsScrambled(false);
  SetStreamStringPrefixed(false);
  SetGameFileVersion(0);
  return 0;
}
