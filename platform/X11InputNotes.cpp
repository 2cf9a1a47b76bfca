/*
 * Keeps, for each key code and button number, the last press and last release, plus the last
 * pointer motion, each stamped with an order: events taken from the queue get orders up to zero,
 * later ones count up from one. TakeGivenBack collects the noted events, sorts them by that order,
 * drops button events that would not change a button's state, and clears the notes.
 */
#include "platform/X11InputNotes.h"

#include <algorithm>

namespace {

bool IsKey(int type) { return type == KeyPress || type == KeyRelease; }
bool IsButton(int type) { return type == ButtonPress || type == ButtonRelease; }

}  // namespace

bool X11InputNotes::IsInput(int type) { return IsKey(type) || IsButton(type) || type == MotionNotify; }

const X11InputNotes::PressAndRelease* X11InputNotes::DeviceOf(const XEvent& event) const {
  // Key codes and button numbers are reduced modulo kDetails, so any value indexes the 256-entry
  // tables in range.
  if (IsKey(event.type)) return &keys_[event.xkey.keycode % kDetails];
  if (IsButton(event.type)) return &buttons_[event.xbutton.button % kDetails];
  return nullptr;
}

X11InputNotes::Noted* X11InputNotes::PlaceOf(const XEvent& event) {
  if (IsKey(event.type)) return KeyOrButtonPlace(&keys_[event.xkey.keycode % kDetails], event.type);
  if (IsButton(event.type)) return KeyOrButtonPlace(&buttons_[event.xbutton.button % kDetails], event.type);
  return &motion_;
}

X11InputNotes::Noted* X11InputNotes::KeyOrButtonPlace(PressAndRelease* device, int type) {
  return type == KeyPress || type == ButtonPress ? &device->press : &device->release;
}

void X11InputNotes::NoteNewest(const XEvent& event) {
  if (!IsInput(event.type)) return;
  Noted* place = PlaceOf(event);
  place->event = event;
  place->present = true;
  // newest_ counts up from 1 after each Forget, so a place noted again takes an order above
  // everything noted before it.
  place->order = ++newest_;
  holdsAny_ = true;
}

void X11InputNotes::NoteQueued(const std::vector<XEvent>& queued) {
  // Orders end at zero so they sort before anything NoteNewest gave: three queued events get -2,
  // -1 and 0, since each step increments before use.
  long order = -long(queued.size());
  for (const XEvent& event : queued) {
    ++order;
    if (!IsInput(event.type)) continue;
    Noted* place = PlaceOf(event);
    // Noted since it was queued: newer.
    if (place->present && place->order > 0) continue;
    place->event = event;
    place->present = true;
    place->order = order;
    holdsAny_ = true;
  }
}

bool X11InputNotes::Holds(const XEvent& event) const {
  if (!IsInput(event.type)) return false;
  const PressAndRelease* device = DeviceOf(event);
  if (!device) return motion_.present;
  return device->press.present || device->release.present;
}

void X11InputNotes::AddKeyGivenBack(const PressAndRelease& key, std::vector<const Noted*>* given) {
  if (key.press.present) given->push_back(&key.press);
  // A release older than the last press is left out: a press at order 5 and a release at order 3
  // give back the press only.
  bool releaseBeforePress = key.press.present && key.release.order < key.press.order;
  if (key.release.present && !releaseBeforePress) given->push_back(&key.release);
}

void X11InputNotes::AddButtonGivenBack(const PressAndRelease& button, std::vector<const Noted*>* given) {
  if (button.press.present) given->push_back(&button.press);
  if (button.release.present) given->push_back(&button.release);
}

// SDL keeps the state of buttons 1 to 8.
std::vector<XEvent> X11InputNotes::ChangingButtonState(const std::vector<const Noted*>& given, unsigned buttonsDown) {
  std::vector<XEvent> events;
  events.reserve(given.size());
  for (const Noted* noted : given) {
    const XEvent& event = noted->event;
    if (IsButton(event.type) && event.xbutton.button >= 1 && event.xbutton.button <= 8) {
      unsigned bit = 1u << (event.xbutton.button - 1);
      bool down = event.type == ButtonPress;
      // buttonsDown is a local copy used as the running state: with button 1 down (bit 1 set), a
      // noted press of button 1 is skipped, and a later release clears the bit and is kept.
      if (down == ((buttonsDown & bit) != 0)) continue;
      buttonsDown ^= bit;
    }
    events.push_back(event);
  }
  return events;
}

std::vector<XEvent> X11InputNotes::TakeGivenBack(unsigned buttonsDown) {
  std::vector<const Noted*> given;
  if (holdsAny_) {
    for (int i = 0; i < kDetails; ++i) {
      AddKeyGivenBack(keys_[i], &given);
      AddButtonGivenBack(buttons_[i], &given);
    }
    if (motion_.present) given.push_back(&motion_);
  }
  std::sort(given.begin(), given.end(), [](const Noted* a, const Noted* b) { return a->order < b->order; });
  std::vector<XEvent> events = ChangingButtonState(given, buttonsDown);
  Forget();
  return events;
}

void X11InputNotes::Forget() {
  // Only the present flags are cleared; stored events and orders remain but are ignored until
  // their place is noted again.
  for (PressAndRelease* devices : {keys_, buttons_}) {
    for (int i = 0; i < kDetails; ++i) devices[i].press.present = devices[i].release.present = false;
  }
  motion_.present = false;
  newest_ = 0;
  holdsAny_ = false;
}
