// RegionLoad: a load region, a rectangle of the game world with the names
// of the actors that belong to it. While the game runs the regions that the
// view reaches create their actors and run their Create Actor events; the
// regions it leaves give their actors up, and an actor left in no region
// and out of view is destroyed. A game without regions gets one default
// region covering the whole world when play starts.
//
// A region is a rectangle actor (kind 4) named "tvkRegion" whose outline
// shows only while editing; it takes no part in collisions.
//
// Main thread only.
#ifndef TVK_ACTORS_REGIONLOAD_H
#define TVK_ACTORS_REGIONLOAD_H

#include <cstdint>
#include <map>

#include "actors/Actor.h"
#include "actors/MadeOrderSet.h"
#include "foundation/GlMap.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlStringHash.h"
#include "sprite/KrBounds.h"

class CreateEventWalk;
class GameStreamReader;
class LoadStopPoll;

class RegionLoad : public Actor {
 public:
  typedef GlMap<RegionLoad*, char, GlPointerHash<RegionLoad*> > RegionSet;
  // The actors a region holds, each with its instance number: every walk
  // over them takes them in the order they were made.
  typedef MadeOrderSet<Actor> MemberMap;
  // The loaded regions that name one actor name, by instance number.
  typedef std::map<uint32_t, RegionLoad*> LoadedNaming;

  // The name every region actor has.
  static const tvkString& RegionName();
  // The view position that means "not seen yet".
  static KrBounds ResetViewPosition() { return KrBounds(-123, 456, 0, 0); }

  RegionLoad();
  ~RegionLoad() override;

  // Reads one region record; false when the stream ended inside it.
  bool Load(GameStreamReader& in);
  // Replaces every region by the stream's region list. False, with the
  // reader's failure saying why, when the list is cut short or claims more
  // regions or names than the data left holds.
  static bool LoadAll(GameStreamReader& in);

  // Once per frame in play: loads the regions the view came to, unloads the
  // ones it left. Nothing without a view, or when its top-left is where the
  // last update saw it.
  static void UpdateView();
  void LoadActors();
  // Runs the Create Actor events of the actors the region holds (see
  // CreateEventWalk), asking the stop poll between actors.
  void FireCreateEvents();
  void FireCreateEvents(LoadStopPoll* stop);
  void Unload();
  static void ReleaseSharedActors(RegionLoad* previous);
  void AddActor(Actor* actor);
  void RemoveActor(Actor* actor);
  void DetachActors();
  static void DetachAll();
  static void DeleteAll();
  static void CreateDefault();
  static void AddToDefaultRegion(const tvkString& name);
  static void CollectAll();
  void CollectActors();
  static void FindCurrentForView();
  static void AddActorToCurrent(Actor* actor);

  bool OnMouseButtonDown(int x, int y, int button) override;

  static int RegionCount();
  static RegionSet& Regions();
  // Every region in the order they were made: the order of every walk over
  // the regions.
  static const MadeOrderSet<RegionLoad>& RegionsInMadeOrder();
  static RegionLoad* Current();
  static void SetCurrent(RegionLoad* region);
  static void ClearCurrent();
  static RegionLoad* Default();
  static const KrBounds& LastViewPosition();

  bool IsRegionLoaded() const { return loaded != 0; }
  bool HasName(const tvkString& name) const { return names.Find(name) != nullptr; }
  int NameCount() const { return names.numItems; }
  bool Holds(Actor* actor) const { return createdActors.Contains(actor); }
  int HeldCount() const { return createdActors.Count(); }
  // The region's rectangle in world coordinates.
  KrBounds WorldBounds();

 private:
  // Gives an actor left in no region to another loaded region that names it.
  static void AdoptByLoadedRegion(Actor* actor, RegionLoad* leaving);
  // The first made loaded region other than `except` whose names hold the
  // name, made before `before` when that is given; null for none.
  static RegionLoad* FirstLoadedNaming(const tvkString& name, const RegionLoad* except, RegionLoad* before);

  // The loaded flag and the names change only through these, which keep
  // the index of loaded regions by name (see LoadedByName in the source).
  void SetLoaded(bool on);
  void AddName(const tvkString& name);
  void ClearNames();
  void IndexNames();
  void UnindexNames();

  GlMap<tvkString, char, GlStringHash> names;
  // Tells the walk under way that createdActors was emptied.
  void NoteMembersReset();

  MemberMap createdActors;
  uint8_t loaded;
  // The create event walk under way over createdActors (told of every
  // change to it), or null.
  CreateEventWalk* walk_;
};

#endif
