// Collision events: the per-frame test of an actor, the events of one pair,
// the contact direction, the physical response and the test at a place.
#include <cmath>
#include <cstring>

#include "actors/Action.h"
#include "actors/ActionKinds.h"
#include "actors/ActionTargets.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/ActorServices.h"
#include "actors/Actor.h"
#include "actors/CollisionCandidates.h"
#include "actors/Collisions.h"
#include "actors/Tile.h"
#include "foundation/GlGrowArray.h"
#include "interpreter/script_embedding.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Actors are moved at most this share of their size while being separated
// or backed off, and their new velocity is limited to it.
constexpr double kSizeShare = 0.7;
// Category bits of the collision tables.
constexpr unsigned kCollideName = 0x20;
constexpr unsigned kCollideCloneName = 0x1;
constexpr unsigned kCollideAnyActor = 0x2;
constexpr unsigned kAllCategories = 0xFFFFFFFFu;

bool IsLive(Actor* actor) {
  ActorHost* game = TheActorHost();
  return actor && game && game->IsValidActor(actor);
}

bool TakesPart(Actor* actor) { return actor->IsRunning() && actor->collisionEnabled != 0; }

// The node of an actor's tile layer, whose children are the tiles; none
// for an actor without a layer.
KrImage* TileLayerNode(Actor* actor) {
  Tile* layer = actor ? actor->tile : nullptr;
  return layer ? layer->LayerNode() : nullptr;
}

KrNodeTree* Tree() { return ActorServices::Tree(); }

void RecomputeTree() {
  if (KrNodeTree* tree = Tree()) tree->Recompute();
}

// The actors moved during the collision event that runs now (nesting
// counts events started inside another one's records).
int collisionEventDepth = 0;
GlGrowArray<Actor*>& MovedInEvent() {
  static GlGrowArray<Actor*>* moved = new GlGrowArray<Actor*>();
  return *moved;
}

// Brings the subtrees of the actors an event moved up to date, so later
// tests of the frame see them where they are now. The rest of the tree did
// not change and is left to the frame's redraw.
void RecomputeMovedActors() {
  KrNodeTree* tree = Tree();
  GlGrowArray<Actor*>& moved = MovedInEvent();
  for (int i = 0; i < moved.Count(); ++i) {
    Actor* actor = moved[i];
    if (!tree || !IsLive(actor) || !actor->GetImage()) continue;
    KrImage* image = actor->GetImage();
    tree->RecomputeSubtree(image, true, image->IsVisibleWithParents(0, false), 0);
  }
  moved.Clear();
}

// Runs an event's records, noting the actors they move.
template <typename Run>
void RunNotingMoves(Run run) {
  if (collisionEventDepth == 0) MovedInEvent().Clear();
  ++collisionEventDepth;
  run();
  --collisionEventDepth;
  if (collisionEventDepth == 0 && MovedInEvent().Count() > 0) RecomputeMovedActors();
}

bool ImageTouchesTiles(KrImage* image, KrImage* tiles) {
  KrNodeTree* tree = Tree();
  if (!image || !tiles || !tree) return false;
  GlGrowArray<KrImage*> hits;
  return tree->CollideWithChildren(image, tiles, &hits, 0) > 0;
}

// Images overlap, or one image overlaps a tile of the other's tile layer.
bool ActorsTouch(Actor* a, Actor* b) {
  KrImage* imageA = a->GetImage();
  KrImage* imageB = b->GetImage();
  if (imageA && imageB && imageA->CollisionCount(imageB, 0) > 0) return true;
  if (ImageTouchesTiles(imageB, TileLayerNode(a))) return true;
  return ImageTouchesTiles(imageA, TileLayerNode(b));
}

// Chain walks stop after as many steps as there are Actions.
int ChainLimit() { return static_cast<int>(Action::GetActionMap().numItems) + 1; }

uint64_t pairTests = 0;

// The velocity a response or the contact direction works with: the stored
// one, or where that is 0, the distance moved since the frame began.
void MotionOf(Actor* actor, double* vx, double* vy) {
  stActorVars* vars = actor->Vars();
  *vx = vars->xvelocity != 0 ? vars->xvelocity : vars->x - actor->savedX;
  *vy = vars->yvelocity != 0 ? vars->yvelocity : vars->y - actor->savedY;
}

bool NearlySquare(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  return (w >= h && double(h) / w > 0.9) || (h >= w && double(w) / h > 0.9);
}

