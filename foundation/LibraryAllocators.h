// Binds the allocation calls of the media libraries (SDL, the mixer and its
// decoders) to the retrying allocator. SDL 1.2 has no allocator hooks and the
// libraries are shared objects that call the C library's malloc, calloc and
// realloc through their own symbol slots; those slots are pointed at
// MemAlloc, MemCalloc and MemRealloc. Release calls stay on the C library's
// free, which is what MemFree is. The process's other libraries (the C
// library itself, the sanitizer runtimes) keep the plain allocator.
#ifndef TVK_FOUNDATION_LIBRARYALLOCATORS_H
#define TVK_FOUNDATION_LIBRARYALLOCATORS_H

// Binds every loaded media library not bound yet; returns the number of
// slots changed by this call. Each program's main calls it first thing
// (before SDL_Init), so that the libraries' first allocations already
// follow the policy; a library loaded later is bound by calling it again.
int BindLibraryAllocators();

// Number of allocation slots bound so far in the loaded library whose file
// name starts with prefix (for example "libSDL-1.2").
int BoundAllocatorSlots(const char* prefix);

#endif
