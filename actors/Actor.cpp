// Actor: construction, destruction, activation, clone counters and the
// process-wide tables of the actor code.
#include "actors/Actor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/ActorServices.h"
#include "actors/CreateEventWalk.h"
#include "actors/Sequence.h"
#include "actors/SlowCanvas.h"
#include "actors/Text.h"
#include "actors/Tile.h"
#include "actors/stCanvasPen.h"
#include "platform/tvkLog.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrNullImage.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSprite.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"

int32_t ActorDepthCounter = 0;
uint8_t RegionLoadingFlag = 0;
uint8_t Actor::movedFlag = 0;
int Actor::loadNesting = 0;

namespace {

// Clone counters by actor name: the highest clone index in use.
GlMap<tvkString, int, GlStringHash>& CloneCounters() {
  static GlMap<tvkString, int, GlStringHash>* counters =
      new GlMap<tvkString, int, GlStringHash>(64, 60);
  return *counters;
}

// Animation tables by actor name.
GlMap<tvkString, stSequence, GlStringHash>& SequenceTables() {
  static GlMap<tvkString, stSequence, GlStringHash>* tables =
      new GlMap<tvkString, stSequence, GlStringHash>(64, 60);
  return *tables;
}

uint32_t instanceCounter = 0;
int liveActors = 0;

void RaiseCloneCounter(const tvkString& name, int index) {
  int* counter = CloneCounters().Find(name);
  if (!counter)
    CloneCounters().Add(name, index);
  else if (*counter < index)
    *counter = index;
}

}  // namespace

const tvkString& Actor::ViewName() {
  static const tvkString* name = new tvkString("view");
  return *name;
}

stSequence* Actor::SequenceTableOf(const tvkString& name) {
  return SequenceTables().FindOrAdd(name);
}

int Actor::LiveCount() { return liveActors; }

void ResetAllSequences() {
  GlMapIterator<tvkString, stSequence, GlStringHash> table(SequenceTables());
  for (table.Begin(); !table.Done(); table.Next()) {
    GlSListIterator<Sequence*> entry(table.Value().inOrder);
    for (entry.Begin(); !entry.Done(); entry.Next()) entry.Current()->SetCurrentIndex(-1);
  }
}

Actor::Actor(const tvkString& name, Actor* parentActor, int actorKind,
             int initialWidth, int initialHeight, bool isEditorOnly,
             Action* actorAction, bool advanceCounter, int requestedCloneIndex)
    : xPathDirection(4), yPathDirection(4), originX(0), originY(0),
      collisionEnabled(actorKind == kActorView ? 0 : 1), animationForward(1),
      createAtStart(1), designFlag(0), xPath(0), yPath(0), tile(0),
      loadedActor(0), editingCopy(0), isRegion(0), animationSteps(-1), followMouseAxis(3),
      savedX(0), savedY(0), savedPathX(0), savedPathY(0), savedFrame(0),
      xVelocityDerived(0), yVelocityDerived(0), savedValid(0),
      timers(64, 60), text(0), eventMask(0xFFFFFFFFu), storedAngle(0),
      createEventOwed(0), createEventFired(0), randomPath(0), moving(0),
      targetX(0), targetY(0), sequences(0), expectedSenders(0),
      sendersReceived(64, 60), pressX(0), pressY(0), pressImageX(0),
      pressImageY(0), width(0), height(0), cornerMode(0), destroyRequested(0),
      rectColorR(0), rectColorG(0), rectColorB(0), canvasPen(0), textDigits(0),
      depth(0), transparency(0), color(0), blockFilled(0), textChangePending(0),
      cloneIndex(0), instanceNumber(++instanceCounter), registrationNumber(0),
      nameListPredecessor(0), activeListPredecessor(0), inActiveList(0), filedCloneIndex(0),
      filedRunning(0), filedLoaded(0),
      parent(0), childCount(0), action(0), editorOnly(isEditorOnly ? 1 : 0),
      running(0), active(0), inCollisionSet(0), isView(0), inView(0),
      kind(actorKind), spriteResource(0), sprite(0), canvasResource(0),
      canvas(0), slowCanvas(0), varsAddress(0), previousVarsAddress(0), varsSize(0),
      vars(0), previousVars(0), pendingGroups(64, 60), lastPendingStamp(0),
      // The load regions holding the actor (mostly one) are counted and
      // asked by region, never walked in an order anyone sees: the
      // smallest bucket count serves, where 137 cost a kilobyte an actor.
      lastPending(0), regions(0, 60) {
  ++liveActors;
  if (!editorOnly && !parentActor) parentActor = ActorServices::RootActor();
  LinkParent(parentActor);
  actorName = ActorServices::BoundedName(name);
  CountActorWithoutAction(actorName, +1);  // action starts null
  MakeVariableBlocks();
  MakeVisual(actorKind, initialWidth, initialHeight);
  SetAction(actorAction);
  if (isView && ActorServices::InGame())
    eventMask &= ~uint32_t(kMaskMouseButtonDown | kMaskMouseButtonUp |
                           kMaskMouseEnter | kMaskMouseLeave | kMaskMouseMove);
  SetCloneIndex(ChooseCloneIndex(advanceCounter, requestedCloneIndex));
  if (ActorHost* controller = TheActorHost()) controller->AddActor(this);
  if (ActorServices::InGame()) FillVariableBlock(stActorVars::kUsesEverything);
  CopyFillStateToPrevious();
  sequences = SequenceTableOf(actorName);
  ++sequences->actorCount;
  if (AddToCurrentRegion() && !RegionLoadingFlag) createEventOwed = 1;
}

