// KrNodeTree: depth order, the maps, MoveUnder, Destroy, the recompute walk,
// hit tests and the collision walks.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "sprite/KrImNode.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "tests/sprite/SceneTestNodes.h"
#include "tests/sprite/StageTestFixture.h"

namespace {

// Distinct colours let a pixel check tell which block painted it.
const KrColor kRed = KrColor::Make(255, 0, 0);
const KrColor kGreen = KrColor::Make(0, 255, 0);
const KrColor kBlue = KrColor::Make(0, 0, 255);

class KrNodeTreeTest : public StageTestFixture {
 protected:
  // Stage of 100 x 80 pixels.
  KrNodeTreeTest() : StageTestFixture(100, 80) {}

  // Depth is set before the insert so the block is placed by it on arrival; nothing is recomputed,
  // which the tests do with Recompute or Draw.
  TestBlock* AddBlock(KrImNode* parent, int x, int y, int w, int h,
                      int depth = 0, KrColor c = kRed) {
    TestBlock* b = new TestBlock(w, h, c, c);
    b->SetPosition(FixedPoint(x), FixedPoint(y));
    b->SetDepth(depth);
    tree->Insert(parent, b);
    return b;
  }

  KrImNode* AddGroup(KrImNode* parent, int depth = 0) {
    KrImNode* n = new KrImNode();
    n->SetDepth(depth);
    tree->Insert(parent, n);
    return n;
  }

