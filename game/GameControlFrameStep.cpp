// GameControl: one frame of play, run on the frame event. Messages, expired
// actors, held keys, the frame time, every actor's update, collisions, the
// view, the cursor, regions and the redraw, in that order.
#include <SDL/SDL.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <vector>

#include "actors/Action.h"
#include "actors/Actor.h"
#include "actors/ActorMadeOrder.h"
#include "actors/Axis.h"
#include "actors/Collisions.h"
#include "actors/LoadStopPoll.h"
#include "actors/Path.h"
#include "actors/RegionLoad.h"
#include "actors/Sequence.h"
#include "foundation/Int32Range.h"
#include "game/GameClock.h"
#include "foundation/stCursor.h"
#include "game/FramePacer.h"
#include "game/FrameStep.h"
#include "game/GameControl.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"

namespace {

// A path point placed at its origin; origins and points from data may be
// anywhere in the int range, so the sum saturates instead of overflowing.
int PointAtOrigin(int point, int origin) {
  int64_t sum = int64_t(point) + origin;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return int(sum);
}

constexpr uint32_t kPendingDeletionAgeMs = 10000;
constexpr double kEarlyFrameFactor = 0.9;
constexpr int kCursorDepth = 65535;
constexpr int kCursorMargin = 8;
constexpr int kCursorFrameRate = 30;

// Copies the actors of a list as it stands: updates may add and remove
// actors of the same name.
void CopyList(const GlSList<Actor*>* list, GlGrowArray<Actor*>* out) {
  GlSListIterator<Actor*> it(list);
  for (it.Begin(); !it.Done(); it.Next()) out->PushBack(it.Current());
}

// The frame of a path position. Scripts may set a position to any double
// (3e9, NaN): it is held to the int range (NaN is frame 0) before it becomes
// a frame.
int PathFrame(double position) { return ClampToInt32(position); }

// How far a path direction byte moves the path position each frame: +1
// forward (4), -1 backward (5); any other byte holds the actor where it is
// on its path.
int PathStep(uint8_t direction) {
  if (direction == Actor::kForward) return 1;
  if (direction == Actor::kBackward) return -1;
  return 0;
}

// Steps a path position by step frames (+1 or -1); true when it wrapped.
// A step of 0 leaves the position as it is and never wraps.
bool StepPathPosition(double* position, int step, int frameCount, int lastFrame) {
  if (step == 0) return false;
  int64_t next = int64_t(PathFrame(*position)) + step;
  if (next >= frameCount) {
    *position = 0;
    return true;
  }
  if (next < 0) {
    *position = lastFrame;
    return true;
  }
  *position = double(next);
  return false;
}

int LastFrameOf(const Path* path) {
  int count = path->GetFrameCount();
  return count > 0 ? count - 1 : 0;
}

}  // namespace

void GameControl::RunFrameStep() {
  if (paused) return;
  SetFrameDone(false);
  SetFrameDue(false);
  int frameMouseX = 0, frameMouseY = 0;
  SDL_GetMouseState(&frameMouseX, &frameMouseY);
  DeliverActorMessages();
  DeleteExpiredActors();
  RepeatKeyDownEvents();
  MeasureFrameTime();
  KrStage* engine = KrStage::Engine();
  // Every actor that moves queues its old and new areas: gathered, they
  // become one window-sized area when that is cheaper to paint.
  if (engine) engine->BeginDirtyBatch();
  UpdateEveryActor();
  if (engine) engine->EndDirtyBatch();
  CheckCollisions();
  if (InGameMode() && viewActor && IsValidActor(viewActor)) FollowViewActor();
  SaveActorPositions();
  if (!InGameMode() || showCursorInPlay) {
    const stCursor* cursor = nullptr;
    if (hoveredActor && IsValidActor(hoveredActor) && AcceptsInput(hoveredActor)) cursor = hoveredActor->GetCursor();
    if (engine) ShowActorCursor(engine, cursor, frameMouseX, frameMouseY, false);
  }
  if (InGameMode() && notFirstFrame) {
    RegionLoad::UpdateView();
    // A view owed its event got it when it was activated; any other view
    // gets it here, once.
    if (viewActor && IsValidActor(viewActor) && !viewActor->createEventOwed && !viewActor->createEventFired &&
        viewActor->GetAction())
      viewActor->GetAction()->HandleCreateActor(viewActor);
  }
  if (engine) engine->Draw(true, nullptr);
  RestoreVideoMode();
  ++gFrameCounter;
  notFirstFrame = 1;
  mouseX = frameMouseX;
  mouseY = frameMouseY;
}