void Actor::MakeVariableBlocks() {
  int size = stActorVars::BlockSize();
  varsAddress = stActorVars::Allocate(size);
  previousVarsAddress = stActorVars::Allocate(size);
  vars = stActorVars::At(varsAddress);
  previousVars = stActorVars::At(previousVarsAddress);
  varsSize = size;
  if (vars) {
    vars->ResetToUnset();
    vars->SetName(actorName.GetCharBuf());
  }
}

void Actor::MakeVisual(int actorKind, int w, int h) {
  switch (actorKind) {
    case kActorSprite: MakeSpriteVisual(); break;
    case kActorCanvas: MakeCanvasVisual(w, h); break;
    default: MakeSlowCanvasVisual(); break;
  }
}

// The sprite itself is made by the first animation; here only the resource
// of the name is found, or made empty.
void Actor::MakeSpriteVisual() {
  KrResourceVault* vault = ActorServices::Vault();
  spriteResource = vault ? vault->GetSprite(actorName) : 0;
  if (!spriteResource) {
    spriteResource = new KrSpriteResource(actorName);
    if (vault) vault->Register(spriteResource);
  }
  ActorServices::AcquireResource(spriteResource);
}

void Actor::MakeCanvasVisual(int w, int h) {
  KrResourceVault* vault = ActorServices::Vault();
  canvasResource = vault ? vault->GetCanvas(actorName) : 0;
  if (!canvasResource) {
    canvasResource = new KrCanvasResource(actorName, w, h, true);
    KrColor* pixels = canvasResource->Bitmap().Pixels();
    int count = canvasResource->Width() * canvasResource->Height();
    for (int i = 0; pixels && i < count; ++i) pixels[i].FromU32(0x01000000u);
    if (vault) vault->Register(canvasResource);
  }
  canvas = new KrCanvas(canvasResource, this);
  int canvasDepth = 0;
  if (!editorOnly) {
    canvasDepth = DepthPastCounter(kDepthBase);
    if (!ActorServices::InGame() && parent == ActorServices::RootActor()) AdvanceDepthCounter();
  }
  InsertNode(canvas, canvasDepth);
  width = canvasResource->Width();
  height = canvasResource->Height();
  if (vars) {
    vars->width = width;
    vars->height = height;
  }
  rectColorR = 0;
  rectColorG = 255;
  rectColorB = 255;
  CenterOnView();
  ActorServices::AcquireResource(canvasResource);
}

