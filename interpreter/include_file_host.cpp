// Include files on a POSIX host.
#include "interpreter/include_file_host.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/tvkLog.h"

namespace interp {

namespace {

bool is_regular_file(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

int open_include_descriptor(const char* path) {
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    if (!is_regular_file(descriptor)) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "include refused: %s is not a regular file", path);
        close(descriptor);
        return -1;
    }
    // Back to blocking reads: a regular file never waits.
    int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    // Descriptor 0 names the base input: a file must never get it.
    if (descriptor == 0) {
        int moved = dup(descriptor);
        close(descriptor);
        descriptor = moved;
    }
    return descriptor;
}

long read_include_descriptor(int descriptor, char* buffer, size_t size) {
    ssize_t got;
    do
        got = read(descriptor, buffer, size);
    while (got < 0 && errno == EINTR);
    return long(got);
}

void close_include_descriptor(int descriptor) { close(descriptor); }

}  // namespace interp
