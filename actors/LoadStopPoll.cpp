#include "actors/LoadStopPoll.h"

#include "actors/ActorHost.h"

LoadStopPoll::LoadStopPoll() : lastAsked_(std::chrono::steady_clock::now()) {}

bool LoadStopPoll::QuitRequested() {
  if (quit_) return true;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  if (now - lastAsked_ < kInterval) return false;
  lastAsked_ = now;
  ActorHost* host = TheActorHost();
  quit_ = host && host->QuitEndsGame();
  return quit_;
}
