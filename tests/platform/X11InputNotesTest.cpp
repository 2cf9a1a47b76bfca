// What the player gives back of the input it did not queue: each key and
// button ends in its last state, a key that went down meanwhile is seen
// going down, and the pointer ends in its last place. Each case's events
// carry their place in the sequence as their time, and the expected events
// are worked out by hand from the sequence.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/X11InputNotes.h"

namespace {

constexpr unsigned kSpace = 65;  // key codes as a server gives them
constexpr unsigned kA = 38;
constexpr unsigned kNoButtonDown = 0;

XEvent Key(int type, unsigned keycode, Time time) {
  XEvent event = {};
  event.type = type;
  event.xkey.keycode = keycode;
  event.xkey.time = time;
  return event;
}
XEvent Button(int type, unsigned button, Time time) {
  XEvent event = {};
  event.type = type;
  event.xbutton.button = button;
  event.xbutton.time = time;
  return event;
}
XEvent Motion(int x, int y, Time time) {
  XEvent event = {};
  event.type = MotionNotify;
  event.xmotion.x = x;
  event.xmotion.y = y;
  event.xmotion.time = time;
  return event;
}

// An event as "P65@3": press (P), release (R) or motion (M), its key code,
// button or place, and its time.
std::string Described(const XEvent& event) {
  switch (event.type) {
    case KeyPress:
    case KeyRelease:
      return std::string(event.type == KeyPress ? "P" : "R") + std::to_string(event.xkey.keycode) + "@" +
             std::to_string(event.xkey.time);
    case ButtonPress:
    case ButtonRelease:
      return std::string(event.type == ButtonPress ? "BP" : "BR") + std::to_string(event.xbutton.button) + "@" +
             std::to_string(event.xbutton.time);
    case MotionNotify:
      return "M" + std::to_string(event.xmotion.x) + "," + std::to_string(event.xmotion.y) + "@" +
             std::to_string(event.xmotion.time);
    default:
      return "other@" + std::to_string(event.xany.serial);
  }
}

std::vector<std::string> Described(const std::vector<XEvent>& events) {
  std::vector<std::string> described;
  for (const XEvent& event : events) described.push_back(Described(event));
  return described;
}

// Every case as the hook notes it (each event newest) and as waiting in
// Xlib's queue when refusing starts.
TEST(X11InputNotes, EachKeyAndButtonEndsInItsLastStateAfterItsPresses) {
  const struct {
    const char* what;
    std::vector<XEvent> sequence;
    std::vector<std::string> givenBack;
  } cases[] = {
      {"press, release, press, release: the last tap",
       {Key(KeyPress, kSpace, 1), Key(KeyRelease, kSpace, 2), Key(KeyPress, kSpace, 3), Key(KeyRelease, kSpace, 4)},
       {"P65@3", "R65@4"}},
      {"release, press, release (held before): the last tap",
       {Key(KeyRelease, kSpace, 1), Key(KeyPress, kSpace, 2), Key(KeyRelease, kSpace, 3)},
       {"P65@2", "R65@3"}},
      {"release, press: held, and no release before the press",
       {Key(KeyRelease, kSpace, 1), Key(KeyPress, kSpace, 2)},
       {"P65@2"}},
      {"press, release, press: held", {Key(KeyPress, kSpace, 1), Key(KeyRelease, kSpace, 2), Key(KeyPress, kSpace, 3)},
       {"P65@3"}},
      {"a press only", {Key(KeyPress, kSpace, 7)}, {"P65@7"}},
      {"a release only", {Key(KeyRelease, kSpace, 7)}, {"R65@7"}},
      {"thirty taps of two keys in turn: the last of each, in their order",
       [] {
         std::vector<XEvent> taps;
         for (Time t = 1; t <= 120; t += 4) {
           taps.push_back(Key(KeyPress, kSpace, t));
           taps.push_back(Key(KeyRelease, kSpace, t + 1));
           taps.push_back(Key(KeyPress, kA, t + 2));
           taps.push_back(Key(KeyRelease, kA, t + 3));
         }
         return taps;
       }(),
       {"P65@117", "R65@118", "P38@119", "R38@120"}},
      {"clicks: the last, apart from a key of the same number",
       {Button(ButtonPress, 1, 1), Button(ButtonRelease, 1, 2), Key(KeyPress, 1, 3), Button(ButtonPress, 1, 4),
        Button(ButtonRelease, 1, 5)},
       {"P1@3", "BP1@4", "BR1@5"}},
      {"a button released, pressed: held", {Button(ButtonRelease, 3, 1), Button(ButtonPress, 3, 2)}, {"BP3@2"}},
      {"a hundred motions: the last place",
       [] {
         std::vector<XEvent> motions;
         for (Time t = 1; t <= 100; ++t) motions.push_back(Motion(int(t * 3 % 640), int(t * 7 % 480), t));
         return motions;
       }(),
       {"M300,220@100"}},
      {"motions between taps: each last one in its order",
       {Motion(5, 6, 1), Key(KeyPress, kA, 2), Motion(7, 8, 3), Key(KeyRelease, kA, 4)},
       {"P38@2", "M7,8@3", "R38@4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    X11InputNotes noted;
    for (const XEvent& event : c.sequence) noted.NoteNewest(event);
    EXPECT_EQ(c.givenBack, Described(noted.TakeGivenBack(kNoButtonDown))) << "noted as read";
    EXPECT_FALSE(noted.HoldsAny());
    EXPECT_TRUE(noted.TakeGivenBack(kNoButtonDown).empty()) << "given back twice";

    X11InputNotes queued;
    queued.NoteQueued(c.sequence);
    EXPECT_EQ(c.givenBack, Described(queued.TakeGivenBack(kNoButtonDown))) << "taken from the queue";
  }
}

// The queue's events came before those noted while it was at its bound;
// both parts of a sequence cut anywhere give back what the whole does.
TEST(X11InputNotes, QueuedEventsComeBeforeThoseNotedWhileTheQueueWasFull) {
  const std::vector<XEvent> sequence = {Key(KeyPress, kSpace, 1),   Key(KeyRelease, kSpace, 2), Motion(1, 2, 3),
                                        Key(KeyPress, kSpace, 4),   Key(KeyRelease, kSpace, 5), Motion(3, 4, 6),
                                        Key(KeyPress, kSpace, 7),   Button(ButtonPress, 1, 8),  Motion(9, 9, 9),
                                        Button(ButtonRelease, 1, 10)};
  const std::vector<std::string> whole = {"P65@7", "BP1@8", "M9,9@9", "BR1@10"};
  for (size_t cut = 0; cut <= sequence.size(); ++cut) {
    SCOPED_TRACE("queued: the first " + std::to_string(cut));
    X11InputNotes notes;
    for (size_t i = cut; i < sequence.size(); ++i) notes.NoteNewest(sequence[i]);
    notes.NoteQueued(std::vector<XEvent>(sequence.begin(), sequence.begin() + long(cut)));
    EXPECT_EQ(whole, Described(notes.TakeGivenBack(kNoButtonDown)));
  }
}

// A button's press or release that would not change its state for the
// player is not given back: SDL would pass it on as it is.
TEST(X11InputNotes, AButtonIsGivenBackFromTheStateThePlayerHasItIn) {
  constexpr unsigned kLeftDown = 1u << 0, kRightDown = 1u << 2;
  const struct {
    const char* what;
    std::vector<XEvent> sequence;
    unsigned buttonsDown;
    std::vector<std::string> givenBack;
  } cases[] = {
      {"down, then clicked: its release", {Button(ButtonPress, 1, 1), Button(ButtonRelease, 1, 2)}, kLeftDown,
       {"BR1@2"}},
      {"up, then clicked: the click", {Button(ButtonPress, 1, 1), Button(ButtonRelease, 1, 2)}, kRightDown,
       {"BP1@1", "BR1@2"}},
      {"down, released and pressed again: both", {Button(ButtonRelease, 3, 1), Button(ButtonPress, 3, 2)},
       kRightDown, {"BR3@1", "BP3@2"}},
      {"down, pressed only: nothing", {Button(ButtonPress, 3, 1)}, kRightDown, {}},
      {"up, released only: nothing", {Button(ButtonRelease, 1, 1)}, kRightDown, {}},
      {"a button beyond the eighth: as it came", {Button(ButtonPress, 9, 1), Button(ButtonRelease, 9, 2)},
       kLeftDown | kRightDown, {"BP9@1", "BR9@2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    X11InputNotes notes;
    for (const XEvent& event : c.sequence) notes.NoteNewest(event);
    EXPECT_EQ(c.givenBack, Described(notes.TakeGivenBack(c.buttonsDown)));
  }
}

TEST(X11InputNotes, HoldsAKeyFromItsFirstNoteUntilGivenBack) {
  X11InputNotes notes;
  EXPECT_FALSE(notes.HoldsAny());
  notes.NoteNewest(Key(KeyRelease, kSpace, 1));
  EXPECT_TRUE(notes.HoldsAny());
  EXPECT_TRUE(notes.Holds(Key(KeyPress, kSpace, 2)));
  EXPECT_FALSE(notes.Holds(Key(KeyPress, kA, 2)));
  EXPECT_FALSE(notes.Holds(Button(ButtonPress, kSpace, 2)));
  EXPECT_FALSE(notes.Holds(Motion(1, 1, 2)));
  notes.NoteQueued({Motion(4, 4, 0)});
  EXPECT_TRUE(notes.Holds(Motion(1, 1, 2)));
  notes.TakeGivenBack(kNoButtonDown);
  EXPECT_FALSE(notes.Holds(Key(KeyPress, kSpace, 3)));
  EXPECT_FALSE(notes.Holds(Motion(1, 1, 3)));
}

}  // namespace