void Actor::MakeSlowCanvasVisual() {
  slowCanvas = new SlowCanvas(this, 100, 100);
  int nodeDepth = 0;
  if (kind == kActorView) nodeDepth = kViewDepth;
  if (kind == kActorRegionRect || kind == kActorFilledRect) nodeDepth = kRectangleDepth;
  InsertNode(slowCanvas, nodeDepth);
  if (kind == kActorView) {
    isView = 1;
    SetViewSize(ActorServices::GameWidth(), ActorServices::GameHeight(), true);
    slowCanvas->SetHitTestable(true);
    slowCanvas->SetFilled(false);
    if (ActorHost* controller = TheActorHost()) controller->SetViewActor(this);
    rectColorR = rectColorG = rectColorB = 255;
  } else if (kind == kActorRegionRect || kind == kActorFilledRect) {
    slowCanvas->Reshape(0, 0, 200, 200);
    SetTransparency(0);
    slowCanvas->SetHitTestable(true);
    slowCanvas->SetSolidBox(true);
    slowCanvas->SetEdgeTolerance(3);
    slowCanvas->SetMinimumSize(15, 15);
    width = slowCanvas->Width();
    height = slowCanvas->Height();
    slowCanvas->SetFilled(kind == kActorFilledRect);
    rectColorR = 0;
    rectColorG = kind == kActorRegionRect ? 255 : 0;
    rectColorB = kind == kActorRegionRect ? 0 : 255;
    cursor.imageName = tvkString("kefacursorMao.bmp");
    cursor.framesAcross = 1;
    cursor.framesDown = 1;
    cursor.hotSpotX = 7;
    cursor.hotSpotY = 0;
    CenterOnView();
  }
}

// A new visual gets a fresh node id and goes under the parent's visual (the
// tree's default parent when the parent shows nothing in the tree yet).
void Actor::InsertNode(KrImNode* node, int nodeDepth) {
  // The depth is set before the node is linked: a node sorted in once costs
  // constant time among many siblings, one moved after insertion a walk.
  node->SetDepth(nodeDepth);
  node->ChangeId(ActorServices::NextNodeId());
  KrNodeTree* tree = ActorServices::Tree();
  if (!tree) return;
  KrImNode* under = parent ? parent->GetImage() : 0;
  if (under && !tree->Contains(under)) under = 0;
  tree->Insert(under, node);
}

int Actor::ChooseCloneIndex(bool advanceCounter, int requestedIndex) {
  if (requestedIndex != -1) {
    RaiseCloneCounter(actorName, requestedIndex);
    return requestedIndex;
  }
  if (advanceCounter || (!ActorServices::InGame() && loadNesting == 0)) {
    int* counter = CloneCounters().Find(actorName);
    if (!counter) {
      CloneCounters().Add(actorName, 0);
      return 0;
    }
    // A record may store the largest index; past it the counter stays, and
    // the new actor takes an index that no actor of the name holds.
    if (*counter == INT32_MAX) return LowestFreeCloneIndex(actorName);
    return ++*counter;
  }
  return 0;
}

namespace {
uint64_t freeCloneIndexLooks = 0;
}  // namespace

uint64_t Actor::FreeCloneIndexLooks() { return freeCloneIndexLooks; }

void Actor::NoteFreeCloneIndexLooks(uint64_t looks) { freeCloneIndexLooks += looks; }

int Actor::LowestFreeCloneIndex(const tvkString& name) {
  // The game's tables file every actor by index; without them the list is
  // all there is.
  if (ActorNameIndex* names = TheActorNameIndex()) return names->LowestFreeCloneIndex(name);
  std::vector<int> held;
  GlSListIterator<Actor*> it(ActorsByName().Find(name));
  for (it.Begin(); !it.Done(); it.Next()) held.push_back(it.Current()->GetCloneIndex());
  NoteFreeCloneIndexLooks(held.size());
  std::sort(held.begin(), held.end());
  // Fewer actors than indexes carry a name, so the walk ends below the top.
  int lowest = 0;
  for (int index : held) {
    if (index > lowest) break;
    if (index == lowest) ++lowest;
  }
  return lowest;
}