// One side of a contact while it is worked out.
struct Mover {
  Actor* actor = nullptr;
  bool moves = false;
  double x0 = 0, y0 = 0;   // where it started
  double vx = 0, vy = 0;   // unit direction of its motion
  int w = 0, h = 0;
  bool square = false;

  void Start(Actor* a, bool canMove) {
    actor = a;
    moves = canMove;
    x0 = a->Vars()->x;
    y0 = a->Vars()->y;
    MotionOf(a, &vx, &vy);
    double length = std::sqrt(vx * vx + vy * vy);
    if (length > 0) {
      vx /= length;
      vy /= length;
    }
    w = a->GetWidth();
    h = a->GetHeight();
    square = NearlySquare(w, h);
  }

  bool BeyondLimits(double x, double y, bool distanceLimit) const {
    if (std::fabs(x - x0) > kSizeShare * w || std::fabs(y - y0) > kSizeShare * h) return true;
    if (distanceLimit && square && std::hypot(x - x0, y - y0) > kSizeShare * h) return true;
    return false;
  }

  // Steps by (dx, dy) unless that leaves its limits; true when it moved.
  bool Step(double dx, double dy, bool distanceLimit, bool* hitLimit) {
    if (!moves || (dx == 0 && dy == 0)) return false;
    double x = actor->Vars()->x + dx, y = actor->Vars()->y + dy;
    if (BeyondLimits(x, y, distanceLimit)) {
      *hitLimit = true;
      return false;
    }
    actor->SetPosition(x, y, false);
    return true;
  }

  void Restore() {
    if (moves) actor->SetPosition(x0, y0, false);
  }
};

void Probe(Actor* a, Actor* b, int* outX, int* outY) {
  *outX = *outY = 0;
  KrImage* imageA = a->GetImage();
  KrImage* imageB = b->GetImage();
  if (KrImage* tilesA = TileLayerNode(a)) {
    // B is the image probed against A's tiles, so the counts point from B
    // toward A; turned round they point from A toward B, as the sides and
    // the separation below expect.
    if (imageB) imageB->ProbeCollisionSides(tilesA, outX, outY, true);
    *outX = -*outX;
    *outY = -*outY;
  } else if (KrImage* tilesB = TileLayerNode(b)) {
    if (imageA) imageA->ProbeCollisionSides(tilesB, outX, outY, true);
  } else if (imageA && imageB) {
    imageA->ProbeCollisionSides(imageB, outX, outY, false);
  }
}

bool StillOverlapping(Actor* a, Actor* b) {
  KrImage* imageA = a->GetImage();
  KrImage* imageB = b->GetImage();
  if (imageA && imageB && imageA->CollisionCount(imageB, 0) > 0) return true;
  return ImageTouchesTiles(imageA, TileLayerNode(b));
}

// Limits a new velocity to a share of the actor's size, so one response
// cannot throw an actor through another. Zero sizes leave it unlimited on
// that axis rather than dividing by zero.
void LimitVelocity(double* vx, double* vy, int w, int h) {
  if (w > 0 && std::fabs(*vx) > kSizeShare * w) {
    double scale = kSizeShare * w / std::fabs(*vx);
    *vx *= scale;
    *vy *= scale;
  }
  if (h > 0 && std::fabs(*vy) > kSizeShare * h) {
    double scale = kSizeShare * h / std::fabs(*vy);
    *vx *= scale;
    *vy *= scale;
  }
  if (NearlySquare(w, h) && std::hypot(*vx, *vy) > kSizeShare * h) {
    *vx *= kSizeShare;
    *vy *= kSizeShare;
  }
}

bool Finite(double v) { return std::isfinite(v); }

// Runs the records of one table entry that pass; true when one ran.
bool RunCollisionEntry(Action::RecordList* list, Actor* actor, Actor* other, uint32_t stamp,
                       bool alreadyColliding, double* angle) {
  if (!list) return false;
  bool ran = false;
  GlSListIterator<stAction*> it(list);
  for (it.Begin(); !it.Done(); it.Next()) {
    stAction* record = it.Current();
    if (angle) {  // Collision, not Collision Finish
      if (record->event.oncePerContact && alreadyColliding) continue;
      int side = record->event.side;
      if (side != 0) {
        if (*angle == -1) *angle = FindCollisionNormal(actor, other, MOVE_BOTH_ACTORS, true) * 180.0 / kPi;
        if (!CollisionSideMatches(*angle, side)) continue;
      }
    }
    record->stamp = stamp;
    Action::Execute(record, actor, other, false, false);
    ran = true;
  }
  return ran;
}

