#include "actors/RegionLoad.h"

#include <vector>

#include "actors/Action.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/ActorServices.h"
#include "actors/CreateEventWalk.h"
#include "actors/LoadStopPoll.h"
#include "actors/SlowCanvas.h"
#include "foundation/GameStreamReader.h"
#include "foundation/ReadingSettings.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"

namespace {

constexpr const char* kRegionList = "region list";
constexpr int kDefaultRegionSize = 200;
constexpr int kWholeWorldOrigin = -256000;
constexpr int kWholeWorldSize = 512000;

RegionLoad* currentRegion = nullptr;
RegionLoad* defaultRegion = nullptr;
KrBounds lastViewPosition = RegionLoad::ResetViewPosition();
// Whether lastViewPosition holds a position seen by an update: the reset
// value is a position like any other, and a view standing exactly there
// must still load its regions.
bool lastViewSeen = false;

void ForgetLastView() {
  lastViewPosition = RegionLoad::ResetViewPosition();
  lastViewSeen = false;
}

bool IsLive(Actor* actor) {
  ActorHost* game = TheActorHost();
  return game && game->IsValidActor(actor);
}

// The node's window-0 bounds moved so their top-left lies at the world
// (root actor) position of the node's local origin.
KrBounds WorldRectOf(KrImNode* node) {
  KrBounds bounds = node->Bounds(0);
  Actor* root = ActorServices::RootActor();
  if (!root) return bounds;
  FixedPoint screen[2];
  node->LocalToScreen(0, 0, screen, 0);
  FixedPoint world[2];
  root->GetImage()->ScreenToLocal(screen[0].ToInt(), screen[1].ToInt(), world, 0);
  int dx = world[0].ToInt() - bounds.xmin, dy = world[1].ToInt() - bounds.ymin;
  return KrBounds(bounds.xmin + dx, bounds.ymin + dy, bounds.xmax + dx, bounds.ymax + dy);
}

void SetRegionRect(RegionLoad* region, int x, int y, int width, int height) {
  if (SlowCanvas* canvas = region->GetSlowCanvas()) canvas->Reshape(x, y, width, height);
  if (KrStage* stage = KrStage::Engine()) stage->InvalidateRect(region->GetImage()->Bounds(0), 0);
}

MadeOrderSet<RegionLoad>& MadeOrder() {
  static MadeOrderSet<RegionLoad> regions;
  return regions;
}

// Every region, first made first, copied: a walk whose steps may make or
// delete regions.
std::vector<RegionLoad*> RegionList() { return MadeOrder().InOrder(); }

// The loaded regions by the names they hold. An actor its last region gave
// up goes to the first made loaded region naming it: with one name per
// actor and region, a walk over every region for each such actor made a
// view that leaves N regions cost N times N.
typedef GlMap<tvkString, RegionLoad::LoadedNaming, GlStringHash> LoadedNameIndex;

LoadedNameIndex& LoadedByName() {
  static LoadedNameIndex index(64, 60);
  return index;
}

}  // namespace

const tvkString& RegionLoad::RegionName() {
  static const tvkString name("tvkRegion");
  return name;
}

RegionLoad::RegionSet& RegionLoad::Regions() {
  static RegionSet regions(64, 60);
  return regions;
}

const MadeOrderSet<RegionLoad>& RegionLoad::RegionsInMadeOrder() { return MadeOrder(); }

int RegionLoad::RegionCount() { return Regions().numItems; }
RegionLoad* RegionLoad::Current() { return currentRegion; }
void RegionLoad::SetCurrent(RegionLoad* region) { currentRegion = region; }
void RegionLoad::ClearCurrent() { currentRegion = nullptr; }
RegionLoad* RegionLoad::Default() { return defaultRegion; }
const KrBounds& RegionLoad::LastViewPosition() { return lastViewPosition; }

RegionLoad::RegionLoad()
    : Actor(RegionName(), nullptr, kActorRegionRect, kDefaultRegionSize, kDefaultRegionSize, false, nullptr,
            false, -1),
      names(64, 60),
      createdActors(),
      loaded(0),
      walk_(nullptr) {
  ForgetLastView();
  isRegion = 1;
  GetImage()->SetSolidBox(false);
  Regions().Add(this, 1);
  MadeOrder().Add(this);
  SetRectangleColor(255, 255, 0);
}

