#include "sprite/KrNodeTree.h"

#include <vector>

#include "sprite/KrDepthGroups.h"
#include "sprite/KrImNode.h"
#include "sprite/KrImage.h"
#include "sprite/KrStage.h"

namespace {

typedef GlInsideNode<KrImNode*> Cell;

// Bounds that every rectangle meets, until the first walk computes real ones.
const KrBounds kEverywhere(-1048575, -1048575, 1048575, 1048575);

void GrowBy(KrBounds* bounds, const KrBounds& more) {
  if (!more.IsValid()) return;
  if (bounds->IsValid())
    bounds->DoUnion(more);
  else
    *bounds = more;
}

// Visits the nodes below top depth first, each before its children and
// children in order, with a stack of its own (a chain of actors is as deep
// as it is long). visit(node) answers whether to go below that node.
template <typename Visit>
void WalkBelow(KrImNode* top, Visit visit) {
  std::vector<KrImNode*> nextChildren(1, top->FirstChild());
  while (!nextChildren.empty()) {
    KrImNode* node = nextChildren.back();
    if (!node) {
      nextChildren.pop_back();
      continue;
    }
    nextChildren.back() = node->NextSibling();
    if (visit(node)) nextChildren.push_back(node->FirstChild());
  }
}

}  // namespace

KrNodeTree::KrNodeTree(KrStage* owner)
    : root(0),
      defaultParent(0),
      stage(owner),
      idMap(64, 60),
      nameMap(64, 60),
      walkCounter(1),
      needsRecompute(0),
      walkedAtChange(KrImNode::TreeChanges() - 1) {
  stage->tree = this;
  root = new KrImNode();
  root->memberOf = this;
  defaultParent = new KrImNode();
  root->treeBounds[0] = kEverywhere;
  defaultParent->treeBounds[0] = kEverywhere;
  Insert(root, defaultParent);
  for (int w = 0; w < stage->WindowCount(); ++w) {
    const KrBounds& window = stage->WindowBounds(w);
    root->SetPosition(FixedPoint(window.xmin), FixedPoint(window.ymin), w);
    root->CalcComposite(w);
  }
}

KrNodeTree::~KrNodeTree() {
  DeleteSubtree(root);
  root = defaultParent = 0;
}

// Children before their parent, each child's subtree whole before the next
// child's, without recursion (a chain of nodes is as deep as it is long).
void KrNodeTree::DeleteSubtree(KrImNode* node) {
  KrImNode* current = node;
  for (;;) {
    while (KrImNode* child = current->FirstChild()) current = child;
    KrImNode* above = current->parent;
    bool last = current == node;
    current->UnlinkFromParent();
    delete current;
    if (last) return;
    current = above;
  }
}

void KrNodeTree::LinkByDepth(KrImNode* parent, KrImNode* node) {
  // Before the first child of greater depth: after every equal one. The
  // walk starts at the deepest child, since new nodes mostly go on top: a
  // parent gaining many children then costs constant time per child.
  Cell* head = &parent->childList;
  Cell* at = head->prev;
  int walked = 0;
  if (parent->depthGroups) {
    KrImNode* deeper = parent->depthGroups->FirstDeeperThan(node->depth);
    at = deeper ? deeper->siblingLink.prev : head->prev;
  } else {
    while (at != head && at->owner->depth > node->depth) at = at->prev, ++walked;
  }
  Cell* cell = &node->siblingLink;
  cell->prev = at;
  cell->next = at->next;
  at->next->prev = cell;
  at->next = cell;
  node->parent = parent;
  node->NoteLinkedInParent();
  parent->GroupChildrenAfterWalk(walked);
}

void KrNodeTree::RegisterKeys(KrImNode* node) {
  if (node->id >= 0) RegisterId(node->id, node);
  if (node->name.length > 0) RegisterName(node->name, node);
}