// The categories of one collision table, then the parent for the bits
// still set. angle is null for Collision Finish.
void RunCollisionTables(Action* action, bool finish, Actor* actor, Actor* other, uint32_t stamp,
                        bool alreadyColliding, double* angle) {
  unsigned bits = kAllCategories;
  const tvkString otherName(other->GetName());
  const tvkString otherCloneName(other->GetCloneName());
  Action::ChainKind kind = finish ? Action::kChainCollisionFinish : Action::kChainCollision;
  for (int level = 0; action && bits && level < ChainLimit(); ++level, action = action->NextUp(kind)) {
    const Action::NameTable& table = finish ? action->GetCollisionFinishTable() : action->GetCollisionTable();
    if ((bits & kCollideName) &&
        RunCollisionEntry(table.Find(otherName), actor, other, stamp, alreadyColliding, angle))
      bits &= ~kCollideName;
    if ((bits & kCollideCloneName) &&
        RunCollisionEntry(table.Find(otherCloneName), actor, other, stamp, alreadyColliding, angle))
      bits &= ~kCollideCloneName;
    if ((bits & kCollideAnyActor) &&
        RunCollisionEntry(table.Find(kAnyActorKey), actor, other, stamp, alreadyColliding, angle))
      bits &= ~kCollideAnyActor;
  }
}

}  // namespace

void NoteActorMoved(Actor* actor) {
  if (collisionEventDepth == 0) return;
  GlGrowArray<Actor*>& moved = MovedInEvent();
  for (int i = 0; i < moved.Count(); ++i)
    if (moved[i] == actor) return;
  moved.PushBack(actor);
}

CollisionPairSet& CollisionPairs() {
  static CollisionPairSet* pairs = new CollisionPairSet();
  return *pairs;
}

void ClearCollisionPairs() { CollisionPairs().Clear(); }

void ForgetCollisionPairsOf(Actor* actor) { CollisionPairs().ForgetActor(actor); }

void EndCollisionContact(Actor* a, Actor* b) {
  stActorsInCollision key;
  key.first = a;
  key.second = b;
  if (CollisionPairs().Remove(key)) a->OnCollisionFinish(b);
}

void Action::HandleCollision(Actor* actor, Actor* other) {
  uint32_t stamp = TakeEventStamp();
  Actor::movedFlag = 0;
  stActorsInCollision key;
  key.first = actor;
  key.second = other;
  bool alreadyColliding = CollisionPairs().Find(key);
  if (!alreadyColliding) CollisionPairs().Add(key, 0);
  CollisionCandidates::NoteContactMade();
  if (ActorHost* game = TheActorHost()) {
    stActorsInCollision2 framePair;
    framePair.first = actor;
    framePair.second = other;
    game->AddCollisionPair(framePair);
  }
  double angle = -1;
  RunNotingMoves([&] { RunCollisionTables(this, false, actor, other, stamp, alreadyColliding, &angle); });
}

void Action::HandleCollisionFinish(Actor* actor, Actor* other) {
  uint32_t stamp = TakeEventStamp();
  Actor::movedFlag = 0;
  RunNotingMoves([&] { RunCollisionTables(this, true, actor, other, stamp, false, nullptr); });
}

uint64_t CollisionPairTests() { return pairTests; }

void Action::TestCollisionPair(Actor* actor, Actor* other) {
  ++pairTests;
  if (!other || other == actor || !IsLive(actor) || !IsLive(other) || !TakesPart(other)) return;
  bool colliding = false;
  ActorHost* game = TheActorHost();
  stActorsInCollision2 framePair;
  framePair.first = actor;
  framePair.second = other;
  if (game && game->IsCollisionPair(framePair)) {
    colliding = true;  // the other side found it already this frame
  } else {
    colliding = ActorsTouch(actor, other);
  }
  if (colliding) {
    actor->OnCollision(other);
  } else {
    EndCollisionContact(actor, other);
  }
}

void Action::CheckCollisions(Actor* actor) {
  Action* action = this;
  for (int level = 0; action && level < ChainLimit(); ++level, action = action->NextUp(kChainCollisionNames)) {
    GlGrowArray<tvkString> names;
    GlMapIterator<tvkString, unsigned char, GlStringHash> it(action->GetCollisionNames());
    for (it.Begin(); !it.Done(); it.Next()) names.PushBack(it.Key());
    for (int i = 0; i < names.Count(); ++i) {
      const tvkString& name = names[i];
      if (name.Find('.', 0) >= 0) {
        Actor* other = nullptr;
        if (ActorHost* game = TheActorHost()) other = game->FindActor(name, kLookAtRunning);
        TestCollisionPair(actor, other);
        continue;
      }
      CollisionCandidates::Instance().Visit(actor, name, [this, actor](Actor* other) {
        TestCollisionPair(actor, other);
      });
    }
  }
}