void Actor::SetCloneIndex(int index) {
  tvkString oldCloneName = cloneName;
  cloneIndex = index;
  char text[64];
  snprintf(text, sizeof text, "%s.%ld", actorName.GetCharBuf(), long(int32_t(index)));
  if (!stActorVars::CloneNameFits(text)) {
    tvkLog(TVK_LOG_WARNING, "ACTOR", "clone name \"%s\" is longer than %d characters; cut to fit",
           text, stActorVars::kCloneNameSize - 1);
    text[stActorVars::kCloneNameSize - 1] = 0;
  }
  cloneName = tvkString(text);
  if (vars) {
    vars->cloneindex = index;
    vars->SetCloneName(text);
  }
  if (registrationNumber) ActorServices::CloneNameChanged(this, oldCloneName);
}

// The previous block starts from the values a fill compares.
void Actor::CopyFillStateToPrevious() {
  if (!vars || !previousVars) return;
  previousVars->x = vars->x;
  previousVars->y = vars->y;
  previousVars->xscreen = vars->xscreen;
  previousVars->yscreen = vars->yscreen;
  previousVars->animpos = vars->animpos;
  previousVars->xvelocity = vars->xvelocity;
  previousVars->yvelocity = vars->yvelocity;
  previousVars->directional_velocity = vars->directional_velocity;
  previousVars->angle = vars->angle;
  previousVars->r = vars->r;
  previousVars->g = vars->g;
  previousVars->b = vars->b;
  previousVars->transp = vars->transp;
  previousVars->textNumber = vars->textNumber;
  memcpy(previousVars->text, vars->text, sizeof previousVars->text);
}

Actor::~Actor() {
  ActorHost* controller = TheActorHost();
  if (ActorServices::InGame() && action) RunDestroyActorEvent();
  if (controller) controller->RemoveActor(this);
  // Deleted after its controller: the process-wide name list still holds it.
  if (ActorNameIndex* names = TheActorNameIndex()) names->Withdraw(this);
  delete canvasPen;
  canvasPen = 0;
  // The controller's tables no longer hold this actor (RemoveActor took it
  // out of the collision and active sets at once), so no marker is posted:
  // a marker naming a deleted actor could hit a new actor at its address.
  if (running) ActorServices::UnbindActorVariable(this);
  if ((running || loadedActor) && !ActorServices::NameHasActors(actorName))
    ActorServices::RemoveNamedActorVariable(actorName);
  if (tile) {
    if (controller && controller->EditTile() == tile) controller->SetEditTile(0);
    delete tile;
    tile = 0;
  }
  ReleaseTimers();
  ReleaseAction();
  CountActorWithoutAction(actorName, -1);
  ReleaseSequenceTable();
  MoveChildrenToRoot();
  DestroyVisual();
  // The actor owns the Texts it made; their widgets went with the visual.
  DeleteTexts();
  LowerCloneCounterAfterRemoval();
  LinkParent(0);
  stActorVars::Release(varsAddress);
  stActorVars::Release(previousVarsAddress);
  vars = previousVars = 0;
  --liveActors;
}

void Actor::ReleaseSequenceTable() {
  if (!sequences) return;
  if (--sequences->actorCount <= 0) {
    sequences->actorCount = 0;
    sequences->inOrder.Clear();
    ActorServices::DeleteSequences(&sequences->byName);
    sequences->byName.Clear();
  }
  sequences = 0;
}

// Children must not keep a parent (or a node) that is about to go: every
// live actor whose parent this is moves under the root, keeping its place
// on screen in game mode.
void Actor::MoveChildrenToRoot() {
  if (childCount <= 0) return;
  GlGrowArray<Actor*> children;
  CollectChildren(&children);
  for (int i = 0; i < children.Count(); ++i) children[i]->ReparentToAxis();
  // Whatever still claims this parent (no root to go to) forgets it.
  for (int i = 0; i < children.Count(); ++i)
    if (children[i]->parent == this) children[i]->LinkParent(0);
}

