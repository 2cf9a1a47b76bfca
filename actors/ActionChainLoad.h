// ActionChainLoad: reads the Action record of an offset in the game stream
// and, up its parent names, the records of its parents, as one load.
//
// A chain of parents is as long as the game file makes it (tens of thousands
// of records), so the load keeps no stack frame per link and no walk of the
// chain per link: it reads upwards, link by link, until a parent name finds
// an Action that exists, names no record, or closes a cycle; then links the
// chain from the top down.
//
// Cycles. A record met twice is a cycle, whatever names led to it: the index
// may file one record under several names, and a table may name itself
// through another of them. The inheritance that leads back to a record (or
// an Action) of the same load is dropped with the warning of every cycle.
// Events follow parent names through the module map, so a cycle of names
// alone (through Actions loaded before) is refused too.
//
// Between the records it reads the load asks the load's stop poll whether a
// quit request ends the game; then it reads no further (the game ends, the
// parents left unread would never be seen).
#ifndef TVK_ACTORS_ACTIONCHAINLOAD_H
#define TVK_ACTORS_ACTIONCHAINLOAD_H

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "actors/Action.h"
#include "actors/LoadStopPoll.h"

struct tvkRWops;

class ActionChainLoad {
 public:
  explicit ActionChainLoad(tvkRWops* stream) : stream_(stream) {}

  // The Action of the record at offset, its parents found or read and
  // retained, key maps and the records' damage registered; name is the name
  // it was looked for under. Null when the record is refused whole. The
  // stream position is kept.
  Action* Run(uint32_t offset, const tvkString& name);

  // Drops the inheritance that closes a cycle of parent names among the
  // Actions of a map, each cycle once, in time linear in the Actions walked.
  static void RefuseNameCycles(Action::ActionMap& map);

 private:
  struct Link {
    Action* action;
    Action* parent;  // found or read for it (null: none)
  };

  // A new Action read from the record at offset (looked for under name),
  // appended to the chain and held by the load (an Action of the same name
  // read later must not delete it from under the load). Null when the
  // record is refused whole: it is noted, so that it is not read again.
  Action* Read(uint32_t offset, const tvkString& name);
  // Finds or reads the parent of the chain's last Action; true when it read
  // a new record (the chain grew). A parent refused whole leaves the last
  // Action without one.
  bool TakeParentOfLast();
  // Drops every parent name of the load that closes a cycle of names.
  void RefuseNameCyclesOfLoad();
  // Each Action of the load retains the parent found for it, top first.
  void LinkFromTheTop();
  // Enters the loaded Actions that inherit key records in the key maps.
  void RegisterKeys();
  // Gives up the load's own references; an Action of the chain that nobody
  // holds and no name reaches any more is deleted. The first Action.
  Action* Finish();

  // Walks of parent names from each start; the first revisit within a walk
  // drops the parent name of the Action before it. visited carries over.
  static void RefuseNameCyclesFrom(const std::vector<Action*>& starts);

  tvkRWops* stream_;
  std::vector<Link> chain_;  // child first
  std::unordered_set<uint32_t> offsets_;
  std::unordered_set<const Action*> members_;
  LoadStopPoll stop_;
  bool quit_ = false;
};

#endif
