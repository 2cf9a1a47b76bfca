// KrDepthGroups: for a node with many children, the first and the last
// child of each depth, so that a child joining its siblings (or moving after
// its depth changed) finds its place in the depth order without walking past
// every sibling on the way: a parent whose children arrive in no particular
// depth order would otherwise cost a walk over its children for each one.
//
// The children stay in their ring in depth order (equal depths in the order
// the rules of KrNodeTree::Insert and KrImNode::SetDepth give); the groups
// only say where each depth begins and ends. The parent's ring must be kept
// sorted, and every link and unlink of a child reported here.
#ifndef TVK_SPRITE_KRDEPTHGROUPS_H
#define TVK_SPRITE_KRDEPTHGROUPS_H

#include <map>

class KrImNode;

class KrDepthGroups {
 public:
  // The groups of parent's children as they stand.
  explicit KrDepthGroups(const KrImNode* parent);

  // A child about to leave its place, filed under depth (its depth when it
  // took that place); its siblings are still its neighbours.
  void Remove(const KrImNode* child, int depth);
  // A child just linked at its place in the depth order.
  void Add(KrImNode* child);

  // The first child deeper than depth, or null (the place after every
  // child of that depth or less).
  KrImNode* FirstDeeperThan(int depth) const;
  // The first child of that depth or deeper, or null.
  KrImNode* FirstAtLeast(int depth) const;

 private:
  struct Group {
    KrImNode* first;
    KrImNode* last;
  };
  std::map<int, Group> groups_;
};

#endif