  // Copies the hits out so EXPECT_EQ can compare them with a vector literal.
  static std::vector<KrImage*> AsVector(const GlGrowArray<KrImage*>& a) {
    return std::vector<KrImage*>(a.Items(), a.Items() + a.Count());
  }
};

// The default parent is a child of the root, and the stage owns this same tree.
TEST_F(KrNodeTreeTest, NewTreeHasRootAndDefaultParent) {
  ASSERT_TRUE(tree->Root());
  ASSERT_TRUE(tree->DefaultParent());
  EXPECT_EQ(tree->Root(), tree->DefaultParent()->Parent());
  EXPECT_EQ(tree, stage->Tree());
  EXPECT_TRUE(tree->Contains(tree->DefaultParent()));
}

// Whether a node is in the tree follows its parent chain to the root: a
// brute-force walk up the parents is the oracle after every change.
TEST_F(KrNodeTreeTest, ContainsFollowsEveryChangeOfTheParentChain) {
  // Oracle: a node is in the tree exactly when walking its parents reaches the root.
  auto reachesRoot = [this](const KrImNode* node) {
    for (const KrImNode* n = node; n; n = n->Parent())
      if (n == tree->Root()) return true;
    return false;
  };
  KrImNode* top = AddGroup(0);
  KrImNode* middle = AddGroup(top);
  KrImNode* leaf = AddGroup(middle);
  KrImNode* loose = new KrImNode();          // never inserted
  KrImNode* looseChild = new KrImNode();
  tree->Insert(loose, looseChild);           // under a node outside the tree
  std::vector<KrImNode*> nodes = {top, middle, leaf, loose, looseChild};
  auto check = [&](const char* step) {
    for (size_t i = 0; i < nodes.size(); ++i)
      EXPECT_EQ(tree->Contains(nodes[i]), reachesRoot(nodes[i])) << step << ": node " << i;
  };
  check("built");
  EXPECT_FALSE(tree->Contains(looseChild));
  // MoveUnder takes the new parent first; loose moves under leaf and carries looseChild with it.
  tree->MoveUnder(leaf, loose);              // the loose pair joins below the leaf
  check("loose pair moved in");
  EXPECT_TRUE(tree->Contains(looseChild));
  delete top;                                // its child loses its parent, not its own children
  nodes.erase(nodes.begin());
  check("top deleted");
  EXPECT_FALSE(tree->Contains(looseChild));
  tree->Insert(0, middle);                   // the orphaned subtree comes back whole
  check("reinserted");
  EXPECT_TRUE(tree->Contains(looseChild));
  tree->Destroy(middle);
  // Destroy of middle takes leaf, loose and looseChild with it.
  EXPECT_FALSE(tree->Contains(nullptr));
}

// Many children arriving and changing depth in no particular order keep the
// order the placing rules give, which a plain list model states: a child
// joins after every sibling of its depth or less; a child whose depth grows
// past its next sibling goes before the siblings of its new depth, one whose
// depth falls below its previous sibling after them; otherwise it stays.
TEST_F(KrNodeTreeTest, ManyChildrenKeepTheOrderOfThePlacingRules) {
  KrImNode* g = AddGroup(0);
  std::vector<std::pair<KrImNode*, int>> model;
  // Walks back over entries of greater depth, so the node lands after every entry of its depth or
  // less: depths [1, 5, 9] plus 5 gives [1, 5, 5new, 9].
  auto modelInsert = [&model](KrImNode* node, int depth) {
    size_t at = model.size();
    while (at > 0 && model[at - 1].second > depth) --at;
    model.insert(model.begin() + at, {node, depth});
  };
  // Raised above its next sibling, the entry walks forward past smaller depths: [1, 5, 5, 9] with
  // 1 set to 7 gives [5, 5, 7, 9]. Lowered below its previous sibling, it walks back past greater
  // depths. Otherwise the new depth is stored in place.
  auto modelSetDepth = [&model](KrImNode* node, int depth) {
    size_t i = 0;
    while (model[i].first != node) ++i;
    if (model[i].second == depth) return;
    model[i].second = depth;
    std::pair<KrImNode*, int> entry = model[i];
    if (i + 1 < model.size() && depth > model[i + 1].second) {
      model.erase(model.begin() + i);
      size_t at = i;
      while (at < model.size() && model[at].second < depth) ++at;
      model.insert(model.begin() + at, entry);
    } else if (i > 0 && depth < model[i - 1].second) {
      model.erase(model.begin() + i);
      size_t at = i;
      while (at > 0 && model[at - 1].second > depth) --at;
      model.insert(model.begin() + at, entry);
    }
  };
  auto modelOrder = [&model]() {
    std::vector<KrImNode*> order;
    for (const auto& entry : model) order.push_back(entry.first);
    return order;
  };
  // A fixed seed makes the sequence repeatable; depths 0 to 40 over 600 nodes give many equal
  // depths, which exercises the tie rules.
  std::mt19937 random(44);
  std::uniform_int_distribution<int> depths(0, 40);
  std::vector<KrImNode*> nodes;
  for (int i = 0; i < 600; ++i) {
    int depth = depths(random);
    nodes.push_back(AddGroup(g, depth));
    modelInsert(nodes.back(), depth);
  }
  ASSERT_EQ(modelOrder(), Children(g));
  std::uniform_int_distribution<size_t> pick(0, nodes.size() - 1);
  for (int i = 0; i < 2000; ++i) {
    KrImNode* node = nodes[pick(random)];
    int depth = depths(random);
    node->SetDepth(depth);
    modelSetDepth(node, depth);
    // A check every 100 changes stops close to the change that broke the order.
    if (i % 100 == 0) ASSERT_EQ(modelOrder(), Children(g)) << "after change " << i;
  }
  EXPECT_EQ(modelOrder(), Children(g));
  // Children leaving and joining again keep the groups right.
  for (size_t i = 0; i < nodes.size(); i += 3) {
    KrImNode* node = nodes[i];
    int depth = node->Depth();
    tree->MoveUnder(tree->DefaultParent(), node);
    model.erase(std::find_if(model.begin(), model.end(), [node](const std::pair<KrImNode*, int>& e) { return e.first == node; }));
    tree->MoveUnder(g, node);
    modelInsert(node, depth);
  }
  EXPECT_EQ(modelOrder(), Children(g));
}

// Insertion order d5a, d3, d5b, d1 yields depth order with d5a before d5b. Pixel (20, 20) lies in
// both depth-5 blocks (10 to 29 and 15 to 34), pixel (12, 12) only in the red one.
TEST_F(KrNodeTreeTest, EqualDepthsKeepInsertionOrderAndLaterIsInFront) {
  KrImNode* g = AddGroup(0);
  TestBlock* d5a = AddBlock(g, 10, 10, 20, 20, 5, kRed);
  TestBlock* d3 = AddBlock(g, 0, 0, 5, 5, 3, kBlue);
  TestBlock* d5b = AddBlock(g, 15, 15, 20, 20, 5, kGreen);
  TestBlock* d1 = AddBlock(g, 0, 50, 5, 5, 1, kBlue);
  EXPECT_EQ((std::vector<KrImNode*>{d1, d3, d5a, d5b}), Children(g));

  stage->Draw();
  // The overlap of the two depth-5 blocks shows the second one.
  EXPECT_EQ(Mapped(surface, kGreen), Rgb(surface, 20, 20));
  EXPECT_EQ(Mapped(surface, kRed), Rgb(surface, 12, 12));
}

// A null parent means the default parent, not the root.
TEST_F(KrNodeTreeTest, NullParentMeansDefaultParent) {
  KrImNode* n = AddGroup(0);
  EXPECT_EQ(tree->DefaultParent(), n->Parent());
  EXPECT_NE(tree->Root(), n->Parent());
}

// Each refused call leaves the links as built: the node under itself or a descendant, under its
// current parent, or a null argument.
TEST_F(KrNodeTreeTest, MoveUnderRefusesCyclesAndNoOps) {
  KrImNode* a = AddGroup(0);
  KrImNode* b = AddGroup(a);
  KrImNode* c = AddGroup(b);
  EXPECT_FALSE(tree->MoveUnder(c, a));  // a below its own grandchild
  EXPECT_FALSE(tree->MoveUnder(b, a));
  EXPECT_FALSE(tree->MoveUnder(a, a));
  EXPECT_FALSE(tree->MoveUnder(a, b));  // already its parent
  EXPECT_FALSE(tree->MoveUnder(0, b));
  EXPECT_FALSE(tree->MoveUnder(a, 0));
  EXPECT_EQ(tree->DefaultParent(), a->Parent());
  EXPECT_EQ(a, b->Parent());
  EXPECT_EQ(b, c->Parent());
  EXPECT_EQ((std::vector<KrImNode*>{b}), Children(a));
  EXPECT_EQ((std::vector<KrImNode*>{c}), Children(b));
}

// After a Draw empties the redraw list, the move relinks mover by depth 5 between depths 1 and 9,
// keeps its id entry and queues one rectangle covering the whole screen.
TEST_F(KrNodeTreeTest, MoveUnderRelinksByDepthAndQueuesTheScreen) {
  KrImNode* a = AddGroup(0);
  KrImNode* low = AddGroup(a, 1);
  KrImNode* high = AddGroup(a, 9);
  KrImNode* mover = AddGroup(0, 5);
  mover->ChangeId(77);
  stage->Draw();
  ASSERT_EQ(0, stage->RedrawList(0).Count());

  ASSERT_TRUE(tree->MoveUnder(a, mover));
  EXPECT_EQ(a, mover->Parent());
  EXPECT_EQ((std::vector<KrImNode*>{low, mover, high}), Children(a));
  EXPECT_EQ(mover, tree->NodeById(77));
  ASSERT_EQ(1, stage->RedrawList(0).Count());
  EXPECT_EQ(stage->ScreenBounds(), stage->RedrawList(0).Rect(0));
}

// A block hidden by its parent, moved under a visible group elsewhere, is
// drawn where the new parent puts it; destroying that group afterwards
// leaves none of its pixels behind.
TEST_F(KrNodeTreeTest, MovedNodeTakesItsNewPlaceAndLeavesNoPixelsWhenDestroyed) {
  // The block at (5, 5) under a group at (40, 30) is drawn from (45, 35). The snapshot taken
  // before the move is the screen without the block, which the final destroy must restore.
  KrImNode* hidden = AddGroup(0);
  hidden->SetVisible(false);
  TestBlock* block = AddBlock(hidden, 5, 5, 6, 4, 0, kGreen);
  KrImNode* group = AddGroup(0);
  group->SetPosition(FixedPoint(40), FixedPoint(30));
  stage->Draw();
  const std::vector<uint32_t> empty = Snapshot(surface);

  ASSERT_TRUE(tree->MoveUnder(group, block));
  stage->Draw();
  EXPECT_EQ(Mapped(surface, kGreen), Rgb(surface, 45, 35));
  EXPECT_NE(Mapped(surface, kGreen), Rgb(surface, 5, 5));

  tree->Destroy(group);
  stage->Draw();
  EXPECT_EQ(empty, Snapshot(surface));
}

// Destroying a clears names and ids for a, b and c and empties the default parent; Destroy(0)
// returns false.
TEST_F(KrNodeTreeTest, DestroyRemovesTheWholeSubtreeFromBothMaps) {
  KrImNode* a = AddGroup(0);
  KrImNode* b = AddGroup(a);
  KrImNode* c = AddGroup(b);
  a->Rename(tvkString("a"));
  b->ChangeId(2);
  c->Rename(tvkString("c"));
  c->ChangeId(3);
  EXPECT_TRUE(tree->Destroy(a));
  EXPECT_EQ(nullptr, tree->NodeByName(tvkString("a")));
  EXPECT_EQ(nullptr, tree->NodeByName(tvkString("c")));
  EXPECT_EQ(nullptr, tree->NodeById(2));
  EXPECT_EQ(nullptr, tree->NodeById(3));
  EXPECT_TRUE(Children(tree->DefaultParent()).empty());
  EXPECT_FALSE(tree->Destroy(0));
}

// The later rename owns the name entry, yet destroying first removes it.
TEST_F(KrNodeTreeTest, SharedNameMapsToLastAndEitherDestroyRemovesIt) {
  KrImNode* first = AddGroup(0);
  first->Rename(tvkString("twin"));
  KrImNode* second = AddGroup(0);
  second->Rename(tvkString("twin"));
  EXPECT_EQ(second, tree->NodeByName(tvkString("twin")));
  EXPECT_TRUE(tree->Destroy(first));
  EXPECT_EQ(nullptr, tree->NodeByName(tvkString("twin")));
  // The survivor's own removal then finds no entry.
  EXPECT_FALSE(tree->Destroy(second));
}

// Both refusals leave the tree working: a new block still paints.
TEST_F(KrNodeTreeTest, RootAndDefaultParentCannotBeDestroyed) {
  EXPECT_FALSE(tree->Destroy(tree->Root()));
  EXPECT_FALSE(tree->Destroy(tree->DefaultParent()));
  AddBlock(0, 1, 1, 2, 2);
  stage->Draw();  // still a working tree
  EXPECT_EQ(Mapped(surface, kRed), Rgb(surface, 1, 1));
}

// The block's old area is repainted with the black background.
TEST_F(KrNodeTreeTest, DestroyQueuesTheAreaTheImageWasDrawnIn) {
  TestBlock* b = AddBlock(0, 10, 20, 4, 3);
  stage->Draw();
  ASSERT_EQ(Mapped(surface, kRed), Rgb(surface, 10, 20));
  tree->Destroy(b);
  stage->Draw();
  EXPECT_EQ(Mapped(surface, KrColor::Make(0, 0, 0)), Rgb(surface, 10, 20));
}

// Bounds are inclusive, so a 5 x 5 block at (10, 10) spans (10, 10) to (14, 14). Hiding queues
// that old area once and clears WasDrawn; showing queues only the new area.
TEST_F(KrNodeTreeTest, HiddenImageQueuesItsOldAreaOnceThenStops) {
  TestBlock* b = AddBlock(0, 10, 10, 5, 5);
  stage->Draw();
  b->SetVisible(0);
  tree->Recompute();
  const KrRedrawList& list = stage->RedrawList(0);
  ASSERT_EQ(1, list.Count());
  EXPECT_EQ(KrBounds(10, 10, 14, 14), list.Rect(0));
  EXPECT_FALSE(b->WasDrawn());
  stage->Draw();
  EXPECT_EQ(Mapped(surface, KrColor::Make(0, 0, 0)), Rgb(surface, 10, 10));
  // Changed again while hidden: nothing left to erase, nothing to show.
  b->SetPosition(FixedPoint(30), FixedPoint(30));
  tree->Recompute();
  EXPECT_EQ(0, stage->RedrawList(0).Count());
  b->SetVisible(1);
  tree->Recompute();
  ASSERT_EQ(1, stage->RedrawList(0).Count());
  EXPECT_EQ(KrBounds(30, 30, 34, 34), stage->RedrawList(0).Rect(0));
}

// The block keeps its own visibility; only the group's flag hides it and brings it back.
TEST_F(KrNodeTreeTest, HiddenParentHidesItsSubtreeWhenPainting) {
  KrImNode* g = AddGroup(0);
  AddBlock(g, 10, 10, 5, 5);
  stage->Draw();
  ASSERT_EQ(Mapped(surface, kRed), Rgb(surface, 12, 12));
  g->SetVisible(0);
  stage->Draw();
  EXPECT_EQ(Mapped(surface, KrColor::Make(0, 0, 0)), Rgb(surface, 12, 12));
  g->SetVisible(1);
  stage->Draw();
  EXPECT_EQ(Mapped(surface, kRed), Rgb(surface, 12, 12));
}

// Two blocks give two rectangles though a group sits between them; the group queues none.
TEST_F(KrNodeTreeTest, InvalidateTreeRequeuesEveryImage) {
  AddBlock(0, 10, 10, 5, 5);
  KrImNode* g = AddGroup(0);
  AddBlock(g, 40, 30, 2, 2);
  stage->Draw();
  ASSERT_EQ(0, stage->RedrawList(0).Count());
  stage->InvalidateTree();
  tree->Recompute();
  const KrRedrawList& list = stage->RedrawList(0);
  ASSERT_EQ(2, list.Count());
  EXPECT_EQ(KrBounds(10, 10, 14, 14), list.Rect(0));
  EXPECT_EQ(KrBounds(40, 30, 41, 31), list.Rect(1));
}

// Inserting a node that is still linked somewhere must not leave it in two
// child lists at once.
TEST_F(KrNodeTreeTest, InsertingALinkedNodeTakesItOutOfItsOldList) {
  KrImNode* a = AddGroup(0);
  KrImNode* b = AddGroup(0);
  KrImNode* n = AddGroup(a);
  tree->Insert(b, n);
  EXPECT_TRUE(Children(a).empty());
  EXPECT_EQ((std::vector<KrImNode*>{n}), Children(b));
  EXPECT_EQ(b, n->Parent());
}

// Tree bounds join the node's bounds with its subtree's: a 10 x 4 block at (5, 6) spans (5, 6) to
// (14, 9), and g covers both blocks.
TEST_F(KrNodeTreeTest, RecomputeSetsTreeBoundsAndPreOrderStamps) {
  KrImNode* g = AddGroup(0);
  TestBlock* a = AddBlock(g, 5, 6, 10, 4);
  KrImNode* inner = AddGroup(g, 1);
  TestBlock* b = AddBlock(inner, 30, 2, 3, 30);
  tree->Recompute();
  EXPECT_EQ(KrBounds(5, 6, 14, 9), a->TreeBounds());
  EXPECT_EQ(KrBounds(30, 2, 32, 31), inner->TreeBounds());
  EXPECT_EQ(KrBounds(5, 2, 32, 31), g->TreeBounds());
  EXPECT_EQ(KrBounds(5, 2, 32, 31), tree->Root()->TreeBounds());
  // Pre-order: root, default parent, g, a, inner, b.
  EXPECT_EQ(2, tree->Root()->WalkStamp());
  EXPECT_EQ(3, tree->DefaultParent()->WalkStamp());
  EXPECT_EQ(4, g->WalkStamp());
  EXPECT_EQ(5, a->WalkStamp());
  EXPECT_EQ(6, inner->WalkStamp());
  EXPECT_EQ(7, b->WalkStamp());
  EXPECT_FALSE(b->IsInvalid(0, true));
}

// A chain of groups each the parent of the next, as deep as a game whose
// actors each carry the next: the walks neither run out of stack nor look
// up every node's ancestors. The block at the bottom is placed by the sum
// of the groups' offsets (one pixel right per 10,000 groups).
TEST_F(KrNodeTreeTest, AChainAHundredThousandDeepRecomputesAndPaintsItsBottomImage) {
  // Groups 0, 10000, ..., 90000 each shift by 1, ten in all, so x = 10 + 10 = 20. The stamps then
  // run from root 2 through default parent 3 and groups 4 to 100003, leaving the block at depth +
  // 4.
  const int depth = 100000;
  std::vector<KrImNode*> chain;
  KrImNode* parent = nullptr;
  for (int i = 0; i < depth; ++i) {
    parent = AddGroup(parent);
    if (i % 10000 == 0) parent->SetPosition(FixedPoint(1), FixedPoint(0));
    chain.push_back(parent);
  }
  TestBlock* bottom = AddBlock(parent, 10, 10, 5, 5);
  const int x = 10 + depth / 10000;
  stage->Draw();
  EXPECT_EQ(KrBounds(x, 10, x + 4, 14), bottom->TreeBounds());
  EXPECT_EQ(KrBounds(x, 10, x + 4, 14), chain[0]->TreeBounds());
  // Pre-order: root 2, default parent 3, the groups, then the block.
  EXPECT_EQ(depth + 4, bottom->WalkStamp());
  EXPECT_TRUE(bottom->WasDrawn());
  EXPECT_EQ(Mapped(surface, kRed), Rgb(surface, x + 2, 12));
  // A group halfway down hidden: the block goes from the screen.
  chain[depth / 2]->SetVisible(0);
  stage->Draw();
  EXPECT_FALSE(bottom->WasDrawn());
  EXPECT_EQ(Mapped(surface, KrColor::Make(0, 0, 0)), Rgb(surface, x + 2, 12));
  chain[depth / 2]->SetVisible(1);
  stage->Draw();
  EXPECT_TRUE(bottom->WasDrawn());
  EXPECT_EQ(Mapped(surface, kRed), Rgb(surface, x + 2, 12));
  // The point and collision walks reach it too: a block beside the chain
  // overlapping it by 2 x 5 pixels.
  GlGrowArray<KrImage*> hits;
  int window = -2;
  tree->HitTestPoint(x + 2, 12, 0, &hits, &window);
  EXPECT_EQ((std::vector<KrImage*>{bottom}), AsVector(hits));
  // beside spans x + 3 to x + 7 and bottom x to x + 4, so two columns over the same five rows
  // overlap.
  TestBlock* beside = AddBlock(0, x + 3, 10, 5, 5);
  beside->SetSolidBox(true);
  bottom->SetSolidBox(true);
  tree->Recompute();
  EXPECT_TRUE(tree->FindCollidingImages(beside, &hits, 0));
  EXPECT_EQ((std::vector<KrImage*>{bottom}), AsVector(hits));
  EXPECT_EQ(2 * 5, beside->CollisionCount(bottom, 0));
}

// Moving queues the old area, then the new one.
TEST_F(KrNodeTreeTest, RecomputeQueuesOldAndNewArea) {
  TestBlock* b = AddBlock(0, 10, 10, 5, 5);
  stage->Draw();
  b->SetPosition(FixedPoint(50), FixedPoint(40));
  tree->Recompute();
  const KrRedrawList& list = stage->RedrawList(0);
  ASSERT_EQ(2, list.Count());
  EXPECT_EQ(KrBounds(10, 10, 14, 14), list.Rect(0));
  EXPECT_EQ(KrBounds(50, 40, 54, 44), list.Rect(1));
}

// While the root is hidden, Recompute leaves the subtree's composite and bounds at their old
// values; showing it applies the new position.
TEST_F(KrNodeTreeTest, HiddenRootStopsCompositeRecomputation) {
  TestBlock* b = AddBlock(0, 10, 10, 5, 5);
  tree->Recompute();
  tree->Root()->SetVisible(0);
  b->SetPosition(FixedPoint(40), FixedPoint(40));
  tree->Recompute();
  EXPECT_EQ(FixedPoint(10), b->CompositePlacement().x);
  EXPECT_EQ(KrBounds(10, 10, 14, 14), b->Bounds());
  tree->Root()->SetVisible(1);
  tree->Recompute();
  EXPECT_EQ(FixedPoint(40), b->CompositePlacement().x);
}

// UpdateNodeBounds recomputes g's own composite (x = 1) but takes a's stored bounds, (0, 0) to (3,
// 3), not where a was moved.
TEST_F(KrNodeTreeTest, UpdateNodeBoundsUsesChildrenAsTheyAre) {
  KrImNode* g = AddGroup(0);
  TestBlock* a = AddBlock(g, 0, 0, 4, 4);
  tree->Recompute();
  a->SetPosition(FixedPoint(60), FixedPoint(60));  // not yet recomputed
  g->SetPosition(FixedPoint(1), FixedPoint(1));
  tree->UpdateNodeBounds(g);
  EXPECT_EQ(FixedPoint(1), g->CompositePlacement().x);
  EXPECT_EQ(KrBounds(0, 0, 3, 3), g->TreeBounds());
}

// Without kCollectAll only the front-most image is returned; with it every hit comes front first.
// A point on screen reports window 0.
TEST_F(KrNodeTreeTest, HitTestFindsFrontMostOrAllWithFlag4) {
  TestBlock* back = AddBlock(0, 10, 10, 20, 20, 1);
  TestBlock* front = AddBlock(0, 15, 15, 20, 20, 2);
  tree->Recompute();
  GlGrowArray<KrImage*> hits;
  int window = -2;
  tree->HitTestPoint(20, 20, 0, &hits, &window);
  EXPECT_EQ(0, window);
  EXPECT_EQ((std::vector<KrImage*>{front}), AsVector(hits));
  tree->HitTestPoint(20, 20, KrNodeTree::kCollectAll, &hits, &window);
  EXPECT_EQ((std::vector<KrImage*>{front, back}), AsVector(hits));
  tree->HitTestPoint(11, 11, KrNodeTree::kCollectAll, &hits, &window);
  EXPECT_EQ((std::vector<KrImage*>{back}), AsVector(hits));

  front->SetHitTestable(false);
  tree->HitTestPoint(20, 20, 0, &hits, &window);
  EXPECT_EQ((std::vector<KrImage*>{back}), AsVector(hits));
  back->SetVisible(0);
  tree->Recompute();
  tree->HitTestPoint(20, 20, 0, &hits, &window);
  EXPECT_TRUE(AsVector(hits).empty());
}

// Order follows the groups' depths, so a block at depth 99 inside the depth-1 group stays behind
// the depth-10 group's block.
TEST_F(KrNodeTreeTest, HitTestOrderFollowsDepthAcrossGroups) {
  KrImNode* top = AddGroup(0, 10);
  KrImNode* bottom = AddGroup(0, 1);
  TestBlock* inTop = AddBlock(top, 0, 0, 10, 10);
  TestBlock* inBottom = AddBlock(bottom, 0, 0, 10, 10, 99);
  tree->Recompute();
  GlGrowArray<KrImage*> hits;
  int window;
  tree->HitTestPoint(5, 5, KrNodeTree::kCollectAll, &hits, &window);
  EXPECT_EQ((std::vector<KrImage*>{inTop, inBottom}), AsVector(hits));
}

// x = 100 is one past the 100-wide screen and x = -1 is before it; either reports window -1 and
// empties the pre-filled hits.
TEST_F(KrNodeTreeTest, HitTestOutsideEveryWindowReportsMinusOne) {
  AddBlock(0, 0, 0, 10, 10);
  tree->Recompute();
  GlGrowArray<KrImage*> hits;
  hits.PushBack(0);
  int window = 0;
  tree->HitTestPoint(100, 5, KrNodeTree::kCollectAll, &hits, &window);
  EXPECT_EQ(-1, window);
  EXPECT_EQ(0, hits.Count());
  tree->HitTestPoint(-1, 5, 0, &hits, &window);
  EXPECT_EQ(-1, window);
}

// A block linked straight under the root is not found, though the point is on screen (window 0).
TEST_F(KrNodeTreeTest, NodesDirectlyUnderTheRootAreNotHitTested) {
  TestBlock* b = AddBlock(tree->Root(), 0, 0, 10, 10);
  tree->Recompute();
  GlGrowArray<KrImage*> hits;
  int window;
  tree->HitTestPoint(5, 5, KrNodeTree::kCollectAll, &hits, &window);
  EXPECT_EQ(0, window);
  EXPECT_EQ(0, hits.Count());
  (void)b;
}

// Starting at g with flag 0 returns only the front-most b; a rectangle off screen reports -1 with
// no hits.
TEST_F(KrNodeTreeTest, HitTestRectCollectsNodesFrontFirst) {
  KrImNode* g = AddGroup(0);
  TestBlock* a = AddBlock(g, 0, 0, 10, 10, 1);
  TestBlock* b = AddBlock(g, 5, 5, 10, 10, 2);
  AddBlock(g, 60, 60, 5, 5, 3);  // misses the rectangle
  tree->Recompute();
  GlGrowArray<KrImage*> hits;
  int window;
  tree->HitTestRect(0, KrBounds(6, 6, 8, 8), KrNodeTree::kCollectAll, &hits,
                    &window);
  EXPECT_EQ(0, window);
  // b, a, then the two groups (null entries: not images).
  EXPECT_EQ((std::vector<KrImage*>{b, a, nullptr, nullptr}), AsVector(hits));

  tree->HitTestRect(g, KrBounds(6, 6, 8, 8), 0, &hits, &window);
  EXPECT_EQ((std::vector<KrImage*>{b}), AsVector(hits));

  tree->HitTestRect(0, KrBounds(200, 200, 300, 300), 0, &hits, &window);
  EXPECT_EQ(-1, window);
  EXPECT_EQ(0, hits.Count());
}

// a spans 0 to 9 and b 7 to 16 across, 6 to 15 down: 3 columns by 4 rows give 12.
// CollideWithChildren sees only g's direct children, so nested (under far, at (5, 5)) is found
// only by the whole-tree walk. far has no overlapping sibling, and the hits come back empty.
TEST_F(KrNodeTreeTest, SolidBoxesCollideByOverlapArea) {
  KrImNode* g = AddGroup(0);
  TestBlock* a = AddBlock(g, 0, 0, 10, 10);
  TestBlock* b = AddBlock(g, 7, 6, 10, 10);  // overlap 3 x 4
  TestBlock* far = AddBlock(g, 50, 50, 5, 5);
  TestBlock* nested = AddBlock(far, -45, -45, 2, 2);  // at (5, 5): overlap 2x2
  for (TestBlock* t : {a, b, far, nested}) t->SetSolidBox(true);
  tree->Recompute();

  EXPECT_EQ(12, a->CollisionCount(b, 0));
  EXPECT_EQ(12, b->CollisionCount(a, 0));
  EXPECT_EQ(0, a->CollisionCount(far, 0));

  GlGrowArray<KrImage*> hits;
  EXPECT_EQ(12, tree->CollideWithChildren(a, g, &hits, 0));
  EXPECT_EQ((std::vector<KrImage*>{b}), AsVector(hits));

  EXPECT_TRUE(tree->FindCollidingImages(a, &hits, 0));
  EXPECT_EQ((std::vector<KrImage*>{b, nested}), AsVector(hits));

  EXPECT_TRUE(tree->CollideWithSiblings(b, &hits, 0));
  EXPECT_EQ((std::vector<KrImage*>{a}), AsVector(hits));
  EXPECT_FALSE(tree->CollideWithSiblings(far, &hits, 0));
  EXPECT_EQ(0, hits.Count());
}

// Once both are solid, the overlap (5, 5) to (9, 9) gives 25; an alpha-0 tint or hiding drops it
// to 0.
TEST_F(KrNodeTreeTest, HiddenTransparentOrNonSolidImagesDoNotCollide) {
  TestBlock* a = AddBlock(0, 0, 0, 10, 10);
  TestBlock* b = AddBlock(0, 5, 5, 10, 10);
  a->SetSolidBox(true);
  tree->Recompute();
  EXPECT_EQ(0, a->CollisionCount(b, 0));  // b has no mask and is not solid
  b->SetSolidBox(true);
  EXPECT_EQ(25, a->CollisionCount(b, 0));
  KrTint clear;
  clear.SetAlpha(0);
  b->SetTint(clear);
  tree->Recompute();
  EXPECT_EQ(0, a->CollisionCount(b, 0));
  b->SetTint(KrTint());
  b->SetVisible(0);
  tree->Recompute();
  EXPECT_EQ(0, a->CollisionCount(b, 0));
}

}  // namespace

