/*
 * Keeps, for one parent, the first and last child of each depth in a map sorted by depth, updated
 * as each child is linked or unlinked. Depth lookups then take a map search instead of a walk over
 * the siblings.
 */
#include "sprite/KrDepthGroups.h"

#include "sprite/KrImNode.h"

KrDepthGroups::KrDepthGroups(const KrImNode* parent) {
  for (KrImNode* child = parent->FirstChild(); child; child = child->NextSibling()) Add(child);
}

// Only a group's ends matter. When an end leaves, the neighbour on the inner side takes its role.
// A child between the ends changes nothing. A group whose only child leaves is erased.
void KrDepthGroups::Remove(const KrImNode* child, int depth) {
  auto found = groups_.find(depth);
  if (found == groups_.end()) return;
  Group& group = found->second;
  if (group.first == child && group.last == child) {
    groups_.erase(found);
  } else if (group.first == child) {
    group.first = child->NextSibling();
  } else if (group.last == child) {
    group.last = child->PrevSibling();
  }
}

void KrDepthGroups::Add(KrImNode* child) {
  auto found = groups_.find(child->Depth());
  if (found == groups_.end()) {
    groups_.emplace(child->Depth(), Group{child, child});
    return;
  }
  // The ring is sorted: a child of a depth that has a group stands next to
  // one of its ends.
  Group& group = found->second;
  // The ring is sorted, so a child linked just before the group's first becomes the new first, and
  // one linked just after its last becomes the new last.
  if (child->NextSibling() == group.first) group.first = child;
  if (child->PrevSibling() == group.last) group.last = child;
}

KrImNode* KrDepthGroups::FirstDeeperThan(int depth) const {
  // upper_bound skips the group of depth itself, so the result is the first child of the next
  // depth that is present.
  auto found = groups_.upper_bound(depth);
  return found == groups_.end() ? nullptr : found->second.first;
}

KrImNode* KrDepthGroups::FirstAtLeast(int depth) const {
  auto found = groups_.lower_bound(depth);
  return found == groups_.end() ? nullptr : found->second.first;
}
