/*
 * Finds a helper program by name without a shell: a name with a slash is checked for execute
 * permission as it stands, otherwise the PATH entries are tried in order and the first executable
 * hit wins.
 */
#include "platform/windows/ProgramSearch.h"

#include <unistd.h>

#include <cstdlib>

std::string FindProgramOnPath(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* searchPath = std::getenv("PATH");
  std::string directories = searchPath ? searchPath : "/usr/bin:/bin";
  size_t start = 0;
  // Using <= lets the last entry run: for "/a:/b" the second pass starts at 3, finds no colon,
  // takes end as the size 5 and tries "/b/".
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string candidate = directories.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}
