#include "actors/LoadStopPoll.h"

#include "actors/ActorHost.h"

// The first question is asked at once: a quit already waiting stops the
// step before its first record.
LoadStopPoll::LoadStopPoll() : lastAsked_(std::chrono::steady_clock::now() - kInterval) {}

bool LoadStopPoll::QuitRequested() {
  if (quit_) return true;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  if (now - lastAsked_ < kInterval) return false;
  lastAsked_ = now;
  ActorHost* host = TheActorHost();
  quit_ = host && host->QuitEndsGame();
  return quit_;
}
