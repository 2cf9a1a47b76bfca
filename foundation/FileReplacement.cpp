// Crash-safe replacement of a file's content (see FileReplacement.h).
#include "foundation/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "foundation/GameFileOpen.h"
#include "platform/PosixHostQueries.h"
#include "platform/QuitWatchdog.h"
#include "platform/tvkLog.h"

namespace {

FileReplacementCheckpoint gCheckpoint = nullptr;

// Replacements this process has begun: the last part of a temporary's name.
std::atomic<unsigned long> gReplacementsBegun(0);

std::string TemporaryPathFor(const char* path, unsigned long replacement) {
  return ReplacementTemporaryPrefix(path) + std::to_string(HostProcessId()) + "." + std::to_string(replacement);
}

std::string TakeTemporaryPath(const char* path) { return TemporaryPathFor(path, ++gReplacementsBegun); }

// The process id of a temporary's name after its prefix ("<process>.<n>"),
// or 0 when the rest is not two numbers so joined.
long ProcessOfTemporary(const std::string& rest) {
  size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == rest.size()) return 0;
  if (rest.find_first_not_of("0123456789") != dot || rest.find_first_not_of("0123456789", dot + 1) != std::string::npos)
    return 0;
  return strtol(rest.substr(0, dot).c_str(), nullptr, 10);
}

// Removes the temporaries of the path that no replacement will finish:
// those of processes that have ended, and this process's own (one thread
// replaces, so none of them is being written now).
void RemoveStaleTemporaries(const char* path) {
  std::string prefixPath = ReplacementTemporaryPrefix(path);
  size_t slash = prefixPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : prefixPath.substr(0, slash + 1);
  std::string prefix = prefixPath.substr(folder.size());
  long self = HostProcessId();
  for (const std::string& name : HostFolderEntries(folder)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    long process = ProcessOfTemporary(name.substr(prefix.size()));
    if (process == 0 || (process != self && !HostProcessHasEnded(process))) continue;
    std::string stale = folder + name;
    // unlink, not remove: a folder of that name is no temporary of ours.
    if (unlink(stale.c_str()) == 0)
      tvkLog(TVK_LOG_INFO, "FILE", "\"%s\" removed: left by a save that did not finish", stale.c_str());
  }
}

// Puts the bytes on the disk, not only into the host's buffers: a rename
// made durable before its content would point at an empty file after a
// power loss.
bool FlushToDisk(FILE* file) { return fflush(file) == 0 && fsync(fileno(file)) == 0; }

void ReportWriteFailure(const char* path, const std::string& temporary) {
  tvkLog(TVK_LOG_WARNING, "FILE", "\"%s\" not saved: writing \"%s\" failed (%s)", path, temporary.c_str(),
         strerror(errno));
}

// The temporary file put in place of the old one (the checkpoint first).
bool PutInPlace(const char* path, const std::string& temporary) {
  if (gCheckpoint && !gCheckpoint(temporary.c_str())) return false;
  if (rename(temporary.c_str(), path) != 0) {
    tvkLog(TVK_LOG_WARNING, "FILE", "\"%s\" not saved: renaming \"%s\" over it failed (%s)", path,
           temporary.c_str(), strerror(errno));
    remove(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteTemporary(const std::string& temporary, const unsigned char* bytes, size_t size) {
  FILE* file = fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool written = (size == 0 || fwrite(bytes, 1, size, file) == size) && FlushToDisk(file);
  if (fclose(file) != 0) written = false;
  return written;
}

}  // namespace

FileReadResult ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  FILE* file = OpenGameFile(path, "rb");
  if (!file) {
    if (errno == ENOENT) return FileReadResult::kMissing;
    return errno == ENXIO ? FileReadResult::kRefused : FileReadResult::kFailed;
  }
  unsigned char buffer[8192];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  bool failed = ferror(file) != 0;
  fclose(file);
  return failed ? FileReadResult::kFailed : FileReadResult::kRead;
}

std::string ReplacementTemporaryPath(const char* path) { return TemporaryPathFor(path, gReplacementsBegun + 1); }

std::string ReplacementTemporaryPrefix(const char* path) { return std::string(path) + ".tvktmp."; }

bool ReplaceFileContents(const char* path, const unsigned char* bytes, size_t size) {
  RemoveStaleTemporaries(path);
  std::string temporary = TakeTemporaryPath(path);
  // Should the quit watchdog end the process meanwhile, the file stays as it
  // was and the unfinished temporary file goes.
  ScopedReplacementNote note(temporary.c_str());
  if (!WriteTemporary(temporary, bytes, size)) {
    ReportWriteFailure(path, temporary);
    remove(temporary.c_str());
    return false;
  }
  return PutInPlace(path, temporary);
}

bool ReplaceFileByWriting(const char* path, FileContentWriter write, void* context) {
  RemoveStaleTemporaries(path);
  std::string temporary = TakeTemporaryPath(path);
  ScopedReplacementNote note(temporary.c_str());
  // Opened as a game's files are: a FIFO left under the temporary name
  // must not hold the save in open().
  FILE* file = OpenGameFile(temporary.c_str(), "wb");
  if (!file) {
    ReportWriteFailure(path, temporary);
    return false;
  }
  if (!write(file, context)) {
    fclose(file);
    remove(temporary.c_str());
    return false;
  }
  bool flushed = FlushToDisk(file);
  if (fclose(file) != 0) flushed = false;
  if (!flushed) {
    ReportWriteFailure(path, temporary);
    remove(temporary.c_str());
    return false;
  }
  return PutInPlace(path, temporary);
}

std::string SetFileAside(const char* path, const char* suffix) {
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    std::string aside = std::string(path) + suffix;
    if (attempt > 1) aside += std::to_string(attempt);
    if (access(aside.c_str(), F_OK) == 0) continue;
    if (rename(path, aside.c_str()) == 0) return aside;
    tvkLog(TVK_LOG_WARNING, "FILE", "\"%s\" could not be renamed to \"%s\" (%s)", path, aside.c_str(),
           strerror(errno));
    return std::string();
  }
  tvkLog(TVK_LOG_WARNING, "FILE", "\"%s\" could not be set aside: every name with \"%s\" is taken", path, suffix);
  return std::string();
}

FileReplacementCheckpoint SetFileReplacementCheckpoint(FileReplacementCheckpoint hook) {
  FileReplacementCheckpoint previous = gCheckpoint;
  gCheckpoint = hook;
  return previous;
}
