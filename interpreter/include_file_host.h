// The host's side of include files: opening a regular file by path, reading
// it in chunks and closing it. Everything else the preprocessor does is the
// interpreter's own; these are the only operating-system calls it makes.
#ifndef TVK_INTERPRETER_INCLUDE_FILE_HOST_H
#define TVK_INTERPRETER_INCLUDE_FILE_HOST_H

#include <cstddef>

namespace interp {

// A descriptor (above 0) for reading the file, or -1 when it does not open
// or is not a regular file (a FIFO, a device or a directory would block or
// never end; such a refusal is logged). Never blocks.
int open_include_descriptor(const char* path);
// Bytes read into the buffer: 0 at the end, -1 on an error.
long read_include_descriptor(int descriptor, char* buffer, size_t size);
void close_include_descriptor(int descriptor);

}  // namespace interp

#endif
