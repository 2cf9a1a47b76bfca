// GlInsideNode rings: a lone node links to itself, InsertBefore on the head
// appends, Unlink closes the gap, and the iterator stops at the head.
#include "foundation/GlInsideNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item {
  // The link's owner is this item, which lets the iterator's Current() hand back the item itself.
  explicit Item(int v) : value(v), link(this) {}
  int value;
  GlInsideNode<Item*> link;
};

// Collects each owner's value in ring order after Begin, stopping when the iterator is back at the
// head.
std::vector<int> Values(GlInsideNode<Item*>& head) {
  std::vector<int> values;
  GlInsideNodeIterator<Item*> it(head);
  for (it.Begin(); !it.Done(); it.Next()) values.push_back(it.Current()->value);
  return values;
}

// Both directions must agree: prev links mirror next links.
void ExpectConsistent(GlInsideNode<Item*>& head) {
  // Follows next links once around the ring and checks that each node's successor points back
  // through prev.
  GlInsideNode<Item*>* node = &head;
  do {
    EXPECT_EQ(node->next->prev, node);
    node = node->next;
  } while (node != &head);
}

void Append(GlInsideNode<Item*>& head, Item& item) {
  GlInsideNodeIterator<Item*> it(head);
  // Running the iterator to Done leaves it at the head, and inserting before the head puts the
  // item last.
  it.Begin();
  while (!it.Done()) it.Next();
  it.InsertBefore(&item.link);
}

}  // namespace

TEST(GlInsideNodeTest, NewNodesAreRingsOfOne) {
  GlInsideNode<Item*> head;
  // A fresh head links to itself in both directions and has no owner.
  EXPECT_EQ(head.next, &head);
  EXPECT_EQ(head.prev, &head);
  EXPECT_EQ(head.owner, nullptr);
  Item item(1);
  EXPECT_EQ(item.link.next, &item.link);
  EXPECT_EQ(item.link.owner, &item);
}

TEST(GlInsideNodeTest, IteratorOnEmptyRingIsDoneAfterBegin) {
  GlInsideNode<Item*> head;
  GlInsideNodeIterator<Item*> it(head);
  // Done already holds before Begin on an empty ring.
  EXPECT_TRUE(it.Done());  // before Begin
  it.Begin();
  EXPECT_TRUE(it.Done());
}

TEST(GlInsideNodeTest, InsertBeforeHeadAppends) {
  GlInsideNode<Item*> head;
  Item a(1), b(2), c(3);
  Append(head, a);
  Append(head, b);
  Append(head, c);
  EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3}));
  ExpectConsistent(head);
  // Unlink makes each node a ring of one again before the locals go out of scope.
  for (Item* item : {&a, &b, &c}) item->link.Unlink();
}

TEST(GlInsideNodeTest, InsertBeforeMemberPutsNodeInFront) {
  GlInsideNode<Item*> head;
  Item a(1), b(3), c(2);
  Append(head, a);
  Append(head, b);
  GlInsideNodeIterator<Item*> it(head);
  // The loop stops at the first item whose value is 2 or more, which is b with 3, so c (value 2)
  // goes in front of it.
  for (it.Begin(); !it.Done() && it.Current()->value < 2; it.Next()) {
  }
  it.InsertBefore(&c.link);
  EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3}));
  ExpectConsistent(head);
  for (Item* item : {&a, &b, &c}) item->link.Unlink();
}

TEST(GlInsideNodeTest, UnlinkClosesTheGapAndIsHarmlessAlone) {
  GlInsideNode<Item*> head;
  Item a(1), b(2), c(3);
  Append(head, a);
  Append(head, b);
  Append(head, c);
  b.link.Unlink();
  EXPECT_EQ(Values(head), (std::vector<int>{1, 3}));
  // An unlinked node is a ring of one again, so a second Unlink has nothing to change.
  EXPECT_EQ(b.link.next, &b.link);
  EXPECT_EQ(b.link.prev, &b.link);
  ExpectConsistent(head);
  b.link.Unlink();  // alone: nothing changes
  EXPECT_EQ(b.link.next, &b.link);
  a.link.Unlink();
  c.link.Unlink();
  // With every item unlinked, the head is alone again and iteration yields nothing.
  EXPECT_TRUE(head.IsAlone());
  EXPECT_EQ(Values(head), std::vector<int>{});
}
