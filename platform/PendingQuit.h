// PendingQuit: the player's one quit request that needs no room in SDL's
// event queue. The queue holds 127 events; a game whose script runs on while
// input or its own events pile up fills it, and a quit event pushed then is
// dropped. So a quit asked for from outside the game (SIGINT, SIGTERM,
// Ctrl-C in a text-art terminal, the window's close button), or one the game
// asks for when the queue is full, is also noted here, where the main loop
// and the running script's stop poll look before they look at the queue.
//
// A request stays raised until the main loop takes it; a quit queued for the
// same request is then one with it (the main loop drops it).
#ifndef TVK_PLATFORM_PENDINGQUIT_H
#define TVK_PLATFORM_PENDINGQUIT_H

class PendingQuit {
 public:
  // Notes a quit request. Any thread, and inside a signal handler.
  static void Raise();
  // True while a request is noted and not taken. Any thread.
  static bool IsRaised();
  // True once per request, which it takes back. Main thread.
  static bool Take();
  // Queues a quit event unless one waits already, or raises the request when
  // the queue has no room for it, so that the quit is not lost; arms the
  // quit watchdog for the game's quit. Main thread, with SDL started.
  static void Post();
};

#endif
