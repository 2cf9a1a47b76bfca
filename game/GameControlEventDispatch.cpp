// Least version of the event handler, until event dispatch and the frame
// step land: a quit ends a standalone game, a frame event counts the frame,
// key events are mapped and remembered; nothing reaches actors yet. The
// input test for modal actors is whole.
#include "actors/Actor.h"
#include "game/FramePacer.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/FrameStep.h"
#include "game/MainLoop.h"

bool GameControl::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (!quitGuard) {
        quitGuard = 1;
        if (IsStandalone()) return false;
        quitGuard = 0;
      }
      break;
    case kFrameEvent:
      if (paused) break;
      SetFrameDone(false);
      SetFrameDue(false);
      lastFrameTime = tvkGetTicks();
      ++gFrameCounter;
      notFirstFrame = 1;
      RunFrameStep(*this);
      break;
    case SDL_KEYDOWN: {
      SDLKey key = MapDeviceKey(MapScriptKey(event.key.keysym.sym));
      keysDown.Add(key, 1);
      lastKey = key;
      keyHistory.PushFront(static_cast<unsigned short>(key));
      if (keyHistory.Count() > kKeyHistoryLength) keyHistory.PopBack();
      break;
    }
    case SDL_KEYUP:
      keysDown.Remove(MapDeviceKey(MapScriptKey(event.key.keysym.sym)));
      hitIndex = 0;
      break;
    default:
      break;
  }
  MarkFrameDone();
  return true;
}

bool GameControl::AcceptsInput(Actor* actor) const {
  if (!modalActor) return true;
  // Up the parent chain from the actor itself; values below
  // kFirstActorAddress (none, or a reserved target) end it.
  for (Actor* at = actor; reinterpret_cast<uintptr_t>(at) >= kFirstActorAddress; at = at->GetParent())
    if (at == modalActor) return true;
  return false;
}
