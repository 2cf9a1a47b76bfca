#include "sprite/KrImNode.h"

#include <vector>

#include "sprite/KrDepthGroups.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"

namespace {

const int32_t kOne = FixedPoint::kOne;  // 1.0

void SetDefaultPlacement(KrPlacement* p) {
  p->Set(FixedPoint(0), FixedPoint(0), FixedPoint(1), FixedPoint(1));
}

KrNodeTree* EngineTree() {
  KrStage* engine = KrStage::Engine();
  return engine ? engine->Tree() : 0;
}

typedef GlInsideNode<KrImNode*> Cell;

// Links a lone cell into a ring just before / after another cell.
void LinkBefore(Cell* cell, Cell* at) {
  cell->prev = at->prev;
  cell->next = at;
  at->prev->next = cell;
  at->prev = cell;
}

void LinkAfter(Cell* cell, Cell* at) {
  cell->next = at->next;
  cell->prev = at;
  at->next->prev = cell;
  at->next = cell;
}

}  // namespace

uint64_t KrImNode::treeChanges = 0;
uint64_t KrImNode::placementChanges = 0;
uint64_t KrImNode::markClearingWalks = 0;
uint64_t KrImNode::boundsChanges = 0;

KrImNode::KrImNode()
    : siblingLink(this),
      childList(),
      userData(0),
      hitTestable(1),
      textBoxMarker(0),
      depth(0),
      walkStamp(0),
      quality(0),
      parent(0),
      memberOf(0),
      depthGroups(0),
      id(-1) {
  SetDefaultPlacement(&local);
  for (int w = 0; w < kMaxWindows; ++w) {
    visible[w] = 1;
    SetDefaultPlacement(&composite[w]);
    compositeQuality[w] = 1;
    invalid[w] = 1;
  }
}

KrImNode::~KrImNode() {
  // A node deleted while still linked would leave its parent's ring and its
  // children pointing at freed memory: take it out of both rings first.
  UnlinkFromParent();
  delete depthGroups;
  depthGroups = 0;
  while (childList.next != &childList) {
    Cell* child = childList.next;
    child->owner->parent = 0;
    KrNodeTree::SetMembership(child->owner, 0);
    child->Unlink();
    ++placementChanges;
    NoteTreeChange();
  }
}

void KrImNode::UnlinkFromParent() {
  if (siblingLink.IsAlone()) return;
  if (parent && parent->depthGroups) parent->depthGroups->Remove(this, depth);
  siblingLink.Unlink();
  ++placementChanges;
  NoteTreeChange();
}

void KrImNode::NoteLinkedInParent() {
  if (parent && parent->depthGroups) parent->depthGroups->Add(this);
}

void KrImNode::GroupChildrenAfterWalk(int childrenWalked) {
  // Below this many, walking is as cheap as keeping groups.
  constexpr int kWalkWorthGroups = 32;
  if (!depthGroups && childrenWalked > kWalkWorthGroups) depthGroups = new KrDepthGroups(this);
}

void KrImNode::SetTint(const KrTint& tint, int) {
  if (tint == localTint) return;
  localTint.multiply = tint.multiply;
  localTint.add = tint.add;
  localTint.UpdateFlags();
  MarkChanged();
}

bool KrImNode::HitTest(int, int, int, GlGrowArray<KrImage*>*, int) {
  return false;
}

void KrImNode::SetVisible(int value, int) {
  if (visible[0] == value) return;
  visible[0] = value;
  MarkChanged();
}

KrImNode* KrImNode::Clone() { return new KrImNode(); }

void KrImNode::AddToRedraw(int, bool) {}

void KrImNode::CalcComposite(int window) {
  int w = 0;
  (void)window;
  composite[w] = local;
  compositeTint[w] = localTint;
  if (!parent) return;
  ComposePlacement(parent->composite[w], &composite[w]);
  if (!parent->compositeTint[w].IsIdentity())
    compositeTint[w].Compose(parent->compositeTint[w]);
  compositeQuality[w] = 1;
}

void KrImNode::ComposePlacement(const KrPlacement& p, KrPlacement* c) {
  if (p.xScale.Raw() == kOne && p.yScale.Raw() == kOne) {
    // Unscaled parent: a plain offset.
    c->x += p.x;
    c->y += p.y;
    return;
  }
  c->x = p.x + p.xScale * c->x;
  c->y = p.y + p.yScale * c->y;
  c->xScale = p.xScale * c->xScale;
  c->yScale = p.yScale * c->yScale;
}

void KrImNode::OnAttach() {
  for (int w = 0; w < kMaxWindows; ++w) CalcComposite(w);
  MarkChanged();
}

void KrImNode::OnDetach() {}

void KrImNode::SetPosition(FixedPoint x, FixedPoint y, int) {
  if (x == local.x && y == local.y) return;
  local.x = x;
  local.y = y;
  MarkChanged();
  if (KrNodeTree* tree = EngineTree()) tree->SetNeedsRecompute();
}

