#include "platform/EventPostOnce.h"

EventPost PostEventOnce(const SDL_Event& event) {
  // The queue is searched by a 32-bit mask of types: a type past it cannot
  // be looked for, and is posted as it comes.
  if (event.type < SDL_NUMEVENTS) {
    SDL_Event queued;
    if (SDL_PeepEvents(&queued, 1, SDL_PEEKEVENT, Uint32(1) << event.type) > 0) return EventPost::kAlreadyQueued;
  }
  SDL_Event copy = event;
  return SDL_PushEvent(&copy) == 0 ? EventPost::kPosted : EventPost::kQueueFull;
}
