// PointerGrabProbe: whether another client of the X display holds the
// pointer. SDL takes the pointer when it opens a full-screen screen on X11,
// and while another client holds it SDL tries again every 100 ms without
// end, inside the call that sets the video mode, where no quit reaches the
// player. Asked first, the player can play in a window instead.
//
// Asks only where SDL's video driver is X11 (SDL_VideoDriverName), through a
// connection of its own that takes the pointer for a moment and gives it
// back. Main thread, with SDL's video started.
#ifndef TVK_PLATFORM_POINTERGRABPROBE_H
#define TVK_PLATFORM_POINTERGRABPROBE_H

class PointerGrabProbe {
 public:
  // True when SDL draws on an X display and another client holds its
  // pointer; false when it is free, when this cannot be known, and while
  // SDL's screen is a full screen (the pointer is then SDL's own).
  static bool PointerHeldElsewhere();
};

#endif
