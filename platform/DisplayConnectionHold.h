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
// A display can also take the connection and never answer (a server that is
// stopped, or any program listening on its socket): Xlib's connect waits for
// the answer for ever, and so would SDL's. The connection is made on a
// thread of its own, waited for at most kAnswerSeconds; a display that has
// not answered by then is one that does not answer (SilentDisplay), and the
// player ends as without a display instead of starting SDL on it. The
// thread, still waiting, is left to the end of the process.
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
  // A server on a busy machine may take seconds to answer a new client: the
  // limit tells a slow display from a silent one, not a fast one from a slow.
  static constexpr int kAnswerSeconds = 10;

  DisplayConnectionHold();
  // Leaves the display.
  ~DisplayConnectionHold();
  DisplayConnectionHold(const DisplayConnectionHold&) = delete;
  DisplayConnectionHold& operator=(const DisplayConnectionHold&) = delete;

  // True when the display took the connection and gave no answer within
  // kAnswerSeconds.
  bool SilentDisplay() const { return silent_; }

 private:
  _XDisplay* display_ = nullptr;
  bool silent_ = false;
};

#endif