RegionLoad::~RegionLoad() {
  // Actors it still holds forget it, so none keeps a deleted region.
  DetachActors();
  if (currentRegion == this) currentRegion = nullptr;
  // However it goes (a cleared game deletes every region), the default
  // region is never left pointing at a deleted one.
  if (defaultRegion == this) defaultRegion = nullptr;
  SetLoaded(false);
  Regions().Remove(this);
  MadeOrder().Remove(this);
}

bool RegionLoad::OnMouseButtonDown(int x, int y, int button) {
  if (ActorServices::InGame()) return false;
  return Actor::OnMouseButtonDown(x, y, button);
}

bool RegionLoad::Load(GameStreamReader& in) {
  ClearNames();
  uint32_t x = in.LE32(kRegionList);
  uint32_t y = in.LE32(kRegionList);
  uint32_t width = in.LE32(kRegionList);
  uint32_t height = in.LE32(kRegionList);
  uint8_t current = in.U8(kRegionList);
  // Every name takes one byte at least (a terminator or a stored count).
  uint32_t count = in.Count32("region list's actor names", 1);
  if (!in.Ok()) return false;
  if (current) currentRegion = this;
  for (uint32_t i = 0; i < count; ++i) {
    tvkString name = in.StreamString(kRegionList);
    if (!in.Ok()) return false;
    AddName(name);
  }
  SetRegionRect(this, int32_t(x), int32_t(y), int32_t(width), int32_t(height));
  return true;
}

bool RegionLoad::LoadAll(GameStreamReader& in) {
  DeleteAll();
  // A region record takes 21 bytes at least.
  uint32_t count = in.Count32(kRegionList, 21);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    RegionLoad* region = new RegionLoad;
    region->Load(in);
  }
  return in.Ok();
}

KrBounds RegionLoad::WorldBounds() {
  GetImage()->CalcComposite(0);
  return WorldRectOf(GetImage());
}

void RegionLoad::UpdateView() {
  ActorHost* game = TheActorHost();
  Actor* view = game ? game->ViewActor() : nullptr;
  if (!view || !game->IsValidActor(view)) return;
  KrImNode* node = view->GetImage();
  if (node->IsInvalid(0, true)) {
    // The view's whole subtree follows it at once: actors carried by the
    // view are where it put them for the Create Actor events run below.
    // The subtree is placed anew also when only an ancestor of the view
    // moved, whose flag the view's own does not show.
    node->CalcCompositeFromRoot(0);
    if (KrNodeTree* tree = ActorServices::Tree())
      tree->RecomputeSubtree(node, true, node->IsVisibleWithParents(0, false), 0);
  } else {
    node->CalcComposite(0);
  }
  KrBounds viewRect = WorldRectOf(node);
  if (lastViewSeen && viewRect.xmin == lastViewPosition.xmin && viewRect.ymin == lastViewPosition.ymin) return;

  std::vector<RegionLoad*> entering, leaving;
  for (RegionLoad* region : RegionList()) {
    bool meets = region->WorldBounds().Intersects(viewRect);
    if (meets && !region->loaded) entering.push_back(region);
    if (!meets && region->loaded) leaving.push_back(region);
  }
  for (RegionLoad* region : leaving) {
    region->Unload();
    if (currentRegion == region) currentRegion = nullptr;
  }
  for (RegionLoad* region : entering) {
    RegionLoad* previous = currentRegion;
    currentRegion = region;
    region->LoadActors();
    ReleaseSharedActors(previous);
  }
  lastViewPosition = KrBounds(viewRect.xmin, viewRect.ymin, 0, 0);
  lastViewSeen = true;
}

