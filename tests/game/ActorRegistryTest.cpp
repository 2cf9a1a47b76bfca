// The controller's actor registry: look-ups, index re-pointing, modal
// stack, collision sets, and a random property test against a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "actors/ActionGameLink.h"
#include "actors/Actor.h"
#include "actors/ActorNameRegistry.h"
#include "actors/Tile.h"
#include "game/GameControl.h"
#include "game/TimerList.h"
#include "sprite/KrSprite.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "sprite/KrImage.h"
#include "tests/actors/ActorTestFixture.h"

namespace {

// Get looks an actor up by name in the running index or the inactive index, and always passes
// false for the last two GetActor arguments.
class ActorRegistry : public ActorTestFixture {
 protected:
  Actor* Get(const char* name, bool running = true) {
    return controller->GetActor(tvkString(name), running, false, false);
  }
};

// A clone name such as "ship.1" picks an actor by clone index, and a bare name picks the latest
// running clone. After second is deleted, the bare name falls back to first, and index 1 finds
// nothing.
TEST_F(ActorRegistry, GetActorFindsByNameCloneNameAndIndex) {
  Actor* first = Running("ship");
  Actor* second = Running("ship");
  Actor* loaded = Make("rock");
  EXPECT_EQ(Get("ship.0"), first);
  EXPECT_EQ(Get("ship.1"), second);
  EXPECT_EQ(Get("ship"), second);  // the latest put into play
  // rock was made but never put into play, so it is found only when running is false.
  EXPECT_EQ(Get("rock", false), loaded);
  EXPECT_EQ(Get("rock.0", false), loaded);
  EXPECT_EQ(controller->FindActorByCloneIndex(tvkString("ship"), 1), second);
  EXPECT_EQ(controller->FindActorByCloneIndex(tvkString("ship"), 5), nullptr);
  EXPECT_EQ(Get("plane"), nullptr);
  delete second;
  EXPECT_EQ(Get("ship.1"), nullptr);
  EXPECT_EQ(Get("ship"), first);
  EXPECT_EQ(controller->FindActorByCloneIndex(tvkString("ship"), 1), nullptr);
  // IsValidActor is false for the deleted actor even though the test still holds its pointer
  // value.
  EXPECT_FALSE(controller->IsValidActor(second));
}

// The actor found by clone index is the first of the name's list holding
// it, whatever indexes the actors took and left, whoever was deleted: checked
// against a walk of the list after every random step. A name of 32
// characters with indexes of nine digits: the clone names are cut to the
// same 41 characters, so a new index leaves the clone name as it was.
TEST_F(ActorRegistry, FindByCloneIndexAnswersAsAWalkOfTheNamesList) {
  // For the long name, 32 characters plus "." plus nine digits make 42, and the cut to 41 drops
  // the last digit. Indexes base to base+7 differ only in that digit.
  const struct {
    const char* name;
    int base;
  } cases[] = {{"ship", 0}, {"abcdefghijklmnopqrstuvwxyz012345", 100000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tvkString name(c.name);
    // A fixed seed makes a failing step reproducible.
    std::mt19937 random(76);
    std::vector<Actor*> actors;
    // walk is the reference answer: it scans the name's list in list order and returns the first
    // actor holding the index, or null.
    auto walk = [&name](int index) -> Actor* {
      GlSListIterator<Actor*> it(ActorsByName().Find(name));
      for (it.Begin(); !it.Done(); it.Next())
        if (it.Current()->GetCloneIndex() == index) return it.Current();
      return nullptr;
    };
    for (int step = 0; step < 600; ++step) {
      // A value of 0 (or an empty vector) adds a running or a merely made actor, chosen by a coin
      // flip. A value of 1 renumbers a random actor into base..base+7, a value of 2 deletes one,
      // and a value of 3 does nothing.
      int what = int(random() % 4);
      if (what == 0 || actors.empty()) {
        actors.push_back(random() % 2 ? Running(c.name) : Make(c.name));
      } else if (what == 1) {
        actors[random() % actors.size()]->SetCloneIndex(c.base + int(random() % 8));
      } else if (what == 2 && actors.size() > 1) {
        size_t at = random() % actors.size();
        delete actors[at];
        actors.erase(actors.begin() + long(at));
      }
      // The probed range reaches one below and two above the renumbering range, so indexes that
      // may be unused are compared as well.
      for (int index = c.base - 1; index < c.base + 10; ++index)
        ASSERT_EQ(controller->FindActorByCloneIndex(name, index), walk(index))
            << "step " << step << ", index " << index;
    }
    for (Actor* actor : actors) delete actor;
  }
}

// The reserved names answer the values 1 to 4 in both indexes, and "Axis" answers 0. These values
// are only compared as integers and never dereferenced.
TEST_F(ActorRegistry, ReservedNamesAnswerTheirValues) {
  struct Case {
    const char* name;
    uintptr_t value;
  } cases[] = {{"Event Actor", 1}, {"Parent Actor", 2}, {"Creator Actor", 3},
               {"Collide Actor", 4}, {"Axis", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Get(c.name)), c.value) << c.name;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Get(c.name, false)), c.value) << c.name;
  }
  // An actor of a reserved name does not take the entry over.
  Actor* impostor = Running("Event Actor");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Get("Event Actor")), 1u);
  // The impostor can still be found under its clone name, while the bare name keeps answering 1
  // both before and after the impostor is deleted.
  EXPECT_EQ(Get("Event Actor.0"), impostor);
  delete impostor;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Get("Event Actor")), 1u);
}

