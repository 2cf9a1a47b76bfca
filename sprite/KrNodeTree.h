// KrNodeTree: every node of the engine in one tree kept in depth order, the
// id and name maps, and the walks the engine needs: the recompute walk that
// turns changed nodes into dirty rectangles, the paint walk into one dirty
// rectangle, hit tests by point and by rectangle, and the collision walks.
#ifndef TVK_SPRITE_KRNODETREE_H
#define TVK_SPRITE_KRNODETREE_H

#include <stdint.h>

#include "foundation/GlGrowArray.h"
#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"
#include "sprite/KrBounds.h"

class KrDrawTarget;
class KrImage;
class KrImNode;
class KrStage;

class KrNodeTree {
 public:
  // Hit-test flag: collect every hit instead of stopping at the first one.
  enum { kCollectAll = 4 };

  // Registers itself as the stage's tree and builds the root and the
  // default parent.
  explicit KrNodeTree(KrStage* stage);
  // Deletes every node, children before their parent.
  ~KrNodeTree();

  KrNodeTree(const KrNodeTree&) = delete;
  KrNodeTree& operator=(const KrNodeTree&) = delete;

  // Links node under parent (null: the default parent) after every child of
  // equal or smaller depth.
  void Insert(KrImNode* parent, KrImNode* node);
  // Moves node under newParent; false when that would change nothing or make
  // a cycle.
  bool MoveUnder(KrImNode* newParent, KrImNode* node);
  // Takes node and its subtree out of the tree and deletes them.
  bool Destroy(KrImNode* node);

  KrImNode* NodeById(int id) const;
  KrImNode* NodeByName(const tvkString& name) const;
  void RegisterId(int id, KrImNode* node);
  bool RemoveId(int id);
  void RegisterName(const tvkString& name, KrImNode* node);
  bool RemoveName(const tvkString& name);

  // Whether node is the root or lies below it.
  bool Contains(const KrImNode* node) const;
  // Records that node and its subtree now lie in tree (null: in none).
  static void SetMembership(KrImNode* node, const KrNodeTree* tree);

  // Recomputes every changed node and queues its old and new areas.
  void Recompute();
  void RecomputeSubtree(KrImNode* node, bool parentInvalid, bool visible,
                        int window);
  // Composite and tree bounds of one node from its children's current ones.
  void UpdateNodeBounds(KrImNode* node);

  // Paints node's subtree clipped to clip.
  void PaintSubtree(const KrBounds& clip, KrImNode* node, KrDrawTarget* target,
                    int window);

  // Images at a screen point, front-most first.
  void HitTestPoint(int x, int y, int flags, GlGrowArray<KrImage*>* results,
                    int* window);
  // Nodes whose tree bounds meet rect (null entries for nodes that are not
  // images).
  void HitTestRect(KrImNode* under, const KrBounds& rect, int flags,
                   GlGrowArray<KrImage*>* results, int* window);

  bool FindCollidingImages(KrImNode* node, GlGrowArray<KrImage*>* results,
                           int window);
  int CollideWithChildren(KrImNode* node, KrImNode* parent,
                          GlGrowArray<KrImage*>* results, int window);
  bool CollideWithSiblings(KrImNode* node, GlGrowArray<KrImage*>* results,
                           int window);

  KrImNode* Root() const { return root; }
  KrImNode* DefaultParent() const { return defaultParent; }
  KrStage* Stage() const { return stage; }
  bool NeedsRecompute() const { return needsRecompute != 0; }
  // The nodes the last full recompute walked (the tree's size then).
  int NodesWalked() const { return walkCounter > 1 ? walkCounter - 1 : 0; }
  void SetNeedsRecompute() { needsRecompute = 1; }

 private:
  void LinkByDepth(KrImNode* parent, KrImNode* node);
  void RegisterKeys(KrImNode* node);
  void DeleteSubtree(KrImNode* node);
  // Takes a node without children out and deletes it; false when one of its
  // keys was not registered.
  bool DestroyLeaf(KrImNode* node);
  bool HitTestPointWalk(KrImNode* node, int x, int y, int flags,
                        GlGrowArray<KrImage*>* results, int window);
  bool HitTestRectWalk(KrImNode* node, const KrBounds& rect, int flags,
                       GlGrowArray<KrImage*>* results);
  void RecomputeWalk(KrImNode* top, bool parentInvalid, bool visible, bool topShown, int window);
  // Draws the node's own image when it meets clip (the caller knows that the
  // node shows).
  void PaintOwnImage(const KrBounds& clip, KrImNode* node, KrDrawTarget* target, int window);
  bool CollideWalk(KrImNode* under, KrImNode* node, KrImage* image,
                   GlGrowArray<KrImage*>* results, int window);

  KrImNode* root;
  KrImNode* defaultParent;
  KrStage* stage;
  GlMap<unsigned int, KrImNode*, GlNumberHash<unsigned int> > idMap;
  GlMap<tvkString, KrImNode*, GlStringHash> nameMap;
  int walkCounter;
  uint8_t needsRecompute;
  // The change count when the last full walk began (see KrImNode).
  uint64_t walkedAtChange;
};

#endif
