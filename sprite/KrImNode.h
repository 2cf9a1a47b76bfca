// KrImNode: the base of everything placed in the image tree. A node has a
// position and scale relative to its parent, a colour transform, a depth
// that orders it among its siblings, visibility, a name and an id; the tree
// computes from these its composite (on-screen) placement and transform, its
// screen bounds and the bounds of its whole subtree.
//
// Setters never act at once: they store the new value and mark the node
// invalid, and the tree's next recompute walk queues the old and the new
// screen areas for repainting. A plain node draws nothing and serves to
// group others.
#ifndef TVK_SPRITE_KRIMNODE_H
#define TVK_SPRITE_KRIMNODE_H

#include <stdint.h>

#include "foundation/FixedPoint.h"
#include "foundation/GlGrowArray.h"
#include "foundation/GlInsideNode.h"
#include "foundation/tvkString.h"
#include "sprite/KrBounds.h"
#include "sprite/KrPlacement.h"
#include "sprite/KrTint.h"

class KrImage;
class KrSprite;
class KrCanvas;
class KrTextBox;
class KrBox;
class KrWidget;
class KrNodeTree;
class KrDepthGroups;

class KrImNode {
 public:
  // The engine keeps one window; window arguments are accepted and window 0
  // is used.
  enum { kMaxWindows = 1 };

  KrImNode();
  // The node must already be out of the tree (KrNodeTree::Destroy takes it
  // out first).
  virtual ~KrImNode();

  KrImNode(const KrImNode&) = delete;
  KrImNode& operator=(const KrImNode&) = delete;

  virtual void SetTint(const KrTint& tint, int window = 0);

  // Type queries: each subclass answers for its own kind.
  virtual KrImage* AsImage() { return 0; }
  virtual KrSprite* AsSprite() { return 0; }
  virtual KrCanvas* AsCanvas() { return 0; }
  virtual KrTextBox* AsTextBox() { return 0; }
  virtual KrBox* AsBox() { return 0; }
  virtual KrWidget* AsWidget() { return 0; }

  // Whether the screen point hits the node; a hit image appends itself to
  // results. Plain nodes are never hit.
  virtual bool HitTest(int x, int y, int flags, GlGrowArray<KrImage*>* results,
                       int window);
  virtual void SetVisible(int visible, int window = 0);
  // A new node of the same kind; a plain node comes back with default values.
  virtual KrImNode* Clone();
  // Queues the area the node covers for repainting (images only); shown
  // tells whether the node and every ancestor are visible, which the
  // caller's walk down the tree knows.
  virtual void AddToRedraw(int window, bool shown);
  // Composite placement and transform from the local ones and the parent's.
  virtual void CalcComposite(int window);
  // Called by the tree right after the node was inserted.
  virtual void OnAttach();
  // Called by the tree right before the node is taken out.
  virtual void OnDetach();

  void SetPosition(FixedPoint x, FixedPoint y, int window = 0);
  void SetScale(FixedPoint xScale, FixedPoint yScale, int window = 0);
  void SetPlacement(const KrPlacement& placement);
  void SetDepth(int depth);
  void SetQuality(int quality, int window = 0);
  // The next recompute walk recomputes the node and its subtree.
  void MarkChanged(int window = 0) {
    invalid[0] = 1;
    ++placementChanges;
    NoteTreeChange();
  }
  // The same for a change of what the node itself shows (a frame, an
  // animation, pixels), which leaves its descendants where they were.
  void MarkContentChanged() {
    invalid[0] = 1;
    NoteTreeChange();
  }
  void SetHitTestable(bool on) { hitTestable = on ? 1 : 0; }
  void SetUserData(void* data) { userData = data; }

  bool IsInvalid(int window, bool withAncestors) const;
  bool IsVisibleWithParents(int window, bool exact) const;

  void Rename(const tvkString& newName);
  void ChangeId(int newId);

  // Composite values of this node made current from the root down, without
  // a walk of the tree.
  void CalcCompositeFromRoot(int window);

  // Local pixel to screen, and screen point to local (FixedPoint) units.
  void LocalToScreen(int x, int y, FixedPoint out[2], int window) const;
  void ScreenToLocal(int x, int y, FixedPoint out[2], int window) const;
  void ScreenToLocalFixed(FixedPoint x, FixedPoint y, FixedPoint out[2],
                          int window) const;

  int X(int window = 0) const;
  int Y(int window = 0) const;
  FixedPoint XScale(int window = 0) const { return local.xScale; }
  FixedPoint YScale(int window = 0) const { return local.yScale; }

