// LoadStopPoll: asks the actors' host, between the records a long load
// reads, whether a quit request ends the game, so that a player told to
// quit while it loads thousands of actors stops at once instead of after
// the load. The host is asked at most once per interval (asking looks at
// the event queue), the clock once per record; the first time at once.
#ifndef TVK_ACTORS_LOADSTOPPOLL_H
#define TVK_ACTORS_LOADSTOPPOLL_H

#include <chrono>

class LoadStopPoll {
 public:
  static constexpr std::chrono::milliseconds kInterval{20};

  LoadStopPoll();
  // True once the host has answered that a quit request ends the game; it
  // stays true.
  bool QuitRequested();

 private:
  std::chrono::steady_clock::time_point lastAsked_;
  bool quit_ = false;
};

#endif
