// X11InputNotes: what is kept of the input events the player does not
// queue (X11InputBacklog), and what is given back of it.
//
// Of each key and each button its last press and its last release, and the
// pointer's last motion. They are given back oldest first, so that the
// player ends with each key and button in its last state and the pointer in
// its last place, and still sees a key or button that went down meanwhile
// go down. A key's release that came before its last press is not given
// back: after it the key is down again, and SDL takes a release followed at
// once by a press of the same key for the server's key repeat and drops
// both, which would leave a held key up. SDL drops a key's press or release
// that does not change the key's state, but not a button's: a button's
// that would not change its state for the player is not given back.
//
// Whoever notes a key's event keeps noting that key's events until they are
// given back (Holds), so a key's events never overtake each other.
//
// Not thread-safe; X11InputBacklog's on the main thread.
#ifndef TVK_PLATFORM_X11INPUTNOTES_H
#define TVK_PLATFORM_X11INPUTNOTES_H

#include <X11/Xlib.h>

#include <vector>

class X11InputNotes {
 public:
  // Whether events of this type are input noted here: key and button
  // presses and releases, pointer motions.
  static bool IsInput(int type);

  // Notes an input event that came after everything noted so far.
  void NoteNewest(const XEvent& event);
  // Notes input events that waited in Xlib's queue, in their order there:
  // they came before what was noted since they were queued, which is all
  // that is noted of their keys and buttons (see Holds); events of other
  // types are passed over.
  void NoteQueued(const std::vector<XEvent>& queued);
  // Whether anything of the event's key, button or the pointer (for a
  // motion) is noted.
  bool Holds(const XEvent& event) const;
  bool HoldsAny() const { return holdsAny_; }
  // What is given back (see above), oldest first, to a player whose buttons
  // 1 to 8 are down where their bits (1 << (button - 1)) are set in
  // buttonsDown; forgets everything.
  std::vector<XEvent> TakeGivenBack(unsigned buttonsDown);
  void Forget();

 private:
  // Key codes and button numbers are one byte on the wire.
  static constexpr int kDetails = 256;

  // One event noted, and when it came among the others noted: those taken
  // from the queue below zero.
  struct Noted {
    XEvent event;
    bool present = false;
    long order = 0;
  };
  // A key's or a button's.
  struct PressAndRelease {
    Noted press;
    Noted release;
  };

  // The key's or button's; null for a motion.
  const PressAndRelease* DeviceOf(const XEvent& event) const;
  Noted* PlaceOf(const XEvent& event);
  static Noted* KeyOrButtonPlace(PressAndRelease* device, int type);
  static void AddKeyGivenBack(const PressAndRelease& key, std::vector<const Noted*>* given);
  static void AddButtonGivenBack(const PressAndRelease& button, std::vector<const Noted*>* given);
  static std::vector<XEvent> ChangingButtonState(const std::vector<const Noted*>& given, unsigned buttonsDown);

  PressAndRelease keys_[kDetails];
  PressAndRelease buttons_[kDetails];
  Noted motion_;
  long newest_ = 0;
  bool holdsAny_ = false;
};

#endif
