// Intrusive ring: an object holds its GlInsideNode inside itself and is
// linked into a circular doubly linked ring through it; the ring's head is a
// node with a null owner, held by the object that owns the ring (the image
// tree's child lists). A node that belongs to no ring links to itself.
// Destroying a node does not unlink it: its owner unlinks it first.
#ifndef TVK_FOUNDATION_GLINSIDENODE_H
#define TVK_FOUNDATION_GLINSIDENODE_H

template <typename T>
class GlInsideNode {
 public:
  // An empty ring head.
  GlInsideNode() : next(this), prev(this), owner(nullptr) {}
  // A ring of one standing for owner.
  explicit GlInsideNode(T ownerObject) : next(this), prev(this), owner(ownerObject) {}
  virtual ~GlInsideNode() {}

  GlInsideNode(const GlInsideNode&) = delete;
  GlInsideNode& operator=(const GlInsideNode&) = delete;

  // True for a ring head (null owner).
  bool IsSentinel() const { return owner == nullptr; }
  // True when the node links only to itself (an empty ring or a lone node).
  bool IsAlone() const { return next == this; }

  // Joins prev and next to each other; the node links to itself again.
  void Unlink() {
    prev->next = next;
    next->prev = prev;
    next = prev = this;
  }

  GlInsideNode* next;
  GlInsideNode* prev;
  T owner;
};

// Walks a ring from the member after the head back to the head.
template <typename T>
class GlInsideNodeIterator {
 public:
  explicit GlInsideNodeIterator(GlInsideNode<T>& sentinel) : sentinel_(&sentinel) {}

  void Begin() { current_ = sentinel_->next; }
  // True back at the head, or before Begin.
  bool Done() const { return current_ == nullptr || current_->owner == nullptr; }
  T Current() const { return current_->owner; }
  GlInsideNode<T>* CurrentNode() const { return current_; }
  void Next() { current_ = current_->next; }

  // Links node into the ring just before the current link; standing on the
  // head this appends node at the end of the ring. The node must be alone.
  void InsertBefore(GlInsideNode<T>* node) {
    GlInsideNode<T>* at = current_ ? current_ : sentinel_;
    node->prev = at->prev;
    at->prev->next = node;
    at->prev = node;
    node->next = at;
  }

 private:
  GlInsideNode<T>* sentinel_;
  GlInsideNode<T>* current_ = nullptr;
};

#endif
