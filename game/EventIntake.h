// EventIntake: what SDL's own event sources (the window system's input and
// window events, key repeat, SDL's SIGINT and SIGTERM handlers) may add to
// the event queue, installed as SDL's event filter.
//
// The queue holds 127 events and the main loop empties it only between
// events: a script that runs long (or never ends) lets input pile up.
//   - A quit is always noted as the pending quit (PendingQuit), which needs
//     no room, and is queued as well when there is room. SDL's signal
//     handlers call the filter too, so this part does nothing a signal
//     handler may not.
//   - Pointer motions are taken while fewer than kMotionMark events wait:
//     only the latest position matters, and SDL keeps it in the mouse state.
//   - The window events that change the game's state (focus, the window
//     shown or hidden, a resize) are taken while there is any room, and
//     kept for the main loop when there is none (KeptWindowEvents).
//   - Other input and window events are taken while fewer than kInputMark
//     wait. The places above are kept for a key press that quits the game
//     (Esc, when the game lets Esc quit), which is taken while there is any
//     room, and for the player's own events.
//   - Once input finds no room, no input is taken until the main loop has
//     emptied the queue and had one pass with nothing new in it, where it
//     runs what is due (a frame, timers): input that never stops coming
//     would otherwise keep the queue from ever being empty, and the frames
//     from ever coming. Meanwhile the window system's input is not even
//     queued by Xlib (X11InputBacklog), so a pump takes only the time to
//     read it; what it was is given back once input is taken again, after
//     the input event that found no room (held back there, as SDL has
//     counted it in its key and pointer state already).
// The events the player pushes itself do not pass through the filter.
#ifndef TVK_GAME_EVENTINTAKE_H
#define TVK_GAME_EVENTINTAKE_H

#include <SDL/SDL.h>

class EventIntake {
 public:
  static constexpr int kMotionMark = 64;
  static constexpr int kInputMark = 120;

  // Installs the filter (and X11InputBacklog's hook), and has the X server
  // leave out the releases of its key repeat (X11KeyRepeat). SDL forgets
  // the filter, and opens a new X connection, whenever its video part
  // starts, so this follows every start. Main thread.
  static void Install();
  // One pump of SDL's event sources (SDL_PumpEvents), input taken or not as
  // above; then the key state follows SDL's (tvkFollowSdlKeyState). Main
  // thread; everywhere the player pumps.
  static void Pump();
  // The filter: 1 lets SDL queue the event, 0 drops it. Main thread, or a
  // signal handler for a quit.
  static int Admit(const SDL_Event* event);
};

#endif