void KrNodeTree::Insert(KrImNode* parent, KrImNode* node) {
  if (!node) return;
  if (!parent) parent = defaultParent;
  // A node still linked elsewhere would corrupt both child lists.
  node->UnlinkFromParent();
  node->parent = parent;
  LinkByDepth(parent, node);
  SetMembership(node, parent->memberOf);
  node->MarkChanged();
  RegisterKeys(node);
  node->OnAttach();
}

bool KrNodeTree::MoveUnder(KrImNode* newParent, KrImNode* node) {
  if (!newParent || !node || newParent == node->parent) return false;
  for (KrImNode* n = newParent; n; n = n->parent)
    if (n == node) return false;  // the node would end up below itself
  node->UnlinkFromParent();
  node->parent = newParent;
  LinkByDepth(newParent, node);
  SetMembership(node, newParent->memberOf);
  RegisterKeys(node);
  stage->InvalidateRect(stage->ScreenBounds(), 0);
  // Its placement on the screen and whether it shows follow from the new
  // parent: left as they were, the node's area would be forgotten when it
  // moves or goes away later, leaving its pixels behind.
  node->MarkChanged();
  needsRecompute = 1;
  return true;
}

bool KrNodeTree::Destroy(KrImNode* node) {
  // The root and the default parent live as long as the tree.
  if (!node || node == root || node == defaultParent) return false;
  // Children before their parent, each child's subtree whole before the
  // next child's, without recursion.
  KrImNode* current = node;
  for (;;) {
    while (KrImNode* child = current->FirstChild()) current = child;
    KrImNode* above = current->parent;
    bool last = current == node;
    bool removed = DestroyLeaf(current);
    if (last) return removed;
    current = above;
  }
}

bool KrNodeTree::DestroyLeaf(KrImNode* node) {
  node->UnlinkFromParent();
  node->OnDetach();
  node->parent = 0;
  bool removed = true;
  if (node->id >= 0) removed = RemoveId(node->id);
  if (node->name.length > 0) removed = RemoveName(node->name);
  delete node;
  return removed;
}

KrImNode* KrNodeTree::NodeById(int id) const {
  KrImNode** found = idMap.Find((unsigned int)id);
  return found ? *found : 0;
}

KrImNode* KrNodeTree::NodeByName(const tvkString& name) const {
  KrImNode** found = nameMap.Find(name);
  return found ? *found : 0;
}

void KrNodeTree::RegisterId(int id, KrImNode* node) {
  idMap.Add((unsigned int)id, node);
}

bool KrNodeTree::RemoveId(int id) { return idMap.Remove((unsigned int)id); }

void KrNodeTree::RegisterName(const tvkString& name, KrImNode* node) {
  nameMap.Add(name, node);
}

bool KrNodeTree::RemoveName(const tvkString& name) {
  return nameMap.Remove(name);
}

bool KrNodeTree::Contains(const KrImNode* node) const { return node && node->memberOf == this; }

void KrNodeTree::SetMembership(KrImNode* node, const KrNodeTree* tree) {
  // A subtree shares its top's membership: one already right needs no walk.
  if (!node || node->memberOf == tree) return;
  node->memberOf = tree;
  WalkBelow(node, [tree](KrImNode* below) {
    below->memberOf = tree;
    return true;
  });
}

void KrNodeTree::Recompute() {
  // Nothing changed since the last walk began: this walk would find every
  // node, bound and link as that one left them.
  if (walkedAtChange == KrImNode::TreeChanges()) {
    needsRecompute = 0;
    return;
  }
  // Changes the walk itself makes count too: the next call walks once more
  // and finds them done.
  walkedAtChange = KrImNode::TreeChanges();
  if (stage) stage->BeginDirtyBatch();
  for (int w = 0; w < stage->WindowCount(); ++w) {
    walkCounter = 1;
    RecomputeWalk(root, root->invalid[0] != 0, root->visible[0] != 0, root->IsVisibleWithParents(w, false), w);
  }
  if (stage) stage->EndDirtyBatch();
  needsRecompute = 0;
}

