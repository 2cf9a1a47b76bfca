// Path points of a path being drawn (see PathPoint.h).
#include "actors/PathPoint.h"

#include "actors/ActorHost.h"
#include "actors/Axis.h"
#include "actors/Path.h"
#include "sprite/KrImage.h"

// Raised in the constructor and lowered in the destructor, only for points made with no previous
// point.
int PathPoint::chainCount_ = 0;

namespace {

// Every later point is parented to the chain's first point, so its position is relative to that
// first point; a first point gets no parent.
Actor* ChainParent(PathPoint* previous) { return previous ? previous->GetFirst() : nullptr; }

}  // namespace

PathPoint::PathPoint(int x, int y, PathPoint* previous, bool draggable, Path* path, int index)
    : Actor(tvkString("PathPoint"), ChainParent(previous), kActorSprite, 0, 0, false, nullptr,
            false, -1),
      previous_(previous),
      next_(nullptr),
      draggable_(draggable ? 1 : 0),
      path_(path),
      index_(index),
      startsChain_(previous ? 0 : 1) {
  // Makes the point's sprite node with the built-in point image.
  AddAnimation(tvkString("iconPath"), tvkString("kefaiconPath.bmp"), 2, 1, 0, 0, 0, false);
  SetAnimation(tvkString("iconPath"), false);
  if (startsChain_) {
    GetImage()->SetDepth(kFirstPointDepth);
    ++chainCount_;
  }
  SetPosition(double(x), double(y), false);
  // Points after the first show animation frame 1; a first point keeps the frame that SetAnimation
  // left.
  if (previous_) SetAnimationFrame(1);
  SetTransparency(0.2);
}

PathPoint::~PathPoint() {
  if (startsChain_) --chainCount_;
  // The point before forgets this one, so that it never deletes it again.
  if (previous_ && previous_->next_ == this) previous_->next_ = nullptr;
  // The next point's back link is cleared before it is deleted, so its destructor skips the
  // previous point's branch and does not reach back into this one.
  PathPoint* after = next_;
  next_ = nullptr;
  if (after) {
    after->previous_ = nullptr;
    delete after;
  }
}

PathPoint* PathPoint::AddNext(int x, int y, bool draggable, Path* path, int index) {
  PathPoint* point = new PathPoint(x, y, this, draggable, path, index);
  next_ = point;
  return point;
}

PathPoint* PathPoint::GetFirst() {
  PathPoint* point = this;
  while (point->previous_) point = point->previous_;
  return point;
}

int PathPoint::CountPoints() {
  int count = 0;
  for (PathPoint* point = GetFirst(); point; point = point->next_) ++count;
  return count;
}

void PathPoint::Unlink() {
  if (!previous_) return;
  PathPoint* before = previous_;
  before->next_ = next_;
  if (next_) next_->previous_ = before;
  // Each later point takes its predecessor's index plus one: unlinking index 2 of 0..4 turns 3 and
  // 4 into 2 and 3.
  for (PathPoint* point = before->next_; point; point = point->next_)
    point->index_ = point->previous_->index_ + 1;
  // Taken out of the chain first, so that deleting it deletes nothing else.
  previous_ = nullptr;
  next_ = nullptr;
  // This point must not be touched by the caller after Unlink returns.
  delete this;
}

bool PathPoint::OnMouseButtonDown(int, int, int) { return draggable_ != 0; }

stCursor* PathPoint::GetCursor() {
  if (!draggable_) return nullptr;
  SetCursor(tvkString("kefacursorMao.bmp"), 1, 1, 7, 0);
  return &cursor;
}

void PathPoint::OnMouseMove(int, int) {
  ActorHost* controller = TheActorHost();
  if (!path_ || !controller || controller->GetCapturedActor() != this) return;
  KrImage* image = GetImage();
  // Image position in the parent's coordinates: the path's origin for the first point, otherwise a
  // key's position relative to that origin.
  int x = image->X(0), y = image->Y(0);
  if (index_ == 0)
    path_->SetOrigin(x, y);
  else
    path_->SetKeyPosition(index_, x, y);
  // Re-timed on every move, so the keys' frames follow the new lengths while dragging.
  path_->SpaceKeysByDistance();
  if (Actor* root = controller->RootActor()) root->GetImage()->MarkChanged();
}
