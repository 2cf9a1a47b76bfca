// A connection to the X display, held while the media library starts.
//
// An X server that no client holds resets when its last client leaves, and
// a connection made while it resets is refused. SDL's video start connects
// to see whether the display answers, leaves, and connects again at once: on
// a display nobody else holds, that second connection can meet the reset
// ("Couldn't open X11 display"), the more often the busier the machine.
// Held from before the start until SDL holds connections of its own, this
// one keeps the server from resetting in between.
//
// A connection is made only where SDL would use X11 (DISPLAY set,
// SDL_VIDEODRIVER unset or naming x11, in any case); without one nothing
// changes: SDL finds out for itself whether the display answers. Main
// thread, at start-up.
#ifndef TVK_PLATFORM_DISPLAYCONNECTIONHOLD_H
#define TVK_PLATFORM_DISPLAYCONNECTIONHOLD_H

struct _XDisplay;

class DisplayConnectionHold {
 public:
  DisplayConnectionHold();
  // Leaves the display.
  ~DisplayConnectionHold();
  DisplayConnectionHold(const DisplayConnectionHold&) = delete;
  DisplayConnectionHold& operator=(const DisplayConnectionHold&) = delete;

 private:
  _XDisplay* display_ = nullptr;
};

#endif
