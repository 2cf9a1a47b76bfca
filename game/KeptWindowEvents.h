// KeptWindowEvents: the window events that change the game's state (the
// input focus, the pointer's focus, the window shown or hidden, a resize),
// kept here when the event queue has no room for them, and queued again by
// the main loop once it has. SDL has already changed its own state (its
// application state, its screen) when it offers such an event: one lost
// would leave the game apart from it for good, for example suspended while
// the window has the focus.
//
// Of each focus bit only its last change is kept, and of resizes only the
// last size: what the game does with them depends on where they end, not
// on how they went. Once one kind is kept, later events of that kind are
// kept behind it, so that the queue never holds an older state than the one
// kept. Main thread.
#ifndef TVK_GAME_KEPTWINDOWEVENTS_H
#define TVK_GAME_KEPTWINDOWEVENTS_H

#include <SDL/SDL.h>

class KeptWindowEvents {
 public:
  // True for the events kept here when there is no room for them.
  static bool ChangesGameState(const SDL_Event& event);
  // True when an event of the event's kind is kept: the event must be kept
  // behind it rather than queued.
  static bool KeepsKindOf(const SDL_Event& event);
  // Keeps the event (one of ChangesGameState's).
  static void Keep(const SDL_Event& event);
  // Queues the kept events as far as the queue has room, each kind in one
  // event; what does not fit stays kept.
  static void Requeue();
  // Forgets everything kept (a new start of the media library).
  static void Clear();
};

#endif
