// KrImNode: setters, composition with the parent, depth re-sorting,
// coordinate conversion and the name/id registration through the engine.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <functional>
#include <vector>

#include "sprite/KrImNode.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "tests/sprite/SceneTestNodes.h"
#include "tests/sprite/StageTestFixture.h"

namespace {

// Each fraction used below (0.25, 0.5, 1.5 and so on) is a multiple of 1/2048, so it converts
// exactly.
FixedPoint Fx(double v) { return FixedPoint::FromDouble(v); }

// Stage of 64 x 48 pixels; tree and stage come from the fixture.
class KrImNodeTest : public StageTestFixture {
 protected:
  KrImNodeTest() : StageTestFixture(64, 48) {}

  // A plain node inserted under parent (null: default parent) and made valid.
  KrImNode* AddNode(KrImNode* parent = 0, int depth = 0) {
    KrImNode* n = new KrImNode();
    n->SetDepth(depth);
    tree->Insert(parent, n);
    tree->Recompute();
    return n;
  }
};

// A node never recomputed reports invalid; id -1 means no id, and placement and tint start as
// identity with scale 1.
TEST_F(KrImNodeTest, FreshNodeHasDocumentedDefaults) {
  KrImNode n;
  EXPECT_EQ(0, n.Depth());
  EXPECT_EQ(-1, n.Id());
  EXPECT_EQ(1, n.Visible());
  EXPECT_TRUE(n.IsHitTestable());
  EXPECT_TRUE(n.IsInvalid(0, false));
  EXPECT_EQ(FixedPoint(0), n.LocalPlacement().x);
  EXPECT_EQ(FixedPoint(1), n.LocalPlacement().xScale);
  EXPECT_EQ(FixedPoint(1), n.CompositePlacement().yScale);
  EXPECT_TRUE(n.LocalTint().IsIdentity());
  EXPECT_FALSE(n.Bounds().IsValid());
  EXPECT_FALSE(n.TreeBounds().IsValid());
  EXPECT_EQ(1, n.CompositeQuality());
  EXPECT_EQ(nullptr, n.Parent());
}

// Each setter applied twice: the first marks the node invalid, the second
// (same value) must leave it valid so that nothing is redrawn.
TEST_F(KrImNodeTest, SettingTheSameValueAgainLeavesNodeValid) {
  KrTint half;
  half.SetAlpha(128);
  // Each lambda sets one fixed value, so calling it twice sets the same value again.
  struct Case {
    const char* name;
    std::function<void(KrImNode*)> set;
  } cases[] = {
      {"position", [](KrImNode* n) { n->SetPosition(FixedPoint(3), FixedPoint(4)); }},
      {"scale", [](KrImNode* n) { n->SetScale(Fx(2.0), Fx(0.5)); }},
      {"placement",
       [](KrImNode* n) {
         n->SetPlacement(KrPlacement(FixedPoint(1), FixedPoint(2), Fx(1.5), Fx(1.0)));
       }},
      {"tint", [half](KrImNode* n) { n->SetTint(half); }},
      {"visibility", [](KrImNode* n) { n->SetVisible(0); }},
      {"depth", [](KrImNode* n) { n->SetDepth(7); }},
      {"quality", [](KrImNode* n) { n->SetQuality(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh node per case keeps the value from the previous case out of this one.
    KrImNode* n = AddNode();
    ASSERT_FALSE(n->IsInvalid(0, false));
    c.set(n);
    EXPECT_TRUE(n->IsInvalid(0, false)) << "a change must mark the node";
    tree->Recompute();
    ASSERT_FALSE(n->IsInvalid(0, false));
    c.set(n);
    EXPECT_FALSE(n->IsInvalid(0, false)) << "the same value must not";
  }
}

// Scaling marks the node but not the tree; only a position change sets the tree's recompute flag,
// and Recompute clears it.
TEST_F(KrImNodeTest, OnlyPositionChangesSetTheTreeRecomputeFlag) {
  KrImNode* n = AddNode();
  ASSERT_FALSE(tree->NeedsRecompute());
  n->SetScale(Fx(2.0), Fx(2.0));
  EXPECT_FALSE(tree->NeedsRecompute());
  n->SetPosition(FixedPoint(5), FixedPoint(0));
  EXPECT_TRUE(tree->NeedsRecompute());
  tree->Recompute();
  EXPECT_FALSE(tree->NeedsRecompute());
}

TEST_F(KrImNodeTest, UnscaledParentAddsItsOffsetOnly) {
  KrImNode* parent = AddNode();
  parent->SetPosition(Fx(10.25), Fx(-3.5));
  KrImNode* child = AddNode(parent);
  child->SetPosition(Fx(1.5), Fx(2.0));
  child->SetScale(Fx(3.0), Fx(0.25));
  tree->Recompute();
  const KrPlacement& c = child->CompositePlacement();
  EXPECT_EQ(Fx(10.25).Raw() + Fx(1.5).Raw(), c.x.Raw());
  EXPECT_EQ(Fx(-3.5).Raw() + Fx(2.0).Raw(), c.y.Raw());
  EXPECT_EQ(Fx(3.0).Raw(), c.xScale.Raw());
  EXPECT_EQ(Fx(0.25).Raw(), c.yScale.Raw());
}

// The parent scale multiplies the child's position before the parent offset is added, 20 + 2 *
// 3.25 = 26.5 and 8 + 0.5 * -6 = 5, and multiplies the child's scale, 2 * 1.5 = 3 and 0.5 * 4 = 2.
TEST_F(KrImNodeTest, ScaledParentScalesPositionAndScale) {
  KrImNode* parent = AddNode();
  parent->SetPosition(FixedPoint(20), FixedPoint(8));
  parent->SetScale(Fx(2.0), Fx(0.5));
  KrImNode* child = AddNode(parent);
  child->SetPosition(Fx(3.25), Fx(-6.0));
  child->SetScale(Fx(1.5), Fx(4.0));
  tree->Recompute();
  const KrPlacement& c = child->CompositePlacement();
  // Doubles stand in for exact values here: every operand is a multiple of
  // 1/2048 whose products are exact in 21.11.
  EXPECT_DOUBLE_EQ(20 + 2.0 * 3.25, c.x.ToDouble());
  EXPECT_DOUBLE_EQ(8 + 0.5 * -6.0, c.y.ToDouble());
  EXPECT_DOUBLE_EQ(3.0, c.xScale.ToDouble());
  EXPECT_DOUBLE_EQ(2.0, c.yScale.ToDouble());
}

// An identity parent tint leaves the composite equal to the child's own tint. A parent with add
// red 100 contributes that add scaled by the child's multiply, 100 * 128 / 255 = 50 in integer
// division, while the multiply stays 128.
TEST_F(KrImNodeTest, IdentityParentTintIsNotComposed) {
  KrImNode* parent = AddNode();
  KrImNode* child = AddNode(parent);
  KrTint t;
  t.Set(128, 0, 128, 0, 128, 0, 255);
  child->SetTint(t);
  tree->Recompute();
  EXPECT_EQ(child->LocalTint(), child->CompositeTint());

  KrTint p;
  p.Set(255, 100, 255, 0, 255, 0, 255);
  parent->SetTint(p);
  tree->Recompute();
  EXPECT_EQ(128, child->CompositeTint().multiply.red);
  EXPECT_EQ(50, child->CompositeTint().add.red);  // 0 + 100 * 128 / 255
}

// Starting depths 1, 5, 5, 9. a going from 1 to 5 does not exceed its next sibling b (5), so a
// stays first; going to 7 moves it past b and c. d going from 9 to 5 falls below a (7) and lands
// after b and c.
TEST_F(KrImNodeTest, RaisingToEqualDepthGoesBehindLoweringGoesInFront) {
  KrImNode* group = AddNode();
  KrImNode* a = AddNode(group, 1);
  KrImNode* b = AddNode(group, 5);
  KrImNode* c = AddNode(group, 5);
  KrImNode* d = AddNode(group, 9);
  ASSERT_EQ((std::vector<KrImNode*>{a, b, c, d}), Children(group));

  a->SetDepth(5);  // raised: before the siblings of equal depth
  EXPECT_EQ((std::vector<KrImNode*>{a, b, c, d}), Children(group));
  a->SetDepth(7);
  EXPECT_EQ((std::vector<KrImNode*>{b, c, a, d}), Children(group));
  d->SetDepth(5);  // lowered: after the siblings of equal depth
  EXPECT_EQ((std::vector<KrImNode*>{b, c, d, a}), Children(group));
  b->SetDepth(100);
  EXPECT_EQ((std::vector<KrImNode*>{c, d, a, b}), Children(group));
  b->SetDepth(-1);
  EXPECT_EQ((std::vector<KrImNode*>{b, c, d, a}), Children(group));
  for (KrImNode* n : Children(group)) EXPECT_EQ(group, n->Parent());
}

// A clone of a plain node copies none of depth, id, name, position or parent; the caller owns and
// deletes it.
TEST_F(KrImNodeTest, CloneOfPlainNodeIsADefaultNode) {
  KrImNode* n = AddNode(0, 12);
  n->SetPosition(FixedPoint(9), FixedPoint(9));
  n->Rename(tvkString("named"));
  n->ChangeId(42);
  KrImNode* copy = n->Clone();
  EXPECT_EQ(0, copy->Depth());
  EXPECT_EQ(-1, copy->Id());
  EXPECT_EQ(0, copy->Name().length);
  EXPECT_EQ(FixedPoint(0), copy->LocalPlacement().x);
  EXPECT_EQ(nullptr, copy->Parent());
  delete copy;
}

// A parent visibility of 2 passes the second check when its argument is false and fails it when
// true; 0 fails both.
TEST_F(KrImNodeTest, VisibilityWithParentsExactAndLoose) {
  KrImNode* parent = AddNode();
  KrImNode* child = AddNode(parent);
  EXPECT_TRUE(child->IsVisibleWithParents(0, true));
  parent->SetVisible(2);
  EXPECT_TRUE(child->IsVisibleWithParents(0, false));
  EXPECT_FALSE(child->IsVisibleWithParents(0, true));
  parent->SetVisible(0);
  EXPECT_FALSE(child->IsVisibleWithParents(0, false));
}

// MarkChanged marks only the parent; the child reports invalid only when asked to include its
// ancestors.
TEST_F(KrImNodeTest, InvalidWithAncestors) {
  KrImNode* parent = AddNode();
  KrImNode* child = AddNode(parent);
  parent->MarkChanged();
  EXPECT_FALSE(child->IsInvalid(0, false));
  EXPECT_TRUE(child->IsInvalid(0, true));
}

TEST_F(KrImNodeTest, ScreenAndLocalCoordinatesRoundTrip) {
  KrImNode* n = AddNode();
  n->SetPosition(FixedPoint(10), FixedPoint(-4));
  n->SetScale(Fx(2.0), Fx(0.5));
  tree->Recompute();
  FixedPoint s[2];
  n->LocalToScreen(3, 8, s, 0);
  EXPECT_EQ(FixedPoint(16), s[0]);  // 3 * 2 + 10
  EXPECT_EQ(FixedPoint(0), s[1]);   // 8 * 0.5 - 4
  FixedPoint l[2];
  n->ScreenToLocal(16, 0, l, 0);
  EXPECT_EQ(FixedPoint(3), l[0]);
  EXPECT_EQ(FixedPoint(8), l[1]);
  n->ScreenToLocalFixed(Fx(11.0), FixedPoint(-3), l, 0);
  EXPECT_DOUBLE_EQ(0.5, l[0].ToDouble());
  EXPECT_DOUBLE_EQ(2.0, l[1].ToDouble());
}

// A node scaled to nothing has no inverse mapping: converting must not
// divide by zero (the sanitizer build traps if it does).
TEST_F(KrImNodeTest, ScreenToLocalAtScaleZeroGivesZero) {
  KrImNode* n = AddNode();
  n->SetPosition(FixedPoint(10), FixedPoint(10));
  n->SetScale(FixedPoint(0), Fx(1.0));
  tree->Recompute();
  FixedPoint l[2];
  n->ScreenToLocal(25, 13, l, 0);
  EXPECT_EQ(FixedPoint(0), l[0]);
  EXPECT_EQ(FixedPoint(3), l[1]);
  n->SetScale(Fx(1.0), FixedPoint(0));
  tree->Recompute();
  n->ScreenToLocalFixed(Fx(12.5), Fx(99.0), l, 0);
  EXPECT_DOUBLE_EQ(2.5, l[0].ToDouble());
  EXPECT_EQ(FixedPoint(0), l[1]);
}

// Composes the chain's positions without a tree recompute: 5 + 7 + 1 = 13 and 0 + 1 + 1 = 2.
TEST_F(KrImNodeTest, CalcCompositeFromRootNeedsNoWalk) {
  KrImNode* a = AddNode();
  KrImNode* b = AddNode(a);
  KrImNode* c = AddNode(b);
  a->SetPosition(FixedPoint(5), FixedPoint(0));
  b->SetPosition(FixedPoint(7), FixedPoint(1));
  c->SetPosition(FixedPoint(1), FixedPoint(1));
  c->CalcCompositeFromRoot(0);
  EXPECT_EQ(FixedPoint(13), c->CompositePlacement().x);
  EXPECT_EQ(FixedPoint(2), c->CompositePlacement().y);
}

// Each rename or id change removes the node's old map entry before adding the new one;
// ChangeId(-1) removes the id entry and adds none.
TEST_F(KrImNodeTest, RenameAndChangeIdKeepTheMapsCurrent) {
  KrImNode* n = AddNode();
  n->Rename(tvkString("first"));
  n->ChangeId(7);
  EXPECT_EQ(n, tree->NodeByName(tvkString("first")));
  EXPECT_EQ(n, tree->NodeById(7));
  n->Rename(tvkString("second"));
  n->ChangeId(8);
  EXPECT_EQ(nullptr, tree->NodeByName(tvkString("first")));
  EXPECT_EQ(nullptr, tree->NodeById(7));
  EXPECT_EQ(n, tree->NodeByName(tvkString("second")));
  EXPECT_EQ(n, tree->NodeById(8));
  n->ChangeId(-1);
  EXPECT_EQ(nullptr, tree->NodeById(8));
  EXPECT_EQ(-1, n->Id());
}

// A node outside the tree must not enter the maps (its entry would dangle
// once the node is deleted), nor remove another node's entry.
TEST_F(KrImNodeTest, RenameOfANodeOutsideTheTreeLeavesTheMapsAlone) {
  KrImNode* inTree = AddNode();
  inTree->Rename(tvkString("shared"));
  KrImNode* loose = new KrImNode();
  loose->Rename(tvkString("shared"));
  loose->ChangeId(3);
  EXPECT_EQ(inTree, tree->NodeByName(tvkString("shared")));
  EXPECT_EQ(nullptr, tree->NodeById(3));
  delete loose;
  EXPECT_EQ(inTree, tree->NodeByName(tvkString("shared")));
  // Insertion registers what the loose node was given before.
  KrImNode* later = new KrImNode();
  later->ChangeId(3);
  tree->Insert(0, later);
  EXPECT_EQ(later, tree->NodeById(3));
}

// Deleting a node that is still linked must not leave its parent's child
// list pointing at freed memory.
TEST_F(KrImNodeTest, DeletingALinkedNodeUnlinksIt) {
  KrImNode* group = AddNode();
  KrImNode* a = AddNode(group, 1);
  KrImNode* b = AddNode(group, 2);
  KrImNode* c = AddNode(group, 3);
  delete b;
  EXPECT_EQ((std::vector<KrImNode*>{a, c}), Children(group));
  KrImNode* orphan = AddNode(group, 4);
  KrImNode* grandchild = AddNode(orphan);
  delete orphan;
  EXPECT_EQ(nullptr, grandchild->Parent());
  EXPECT_EQ((std::vector<KrImNode*>{a, c}), Children(group));
  delete grandchild;
}

}  // namespace
