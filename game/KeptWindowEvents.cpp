/*
 * Keeps the window events that find no room in SDL's queue and queues them again later. Keep
 * stores an event into one process-wide KeptState, and KeepsKindOf tells the intake to keep later
 * events of the same kind behind it. Requeue turns the stored state back into events, the focus
 * events first and the resize last. Clear resets the state.
 */
#include "game/KeptWindowEvents.h"

namespace {

// The state bits of an activation event, one kept change each.
constexpr Uint8 kFocusBits[] = {SDL_APPMOUSEFOCUS, SDL_APPINPUTFOCUS, SDL_APPACTIVE};
constexpr int kFocusBitCount = sizeof kFocusBits / sizeof kFocusBits[0];

// Holds one slot per entry of kFocusBits, with whether a change is kept and its gain. A resize
// keeps only the last width and height.
struct KeptState {
  bool focusKept[kFocusBitCount] = {};
  Uint8 focusGain[kFocusBitCount] = {};
  bool resizeKept = false;
  int width = 0;
  int height = 0;
};

// One state for the process, built on first use. Clear replaces it with a default KeptState.
KeptState& Kept() {
  static KeptState state;
  return state;
}

bool AnyFocusKept() {
  for (bool kept : Kept().focusKept)
    if (kept) return true;
  return false;
}

bool Queue(SDL_Event& event) { return SDL_PushEvent(&event) == 0; }

// Pushes one activation event per kept bit, in kFocusBits order. It stops at the first failed push
// and returns false. That bit and the later ones stay kept, and Requeue then leaves the resize
// kept too.
bool RequeueFocus() {
  KeptState& kept = Kept();
  for (int i = 0; i < kFocusBitCount; ++i) {
    if (!kept.focusKept[i]) continue;
    SDL_Event event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    event.active.gain = kept.focusGain[i];
    event.active.state = kFocusBits[i];
    if (!Queue(event)) return false;
    kept.focusKept[i] = false;
  }
  return true;
}

void RequeueResize() {
  KeptState& kept = Kept();
  if (!kept.resizeKept) return;
  SDL_Event event = {};
  event.type = SDL_VIDEORESIZE;
  event.resize.type = SDL_VIDEORESIZE;
  event.resize.w = kept.width;
  event.resize.h = kept.height;
  // The kept resize is forgotten only when the push succeeded; otherwise the next Requeue tries
  // again.
  if (Queue(event)) kept.resizeKept = false;
}

}  // namespace

bool KeptWindowEvents::ChangesGameState(const SDL_Event& event) {
  return event.type == SDL_ACTIVEEVENT || event.type == SDL_VIDEORESIZE;
}

bool KeptWindowEvents::KeepsKindOf(const SDL_Event& event) {
  if (event.type == SDL_ACTIVEEVENT) return AnyFocusKept();
  if (event.type == SDL_VIDEORESIZE) return Kept().resizeKept;
  return false;
}

// An activation event can carry several bits. Each bit it sets is kept with the event's gain and
// overwrites that bit's earlier kept change. For example, state SDL_APPINPUTFOCUS|SDL_APPACTIVE
// with gain 0 keeps two slots, which are later queued as two separate events.
void KeptWindowEvents::Keep(const SDL_Event& event) {
  KeptState& kept = Kept();
  if (event.type == SDL_VIDEORESIZE) {
    kept.resizeKept = true;
    kept.width = event.resize.w;
    kept.height = event.resize.h;
    return;
  }
  if (event.type != SDL_ACTIVEEVENT) return;
  for (int i = 0; i < kFocusBitCount; ++i) {
    if (!(event.active.state & kFocusBits[i])) continue;
    kept.focusKept[i] = true;
    kept.focusGain[i] = event.active.gain;
  }
}

void KeptWindowEvents::Requeue() {
  if (RequeueFocus()) RequeueResize();
}

void KeptWindowEvents::Clear() { Kept() = KeptState(); }
