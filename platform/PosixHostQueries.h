// What the file utilities ask a POSIX host about its process and folders,
// for the temporary files of saves.
#ifndef TVK_PLATFORM_POSIXHOSTQUERIES_H
#define TVK_PLATFORM_POSIXHOSTQUERIES_H

#include <string>
#include <vector>

// This process's id.
long HostProcessId();

// The names of the folder's entries ("." and ".." left out); empty when it
// cannot be listed.
std::vector<std::string> HostFolderEntries(const std::string& folder);

#endif
