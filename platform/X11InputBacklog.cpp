#include "platform/X11InputBacklog.h"

#include <vector>

#include <SDL/SDL.h>
#include <X11/Xlib.h>
// XESetWireToEvent: Xlib's hook on each event it reads. Last: it defines
// min and max as macros.
#include <X11/Xlibint.h>

#include "platform/SdlX11Connection.h"
#include "platform/X11InputNotes.h"

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The event types looked at: input, which can come at any rate.
constexpr int kInputTypes[] = {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify};

struct Backlog {
  Display* display = nullptr;
  WireToEvent converters[LASTEvent] = {};
  bool refusing = false;
  X11InputNotes notes;
  SDL_Event heldBack;
  bool holdsBack = false;
};

Backlog& TheBacklog() {
  static Backlog backlog;
  return backlog;
}

// Xlib's conversion of each input event read: the usual conversion, then
// whether it is queued. Runs inside Xlib: it calls nothing of Xlib's.
Bool ConvertInput(Display* display, XEvent* event, xEvent* wire) {
  Backlog& backlog = TheBacklog();
  int type = wire->u.u.type & 0x7f;
  WireToEvent convert = type < LASTEvent ? backlog.converters[type] : nullptr;
  if (!convert || !convert(display, event, wire)) return False;
  if (display != backlog.display) return True;
  bool queueHasRoom = !backlog.refusing && QLength(display) < X11InputBacklog::kMostQueued;
  if (queueHasRoom && !backlog.notes.Holds(*event)) return True;
  backlog.notes.NoteNewest(*event);
  return False;
}

// Takes the input waiting in Xlib's queue out into the notes, in the order
// queued; the other events stay queued, in their order.
void NoteQueuedInput(Backlog& backlog) {
  int queued = QLength(backlog.display);
  std::vector<XEvent> input;
  std::vector<XEvent> others;
  for (int i = 0; i < queued; ++i) {
    XEvent event;
    XNextEvent(backlog.display, &event);
    (X11InputNotes::IsInput(event.type) ? input : others).push_back(event);
  }
  backlog.notes.NoteQueued(input);
  for (auto it = others.rbegin(); it != others.rend(); ++it) XPutBackEvent(backlog.display, &*it);
}

bool IsHeldBackKind(Uint8 type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
         type == SDL_MOUSEMOTION;
}

// SDL's queue may have no room yet; then at the next end of refusing.
void QueueHeldBack(Backlog& backlog) {
  if (backlog.holdsBack && SDL_PushEvent(&backlog.heldBack) == 0) backlog.holdsBack = false;
}

}  // namespace

void X11InputBacklog::Attach() {
  Backlog& backlog = TheBacklog();
  backlog.notes.Forget();
  backlog.holdsBack = false;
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

void X11InputBacklog::HoldBack(const SDL_Event& event) {
  Backlog& backlog = TheBacklog();
  if (!backlog.display || !IsHeldBackKind(event.type)) return;
  backlog.heldBack = event;
  backlog.holdsBack = true;
}

void X11InputBacklog::SetRefusing(bool refusing) {
  Backlog& backlog = TheBacklog();
  if (refusing && !backlog.refusing && backlog.display) NoteQueuedInput(backlog);
  backlog.refusing = refusing;
  if (!refusing) QueueHeldBack(backlog);
}

void X11InputBacklog::GiveBackDropped() {
  Backlog& backlog = TheBacklog();
  if (!backlog.display || backlog.refusing || !backlog.notes.HoldsAny()) return;
  if (QLength(backlog.display) != 0) return;
  std::vector<XEvent> given = backlog.notes.TakeGivenBack(SDL_GetMouseState(nullptr, nullptr));
  // Each goes to the head of the queue: the newest first.
  for (auto it = given.rbegin(); it != given.rend(); ++it) XPutBackEvent(backlog.display, &*it);
}
