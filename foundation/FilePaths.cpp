// Path utilities (see FilePaths.h).
#include "foundation/FilePaths.h"

#include <cstring>

#include "foundation/NormalizedPath.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"
#include "platform/FileSystemHooks.h"

namespace {

// kDataFolderLength must equal the length of kDataFolder. IsInDataFolder compares that many
// characters, then tests the character after them.
const char kDataFolder[] = "data";
const int kDataFolderLength = 4;

// These function-local statics are set only by SetDataDirectories. They stay empty until then, and
// SplitPath reads empty as having no base directory.
tvkString& EditorDirectory() {
  static tvkString directory;
  return directory;
}

tvkString& LoadDirectory() {
  static tvkString directory;
  return directory;
}

// "data" as a folder of its own: "database/x" is not in it.
bool IsInDataFolder(const char* path) {
  if (strncmp(path, kDataFolder, kDataFolderLength) != 0) return false;
  char after = path[kDataFolderLength];
  return after == 0 || after == '/' || after == '\\';
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// End of the first component, leading separators included ("C:", "/usr").
int FirstComponentEnd(const char* path) {
  int end = 0;
  while (IsSeparator(path[end])) ++end;
  while (path[end] && !IsSeparator(path[end])) ++end;
  return end;
}

// Start of the text after the last separator.
int NameStart(const char* path, int length) {
  // For "a/b/c.txt" (length 9) the walk stops after the '/' at index 3, giving 4. A path with no
  // separator gives 0.
  int start = length;
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return start;
}

}  // namespace

void NormalizePath(const char* src, char* dst) {
  if (!src || !dst) return;
  // Output is never longer than the input. A backslash next to a slash collapses, so "a\/b"
  // becomes "a/b" and "//srv" becomes "/srv".
  char* out = dst;
  for (; *src; ++src) {
    char c = *src == '\\' ? '/' : *src;
    if (c == '/' && out > dst && out[-1] == '/') continue;
    *out++ = c;
  }
  *out = 0;
}

tvkRWops* OpenFileUnchecked(const char* path, const char* mode) {
  if (!path) return nullptr;
  NormalizedPath normalized(path);
  return normalized.get() ? tvkRWFromFile(normalized.get(), mode) : nullptr;
}

tvkRWops* OpenFile(const char* path, const char* mode) {
  // Only this entry refuses an empty path.
  if (!path || !*path) return nullptr;
  return OpenFileUnchecked(path, mode);
}

void SetDataDirectories(const char* editorDirectory, const char* loadDirectory) {
  EditorDirectory() = tvkString(editorDirectory);
  LoadDirectory() = tvkString(loadDirectory);
}

void SplitPath(const tvkString& path, tvkString& name, tvkString& dir) {
  tvkString text(path);
  const char* chars = text.GetCharBuf();
  // The backslash is searched first, so "a\b/c" splits into name "b/c" and dir "a".
  const char* separator = strrchr(chars, '\\');
  if (!separator) separator = strrchr(chars, '/');
  int position = separator ? int(separator - chars) : -1;
  name = separator ? tvkString(separator + 1) : text;
  if (IsInDataFolder(chars)) {
    // For example, with the load directory "/g" and an empty editor directory, "data/s.wav" gives
    // dir "/g/data". With both empty, dir is just "data".
    const tvkString& base = EditorDirectory().length > 0 ? EditorDirectory() : LoadDirectory();
    dir = tvkString(kDataFolder);
    if (base.length > 0) dir = base + "/" + kDataFolder;
    return;
  }
  // A path such as "/x" (separator at 0) gives an empty dir, as does a path with no separator.
  dir = position >= 1 ? text.SubString(0, position) : tvkString();
}

void ShortenPath(tvkString& result, const tvkString& path, int maxLength, bool keepName) {
  tvkString text(path);
  const char* chars = text.GetCharBuf();
  int length = int(strlen(chars));
  // A negative limit acts as zero, so any non-empty path is shortened.
  if (maxLength < 0) maxLength = 0;
  if (length <= maxLength) {
    result = text;
    return;
  }
  int headEnd = FirstComponentEnd(chars);
  // The earliest separator gives the longest tail.
  for (int tail = headEnd + 1; tail < length; ++tail) {
    // For example, "C:/games/saves/slot1.dat" (24) with a limit of 15 has head "C:". The tail at 8
    // needs 21, and the tail at 14 needs exactly 15, giving "C:.../slot1.dat".
    if (IsSeparator(chars[tail]) && headEnd + 3 + (length - tail) <= maxLength) {
      result = tvkString(chars, headEnd);
      result.Append("...");
      result.Append(chars + tail);
      return;
    }
  }
  int nameStart = NameStart(chars, length);
  bool nameFits = length - nameStart <= maxLength;
  result = nameFits || keepName ? tvkString(chars + nameStart) : tvkString();
}

void GetWorkingDirectory(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const FileSystemHooks& hooks = CurrentFileSystemHooks();
  // A missing hook, or one that fails, leaves an empty text.
  if (!hooks.WorkingDirectory || !hooks.WorkingDirectory(buffer, size_t(size))) buffer[0] = 0;
}
