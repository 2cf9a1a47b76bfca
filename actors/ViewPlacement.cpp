/*
 * Refreshes the view node's placement from the root only when it may be stale. Two statics
 * remember the view last placed and the placement-change count at that moment, so repeated calls
 * between changes return false at once.
 */
#include "actors/ViewPlacement.h"

#include "actors/ActorServices.h"
#include "sprite/KrImNode.h"
#include "sprite/KrNodeTree.h"

const KrImNode* ViewPlacement::placedView = nullptr;
uint64_t ViewPlacement::placedAtChange = 0;

bool ViewPlacement::Refresh(KrImNode* view) {
  // A node made at a freed view's address starts marked changed itself.
  bool current = view == placedView && KrImNode::PlacementChanges() == placedAtChange && !view->IsInvalid(0, false);
  if (current || !view->IsInvalid(0, true)) return false;
  view->CalcCompositeFromRoot(0);
  if (KrNodeTree* tree = ActorServices::Tree())
    tree->RecomputeSubtree(view, false, view->IsVisibleWithParents(0, false), 0);
  // Recording the view and the change count makes later calls return false at once until a
  // placement change or a new mark.
  placedView = view;
  placedAtChange = KrImNode::PlacementChanges();
  return true;
}