// Deleting one of three running clones re-points the name entry at the
// first running clone left; deleting the last running one keeps the
// template in the inactive index.
TEST_F(ActorRegistry, NameEntriesArePointedAtSurvivors) {
  // Clone indexes follow creation: the template is enemy.0, a is 1, b is 2 and c is 3. Only the
  // template stays inactive.
  Actor* enemyTemplate = Make("enemy");
  Actor* a = Running("enemy");
  Actor* b = Running("enemy");
  Actor* c = Running("enemy");
  // The running entry names c, the clone put into play last.
  EXPECT_EQ(FindRunning("enemy"), c);
  EXPECT_EQ(FindInactive("enemy"), enemyTemplate);
  delete b;  // from the middle
  // b's clone name "enemy.2" leaves the index along with it.
  EXPECT_EQ(FindRunning("enemy"), a);
  EXPECT_EQ(FindRunning("enemy.2"), nullptr);
  // c is now the only running clone, so the entry moves to it.
  delete a;
  EXPECT_EQ(FindRunning("enemy"), c);
  delete c;
  EXPECT_EQ(FindRunning("enemy"), nullptr);
  EXPECT_EQ(FindInactive("enemy"), enemyTemplate);
  EXPECT_EQ(FindInactive("enemy.0"), enemyTemplate);
  // Deleting the template removes both of its inactive entries, and then the name's list leaves
  // the table entirely.
  delete enemyTemplate;
  EXPECT_EQ(FindInactive("enemy"), nullptr);
  EXPECT_EQ(FindInactive("enemy.0"), nullptr);
  EXPECT_EQ(ActorsByName().Find("enemy"), nullptr);
}

// With two templates, the inactive entry names the later one. Activating second moves that entry
// back to first and removes second's clone name "enemy.1". Activating first then leaves no
// inactive entry for the name.
TEST_F(ActorRegistry, PuttingATemplateIntoPlayRepointsTheInactiveEntry) {
  Actor* first = Make("enemy");
  Actor* second = Make("enemy");
  EXPECT_EQ(FindInactive("enemy"), second);
  second->Activate();
  EXPECT_EQ(FindInactive("enemy"), first);
  EXPECT_EQ(FindInactive("enemy.1"), nullptr);
  first->Activate();
  EXPECT_EQ(FindInactive("enemy"), nullptr);
}

// A clone index given after registration moves the clone-name entries: no
// entry may stay behind under the old clone name.
TEST_F(ActorRegistry, CloneNameChangesMoveTheirEntries) {
  Actor* actor = Running("ship");
  // The entry moves from "ship.0" to "ship.9", and the delete then clears "ship.9".
  actor->SetCloneIndex(9);
  EXPECT_EQ(FindRunning("ship.0"), nullptr);
  EXPECT_EQ(FindRunning("ship.9"), actor);
  delete actor;
  EXPECT_EQ(FindRunning("ship.9"), nullptr);
}

// Deleting a stacked actor takes it off the stack and exposes the one beneath. Deleting c, which
// was never pushed, leaves the count at 2.
TEST_F(ActorRegistry, ModalStackPushAndPop) {
  Actor* a = Running("a");
  Actor* b = Running("b");
  Actor* c = Running("c");
  controller->PushModalActor(a);
  controller->PushModalActor(b);
  EXPECT_EQ(controller->GetModalActor(), b);
  delete c;  // not modal: nothing changes
  EXPECT_EQ(controller->GetModalActor(), b);
  EXPECT_EQ(controller->registry.modalStack.Count(), 2);
  delete b;
  EXPECT_EQ(controller->GetModalActor(), a);
  delete a;
  EXPECT_EQ(controller->GetModalActor(), nullptr);
  EXPECT_EQ(controller->registry.modalStack.Count(), 0);
}

