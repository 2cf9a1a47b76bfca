// KrSurfaceLock: keeps a hardware surface locked, with the target's pixels
// pointer valid, for the guard's lifetime. Software and OpenGL surfaces need
// no lock and are left alone.
#ifndef TVK_SPRITE_KRSURFACELOCK_H
#define TVK_SPRITE_KRSURFACELOCK_H

#include "sprite/KrDrawTarget.h"

class KrSurfaceLock {
 public:
  explicit KrSurfaceLock(KrDrawTarget* target);
  ~KrSurfaceLock();
  KrSurfaceLock(const KrSurfaceLock&) = delete;
  KrSurfaceLock& operator=(const KrSurfaceLock&) = delete;

 private:
  KrDrawTarget* locked;
};

#endif