void Action::CheckAllCollisions(Actor* actor) {
  if (!HasAnyActorCollision()) {
    CheckCollisions(actor);
    return;
  }
  CollisionCandidates::Instance().VisitAll(actor, [this, actor](Actor* other) { TestCollisionPair(actor, other); });
}

bool CollisionSideMatches(double a, int side) {
  bool top = a > 45 && a <= 135;
  bool bottom = a > -135 && a <= -45;
  bool left = a > -45 && a <= 45;
  bool right = a > 135 || a <= -135;
  switch (side) {
    case 0: return true;
    case 1: return top;
    case 2: return bottom;
    case 3: return left;
    case 4: return right;
    case 5: return top || bottom;
    case 6: return left || right;
    default: return false;
  }
}

double FindCollisionNormal(Actor* a, Actor* b, int moveType, bool angleOnly) {
  Mover ma, mb;
  ma.Start(a, moveType == MOVE_EVENT_ACTOR_ONLY || moveType == MOVE_BOTH_ACTORS);
  mb.Start(b, moveType == MOVE_COLLIDE_ACTOR_ONLY || moveType == MOVE_BOTH_ACTORS);
  int outX = 0, outY = 0;
  Probe(a, b, &outX, &outY);
  // Deep overlaps: back along the motion until one pixel makes a difference.
  while (outX == 0 && outY == 0) {
    bool hitLimit = false;
    bool movedA = ma.Step(-ma.vx, -ma.vy, false, &hitLimit);
    if (hitLimit) break;
    bool movedB = mb.Step(-mb.vx, -mb.vy, false, &hitLimit);
    if (hitLimit || (!movedA && !movedB)) break;
    Probe(a, b, &outX, &outY);
  }
  double angle = (outX == 0 && outY == 0) ? 0.0 : std::atan2(double(outY), double(outX));
  ma.Restore();
  mb.Restore();
  if (angleOnly) return angle;
  double sx = 0.5 * std::cos(angle), sy = 0.5 * std::sin(angle);
  while (StillOverlapping(a, b)) {
    bool hitLimit = false;
    bool movedA = ma.Step(-sx, -sy, true, &hitLimit);
    bool limitA = hitLimit;
    hitLimit = false;
    bool movedB = limitA ? false : mb.Step(sx, sy, true, &hitLimit);
    if (limitA || hitLimit || (!movedA && !movedB)) break;
  }
  EndCollisionContact(a, b);
  return angle;
}

int ExecPhysicalResponse(int moveType, int massType, double eventMass, double collideMass,
                         double eventVelocityMultiplier, double collideVelocityMultiplier) {
  Actor* e = Action::GetEventActor();
  Actor* k = Action::GetCollideActor();
  if (moveType < 0 || moveType > MOVE_BOTH_ACTORS) return 0;
  if (massType != USE_CALCULATED_MASS && massType != USE_SPECIFIED_MASS) return 0;
  if (!(eventMass > 0) || !(collideMass > 0)) return 0;
  if (!IsLive(e) || !IsLive(k) || e == k || !e->Vars() || !k->Vars()) return 0;
  bool eMoves = moveType == MOVE_EVENT_ACTOR_ONLY || moveType == MOVE_BOTH_ACTORS;
  bool kMoves = moveType == MOVE_COLLIDE_ACTOR_ONLY || moveType == MOVE_BOTH_ACTORS;
  int wE = e->GetWidth(), hE = e->GetHeight(), wK = k->GetWidth(), hK = k->GetHeight();
  double vEx, vEy, vKx, vKy;
  MotionOf(e, &vEx, &vEy);
  MotionOf(k, &vKx, &vKy);
  if (massType == USE_CALCULATED_MASS) {
    eventMass *= e->GetArea();
    collideMass *= k->GetArea();
    // An actor without area has no mass to weigh: refuse rather than
    // divide by zero below.
    if (!(eventMass > 0) || !(collideMass > 0)) return 0;
  }
  double theta = FindCollisionNormal(e, k, moveType, false);
  if (eMoves && k->GetSpriteFrame() != k->savedFrame) {
    e->Vars()->xvelocity = 0;
    e->Vars()->yvelocity = 0;
    vKx += e->Vars()->x - e->savedX;
    vKy += e->Vars()->y - e->savedY;
  }
  if (kMoves && e->GetSpriteFrame() != e->savedFrame) {
    k->Vars()->xvelocity = 0;
    k->Vars()->yvelocity = 0;
    vEx += k->Vars()->x - k->savedX;
    vEy += k->Vars()->y - k->savedY;
  }
  double nx = std::cos(theta), ny = std::sin(theta);
  double kFactor = 2 * ((vKx * nx + vKy * ny) - (vEx * nx + vEy * ny)) / (eventMass + collideMass);
  double vE2x = vEx + kFactor * collideMass * nx, vE2y = vEy + kFactor * collideMass * ny;
  double vK2x = vKx - kFactor * eventMass * nx, vK2y = vKy - kFactor * eventMass * ny;
  if (eMoves) LimitVelocity(&vE2x, &vE2y, wE, hE);
  if (kMoves) LimitVelocity(&vK2x, &vK2y, wK, hK);
  vE2x *= eventVelocityMultiplier;
  vE2y *= eventVelocityMultiplier;
  vK2x *= collideVelocityMultiplier;
  vK2y *= collideVelocityMultiplier;
  if (eMoves && Finite(vE2x) && Finite(vE2y)) {
    e->Vars()->xvelocity = vE2x;
    e->Vars()->yvelocity = vE2y;
  }
  if (kMoves && Finite(vK2x) && Finite(vK2y)) {
    k->Vars()->xvelocity = vK2x;
    k->Vars()->yvelocity = vK2y;
  }
  return 1;
}