// ab and ba are one pair: adding ba after ab leaves numItems at 1, and either order matches. ac
// shares a with that pair but was never added.
TEST_F(ActorRegistry, CollisionPairsAreUnordered) {
  Actor* a = Running("a");
  Actor* b = Running("b");
  Actor* c = Running("c");
  stActorsInCollision2 ab{a, b}, ba{b, a}, ac{a, c};
  controller->AddCollisionPair(ab);
  controller->AddCollisionPair(ba);
  EXPECT_EQ(controller->registry.collisionPairs.numItems, 1);
  EXPECT_TRUE(controller->IsCollisionPair(ba));
  EXPECT_FALSE(controller->IsCollisionPair(ac));
  controller->registry.ClearCollisionPairs();
  EXPECT_FALSE(controller->IsCollisionPair(ab));
}

// Deletion takes the actor out of collisionActors at once rather than through a queued marker.
// Delivery afterwards leaves the queue empty.
TEST_F(ActorRegistry, DeletedActorsLeaveTheCollisionSetAtOnce) {
  Actor* a = Running("a");
  controller->AddCollisionActor(a);
  EXPECT_EQ(controller->registry.collisionActors.numItems, 1);
  delete a;
  EXPECT_EQ(controller->registry.collisionActors.numItems, 0);
  controller->DeliverActorMessages();  // markers for the gone actor do nothing
  EXPECT_EQ(controller->registry.messageQueue.Count(), 0);
}

// In standalone mode, with a saved state for "ship", an inactive lookup activates the template and
// returns it. The second lookup finds it running and the inactive entry is gone, so activation
// happens only once.
TEST_F(ActorRegistry, StandaloneLookupPutsTheTemplateIntoPlayOnce) {
  controller->standalone = 1;
  stActorState state;
  state.offset = 100;
  controller->actorStates.Add(tvkString("ship"), state);
  Actor* shipTemplate = Make("ship");
  Actor* found = Get("ship", false);
  EXPECT_EQ(found, shipTemplate);
  EXPECT_TRUE(shipTemplate->IsRunning());
  EXPECT_EQ(Get("ship", false), shipTemplate);  // now from the running index
  EXPECT_EQ(FindInactive("ship"), nullptr);
  controller->standalone = 0;
}

// Looking up a template whose createAtStart is 0 returns the template, and its image is then not
// visible.
TEST_F(ActorRegistry, ATemplateNotCreatedAtStartIsHidden) {
  Actor* hidden = Make("ghost");
  hidden->createAtStart = 0;
  EXPECT_EQ(Get("ghost"), hidden);
  EXPECT_EQ(hidden->GetImage()->Visible(0), 0);
}

// ---------------------------------------------------------------------------
// Property test: random create / activate / destroy / reparent / move
// sequences against an independent model that follows the registry's rules
// with plain list walks.

struct ModelActor {
  // The live actor this entry mirrors; the model compares pointers only.
  Actor* actor;
  std::string name;
  // Set at creation or by renumbering, and used to form the "name.index" clone name.
  int cloneIndex;
  bool running;
  Actor* parent;  // null: the root
};

// The model rebuilds the expected registry by plain scans of its actors in registration order,
// with one method for each operation applied to the real controller.
class RegistryModel {
 public:
  std::vector<ModelActor> actors;  // registration order
  // The expected running and inactive indexes, keyed by bare name and by clone name.
  std::map<std::string, Actor*> running, inactive;
  // The clone counter per name; an absent key stands for no counter and is compared as -1.
  std::map<std::string, int> counters;

  // Returns null for an actor the model no longer tracks.
  ModelActor* Find(Actor* actor) {
    for (ModelActor& m : actors)
      if (m.actor == actor) return &m;
    return nullptr;
  }
  // Returns the name's entries in registration order, the order the name's list is expected to
  // hold.
  std::vector<ModelActor*> Named(const std::string& name) {
    std::vector<ModelActor*> out;
    for (ModelActor& m : actors)
      if (m.name == name) out.push_back(&m);
    return out;
  }
  // For example, "ant" with index 2 gives "ant.2".
  static std::string Clone(const ModelActor& m) { return m.name + "." + std::to_string(m.cloneIndex); }