void RunFrameStep(GameControl& controller) { controller.RunFrameStep(); }

void GameControl::UpdateEveryActor() {
  // The actors of a list as it stands when its turn comes: updates may add
  // and remove actors of the same name. One buffer serves every list.
  std::vector<Actor*> actors;
  ActorsByName().ForEachListOfNamesNow([this, &actors](GlSList<Actor*>& list) {
    actors.clear();
    GlSListIterator<Actor*> it(&list);
    for (it.Begin(); !it.Done(); it.Next()) actors.push_back(it.Current());
    uint64_t removals = actorRemovals;
    for (Actor* actor : actors)
      if (StillLive(actor, removals)) UpdateActor(actor);
  });
}

void GameControl::MeasureFrameTime() {
  uint32_t now = tvkGetTicks();
  lastFrameLength = static_cast<int>(now - lastFrameTime);
  uint32_t length = static_cast<uint32_t>(lastFrameLength);
  real_fps = length == 0 ? INT_MAX : static_cast<int>(1000.0 / length);
  if (!motionCompensation || msPerFrame <= 0) {
    speedFactor = 1.0;
  } else {
    speedFactor = static_cast<double>(length / static_cast<uint32_t>(msPerFrame));
    if (speedFactor < kEarlyFrameFactor) speedFactor = kEarlyFrameFactor;
  }
  if (InGameMode() && real_fps > frameRate) real_fps = frameRate;
  lastFrameTime = now;
}

void GameControl::DeleteExpiredActors() {
  deleting = 1;
  for (bool again = true; again;) {
    again = false;
    uint32_t now = tvkGetTicks();
    GlGrowArray<Actor*> expired;
    GlGrowArray<Actor*> gone;
    GlMapIterator<Actor*, unsigned int, GlPointerHash<Actor*> > it(registry.pendingDeletions);
    for (it.Begin(); !it.Done(); it.Next()) {
      if (static_cast<uint32_t>(now - it.Value()) <= kPendingDeletionAgeMs) continue;
      (IsValidActor(it.Key()) ? expired : gone).PushBack(it.Key());
    }
    for (int i = 0; i < gone.Count(); ++i) registry.pendingDeletions.Remove(gone[i]);
    // In the order the actors were made: deleting one may delete others
    // (their destructors drop their entries), so each is looked up again.
    SortByMadeOrder(expired.Items(), expired.Items() + expired.Count());
    for (int i = 0; i < expired.Count(); ++i) {
      Actor* actor = expired[i];
      if (!registry.pendingDeletions.Find(actor) || !IsValidActor(actor)) continue;
      delete actor;  // its destructor drops the entry
      registry.pendingDeletions.Remove(actor);
      again = true;
    }
  }
  deleting = 0;
}

void GameControl::RepeatKeyDownEvents() {
  LetGoOfKeysReleasedUnheard();
  if (!InGameMode() || keysDown.numItems == 0) return;
  Action::ForEachAction(Action::GetKeyDownActions(), [this](Action* action) {
    GlGrowArray<Actor*> actors;
    CopyList(ActorsByName().Find(action->GetName()), &actors);
    for (int i = 0; i < actors.Count(); ++i) {
      Actor* actor = actors[i];
      if (IsValidActor(actor) && actor->IsRunning() && actor->IsActive()) RepeatHeldKeys(actor);
    }
  });
}

void GameControl::RepeatHeldKeys(Actor* actor) {
  if (!InGameMode() || !actor->GetAction() || !actor->GetAction()->HasKeyDown(true)) return;
  GlGrowArray<SDLKey> held;
  GlMapIterator<SDLKey, char, GlNumberHash<SDLKey> > it(keysDown);
  for (it.Begin(); !it.Done(); it.Next()) held.PushBack(it.Key());
  for (int i = 0; i < held.Count() && IsValidActor(actor); ++i) actor->OnKeyDown(held[i], i + 1);
}

