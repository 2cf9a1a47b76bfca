// Owned normalised path copies (see NormalizedPath.h).
#include "foundation/NormalizedPath.h"

#include <cstring>

#include "foundation/FilePaths.h"
#include "foundation/MemoryPolicy.h"

// Sized for the path plus its terminator; when MemAlloc returns null, text_ stays null and nothing
// is normalised.
NormalizedPath::NormalizedPath(const char* path) : text_(static_cast<char*>(MemAlloc(strlen(path) + 1))) {
  if (text_) NormalizePath(path, text_);
}

NormalizedPath::~NormalizedPath() { MemFree(text_); }