  // Points the bare-name entry at the first actor of that name whose running state matches, or
  // removes the entry when none matches.
  void Repoint(std::map<std::string, Actor*>& index, const std::string& name, bool wantRunning) {
    for (ModelActor* m : Named(name))
      if (m->running == wantRunning) {
        index[name] = m->actor;
        return;
      }
    index.erase(name);
  }
  // Erases the key only if it still names a, so an entry that another actor has taken over stays.
  static void EraseIf(std::map<std::string, Actor*>& index, const std::string& key, Actor* a) {
    auto it = index.find(key);
    if (it != index.end() && it->second == a) index.erase(it);
  }

  // A new actor starts inactive and takes both its clone-name entry and the bare-name entry in the
  // inactive index.
  void Created(Actor* actor, const std::string& name, Actor* parent) {
    // The first actor of a name gets index 0 and starts the counter at 0; each later one
    // pre-increments it, so the third "ant" gets 2.
    int index = counters.count(name) ? ++counters[name] : (counters[name] = 0);
    actors.push_back({actor, name, index, false, parent});
    inactive[Clone(actors.back())] = actor;
    inactive[name] = actor;
  }
  // The bare inactive entry moves to the first still-inactive actor only if this actor held it.
  void Activated(ModelActor& m) {
    m.running = true;
    running[Clone(m)] = m.actor;
    running[m.name] = m.actor;
    EraseIf(inactive, Clone(m), m.actor);
    if (inactive.count(m.name) && inactive[m.name] == m.actor) Repoint(inactive, m.name, false);
    // The counter rises to the clone index if that is higher, or is set to it when absent. For
    // example, an inactive actor with index 3 activated after the counter was erased sets the
    // counter to 3.
    counters[m.name] = std::max(counters.count(m.name) ? counters[m.name] : m.cloneIndex, m.cloneIndex);
  }
  void Destroyed(Actor* actor) {
    // The entry is copied because erasing from actors invalidates pointers into the vector.
    ModelActor gone = *Find(actor);
    // Children of the destroyed actor go back to the root, which the model writes as a null
    // parent.
    for (ModelActor& m : actors)
      if (m.parent == actor) m.parent = nullptr;
    actors.erase(std::find_if(actors.begin(), actors.end(),
                              [&](const ModelActor& m) { return m.actor == actor; }));
    EraseIf(running, Clone(gone), actor);
    Repoint(running, gone.name, true);
    EraseIf(inactive, Clone(gone), actor);
    Repoint(inactive, gone.name, false);
    // The counter becomes the highest clone index among the name's remaining running actors, or is
    // erased when none of them is running.
    if (counters.count(gone.name)) {
      int highest = -1;
      for (ModelActor* m : Named(gone.name))
        if (m->running) highest = std::max(highest, m->cloneIndex);
      if (highest < 0)
        counters.erase(gone.name);
      else
        counters[gone.name] = highest;
    }
  }
  // Moves the clone-name entry only in a table that held it for this actor; the counter is left
  // unchanged.
  void Renumbered(ModelActor& m, int index) {
    std::string old = Clone(m);
    m.cloneIndex = index;
    for (auto* table : {&running, &inactive}) {
      auto it = table->find(old);
      if (it != table->end() && it->second == m.actor) {
        table->erase(it);
        (*table)[Clone(m)] = m.actor;
      }
    }
  }
  // Walks parent links upward from candidate, candidate included, and reports whether ancestor is
  // met; an untracked actor ends the walk.
  bool Descends(Actor* candidate, Actor* ancestor) {
    for (Actor* at = candidate; at; at = Find(at) ? Find(at)->parent : nullptr)
      if (at == ancestor) return true;
    return false;
  }
};

// Copies a real index into a map for comparison. It skips the reserved values below
// kFirstActorAddress and keys beginning with "Axis" or "tvkActivationEventsCanvas", none of which
// the model tracks.
std::map<std::string, Actor*> IndexEntries(ActorIndex& index) {
  std::map<std::string, Actor*> out;
  GlMapIterator<tvkString, Actor*, GlStringHash> it(index);
  for (it.Begin(); !it.Done(); it.Next()) {
    std::string key = it.Key().GetCharBuf();
    if (reinterpret_cast<uintptr_t>(it.Value()) < kFirstActorAddress) continue;  // reserved
    if (key.compare(0, 4, "Axis") == 0) continue;                                // the root
    if (key.compare(0, 25, "tvkActivationEventsCanvas") == 0) continue;         // the root's
    out[key] = it.Value();
  }
  return out;
}

