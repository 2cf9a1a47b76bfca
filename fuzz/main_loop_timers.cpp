// Random timer operations (add, remove, callbacks that add and remove
// timers) and random button words, driven through the main loop on a virtual
// clock and checked against a model of the timer list: a timer runs only
// when due, never twice at one game time (so never twice in one walk), never
// after its removal, and no timer is lost (the list's count matches the
// model, and every live timer runs once it is due). The key state of the
// button codes ends up as the last word the reader took.
#include <SDL/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "game/GameClock.h"
#include "game/KeyCodes.h"
#include "game/TimerList.h"
#include "fuzz/FuzzInput.h"
#include "game/FramePacer.h"
#include "game/GameControl.h"
#include "game/HandheldButtons.h"
#include "game/MainLoop.h"
#include "platform/ButtonDeviceHooks.h"
#include "platform/ClockHooks.h"

namespace {

using fuzz::Reader;
using fuzz::check;

enum Behaviour {
  kKeepInterval,
  kReturnZero,
  kNewInterval,
  kAddTimer,
  kRemoveOther,
  kRemoveSelfAndAdd,
  kRemoveSelf,
  kBehaviourCount,
};

constexpr int kMaxTimers = 48;

struct ModelTimer {
  tvkTimerID id = nullptr;
  bool alive = false;
  uint32_t interval = 0;
  uint32_t lastRun = 0;
  uint32_t lastRunSeen = UINT32_MAX;  // game time of the last callback
  bool ranInSweep = false;
  int behaviour = kKeepInterval;
};

struct Model {
  std::vector<ModelTimer*> timers;  // every timer ever made in this run
  uint32_t random = 1;
  bool quiet = false;  // callbacks only keep their interval

  uint32_t Next() {
    random = random * 1103515245u + 12345u;
    return random >> 8;
  }
  int AliveCount() const {
    int count = 0;
    for (const ModelTimer* timer : timers) count += timer->alive;
    return count;
  }
  ModelTimer* RandomAlive(const ModelTimer* except) {
    std::vector<ModelTimer*> alive;
    for (ModelTimer* timer : timers)
      if (timer->alive && timer != except) alive.push_back(timer);
    return alive.empty() ? nullptr : alive[Next() % alive.size()];
  }
};

Model* gModel = nullptr;

uint32_t RunModelTimer(uint32_t interval, void* param);

ModelTimer* AddModelTimer(uint32_t interval, int behaviour) {
  if (gModel->AliveCount() >= kMaxTimers) return nullptr;
  ModelTimer* timer = new ModelTimer;
  timer->interval = interval;
  timer->behaviour = behaviour;
  timer->lastRun = tvkGetTicks();
  timer->id = tvkAddTimer(interval, RunModelTimer, timer);
  check(timer->id != nullptr);
  timer->alive = true;
  gModel->timers.push_back(timer);
  return timer;
}

void RemoveModelTimer(ModelTimer* timer) {
  check(tvkRemoveTimer(timer->id));
  timer->alive = false;
}

uint32_t RunModelTimer(uint32_t interval, void* param) {
  ModelTimer* timer = static_cast<ModelTimer*>(param);
  uint32_t now = tvkGetTicks();
  check(timer->alive);                     // never after removal
  check(timer->lastRunSeen != now);        // never twice at one game time
  check(interval == timer->interval);
  check(interval != 0 && now - timer->lastRun >= interval && now > timer->lastRun);  // only when due
  timer->lastRun = now;
  timer->lastRunSeen = now;
  timer->ranInSweep = true;
  if (gModel->quiet) return interval;

  bool listChanged = false;
  bool removedSelf = false;
  uint32_t result = interval;
  switch (timer->behaviour) {
    case kReturnZero:
      result = 0;
      break;
    case kNewInterval:
      result = 1 + gModel->Next() % 50;
      break;
    case kAddTimer:
      listChanged = AddModelTimer(1 + gModel->Next() % 40, static_cast<int>(gModel->Next() % kBehaviourCount)) != nullptr;
      break;
    case kRemoveOther:
      if (ModelTimer* other = gModel->RandomAlive(timer)) {
        RemoveModelTimer(other);
        listChanged = true;
      }
      break;
    case kRemoveSelfAndAdd:
      RemoveModelTimer(timer);
      removedSelf = listChanged = true;
      AddModelTimer(1 + gModel->Next() % 40, kKeepInterval);
      result = 1 + gModel->Next() % 7;
      break;
    case kRemoveSelf:
      RemoveModelTimer(timer);
      removedSelf = listChanged = true;
      result = gModel->Next() % 2;
      break;
    default:
      break;
  }
  // What the list does with the result once the callback returns.
  if (removedSelf) return result;
  if (listChanged) {
    if (result != 0) timer->interval = result;
  } else if (result == 0) {
    timer->alive = false;
  } else {
    timer->interval = result;
  }
  return result;
}

// The button device: words queued by the input; an empty queue or a failure
// marker is a failed read.
std::deque<int64_t> gWords;
constexpr int64_t kFailedRead = -1;

int OpenFakeDevice(const char*) { return 3; }
bool ReadFakeWord(int, uint32_t* word) {
  if (gWords.empty()) return false;
  int64_t next = gWords.front();
  gWords.pop_front();
  if (next == kFailedRead) return false;
  *word = static_cast<uint32_t>(next);
  return true;
}
void CloseFakeDevice(int) {}

struct World {
  World() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
    ButtonDeviceHooks device = {OpenFakeDevice, ReadFakeWord, CloseFakeDevice};
    SetButtonDeviceHooks(device);
    controller = new GameControl;
    controller->gameMode = 1;
  }
  ScopedVirtualClock clock{1000};
  GameControl* controller;
};

