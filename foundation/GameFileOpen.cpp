// Opening a script's file without waiting (see GameFileOpen.h).
#include "foundation/GameFileOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "foundation/FileOpenMode.h"
#include "platform/tvkLog.h"

namespace {

// A game that opens its FIFO every turn says so once.
void ReportRefusal(const char* path, const char* what) {
  static std::mutex guard;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> lock(guard);
  if (!reported.insert(path).second) return;
  tvkLog(TVK_LOG_WARNING, "FILE", "\"%s\" refused: it is %s, not a file (opening it could wait for ever)", path, what);
}

// A FIFO opened for writing with no reader, and a socket, fail the open
// itself (ENXIO): said as the ones refused once open are.
void ReportUnopenedPipeOrSocket(const char* path) {
  if (errno != ENXIO) return;
  int error = errno;
  struct stat info;
  if (stat(path, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
    ReportRefusal(path, S_ISFIFO(info.st_mode) ? "a FIFO" : "a socket");
  errno = error;
}

}  // namespace

FILE* OpenGameFile(const char* path, const char* mode) {
  FileOpenMode reading(mode);
  if (!path || !reading.IsValid()) {
    errno = EINVAL;
    return nullptr;
  }
  // A FIFO opened for writing without a reader fails with ENXIO instead of
  // waiting; for reading it opens at once. Either way it is refused below.
  int fd = open(path, reading.OpenFlags() | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    ReportUnopenedPipeOrSocket(path);
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    close(fd);
    ReportRefusal(path, S_ISFIFO(info.st_mode) ? "a FIFO" : "a socket");
    errno = ENXIO;
    return nullptr;
  }
  // A regular file (and a directory, which fails as fopen's would on the
  // first read) waits for nothing: it is handed out blocking, as fopen's.
  if (!S_ISCHR(info.st_mode) && !S_ISBLK(info.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The stream gets the mode as read for the open, not the script's text.
  FILE* stream = fdopen(fd, reading.StreamMode());
  if (!stream) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}
