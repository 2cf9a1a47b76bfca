// Crash-safe replacement of a file's content (see FileReplacement.h).
#include "foundation/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "foundation/GameFileOpen.h"
#include "foundation/LeftoverTemporaries.h"
#include "platform/HeldTemporaryFile.h"
#include "platform/PosixHostQueries.h"
#include "platform/QuitWatchdog.h"
#include "platform/tvkLog.h"

namespace {

FileReplacementCheckpoint gCheckpoint = nullptr;

// Replacements this process has begun: the last part of a temporary's name.
std::atomic<unsigned long> gReplacementsBegun(0);

// Names tried for one temporary: each taken one is another writer's (the
// same process id in another namespace) or a leftover of a process that had
// this id before.
const int kNameAttempts = 100;

std::string TemporaryPathFor(const char* path, unsigned long replacement) {
  return ReplacementTemporaryPrefix(path) + std::to_string(HostProcessId()) + "." + std::to_string(replacement);
}

std::string TakeTemporaryPath(const char* path) { return TemporaryPathFor(path, ++gReplacementsBegun); }

void ReportWriteFailure(const char* path, const std::string& temporary, int error) {
  tvkLog(TVK_LOG_WARNING, "FILE", "\"%s\" not saved: writing \"%s\" failed (%s)", path, temporary.c_str(),
         strerror(error));
}

// A temporary of a free name, created and held. False when none could be
// made; that is reported.
bool CreateTemporary(const char* path, HeldTemporaryFile& temporary) {
  std::string name;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = TakeTemporaryPath(path);
    switch (temporary.Create(name)) {
      case HeldTemporaryFile::Creation::kCreated: return true;
      case HeldTemporaryFile::Creation::kNameTaken: continue;
      case HeldTemporaryFile::Creation::kFailed: ReportWriteFailure(path, name, errno); return false;
    }
  }
  ReportWriteFailure(path, name, EEXIST);
  return false;
}

// The temporary file put in place of the old one (the checkpoint first).
bool PutInPlace(const char* path, HeldTemporaryFile& temporary) {
  if (gCheckpoint && !gCheckpoint(temporary.Path().c_str())) {
    LeftoverTemporaries::NoteLeft(path, temporary.Path());
    temporary.Abandon();
    return false;
  }
  std::string name = temporary.Path();
  if (!temporary.RenameOver(path)) {
    tvkLog(TVK_LOG_WARNING, "FILE", "\"%s\" not saved: renaming \"%s\" over it failed (%s)", path, name.c_str(),
           strerror(errno));
    temporary.Remove();
    return false;
  }
  return true;
}

struct Bytes {
  const unsigned char* data;
  size_t size;
};

bool WriteBytes(FILE* file, void* context) {
  const Bytes& bytes = *static_cast<const Bytes*>(context);
  return bytes.size == 0 || fwrite(bytes.data, 1, bytes.size, file) == bytes.size;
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
  Bytes content = {bytes, size};
  return ReplaceFileByWriting(path, &WriteBytes, &content);
}

bool ReplaceFileByWriting(const char* path, FileContentWriter write, void* context) {
  LeftoverTemporaries::RemoveAbandoned(path);
  HeldTemporaryFile temporary;
  if (!CreateTemporary(path, temporary)) return false;
  // Should the quit watchdog end the process meanwhile, the file stays as it
  // was and the unfinished temporary file goes.
  ScopedReplacementNote note(temporary.Path().c_str());
  if (!write(temporary.Stream(), context)) {
    // A write the host refused is said here, with the host's reason; the
    // writer says its own reasons.
    if (temporary.WriteError() != 0) ReportWriteFailure(path, temporary.Path(), temporary.WriteError());
    temporary.Remove();
    return false;
  }
  if (!temporary.Finish()) {
    ReportWriteFailure(path, temporary.Path(), errno);
    temporary.Remove();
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
