// Drives the actor registry with operation sequences decoded from the input
// (create, put into play, delete, re-parent, rename by clone index, modal
// push, active-table markers) and checks after each one what must always
// hold: every index entry names a live actor of that name in the index's
// state, every name list holds exactly the live actors of the name, the
// active-actors table holds live actors of the name at most once each, and
// no actor's parent chain loops or names a deleted actor.
#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/Axis.h"
#include "fuzz/FuzzInput.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"

// A broken rule stops the run, naming the line of the rule.
#define CHECK(condition)                                            \
  do {                                                              \
    if (!(condition)) {                                             \
      fprintf(stderr, "rule broken at line %d: %s\n", __LINE__, #condition); \
      abort();                                                      \
    }                                                               \
  } while (0)

namespace {

const char* const kNames[] = {"a", "b", "view", "Event Actor", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};

void CheckIndex(GameControl* controller, ActorIndex& index, bool wantRunning) {
  GlMapIterator<tvkString, Actor*, GlStringHash> it(index);
  for (it.Begin(); !it.Done(); it.Next()) {
    Actor* actor = it.Value();
    if (reinterpret_cast<uintptr_t>(actor) < kFirstActorAddress) continue;
    CHECK(controller->IsValidActor(actor));
    CHECK(actor->IsRunning() == wantRunning);
    CHECK(it.Key() == actor->GetName() || it.Key() == actor->GetCloneName());
  }
}

void CheckAll(GameControl* controller, const std::vector<Actor*>& live) {
  // The Axis and its activation-events canvas are live too.
  CHECK(controller->registry.liveActors.numItems == int(live.size()) + 2);
  CheckIndex(controller, controller->registry.runningActors, true);
  CheckIndex(controller, controller->registry.inactiveActors, false);
  size_t listed = 0;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next()) {
      CHECK(controller->IsValidActor(it.Current()));
      CHECK(it.Current()->GetName() == names.Key());
      ++listed;
    }
  }
  CHECK(listed == live.size() + 2);  // with the Axis and its canvas
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> active(ActiveActorsByName());
  for (active.Begin(); !active.Done(); active.Next()) {
    CHECK(!active.Value().Empty());
    std::vector<Actor*> seen;
    GlSListIterator<Actor*> it(active.Value());
    for (it.Begin(); !it.Done(); it.Next()) {
      CHECK(controller->IsValidActor(it.Current()));
      CHECK(it.Current()->GetName() == active.Key());
      CHECK(std::find(seen.begin(), seen.end(), it.Current()) == seen.end());
      seen.push_back(it.Current());
    }
  }
  for (Actor* actor : live) {
    int steps = 0;
    for (Actor* at = actor; at; at = at->GetParent()) {
      CHECK(at == controller->axis || controller->IsValidActor(at));
      CHECK(++steps <= int(live.size()) + 2);
    }
    // A node sits under its parent's node, or under the tree's default
    // parent while the parent shows nothing in the tree.
    KrNodeTree* tree = KrStage::Engine()->Tree();
    if (!tree->Contains(actor->GetImage())) continue;
    KrImNode* parentNode = actor->GetParent()->GetImage();
    if (!tree->Contains(parentNode)) parentNode = tree->DefaultParent();
    CHECK(actor->GetImage()->Parent() == parentNode);
  }
  for (int i = 0; i < controller->registry.modalStack.Count(); ++i)
    CHECK(controller->IsValidActor(controller->registry.modalStack[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One stage and controller for the whole run (making a controller opens
  // audio, which is slow); each input ends with no actor but the root.
  static GameControl* controller = nullptr;
  if (!controller) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
  }
  tvkLogCapture quiet;  // refused long names are expected here
  fuzz::Reader in{data, size};
  controller->gameMode = uint8_t(in.take(1) & 1);
  std::vector<Actor*> live;
  for (int step = 0; step < 200 && in.size; ++step) {
    uint32_t op = in.take(1) % 9;
    Actor* some = live.empty() ? nullptr : live[in.take(2) % live.size()];
    if (op == 0 || live.empty()) {
      const char* name = kNames[in.take(1) % 5];
      int kind = int(in.take(1) % 6);
      if (kind == kActorView) kind = kActorFilledRect;
      int cloneIndex = in.take(1) % 4 == 0 ? int(int32_t(in.take(4))) : -1;
      live.push_back(new Actor(tvkString(name), some, kind, int(in.take(1) % 32), 8, false,
                               nullptr, in.take(1) & 1, cloneIndex));
    } else if (op == 1) {
      some->Activate();
    } else if (op == 2) {
      live.erase(std::find(live.begin(), live.end(), some));
      delete some;
    } else if (op == 3) {
      Actor* other = live[in.take(2) % live.size()];
      some->SetParent(in.take(1) % 4 == 0 ? nullptr : other);
    } else if (op == 4) {
      some->SetCloneIndex(int(in.take(1)));
    } else if (op == 5) {
      controller->PushModalActor(some);
    } else if (op == 6) {
      some->SetPosition(double(int8_t(in.take(1))), double(int8_t(in.take(1))), false);
      controller->DeliverActorMessages();
    } else {
      // Markers of the active-actors table, delivered now or with later ones.
      if (op == 7)
        controller->PostRemoveActiveActor(some);
      else
        controller->PostAddActiveActor(some);
      if (in.take(1) & 1) controller->DeliverActorMessages();
    }
    CheckAll(controller, live);
  }
  // Parents before children would move children: delete leaves first.
  while (!live.empty()) {
    auto leaf = std::find_if(live.begin(), live.end(), [&](Actor* a) {
      return std::none_of(live.begin(), live.end(), [&](Actor* b) { return b->GetParent() == a; });
    });
    Actor* actor = *leaf;
    live.erase(leaf);
    delete actor;
  }
  controller->DeliverActorMessages();
  CHECK(controller->registry.liveActors.numItems == 2);
  CHECK(controller->registry.modalStack.Count() == 0);
  CHECK(controller->registry.collisionActors.numItems == 0);
  controller->gameMode = 0;
  Actor::RemoveAllCloneCounters();
  ActorDepthCounter = 0;
  return 0;
}
