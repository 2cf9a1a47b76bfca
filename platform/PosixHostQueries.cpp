// POSIX answers for PosixHostQueries.h.
#include "platform/PosixHostQueries.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

long HostProcessId() { return long(getpid()); }

bool HostProcessHasEnded(long processId) {
  if (processId <= 0) return false;
  return kill(pid_t(processId), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> HostFolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (!listing) return names;
  while (dirent* entry = readdir(listing)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    names.push_back(entry->d_name);
  }
  closedir(listing);
  return names;
}
