// The event table of one actor name: every action record configured for it,
// filed by event so that an event finds its records without a search, and
// possibly inheriting the records of another Action named as its parent.
//
// One Action per actor name, shared by every actor of that name (the loaded
// one and its clones) through a reference count: each actor holding it keeps
// one reference, and a child Action keeps one on the parent it found when it
// was loaded. An Action no actor has claimed yet stays in the module map
// with count 0. Three module maps index Actions by name: all of them, those
// with Key Down events, those with Key Up events (own or inherited).
//
// Invariants:
// - the chain (first .. last, through stAction::next) owns the records; a
//   record stands in it once and in at most one list or table entry;
// - a parent chain never cycles: a cycle read from data is refused (the
//   inheritance dropped, with a warning), and every walk up the chain is
//   bounded anyway;
// - the Action deletes on its last Release exactly the parent it retained.
//
// What a chain answers (which Action above holds records of each kind) is
// worked out once and kept with each Action of the chain: the answers stay
// true while no Action of the chain changes its records or its parent name
// and no name of the chain gets another Action. Such a change starts a new
// chain epoch, which makes every kept answer stale, but only when the
// changed Action or name fed a kept answer; a table that joins a chain, or
// records read into an Action no other one inherits from, keep them. A
// chain thousands of Actions deep costs an event or a query one step, not
// one look-up of every link by name.
//
// Event handling (the wrappers below) runs on the main thread only. Each
// wrapper draws a new event stamp, runs the matching records through
// Execute and lets the parent handle what this Action has no records for:
// lists fall back when they are empty, tables with several categories fall
// back per category (see ActionDispatch.cpp).
#ifndef TVK_ACTORS_ACTION_H
#define TVK_ACTORS_ACTION_H

#include <cstdint>

#include "actors/ActionKinds.h"
#include "actors/ActorGameHooks.h"
#include "actors/ActorHost.h"
#include "actors/stAction.h"
#include "foundation/GlGrowArray.h"
#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

class Actor;
struct tvkRWops;

// A system timer started by a Create Timer record, as the Action keeps it.
struct stTimerEvent {
  char name[32];
  // Handed back to the timer callback: the record's interval; 0 stops it.
  uint32_t keepRunning;
};

// An actor a Set Text record reaches, and whether it gets the record's text
// (false: its text is taken away).
struct stSetTextTarget {
  Actor* actor;
  bool getsText;
};

// What Execute did with one record.
enum class ActionRun {
  kRan,          // dispatched to its action (which may have found nothing to do)
  kSkipped,      // a conditional-block record outside its block
  kDeferred,     // handed to the event actor's pending list
  kScriptNotRun  // a script or condition the script seam did not run
};

class Action {
 public:
  typedef GlSList<stAction*> RecordList;
  typedef GlMap<tvkString, RecordList, GlStringHash> NameTable;
  typedef GlMap<int, RecordList, GlNumberHash<int> > KeyTable;
  typedef GlMap<unsigned char, RecordList, GlNumberHash<unsigned char> > ButtonTable;
  typedef GlMap<tvkString, Action*, GlStringHash> ActionMap;
  typedef GlMap<tvkTimerID, stTimerEvent, GlPointerHash<tvkTimerID> > TimersById;
  typedef GlMap<tvkString, tvkTimerID, GlStringHash> TimerIdsByKey;

  // Empty: no records, no name, count 0.
  Action();
  // Empty, then named and entered in the module map under the name.
  explicit Action(const tvkString& name);
  virtual ~Action();
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  // ---- Loading -----------------------------------------------------------

