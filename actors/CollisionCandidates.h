// CollisionCandidates: the actors of one name that an actor's collision test
// can meet. A test of a pair whose images lie apart, with no tile layer on
// either side, that was not found this frame and was not in contact, finds
// nothing and changes nothing; among hundreds of actors of a name spread over
// a level nearly every pair is such a pair, and testing each made a frame
// cost the square of the actors. So the test visits, in the order of the
// name's list, only the actors whose image bounds share a cell of a grid with
// the tester's, those with a tile layer or without bounds to file, and the
// tester's partners in the frame's pairs and in the pairs in contact.
//
// A copy of each name's list (and of the whole table) and its grid is shared by the tests of a frame
// while the list and the images' bounds stay as they were (their change counts
// say so); a collision event that moves actors or makes new contacts makes
// the visit look again from where it stands, and a visit that finds the grid
// out of date twice tests every actor left, as the list has them. Main
// thread only.
#ifndef TVK_ACTORS_COLLISIONCANDIDATES_H
#define TVK_ACTORS_COLLISIONCANDIDATES_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/tvkString.h"

class Actor;
class ActorNameRegistry;

class CollisionCandidates {
 public:
  // The one set of copies (made on first use, lives for the process).
  static CollisionCandidates& Instance();

  // Calls test(b) for the actors b of the name in the active-actors table,
  // as the table stands now, in its order, leaving out only those whose
  // pair test with actor could find nothing (see above).
  void Visit(Actor* actor, const tvkString& name, const std::function<void(Actor*)>& test);
  // The same over every actor of every name, in the table's order (its
  // names as the table walks them, each name's list in order): the test of
  // an actor with an "Any Actor" collision record.
  void VisitAll(Actor* actor, const std::function<void(Actor*)>& test);

  // A collision event made a pair (both sets): the visit under way looks
  // for partners again.
  static void NoteContactMade();

  // Grids built since the process started: tests see that a frame builds
  // each name's grid once.
  static uint64_t GridsBuilt();

 private:
  struct Snapshot;

  std::shared_ptr<Snapshot> SnapshotOf(const tvkString& name);
  std::shared_ptr<Snapshot> SnapshotOfAll();
  static void VisitSnapshot(const std::shared_ptr<Snapshot>& snapshot, Actor* actor,
                            const std::function<void(Actor*)>& test);
  static void BuildGrid(Snapshot* snapshot);
  // The indexes from `from` on that the actor's test must visit, in order;
  // false when visiting them all is as cheap or the actor's reach cannot be
  // bounded.
  static bool Candidates(Snapshot* snapshot, Actor* actor, int from, std::vector<int>* out);

  std::unordered_map<std::string, std::shared_ptr<Snapshot> > snapshots_;
  std::shared_ptr<Snapshot> all_;
};

#endif