void DrainEventQueue() {
  SDL_Event event;
  SDL_PumpEvents();
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) == 1) {
  }
}

// Every live timer runs once it is due, once no callback changes the list.
void CheckNoTimerLost(World& world, Model& model) {
  model.quiet = true;
  for (ModelTimer* timer : model.timers) timer->ranInSweep = false;
  uint32_t longest = 0;
  for (ModelTimer* timer : model.timers)
    if (timer->alive && timer->interval > longest) longest = timer->interval;
  for (uint32_t waited = 0; waited <= longest + 1; ++waited) {
    world.clock.Advance(1);
    tvkRunDueTimers();
  }
  for (ModelTimer* timer : model.timers) check(!timer->alive || timer->interval == 0 || timer->ranInSweep);
  check(tvkTimerCount() == model.AliveCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  Reader in{data, size};
  Model model;
  gModel = &model;
  tvkRemoveAllTimers();
  ResetGameClock();
  tvkClearKeyState();
  ResetMainLoop();
  DrainEventQueue();
  gWords.clear();
  world.clock.Set(1000);
  TheHandheldButtons().Open();
  MarkFrameDone();
  world.controller->SetFrameRate(10 + static_cast<int>(in.take(1) % 240));
  model.random = in.take(2) | 1;

  int steps = 0;
  while (in.size > 0 && steps < 400) {
    switch (in.take(1) % 5) {
      case 0:
        AddModelTimer(in.take(1) % 70, static_cast<int>(in.take(1) % kBehaviourCount));
        break;
      case 1:
        if (ModelTimer* victim = model.RandomAlive(nullptr)) RemoveModelTimer(victim);
        break;
      case 2: {
        uint32_t word = in.take(4);
        gWords.push_back((word & 0x80000000u) && (word & 1) ? kFailedRead : word);
        break;
      }
      case 3: {
        int count = 1 + static_cast<int>(in.take(1) % 8);
        for (int i = 0; i < count; ++i, ++steps) check(RunMainLoopStep() == 1);
        break;
      }
      case 4:
        check(tvkTimerCount() == model.AliveCount());
        break;
    }
    check(tvkTimerCount() == model.AliveCount());
  }

  // Let the reader take every queued word and the loop hand over every
  // event: the key state of the buttons is then the last word taken.
  model.quiet = true;
  for (int i = 0; i < 4000 && !gWords.empty(); ++i) check(RunMainLoopStep() == 1);
  for (int i = 0; i < 64; ++i) check(RunMainLoopStep() == 1);
  uint32_t lastWordTaken = TheHandheldButtons().LastWord();
  const uint8_t* keys = tvkGetKeyState(nullptr);
  for (int bit = 0; bit < kButtonBitCount; ++bit)
    check(keys[ButtonKeyCode(bit)] == ((lastWordTaken >> bit) & 1));

  CheckNoTimerLost(world, model);
  tvkRemoveAllTimers();
  for (ModelTimer* timer : model.timers) delete timer;
  gModel = nullptr;
  return 0;
}