  // Reads one Action record at the stream's position (name, parent name from
  // version 41, count, record size, out-of-view byte from version 28, the
  // records, one trailing byte) and enters this Action in the module map
  // under its name. False when the data had to be refused part way (the
  // records read until then stay); the refusal is logged.
  bool Load(tvkRWops* stream);
  // True once Load refused a record or the records after one (a refused
  // record that left the table readable stays in it, reset), kept a record
  // whose block expanded short, or a parent that would make a cycle was
  // refused.
  bool FoundDamaged() const { return foundDamaged; }
  // True when Load refused the whole table: its name or its parent name ran
  // past the end of the data. Such an Action holds nothing and stands in no
  // map; the refusal is said by Load, naming the table by soughtAs (the
  // name the table was looked for under; empty: not known).
  bool RefusedWhole() const { return refusedWhole; }
  void SetSoughtAs(const tvkString& sought) { soughtAs = sought; }
  // Old game streams: an LE16 count of Action records, each into a new
  // Action, then one byte. Parent chains that cycle are cut afterwards.
  static void LoadAll(tvkRWops* stream);
  // The Action record of a name from its offset in the game stream, with
  // its parent found or loaded and retained, and the parent's parent, and so
  // on (see ActionChainLoad). Null without a game stream or offset. The
  // stream position is kept. An Action whose record was found damaged is
  // held (one reference) until ReleaseDamagedActions, so that the game finds
  // it again, and its damage is read and reported once, however often
  // actors of the name come and go; the other names the index files that
  // record under get the same Action.
  static Action* LoadByName(const tvkString& name);
  // Releases the Actions held for their damage and forgets the records
  // refused whole (the game is cleared).
  static void ReleaseDamagedActions();

  // Files a record under its event (by its event kind); previous is the list
  // that held it before, or null.
  void AddAction(stAction* record, RecordList* previous);
  // Appends a record to the chain (taking ownership) and files it.
  void AppendRecord(stAction* record);

  // ---- Editing (for an editing front end; play never calls these) -------

  // Refuses (false) its own name, a name without an Action, and a name
  // whose Action has this one on its parent chain; empty clears it.
  bool SetParentName(const tvkString& newParent);
  // False when name is reached by following parent names from startName
  // (startName included); true when the chain ends first.
  static bool ParentChainAvoids(const tvkString& name, const tvkString& startName);
  // The event, conditional flag and record the next AddNewAction uses.
  static void SetEditingEvent(const stEvent& event, bool conditional);
  static void SetEditedRecord(stAction* record);
  static stAction* GetEditedRecord();
  // Gives the record being edited (or a new one, appended and counted) the
  // editing event and flag, the kind and, when not empty, the target, and
  // files it (an edited one from previous). The edited record is forgotten
  // afterwards unless it is a Conditional Action.
  stAction* AddNewAction(const char* targetName, int actionKind, RecordList* previous);
  // Takes a record out of the chain and its list (deleting nothing); false
  // when it is not in the chain.
  bool RemoveAction(stAction* record);
  // Removes and deletes the record and the conditional-block records after it.
  void DeleteActionBlock(stAction* record);
  // One line per script record whose compilation reports "Error": the actor
  // name and the record's description; ends with a newline (empty: none).
  tvkString GetScriptErrors(bool force);
  // Dissolves Animation Finish entries of animations the actor does not
  // have into "Any Animation" (old game files).
  void FixAnimationFinishEvents(Actor* actor);

  // ---- Sharing -----------------------------------------------------------

  Action* Retain();
  // On the last reference the Action leaves the module maps and is deleted.
  void Release();
  int GetReferenceCount() const { return referenceCount; }

  // The Action of the parent name in the module map, or null. Each call is
  // one chain link looked up by name.
  Action* GetParent() const;
  // Chain links looked up by name since the program started, for measuring
  // what the walks up parent chains cost.
  static uint64_t ChainLinksLookedUp();

  // ---- Walking up the parent chain ---------------------------------------