void RegionLoad::LoadActors() {
  if (loaded) return;
  SetLoaded(true);
  RegionLoadingFlag = 1;
  createdActors.Clear();
  NoteMembersReset();
  std::vector<tvkString> list;
  GlMapIterator<tvkString, char, GlStringHash> it(names);
  for (it.Begin(); !it.Done(); it.Next()) list.push_back(it.Key());
  // A quit request served at the end of this frame ends the game: the
  // actors not yet read, and the create events, would never be seen.
  LoadStopPoll stop;
  if (ActorHost* game = TheActorHost()) {
    for (const tvkString& name : list) {
      if (stop.QuitRequested()) break;
      game->FindActor(name, kLoadIfMissing);
    }
  }
  if (!stop.QuitRequested()) FireCreateEvents(&stop);
  RegionLoadingFlag = 0;
}

void RegionLoad::FireCreateEvents() {
  LoadStopPoll stop;
  FireCreateEvents(&stop);
}

void RegionLoad::FireCreateEvents(LoadStopPoll* stop) {
  if (!loaded) return;
  RegionLoadingFlag = 1;
  CreateEventWalk walk(&createdActors);
  CreateEventWalk* outer = walk_;
  walk_ = &walk;
  walk.Run(stop);
  walk_ = outer;
  RegionLoadingFlag = 0;
}

void RegionLoad::NoteMembersReset() {
  if (walk_) walk_->MembersReset();
}

void RegionLoad::Unload() {
  if (!loaded) return;
  SetLoaded(false);
  std::vector<Actor*> actors = createdActors.InOrder();
  for (Actor* actor : actors) {
    if (!IsLive(actor)) continue;
    actor->RemoveRegion(this);
    // An actor handed over to this region by a region that shares it (see
    // ReleaseSharedActors) goes back to a loaded region that still names it
    // rather than being destroyed under it.
    if (actor->GetRegionCount() <= 0) AdoptByLoadedRegion(actor, this);
    if (actor->GetRegionCount() <= 0 && actor->IsRunning() && !actor->IsInView())
      Actor::RequestDestroy(actor, actor, kMessageDestroyActor, kMessageDestroyActor);
  }
  createdActors.Clear();
  NoteMembersReset();
}

void RegionLoad::AdoptByLoadedRegion(Actor* actor, RegionLoad* leaving) {
  RegionLoad* region = FirstLoadedNaming(actor->GetCloneName(), leaving, nullptr);
  if (RegionLoad* byName = FirstLoadedNaming(actor->GetName(), leaving, region)) region = byName;
  if (!region) return;
  actor->AddRegion(region);
  region->AddActor(actor);
}

RegionLoad* RegionLoad::FirstLoadedNaming(const tvkString& name, const RegionLoad* except, RegionLoad* before) {
  const LoadedNaming* regions = LoadedByName().Find(name);
  if (!regions) return nullptr;
  for (const auto& entry : *regions) {
    if (before && entry.first >= before->GetInstanceNumber()) break;
    if (entry.second != except) return entry.second;
  }
  return nullptr;
}

void RegionLoad::SetLoaded(bool on) {
  if (on == (loaded != 0)) return;
  loaded = on ? 1 : 0;
  if (on)
    IndexNames();
  else
    UnindexNames();
}

void RegionLoad::AddName(const tvkString& name) {
  names.Remove(name);
  names.Add(name, 1);
  if (loaded) (*LoadedByName().FindOrAdd(name))[GetInstanceNumber()] = this;
}

void RegionLoad::ClearNames() {
  if (loaded) UnindexNames();
  names.Clear();
}

void RegionLoad::IndexNames() {
  GlMapIterator<tvkString, char, GlStringHash> it(names);
  for (it.Begin(); !it.Done(); it.Next()) (*LoadedByName().FindOrAdd(it.Key()))[GetInstanceNumber()] = this;
}

void RegionLoad::UnindexNames() {
  LoadedNameIndex& index = LoadedByName();
  GlMapIterator<tvkString, char, GlStringHash> it(names);
  for (it.Begin(); !it.Done(); it.Next()) {
    LoadedNaming* regions = index.Find(it.Key());
    if (!regions) continue;
    regions->erase(GetInstanceNumber());
    if (regions->empty()) index.Remove(it.Key());
  }
}

