// A save's temporary file held by a lock while it is written (see
// HeldTemporaryFile.h).
#include "platform/HeldTemporaryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the path still names the open file: no remover took it away.
bool PathNamesFile(const std::string& path, int fd) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

// The lock's answer: held by us, held by another, or a file system that
// does not lock (there nobody can take a temporary's lock, so nobody
// removes one that may be written).
enum class Lock { kTaken, kHeldByAnother, kUnavailable };

Lock TryLock(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::kTaken;
  return errno == EWOULDBLOCK ? Lock::kHeldByAnother : Lock::kUnavailable;
}

void CloseKeepingErrno(int fd) {
  int error = errno;
  close(fd);
  errno = error;
}

}  // namespace

HeldTemporaryFile::~HeldTemporaryFile() { Abandon(); }

HeldTemporaryFile::Creation HeldTemporaryFile::Create(const std::string& path) {
  Abandon();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (errno != EEXIST) return Creation::kFailed;
    // A file of that name is another writer's or a leftover; anything else
    // there is no temporary at all, and the save says so.
    struct stat there;
    if (lstat(path.c_str(), &there) != 0 || S_ISREG(there.st_mode)) return Creation::kNameTaken;
    if (S_ISDIR(there.st_mode)) errno = EISDIR;
    else errno = EEXIST;
    return Creation::kFailed;
  }
  // A remover that took the lock first removes the name; one that took it
  // and let go has removed it already.
  if (TryLock(fd) == Lock::kHeldByAnother || !PathNamesFile(path, fd)) {
    close(fd);
    return Creation::kNameTaken;
  }
  int writeFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  cookie_io_functions_t io = {nullptr, &HeldTemporaryFile::WriteCookie, &HeldTemporaryFile::SeekCookie, nullptr};
  FILE* stream = writeFd < 0 ? nullptr : fopencookie(this, "wb", io);
  if (!stream) {
    int error = errno;
    if (writeFd >= 0) close(writeFd);
    unlink(path.c_str());
    close(fd);
    errno = error;
    return Creation::kFailed;
  }
  path_ = path;
  holdFd_ = fd;
  writeFd_ = writeFd;
  stream_ = stream;
  writeError_ = 0;
  return Creation::kCreated;
}

ssize_t HeldTemporaryFile::WriteCookie(void* cookie, const char* bytes, size_t size) {
  HeldTemporaryFile& file = *static_cast<HeldTemporaryFile*>(cookie);
  size_t done = 0;
  while (done < size) {
    ssize_t wrote = write(file.writeFd_, bytes + done, size - done);
    if (wrote > 0) {
      done += size_t(wrote);
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (file.writeError_ == 0) file.writeError_ = wrote < 0 ? errno : ENOSPC;
    break;
  }
  // Short of size, the stream takes it as an error.
  return ssize_t(done);
}

int HeldTemporaryFile::SeekCookie(void* cookie, off64_t* offset, int whence) {
  HeldTemporaryFile& file = *static_cast<HeldTemporaryFile*>(cookie);
  off_t to = lseek(file.writeFd_, off_t(*offset), whence);
  if (to < 0) return -1;
  *offset = to;
  return 0;
}

void HeldTemporaryFile::CloseStream() {
  if (stream_) fclose(stream_);
  stream_ = nullptr;
  if (writeFd_ >= 0) close(writeFd_);
  writeFd_ = -1;
}

bool HeldTemporaryFile::Finish() {
  if (!stream_) {
    errno = EBADF;
    return false;
  }
  bool flushed = fflush(stream_) == 0 && !ferror(stream_) && writeError_ == 0;
  int error = writeError_ ? writeError_ : errno;
  // The bytes reach the disk before the rename can: a rename made durable
  // before its content would point at an empty file after a power loss.
  if (flushed && fsync(writeFd_) != 0) {
    flushed = false;
    error = errno;
  }
  fclose(stream_);
  stream_ = nullptr;
  // A network file system may say only now that a write failed.
  if (close(writeFd_) != 0 && flushed) {
    flushed = false;
    error = errno;
  }
  writeFd_ = -1;
  if (!flushed) errno = error ? error : EIO;
  return flushed;
}

bool HeldTemporaryFile::RenameOver(const char* target) {
  if (rename(path_.c_str(), target) != 0) return false;
  Abandon();
  return true;
}

void HeldTemporaryFile::Remove() {
  if (holdFd_ >= 0 && PathNamesFile(path_, holdFd_)) unlink(path_.c_str());
  Abandon();
}

void HeldTemporaryFile::Abandon() {
  int error = errno;
  CloseStream();
  if (holdFd_ >= 0) close(holdFd_);
  holdFd_ = -1;
  errno = error;
}

HeldTemporaryFile::Removal HeldTemporaryFile::RemoveIfAbandoned(const std::string& path) {
  // Non-blocking: a FIFO of that name must not hold the save in open().
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? Removal::kGone : Removal::kKept;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Removal::kKept;
  }
  switch (TryLock(fd)) {
    case Lock::kTaken: break;
    case Lock::kHeldByAnother: close(fd); return Removal::kHeld;
    case Lock::kUnavailable: close(fd); return Removal::kKept;
  }
  // Held now: a writer that created the name meanwhile sees it gone. The
  // name must still be this file: a writer that finished renamed it away,
  // and another may have created a file of that name since.
  Removal result = Removal::kGone;
  if (PathNamesFile(path, fd)) result = unlink(path.c_str()) == 0 ? Removal::kRemoved : Removal::kKept;
  CloseKeepingErrno(fd);
  return result;
}