  // What a walk up the chain looks for: the records of one list or table
  // (or the any-actor collision flag, or any collision name).
  enum ChainKind {
    kChainDrawActor,
    kChainCreateActor,
    kChainDestroyActor,
    kChainOutOfVision,
    kChainMouseEnter,
    kChainMouseLeave,
    kChainMoveFinish,
    kChainKeyDown,
    kChainKeyUp,
    kChainMouseButtonDown,
    kChainMouseButtonUp,
    kChainCollision,
    kChainCollisionFinish,
    kChainActivationEvent,
    kChainTimer,
    kChainAnimationFinish,
    kChainPathFinish,
    kChainAnyActorCollision,
    kChainCollisionNames,
    kChainKinds
  };
  // Whether this Action's own records are of the kind.
  bool Owns(ChainKind kind) const;
  // The next Action a walk up the chain for the kind has to look at: the
  // nearest one above this that owns records of the kind (null: none). The
  // Actions between own none, so a walk that skips them runs what it would
  // have run. On a chain that cycles (only Actions loaded one by one, not
  // by name, can make one) it is the parent, and the walk stays bounded by
  // the number of Actions as before.
  Action* NextUp(ChainKind kind) const;
  tvkString GetParentName() const { return parentName; }
  const tvkString& GetName() const { return name; }

  // ---- Queries (own records, else with inherited the parent's) ----------

  bool HasDrawActor(bool inherited) const;
  bool HasCreateActor(bool inherited) const;
  bool HasDestroyActor(bool inherited) const;
  bool HasOutOfVision(bool inherited) const;
  bool HasMouseEnter(bool inherited) const;
  bool HasMouseLeave(bool inherited) const;
  bool HasMoveFinish(bool inherited) const;
  bool HasKeyDown(bool inherited) const;
  bool HasKeyUp(bool inherited) const;
  bool HasMouseButtonDown(bool inherited) const;
  bool HasMouseButtonUp(bool inherited) const;
  bool HasCollision(bool inherited) const;
  bool HasCollisionFinish(bool inherited) const;
  bool HasActivationEvent(bool inherited) const;
  bool HasTimer(bool inherited) const;
  bool HasAnimationFinish(bool inherited) const;
  bool HasPathFinish(bool inherited) const;
  // The any-actor collision flag here or anywhere up the parent chain.
  bool HasAnyActorCollision() const;

  // Enters the Action in the key maps when it inherits key records but has
  // none of its own (own ones enter in AddAction).
  void RegisterKeyActions();
  // Points every Script Editor record of every Action at its script.
  static void ResolveScriptActions();

  // ---- Module maps ---------------------------------------------------------

  static ActionMap& GetActionMap();
  static ActionMap& GetKeyDownActions();
  static ActionMap& GetKeyUpActions();
  // Calls visit for every Action of a map as it stood when the walk began;
  // visit may add or remove Actions (by loading, releasing): names added
  // are not visited, names removed before their turn are skipped, no name
  // is visited twice.
  template <typename Visit>
  static void ForEachAction(ActionMap& map, Visit visit);

  // ---- Event wrappers (a new stamp each; see ActionDispatch.cpp) ---------

  void HandleDrawActor(Actor* actor);
  void HandleAnimationFinish(Actor* actor);
  void HandlePathFinish(Actor* actor);
  void HandleMouseEnter(Actor* actor);
  void HandleMouseLeave(Actor* actor);
  void HandleCreateActor(Actor* actor);
  void HandleDestroyActor(Actor* actor);
  void HandleOutOfVision(Actor* actor);
  void HandleMoveFinish(Actor* actor);
  // The keep-running value stored with the timer; 0 (stop) for an id this
  // Action does not hold.
  uint32_t HandleTimer(Actor* actor, tvkTimerID id);
  void HandleKeyDown(Actor* actor, int key, int repeatIndex);
  void HandleKeyUp(Actor* actor, int key);
  // True when a record that ran asks to drag the actor.
  bool HandleMouseButtonDown(Actor* actor, int x, int y, int button);
  void HandleMouseButtonUp(Actor* actor, int x, int y, int button);
  void HandleActivationEvent(Actor* actor, Actor* sender);
  // Actor messages and mouse motion reach the Action and do nothing.
  void HandleActorMessage(Actor* actor, Actor* sender, int value1, int value2);
  void HandleMouseMove(Actor* actor, int x, int y);
  // Collision events: see the collision tests.
  void HandleCollision(Actor* actor, Actor* other);
  void HandleCollisionFinish(Actor* actor, Actor* other);
  void CheckAllCollisions(Actor* actor);
  // The test against the names of the collision records (then the parent's).
  void CheckCollisions(Actor* actor);
  // One pair: a Collision event for actor when it touches other, else the
  // end of their contact.
  void TestCollisionPair(Actor* actor, Actor* other);