void GameControl::UpdateActor(Actor* actor) {
  if (!actor->IsRunning()) {
    // Editing aids only: in play a stopped actor does nothing.
    if (InGameMode()) return;
    // Outside play only actors marked for editing updates run the update.
    if (!actor->designFlag) return;
  }
  stActorVars* vars = actor->Vars();
  if (!vars) return;
  uint64_t removals = actorRemovals;
  if (!MoveAlongPaths(actor)) return;
  if (actor->IsRunning() && actor->followMouseAxis != 3 && actor->GetParent()) {
    FixedPoint local[2];
    actor->GetParent()->GetImage()->ScreenToLocal(mouseX, mouseY, local, 0);
    double x = vars->x, y = vars->y;
    if (actor->followMouseAxis == 0 || actor->followMouseAxis == 1) x = local[0].ToInt();
    if (actor->followMouseAxis == 0 || actor->followMouseAxis == 2) y = local[1].ToInt();
    actor->SetPosition(x, y, false);
  }
  bool enabled = actor->IsRunning() && actor->IsActive();
  if (InGameMode()) {
    if (enabled) actor->OnDrawActor();
    if (!StillLive(actor, removals)) return;
    if (notFirstFrame) actor->UpdateViewVisibility();
    actor->UpdateMoveTo();
    if (!StillLive(actor, removals)) return;
  }
  if ((enabled || !InGameMode()) && actor->animationSteps != 0) {
    if (!AnimateActor(actor)) return;
  }
  actor->RunPendingActions();
}

bool GameControl::MoveAlongPaths(Actor* actor) {
  uint64_t removals = actorRemovals;
  stActorVars* vars = actor->Vars();
  Path* xPath = actor->xPath;
  Path* yPath = actor->yPath;
  bool wrapped = false;
  if (xPath && yPath) {
    // The two positions move as one: only the x path's length wraps them,
    // so a shorter y path neither restarts early nor finishes twice.
    int step = PathStep(actor->xPathDirection);
    wrapped = StepPathPosition(&vars->pathxpos, step, xPath->GetFrameCount(), LastFrameOf(xPath));
    if (wrapped)
      vars->pathypos = step > 0 ? 0 : LastFrameOf(yPath);
    else if (step != 0)
      vars->pathypos = std::trunc(vars->pathypos) + step;
    if (wrapped && InGameMode()) actor->OnPathFinish();
    if (!StillLive(actor, removals)) return false;
    actor->SetPosition(PointAtOrigin(xPath->GetX(PathFrame(vars->pathxpos)), actor->originX),
                       PointAtOrigin(xPath->GetY(PathFrame(vars->pathypos)), actor->originY), false);
    return true;
  }
  if (xPath) {
    bool wrappedX = StepPathPosition(&vars->pathxpos, PathStep(actor->xPathDirection),
                                     xPath->GetFrameCount(), LastFrameOf(xPath));
    if (wrappedX && InGameMode()) actor->OnPathFinish();
    if (!StillLive(actor, removals)) return false;
    actor->SetPosition(PointAtOrigin(xPath->GetX(PathFrame(vars->pathxpos)), actor->originX), actor->GetImageY(), false);
  }
  if (yPath) {
    bool wrappedY = StepPathPosition(&vars->pathypos, PathStep(actor->yPathDirection),
                                     yPath->GetFrameCount(), LastFrameOf(yPath));
    if (wrappedY && InGameMode() && yPath != xPath) actor->OnPathFinish();
    if (!StillLive(actor, removals)) return false;
    actor->SetPosition(actor->GetImageX(), PointAtOrigin(yPath->GetY(PathFrame(vars->pathypos)), actor->originY), false);
  }
  if (!actor->IsRunning()) return true;
  if (!xPath && vars->xvelocity != 0) actor->SetPosition(vars->x + vars->xvelocity * speedFactor, vars->y, false);
  if (!yPath && vars->yvelocity != 0) actor->SetPosition(vars->x, vars->y + vars->yvelocity * speedFactor, false);
  return true;
}

bool GameControl::AnimateActor(Actor* actor) {
  uint64_t removals = actorRemovals;
  stActorVars* vars = actor->Vars();
  KrSprite* sprite = actor->GetSprite();
  bool forward = actor->animationForward != 0;
  if (sprite) {
    Sequence* sequence = actor->GetCurrentSequence();
    if (!sequence || sequence->GetType() != Sequence::kFrameList) {
      bool ended = sprite->Animate(forward, real_fps);
      vars->animpos = sprite->Frame();
      if (ended && InGameMode()) actor->OnAnimationFinish();
    } else {
      int index = static_cast<int>(vars->animpos);
      bool ended = sequence->NextFrame(forward, &index, static_cast<uint16_t>(frameRate));
      vars->animpos = sprite->Frame();
      if (ended && InGameMode()) actor->OnAnimationFinish();
      if (!StillLive(actor, removals)) return false;
      sprite->ShowFrame(sequence->GetFrame(index));
    }
    if (!StillLive(actor, removals)) return false;
  }
  if (actor->animationSteps > 0) --actor->animationSteps;
  return true;
}

