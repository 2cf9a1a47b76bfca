// A load stop for tests of the readers of long tables: says stop from its
// n-th ask on (never when n is 0) and counts the asks, so a test knows how
// far a reader went after it was told.
#ifndef TVK_TESTS_FOUNDATION_STOPATASK_H
#define TVK_TESTS_FOUNDATION_STOPATASK_H

#include "foundation/LoadStop.h"

class StopAtAsk : public LoadStop {
 public:
  explicit StopAtAsk(int n) : n_(n) {}
  bool Requested() override { return ++asks_ >= n_ && n_ > 0; }
  int Asks() const { return asks_; }

 private:
  int n_;
  int asks_ = 0;
};

#endif
