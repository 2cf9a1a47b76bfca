// What the file utilities ask of the operating system beyond opening files.
// Both players use the process's own answer (the default table); tests
// install observing entries through ScopedFileSystemHooks.
#ifndef TVK_PLATFORM_FILESYSTEMHOOKS_H
#define TVK_PLATFORM_FILESYSTEMHOOKS_H

#include <cstddef>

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

// The hooks in use: the default entries until a table is installed.
const FileSystemHooks& CurrentFileSystemHooks();
void SetFileSystemHooks(const FileSystemHooks& hooks);

// Installs a table for the life of the object and puts the previous one
// back on destruction.
class ScopedFileSystemHooks {
 public:
  explicit ScopedFileSystemHooks(const FileSystemHooks& hooks);
  ~ScopedFileSystemHooks();
  ScopedFileSystemHooks(const ScopedFileSystemHooks&) = delete;
  ScopedFileSystemHooks& operator=(const ScopedFileSystemHooks&) = delete;

 private:
  FileSystemHooks saved_;
};

#endif
