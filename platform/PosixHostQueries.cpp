// POSIX answers for PosixHostQueries.h.
#include "platform/PosixHostQueries.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>

long HostProcessId() { return long(getpid()); }

std::vector<std::string> HostFolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // An empty folder name lists the current directory.
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be opened gives an empty list, as does one holding only "." and "..".
  if (!listing) return names;
  while (dirent* entry = readdir(listing)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(entry->d_name);
  }
  closedir(listing);
  return names;
}
