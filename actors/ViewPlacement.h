// ViewPlacement: keeps the view's placement current for the view test that
// every actor runs each frame. When the view's node or one of its ancestors
// is marked changed, the view is placed anew from the root, and its subtree
// with it. The marks stay set until the frame's recompute walk, so without
// more they would have the view placed anew for every actor: with the view
// inside a chain of actors that move or animate, a frame would cost the
// square of the chain. A view placed since the last change that can move it
// (KrImNode::PlacementChanges) and unmarked since is current: it is placed
// anew once per change instead.
#ifndef TVK_ACTORS_VIEWPLACEMENT_H
#define TVK_ACTORS_VIEWPLACEMENT_H

#include <cstdint>

class KrImNode;

class ViewPlacement {
 public:
  // Places the view anew when it may be out of date; true when it did
  // (false: its placement is current, or nothing above it is marked).
  // Main thread only.
  static bool Refresh(KrImNode* view);

 private:
  static const KrImNode* placedView;
  static uint64_t placedAtChange;
};

#endif
