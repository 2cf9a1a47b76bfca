// MusicLoader: one thread per music request, the last request winning.
#include "game/MusicLoader.h"

#include "foundation/AudioFiles.h"
#include "platform/HostThreads.h"
#include "platform/tvkLog.h"

namespace {

// The request priority at which Load lowers its thread's priority.
constexpr int kLowPriorityMusic = 2;

// One mutex for the process; every MuteEx locks this one.
std::mutex& MusicLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

MuteEx::MuteEx() : lock_(MusicLock()) {}

MuteEx::MuteEx(std::try_to_lock_t) : lock_(MusicLock(), std::try_to_lock) {}

MuteEx::~MuteEx() {}

MusicLoader& MusicLoader::Instance() {
  // Created on the first call and never deleted.
  static MusicLoader* loader = new MusicLoader();
  return *loader;
}

Mix_Music* MusicLoader::ReplaceMusic(const MusicTarget& target, const char* path, int volume, int plays) {
  // The old music is freed before the new load, so a failed or empty path leaves nothing playing
  // and replaysLeft at 0.
  if (*target.music) Mix_FreeMusic(*target.music);
  *target.replaysLeft = 0;
  *target.music = (path && *path) ? LoadMusicFile(path) : nullptr;
  if (!*target.music) return nullptr;
  Mix_PlayMusic(*target.music, MusicLoopsFor(plays));
  *target.replaysLeft = MusicReplaysFor(plays);
  // Plays are split between SDL_mixer's loop count and replaysLeft (MusicLoopsFor,
  // MusicReplaysFor).
  Mix_VolumeMusic(volume);
  return *target.music;
}

bool MusicLoader::Request(const MusicTarget& target, const char* path, int volume, int plays, int priority) {
  JoinFinished();
  std::unique_ptr<Worker> worker(new Worker());
  worker->loader = this;
  worker->request = new MusicRequest{tvkString(path ? path : ""), volume, plays, priority,
                                     latestSerial_.fetch_add(1) + 1, target};
  // Held across thread creation and push_back. A thread that ends at once is joined only after it
  // is listed, since JoinFinished needs this lock.
  std::lock_guard<std::mutex> hold(workersLock_);
  worker->thread = SDL_CreateThread(RunWorker, worker.get());
  if (!worker->thread) {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "no thread to load music %s (%s); it is not played", path ? path : "",
           SDL_GetError());
    delete worker->request;
    return false;
  }
  workers_.push_back(std::move(worker));
  return true;
}

int MusicLoader::RunWorker(void* data) {
  Worker* worker = static_cast<Worker*>(data);
  worker->loader->Load(worker->request);
  // Load has already deleted the request. done is set last, so JoinFinished waits only for threads
  // that have finished their work.
  worker->request = nullptr;
  worker->done.store(true);
  return 0;
}

void MusicLoader::Load(MusicRequest* request) {
  {
    MuteEx guard;
    // A later request (or a change the main thread made itself) wins.
    if (request->serial == latestSerial_.load()) {
      if (request->priority == kLowPriorityMusic) LowerCurrentThreadPriority();
      const char* path = request->path.GetCharBuf();
      // insert(...).second is true only the first time a path fails, so each unloadable path is
      // logged once.
      if (!ReplaceMusic(request->target, path, request->volume, request->plays) &&
          unloadable_.insert(path).second)
        tvkLog(TVK_LOG_WARNING, "AUDIO", "music %s cannot be loaded", path);
    }
  }
  delete request;
}

void MusicLoader::JoinFinished() {
  std::lock_guard<std::mutex> hold(workersLock_);
  for (auto it = workers_.begin(); it != workers_.end();) {
    if ((*it)->done.load()) {
      SDL_WaitThread((*it)->thread, nullptr);
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void MusicLoader::CancelAndWait() {
  // Supersede comes first, so threads not yet past the serial check give up. The list is swapped
  // out under the lock and waited for after releasing it.
  Supersede();
  std::list<std::unique_ptr<Worker>> all;
  {
    std::lock_guard<std::mutex> hold(workersLock_);
    all.swap(workers_);
  }
  for (auto& worker : all) SDL_WaitThread(worker->thread, nullptr);
}

int MusicLoader::ThreadCount() {
  std::lock_guard<std::mutex> hold(workersLock_);
  return int(workers_.size());
}

int MusicLoader::RunningCount() {
  JoinFinished();
  return ThreadCount();
}
