// What the host offers for the player's own threads.
#ifndef TVK_PLATFORM_HOSTTHREADS_H
#define TVK_PLATFORM_HOSTTHREADS_H

// Lowers the scheduling priority of the calling thread (only that thread)
// one step below normal, so that background work yields to the frame loop.
// Does nothing where the host cannot do it.
void LowerCurrentThreadPriority();

#endif