void KrImNode::SetScale(FixedPoint xScale, FixedPoint yScale, int) {
  if (xScale == local.xScale && yScale == local.yScale) return;
  local.xScale = xScale;
  local.yScale = yScale;
  MarkChanged();
}

void KrImNode::SetPlacement(const KrPlacement& placement) {
  if (placement == local) return;
  local = placement;
  MarkChanged();
}

void KrImNode::SetDepth(int newDepth) {
  if (newDepth == depth) return;
  int oldDepth = depth;
  depth = newDepth;
  MarkChanged();
  if (parent) ResortInParent(oldDepth);
}

void KrImNode::SetQuality(int value, int) {
  if (value == quality) return;
  quality = value;
  MarkChanged();
}

bool KrImNode::IsInvalid(int, bool withAncestors) const {
  if (!withAncestors) return invalid[0] != 0;
  for (const KrImNode* n = this; n; n = n->parent)
    if (n->invalid[0]) return true;
  return false;
}

bool KrImNode::IsVisibleWithParents(int, bool exact) const {
  for (const KrImNode* n = this; n; n = n->parent) {
    if (exact ? n->visible[0] != 1 : n->visible[0] == 0) return false;
  }
  return true;
}

void KrImNode::Rename(const tvkString& newName) {
  // Only nodes in the tree are in its maps: a node not yet inserted is
  // registered by the insertion, and registering it early would leave a
  // dangling entry were it deleted without ever being inserted.
  KrNodeTree* tree = EngineTree();
  if (tree && tree->Contains(this)) {
    if (name.length > 0) tree->RemoveName(name);
    if (newName.length > 0) tree->RegisterName(newName, this);
  }
  name = newName;
}

void KrImNode::ChangeId(int newId) {
  KrNodeTree* tree = EngineTree();
  if (tree && tree->Contains(this)) {
    tree->RemoveId(id);
    if (newId >= 0) tree->RegisterId(newId, this);
  }
  id = newId;
}

// Root-most ancestor first, down to this node, without recursion: a chain
// of actors each the parent of the next is as deep as it is long. Most
// nodes lie a few levels down, and their ancestors fit on the stack.
void KrImNode::CalcCompositeFromRoot(int window) {
  constexpr int kNearby = 32;
  KrImNode* nearby[kNearby];
  std::vector<KrImNode*> further;
  int count = 0;
  for (KrImNode* n = this; n; n = n->parent, ++count) {
    if (count < kNearby)
      nearby[count] = n;
    else
      further.push_back(n);
  }
  for (auto n = further.rbegin(); n != further.rend(); ++n) (*n)->CalcComposite(window);
  for (int i = (count < kNearby ? count : kNearby) - 1; i >= 0; --i) nearby[i]->CalcComposite(window);
}

void KrImNode::LocalToScreen(int x, int y, FixedPoint out[2], int) const {
  const KrPlacement& c = composite[0];
  out[0] = x * c.xScale + c.x;
  out[1] = y * c.yScale + c.y;
}

void KrImNode::ScreenToLocal(int x, int y, FixedPoint out[2],
                             int window) const {
  ScreenToLocalFixed(FixedPoint(x), FixedPoint(y), out, window);
}

// A zero scale has no inverse (the node shrank to a point): the quotient is
// then 0 instead of a division by zero, so every screen point maps to local 0
// along that axis.
void KrImNode::ScreenToLocalFixed(FixedPoint x, FixedPoint y, FixedPoint out[2],
                                  int) const {
  const KrPlacement& c = composite[0];
  out[0] = (x - c.x) / c.xScale;
  out[1] = (y - c.y) / c.yScale;
}

int KrImNode::X(int) const { return local.x.ToInt(); }

int KrImNode::Y(int) const { return local.y.ToInt(); }

void KrImNode::ResortInParent(int oldDepth) {
  Cell* self = &siblingLink;
  Cell* head = &parent->childList;
  KrDepthGroups* groups = parent->depthGroups;
  if (groups && !self->IsAlone()) groups->Remove(this, oldDepth);
  int walked = 0;

  // Forward: past every following sibling of smaller depth, so the node
  // goes before (behind) siblings of equal depth.
  KrImNode* next = self->next->owner;
  if (next && depth > next->depth) {
    Cell* at = self->next;
    self->Unlink();
    if (groups) {
      KrImNode* first = groups->FirstAtLeast(depth);
      at = first ? &first->siblingLink : head;
    } else {
      while (at != head && at->owner->depth < depth) at = at->next, ++walked;
    }
    LinkBefore(self, at);
  }

  // Backward: past every preceding sibling of greater depth, so the node
  // goes after (in front of) siblings of equal depth.
  KrImNode* prev = self->prev->owner;
  if (prev && depth < prev->depth) {
    Cell* at = self->prev;
    self->Unlink();
    if (groups) {
      KrImNode* deeper = groups->FirstDeeperThan(depth);
      at = deeper ? deeper->siblingLink.prev : head->prev;
    } else {
      while (at != head && at->owner->depth > depth) at = at->prev, ++walked;
    }
    LinkAfter(self, at);
  }
  if (groups) groups->Add(this);
  parent->GroupChildrenAfterWalk(walked);
}
