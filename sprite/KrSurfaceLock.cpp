/*
 * Locks a hardware SDL surface for the guard's lifetime and sets the target's pixel pointer.
 * OpenGL, software and already-mapped targets are skipped, and the pointer is cleared once SDL's
 * lock count reaches zero.
 */
#include "sprite/KrSurfaceLock.h"

KrSurfaceLock::KrSurfaceLock(KrDrawTarget* target) : locked(0) {
  if (!target || !target->surface) return;
  SDL_Surface* surface = target->surface;
  if (target->isOpenGL || (surface->flags & SDL_OPENGL)) return;
  if (!(surface->flags & SDL_HWSURFACE)) return;
  if (target->pixels && surface->pixels) return;
  SDL_LockSurface(surface);
  locked = target;
  target->pixels = surface->pixels;
}

KrSurfaceLock::~KrSurfaceLock() {
  if (!locked) return;
  SDL_UnlockSurface(locked->surface);
  if (locked->surface->locked == 0) locked->pixels = 0;
}