namespace {

// An image whose size changes outside a walk, recomputed on the spot as a
// text or a canvas that changes size is.
class ResizableBlock : public KrImage {
 public:
  // Resizing recomputes at once, outside any tree walk, storing the new bounds.
  void Resize(int width, int height) {
    w = width;
    h = height;
    CalcComposite(0);
  }
  // Runs the base composite, then stores bounds from the rounded position and the current size.
  void CalcComposite(int window) override {
    KrImNode::CalcComposite(window);
    KrBounds now;
    ComputeBounds(&now, window);
    StoreBounds(now);
  }
  void ComputeBounds(KrBounds* out, int) override {
    const KrPlacement& c = composite[0];
    int x0 = c.x.ToIntRounded(), y0 = c.y.ToIntRounded();
    *out = KrBounds(x0, y0, x0 + w - 1, y0 + h - 1);
  }
  void Draw(KrDrawTarget*, const KrBounds&, int) override {}
  KrResource* GetResource() override { return 0; }
  bool HitTest(int, int, int, GlGrowArray<KrImage*>*, int) override { return false; }

 private:
  int w = 3, h = 3;
};

// Snapshot of one node's recomputed state, for comparison.
struct NodeState {
  KrBounds bounds, treeBounds;
  KrPlacement composite;
  int stamp;
  bool invalid;
  bool operator==(const NodeState& o) const {
    return bounds == o.bounds && treeBounds == o.treeBounds && composite == o.composite && stamp == o.stamp &&
           invalid == o.invalid;
  }
};

}  // namespace

