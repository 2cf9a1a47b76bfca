// GlSList and its iterator: head, tail and count stay consistent through
// every operation, and a walk survives removal of the current item.
#include "foundation/GlSList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the list by following the links, and checks the invariants on the way.
std::vector<int> Walk(const GlSList<int>& list) {
  std::vector<int> items;
  const GlSListNode<int>* last = nullptr;
  for (const GlSListNode<int>* node = list.Head(); node; node = node->next) {
    items.push_back(node->item);
    last = node;
  }
  EXPECT_EQ(last, list.Tail());
  EXPECT_EQ(static_cast<int>(items.size()), list.Count());
  if (list.Tail()) {
    EXPECT_EQ(list.Tail()->next, nullptr);
  }
  return items;
}

GlSList<int> ListOf(std::initializer_list<int> items) {
  GlSList<int> list;
  for (int v : items) list.PushBack(v);
  return list;
}

}  // namespace

TEST(GlSListTest, EmptyListPopsDoNothing) {
  GlSList<int> list;
  list.PopFront();
  list.PopBack();
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST(GlSListTest, PushBackOnEmptyMakesHeadAndTail) {
  GlSList<int> list;
  list.PushBack(5);
  ASSERT_NE(list.Head(), nullptr);
  EXPECT_EQ(list.Head(), list.Tail());
  EXPECT_EQ(list.Front(), 5);
  EXPECT_EQ(Walk(list), (std::vector<int>{5}));
}

TEST(GlSListTest, PushesAtBothEnds) {
  GlSList<int> list;
  list.PushFront(2);
  list.PushBack(3);
  list.PushFront(1);
  list.PushBack(4);
  EXPECT_EQ(Walk(list), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(list.Front(), 1);
  EXPECT_EQ(list.Back(), 4);
}

TEST(GlSListTest, PopsOnOneNodeListLeaveItEmpty) {
  for (bool front : {true, false}) {
    GlSList<int> list = ListOf({9});
    if (front) {
      list.PopFront();
    } else {
      list.PopBack();
    }
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    list.PushBack(1);  // still usable
    EXPECT_EQ(Walk(list), (std::vector<int>{1}));
  }
}

TEST(GlSListTest, PopsTakeTheRightEnd) {
  GlSList<int> list = ListOf({1, 2, 3, 4});
  list.PopFront();
  EXPECT_EQ(Walk(list), (std::vector<int>{2, 3, 4}));
  list.PopBack();
  EXPECT_EQ(Walk(list), (std::vector<int>{2, 3}));
  EXPECT_EQ(list.Back(), 3);
}

TEST(GlSListTest, RemoveCases) {
  struct Case {
    int item;
    bool found;
    std::vector<int> expect;
  };
  const Case cases[] = {
      {1, true, {2, 3, 2}},   // head
      {2, true, {1, 3, 2}},   // first of two equal items
      {3, true, {1, 2, 2}},
      {7, false, {1, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    GlSList<int> list = ListOf({1, 2, 3, 2});
    EXPECT_EQ(list.Remove(c.item), c.found) << c.item;
    EXPECT_EQ(Walk(list), c.expect) << c.item;
  }
  GlSList<int> list = ListOf({1, 2, 3});
  EXPECT_TRUE(list.Remove(3));  // the tail: its predecessor becomes the tail
  EXPECT_EQ(list.Back(), 2);
  list.PushBack(4);  // appends after the new tail
  EXPECT_EQ(Walk(list), (std::vector<int>{1, 2, 4}));
  GlSList<int> single = ListOf({5});
  EXPECT_TRUE(single.Remove(5));
  EXPECT_EQ(single.Tail(), nullptr);
  EXPECT_EQ(single.Head(), nullptr);
}

TEST(GlSListTest, AssignmentCopiesInOrderAndReplaces) {
  GlSList<int> source = ListOf({1, 2, 3});
  GlSList<int> target = ListOf({9, 8});
  target = source;
  EXPECT_EQ(Walk(target), (std::vector<int>{1, 2, 3}));
  target.PopFront();  // a copy, not shared nodes
  EXPECT_EQ(Walk(source), (std::vector<int>{1, 2, 3}));
  GlSList<int>& same = target;
  target = same;  // self-assignment keeps the content
  EXPECT_EQ(Walk(target), (std::vector<int>{2, 3}));
}

TEST(GlSListTest, ClearEmptiesAndListStaysUsable) {
  GlSList<std::string> list;
  list.PushBack("a");
  list.PushBack("b");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  list.PushBack("c");
  EXPECT_EQ(list.Front(), "c");
}

TEST(GlSListTest, IteratorWalksAndSurvivesRemovalOfCurrent) {
  GlSList<int> list = ListOf({1, 2, 3, 4, 5});
  std::vector<int> seen;
  GlSListIterator<int> it(&list);
  for (it.Begin(); !it.Done(); it.Next()) {
    seen.push_back(it.Current());
    if (it.Current() % 2 == 1) list.Remove(it.Current());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Walk(list), (std::vector<int>{2, 4}));
}

TEST(GlSListTest, IteratorOnNullOrEmptyListWalksNothing) {
  GlSListIterator<int> none(nullptr);
  none.Begin();
  EXPECT_TRUE(none.Done());
  GlSList<int> empty;
  GlSListIterator<int> it(empty);
  it.Begin();
  EXPECT_TRUE(it.Done());
}

TEST(GlSListTest, PointerItemsAreNotDeleted) {
  int values[2] = {1, 2};
  {
    GlSList<int*> list;
    list.PushBack(&values[0]);
    list.PushBack(&values[1]);
    EXPECT_TRUE(list.Remove(&values[0]));
  }  // destroying the list must leave the pointed-to ints alone (ASan checks)
  EXPECT_EQ(values[0] + values[1], 3);
}

// Removing after a remembered node: the head (no node), a middle node and
// the tail, with the tail and count kept right.
TEST(GlSListTest, RemoveAfterUnlinksTheFollowingNode) {
  GlSList<int> list;
  for (int i = 1; i <= 4; ++i) list.PushBack(i);
  GlSListNode<int>* second = list.Head()->next;
  EXPECT_TRUE(list.RemoveAfter(second));  // removes 3
  EXPECT_TRUE(list.RemoveAfter(nullptr));  // removes 1
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Front(), 2);
  EXPECT_EQ(list.Back(), 4);
  EXPECT_TRUE(list.RemoveAfter(list.Head()));  // removes the tail, 4
  EXPECT_EQ(list.Tail(), list.Head());
  EXPECT_FALSE(list.RemoveAfter(list.Tail()));  // nothing follows the tail
  list.PushBack(5);
  EXPECT_EQ(list.Back(), 5);
  EXPECT_EQ(list.Head()->next->item, 5);
  EXPECT_TRUE(list.RemoveAfter(nullptr));
  EXPECT_TRUE(list.RemoveAfter(nullptr));
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_FALSE(list.RemoveAfter(nullptr));
}