  // ---- Running one record --------------------------------------------------

  // Runs one record with the given event and collide actors as the current
  // ones (restored afterwards). A conditional-block record runs only with
  // runConditional; a deferred record goes to the event actor's pending list
  // unless fromPending.
  static ActionRun Execute(stAction* record, Actor* eventActor, Actor* collideActor,
                           bool runConditional, bool fromPending);
  // The actors a Set Text record reaches for these event and collide
  // actors: a special target that is live, else every running actor of the
  // name, else the actor of a clone name; never the view, which only ever
  // loses its text.
  static void CollectSetTextTargets(const stAction* record, Actor* eventActor, Actor* collideActor,
                                    GlGrowArray<stSetTextTarget>* out);
  static void PushEventActors();
  static void PopEventActors();
  static Actor* GetEventActor();
  static Actor* GetCollideActor();
  // Whether the Create Actor records of an actor are running now.
  static bool InCreateEvent();
  // The stamp the next event will draw.
  static uint32_t PeekNextStamp();
  // Draws the stamp of a new event.
  static uint32_t TakeEventStamp();

  // ---- Timers of Create Timer records ------------------------------------

  TimersById& GetTimersById() { return timersById; }
  TimerIdsByKey& GetTimerIdsByKey() { return timerIdsByKey; }
  // The key of an actor's timer of a name: the name, then the actor's
  // instance number as 12 upper-case hexadecimal digits.
  static tvkString TimerKey(const char* timerName, Actor* actor);
  // Forgets a timer of an actor (its key and id), when this Action holds it.
  static void RemoveTimer(Action* action, Actor* actor, tvkTimerID id);

  // ---- Fields ------------------------------------------------------------

  uint16_t GetRecordCount() const { return recordCount; }
  stAction* GetFirstRecord() const { return firstRecord; }
  bool GetOutOfViewFlag() const { return outOfViewFlag != 0; }
  void SetOutOfViewFlag(bool on) { outOfViewFlag = on ? 1 : 0; }

  // The tables, for the collision tests and tests.
  const KeyTable& GetKeyDownTable() const { return keyDownTable; }
  const KeyTable& GetKeyUpTable() const { return keyUpTable; }
  const NameTable& GetCollisionTable() const { return collisionTable; }
  const NameTable& GetCollisionFinishTable() const { return collisionFinishTable; }
  const GlMap<tvkString, unsigned char, GlStringHash>& GetCollisionNames() const {
    return collisionNames;
  }
  const NameTable& GetActivationTable() const { return activationTable; }
  const NameTable& GetTimerTable() const { return timerTable; }
  const NameTable& GetAnimationFinishTable() const { return animationFinishTable; }
  const NameTable& GetPathFinishTable() const { return pathFinishTable; }

 private:
  bool AskUpChain(ChainKind kind, bool inherited) const;

