#include "platform/FileSystemHooks.h"

#include <unistd.h>

namespace {

bool ProcessWorkingDirectory(char* buffer, size_t size) { return getcwd(buffer, size) != nullptr; }

FileSystemHooks& Installed() {
  static FileSystemHooks hooks = {ProcessWorkingDirectory};
  return hooks;
}

}  // namespace

const FileSystemHooks& CurrentFileSystemHooks() { return Installed(); }

void SetFileSystemHooks(const FileSystemHooks& hooks) { Installed() = hooks; }

ScopedFileSystemHooks::ScopedFileSystemHooks(const FileSystemHooks& hooks) : saved_(Installed()) {
  Installed() = hooks;
}

ScopedFileSystemHooks::~ScopedFileSystemHooks() { Installed() = saved_; }
