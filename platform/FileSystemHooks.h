// What the file utilities ask of the operating system beyond opening files.
// Both players use the process's own answer (the default table); tests
// install observing entries through ScopedFileSystemHooks.
#ifndef TVK_PLATFORM_FILESYSTEMHOOKS_H
#define TVK_PLATFORM_FILESYSTEMHOOKS_H

#include <cstddef>

#include "platform/HookTable.h"

struct FileSystemHooks {
  // Writes the process's working directory, NUL-terminated, into size bytes
  // of buffer (buffer non-null, size above 0). Called on the main thread,
  // through GetWorkingDirectory, when the controller is made and when a game
  // file is loaded. Returns false when the directory cannot be learned or
  // does not fit; the buffer's contents are then unspecified. The default
  // is getcwd. Null means no directory is known: the caller gets an empty
  // text.
  bool (*WorkingDirectory)(char* buffer, size_t size);
};

// Starts with the process's own answers (getcwd); null slots of a table
// given to Set stay null.
bool ProcessWorkingDirectory(char* buffer, size_t size);
template <>
struct HookTableDefaults<FileSystemHooks> : NullSlotsStayNull<FileSystemHooks> {
  static constexpr FileSystemHooks Initial() { return FileSystemHooks{ProcessWorkingDirectory}; }
};

inline const FileSystemHooks& CurrentFileSystemHooks() { return HookTable<FileSystemHooks>::Current(); }
inline FileSystemHooks SetFileSystemHooks(const FileSystemHooks& hooks) {
  return HookTable<FileSystemHooks>::Set(hooks);
}

// Installs a table for the life of the object and puts the previous one
// back on destruction.
using ScopedFileSystemHooks = HookTable<FileSystemHooks>::Scoped;

#endif