  // The kept answers of this Action's chain, worked out when stale; null
  // when the chain cycles.
  struct ChainAnswers {
    uint64_t epoch = 0;  // kept while it equals the chain epoch
    bool cycles = false;
    Action* above[kChainKinds] = {};
  };
  const ChainAnswers* Answers() const;
  void WorkOutAnswers() const;
  // True when this Action's answers are kept and its chain ends: no walk
  // from below that reaches it can find a cycle beyond it.
  bool ChainSettled() const;
  // This Action's records or parent name changed: its answers go, and
  // every kept answer when one was worked out through it.
  void ChainEdited();
  // The Action the module map holds under the name is about to change.
  static void MapEntryChanging(const tvkString& name);
  static void EnterInMap(const tvkString& name, Action* action);
  // The longest parent chain a walk follows: one more than the Actions that
  // exist (a chain cannot be longer without a cycle).
  static int ChainLimit();
  // True when following parent names from start reaches this Action.
  bool ChainFromReaches(const Action* start) const;
  // Drops the parent name when it would make a cycle; true when dropped.
  bool RefuseCyclicParent();
  // Says that inheriting from the parent name would make a cycle, drops the
  // name and counts the Action as damaged.
  void DropParentForCycle();
  void RemoveFromModuleMaps();
  // Says that the table's name or parent name (what) runs past the end of
  // the data, naming it by tableName, and marks it refused whole; false.
  bool RefuseWhole(const char* what, tvkString tableName);
  // The name a table refused whole is given: the one it was looked for
  // under (an index name), else the name read when it is printable text,
  // else none (empty). It never took the name read, which may be bytes of
  // anything read where no table stood.
  tvkString NameOfRefused(const tvkString& readName) const;
  // The name the messages about the records of a table that took its own
  // name give it: that name when it is printable text, else the one it was
  // looked for under.
  tvkString NameForMessages(const tvkString& ownName) const;
  // Whether the record at an offset was refused whole; notes one that was.
  static bool RefusedWholeAt(uint32_t offset);
  static void NoteRefusedWholeAt(uint32_t offset);
  // The Action held for the damage of the record at an offset, or null.
  static Action* HeldForDamageAt(uint32_t offset);
  // Holds this Action (one reference) for the damage of its record, found
  // again by the record's offset.
  void HoldForDamage();

  friend class ActionChainLoad;

  // The list or table entry a record's event files it under (null: none);
  // with create, a missing table entry is made.
  RecordList* ListFor(stAction* record, bool create);
  // Removes the table entry of the record's event when it is empty.
  void DropEmptyEntry(const stAction* record);

  // Handlers proper, each a loop up the parent chain: level counts the
  // Actions already asked.
  void RunList(RecordList* list, Actor* actor, uint32_t stamp, bool* dragged,
               RecordList* (Action::*listOf)(int key), ChainKind kind, int key, int level);
  void KeyDown(Actor* actor, int key, int repeatIndex, uint32_t stamp, unsigned bits, int level);
  void KeyUp(Actor* actor, int key, uint32_t stamp, unsigned bits, int level);
  void AnimationFinish(Actor* actor, const tvkString& animation, uint32_t stamp, unsigned bits,
                       int level);
  void PathFinish(Actor* actor, const tvkString& path, uint32_t stamp, unsigned bits, int level);
  void ActivationEvent(Actor* actor, Actor* sender, const tvkString& senderName, uint32_t stamp,
                       unsigned bits, bool* allCounted, int level);
  void Timer(Actor* actor, const char* timerName, uint32_t stamp, int level);
  // One level of a category handler: runs this Action's entries for the
  // categories still set (clearing those that ran); the next Action to ask,
  // or null.
  Action* KeyDownLevel(Actor* actor, int key, int repeatIndex, uint32_t stamp, unsigned* categories, int level);
  Action* KeyUpLevel(Actor* actor, int key, uint32_t stamp, unsigned* categories, int level);
  Action* AnimationFinishLevel(Actor* actor, const tvkString& animation, uint32_t stamp, unsigned* categories,
                               int level);
  Action* PathFinishLevel(Actor* actor, const tvkString& path, uint32_t stamp, unsigned* categories, int level);
  Action* ActivationEventLevel(Actor* actor, Actor* sender, const tvkString& senderName, uint32_t stamp,
                               unsigned* categories, bool* allCounted, int level);
  // The next Action up the chain for the kind when categories are left and
  // the chain bound allows.
  Action* NextLevel(ChainKind kind, unsigned categories, int level) const;

  RecordList* DrawActorList(int) { return &drawActorList; }
  RecordList* CreateActorList(int) { return &createActorList; }
  RecordList* DestroyActorList(int) { return &destroyActorList; }
  RecordList* OutOfVisionList(int) { return &outOfVisionList; }
  RecordList* MouseEnterList(int) { return &mouseEnterList; }
  RecordList* MouseLeaveList(int) { return &mouseLeaveList; }
  RecordList* MoveFinishList(int) { return &moveFinishList; }
  RecordList* MouseButtonDownList(int button) {
    return mouseButtonDownTable.Find(static_cast<unsigned char>(button));
  }
  RecordList* MouseButtonUpList(int button) {
    return mouseButtonUpTable.Find(static_cast<unsigned char>(button));
  }

