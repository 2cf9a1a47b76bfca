// X11InputBacklog: keeps the input waiting on SDL's X connection bounded,
// whatever rate other clients send it at.
//
// SDL 1.2's X11 pump reads and translates events for as long as the
// connection has any, and Xlib queues everything it reads: under input
// sent faster than SDL translates it, one pump never ends (no frame, no
// quit) and Xlib's queue grows without bound (gigabytes in two minutes).
// So the player looks at input as Xlib reads it (a wire-to-event hook on
// SDL's connection, for key presses and releases, button presses and
// releases and pointer motions), and does not queue it
//   - while the player refuses input (SetRefusing: its own event queue is
//     full and the main loop must first catch up), or
//   - while kMostQueued events wait in Xlib's queue already.
// Such input costs only its reading, so a pump ends as soon as the player
// has read what was sent, and memory stays that of kMostQueued events.
//
// What is not queued is noted (X11InputNotes): of each key and each button
// its last press and last release, and the last pointer motion; once a key
// has something noted, its events are noted until given back, so that they
// keep their order. Once input is taken again, GiveBackDropped puts them
// back in the order they came, so that the player still sees a key or
// button that went down meanwhile go down, ends with each in its last
// state, and with the pointer in its last place. Other events (the
// window's, the close button's) are always queued.
//
// The event that finds the player's queue at its mark (the one that starts
// the refusing) has been read and counted by SDL in its key, button and
// pointer state already: it is held back (HoldBack) and queued first when
// refusing ends, or the player would see that key's next event without it
// (a release without its press).
//
// Main thread: SDL's pump reads its connection there, and the hook runs
// inside Xlib then.
#ifndef TVK_PLATFORM_X11INPUTBACKLOG_H
#define TVK_PLATFORM_X11INPUTBACKLOG_H

union SDL_Event;

class X11InputBacklog {
 public:
  static constexpr int kMostQueued = 1024;

  // Hooks SDL's X connection (SdlX11Connection); nothing where SDL's video
  // driver is not X11. After every start of SDL's video; what was noted for
  // an earlier connection is forgotten.
  static void Attach();
  // The key, button or motion event SDL's event filter turns away as it
  // starts refusing input (see above); nothing where the hook is not
  // attached.
  static void HoldBack(const SDL_Event& event);
  // Whether input read from now on is refused (see above). The end of
  // refusing queues the event held back in SDL's queue.
  static void SetRefusing(bool refusing);
  // Puts the noted input back at the head of Xlib's queue, oldest first,
  // when input is taken and nothing waits there (after a pump that ended,
  // before the next): nothing queued can then be newer than what is put
  // back. Before SDL pumps.
  static void GiveBackDropped();
};

#endif