// Runs twelve seeds of 300 steps each. Every step is applied to both the controller and the model,
// and then the actors, parents, name lists, counters and both indexes are compared.
TEST_F(ActorRegistry, RandomSequencesKeepEveryIndexConsistent) {
  controller->gameMode = 1;
  const char* names[] = {"ant", "bee", "cat"};
  int stepsChecked = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    RegistryModel model;
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 300; ++step) {
      // pick(11) gives 0 to 10: 0–2 create, 3–4 activate, 5–6 delete, 7–8 reparent, 9 moves and 10
      // renumbers. An empty model forces a create.
      int op = model.actors.empty() ? 0 : pick(11);
      if (op <= 2) {
        std::string name = names[pick(3)];
        // Half the time the parent is a random tracked actor, and otherwise the root.
        Actor* parent = !model.actors.empty() && pick(2) ? model.actors[pick(int(model.actors.size()))].actor : nullptr;
        // One actor in three is a canvas; the rest are filled rectangles.
        int kind = pick(3) == 0 ? kActorCanvas : kActorFilledRect;
        Actor* made = new Actor(tvkString(name.c_str()), parent, kind, 4, 4, false, nullptr, true, -1);
        model.Created(made, name, parent);
      } else if (op <= 4) {
        ModelActor& m = model.actors[pick(int(model.actors.size()))];
        // Only inactive actors are activated, matching the precondition of Activated.
        if (!m.running) {
          m.actor->Activate();
          model.Activated(m);
        }
      } else if (op <= 6) {
        Actor* victim = model.actors[pick(int(model.actors.size()))].actor;
        delete victim;
        // The model gets the pointer after the real delete and uses it only as a key.
        model.Destroyed(victim);
      } else if (op <= 8) {
        ModelActor& m = model.actors[pick(int(model.actors.size()))];
        Actor* target = pick(4) == 0 ? nullptr : model.actors[pick(int(model.actors.size()))].actor;
        // The expected result is 1 for a null target and 3 when the target is already the parent.
        // It is 2 when the target is the actor itself or lies below it, and 3 otherwise. For
        // example, moving a under its own child returns 2 and a keeps its parent.
        int expected = !target ? 1 : target == m.parent ? 3 : model.Descends(target, m.actor) ? 2 : 3;
        EXPECT_EQ(m.actor->SetParent(target), expected);
        if (expected != 2) m.parent = target;
      } else if (op == 10) {
        ModelActor& m = model.actors[pick(int(model.actors.size()))];
        // Values 0 to 5 can repeat an index that another actor of the same name already holds.
        int index = pick(6);
        m.actor->SetCloneIndex(index);
        model.Renumbered(m, index);
      } else {
        ModelActor& m = model.actors[pick(int(model.actors.size()))];
        // x and y are whole numbers from -200 to 199, so the double comparison is exact.
        double x = pick(400) - 200, y = pick(400) - 200;
        m.actor->SetPosition(x, y, false);
        EXPECT_EQ(m.actor->Vars()->x, x);
        EXPECT_EQ(m.actor->Vars()->y, y);
      }
      // Queued markers are delivered before each check.
      controller->DeliverActorMessages();

      // Every live actor and nothing else (besides the Axis and its
      // activation-events canvas).
      ASSERT_EQ(controller->registry.liveActors.numItems, int(model.actors.size()) + 2);
      for (const ModelActor& m : model.actors) {
        ASSERT_TRUE(controller->IsValidActor(m.actor));
        // A null parent in the model stands for the root.
        EXPECT_EQ(m.actor->GetParent(), m.parent ? m.parent : root);
        Actor* parent = m.parent ? m.parent : root;
        EXPECT_EQ(m.actor->GetImage()->Parent(), parent->GetImage());
      }
      for (const char* name : names) {
        std::vector<Actor*> expected;
        for (ModelActor* m : model.Named(name)) expected.push_back(m->actor);
        EXPECT_EQ(ListOf(name), expected) << name;
        // A name with no counter is expected to answer -1.
        int counter = model.counters.count(name) ? model.counters[name] : -1;
        EXPECT_EQ(Actor::CloneCounterOf(name), counter) << name;
      }
      EXPECT_EQ(IndexEntries(controller->registry.runningActors), model.running);
      EXPECT_EQ(IndexEntries(controller->registry.inactiveActors), model.inactive);
      // The test ends at the first failing step, and stepsChecked then falls short of the total.
      if (HasFailure()) return;
      ++stepsChecked;
    }
    for (const ModelActor& m : std::vector<ModelActor>(model.actors.rbegin(), model.actors.rend())) {
      (void)m;
    }
    // Between seeds, all actors are deleted, a new Axis becomes root, and the clone counters are
    // cleared so that the next seed's first actors start again at index 0.
    DeleteAllActors();
    controller->CreateAxis();
    root = controller->axis;
    Actor::RemoveAllCloneCounters();
  }
  // The total is 12 seeds × 300 steps = 3600; a seed that returned early leaves the count lower.
  EXPECT_EQ(stepsChecked, 12 * 300);
  controller->gameMode = 0;
}

}  // namespace

