// PendingQuit: the player's one quit request that needs no room in SDL's
// event queue. The queue holds 127 events; a game whose script runs on while
// input or its own events pile up fills it, and a quit event pushed then is
// dropped. So a quit asked for from outside the game (SIGINT, SIGTERM,
// Ctrl-C in a text-art terminal, the window's close button), or one the game
// asks for when the queue is full, is also noted here, where the main loop
// looks before it looks at the queue.
//
// The two kinds differ while a script runs. A quit from outside stops it
// (the running script's stop poll looks at IsRaised). The game's own quit
// (Esc in a game that lets Esc quit, Exit Game) does not: the script that
// asked goes on to its end, and the game ends when the main loop reads the
// quit; the quit watchdog is armed then, not when the game asks.
//
// A request stays noted until the main loop takes it; a quit queued for the
// same request is then one with it (the main loop drops it).
#ifndef TVK_PLATFORM_PENDINGQUIT_H
#define TVK_PLATFORM_PENDINGQUIT_H

#include <SDL/SDL.h>

class PendingQuit {
 public:
  // Notes a quit request from outside the game. Any thread, and inside a
  // signal handler.
  static void Raise();
  // True while a request from outside is noted and not taken. Any thread.
  static bool IsRaised();
  // True once per request not queued (from outside, or the game's own that
  // found the queue full), which it takes back. Main thread.
  static bool Take();
  // The game's own quit: queues a quit event unless one waits already, or
  // notes it for Take when the queue has no room for it, so that the quit is
  // not lost. Main thread, with SDL started.
  static void Post();
  // True when the event is a quit that Post queued (it carries a mark).
  static bool IsGamesQuit(const SDL_Event& event);
  // The main loop read a quit (queued or taken): the game's own request is
  // over, and the quit watchdog is armed for it. Main thread.
  static void NoteRead();
};

#endif