void KrNodeTree::RecomputeSubtree(KrImNode* node, bool parentInvalid,
                                  bool visible, int window) {
  // Its stamps differ from a full walk's, and the ancestors' tree bounds
  // wait for one.
  KrImNode::NoteTreeChange();
  RecomputeWalk(node, parentInvalid, visible, node->IsVisibleWithParents(window, false), window);
}

// Depth first, children in order, with a stack of its own: a chain of
// actors each the parent of the next is as deep as it is long. Whether a
// node shows follows from its parent's answer, so no node looks up its
// ancestors.
void KrNodeTree::RecomputeWalk(KrImNode* top, bool parentInvalid, bool visible,
                               bool topShown, int window) {
  struct Level {
    KrImNode* node;
    KrImNode* nextChild;
    bool invalid;
    bool shown;
  };
  auto enter = [&](KrImNode* node, bool invalidAbove, bool shown) {
    bool invalid = invalidAbove || node->invalid[0];
    if (invalid) {
      node->AddToRedraw(window, shown);  // the area it had
      if (visible) {
        node->CalcComposite(window);
        node->AddToRedraw(window, shown);  // the area it has now
      }
    }
    node->walkStamp = ++walkCounter;
    if (visible) node->treeBounds[0] = node->bounds[0];
    return Level{node, node->FirstChild(), invalid, shown};
  };
  ++KrImNode::markClearingWalks;
  std::vector<Level> levels;
  levels.push_back(enter(top, parentInvalid, topShown));
  while (!levels.empty()) {
    Level& level = levels.back();
    if (KrImNode* child = level.nextChild) {
      level.nextChild = child->NextSibling();
      Level below = enter(child, level.invalid, level.shown && child->visible[0] != 0);
      levels.push_back(below);
      continue;
    }
    KrImNode* done = level.node;
    done->invalid[0] = 0;
    levels.pop_back();
    if (visible && !levels.empty()) GrowBy(&levels.back().node->treeBounds[0], done->treeBounds[0]);
  }
}

void KrNodeTree::UpdateNodeBounds(KrImNode* node) {
  node->CalcComposite(0);
  node->treeBounds[0] = node->bounds[0];
  for (KrImNode* c = node->FirstChild(); c; c = c->NextSibling())
    GrowBy(&node->treeBounds[0], c->treeBounds[0]);
}

void KrNodeTree::PaintSubtree(const KrBounds& clip, KrImNode* node,
                              KrDrawTarget* target, int window) {
  // Children are visible with their ancestors exactly when this node is and
  // they are themselves: one walk up the chain serves them all.
  if (!node->IsVisibleWithParents(window, false)) return;
  PaintOwnImage(clip, node, target, window);
  WalkBelow(node, [&](KrImNode* c) {
    const KrBounds& tb = c->treeBounds[0];
    if (c->visible[0] == 0 || !tb.IsValid() || !tb.Intersects(clip)) return false;
    PaintOwnImage(clip, c, target, window);
    return true;
  });
}

void KrNodeTree::PaintOwnImage(const KrBounds& clip, KrImNode* node, KrDrawTarget* target, int window) {
  const KrBounds& own = node->bounds[0];
  if (own.IsValid() && own.Intersects(clip))
    if (KrImage* image = node->AsImage()) image->Draw(target, clip, window);
}

void KrNodeTree::HitTestPoint(int x, int y, int flags,
                              GlGrowArray<KrImage*>* results, int* window) {
  results->Clear();
  *window = stage->WindowAt(x, y);
  if (*window < 0) return;
  // Nodes placed directly under the root are not hit-tested.
  HitTestPointWalk(defaultParent, x, y, flags, results, *window);
}