namespace {

// A loaded actor can outlive its controller (clearing a game keeps loaded
// actors); deleting it afterwards still takes it out of the process-wide
// name list.
TEST(ActorRegistryLifetime, AnActorDeletedAfterItsControllerLeavesTheNameList) {
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  KrStage* stage = new KrStage(screen);
  GameControl* controller = new GameControl;
  // Both actors are created while the controller exists. After the controller is deleted they stay
  // in the process-wide list with a count of 2, each delete lowers the count, and the last one
  // removes the list.
  Actor* first = new Actor(tvkString("orphan"), nullptr, kActorFilledRect, 0, 0, false, nullptr, false, -1);
  Actor* second = new Actor(tvkString("orphan"), nullptr, kActorFilledRect, 0, 0, false, nullptr, false, -1);
  controller->DeliverActorMessages();
  delete controller;
  ASSERT_TRUE(ActorsByName().Find("orphan"));
  EXPECT_EQ(ActorsByName().Find("orphan")->Count(), 2);
  delete first;
  EXPECT_EQ(ActorsByName().Find("orphan")->Count(), 1);
  delete second;
  EXPECT_EQ(ActorsByName().Find("orphan"), nullptr);
  delete stage;
  SDL_FreeSurface(screen);
  Actor::RemoveAllCloneCounters();
  SDL_Quit();
}

// The clock, the timer list and the key names are the game's, not one
// controller's: an actor that outlives its controller still takes its timer
// out of the list (else the list would hold a timer whose actor is gone),
// and the actor code still names keys as the player does.
TEST(ActorRegistryLifetime, AnActorDeletedAfterItsControllerTakesItsTimerOutOfTheList) {
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  KrStage* stage = new KrStage(screen);
  // Timers are cleared first, so the count of 1 belongs to this actor.
  tvkRemoveAllTimers();
  GameControl* controller = new GameControl;
  Actor* actor = new Actor(tvkString("ticking"), nullptr, kActorFilledRect, 0, 0, false, nullptr, false, -1);
  ASSERT_NE(actor->CreateTimer(1000, 3, 0, 0), nullptr);
  EXPECT_EQ(tvkTimerCount(), 1);
  delete controller;
  EXPECT_STREQ(ActionKeyName(SDLK_SPACE), SDL_GetKeyName(SDLK_SPACE));
  delete actor;
  EXPECT_EQ(tvkTimerCount(), 0);
  tvkRemoveAllTimers();
  delete stage;
  SDL_FreeSurface(screen);
  Actor::RemoveAllCloneCounters();
  SDL_Quit();
}

}  // namespace

namespace {

// Returns the same colour for every coordinate.
uint32_t Blue(int, int) { return 0xff0000ffu; }

class SpriteTiles : public ActorTestFixture {};

// A sprite counts as having tiles only when it belongs to an actor with a Tile. A sprite sharing
// the same resource but owned by no actor does not count, and neither does null.
TEST_F(SpriteTiles, OnlySpritesOfActorsWithATileLayerCount) {
  ASSERT_TRUE(VaultSprite(stage, "floor", {{2, 2}}, Blue));
  Actor* floor = Make("floor", kActorSprite);
  ASSERT_TRUE(ShowOwnAnimation(floor, "stand"));
  EXPECT_FALSE(SpriteActorHasTiles(floor->GetSprite()));
  floor->tile = new Tile(floor);
  EXPECT_TRUE(SpriteActorHasTiles(floor->GetSprite()));
  KrSprite loose(floor->GetSprite()->SpriteResource(), nullptr);
  EXPECT_FALSE(SpriteActorHasTiles(&loose));
  EXPECT_FALSE(SpriteActorHasTiles(nullptr));
}

}  // namespace