bool CollidesAt(Actor* actor, int x, int y) {
  KrImage* image = actor ? actor->GetImage() : nullptr;
  if (!image) return false;
  const FixedPoint oldX = image->LocalPlacement().x, oldY = image->LocalPlacement().y;
  image->SetPosition(FixedPoint(x), FixedPoint(y), 0);
  RecomputeTree();
  bool hit = false, stopped = false;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActorsByName());
  for (names.Begin(); !names.Done() && !hit && !stopped; names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done() && !hit; it.Next()) {
      Actor* other = it.Current();
      // Asked by a script for each clone of a name, every turn: work; a
      // quit ends the test (the run ends with it), every name's walk.
      stopped = interp_builtin_work(interp_work_per_actor);
      if (stopped) break;
      if (other == actor || !IsLive(other) || !TakesPart(other)) continue;
      hit = ActorsTouch(actor, other);
    }
  }
  image->SetPosition(oldX, oldY, 0);
  return hit;
}

namespace {

// The actor the special names of an action stand for; null for other names
// and for a special name that stands for nobody now.
bool SpecialActor(const char* name, Actor** out) {
  Actor* eventActor = Action::GetEventActor();
  if (strcmp(name, "Event Actor") == 0) {
    *out = eventActor;
  } else if (strcmp(name, "Collide Actor") == 0) {
    *out = Action::GetCollideActor();
  } else if (strcmp(name, "Parent Actor") == 0) {
    Actor* parent = eventActor ? eventActor->GetParent() : nullptr;
    *out = parent == ActorServices::RootActor() ? nullptr : parent;
  } else if (strcmp(name, "Creator Actor") == 0) {
    *out = eventActor ? eventActor->GetCreator() : nullptr;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int ExecCollisionFree(const char* name, int x, int y) {
  if (!name || !*name) return 0;
  Actor* special = nullptr;
  if (SpecialActor(name, &special)) {
    if (!IsLive(special)) return strcmp(name, "Collide Actor") == 0 ? 0 : 1;
    return CollidesAt(special, x, y) ? 0 : 1;
  }
  if (GlSList<Actor*>* list = ActorsByName().Find(tvkString(name))) {
    GlGrowArray<Actor*> actors;
    GlSListIterator<Actor*> it(list);
    for (it.Begin(); !it.Done(); it.Next()) actors.PushBack(it.Current());
    for (int i = 0; i < actors.Count(); ++i) {
      // Each clone tested walks every actor: a quit asked inside one test
      // ends the others too, not only that test's walk.
      if (interp_builtin_work(interp_work_per_actor)) break;
      if (IsLive(actors[i]) && actors[i]->IsRunning() && CollidesAt(actors[i], x, y)) return 0;
    }
    return 1;
  }
  if (strchr(name, '.')) {
    ActorHost* game = TheActorHost();
    Actor* actor = game ? game->FindActor(tvkString(name), kLookAtRunning) : nullptr;
    if (!actor || !IsLive(actor)) return 1;
    return CollidesAt(actor, x, y) ? 0 : 1;
  }
  return 1;
}