// Front-most first: a node's children from the last to the first, each
// subtree before the node itself; with a stack of its own, since a chain of
// actors is as deep as it is long.
bool KrNodeTree::HitTestPointWalk(KrImNode* top, int x, int y, int flags,
                                  GlGrowArray<KrImage*>* results, int window) {
  struct Level {
    KrImNode* node;
    KrImNode* nextChild;
  };
  if (!top->treeBounds[0].ContainsPoint(x, y)) return false;
  std::vector<Level> levels;
  levels.push_back(Level{top, top->LastChild()});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (KrImNode* child = level.nextChild) {
      level.nextChild = child->PrevSibling();
      if (child->treeBounds[0].ContainsPoint(x, y)) levels.push_back(Level{child, child->LastChild()});
      continue;
    }
    KrImNode* node = level.node;
    levels.pop_back();
    if (node->AsImage() && node->HitTest(x, y, flags, results, window) && (flags & kCollectAll) == 0)
      return true;
  }
  return false;
}

void KrNodeTree::HitTestRect(KrImNode* under, const KrBounds& rect, int flags,
                             GlGrowArray<KrImage*>* results, int* window) {
  results->Clear();
  *window = -1;
  for (int w = 0; w < stage->WindowCount(); ++w) {
    if (stage->WindowBounds(w).Intersects(rect)) {
      *window = w;
      break;
    }
  }
  if (*window < 0) return;
  if (!under) {
    HitTestRectWalk(defaultParent, rect, flags, results);
    return;
  }
  for (KrImNode* c = under->LastChild(); c; c = c->PrevSibling())
    if (HitTestRectWalk(c, rect, flags, results)) return;
}

bool KrNodeTree::HitTestRectWalk(KrImNode* node, const KrBounds& rect,
                                 int flags, GlGrowArray<KrImage*>* results) {
  if (!node->treeBounds[0].Intersects(rect)) return false;
  for (KrImNode* c = node->LastChild(); c; c = c->PrevSibling())
    if (HitTestRectWalk(c, rect, flags, results)) return true;
  results->PushBack(node->AsImage());
  return (flags & kCollectAll) == 0;
}

bool KrNodeTree::FindCollidingImages(KrImNode* node,
                                     GlGrowArray<KrImage*>* results,
                                     int window) {
  results->Clear();
  KrImage* image = node ? node->AsImage() : 0;
  if (!image) return false;
  return CollideWalk(defaultParent, node, image, results, window);
}

// Each child of under tested, then its own children where its tree bounds
// meet the node's, before the next child; with a stack of its own.
bool KrNodeTree::CollideWalk(KrImNode* under, KrImNode* node, KrImage* image,
                             GlGrowArray<KrImage*>* results, int window) {
  bool hit = false;
  WalkBelow(under, [&](KrImNode* c) {
    KrImage* other = c->AsImage();
    if (c != node && other && image->CollisionCount(other, window) != 0) {
      hit = true;
      results->PushBack(other);
    }
    return c->treeBounds[0].Intersects(node->bounds[0]);
  });
  return hit;
}

int KrNodeTree::CollideWithChildren(KrImNode* node, KrImNode* parent,
                                    GlGrowArray<KrImage*>* results,
                                    int window) {
  results->Clear();
  KrImage* image = node ? node->AsImage() : 0;
  if (!image || !parent) return 0;
  if (!parent->treeBounds[0].Intersects(node->bounds[0])) return 0;
  int sum = 0;
  for (KrImNode* c = parent->FirstChild(); c; c = c->NextSibling()) {
    KrImage* other = c->AsImage();
    if (c == node || !other) continue;
    int n = image->CollisionCount(other, window);
    if (n > 0) {
      results->PushBack(other);
      sum += n;
    }
  }
  return sum;
}

bool KrNodeTree::CollideWithSiblings(KrImNode* node,
                                     GlGrowArray<KrImage*>* results,
                                     int window) {
  if (!node || !node->parent || !node->AsImage()) {
    if (results) results->Clear();
    return false;
  }
  return CollideWithChildren(node, node->parent, results, window) > 0;
}
