// MusicLoader: loads music on threads of its own, so that a long load does
// not stall a frame. The desktop player hands medium- and low-priority music
// requests here; the handheld loads all music at once on the main thread.
//
// Every change of the music, on a loader thread or on the main thread, is
// made under one process-wide music lock (MuteEx), and every request takes a
// serial number: a loader whose request is no longer the latest when it gets
// the lock gives up. So the last request made, of whatever priority, decides
// which music ends up playing, whatever order the threads run in.
//
// Threads: requests are made on the main thread; each runs on a thread of
// its own; CancelAndWait (the controller calls it before audio closes) waits
// for every one of them.
#ifndef TVK_GAME_MUSICLOADER_H
#define TVK_GAME_MUSICLOADER_H

#include <SDL/SDL_mixer.h>
#include <SDL/SDL_thread.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "foundation/tvkString.h"

// A scoped hold of the process-wide music lock.
class MuteEx {
 public:
  // Waits for the lock.
  MuteEx();
  // Takes the lock only when it is free (see OwnsLock).
  explicit MuteEx(std::try_to_lock_t);
  virtual ~MuteEx();
  MuteEx(const MuteEx&) = delete;
  MuteEx& operator=(const MuteEx&) = delete;

  bool OwnsLock() const { return lock_.owns_lock(); }

 private:
  std::unique_lock<std::mutex> lock_;
};

// Where a request's music goes: the controller's current music and the
// plays it still has to start itself (see MusicReplaysFor). Touched only
// under the music lock.
struct MusicTarget {
  Mix_Music** music;
  int* replaysLeft;
};

// One request, owned by its loader thread.
struct MusicRequest {
  tvkString path;
  int volume;    // 0 .. 128
  int plays;     // at least 1
  int priority;  // 1 medium, 2 low (the thread runs below normal priority)
  uint64_t serial;
  MusicTarget target;
};

class MusicLoader {
 public:
  // The process's loader.
  static MusicLoader& Instance();

  // Whether music requests of priority 1 and 2 load here (the desktop).
  void EnableBackgroundLoading(bool enabled) { background_ = enabled; }
  bool LoadsInBackground() const { return background_; }

  // Starts a thread for the request and returns at once; false (logged)
  // when no thread can be started. Main thread.
  bool Request(const MusicTarget& target, const char* path, int volume, int plays, int priority);

  // Makes every request made so far out of date: the caller is about to
  // change the music itself (and then holds the music lock). Any thread.
  void Supersede() { latestSerial_.fetch_add(1); }

  // Supersedes every request and waits until every loader thread has ended.
  // Main thread, without the music lock.
  void CancelAndWait();

  // Loader threads not yet waited for (tests).
  int ThreadCount();
  // Waits for the loader threads that have ended and tells how many still
  // run. Main thread.
  int RunningCount();

  // Frees the old music and starts the new one from path; the music lock
  // must be held. Null music (not loadable) leaves nothing playing.
  static Mix_Music* ReplaceMusic(const MusicTarget& target, const char* path, int volume, int plays);

 private:
  struct Worker {
    MusicLoader* loader = nullptr;
    MusicRequest* request = nullptr;
    SDL_Thread* thread = nullptr;
    std::atomic<bool> done{false};
  };

  static int RunWorker(void* worker);

  MusicLoader() = default;
  void Load(MusicRequest* request);
  void JoinFinished();

  // Music that could not be loaded, reported once each (under the lock).
  std::set<std::string> unloadable_;
  bool background_ = false;
  std::atomic<uint64_t> latestSerial_{0};
  std::mutex workersLock_;
  std::list<std::unique_ptr<Worker>> workers_;
};

// The loop argument of Mix_PlayMusic for music played `plays` times, and
// the plays the controller must add itself (SDL_mixer 1.2 plays music once
// for 0 and 1 and n + 1 times for n >= 2). Defined with the controller's
// audio.
int MusicLoopsFor(int plays);
int MusicReplaysFor(int plays);

#endif
