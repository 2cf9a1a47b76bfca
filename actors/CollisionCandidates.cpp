#include "actors/CollisionCandidates.h"

#include <algorithm>
#include <utility>

#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/Collisions.h"
#include "actors/UnorderedActorPairs.h"
#include "sprite/KrImage.h"
#include "sprite/KrImNode.h"

namespace {

// Lists this short are tested whole: a grid would cost more than it saves.
constexpr int kShortList = 8;
// An image spanning more cells than this is visited by every test instead
// of being filed in each of them.
constexpr int64_t kMostCellsPerImage = 64;
constexpr int kSmallestShift = 3;
constexpr int kLargestShift = 24;

uint64_t contactsMade = 0;
uint64_t gridsBuilt = 0;

bool IsLive(Actor* actor) {
  ActorHost* game = TheActorHost();
  return actor && game && game->IsValidActor(actor);
}

int64_t CellOf(int32_t coordinate, int shift) {
  int64_t c = coordinate;
  return c >= 0 ? c >> shift : -((-c - 1) >> shift) - 1;
}

uint64_t CellKey(int64_t cx, int64_t cy) {
  return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint64_t(uint32_t(int32_t(cy)));
}

struct CellRange {
  int64_t x0, y0, x1, y1;
  int64_t Count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
};

CellRange CellsOf(const KrBounds& b, int shift) {
  return CellRange{CellOf(b.xmin, shift), CellOf(b.ymin, shift), CellOf(b.xmax, shift), CellOf(b.ymax, shift)};
}

// The bounds a pair test compares, when the actor has them to file: the
// image's, for a live actor with an image and no tile layer (a layer's
// tiles reach beyond the image).
const KrBounds* FilableBounds(Actor* actor) {
  if (!IsLive(actor) || actor->tile) return nullptr;
  KrImage* image = actor->GetImage();
  if (!image || !image->Bounds().IsValid()) return nullptr;
  return &image->Bounds();
}

}  // namespace

struct CollisionCandidates::Snapshot {
  const ActorNameRegistry* table = nullptr;
  uint64_t listChanges = 0;
  std::vector<Actor*> actors;

  bool gridBuilt = false;
  uint64_t gridBoundsChanges = 0;
  int shift = kSmallestShift;
  std::vector<std::pair<uint64_t, int> > cells;  // (cell, index), sorted
  std::vector<int> everywhere;                    // indexes every test visits, sorted

  bool indexed = false;
  std::unordered_map<const Actor*, int> indexOf;

  // The grid files the images by their bounds: it holds while no bounds
  // changed (an event that tints its actor changes the tree, not where
  // anything lies, and rebuilding the grid for each such event cost a frame
  // the square of the actors).
  bool GridCurrent() const { return gridBuilt && gridBoundsChanges == KrImNode::BoundsChanges(); }
};

CollisionCandidates& CollisionCandidates::Instance() {
  static CollisionCandidates* candidates = new CollisionCandidates();
  return *candidates;
}

void CollisionCandidates::NoteContactMade() { ++contactsMade; }

uint64_t CollisionCandidates::GridsBuilt() { return gridsBuilt; }

std::shared_ptr<CollisionCandidates::Snapshot> CollisionCandidates::SnapshotOf(const tvkString& name) {
  ActorNameRegistry& table = ActiveActorsByName();
  std::shared_ptr<Snapshot>& held = snapshots_[const_cast<tvkString&>(name).GetCharBuf()];
  if (held && held->table == &table && held->listChanges == table.ListChanges()) return held;
  // A visit under way keeps the copy it began with, as a copy of the list
  // taken when its turn came.
  held = std::make_shared<Snapshot>();
  held->table = &table;
  held->listChanges = table.ListChanges();
  GlSListIterator<Actor*> it(table.Find(name));
  for (it.Begin(); !it.Done(); it.Next()) held->actors.push_back(it.Current());
  return held;
}

std::shared_ptr<CollisionCandidates::Snapshot> CollisionCandidates::SnapshotOfAll() {
  ActorNameRegistry& table = ActiveActorsByName();
  if (all_ && all_->table == &table && all_->listChanges == table.ListChanges()) return all_;
  all_ = std::make_shared<Snapshot>();
  all_->table = &table;
  all_->listChanges = table.ListChanges();
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(table);
  for (names.Begin(); !names.Done(); names.Next()) {
    GlSListIterator<Actor*> it(names.Value());
    for (it.Begin(); !it.Done(); it.Next()) all_->actors.push_back(it.Current());
  }
  return all_;
}

