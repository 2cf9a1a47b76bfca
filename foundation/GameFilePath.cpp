// Game-directory confinement of file names.
#include "foundation/GameFilePath.h"

#include <cctype>
#include <cstring>

#include "foundation/tvkString.h"
#include "platform/tvkLog.h"

namespace {

tvkString& start_directory() {
  static tvkString directory(".");
  return directory;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_absolute(const char* name) {
  if (is_separator(name[0])) return true;
  return isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// True when one of the name's parts (between separators) is "..".
bool has_parent_part(const char* name) {
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p == 0 || is_separator(*p)) {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return true;
      if (*p == 0) return false;
      part = p + 1;
    }
  }
}

// The text after the last separator of either kind, so that a name mixing
// both never keeps a directory part.
const char* file_part(const char* name) {
  const char* backslash = strrchr(name, '\\');
  const char* slash = strrchr(name, '/');
  const char* last = !backslash ? slash : !slash ? backslash : (backslash - slash > 0 ? backslash : slash);
  return last ? last + 1 : name;
}

}  // namespace

void SetGameStartDirectory(const char* directory) {
  start_directory() = tvkString(directory && directory[0] ? directory : ".");
}

const char* GetGameStartDirectory() { return start_directory().GetCharBuf(); }

// Only the file part is kept, so no name leaves the directory: an absolute
// name, a drive letter or a ".." part goes with the directory part. A file
// part that is empty, "." or ".." names no file there.
const char* MakeGameFilePath(const char* name) {
  if (!name) {
    tvkLog(TVK_LOG_WARNING, "FILE", "file name refused: none given");
    return nullptr;
  }
  const char* file = file_part(name);
  if (!file[0] || strcmp(file, ".") == 0 || strcmp(file, "..") == 0) {
    tvkLog(TVK_LOG_WARNING, "FILE", "file name \"%s\" refused: it names no file", name);
    return nullptr;
  }
  static tvkString path;
  path = start_directory() + "/";
  path.Append(file);
  return path.GetCharBuf();
}

bool IsGameDataDiskName(const char* name) {
  if (!name || !name[0]) return false;
  if (!is_absolute(name) && !has_parent_part(name)) return true;
  tvkLog(TVK_LOG_WARNING, "FILE", "file name \"%s\" refused: it leaves the game's directory", name);
  return false;
}