// A recompute finds nothing to do when nothing changed since the last walk,
// and then skips the walk: after every kind of change, a walk forced right
// after the recompute must find the tree exactly as the recompute left it
// (bounds, tree bounds, placements, stamps, nothing queued for repainting).
TEST_F(KrNodeTreeTest, ARecomputeLeavesTheTreeAsAFullWalkWouldAfterEveryKindOfChange) {
  std::mt19937 random(20261215);
  std::vector<KrImNode*> nodes;
  auto pick = [&]() { return nodes[random() % nodes.size()]; };
  auto add = [&]() {
    // With no nodes, or one time in four, the parent is null, which means the default parent.
    KrImNode* parent = nodes.empty() || random() % 4 == 0 ? nullptr : pick();
    int kind = int(random() % 3);
    KrImNode* node;
    if (kind == 0) {
      node = AddGroup(parent, int(random() % 4));
    } else if (kind == 1) {
      node = AddBlock(parent, int(random() % 90), int(random() % 70), 1 + int(random() % 9), 1 + int(random() % 9),
                      int(random() % 4));
    } else {
      // The resizable kind starts at 3 x 3 and keeps depth 0.
      node = new ResizableBlock();
      node->SetPosition(FixedPoint(int(random() % 90)), FixedPoint(int(random() % 70)));
      tree->Insert(parent, node);
    }
    nodes.push_back(node);
  };
  auto state = [&]() {
    std::vector<NodeState> out;
    for (KrImNode* n : {tree->Root(), tree->DefaultParent()})
      out.push_back({n->Bounds(), n->TreeBounds(), n->CompositePlacement(), n->WalkStamp(), n->IsInvalid(0, false)});
    for (KrImNode* n : nodes)
      out.push_back({n->Bounds(), n->TreeBounds(), n->CompositePlacement(), n->WalkStamp(), n->IsInvalid(0, false)});
    return out;
  };
  for (int i = 0; i < 30; ++i) add();
  tree->Recompute();
  const char* kChanges[] = {"insert",   "destroy", "move",  "hide or show", "depth",   "scale",
                            "mark",     "resize",  "adopt", "node bounds",  "subtree", "nothing"};
  for (int step = 0; step < 600; ++step) {
    while (nodes.size() < 10) add();
    int change = int(random() % 12);
    KrImNode* node = pick();
    switch (change) {
      case 0:
        add();
        break;
      // Survivors are found before Destroy, as the parent walk reads nodes the destroy frees; at
      // least 10 nodes are always kept.
      case 1: {
        // Its subtree goes with it.
        if (nodes.size() < 10) break;
        std::vector<KrImNode*> left;
        for (KrImNode* n : nodes) {
          bool below = false;
          for (KrImNode* up = n; up && !below; up = up->Parent()) below = up == node;
          if (!below) left.push_back(n);
        }
        tree->Destroy(node);
        nodes = left;
        break;
      }
      case 2:
        node->SetPosition(FixedPoint(int(random() % 90)), FixedPoint(int(random() % 70)));
        break;
      case 3:
        // Inverts what the node shows with its parents: a node hidden only by a parent gets 1.
        node->SetVisible(node->IsVisibleWithParents(0, false) ? 0 : 1);
        break;
      case 4:
        node->SetDepth(int(random() % 4));
        break;
      case 5:
        node->SetScale(FixedPoint(1 + int(random() % 2)), FixedPoint(1));
        break;
      case 6:
        node->MarkChanged();
        break;
      case 7:
        if (auto* block = dynamic_cast<ResizableBlock*>(node)) block->Resize(1 + int(random() % 20), 1 + int(random() % 20));
        break;
      case 8:
        // The picked parent may be node itself or a descendant; MoveUnder then refuses and the
        // step changes nothing.
        tree->MoveUnder(pick(), node);
        break;
      case 9:
        tree->UpdateNodeBounds(node);
        break;
      case 10:
        tree->RecomputeSubtree(node, false, true, 0);
        break;
      default:
        break;
    }
    tree->Recompute();
    // A second recompute has nothing left to do.
    tree->Recompute();
    std::vector<NodeState> before = state();
    // Clearing first means any rectangle counted below comes from the forced walk.
    stage->RedrawList(0).Clear();
    // Makes the next Recompute walk although nothing changed; that walk must leave every snapshot
    // value as it was and queue nothing.
    KrImNode::NoteTreeChange();
    tree->Recompute();
    ASSERT_TRUE(before == state()) << "after step " << step << ": " << kChanges[change];
    ASSERT_EQ(0, stage->RedrawList(0).Count()) << "after step " << step << ": " << kChanges[change];
  }
}