// The children in the order of their nodes under this actor's node; a
// child whose node stands elsewhere is found by a walk over every actor,
// which only a child not yet placed in the tree needs.
void Actor::CollectChildren(GlGrowArray<Actor*>* children) {
  ActorHost* controller = TheActorHost();
  KrImNode* node = GetImage();
  if (controller && node) {
    for (KrImNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      Actor* owner = static_cast<Actor*>(child->UserData());
      if (owner != this && controller->IsValidActor(owner) && owner->parent == this) children->PushBack(owner);
    }
  }
  if (children->Count() == childCount) return;
  std::unordered_set<Actor*> listed;
  for (int i = 0; i < children->Count(); ++i) listed.insert((*children)[i]);
  GlGrowArray<Actor*> all;
  ActorServices::CollectChildren(this, &all);
  for (int i = 0; i < all.Count(); ++i)
    if (listed.insert(all[i]).second) children->PushBack(all[i]);
}

void Actor::DestroyVisual() {
  KrNodeTree* tree = ActorServices::Tree();
  KrImNode* node = sprite ? static_cast<KrImNode*>(sprite)
                 : canvas ? static_cast<KrImNode*>(canvas)
                          : static_cast<KrImNode*>(slowCanvas);
  if (node) {
    if (tree && tree->Contains(node))
      tree->Destroy(node);
    else
      delete node;
  }
  sprite = 0;
  canvas = 0;
  slowCanvas = 0;
  if (spriteResource) ActorServices::ReleaseResource(spriteResource);
  if (canvasResource) ActorServices::ReleaseResource(canvasResource);
  spriteResource = 0;
  canvasResource = 0;
}

// The name's counter falls to the highest clone index still in use by an
// actor that counts (running in game mode, loaded outside), or goes.
void Actor::LowerCloneCounterAfterRemoval() {
  if (!CloneCounters().Find(actorName)) return;
  ActorNameIndex* names = TheActorNameIndex();
  int highest = names && ActorServices::NameHasActors(actorName)
                    ? names->HighestCloneIndex(actorName, ActorServices::InGame())
                    : -1;
  if (highest < 0)
    CloneCounters().Remove(actorName);
  else
    CloneCounters().Add(actorName, highest);
}

void Actor::Activate() {
  running = 1;
  CreateEventWalk::ActorChanged(this);
  blockFilled = 0;
  ActorServices::BindNamedActorVariable(this);
  ActorHost* controller = TheActorHost();
  if (controller) controller->IndexRunningActor(this);
  active = 1;
  if (controller) controller->PostMessage(this, this, kMessageAddActiveActor, kMessageAddActiveActor);
  if (ActionHasCollisionEvents() && collisionEnabled && (eventMask & kMaskCollision)) {
    if (controller) controller->AddCollisionActor(this);
    inCollisionSet = 1;
  }
  RaiseCloneCounter(actorName, cloneIndex);
  if (loadedActor && createEventOwed && action && ActorServices::Standalone())
    RunCreateActorEvent();
}

void Actor::UpdateCloneCounter() { RaiseCloneCounter(actorName, cloneIndex); }

void Actor::RemoveCloneCounter(const char* name) {
  if (name) CloneCounters().Remove(tvkString(name));
}

int Actor::CloneCounterOf(const char* name) {
  int* counter = name ? CloneCounters().Find(name) : 0;
  return counter ? *counter : -1;
}

void Actor::RemoveAllCloneCounters() { CloneCounters().Clear(); }

KrImage* Actor::GetImage() const {
  if (kind == kActorSprite && sprite) return sprite;
  if (kind == kActorCanvas && canvas) return canvas;
  if (slowCanvas) return slowCanvas;
  static KrNullImage* nullImage = new KrNullImage;  // shared, never in the tree
  return nullImage;
}

tvkString Actor::GetText() const { return text ? text->GetString() : tvkString(); }

int Actor::GetImageX() const { return GetImage()->X(0); }

int Actor::GetImageY() const { return GetImage()->Y(0); }

int Actor::GetSpriteFrame() const { return sprite ? sprite->Frame() : 0; }

int Actor::GetSpriteInfinite() const { return sprite ? sprite->Infinite() : 0; }

const char* Actor::GetNameText() const {
  return const_cast<tvkString&>(actorName).GetCharBuf();
}

const char* Actor::GetCloneNameText() const {
  return const_cast<tvkString&>(cloneName).GetCharBuf();
}
