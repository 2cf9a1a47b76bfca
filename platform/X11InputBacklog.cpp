#include "platform/X11InputBacklog.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <X11/Xlib.h>
// XESetWireToEvent: Xlib's hook on each event it reads. Last: it defines
// min and max as macros.
#include <X11/Xlibint.h>

#include "platform/SdlX11Connection.h"

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The event types looked at: input, which can come at any rate.
constexpr int kInputTypes[] = {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify};
// Key codes and button numbers are one byte on the wire.
constexpr int kDetails = 256;

// One event not queued, and when it came among the others not queued.
struct Noted {
  XEvent event;
  bool present = false;
  long order = 0;
};

struct Backlog {
  Display* display = nullptr;
  WireToEvent converters[LASTEvent] = {};
  bool refusing = false;
  long noted = 0;  // the order of the latest event noted while read
  bool anyNoted = false;
  // Indexed by key code or button number: its last press, its last release.
  Noted keyPresses[kDetails];
  Noted keyReleases[kDetails];
  Noted buttonPresses[kDetails];
  Noted buttonReleases[kDetails];
  Noted motion;
};

Backlog& TheBacklog() {
  static Backlog backlog;
  return backlog;
}

// Where an input event of this type and detail is noted.
Noted* NotedPlaceFor(Backlog& backlog, int type, unsigned detail) {
  detail %= kDetails;
  switch (type) {
    case KeyPress:
      return &backlog.keyPresses[detail];
    case KeyRelease:
      return &backlog.keyReleases[detail];
    case ButtonPress:
      return &backlog.buttonPresses[detail];
    case ButtonRelease:
      return &backlog.buttonReleases[detail];
    default:
      return &backlog.motion;
  }
}

// The key's or button's events noted before a newer one of theirs is
// queued are older than it, and are forgotten.
void ForgetOlderThan(Backlog& backlog, int type, unsigned detail) {
  if (type == KeyPress || type == KeyRelease) {
    backlog.keyPresses[detail % kDetails].present = false;
    backlog.keyReleases[detail % kDetails].present = false;
  } else if (type == ButtonPress || type == ButtonRelease) {
    backlog.buttonPresses[detail % kDetails].present = false;
    backlog.buttonReleases[detail % kDetails].present = false;
  } else {
    backlog.motion.present = false;
  }
}

// Xlib's conversion of each input event read: the usual conversion, then
// whether it is queued. Runs inside Xlib: it calls nothing of Xlib's.
Bool ConvertInput(Display* display, XEvent* event, xEvent* wire) {
  Backlog& backlog = TheBacklog();
  int type = wire->u.u.type & 0x7f;
  WireToEvent convert = type < LASTEvent ? backlog.converters[type] : nullptr;
  if (!convert || !convert(display, event, wire)) return False;
  if (display != backlog.display) return True;
  unsigned detail = wire->u.u.detail;
  if (!backlog.refusing && QLength(display) < X11InputBacklog::kMostQueued) {
    ForgetOlderThan(backlog, type, detail);
    return True;
  }
  Noted* place = NotedPlaceFor(backlog, type, detail);
  place->event = *event;
  place->present = true;
  place->order = ++backlog.noted;
  backlog.anyNoted = true;
  return False;
}

bool IsInput(int type) {
  return std::find(std::begin(kInputTypes), std::end(kInputTypes), type) != std::end(kInputTypes);
}

unsigned DetailOf(const XEvent& event) {
  if (event.type == KeyPress || event.type == KeyRelease) return event.xkey.keycode;
  if (event.type == ButtonPress || event.type == ButtonRelease) return event.xbutton.button;
  return 0;
}

// Takes the input waiting in Xlib's queue out into the notes, in the order
// queued. A key or button with events queued has no note older than them
// (queuing one forgets those), only ones noted while the queue was at its
// bound, newer: a queued event gives way to a newer one in its place, and
// is put before those of its key (orders below zero).
void NoteQueuedInput(Backlog& backlog) {
  int queued = QLength(backlog.display);
  std::vector<XEvent> others;
  for (int i = 0; i < queued; ++i) {
    XEvent event;
    XNextEvent(backlog.display, &event);
    if (!IsInput(event.type)) {
      others.push_back(event);
      continue;
    }
    Noted* place = NotedPlaceFor(backlog, event.type, DetailOf(event));
    if (place->present) continue;
    place->event = event;
    place->present = true;
    place->order = i - queued;
    backlog.anyNoted = true;
  }
  for (auto it = others.rbegin(); it != others.rend(); ++it) XPutBackEvent(backlog.display, &*it);
}

void ForgetNoted(Backlog& backlog) {
  for (int i = 0; i < kDetails; ++i) {
    backlog.keyPresses[i].present = false;
    backlog.keyReleases[i].present = false;
    backlog.buttonPresses[i].present = false;
    backlog.buttonReleases[i].present = false;
  }
  backlog.motion.present = false;
  backlog.noted = 0;
  backlog.anyNoted = false;
}

}  // namespace

void X11InputBacklog::Attach() {
  Backlog& backlog = TheBacklog();
  ForgetNoted(backlog);
  backlog.refusing = false;
  backlog.display = nullptr;
  SdlX11Connection connection = SdlX11Connection::Find();
  if (!connection.display) return;
  if (connection.lock) connection.lock();
  for (int type : kInputTypes) {
    WireToEvent previous = XESetWireToEvent(connection.display, type, ConvertInput);
    // Our own: the same connection, hooked at an earlier start.
    if (previous != ConvertInput) backlog.converters[type] = previous;
  }
  if (connection.unlock) connection.unlock();
  backlog.display = connection.display;
}

void X11InputBacklog::SetRefusing(bool refusing) {
  Backlog& backlog = TheBacklog();
  if (refusing && !backlog.refusing && backlog.display) NoteQueuedInput(backlog);
  backlog.refusing = refusing;
}

void X11InputBacklog::GiveBackDropped() {
  Backlog& backlog = TheBacklog();
  if (!backlog.display || backlog.refusing || !backlog.anyNoted) return;
  if (QLength(backlog.display) != 0) return;
  std::vector<const Noted*> noted;
  for (int i = 0; i < kDetails; ++i) {
    for (const Noted* place : {&backlog.keyPresses[i], &backlog.keyReleases[i], &backlog.buttonPresses[i],
                               &backlog.buttonReleases[i]}) {
      if (place->present) noted.push_back(place);
    }
  }
  if (backlog.motion.present) noted.push_back(&backlog.motion);
  std::sort(noted.begin(), noted.end(), [](const Noted* a, const Noted* b) { return a->order < b->order; });
  // Each goes to the head of the queue: the newest first.
  for (auto it = noted.rbegin(); it != noted.rend(); ++it) {
    XEvent event = (*it)->event;
    XPutBackEvent(backlog.display, &event);
  }
  ForgetNoted(backlog);
}
