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
// What is not queued is noted: of each key and each button its last press
// and its last release, and the last pointer motion. Once input is taken
// again, GiveBackDropped puts them back in the order they came, so that the
// player still sees every key and button that went down meanwhile, ends
// with each in its last state, and with the pointer in its last place.
// Other events (the window's, the close button's) are always queued.
//
// Main thread: SDL's pump reads its connection there, and the hook runs
// inside Xlib then.
#ifndef TVK_PLATFORM_X11INPUTBACKLOG_H
#define TVK_PLATFORM_X11INPUTBACKLOG_H

class X11InputBacklog {
 public:
  static constexpr int kMostQueued = 1024;

  // Hooks SDL's X connection (SdlX11Connection); nothing where SDL's video
  // driver is not X11. After every start of SDL's video; what was noted for
  // an earlier connection is forgotten.
  static void Attach();
  // Whether input read from now on is refused (see above).
  static void SetRefusing(bool refusing);
  // Puts the noted input back at the head of Xlib's queue, oldest first,
  // when input is taken and nothing waits there (after a pump that ended,
  // before the next): nothing queued can then be newer than what is put
  // back. Before SDL pumps.
  static void GiveBackDropped();
};

#endif
