// Singly linked list with head, tail and count. Items are stored by value in
// one node each; a list of pointers never deletes what it points to. Pushing
// at either end and popping the front take constant time; PopBack, Remove
// and searches walk the list. Not thread-safe.
#ifndef TVK_FOUNDATION_GLSLIST_H
#define TVK_FOUNDATION_GLSLIST_H

template <typename T>
struct GlSListNode {
  GlSListNode* next = nullptr;  // null at the tail
  T item{};
};

template <typename T>
class GlSList {
 public:
  GlSList() = default;
  virtual ~GlSList() { Clear(); }

  GlSList(const GlSList& other) { AppendAll(other); }
  // Replaces the content with a copy of other's, in the same order.
  GlSList& operator=(const GlSList& other) {
    if (this != &other) {
      Clear();
      AppendAll(other);
    }
    return *this;
  }

  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  GlSListNode<T>* Head() const { return head_; }
  GlSListNode<T>* Tail() const { return tail_; }
  // The front and back items; the caller checks that the list is not empty.
  T& Front() { return head_->item; }
  const T& Front() const { return head_->item; }
  T& Back() { return tail_->item; }
  const T& Back() const { return tail_->item; }

  void PushFront(const T& item) {
    GlSListNode<T>* node = new GlSListNode<T>;
    node->item = item;
    node->next = head_;
    ++count_;
    if (!tail_) tail_ = node;
    head_ = node;
  }

  void PushBack(const T& item) {
    // The node is made before the links are read: the allocation may purge
    // memory, which edits the purgeable tracker's own list.
    GlSListNode<T>* node = new GlSListNode<T>;
    node->item = item;
    if (!tail_) {
      node->next = head_;
      head_ = node;
    } else {
      tail_->next = node;
    }
    tail_ = node;
    ++count_;
  }

  // Deletes the head node; nothing on an empty list.
  void PopFront() {
    if (!head_) return;
    GlSListNode<T>* next = head_->next;
    delete head_;
    --count_;
    head_ = next;
    if (!head_) tail_ = nullptr;
  }

  // Deletes the tail node (a walk from the head); nothing on an empty list.
  void PopBack() {
    if (!head_) return;
    GlSListNode<T>* previous = nullptr;
    GlSListNode<T>* node = head_;
    while (node->next) {
      previous = node;
      node = node->next;
    }
    if (previous) {
      previous->next = nullptr;
      tail_ = previous;
    } else {
      head_ = tail_ = nullptr;
    }
    delete node;
    --count_;
  }

  // Deletes the first node whose item equals item; false when there is none.
  bool Remove(const T& item) {
    GlSListNode<T>* previous = nullptr;
    for (GlSListNode<T>* node = head_; node; previous = node, node = node->next) {
      if (!(node->item == item)) continue;
      if (previous) {
        previous->next = node->next;
        if (node == tail_) tail_ = previous;
      } else {
        head_ = node->next;
        if (node == tail_) tail_ = node->next;
      }
      delete node;
      --count_;
      return true;
    }
    return false;
  }

  // Deletes the node after previous (the head when previous is null) in
  // constant time; false when there is none. Lets a caller that remembers
  // each item's predecessor remove items without a walk.
  bool RemoveAfter(GlSListNode<T>* previous) {
    GlSListNode<T>* node = previous ? previous->next : head_;
    if (!node) return false;
    if (previous)
      previous->next = node->next;
    else
      head_ = node->next;
    if (node == tail_) tail_ = previous;
    delete node;
    --count_;
    return true;
  }

  // Node holding the first item equal to item, or null.
  GlSListNode<T>* Find(const T& item) const {
    for (GlSListNode<T>* node = head_; node; node = node->next) {
      if (node->item == item) return node;
    }
    return nullptr;
  }

  void Clear() {
    GlSListNode<T>* node = head_;
    while (node) {
      GlSListNode<T>* next = node->next;
      delete node;
      node = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }

 private:
  void AppendAll(const GlSList& other) {
    for (GlSListNode<T>* node = other.head_; node; node = node->next) PushBack(node->item);
  }

  GlSListNode<T>* head_ = nullptr;
  GlSListNode<T>* tail_ = nullptr;
  int count_ = 0;
};

// Walks a list from head to tail. The successor is taken before the caller
// handles the current item, so the caller may Remove the current item and go
// on with Next. A null list walks nothing.
template <typename T>
class GlSListIterator {
 public:
  explicit GlSListIterator(const GlSList<T>* list) : list_(list) {}
  explicit GlSListIterator(const GlSList<T>& list) : list_(&list) {}

  void Begin() {
    node_ = list_ ? list_->Head() : nullptr;
    next_ = node_ ? node_->next : nullptr;
  }
  bool Done() const { return node_ == nullptr; }
  T& Current() const { return node_->item; }
  GlSListNode<T>* CurrentNode() const { return node_; }
  void Next() {
    node_ = next_;
    next_ = node_ ? node_->next : nullptr;
  }

 private:
  const GlSList<T>* list_;
  GlSListNode<T>* node_ = nullptr;
  GlSListNode<T>* next_ = nullptr;
};

#endif