void CollisionCandidates::BuildGrid(Snapshot* s) {
  ++gridsBuilt;
  s->cells.clear();
  s->everywhere.clear();
  const int count = int(s->actors.size());
  std::vector<const KrBounds*> bounds(size_t(count), nullptr);
  double extentSum = 0;
  int filed = 0;
  for (int k = 0; k < count; ++k) {
    bounds[size_t(k)] = FilableBounds(s->actors[size_t(k)]);
    if (const KrBounds* b = bounds[size_t(k)]) {
      extentSum += double(std::max(int64_t(b->xmax) - b->xmin, int64_t(b->ymax) - b->ymin) + 1);
      ++filed;
    }
  }
  // Cells about the size of an average image: most images fill one to four.
  int shift = kSmallestShift;
  double average = filed ? extentSum / filed : 1;
  while (shift < kLargestShift && double(int64_t(1) << shift) < average) ++shift;
  s->shift = shift;
  for (int k = 0; k < count; ++k) {
    const KrBounds* b = bounds[size_t(k)];
    CellRange range = b ? CellsOf(*b, shift) : CellRange{0, 0, -1, -1};
    if (!b || range.Count() > kMostCellsPerImage) {
      s->everywhere.push_back(k);
      continue;
    }
    for (int64_t cy = range.y0; cy <= range.y1; ++cy)
      for (int64_t cx = range.x0; cx <= range.x1; ++cx) s->cells.emplace_back(CellKey(cx, cy), k);
  }
  std::sort(s->cells.begin(), s->cells.end());
  s->gridBuilt = true;
  s->gridBoundsChanges = KrImNode::BoundsChanges();
}

bool CollisionCandidates::Candidates(Snapshot* s, Actor* actor, int from, std::vector<int>* out) {
  out->clear();
  const int left = int(s->actors.size()) - from;
  // A layer's tiles reach wherever they lie: its owner meets everyone.
  if (actor->tile) return false;
  if (KrImage* image = actor->GetImage()) {
    const KrBounds& b = image->Bounds();
    if (!b.IsValid()) return false;
    CellRange range = CellsOf(b, s->shift);
    if (range.Count() > left) return false;
    // Where images crowd, most of the list is a candidate and the whole
    // list is tested anyway: the filings are counted before any is taken.
    int64_t filings = 0;
    for (int64_t cy = range.y0; cy <= range.y1; ++cy)
      for (int64_t cx = range.x0; cx <= range.x1; ++cx) {
        uint64_t key = CellKey(cx, cy);
        auto first = std::lower_bound(s->cells.begin(), s->cells.end(), std::make_pair(key, from));
        auto end = std::lower_bound(first, s->cells.end(), std::make_pair(key + 1, 0));
        filings += end - first;
      }
    if (2 * filings > left) return false;
    for (int64_t cy = range.y0; cy <= range.y1; ++cy)
      for (int64_t cx = range.x0; cx <= range.x1; ++cx) {
        uint64_t key = CellKey(cx, cy);
        auto at = std::lower_bound(s->cells.begin(), s->cells.end(), std::make_pair(key, from));
        for (; at != s->cells.end() && at->first == key; ++at) out->push_back(at->second);
      }
  }
  // Without an image it touches nothing but a partner may still be owed
  // its Collision Finish, or a collision found from the other side.
  for (auto at = std::lower_bound(s->everywhere.begin(), s->everywhere.end(), from); at != s->everywhere.end(); ++at)
    out->push_back(*at);
  auto addPartner = [s, from, out](Actor* partner) {
    auto found = s->indexOf.find(partner);
    if (found != s->indexOf.end() && found->second >= from) out->push_back(found->second);
  };
  auto indexed = [s] {
    if (s->indexed) return;
    for (int k = 0; k < int(s->actors.size()); ++k) s->indexOf.emplace(s->actors[size_t(k)], k);
    s->indexed = true;
  };
  ActorHost* game = TheActorHost();
  if (const UnorderedActorPairs* frame = game ? game->FrameCollisionPairs() : nullptr) {
    frame->ForEachPartner(actor, [&](Actor* partner) {
      indexed();
      addPartner(partner);
    });
  } else {
    return false;  // the frame's pairs cannot be seen: every test may be owed
  }
  CollisionPairs().ForEachPartnerAsFirst(actor, [&](Actor* partner) {
    indexed();
    addPartner(partner);
  });
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return 2 * int64_t(out->size()) <= left;
}

void CollisionCandidates::Visit(Actor* actor, const tvkString& name, const std::function<void(Actor*)>& test) {
  VisitSnapshot(SnapshotOf(name), actor, test);
}

void CollisionCandidates::VisitAll(Actor* actor, const std::function<void(Actor*)>& test) {
  VisitSnapshot(SnapshotOfAll(), actor, test);
}

// A visit under way keeps the copy it began with (s holds it).
void CollisionCandidates::VisitSnapshot(const std::shared_ptr<Snapshot>& s, Actor* actor,
                                        const std::function<void(Actor*)>& test) {
  const int count = int(s->actors.size());
  int k = 0;
  auto testTheRest = [&] {
    for (; k < count; ++k) test(s->actors[size_t(k)]);
  };
  if (count <= kShortList) return testTheRest();
  std::vector<int> candidates;
  size_t next = 0;
  bool lookAgain = true;
  bool builtHere = false;
  uint64_t contactsSeen = 0;
  while (k < count) {
    if (lookAgain) {
      // A tester that is gone finds nothing in any pair.
      if (!IsLive(actor)) return;
      if (!s->GridCurrent()) {
        if (builtHere) return testTheRest();  // the tree keeps changing under this visit
        BuildGrid(s.get());
        builtHere = true;
      }
      if (!Candidates(s.get(), actor, k, &candidates)) return testTheRest();
      next = 0;
      lookAgain = false;
      contactsSeen = contactsMade;
    }
    if (next >= candidates.size()) return;
    k = candidates[next++];
    test(s->actors[size_t(k)]);
    ++k;
    lookAgain = !s->GridCurrent() || contactsMade != contactsSeen;
  }
}