  bool OwnDrawActor() const { return !drawActorList.Empty(); }
  bool OwnCreateActor() const { return !createActorList.Empty(); }
  bool OwnDestroyActor() const { return !destroyActorList.Empty(); }
  bool OwnOutOfVision() const { return !outOfVisionList.Empty(); }
  bool OwnMouseEnter() const { return !mouseEnterList.Empty(); }
  bool OwnMouseLeave() const { return !mouseLeaveList.Empty(); }
  bool OwnMoveFinish() const { return !moveFinishList.Empty(); }
  bool OwnKeyDown() const { return keyDownTable.numItems > 0; }
  bool OwnKeyUp() const { return keyUpTable.numItems > 0; }
  bool OwnMouseButtonDown() const { return mouseButtonDownTable.numItems > 0; }
  bool OwnMouseButtonUp() const { return mouseButtonUpTable.numItems > 0; }
  bool OwnCollision() const { return collisionTable.numItems > 0; }
  bool OwnCollisionFinish() const { return collisionFinishTable.numItems > 0; }
  bool OwnActivationEvent() const { return activationTable.numItems > 0; }
  bool OwnTimer() const { return timerTable.numItems > 0; }
  bool OwnAnimationFinish() const { return animationFinishTable.numItems > 0; }
  bool OwnPathFinish() const { return pathFinishTable.numItems > 0; }
  bool OwnAnyActorCollision() const { return anyActorCollision != 0; }

  TimersById timersById;
  TimerIdsByKey timerIdsByKey;
  int referenceCount = 0;
  tvkString name;
  uint16_t recordCount = 0;
  stAction* firstRecord = nullptr;
  uint8_t outOfViewFlag = 0;
  stAction* lastRecord = nullptr;
  KeyTable keyDownTable;
  KeyTable keyUpTable;
  NameTable collisionTable;
  NameTable collisionFinishTable;
  GlMap<tvkString, unsigned char, GlStringHash> collisionNames;
  NameTable activationTable;
  NameTable timerTable;
  NameTable animationFinishTable;
  NameTable pathFinishTable;
  RecordList drawActorList;
  RecordList createActorList;
  RecordList destroyActorList;
  RecordList outOfVisionList;
  RecordList mouseEnterList;
  RecordList mouseLeaveList;
  RecordList moveFinishList;
  ButtonTable mouseButtonDownTable;
  ButtonTable mouseButtonUpTable;
  uint8_t anyActorCollision = 0;
  tvkString parentName;
  // The parent this Action holds a reference to (found when loaded by
  // name); released on destruction whatever the parent name says by then.
  Action* retainedParent = nullptr;
  bool foundDamaged = false;
  bool refusedWhole = false;
  tvkString soughtAs;
  mutable ChainAnswers answers;
  // The chain epoch in which an answer of another Action was worked out
  // through this one.
  mutable uint64_t feedsAnswersIn = 0;
  // The offset of the record it was loaded from by name (0: not so loaded).
  uint32_t recordOffset = 0;
};

// Convert a point, in place, between the current event actor's image
// coordinates and screen coordinates (window 0), rounding toward minus
// infinity. Nothing happens when either pointer is null or no event actor
// is current.
void ActorToScreen(int* x, int* y);
void ScreenToActor(int* x, int* y);

template <typename Visit>
void Action::ForEachAction(ActionMap& map, Visit visit) {
  GlGrowArray<tvkString> names;
  if (map.buckets) {
    for (uint32_t b = 0; b < map.numBuckets; ++b) {
      for (ActionMap::Node* node = map.buckets[b]; node; node = node->next) {
        names.PushBack(node->key);
      }
    }
  }
  for (int i = 0; i < names.Count(); ++i) {
    Action** found = map.Find(names[i]);
    if (found && *found) visit(*found);
  }
}

#endif
