// ActorEdit: the class of every actor loaded from the game data (the view
// too) and of the editing copies; copies made in play are plain Actors.
// It adds the built-in animations "icon" and "text" (a sprite actor's own
// animations follow from index 2), marks the actor as loaded, and filters
// the events that reach it: the mouse, drawing and finish events only in
// play, keys, timers, collisions and the mouse entering or leaving only in
// a standalone game and while the actor is running.
#ifndef TVK_ACTORS_ACTOREDIT_H
#define TVK_ACTORS_ACTOREDIT_H

#include "actors/Actor.h"

class ActorEdit : public Actor {
 public:
  // isView makes the actor kind 3 whatever kind says.
  ActorEdit(const tvkString& name, Actor* parent, bool isView, int kind, int width, int height);
  // Redraws the activation links when they show this actor.
  ~ActorEdit() override;

  // An editing copy of an actor (the authoring tool's duplicate; the player
  // makes none): a game-data actor of the source's name with the next clone
  // index, under the source's parent, not in play, placed and looking like
  // the source and sharing its Action. Null for an actor without a parent.
  static ActorEdit* CreateEditingCopy(Actor* source);

  void OnCollision(Actor* other) override;
  uint32_t OnTimer(stTimer* timer) override;
  void OnKeyDown(int key, int repeat) override;
  void OnKeyUp(int key) override;
  // Outside play a press is taken (true) without running anything.
  bool OnMouseButtonDown(int x, int y, int button) override;
  // In any mode, a canvas actor that took the last press is redrawn.
  void OnMouseButtonUp(int x, int y, int button) override;
  void OnDrawActor() override;
  void OnAnimationFinish() override;
  void OnPathFinish() override;
  void OnMouseEnter(int x, int y) override;
  void OnMouseLeave(int x, int y) override;
  // Outside play the actor's own cursor record.
  stCursor* GetCursor() override;
  const char* GetToolTip() override { return 0; }

 private:
  // Standalone and running: the events that a packed game lets through.
  bool PlaysStandalone() const;
};

#endif