  KrImNode* Parent() const { return parent; }
  int Depth() const { return depth; }
  const tvkString& Name() const { return name; }
  int Id() const { return id; }
  void* UserData() const { return userData; }
  const KrBounds& Bounds(int window = 0) const { return bounds[0]; }
  const KrBounds& TreeBounds(int window = 0) const { return treeBounds[0]; }
  const KrPlacement& LocalPlacement() const { return local; }
  const KrPlacement& CompositePlacement(int window = 0) const {
    return composite[0];
  }
  const KrTint& LocalTint() const { return localTint; }
  const KrTint& CompositeTint(int window = 0) const {
    return compositeTint[0];
  }
  int Quality() const { return quality; }
  int CompositeQuality(int window = 0) const { return compositeQuality[0]; }
  bool IsHitTestable() const { return hitTestable != 0; }
  bool IsTextBoxMarker() const { return textBoxMarker != 0; }
  int Visible(int window = 0) const { return visible[0]; }
  int WalkStamp() const { return walkStamp; }

  // The children, in ascending depth (the order they are drawn in).
  GlInsideNode<KrImNode*>& ChildList() { return childList; }
  const GlInsideNode<KrImNode*>& ChildList() const { return childList; }
  // Null past either end: the list head has no owner. Inline, since every
  // walk of the tree steps through them.
  KrImNode* FirstChild() const { return childList.next->owner; }
  KrImNode* LastChild() const { return childList.prev->owner; }
  KrImNode* NextSibling() const {
    return parent ? siblingLink.next->owner : 0;
  }
  KrImNode* PrevSibling() const {
    return parent ? siblingLink.prev->owner : 0;
  }

  // Composes a child placement under a parent's composite placement.
  // Counts every change a recompute walk of any tree would see: a node
  // marked changed, an image's bounds that moved outside a walk, a node
  // linked or taken out. A tree whose last walk began at the current count
  // has nothing to recompute (main thread only).
  static void NoteTreeChange() { ++treeChanges; }
  static uint64_t TreeChanges() { return treeChanges; }
  // Counts every change that may move or recolour a node's descendants (a
  // node marked changed other than for its content, a node taken out of its
  // parent): composites computed since the count last moved are current
  // (main thread only).
  static uint64_t PlacementChanges() { return placementChanges; }
  // Counts the recompute walks, each of which clears the change marks of
  // the nodes it passes: a node marked changed since the count last moved
  // is marked still (main thread only).
  static uint64_t MarkClearingWalks() { return markClearingWalks; }
  // Counts the changes of any node's bounds: sets of bounds read since the
  // count last moved are current, whatever else changed (a tint, a frame of
  // the same size, a recompute that moved nothing) (main thread only).
  static uint64_t BoundsChanges() { return boundsChanges; }

  static void ComposePlacement(const KrPlacement& parentComposite,
                               KrPlacement* child);

 private:
  static uint64_t treeChanges;
  static uint64_t placementChanges;
  static uint64_t markClearingWalks;
  static uint64_t boundsChanges;

 protected:
  // Bounds an image computed; a change outside a walk leaves the tree
  // bounds above it for the next walk to make current.
  void StoreBounds(const KrBounds& now) {
    if (now == bounds[0]) return;
    bounds[0] = now;
    ++boundsChanges;
    NoteTreeChange();
  }
  friend class KrNodeTree;

  // Moves the node within its parent's child list after its depth changed
  // from oldDepth.
  void ResortInParent(int oldDepth);
  // Takes the node out of its parent's child list (when it is in one).
  void UnlinkFromParent();
  // Files the node, just linked into its parent's child list, with the
  // parent's depth groups.
  void NoteLinkedInParent();
  // Gives the node depth groups once placing a child walked past many of
  // its children.
  void GroupChildrenAfterWalk(int childrenWalked);

  GlInsideNode<KrImNode*> siblingLink;
  GlInsideNode<KrImNode*> childList;
  KrBounds bounds[kMaxWindows];
  void* userData;
  uint8_t hitTestable;
  uint8_t textBoxMarker;
  int visible[kMaxWindows];
  int depth;
  int walkStamp;
  KrPlacement local;
  KrPlacement composite[kMaxWindows];
  KrTint localTint;
  KrTint compositeTint[kMaxWindows];
  int quality;
  int compositeQuality[kMaxWindows];
  KrBounds treeBounds[kMaxWindows];
  KrImNode* parent;
  // The tree whose root the parent chain reaches (null: none), kept by the
  // tree as nodes join, move and lose their parent, so that asking whether
  // a node is in the tree does not walk its ancestors.
  const KrNodeTree* memberOf;
  KrDepthGroups* depthGroups;  // null until the node has many children
  uint8_t invalid[kMaxWindows];
  tvkString name;
  int id;
};

#endif
