// stLine: one link of the activation-events canvas: the sender's clone
// name, the receiver's name and the Activation Event record that joins
// them. Two lines are equal when both names are (the record is not
// compared).
#ifndef TVK_ACTORS_STLINE_H
#define TVK_ACTORS_STLINE_H

#include "foundation/tvkString.h"

struct stAction;

struct stLine {
  tvkString sender;
  tvkString receiver;
  stAction* action = nullptr;

  bool operator==(const stLine& other) const {
    return sender == other.sender && receiver == other.receiver;
  }
};

#endif