void GameControl::CheckCollisions() {
  if (!InGameMode() || !axis) return;
  KrImage* axisImage = axis->GetImage();
  if (!axisImage || axisImage->LocalPlacement().xScale != FixedPoint(1) ||
      axisImage->LocalPlacement().yScale != FixedPoint(1))
    return;
  registry.ClearCollisionPairs();
  if (KrStage* engine = KrStage::Engine()) engine->Tree()->Recompute();
  // Copied: the events may change the set.
  GlGrowArray<Actor*> actors;
  registry.CollisionActorsInMadeOrder(&actors);
  // Each actor's events may run a script per actor it touches: among
  // hundreds of overlapping clones a step runs for seconds, so a quit
  // leaves the rest of it undone.
  LoadStopPoll quit;
  for (int i = 0; i < actors.Count(); ++i) {
    if (quit.QuitRequested()) break;
    Actor* actor = actors[i];
    if (IsValidActor(actor) && actor->GetAction()) actor->GetAction()->CheckAllCollisions(actor);
  }
}

void GameControl::FollowViewActor() {
  if (!axis || !viewActor->Vars()) return;
  double x = viewActor->Vars()->x, y = viewActor->Vars()->y;
  if (viewActor->GetParent() != axis) {
    const KrPlacement& composite = viewActor->GetImage()->CompositePlacement(0);
    FixedPoint local[2];
    axis->GetImage()->ScreenToLocalFixed(composite.x, composite.y, local, 0);
    x = local[0].ToDouble();
    y = local[1].ToDouble();
  }
  int ix = FixedPoint::FromDouble(x).ToIntRounded();
  int iy = FixedPoint::FromDouble(y).ToIntRounded();
  axis->SetPosition(-ix, -iy, false);
}

void GameControl::SaveActorPositions() {
  GlGrowArray<Actor*> actors;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActiveActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) CopyList(&names.Value(), &actors);
  // Saving positions raises no event: the actors of the table stay live.
  uint64_t removals = actorRemovals;
  for (int i = 0; i < actors.Count(); ++i)
    if (StillLive(actors[i], removals)) actors[i]->SavePositionVars();
  if (viewActor && IsValidActor(viewActor)) viewActor->SavePositionVars();
}

namespace {

uint8_t mouseVisible = 1;
const stCursor* lastCursor = nullptr;
tvkString lastCursorName;

KrImNode* FindNode(KrStage* engine, const tvkString& name) { return engine->Tree()->NodeByName(name); }

}  // namespace

void ShowActorCursor(KrStage* engine, const stCursor* cursor, int x, int y, bool redraw) {
  if (!engine || !engine->Tree()) return;
  KrSpriteResource* resource = cursor ? engine->Vault()->GetSprite(cursor->imageName) : nullptr;
  if (!resource) {
    if (mouseVisible) {
      KrBounds around(x, y, x, y);
      around.Inflate(kCursorMargin);
      engine->InvalidateRect(around, 0);
      SDL_ShowCursor(SDL_ENABLE);
    }
    if (lastCursor && lastCursorName.length > 0)
      if (KrImNode* node = FindNode(engine, lastCursorName)) node->SetVisible(0, -1);
    lastCursor = nullptr;
    return;
  }
  SDL_ShowCursor(SDL_DISABLE);
  KrImNode* node = FindNode(engine, cursor->imageName);
  if (!node) {
    KrSprite* sprite = new KrSprite(resource, nullptr);
    sprite->SetDepth(kCursorDepth);
    sprite->SetHitTestable(false);
    engine->Tree()->Insert(nullptr, sprite);
    sprite->Rename(cursor->imageName);
    node = sprite;
  }
  node->SetPosition(FixedPoint(x), FixedPoint(y), -1);
  if (lastCursor && !(lastCursorName == cursor->imageName))
    if (KrImNode* old = FindNode(engine, lastCursorName)) old->SetVisible(0, -1);
  node->SetVisible(mouseVisible ? 1 : 0, -1);
  if (cursor->animate && node->AsSprite()) node->AsSprite()->Animate(true, kCursorFrameRate);
  if (redraw) {
    engine->Tree()->Recompute();
    GlGrowArray<KrBounds> rects;
    rects.PushBack(node->Bounds(0));
    engine->FlushRects(&rects);
    engine->InvalidateTree();
  }
  lastCursor = cursor;
  lastCursorName = cursor->imageName;
}
