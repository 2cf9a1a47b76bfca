// PathPoint: an editing aid, one draggable point of a path being drawn
// outside play. The points of one path form a doubly linked chain; every
// point after the first hangs under the first, so their image positions are
// the path's keys, relative to its start. Dragging a point rewrites its key
// (or, for the first point, the path's origin) and re-times the path.
//
// A chain lives while its first point lives: deleting a point deletes the
// points after it, and the point before it forgets it.
#ifndef TVK_ACTORS_PATHPOINT_H
#define TVK_ACTORS_PATHPOINT_H

#include "actors/Actor.h"

class Path;

class PathPoint : public Actor {
 public:
  enum { kFirstPointDepth = 61000 };

  // A point at (x, y) in its parent's coordinates, after previous (null for
  // a chain's first point), for key `index` of path (which may be null).
  PathPoint(int x, int y, PathPoint* previous, bool draggable, Path* path, int index);
  ~PathPoint() override;

  // Makes the point after this one and links it as this point's next.
  PathPoint* AddNext(int x, int y, bool draggable, Path* path, int index);
  PathPoint* GetFirst();
  PathPoint* GetNext() const { return next_; }
  PathPoint* GetPrevious() const { return previous_; }
  int GetIndex() const { return index_; }
  // Points in the chain, from its first point.
  int CountPoints();
  // Takes this point out of its chain (not the first point: nothing then),
  // renumbers the points after it and deletes it.
  void Unlink();

  // Only draggable points take the mouse.
  bool OnMouseButtonDown(int x, int y, int button) override;
  // Draggable points show the hand cursor; others none.
  stCursor* GetCursor() override;
  // While the controller reports this point as dragged: its key (or the
  // path's origin) follows it and the path is re-timed.
  void OnMouseMove(int x, int y) override;

  // Path chains that exist (counted by their first points).
  static int ChainCount() { return chainCount_; }

 private:
  PathPoint* previous_;
  PathPoint* next_;
  uint8_t draggable_;
  Path* path_;
  int index_;
  uint8_t startsChain_;  // made as a chain's first point

  static int chainCount_;
};

#endif