void RegionLoad::ReleaseSharedActors(RegionLoad* previous) {
  if (!previous || !currentRegion || previous == currentRegion) return;
  std::vector<Actor*> actors = currentRegion->createdActors.InOrder();
  for (Actor* actor : actors) {
    if (!IsLive(actor) || actor->GetRegionCount() <= 1) continue;
    if (actor->RemoveRegion(previous)) previous->RemoveActor(actor);
  }
}

void RegionLoad::AddActor(Actor* actor) {
  createdActors.Add(actor);
  if (walk_) walk_->MemberAdded(actor);
}

void RegionLoad::RemoveActor(Actor* actor) {
  if (createdActors.Remove(actor) && walk_) walk_->MemberRemoved(actor);
}

void RegionLoad::AddActorToCurrent(Actor* actor) {
  if (!currentRegion || !actor || actor->IsView()) return;
  currentRegion->AddActor(actor);
}

void RegionLoad::DetachActors() {
  std::vector<Actor*> actors = createdActors.InOrder();
  for (Actor* actor : actors)
    if (IsLive(actor)) actor->RemoveRegion(this);
  createdActors.Clear();
  NoteMembersReset();
}

void RegionLoad::DetachAll() {
  for (RegionLoad* region : RegionList()) region->DetachActors();
  currentRegion = nullptr;
  if (defaultRegion) {
    RegionLoad* region = defaultRegion;
    defaultRegion = nullptr;
    delete region;
  }
}

// The regions are taken in the table's order, as a walk restarted after each
// deletion would take them, but in one walk: a restart went over every
// bucket the deleted ones had emptied, so deleting 40,000 regions cost 9
// times 10,000. A region the deletion of another took along is passed over, and
// regions made meanwhile are taken by the next round.
void RegionLoad::DeleteAll() {
  while (Regions().numItems > 0) {
    for (RegionLoad* region : RegionList()) {
      if (!Regions().Find(region)) continue;
      if (region == defaultRegion) defaultRegion = nullptr;
      delete region;
    }
  }
}

void RegionLoad::CreateDefault() {
  if (defaultRegion) {
    RegionLoad* old = defaultRegion;
    defaultRegion = nullptr;
    delete old;
  }
  defaultRegion = new RegionLoad;
  if (RegionCount() == 1) currentRegion = defaultRegion;
  SetRegionRect(defaultRegion, kWholeWorldOrigin, kWholeWorldOrigin, kWholeWorldSize, kWholeWorldSize);
}

void RegionLoad::AddToDefaultRegion(const tvkString& name) {
  if (!defaultRegion) return;
  defaultRegion->AddName(name);
}

void RegionLoad::CollectAll() {
  for (RegionLoad* region : RegionList()) region->CollectActors();
  FindCurrentForView();
}

void RegionLoad::CollectActors() {
  ClearNames();
  KrBounds area = GetImage()->Bounds(0);
  Actor* root = ActorServices::RootActor();
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> lists(ActorsByName());
  for (lists.Begin(); !lists.Done(); lists.Next()) {
    GlSListIterator<Actor*> it(lists.Value());
    for (it.Begin(); !it.Done(); it.Next()) {
      Actor* actor = it.Current();
      if (!actor->IsLoaded() || actor->isRegion || actor->IsView() || actor == root) continue;
      KrBounds bounds = actor->GetBounds(0);
      if (!bounds.IsValid()) {
        actor->GetImage()->CalcCompositeFromRoot(0);
        bounds = actor->GetBounds(0);
      }
      if (bounds.IsValid() && bounds.Intersects(area)) {
        AddName(actor->GetCloneName());
      }
    }
  }
  SetLoaded(false);
  ForgetLastView();
}

void RegionLoad::FindCurrentForView() {
  currentRegion = nullptr;
  ActorHost* game = TheActorHost();
  Actor* view = game ? game->FindViewActor() : nullptr;
  if (!view) return;
  KrBounds viewBounds = view->GetImage()->Bounds(0);
  for (RegionLoad* region : RegionList()) {
    if (region->GetImage()->Bounds(0).Intersects(viewBounds)) {
      currentRegion = region;
      return;
    }
  }
}
